// Scenario tests of the roach and its stink gas: limits, waking and walking, the gas clouds' making,
// spreading, fading and burning, the gas draining the ball's time through the player's collision, ball
// hits and kicks in single precision, death in liquid, and the harmless spline roach.
#include "Enemies/CrawlerTestKit.h"

#include "Objects/Pool.h"

#include <iterator>

namespace {

class Roach : public CrawlerFixture
{
protected:
	ObjNode* MapRoach(float x, float z)
	{
		TerrainItemEntry* item = &mMapItems[mNumMapItems++];
		item->type = 53;
		EXPECT_TRUE(gTerrainItemAddRoutines[53](item, int(x), int(z)));
		for (ObjNode* node = gFirstNodePtr; node; node = node->Next)
			if (Alive(node) && node->MapItem == item)
				return node;
		return nullptr;
	}

	// A cloud made by a roach standing at the given point, then left on its own.
	ObjNode* GasCloudAt(float x, float z)
	{
		ObjNode* roach = MakeRoachWithoutCounting(x, z);
		roach->FloatVars[1] = 0.4f;
		MakeRoachGas(roach);
		ObjNode* cloud = FindByMove(MoveRoachGas);
		DeleteObject(roach);
		return cloud;
	}

	ObjNode* MakeRoachWithoutCounting(float x, float z)
	{
		ObjNode* roach = MapRoach(x, z);
		gEnemyCountByKind[ENEMY_KIND_ROACH]--;
		gEnemyCount--;
		roach->MoveFunc = nullptr;
		return roach;
	}

	TerrainItemEntry mMapItems[8]{};
	int mNumMapItems = 0;
};

TEST_F(Roach, MapRoachesStopAtEightUnlessTheItemSaysOtherwise)
{
	struct Case
	{
		int16_t total, roaches;
		uint8_t parm3;
		bool accepted;
	};
	const Case cases[] = {{20, 7, 0, true}, {0, 8, 0, false}, {0, 8, 1, true}, {0, 12, 3, true}, {0, 9, 2, false}};
	TerrainItemEntry items[std::size(cases)] = {};
	for (size_t i = 0; i < std::size(cases); i++) {
		const Case& c = cases[i];
		gEnemyCount = c.total;
		gEnemyCountByKind[ENEMY_KIND_ROACH] = c.roaches;
		items[i].type = 53;
		items[i].parm[3] = c.parm3;
		EXPECT_EQ(AddRoach(&items[i], 1000 + 300 * int(i), 1000), c.accepted) << "case " << i;
	}
	DeleteAllObjNodes();
	CreatePlayerAtLevelStart();
}

TEST_F(Roach, StandsUntilThePlayerIsWithin900ThenWalksAt300TrailingGas)
{
	ObjNode* roach = MapRoach(kPlayerX + 1000, kPlayerZ);
	const uint32_t bits = COLLTYPE_ENEMY | COLLTYPE_HURTSPLAYER | COLLTYPE_NOKNOCKBACK | COLLTYPE_KICKABLE;
	EXPECT_EQ(roach->CollisionType & bits, bits);
	EXPECT_FALSE(roach->CollisionType & COLLTYPE_CONTACTHARM);
	Frames(45);
	EXPECT_EQ(Anim(roach), 0);
	EXPECT_EQ(CountByMove(MoveRoachGas), 0);                     // a standing roach makes no gas
	EXPECT_NEAR(roach->Position.x, kPlayerX + 1000, 0.5f);

	gPlayerNode->Position.x += 150;
	gPlayerPosition = gPlayerNode->Position;
	Frames(1);
	EXPECT_EQ(Anim(roach), 1);
	const float x0 = roach->Position.x;
	Frames(30);
	EXPECT_NEAR(x0 - roach->Position.x, 300, 10);                // 300 per second toward the player

	// Within 1200 it trails a cloud whenever its timer, restarted at 0 to 0.1, reaches 0.4: every 0.3 to
	// 0.4 seconds (9 to 12 frames), so 7 to 10 in three seconds.
	const int before = CountByMove(MoveRoachGas);
	roach->Position.x = gPlayerPosition.x + 1100;               // keep it walking, inside 1200
	Frames(90);
	const int made = CountByMove(MoveRoachGas) - before;
	EXPECT_GE(made, 7);
	EXPECT_LE(made, 10);
	ObjNode* cloud = FindByMove(MoveRoachGas);
	ASSERT_NE(cloud, nullptr);
	EXPECT_EQ(cloud->CollisionType, COLLTYPE_DRAINSBALLTIME);
	EXPECT_FLOAT_EQ(cloud->Damage, 0.2f);
	EXPECT_EQ(cloud->ModelGroup, MODEL_GROUP_LEVELSPECIFIC);
	EXPECT_EQ(cloud->ModelType, 12);
	EXPECT_GE(cloud->Position.y - roach->Position.y, 100);
	EXPECT_LE(cloud->Position.y - roach->Position.y, 220);
}

TEST_F(Roach, GasSpreadsWithoutRisingFadesInItsLastSecondAndBurnsOnlyOnceAged)
{
	ObjNode* cloud = GasCloudAt(3000, 3000);
	ASSERT_NE(cloud, nullptr);
	EXPECT_GE(cloud->Health, 5.0f);
	EXPECT_LE(cloud->Health, 8.0f);
	EXPECT_FLOAT_EQ(cloud->Scale.x, 0.6f);
	const float y0 = cloud->Position.y;
	cloud->Health = 7.5f;

	// A fire particle at a fresh cloud does nothing.
	const int32_t fire = NewParticleGroup(PARTICLE_TYPE_PLAIN, PFLAG_FIRE, 0, 0, 20, 0, 0, 0);
	ASSERT_NE(fire, -1);
	const Vector3D still = {0, 0, 0};
	Frames(3);
	AddParticleToGroup(fire, &cloud->Position, &still, 1, 1);
	Frames(1);
	EXPECT_TRUE(Alive(cloud));
	FreeParticleGroups();
	InitParticleGroups();

	// It spreads in x and z up to twice its size, drifts level and stops colliding for its last second.
	Frames(60);
	EXPECT_FLOAT_EQ(cloud->Scale.x, cloud->Scale.z);
	EXPECT_GT(cloud->Scale.x, 2.0f);
	EXPECT_LT(cloud->Scale.x, 2.0f + 1.0f / 30 + 1e-4f);
	EXPECT_FLOAT_EQ(cloud->Scale.y, 0.6f);
	EXPECT_EQ(cloud->Position.y, y0);
	EXPECT_NE(cloud->CollisionType, 0u);
	ASSERT_TRUE(StepUntil(300, [cloud] { return cloud->Health < 1.0f; }));
	EXPECT_EQ(cloud->CollisionType, 0u);
	EXPECT_NEAR(cloud->DrawMods.diffuseColor[3], cloud->Health, 1e-6f);
	ASSERT_TRUE(StepUntil(40, [cloud] { return !Alive(cloud); }));

	// An aged cloud touched by fire bursts into 25 hurting fire particles and is gone.
	ObjNode* aged = GasCloudAt(3000, 3500);
	Frames(int(30 * (aged->Health - 5.0f)) + 2);
	ASSERT_LT(aged->Health, 5.0f);
	const int32_t torch = NewParticleGroup(PARTICLE_TYPE_PLAIN, PFLAG_FIRE, 0, 0, 20, 0, 0, 0);
	AddParticleToGroup(torch, &aged->Position, &still, 1, 1);
	ASSERT_EQ(gRoachGasFireGroup, -1);
	Frames(1);
	EXPECT_FALSE(Alive(aged));
	ASSERT_TRUE(IsParticleGroupValid(gRoachGasFireGroup));
	const ParticleGroupRecord& burst = gParticleGroups[gRoachGasFireGroup & 0xFF];
	EXPECT_EQ(burst.flags, PFLAG_FIRE | PFLAG_HURTENEMY | PFLAG_HURTPLAYER);
	int live = 0;
	for (int i = Pool_First(burst.pool); i != -1; i = Pool_Next(burst.pool, i))
		live++;
	EXPECT_EQ(live, 25);
}

TEST_F(Roach, GasDrainsTheBallsTimeThroughThePlayersCollision)
{
	ObjNode* ball = InitPlayer_Ball(gPlayerNode, &gPlayerNode->Position);
	ball->MoveFunc = nullptr;
	gPlayerInfo.ballTime = 1.0f;
	ObjNode* cloud = GasCloudAt(ball->Position.x, ball->Position.z);
	ASSERT_NE(cloud, nullptr);
	cloud->Position.y = ball->Position.y;
	CalcObjectBoxFromNode(cloud);
	FetchObjectMotion(ball);
	DoPlayerObjectCollisions();
	EXPECT_NEAR(gPlayerInfo.ballTime, 1.0f - 0.2f / 30, 1e-6f);
}

TEST_F(Roach, BallAbove1700AndKicksKnockItDownAndKillInSinglePrecision)
{
	ObjNode* roach = MapRoach(kPlayerX + 300, kPlayerZ);
	ASSERT_NE(gPlayerMoveHooks.ballHitEnemy[ENEMY_KIND_ROACH], nullptr);
	EXPECT_FALSE(gPlayerMoveHooks.ballHitEnemy[ENEMY_KIND_ROACH](FastBall(1700), roach));
	EXPECT_EQ(Anim(roach), 0);
	EXPECT_FLOAT_EQ(roach->Health, 1.0f);

	EXPECT_FALSE(BallHitRoach(FastBall(1800), roach));
	EXPECT_EQ(Anim(roach), 2);
	EXPECT_NEAR(roach->Velocity.x, 1800 * 0.8f, 0.01f);
	EXPECT_NEAR(roach->Velocity.y, 250, 0.01f);
	EXPECT_FALSE(BallHitRoach(FastBall(1800), roach));           // already down: no second hit
	EXPECT_FLOAT_EQ(roach->Health, 0.5f);
	Frames(45);
	EXPECT_EQ(Anim(roach), 2);                                   // two seconds down
	ASSERT_TRUE(StepUntil(30, [roach] { return Anim(roach) != 2; }));
	EXPECT_EQ(Anim(roach), 0);
	BallHitRoach(FastBall(1800), roach);
	EXPECT_EQ(Anim(roach), 3);
	EXPECT_EQ(roach->CollisionType, COLLTYPE_SOLID);
	EXPECT_EQ(roach->MapItem, nullptr);

	// Kicks of 0.4: two leave 0.2 of health, the third kills.
	ObjNode* kicked = MapRoach(kPlayerX - 600, kPlayerZ);
	const Vector3D kick = {0, 700, -300};
	for (int i = 0; i < 2; i++) {
		gPlayerMoveHooks.kickEnemy[SKELETON_TYPE_ROACH](kicked, &kick, 0.4f);
		EXPECT_EQ(Anim(kicked), 2) << "kick " << i + 1;
		ASSERT_TRUE(StepUntil(120, [kicked] { return Anim(kicked) == 0; }));
	}
	gPlayerMoveHooks.kickEnemy[SKELETON_TYPE_ROACH](kicked, &kick, 0.4f);
	EXPECT_EQ(Anim(kicked), 3);

	// The body lies until it is culled and more than 1000 away.
	roach->Position.x = kPlayerX + 500;
	roach->Velocity = {0, 0, 0};
	roach->StatusBits |= STATUS_BIT_CULLED;
	Frames(5);
	EXPECT_TRUE(Alive(roach));
	roach->Position.x = kPlayerX + 1100;
	roach->StatusBits |= STATUS_BIT_CULLED;
	Frames(1);
	EXPECT_FALSE(Alive(roach));
}

TEST_F(Roach, AFastRollingBallRunningIntoItKnocksItDown)
{
	ObjNode* ball = InitPlayer_Ball(gPlayerNode, &gPlayerNode->Position);
	ball->MoveFunc = MovePlayerBall;
	ball->Velocity = {2500, 0, 0};
	ball->Speed = 2500;
	ObjNode* roach = MapRoach(ball->Position.x + 400, ball->Position.z);
	ASSERT_TRUE(StepUntil(30, [roach] { return Anim(roach) == 2; })) << "the ball never knocked it";
	EXPECT_FLOAT_EQ(roach->Health, 0.5f);
	EXPECT_GT(roach->Velocity.x, 1000);
}

TEST_F(Roach, ARoachInLiquidDiesAndNeverReturns)
{
	ObjNode* roach = MapRoach(kPlayerX + 1500, kPlayerZ);
	MakeBoxObject(roach->Position, COLLTYPE_LIQUID, 300);
	Frames(2);
	EXPECT_EQ(Anim(roach), 3);
	EXPECT_EQ(roach->MapItem, nullptr);
	EXPECT_EQ(roach->CollisionType, COLLTYPE_SOLID);
}

TEST_F(Roach, SplineRoachIsHarmlessNeverLeavesOnItsOwnAndDiesOnlyToWhatHurtsEnemies)
{
	// A 400-point loop of radius 500 round the player: always within 1200, always trailing gas.
	MakeLoopSpline(kPlayerX, kPlayerZ, 500, 400);
	ObjNode* roach = PrimeOnSpline(53, 0);
	ASSERT_NE(roach, nullptr);
	EXPECT_FLOAT_EQ(roach->Damage, 0.0f);
	EXPECT_EQ(roach->BoxTop, 70);
	EXPECT_EQ(gEnemyCount, 0);
	const float pos0 = roach->SplinePos;
	Frames(30);
	EXPECT_NEAR(roach->SplinePos - pos0, 60.0f / 400, 0.002f);
	Frames(60);
	EXPECT_TRUE(roach->StatusBits & STATUS_BIT_FOLLOWSPLINE);
	EXPECT_GE(CountByMove(MoveRoachGas), 5);

	// Liquid does not drown it on its spline.
	MakeBoxObject(roach->Position, COLLTYPE_LIQUID, 2000);
	Frames(5);
	EXPECT_TRUE(roach->StatusBits & STATUS_BIT_FOLLOWSPLINE);

	MakeBoxObject(roach->Position, COLLTYPE_HURTSENEMY, 2000, 1.0f);
	Frames(1);
	EXPECT_FALSE(roach->StatusBits & STATUS_BIT_FOLLOWSPLINE);
	EXPECT_EQ(Anim(roach), 3);
	EXPECT_EQ(roach->MoveFunc, MoveRoach);
	EXPECT_EQ(gEnemyCountByKind[ENEMY_KIND_ROACH], 1);
}

} // namespace
