// The rolling boulder: night only, idle until the player comes within 1200, then rolling at the player;
// downhill it speeds up and hurts only once it rolls faster than 270, its damage capped at 0.4; it bounces
// off the floor with its rebound capped and slams loudly on a hard landing.
#include "Enemies/NightTestKit.h"

#include <algorithm>
#include <cmath>

namespace {

class Boulder : public NightScenario
{
protected:
	static constexpr uint32_t kIdleCollision = COLLTYPE_CAMERABLOCK | COLLTYPE_SOLID | COLLTYPE_SHADOWREST;
	static constexpr uint32_t kHurting = COLLTYPE_HURTSPLAYER | COLLTYPE_HURTSENEMY;

	ObjNode* BoulderAt(float x, float z) { return Add(AddRollingBoulder, Keep(Item(52, x, z))); }

	static int ChannelsPlaying(int effect)
	{
		int n = 0;
		for (int c = 0; c < GetEffectChannelCount(); c++)
			n += GetEffectChannelInfo(c).effectNum == effect ? 1 : 0;
		return n;
	}
};

TEST_F(Boulder, OnlyAtNightWhereItsSoundIs)
{
	for (int kind : {LEVEL_KIND_LAWN, LEVEL_KIND_HIVE, LEVEL_KIND_ANTHILL}) {
		gLevelKind = int16_t(kind);
		TerrainItemEntry& item = Keep(Item(52, kPX, kPZ));
		EXPECT_TRUE(Fatal([&] { AddRollingBoulder(&item, kPX, kPZ); }, "AddRollingBoulder: not on this level!"))
			<< kind;
	}
}

TEST_F(Boulder, WaitsUntilThePlayerIsWithin1200ThenRollsAtIt)
{
	Player();
	ObjNode* b = BoulderAt(kPX - 1300, kPZ);
	ASSERT_TRUE(b);
	EXPECT_FLOAT_EQ(b->Position.y, 90);
	EXPECT_EQ(b->CollisionType, kIdleCollision);
	EXPECT_EQ(b->BoxTop, 105);
	EXPECT_EQ(b->BoxLeft, -105);
	Frames(30);
	EXPECT_FLOAT_EQ(b->Position.y, 105);                  // sits on the floor
	EXPECT_FLOAT_EQ(b->Position.x, kPX - 1300);

	MovePlayerTo(kPX - 200, kPZ + 600);                   // 1100 in x, 600 in z: 1325 … still too far
	Frames(5);
	EXPECT_FLOAT_EQ(b->Position.x, kPX - 1300);
	MovePlayerTo(kPX, kPZ + 300);                         // 1300 in x, 300 in z: 1412 … no
	Frames(1);
	EXPECT_FLOAT_EQ(b->Position.x, kPX - 1300);
	MovePlayerTo(kPX - 200, kPZ + 300);                   // 1100 + 0.375 × 300 = 1212 … no
	Frames(1);
	EXPECT_FLOAT_EQ(b->Position.x, kPX - 1300);
	MovePlayerTo(kPX - 250, kPZ + 300);                   // 1050 + 112.5 = 1162: now
	Frames(1);
	const Vector3D v = b->Velocity;
	EXPECT_GT(v.x, 0);
	EXPECT_GT(v.z, 0);
	EXPECT_NEAR(v.z / v.x, 300.0f / 1050.0f, 0.01f);      // straight at the player
	EXPECT_FLOAT_EQ(std::hypot(v.x, v.z), 200);
	Frames(10);
	EXPECT_GT(b->Position.x, kPX - 1300 + 50);
	// Slow on the flat: a plain solid that does not hurt.
	EXPECT_LT(b->Damage, 0.1f);
	EXPECT_EQ(b->CollisionType, kIdleCollision);
	EXPECT_EQ(b->CollisionSides, SIDE_ALL);
}

TEST_F(Boulder, DownhillItSpeedsUpHurtsAbove270AndItsDamageStopsAt0Point4)
{
	map.SetHeights(0, [](int, int col) { return 2400 - 100.0f * float(col); });   // falling toward +x
	Player(kPX - 200, kPZ);
	ObjNode* b = BoulderAt(300, kPZ);
	bool hurtingBelow = false, harmlessAbove = false;
	float topDamage = 0;
	float health = 1;
	Frames(1);
	ASSERT_EQ(b->State, 1);
	for (int i = 0; i < 75 && b->CollisionType != OBJNODE_DELETED_MARKER; i++) {
		Frames(1);
		const float horizontal = std::hypot(b->Velocity.x, b->Velocity.z);
		const float speed = std::hypot(horizontal, b->Velocity.y);
		EXPECT_NEAR(b->Damage, std::min(speed / 2700, 0.4f), 1e-4f) << "frame " << i;
		const bool hurting = (b->CollisionType & kHurting) == kHurting;
		hurtingBelow |= hurting && b->Damage < 0.1f;
		harmlessAbove |= !hurting && b->Damage >= 0.1f;
		if (hurting) {
			EXPECT_EQ(b->CollisionSides, SIDE_TOUCH);
		}
		topDamage = std::max(topDamage, b->Damage);
		health = std::min(health, gPlayerInfo.health);
	}
	EXPECT_FALSE(hurtingBelow);
	EXPECT_FALSE(harmlessAbove);
	EXPECT_FLOAT_EQ(topDamage, 0.4f);
	EXPECT_LT(health, 1.0f);                              // it ran the player over
}

TEST_F(Boulder, BouncesWithItsReboundCappedAndSlamsOnlyOnHardLandings)
{
	Player();
	ObjNode* b = BoulderAt(kPX - 800, kPZ);
	Frames(1);                                            // rolling now
	ASSERT_EQ(b->State, 1);

	struct Case
	{
		float drop;
		float rebound;
		bool slam;
	};
	// From 600 up the fall reaches about 1300: 0.8 × that is capped at 400. From 3 up it is soft.
	const Case cases[] = {{600, 400, true}, {3, -1, false}};
	for (const Case& c : cases) {
		StopAllEffectChannels();
		b->Position.y = 105 + c.drop;
		b->Velocity = {0, 0, 0};
		float rebound = -1;
		ASSERT_TRUE(StepUntil(60, [&] {
			if (b->Velocity.y > 0)
				rebound = b->Velocity.y;
			return rebound > 0;
		})) << c.drop;
		if (c.rebound > 0)
			EXPECT_FLOAT_EQ(rebound, c.rebound);
		else
			EXPECT_LT(rebound, 150);
		EXPECT_EQ(ChannelsPlaying(EFFECT_ROCKSLAM) > 0, c.slam) << c.drop;
	}
}

}  // namespace
