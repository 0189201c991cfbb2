// Scenario tests of the worker bee: its map limits and the detonator gate, the shot at a standing bug
// (the bee dies doing it), the stab at the ball with its cool-down, the ball never hurting it, the bee in
// water, and the spline bee that joins the counted enemies when the player comes near.
#include "Enemies/CreatureTestKit.h"

#include "Items/Items.h"
#include "System/GameFlow.h"

#include <iterator>

namespace {

class WorkerBee : public CreatureFixture
{
protected:
	void SetUp() override
	{
		SetUpLevel(LEVEL_KIND_HIVE, {SKELETON_TYPE_WORKERBEE});
		gLevelIndex = 5;
	}
	void TearDown() override
	{
		gLevelIndex = 0;
		for (uint8_t& fired : gDetonatorFired)
			fired = 0;
		CreatureFixture::TearDown();
	}

	ObjNode* MapBee(float x, float z, uint8_t parm0 = 0, uint8_t parm3 = 0)
	{
		TerrainItemEntry* item = &mItems[mNumItems++];
		*item = {};
		item->type = 48;
		item->parm[0] = parm0;
		item->parm[3] = parm3;
		if (!gTerrainItemAddRoutines[48](item, int(x), int(z)))
			return nullptr;
		return FindObject([item](ObjNode* n) { return n->MapItem == item; });
	}

	static ObjNode* Stinger()
	{
		return FindObject([](ObjNode* n) { return n->MoveFunc == MoveStinger; });
	}

	TerrainItemEntry mItems[16]{};
	int mNumItems = 0;
};

TEST_F(WorkerBee, MapBeesRespectTheLimitsAndTheBeeHiveDetonatorGate)
{
	struct Case
	{
		int16_t level, total, workers;
		uint8_t parm0, parm3;
		int fired;         // detonator fired beforehand, −1 none
		bool accepted;
	};
	const Case cases[] = {
		{6, 10, 3, 0, 0, -1, true},
		{6, 11, 0, 0, 0, -1, false},
		{6, 0, 4, 0, 0, -1, false},
		{5, 0, 0, 2, 1, -1, false},    // gated, its detonator not fired
		{5, 0, 0, 2, 1, 2, true},
		{5, 0, 0, 2, 0, -1, true},     // not gated
		{6, 0, 0, 2, 1, -1, true},     // the gate holds on the bee hive only
	};
	for (const Case& c : cases) {
		for (uint8_t& fired : gDetonatorFired)
			fired = 0;
		if (c.fired >= 0)
			gDetonatorFired[c.fired] = 1;
		gLevelIndex = c.level;
		gEnemyCount = c.total;
		gEnemyCountByKind[ENEMY_KIND_WORKERBEE] = c.workers;
		ObjNode* bee = MapBee(2400, 2400, c.parm0, c.parm3);
		EXPECT_EQ(bee != nullptr, c.accepted) << "level " << c.level << " total " << c.total << " workers "
			<< c.workers << " parm3 " << int(c.parm3);
		if (bee) {
			EXPECT_EQ(gEnemyCountByKind[ENEMY_KIND_WORKERBEE], c.workers + 1);
			EXPECT_NEAR(bee->Position.y, Floor(2400, 2400) + 152, 0.01f);
			ASSERT_TRUE(bee->ChainedNode);                        // holding its stinger
			EXPECT_EQ(bee->ChainedNode->ChainOwner, bee);
			DeleteEnemy(bee);
		}
	}
}

TEST_F(WorkerBee, ShootsItsStingerAtAStandingBugInFrontAndDiesDoingIt)
{
	LetThePlayerMove();
	ObjNode* bee = MapBee(kPlayerX + 700, kPlayerZ);
	ASSERT_TRUE(bee);
	ObjNode* held = bee->ChainedNode;
	ASSERT_TRUE(StepUntil(120, [&] { return Anim(bee) == 2; })) << "never shot";
	EXPECT_LT(std::fabs(bee->Position.x - gPlayerPosition.x), 300 + 25.0f);
	ASSERT_TRUE(StepUntil(60, [&] { return Anim(bee) == 3; })) << "never died after the shot";
	EXPECT_EQ(bee->ChainedNode, nullptr);
	EXPECT_EQ(bee->CollisionType, COLLTYPE_SOLID);
	ObjNode* shot = Stinger();
	ASSERT_EQ(shot, held);                                        // the held stinger flies off
	EXPECT_EQ(shot->CollisionType, COLLTYPE_HURTSPLAYER);
	EXPECT_NEAR(std::hypot(shot->Velocity.x, shot->Velocity.z), 1000, 0.5f);
	EXPECT_LT(shot->Velocity.x, -600);                            // toward the player, along −x
	ASSERT_TRUE(StepUntil(30, [] { return gPlayerInfo.health < 1.0f; })) << "the stinger missed";
	EXPECT_NEAR(gPlayerInfo.health, 0.7f, 1e-4f);
	EXPECT_GT(bee->Position.x, kPlayerX + 100);                   // recoiled away, not onto the bug
}

TEST_F(WorkerBee, StabsTheBallWithACoolDownAndNeverShootsAtIt)
{
	ObjNode* ball = InitPlayer_Ball(gPlayerNode, &gPlayerNode->Position);
	ball->MoveFunc = nullptr;
	ObjNode* bee = MapBee(kPlayerX + 500, kPlayerZ);
	ASSERT_TRUE(bee);
	int stabs = 0, lastAnim = Anim(bee);
	float lastHealth = gPlayerInfo.health;
	int hurts = 0;
	for (int i = 0; i < 150; i++) {       // 5 s
		Frames(1);
		if (Anim(bee) == 4 && lastAnim != 4)
			stabs++;
		if (gPlayerInfo.health < lastHealth - 1e-4f) {
			hurts++;
			EXPECT_NEAR(lastHealth - gPlayerInfo.health, 0.4f, 1e-4f);
		}
		lastHealth = gPlayerInfo.health;
		lastAnim = Anim(bee);
		gInvincibleTimer = 0;
		ASSERT_NE(Anim(bee), 2) << "shot at a ball";
	}
	EXPECT_EQ(Stinger(), nullptr);
	EXPECT_TRUE(bee->ChainedNode);
	EXPECT_GE(stabs, 2);
	EXPECT_LE(stabs, 3);                  // each stab, then 1.5 s of cool-down
	EXPECT_GE(hurts, 1);
}

TEST_F(WorkerBee, TheBallNeverHurtsItButLetsItStabAtOnceAndWaterMakesItABody)
{
	ObjNode* bee = MapBee(kPlayerX + 2000, kPlayerZ);
	ASSERT_TRUE(bee);
	bee->FloatVars[1] = 1.5f;
	gPlayerNode->Speed = 2000;
	EXPECT_FALSE(gPlayerMoveHooks.ballHitEnemy[ENEMY_KIND_WORKERBEE](gPlayerNode, bee));
	EXPECT_FLOAT_EQ(bee->Health, 1.0f);
	EXPECT_FLOAT_EQ(bee->FloatVars[1], 0.0f);

	// Standing in liquid: no longer an enemy, still moving.
	NewObjectParams def{};
	def.Category = EVENT_GENRE;
	def.Slot = 100;
	def.Scale = 1;
	def.Coord = bee->Position;
	ObjNode* water = MakeNewObject(&def);
	water->CollisionType = COLLTYPE_LIQUID;
	water->CollisionSides = SIDE_TOUCH;
	SetObjectBoxExtents(water, 400, -400, -300, 300, 300, -300);
	CalcObjectBoxFromNode(water);
	Frames(2);
	EXPECT_EQ(bee->CollisionType, COLLTYPE_SOLID);
	EXPECT_EQ(bee->MapItem, nullptr);
	PutPlayerAt(bee->Position.x - 800, 0, bee->Position.z);
	const float x0 = bee->Position.x;
	Frames(15);
	EXPECT_LT(bee->Position.x, x0 - 100);                          // walks on toward the player
}

TEST_F(WorkerBee, ASplineBeeWalksUntilThePlayerIsNearThenJoinsTheCountedEnemies)
{
	MakeRoundSpline(kPlayerX, kPlayerZ, 1000, 400);
	SplineItemEntry item{};
	item.type = 48;
	ASSERT_TRUE(gSplineItemAddRoutines[48](0, &item));
	ObjNode* bee = nullptr;
	for (ObjNode* node : gSplineObjectList)
		if (node && node->SplineItem == &item)
			bee = node;
	ASSERT_TRUE(bee);
	EXPECT_EQ(gEnemyCountByKind[ENEMY_KIND_WORKERBEE], 0);
	EXPECT_EQ(bee->BoxTop, 70);
	const Point3D start = bee->Position;
	Frames(30);
	EXPECT_NE(bee->Position.x, start.x);
	EXPECT_NEAR(bee->Position.y, Floor(bee->Position.x, bee->Position.z) + 152, 0.01f);
	ASSERT_TRUE(bee->ChainedNode);
	EXPECT_LT(CalcDistance2D(bee->ChainedNode->Position.x, bee->ChainedNode->Position.z, bee->Position.x,
		bee->Position.z), 200);   // the stinger follows

	PutPlayerAt(bee->Position.x + 250, 0, bee->Position.z);
	Frames(1);
	EXPECT_EQ(bee->MoveFunc, MoveWorkerBee);
	EXPECT_EQ(gEnemyCountByKind[ENEMY_KIND_WORKERBEE], 1);
}

} // namespace
