// Scenario tests of the flying bee (hover, dive, contact, deaths, released bees) and the map limits of
// the three kinds in this family: the real object system on a flat playfield, a fixed frame step.
#include "Enemies/FlyerTestKit.h"

#include "Items/Items.h"
#include "Objects/Pool.h"

namespace {

class FlyingBee : public FlyerFixture
{
protected:
	// Returns null when the add routine declines the bee. AddFromMap copies mItem into the kit's
	// own entry list, so one template can serve several bees in a test.
	ObjNode* MapBee(float x, float z, uint8_t height = 0)
	{
		mItem.parm[0] = height;
		return AddFromMap(mItem, 47, x, z);
	}

	TerrainItemEntry mItem{};
};

// The enemy kind that gEnemyCountByKind is indexed by for bees; the dispatch type for a map bee is
// 47.
constexpr int kBee = ENEMY_KIND_FLYINGBEE;

// Each case sets the level, the global enemy count and the count of its own kind, then asks the
// add routine for that kind. For example, a bee on level 3 is accepted with 7 bees even though the
// total is 11, and declined at 8 bees.
TEST_F(FlyingBee, MapLimitsOfTheFlyingKinds)
{
	// type is the dispatch type (3 fly, 31 mosquito, 47 bee); parm1 and parm3 go into the item,
	// and detonatorFired into gDetonatorFired[2].
	struct Case
	{
		const char* what;
		int type;
		int16_t level, total, ofKind;
		uint8_t parm1, parm3;
		bool detonatorFired, accepted;
	};
	const Case cases[] = {
		{"fly: 3 flies", 3, 1, 3, 3, 0, 0, false, true},
		{"fly: 4 flies", 3, 1, 4, 4, 0, 0, false, false},
		{"fly: 11 enemies", 3, 1, 11, 0, 0, 0, false, false},
		{"mosquito: 10 enemies", 31, 2, 10, 9, 0, 0, false, true},
		{"mosquito: 11 enemies", 31, 2, 11, 5, 0, 0, false, false},
		{"bee: 7 bees", 47, 3, 11, 7, 0, 0, false, true},
		{"bee: 8 bees", 47, 3, 8, 8, 0, 0, false, false},
		{"hive bee: 3 bees", 47, 5, 3, 3, 0, 0, false, true},
		{"hive bee: 4 bees", 47, 5, 4, 4, 0, 0, false, false},
		{"hive bee: waits for its detonator", 47, 5, 0, 0, 2, 1, false, false},
		{"hive bee: detonator fired", 47, 5, 0, 0, 2, 1, true, true},
	};
	for (const Case& c : cases) {
		gLevelIndex = c.level;
		gEnemyCount = c.total;
		// All three kinds are zeroed on every pass so a count set by an earlier case cannot decide
		// a later one.
		for (int kind : {ENEMY_KIND_BOXERFLY, ENEMY_KIND_MOSQUITO, ENEMY_KIND_FLYINGBEE})
			gEnemyCountByKind[kind] = 0;
		const int kind = c.type == 3 ? ENEMY_KIND_BOXERFLY : c.type == 31 ? ENEMY_KIND_MOSQUITO : kBee;
		gEnemyCountByKind[kind] = c.ofKind;
		gDetonatorFired[2] = c.detonatorFired;
		TerrainItemEntry item{};
		item.parm[1] = c.parm1;
		item.parm[3] = c.parm3;
		// Each call uses one of the kit's 32 map entries, so these eleven cases and the loop below
		// stay within the limit.
		ObjNode* made = AddFromMap(item, c.type, kPlayerX + 3000, kPlayerZ);
		EXPECT_EQ(made != nullptr, c.accepted) << c.what;
		if (made)
			DeleteEnemy(made);
	}
	// TearDown does not clear the detonator flags, so this test resets the one it set.
	gDetonatorFired[2] = 0;

	// Released bees: declined once more than 3 exist.
	ResetEnemyCounts();
	const Point3D at = {kPlayerX + 3000, 500, kPlayerZ};
	// Four released bees are made from a zero count; the fifth is refused and the count stays at
	// 4.
	for (int i = 0; i < 4; i++)
		EXPECT_TRUE(MakeFlyingBeeAt(&at)) << i;
	EXPECT_FALSE(MakeFlyingBeeAt(&at));
	EXPECT_EQ(gEnemyCountByKind[kBee], 4);
}

TEST_F(FlyingBee, MapBeesStartAtTheirHeightAndReleasedOnesAtThePointHarmingAtOnce)
{
	struct Case
	{
		int16_t levelKind;
		uint8_t parm0;
		float above;
	};
	// The floor is flat at 0, so Position.y is the height above it. Forest bees start at 600 with
	// parm 0 and at 400 with parm 4; a hive bee with parm 4 starts at 200.
	const Case cases[] = {{LEVEL_KIND_FOREST, 0, 600}, {LEVEL_KIND_FOREST, 4, 400}, {LEVEL_KIND_HIVE, 4, 200}};
	for (const Case& c : cases) {
		gLevelKind = c.levelKind;
		TerrainItemEntry item{};
		item.parm[0] = c.parm0;
		ObjNode* bee = AddFromMap(item, 47, kPlayerX + 2500, kPlayerZ);
		ASSERT_NE(bee, nullptr);
		EXPECT_FLOAT_EQ(bee->Position.y, c.above) << "level kind " << c.levelKind << " parm " << int(c.parm0);
		EXPECT_FALSE(bee->CollisionType & COLLTYPE_CONTACTHARM);
		// FloatVars[3] is the distance the bee keeps from the player (see the hover test), and it
		// starts between 100 and 400.
		EXPECT_GE(bee->FloatVars[3], 100);
		EXPECT_LE(bee->FloatVars[3], 400);
		DeleteEnemy(bee);
	}

	const Point3D at = {kPlayerX + 2500, 321, kPlayerZ};
	ASSERT_TRUE(MakeFlyingBeeAt(&at));
	ObjNode* released = Newest(kBee);
	EXPECT_FLOAT_EQ(released->Position.y, 321);
	// A released bee harms on contact from the start, and loses that after its first frame of
	// flight.
	EXPECT_TRUE(released->CollisionType & COLLTYPE_CONTACTHARM);
	Frames(1);
	EXPECT_FALSE(released->CollisionType & COLLTYPE_CONTACTHARM);   // harmless once it flies
}

TEST_F(FlyingBee, AFarBeeOnlyTurnsANearOneHoversAtItsDistanceAndHeight)
{
	// At 2100 the bee is beyond 2000, so it only turns; a bee on the +x side facing the player has
	// heading PI/2.
	ObjNode* bee = MapBee(kPlayerX + 2100, kPlayerZ);
	ASSERT_NE(bee, nullptr);
	const Point3D start = bee->Position;
	Frames(20);
	EXPECT_FLOAT_EQ(bee->Position.x, start.x);
	EXPECT_FLOAT_EQ(bee->Position.y, start.y);
	EXPECT_NEAR(bee->Rotation.y, PI / 2, 0.05f);                     // facing the player

	// Within 2000 it settles at its preferred distance, higher the farther it is (bug form: + 170).
	bee->Position.x = kPlayerX + 1500;
	bee->FloatVars[3] = 1000;                                         // far enough not to dive
	Frames(200);
	EXPECT_NEAR(DistanceToPlayer(bee), 1000, 5);
	const float w = DistanceToPlayer(bee) - 10;
	// Worked example: settled at 1000, w = 990, so the bee sits 0.17 × 990 + 170 ≈ 338 above the
	// player's base plus the player's BoxBottom.
	const float goal = gPlayerPosition.y + gPlayerNode->BoxBottom + 0.17f * w + 170;
	EXPECT_NEAR(bee->Position.y, goal, 3);
	EXPECT_EQ(Anim(bee), 0);
}

TEST_F(FlyingBee, AHoveringBeeNeverGoesBelow50AboveTheFloor)
{
	ObjNode* bee = MapBee(kPlayerX + 300, kPlayerZ);
	ASSERT_NE(bee, nullptr);
	RollingBall(0);                                                   // ball form: the goal is only 40 up
	bee->FloatVars[3] = 100;
	bee->Position.y = 60;
	float lowest = bee->Position.y;
	for (int i = 0; i < 60; i++) {
		Frames(1);
		// Only hover frames (anim 0) are checked, because a dive (anim 1) may take the bee lower.
		if (Anim(bee) == 0)
			lowest = std::min(lowest, bee->Position.y);
	}
	EXPECT_GE(lowest, 50.0f);
}

class FlyingBeeUnderACeiling : public FlyingBee
{
protected:
	// Set in the constructor because SetUp reads mCeiling when it builds the playfield.
	FlyingBeeUnderACeiling() { mCeiling = 400; }
};

TEST_F(FlyingBeeUnderACeiling, ABeeNeverHoversWithin100OfTheCeiling)
{
	ObjNode* bee = MapBee(kPlayerX + 1500, kPlayerZ, 2);
	ASSERT_NE(bee, nullptr);
	// A goal of about 0.17 × 1490 + 170 would lie above 300, so the peak of exactly 300 (ceiling
	// 400 minus 100) shows the clamp.
	bee->FloatVars[3] = 1500;                                         // its goal would be near 440 up
	float highest = 0;
	for (int i = 0; i < 120; i++) {
		Frames(1);
		highest = std::max(highest, bee->Position.y);
	}
	EXPECT_FLOAT_EQ(highest, 300);
}

TEST_F(FlyingBee, ADiveHarmsOnContactAndEndsBelowThePlayerOrNearTheFloor)
{
	ObjNode* bee = MapBee(kPlayerX + 300, kPlayerZ);
	ASSERT_NE(bee, nullptr);
	// The first frame starts the dive (anim 1) and the second sets the contact-harm flag; harm is
	// cleared one frame after the bee is back in anim 0.
	bee->Position.y = 400;                                            // 200 < h < 800, nearer than 450
	Frames(1);
	ASSERT_EQ(Anim(bee), 1);
	Frames(1);
	EXPECT_TRUE(bee->CollisionType & COLLTYPE_CONTACTHARM);
	float lowest = bee->Position.y;
	ASSERT_TRUE(StepUntil(60, [bee, &lowest] {
		lowest = std::min(lowest, bee->Position.y);
		return Anim(bee) == 0;
	})) << "the dive never ended";
	EXPECT_LT(lowest, 200);
	EXPECT_GT(lowest, 0);
	Frames(1);
	EXPECT_FALSE(bee->CollisionType & COLLTYPE_CONTACTHARM);
}

// Through the player's own collision: a diving bee hurts whoever it touches, and a fast ball it touches
// kills it as a ball hit does; a slow ball or the bug leaves it alive.
TEST_F(FlyingBee, ADivingBeeTouchingAFastBallHurtsItAndDies)
{
	struct Case
	{
		bool ball;
		float speed;
		bool beeDies;
	};
	// A ball at 1200 kills the bee and a ball at 1000 does not; the bug, at speed 0, also leaves
	// it alive. In every case the player loses 0.1 health.
	const Case cases[] = {{true, 1200, true}, {true, 1000, false}, {false, 0, false}};
	for (const Case& c : cases) {
		SCOPED_TRACE(testing::Message() << "ball " << c.ball << " speed " << c.speed);
		gPlayerInfo.health = 1;
		ObjNode* player = c.ball ? RollingBall(c.speed) : gPlayerNode;
		// The hurt timer is cleared so that an earlier case cannot shield the player from this
		// contact.
		PlayerHurtTimer(player) = 0;
		// The bee just beyond the player's right side; the player moves 20 into it.
		const float reach = float(player->BoxRight) + 90 + 10;
		const Point3D at = {player->Position.x + reach, player->Position.y + 60, player->Position.z};
		ASSERT_TRUE(MakeFlyingBeeAt(&at));
		ObjNode* bee = Newest(kBee);
		SetSkeletonAnim(bee->Skeleton, 1);
		bee->CollisionType |= COLLTYPE_CONTACTHARM;

		// Loads gCurrentPosition and gCurrentVelocity from the player, which
		// DoPlayerObjectCollisions then tests against the bee after the 20-unit shift.
		FetchObjectMotion(player);
		gCurrentPosition.x += 20;
		gCurrentVelocity = {600, 0, 0};
		DoPlayerObjectCollisions();
		EXPECT_FLOAT_EQ(gPlayerInfo.health, 0.9f);
		EXPECT_EQ(Anim(bee) == 2, c.beeDies);
		EXPECT_EQ(bee->CollisionType == 0, c.beeDies);
		DeleteEnemy(bee);
		// RollingBall turns the bug into a ball, so the bug is rebuilt standing still before the
		// next case.
		if (!gPlayerIsBug)
			InitPlayer_Bug(gPlayerNode, &gPlayerNode->Position, 0, BUGANIM_STAND)->MoveFunc = nullptr;
	}
}

TEST_F(FlyingBee, AKilledBeeTumblesDownLiesDeadAndComesBackOnlyOnLevel4)
{
	struct Case
	{
		int16_t level;
		bool keepsItem;
	};
	for (const Case& c : {Case{3, false}, Case{4, true}}) {
		SCOPED_TRACE(c.level);
		gLevelIndex = c.level;
		ObjNode* bee = MapBee(kPlayerX + 1800, kPlayerZ);
		ASSERT_NE(bee, nullptr);
		// Two frames let the bee start its buzz, so the kill can be seen to stop it.
		Frames(2);
		ASSERT_NE(bee->SoundChannel, -1);

		// 1100 only bumps; faster kills.
		EXPECT_FALSE(BallHitFlyingBee(RollingBall(1100), bee));
		EXPECT_EQ(Anim(bee), 0);
		EXPECT_TRUE(BallHitFlyingBee(RollingBall(1200), bee));
		EXPECT_EQ(bee->CollisionType, 0u);
		EXPECT_EQ(bee->BoxBottom, 0);
		EXPECT_EQ(bee->SoundChannel, -1);
		// On level 3 the kill drops the map item so the bee does not return; on level 4 it keeps
		// it.
		EXPECT_EQ(bee->MapItem != nullptr, c.keepsItem);
		EXPECT_FALSE(KillFlyingBee(bee));                             // killed once

		// Anim 3 is the bee lying dead; it must land on the floor within 3 s and stay alive but
		// silent.
		ASSERT_TRUE(StepUntil(90, [bee] { return Anim(bee) == 3; })) << "never landed";
		EXPECT_NEAR(bee->Position.y, Floor(bee->Position.x, bee->Position.z), 2);
		Frames(10);
		EXPECT_TRUE(Alive(bee));
		EXPECT_EQ(bee->SoundChannel, -1);
		DeleteEnemy(bee);
		InitPlayer_Bug(gPlayerNode, &gPlayerNode->Position, 0, BUGANIM_STAND)->MoveFunc = nullptr;
	}
}

TEST_F(FlyingBee, TenHitsOf01KillInSinglePrecisionAndTheKillBurstsInto60Particles)
{
	ObjNode* bee = MapBee(kPlayerX + 1800, kPlayerZ);
	ASSERT_NE(bee, nullptr);
	for (int hit = 1; hit <= 10; hit++) {
		const bool died = DamageEnemy(bee, 0.1f);                   // 1 − 10 × 0.1 in floats is −7.45e−8
		EXPECT_EQ(died, hit == 10) << "hit " << hit;
	}
	EXPECT_EQ(Anim(bee), 2);

	int groups = 0, particles = 0;
	// Walks the live groups and then each group's particles; Pool_Next returns a negative index at
	// the end.
	for (int g = Pool_First(gParticleGroupPool); g >= 0; g = Pool_Next(gParticleGroupPool, g)) {
		groups++;
		const ParticleGroupRecord& group = gParticleGroups[g];
		EXPECT_EQ(group.flags, PFLAG_BOUNCE);
		EXPECT_EQ(group.imageIndex, 7);
		for (int p = Pool_First(group.pool); p >= 0; p = Pool_Next(group.pool, p))
			particles++;
	}
	EXPECT_EQ(groups, 1);
	EXPECT_EQ(particles, 60);
}

// Eleven flyers in range keep one looping buzz each on their own channel; the dead fall silent.
TEST_F(FlyingBee, EachLiveFlyerKeepsOneBuzzChannelAndTheDeadStopTheirs)
{
	// Counts the effect channels currently playing the fly buzz, whatever object owns them.
	auto buzzing = [] {
		int n = 0;
		for (int c = 0; c < GetEffectChannelCount(); c++)
			n += GetEffectChannelInfo(c).effectNum == EFFECT_FLYBUZZ;
		return n;
	};
	struct Group
	{
		int type, count;
		float distance;
	};
	// 4 boxer flies at 1500, 3 mosquitoes at 1300 and 4 bees at 1900, spread 0.5 radians apart
	// round the player.
	const Group groups[] = {{3, 4, 1500}, {31, 3, 1300}, {47, 4, 1900}};
	TerrainItemEntry items[11] = {};
	ObjNode* flyers[11] = {};
	int n = 0;
	for (const Group& g : groups)
		for (int i = 0; i < g.count; i++, n++) {
			const float a = 0.5f * float(n);
			flyers[n] = AddFromMap(items[n], g.type, kPlayerX + g.distance * std::sin(a), kPlayerZ + g.distance * std::cos(a));
			ASSERT_NE(flyers[n], nullptr) << n;
		}
	Frames(10);
	EXPECT_EQ(buzzing(), 11);
	int16_t channels[11];
	for (int i = 0; i < 11; i++)
		channels[i] = flyers[i]->SoundChannel;
	Frames(30);
	EXPECT_EQ(buzzing(), 11);
	// The same channel after 30 more frames shows the loop is kept, not restarted.
	for (int i = 0; i < 11; i++)
		EXPECT_EQ(flyers[i]->SoundChannel, channels[i]) << i;

	for (int i = 0; i < 4; i++)
		DamageEnemy(flyers[i], 1.0f);                                 // the four boxer flies
	Frames(5);
	// The seven surviving flyers still buzz; each dead fly has released its channel.
	EXPECT_EQ(buzzing(), 7);
	for (int i = 0; i < 4; i++)
		EXPECT_EQ(flyers[i]->SoundChannel, -1) << i;
}

} // namespace
