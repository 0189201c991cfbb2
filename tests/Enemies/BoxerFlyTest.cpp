// Scenario tests of the boxer fly (and of what it shares with the mosquito: splines and deaths): the
// real object system and skeletons on a flat playfield, a fixed frame step, state asserted.
#include "Enemies/FlyerTestKit.h"

#include "Items/Particles.h"

namespace {

class BoxerFly : public FlyerFixture
{};

constexpr int kFly = ENEMY_KIND_BOXERFLY;

TEST_F(BoxerFly, HoversOverTheFloorWatchesFromAfarAndChasesWithin700)
{
	TerrainItemEntry item{};
	ObjNode* fly = AddFromMap(item, 3, kPlayerX + 900, kPlayerZ);
	ASSERT_NE(fly, nullptr);
	EXPECT_EQ(gEnemyCountByKind[kFly], 1);
	EXPECT_EQ(fly->CollisionType & (COLLTYPE_KICKABLE | COLLTYPE_JUMPTARGET), COLLTYPE_KICKABLE | COLLTYPE_JUMPTARGET);
	EXPECT_FLOAT_EQ(fly->StartPosition.y, Floor(fly->Position.x, fly->Position.z) + 110);

	// At 900 it only turns toward the player and bobs: y = floor + 110 + 20 sin(phase), phase 15/s.
	Frames(20);
	EXPECT_EQ(fly->State, 0);
	EXPECT_FLOAT_EQ(fly->Position.x, kPlayerX + 900);
	EXPECT_NEAR(fly->FloatVars[2], 20 * 15.0f / 30, 1e-4f);
	EXPECT_NEAR(fly->Position.y, 110 + 20 * std::sin(fly->FloatVars[2]), 1e-3f);
	EXPECT_NEAR(fly->Rotation.y, PI / 2, 0.05f);          // facing −x, toward the player

	// Within 700 it chases at 400 per second.
	fly->Position.x = kPlayerX + 650;
	Frames(1);
	EXPECT_EQ(fly->State, 2);
	const float before = DistanceToPlayer(fly);
	Frames(6);
	EXPECT_NEAR(before - DistanceToPlayer(fly), 400 * 6 / 30.0f, 2);
}

TEST_F(BoxerFly, ALandedPunchCosts02ThrowsThePlayerUpAndSendsTheFlyHome)
{
	TerrainItemEntry item{};
	ObjNode* fly = AddFromMap(item, 3, kPlayerX + 1200, kPlayerZ);     // home far from the player
	ASSERT_NE(fly, nullptr);
	fly->Position.x = kPlayerX + 450;                                    // chasing, away from home
	fly->State = 2;
	fly->Rotation.y = PI / 2;
	gPlayerNode->MoveFunc = MovePlayerBug;                                // standing still, but solid

	ASSERT_TRUE(StepUntil(60, [fly] { return Anim(fly) == 1; })) << "never punched";
	EXPECT_LT(DistanceToPlayer(fly), 200 + 15);
	ASSERT_TRUE(StepUntil(30, [fly] { return fly->State == 1; })) << "the punch never landed";
	EXPECT_FLOAT_EQ(gPlayerInfo.health, 0.8f);
	EXPECT_FLOAT_EQ(gPlayerNode->Velocity.y, 1400);
	EXPECT_FLOAT_EQ(gPlayerNode->Velocity.x, 4 * fly->Velocity.x);
	EXPECT_EQ(BugAnim(), BUGANIM_KNOCKBACK);

	// Once home (within 400 of it) it watches again; the player at 1200 is out of its sight.
	ASSERT_TRUE(StepUntil(200, [fly] { return fly->State == 0; })) << "never got home";
	EXPECT_LT(QuickDistance2D(fly->Position.x, fly->Position.z, fly->StartPosition.x, fly->StartPosition.z), 400);
	const Point3D home = fly->Position;
	Frames(30);
	EXPECT_EQ(fly->State, 0);
	EXPECT_FLOAT_EQ(fly->Position.x, home.x);
	EXPECT_FLOAT_EQ(gPlayerInfo.health, 0.8f);                           // one punch, one hurt
}

TEST_F(BoxerFly, AChasingFlyTurnsHomeBeyond1700FromHome)
{
	TerrainItemEntry item{};
	ObjNode* fly = AddFromMap(item, 3, kPlayerX + 600, kPlayerZ);
	ASSERT_NE(fly, nullptr);
	Frames(1);
	ASSERT_EQ(fly->State, 2);
	fly->StartPosition.x = kPlayerX + 2400;                               // home now 1800 away
	Frames(1);
	EXPECT_EQ(fly->State, 1);
}

// Spline-made flyers: not counted on the spline, leave it near the player to chase, have no home.
TEST_F(BoxerFly, SplineFlyersFlyTheirSplineAndLeaveItNearThePlayerWithoutAHome)
{
	struct Case
	{
		int type, kind;
		float pointsPerSecond, leaveRange, hover;
	};
	const Case cases[] = {{3, ENEMY_KIND_BOXERFLY, 180, 700, 110}, {31, ENEMY_KIND_MOSQUITO, 200, 400, 350}};
	MakeLoopSpline();
	gPlayerNode->Position.z = gPlayerPosition.z = 1800;              // the loop passes 200 from the player
	for (const Case& c : cases) {
		SCOPED_TRACE(c.type);
		SplineItemEntry item{};
		item.type = uint16_t(c.type);
		item.placement = 0.75f;                                       // (600, 3000): 1000 × 1400 off
		ASSERT_NE(gSplineItemAddRoutines[c.type], nullptr);
		ASSERT_TRUE(gSplineItemAddRoutines[c.type](0, &item));
		ObjNode* flyer = nullptr;
		for (int i = 0; i < MAX_SPLINE_OBJECTS; i++)
			if (gSplineObjectList[i] && gSplineObjectList[i]->SplineItem == &item)
				flyer = gSplineObjectList[i];
		ASSERT_NE(flyer, nullptr);
		EXPECT_EQ(gEnemyCountByKind[c.kind], 0);
		EXPECT_TRUE(flyer->StatusBits & STATUS_BIT_FOLLOWSPLINE);

		const float pos0 = flyer->SplinePos;
		Frames(15);
		EXPECT_NEAR(std::fmod(flyer->SplinePos - pos0 + 1.0f, 1.0f), c.pointsPerSecond * 0.5f / 400, 0.002f);
		EXPECT_NEAR(flyer->Position.y, c.hover, 21);
		EXPECT_EQ(gEnemyCountByKind[c.kind], 0);

		ASSERT_TRUE(StepUntil(600, [flyer] { return !(flyer->StatusBits & STATUS_BIT_FOLLOWSPLINE); }));
		EXPECT_LT(DistanceToPlayer(flyer), c.leaveRange);
		EXPECT_EQ(gEnemyCountByKind[c.kind], 1);
		EXPECT_EQ(flyer->State, 2);
		EXPECT_FALSE(flyer->EventFlags[1]);

		// However far it strays from where it left the spline, a homeless flyer keeps chasing.
		flyer->StartPosition.x += 3000;
		Frames(1);
		EXPECT_EQ(flyer->State, 2);
		DeleteEnemy(flyer);
	}
}

// Deaths of the boxer fly and the mosquito, which share them.
TEST_F(BoxerFly, FliesAndMosquitoesDieToAFastBallAKickOrEnoughDamage)
{
	struct Case
	{
		int type, kind;
	};
	const Case cases[] = {{3, ENEMY_KIND_BOXERFLY}, {31, ENEMY_KIND_MOSQUITO}};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.type);
		ObjNode* flyers[4] = {};
		for (int i = 0; i < 4; i++)
			ASSERT_NE(flyers[i] = AddFromMap({}, c.type, kPlayerX + 1200 + 300 * i, kPlayerZ + 900), nullptr);

		// The ball: 1400 only bumps, faster kills and flings the body.
		ObjNode* ball = RollingBall(1400);
		ASSERT_NE(gPlayerMoveHooks.ballHitEnemy[c.kind], nullptr);
		EXPECT_FALSE(gPlayerMoveHooks.ballHitEnemy[c.kind](ball, flyers[0]));
		EXPECT_EQ(Anim(flyers[0]), 0);
		ball->Speed = 1500;
		ball->Velocity = {1500, 0, 0};
		EXPECT_TRUE(gPlayerMoveHooks.ballHitEnemy[c.kind](ball, flyers[0]));
		EXPECT_EQ(Anim(flyers[0]), 2);
		EXPECT_EQ(flyers[0]->Velocity.x, 750);
		EXPECT_EQ(flyers[0]->Velocity.y, 400);
		EXPECT_EQ(flyers[0]->CollisionType, COLLTYPE_SOLID);
		EXPECT_EQ(flyers[0]->MapItem, nullptr);
		EXPECT_EQ(flyers[0]->Shadow, nullptr);
		EXPECT_EQ(flyers[0]->BoxBottom, 0);

		// The kick hands over its velocity.
		const int skeleton = flyers[1]->ModelType;
		ASSERT_NE(gPlayerMoveHooks.kickEnemy[skeleton], nullptr);
		const Vector3D kick = {0, 700, -700};
		gPlayerMoveHooks.kickEnemy[skeleton](flyers[1], &kick, 0);
		EXPECT_EQ(Anim(flyers[1]), 2);
		EXPECT_EQ(flyers[1]->Velocity.z, -700);

		// Damage in single precision: three 0.3 hits leave 0.1 of the health, the fourth kills.
		for (int hit = 1; hit <= 4; hit++) {
			DamageEnemy(flyers[2], 0.3f);
			EXPECT_EQ(Anim(flyers[2]) == 2, hit == 4) << "hit " << hit;
		}
		// A body is killed once: more damage changes nothing.
		const Vector3D v = flyers[2]->Velocity;
		DamageEnemy(flyers[2], 1.0f);
		EXPECT_EQ(flyers[2]->Velocity.y, v.y);

		// Bodies fall to the floor and lie there; the live one keeps buzzing, the dead are silent.
		Frames(45);
		for (int i = 0; i < 3; i++) {
			EXPECT_NEAR(flyers[i]->Position.y, Floor(flyers[i]->Position.x, flyers[i]->Position.z), 2) << i;
			EXPECT_EQ(flyers[i]->SoundChannel, -1) << i;
		}
		EXPECT_NE(flyers[3]->SoundChannel, -1);
		EXPECT_EQ(gEnemyCountByKind[c.kind], 4);                          // bodies count until deleted

		DeleteAllObjNodes();
		ResetEnemyCounts();
		CreatePlayerAtLevelStart();
		gPlayerNode->MoveFunc = nullptr;
		gPlayerPosition = gPlayerNode->Position;
	}
}

} // namespace
