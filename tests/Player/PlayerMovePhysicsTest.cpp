// The player's shared physics: friction and gravity, the speed guards, the sub-steps, the downhill push,
// platforms, solid walls at ball speed, and the ball's boost.
#include "Player/PlayerMoveTestKit.h"

#include "Terrain/TerrainQueries.h"

#include <cstdio>
#include <limits>
#include <string>

namespace {

//============================================================================
// ApplyFrictionAndGravity
//============================================================================

TEST_F(PlayerMoveTest, FrictionSlowsAlongTheMotionWithoutReversingAndGravityKeepsAMinimumFall)
{
	ObjNode* bug = MakeBug({1600, 0, 1600});
	struct Case
	{
		Vector3D in;
		float friction;
		Vector3D out;
		bool speedZeroed;
	};
	const float f = 600 * kDt;   // 20 per frame
	const Case cases[] = {
		// Along x: 300 → 280; gravity −5200/30.
		{{300, 0, 0}, 600, {300 - f, -5200 * kDt, 0}, false},
		// Diagonal: each component loses its share of the friction.
		{{-300, 0, 400}, 600, {-300 + 0.6f * f, -5200 * kDt, 400 - 0.8f * f}, false},
		// Slower than one frame's friction: stops at 0 instead of changing sign.
		{{10, 0, -10}, 600, {0, -5200 * kDt, 0}, true},
		// Both stop: the Speed is zeroed.
		{{3, 0, -4}, 600, {0, -5200 * kDt, 0}, true},
		// Rising: gravity only.
		{{0, 1000, 0}, 600, {0, 1000 - 5200 * kDt, 0}, true},
		// A fall slower than 20/s (after gravity) is raised to 20/s.
		{{0, 5200 * kDt - 0.1f, 0}, 600, {0, -20 * kDt, 0}, true},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(testing::Message() << "in " << c.in.x << "," << c.in.y << "," << c.in.z);
		bug->Speed = 123;
		gCurrentVelocity = c.in;
		ApplyFrictionAndGravity(c.friction);
		EXPECT_NEAR(gCurrentVelocity.x, c.out.x, 1e-3);
		EXPECT_NEAR(gCurrentVelocity.y, c.out.y, 1e-3);
		EXPECT_NEAR(gCurrentVelocity.z, c.out.z, 1e-3);
		EXPECT_EQ(bug->Speed == 0, c.speedZeroed);
	}
}

//============================================================================
// Speed guards and cap
//============================================================================

TEST_F(PlayerMoveTest, ANonFiniteOrHugeSpeedIsResetToZeroAndTheBugIsCappedAtItsTopSpeed)
{
	ObjNode* bug = MakeBug({1600, 0, 1600});
	const float nan = std::numeric_limits<float>::quiet_NaN();
	const struct
	{
		Vector3D v;
		float expectSpeed;
	} cases[] = {
		{{nan, 0, 0}, 0},
		{{2.0e7f, 0, 0}, 0},
		{{0, 0, 1.0e7f}, 0},
		{{3000, 0, 4000}, 700},    // bug cap
		{{300, 0, 400}, 500},      // under the cap: kept
	};
	for (const auto& c : cases) {
		FetchObjectMotion(bug);
		gCurrentPosition = {1600, 0, 1600};
		gCurrentVelocity = c.v;
		DoPlayerMovementAndCollision(true);
		EXPECT_NEAR(bug->Speed, c.expectSpeed, 1e-2) << c.v.x << " " << c.v.z;
		EXPECT_NEAR(Horizontal(gCurrentVelocity), c.expectSpeed, 1e-2);
		EXPECT_FALSE(std::isnan(gCurrentPosition.x));
	}

	// Knocked back, the bug is not capped.
	SetSkeletonAnim(bug->Skeleton, BUGANIM_KNOCKBACK);
	gCurrentPosition = {1600, 0, 1600};
	gCurrentVelocity = {3000, 0, 4000};
	DoPlayerMovementAndCollision(true);
	EXPECT_NEAR(bug->Speed, 5000, 1e-2);
}

TEST_F(PlayerMoveTest, ABugWithoutSkeletonIsFatal)
{
	ObjNode* bug = MakeBug({1600, 0, 1600});
	SkeletonObj* skeleton = bug->Skeleton;
	bug->Skeleton = nullptr;
	testing::internal::CaptureStdout();
	bool quit = false;
	try {
		MovePlayerBug(bug);
	} catch (const QuitRequest&) {
		quit = true;
	}
	const std::string out = testing::internal::GetCapturedStdout();
	bug->Skeleton = skeleton;
	EXPECT_TRUE(quit);
	EXPECT_NE(out.find("Player lost their skeleton! Shouldn't happen outside ball mode!"), std::string::npos) << out;
}

//============================================================================
// Sub-steps
//============================================================================

// Counts the steps through an enemy the ball touches all frame long (its hit-by-ball routine runs
// once per step), and the step time it sees.
int gStepsSeen = 0;
float gStepTimeSeen = 0;
bool CountStep(ObjNode*, ObjNode*)
{
	gStepsSeen++;
	gStepTimeSeen = gFrameStep;
	return false;
}

TEST_F(PlayerMoveTest, FullBallSpeedAtThirtyFramesASecondRunsInSevenStepsOfAFrameSeventhEach)
{
	ObjNode* ball = MakeBall({1000, 0, 1600});
	MakeBlock({1000, 50, 1600}, COLLTYPE_ENEMY, SIDE_TOUCH, 400, -100, 100, 400)->Variant = 0;
	gPlayerMoveHooks.ballHitEnemy[0] = CountStep;

	const struct
	{
		float speed;
		float dt;
		int steps;
	} cases[] = {
		{2800, 1.0f / 30, 7},      // 93.3 / 15 → 6 + 1
		{2800, 1.0f / 9, 21},      // the slowest frame rate
		{700, 1.0f / 30, 2},
		{0, 1.0f / 30, 1},
	};
	for (const auto& c : cases) {
		gFrameStep = c.dt;
		gFrameRate = 1 / c.dt;
		gStepsSeen = 0;
		FetchObjectMotion(ball);
		gCurrentPosition = {1000, 50, 1600};
		gCurrentVelocity = {c.speed, 0, 0};
		DoPlayerMovementAndCollision(true);
		EXPECT_EQ(gStepsSeen, c.steps) << c.speed << " at " << c.dt;
		EXPECT_NEAR(gStepTimeSeen, c.dt / c.steps, 1e-6);
		// The frame's timing is restored.
		EXPECT_EQ(gFrameStep, c.dt);
		EXPECT_NEAR(gFrameRate, 1 / c.dt, 1e-3);
		// The whole frame's motion was made.
		EXPECT_NEAR(gCurrentPosition.x, 1000 + c.speed * c.dt, 0.5f);
	}
}

TEST_F(PlayerMoveTest, TheBallAtFullSpeedNeverPassesAThinWall)
{
	ObjNode* ball = MakeBall({1000, 0, 1600});
	// A wall 20 thick across the path, solid on every face.
	MakeBlock({1300, 100, 1600}, COLLTYPE_SOLID, SIDE_ALL, 10, -200, 200, 300);
	ball->Velocity = {2800, 0, 0};
	for (int frame = 0; frame < 20; frame++) {
		Frame();
		ball = gPlayerNode;
		ASSERT_LT(ball->Position.x, 1290 - 42 + 1.01f) << "frame " << frame;
	}
	EXPECT_GT(ball->Position.x, 1200);   // it did reach the wall
}

//============================================================================
// Slope push
//============================================================================

TEST_F(PlayerMoveTest, OnlyGentleFloorsPushAtRestSteepOnesPushWhileFallingOrRisingFasterThan150)
{
	struct Case
	{
		bool ball;
		float risePerTile;   // floor height gained per tile along +x
		float vy;
		float push;          // expected downhill push (units/s²); 0: none
	};
	const Case cases[] = {
		{false, 100, -100, 700},      // gentle (normal y 0.85): always
		{false, 1000, -100, 0},       // steep (normal y 0.16), slow: none
		{false, 1000, -149, 0},
		{false, 1000, -200, 22400},   // steep, falling fast
		{false, 1000, 200, 22400},    // steep, rising fast
		{true, 100, -100, 2800},
		{true, 1000, -100, 0},
		{true, 1000, -200, 19600},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(testing::Message() << (c.ball ? "ball" : "bug") << " rise " << c.risePerTile << " vy " << c.vy);
		map.SetHeights(0, [&](int, int col) { return float(col) * c.risePerTile; });
		const float x = 1600, z = 1600;
		const float floorY = TerrainHeightAt(x, z, 0);
		ObjNode* player = c.ball ? MakeBall({x, floorY, z}) : MakeBug({x, floorY, z});
		// Hovering 10 over the floor: the push applies (below 15) without a terrain hit changing vy.
		FetchObjectMotion(player);
		gCurrentPosition = {x, floorY - player->BoxBottom + 10, z};
		gCurrentVelocity = {0, c.vy, 0};
		gHeightAboveGround = 10;
		DoPlayerMovementAndCollision(true);

		Vector3D n = {-c.risePerTile, 160, 0};
		const float len = std::sqrt(n.x * n.x + n.y * n.y);
		EXPECT_NEAR(gCurrentVelocity.x, kDt * c.push * n.x / len, 0.05f);
		EXPECT_NEAR(gCurrentVelocity.z, 0, 1e-3);
		DeleteAllObjNodes();
		gPlayerNode = nullptr;
	}
}

//============================================================================
// Platforms
//============================================================================

TEST_F(PlayerMoveTest, APlatformCarriesTheBugByItsVelocityInEveryStep)
{
	// A platform top at y 100 moving +z at 300/s; the bug walks +x at 700/s (two steps a frame).
	ObjNode* platform = MakeBlock({1600, 0, 1600}, COLLTYPE_PLATFORM | COLLTYPE_SOLID, SIDE_ALL, 500, -100, 100, 500);
	platform->Velocity = {0, 0, 300};
	ObjNode* bug = MakeBug({1600, 100, 1600}, BUGANIM_WALK);
	bug->Velocity = {700, 0, 0};
	bug->Platform = platform;

	for (int frame = 0; frame < 3; frame++) {
		const Point3D before = bug->Position;
		SaveOldCollisionBoxes(bug);
		MovePlayerBug(bug);
		EXPECT_EQ(bug->Platform, platform) << "frame " << frame;
		EXPECT_TRUE(bug->StatusBits & STATUS_BIT_GROUNDED);
		EXPECT_NEAR(bug->Position.y, 100, 0.5f);
		// Each of the two steps moved by the platform's step motion: the full 300/s.
		EXPECT_NEAR(bug->Position.z - before.z, 300 * kDt, 0.05f) << "frame " << frame;
	}
}

//============================================================================
// Boost
//============================================================================

TEST_F(PlayerMoveTest, ABoostMultipliesTheVelocityByAHundredThenTheCapTakesItBackTo2800)
{
	ObjNode* ball = MakeBall({1000, 0, 1600});
	const float ballTimeBefore = gPlayerInfo.ballTime;

	// Rolling slowly along (0.6, 0.8) at 50/s: ×100 is 5000, capped to 2800, then the ball's friction.
	ball->Velocity = {30, 0, 40};
	Keys({});
	Keys({SDL_SCANCODE_LCTRL});
	SaveOldCollisionBoxes(ball);
	MovePlayerBall(ball);
	const float expected = 2800 - 400 * kDt;
	EXPECT_NEAR(Horizontal(ball->Velocity), expected, 1.0f);
	EXPECT_NEAR(ball->Velocity.x / Horizontal(ball->Velocity), 0.6f, 1e-3);
	EXPECT_NEAR(gBallBoostTimer, 0.6f - kDt, 1e-4);
	EXPECT_NEAR(gPlayerInfo.ballTime, ballTimeBefore - 0.05f - 0.04f * kDt, 1e-5);

	// A second press while the boost runs does nothing more.
	Keys({});
	Keys({SDL_SCANCODE_LALT});
	const float timer = gBallBoostTimer;
	SaveOldCollisionBoxes(ball);
	MovePlayerBall(ball);
	EXPECT_NEAR(gBallBoostTimer, timer - kDt, 1e-5);
	EXPECT_LE(Horizontal(ball->Velocity), 2800);

	// From rest a boost has nothing to multiply.
	gBallBoostTimer = 0;
	ball->Velocity = {0, 0, 0};
	Keys({});
	Keys({SDL_SCANCODE_LCTRL});
	SaveOldCollisionBoxes(ball);
	MovePlayerBall(ball);
	EXPECT_NEAR(Horizontal(ball->Velocity), 0, 1e-3);
	EXPECT_GT(gBallBoostTimer, 0);
}

} // namespace
