// The buddy: following the player at its distance and height, the launch key, the attack flight into a
// stand-in enemy (a plain node with the enemy collision type and Health), the hit through the enemy hook
// and the burst.
#include "Player/PlayerTestKit.h"

#include "Enemies/Enemies.h"
#include "Objects/Collision.h"
#include "Objects/Pool.h"
#include "Screens/Infobar.h"
#include "Terrain/SuperTiles.h"

#include <cmath>

namespace {

class Buddy : public PlayerFixture
{
protected:
	// A stand-in enemy: an event node with one box, the enemy collision type and Health 1.
	static ObjNode* MakeStandInEnemy(Point3D where)
	{
		NewObjectParams def{};
		def.Category = EVENT_GENRE;
		def.Slot = 100;
		def.Scale = 1;
		def.Coord = where;
		ObjNode* enemy = MakeNewObject(&def);
		enemy->CollisionType = COLLTYPE_ENEMY;
		enemy->Variant = ENEMY_KIND_SLUG;          // a kind that takes damage but cannot be killed
		enemy->CollisionSides = SIDE_ALL;
		SetObjectBoxExtents(enemy, 100, 0, -60, 60, 60, -60);
		enemy->Health = 1;
		return enemy;
	}

	static void Frames(int n)
	{
		for (int i = 0; i < n; i++)
		{
			MoveAllObjects();
			if (gPlayerNode)
				gPlayerPosition = gPlayerNode->Position;
		}
	}
};

}  // namespace

TEST_F(Buddy, FollowsAtItsDistanceAndHoversAboveThePlayer)
{
	CreatePlayerAtLevelStart();
	gPlayerNode->MoveFunc = nullptr;          // the player stands still for this test
	ObjNode* buddy = CreateMyBuddy(2200, 1600);
	EXPECT_EQ(gBuddyNode, buddy);
	EXPECT_FLOAT_EQ(buddy->Position.y, 30);
	EXPECT_EQ(buddy->SortKey, 201);
	EXPECT_FLOAT_EQ(buddy->Scale.x, 0.3f);
	EXPECT_EQ(buddy->BoxTop, 40);
	EXPECT_NE(buddy->Shadow, nullptr);

	Frames(150);                               // 5 s
	const float dx = buddy->Position.x - 1600, dz = buddy->Position.z - 1600;
	EXPECT_NEAR(std::sqrt(dx * dx + dz * dz), BUDDY_FOLLOW_DISTANCE, 2);
	EXPECT_GT(dx, 0);                          // stayed on its own side
	// Close: 160 above the feet plus 0.3 of the distance beyond 50.
	EXPECT_NEAR(buddy->Position.y, 160 + 0.3f * (120 - 50), 2);
	// Turned to face the player (heading pi/2 faces -x).
	EXPECT_NEAR(buddy->Rotation.y, 3.14159265f / 2, 0.05);
}

TEST_F(Buddy, LaunchedItFliesAtTheNearestEnemyHitsItAndBursts)
{
	CreatePlayerAtLevelStart();
	gPlayerNode->MoveFunc = nullptr;
	ObjNode* far = MakeStandInEnemy({1600, 0, 3600});
	ObjNode* nearEnemy = MakeStandInEnemy({2600, 0, 1600});
	float distance = 0;
	EXPECT_EQ(NearestEnemy(1600, 1600, &distance), nearEnemy);
	EXPECT_NEAR(distance, 1000, 1);

	gItemActiveArea = {0, 3200, 0, 3200};      // the whole map; 500 beyond it the buddy would vanish
	ObjNode* buddy = CreateMyBuddy(1720, 1600);
	Frames(30);
	gPlayerCanControl = false;                 // no launch while the player has no control
	PressKeys({SDL_SCANCODE_TAB});
	Frames(1);
	EXPECT_EQ(buddy->State, BUDDY_STATE_FOLLOW);
	ReleaseKeys();
	gPlayerCanControl = true;
	PressKeys({SDL_SCANCODE_TAB});
	Frames(1);
	ReleaseKeys();
	EXPECT_EQ(buddy->State, BUDDY_STATE_ATTACK);
	EXPECT_EQ(gBuddyNode, nullptr);

	SetInfobarBoss(nearEnemy);                 // as if it were the level's boss: its bar must show the hit
	gInfobarUpdateBits = 0;
	static ObjNode* sHit = nullptr;
	gBuddyDamageEnemy = [](ObjNode* enemy, float damage) {
		sHit = enemy;
		return DamageEnemy(enemy, damage);
	};
	int frames = 0;
	while (buddy->CollisionType != OBJNODE_DELETED_MARKER && frames < 120)
	{
		Frames(1);
		frames++;
	}
	gBuddyDamageEnemy = DamageEnemy;
	EXPECT_LT(frames, 120);
	EXPECT_EQ(sHit, nearEnemy);
	EXPECT_NEAR(nearEnemy->Health, 1 - 1.1f, 1e-5);
	EXPECT_FLOAT_EQ(far->Health, 1);
	EXPECT_NE(gInfobarUpdateBits & INFOBAR_UPDATE_BOSS, 0u);
	SetInfobarBoss(nullptr);
	// The burst: one group with the 100 particles.
	int groups = 0;
	for (int i = 0; i < PARTICLE_GROUP_POOL; i++)
		groups += Pool_IsUsed(gParticleGroupPool, i);
	EXPECT_EQ(groups, 1);
	gItemActiveArea = {};
}

TEST_F(Buddy, ALaunchedBuddyThatLeavesTheActiveAreaVanishesSilently)
{
	CreatePlayerAtLevelStart();
	gPlayerNode->MoveFunc = nullptr;
	gItemActiveArea = {1000, 2200, 1000, 2200};
	ObjNode* buddy = CreateMyBuddy(1720, 1600);
	buddy->State = BUDDY_STATE_ATTACK;
	gBuddyNode = nullptr;
	int frames = 0;
	while (buddy->CollisionType != OBJNODE_DELETED_MARKER && frames < 120)
	{
		Frames(1);
		frames++;
	}
	EXPECT_LT(frames, 120);
	for (int i = 0; i < PARTICLE_GROUP_POOL; i++)
		EXPECT_FALSE(Pool_IsUsed(gParticleGroupPool, i));   // no burst
	gItemActiveArea = {};
}
