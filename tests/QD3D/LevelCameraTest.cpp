// The level camera against a stand-in target on fixture maps: the settled start, one chase step with its
// clamps, zoom limits and key priority, the orbit, the floor and ceiling clamps, camera blockers, the forest
// freeze and the start without a player.
#include "QD3D/LevelCamera.h"

#include "Skeleton/SkeletonAnim.h"
#include "Terrain/TerrainQueries.h"

#include <gtest/gtest.h>

#include <cmath>

#include "QD3D/LevelCameraTestKit.h"
#include "Terrain/SuperTileTestKit.h"

namespace {

constexpr float kEps = 0.01f;

class LevelCamera : public LevelCameraFixture
{
};

void ExpectPoint(const Point3D& got, const Point3D& want, float eps = kEps)
{
	EXPECT_NEAR(got.x, want.x, eps);
	EXPECT_NEAR(got.y, want.y, eps);
	EXPECT_NEAR(got.z, want.z, eps);
}

//============================================================================
// Start
//============================================================================

TEST_F(LevelCamera, StartSettlesBehindThePlayerAndLeavesTheSettlingFrameStep)
{
	TestPlayfield map(100, 100);   // flat at 0, no blockers
	struct Case
	{
		float heading;
		float dx, dz;   // where the camera ends up, relative to the player
	} cases[] = {{0, 0, 500}, {PI / 2, 500, 0}, {PI, 0, -500}, {3 * PI / 2, -500, 0}};
	for (const Case& c : cases) {
		const Point3D p = {4000, 40, 5000};
		ObjNode* target = MakeTarget(p, c.heading, -40);
		gCamDistance = 300;   // StartLevelCamera resets the zoom
		gFrameStep = 1.0f / 60;
		StartLevelCamera();
		SCOPED_TRACE(c.heading);
		ExpectPoint(mView.cameraFrom, {p.x + c.dx, p.y - 40 + 220, p.z + c.dz});
		ExpectPoint(mView.cameraTo, {p.x, p.y - 40 + 95, p.z});
		EXPECT_FLOAT_EQ(gFrameStep, 0.05f);
		EXPECT_FLOAT_EQ(gCamDistance, 500);
		EXPECT_FLOAT_EQ(gCamTargetRate, 9.0f);
		EXPECT_FLOAT_EQ(gCamFollowRate, 4.5f);
		EXPECT_FLOAT_EQ(gCamHeightRate, 1.5f);
		EXPECT_FLOAT_EQ(gCamHeightRatio, 0.3f);
		EXPECT_FLOAT_EQ(gCamTargetLift, 95.0f);
		DeleteObject(target);
	}
}

TEST_F(LevelCamera, WithoutAPlayerTheCameraLooksAtTheStartPoint)
{
	TestPlayfield map(100, 100);
	map.SetHeights(0, [](int, int) { return 120.0f; });
	gStartCoordX = 3000;
	gStartCoordZ = 2000;
	gPlayerNode = nullptr;
	StartLevelCamera();
	ExpectPoint(mView.cameraTo, {3000, 120 + 95, 2000});
	ExpectPoint(mView.cameraFrom, {3000, 120 + 220, 2500});
	// Swivel and zoom still work around it.
	gFrameStep = 1.0f / 30;
	gCamOrbitSpeed = 2;
	for (int i = 0; i < 60; i++)
		UpdateLevelCamera();
	EXPECT_NEAR(CalcDistance2D(mView.cameraFrom.x, mView.cameraFrom.z, 3000, 2000), 500, 25);
	EXPECT_GT(std::fabs(mView.cameraFrom.x - 3000), 100) << "the camera swivelled about the start";
}

TEST_F(LevelCamera, NoViewOrNoSubjectLeavesEverythingAlone)
{
	gPlayerNode = nullptr;   // and no terrain
	SetCamera({1, 2, 3}, {4, 5, 6});
	UpdateLevelCamera();
	ExpectPoint(mView.cameraFrom, {1, 2, 3});
	gGameView = nullptr;
	StartLevelCamera();
	ChaseCamera();
	ExpectPoint(mView.cameraFrom, {1, 2, 3});
}

//============================================================================
// Chase
//============================================================================

TEST_F(LevelCamera, GoalKeepsTheDistanceOnTheCurrentLineAndTheStepIsClamped)
{
	TestPlayfield map(100, 100);
	const Point3D p = {5000, 0, 5000};
	MakeTarget(p, 0, 0);
	gCamDistance = 500;

	struct Case
	{
		float frameStep;
		Point3D from, to;
		float wantX, wantTargetX;   // camera x and target x after the step
	} cases[] = {
		// Camera 100 from the player on +x: its goal 400 away moves it 400 × 4.5 / 30 = 60.
		{1.0f / 30, {5100, 200, 5000}, {5000, 95, 5000}, 5160, 5000},
		// 1200 from the player: the goal offset of -700 is clamped to -500 before the rate.
		{1.0f / 30, {6200, 200, 5000}, {5000, 95, 5000}, 6200 - 500 * 4.5f / 30, 5000},
		// A long step: 400 × 4.5 × 0.5 = 900 is clamped to 800.
		{0.5f, {5100, 200, 5000}, {5000, 95, 5000}, 5900, 5000},
		// The target chases at most 350 × 9 × s per axis.
		{1.0f / 30, {5100, 200, 5000}, {3000, 95, 5000}, 5160, 3000 + 350 * 9.0f / 30},
	};
	for (const Case& c : cases) {
		gFrameStep = c.frameStep;
		SetCamera(c.from, c.to);
		ChaseCamera();
		SCOPED_TRACE(c.from.x);
		ExpectPoint(gCamGoalTarget, {p.x, p.y + 95, p.z});
		EXPECT_NEAR(gCamGoalPosition.x, p.x + 500, kEps) << "the goal is 500 out on the current line";
		EXPECT_NEAR(gCamGoalPosition.z, p.z, kEps);
		EXPECT_NEAR(mView.cameraFrom.x, c.wantX, kEps);
		EXPECT_NEAR(mView.cameraTo.x, c.wantTargetX, kEps);
	}
}

TEST_F(LevelCamera, TargetHeightChasesUnclampedAtSevenTenthsOfItsRate)
{
	TestPlayfield map(100, 100);
	MakeTarget({5000, 2000, 5000}, 0, -40);
	gFrameStep = 0.05f;
	SetCamera({5000, 3000, 5500}, {5000, 0, 5000});
	ChaseCamera();
	const float goalY = 2000 - 40 + 95;
	EXPECT_NEAR(mView.cameraTo.y, goalY * 9 * 0.7f * 0.05f, kEps);
}

TEST_F(LevelCamera, OrbitTurnsThePositionAboutTheNewTarget)
{
	TestPlayfield map(100, 100);
	const Point3D p = {5000, 0, 5000};
	MakeTarget(p, 0, 0);
	for (float speed : {1.0f, -1.0f, 2.0f}) {
		gFrameStep = 0.1f;
		gCamOrbitSpeed = speed;
		// Camera already at its goal and target settled, so the follow step leaves it at (0, 500) from the target.
		SetCamera({p.x, 300, p.z + 500}, {p.x, 95, p.z});
		ChaseCamera();
		const float theta = speed * 0.1f;
		SCOPED_TRACE(speed);
		EXPECT_NEAR(mView.cameraFrom.x, p.x + std::sin(theta) * 500, kEps);
		EXPECT_NEAR(mView.cameraFrom.z, p.z + std::cos(theta) * 500, kEps);
		EXPECT_NEAR(mView.cameraTo.x, p.x, kEps);
	}
}

TEST_F(LevelCamera, ZoomStaysWithinItsLimitsAndZoomInWins)
{
	TestPlayfield map(100, 100);
	MakeTarget({5000, 0, 5000});
	StartLevelCamera();
	gFrameStep = 1.0f / 60;
	struct Case
	{
		bool zoomIn, zoomOut;
		int frames;
		float want;
	} cases[] = {
		// Zoom out from 500 reaches 800 after 1.5 s (90 frames) and stays there.
		{false, true, 89, 500 + 200 * 89 / 60.0f}, {false, true, 90, 800}, {false, true, 150, 800},
		// Zoom in from 500 reaches 150 after 1.75 s (105 frames) and stays there.
		{true, false, 104, 500 - 200 * 104 / 60.0f}, {true, false, 105, 150}, {true, false, 200, 150},
		// Both held: zoom in.
		{true, true, 30, 400},
	};
	for (const Case& c : cases) {
		gCamDistance = 500;
		HoldZoomKeys(c.zoomIn, c.zoomOut);
		for (int i = 0; i < c.frames; i++)
			UpdateLevelCamera();
		EXPECT_NEAR(gCamDistance, c.want, 0.05f) << c.zoomIn << c.zoomOut << " " << c.frames;
	}
	HoldZoomKeys(false, false);
	UpdateLevelCamera();
	EXPECT_NEAR(gCamDistance, 400, 0.05f) << "released: the zoom stays";
}

//============================================================================
// Height
//============================================================================

TEST_F(LevelCamera, HeightChasesItsGoalAndStaysAboveTheTarget)
{
	TestPlayfield map(100, 100);
	const Point3D p = {5000, 0, 5000};
	MakeTarget(p, 0, 0);
	gFrameStep = 0.1f;
	SetCamera({p.x, 1000, p.z + 500}, {p.x, 95, p.z});
	ChaseCamera();
	const float gy = (500 - 150) * 0.3f + 95 + 20;
	EXPECT_NEAR(gCamGoalPosition.y, gy, kEps);
	EXPECT_NEAR(mView.cameraFrom.y, 1000 + (gy - 1000) * 1.5f * 0.1f, kEps);

	// Far below its goal and the target: at least the target + 20.
	SetCamera({p.x, -5000, p.z + 500}, {p.x, 95, p.z});
	ChaseCamera();
	EXPECT_NEAR(mView.cameraFrom.y, 95 + 20, kEps);
}

TEST_F(LevelCamera, FloorAndCeilingClampsWithTheFloorWinning)
{
	struct Case
	{
		bool ceiling;
		float floorY, ceilingY;
		float want;
	} cases[] = {
		{false, 900, 0, 960},      // a goal below the terrain: 60 above the floor
		{true, -500, 100, 40},     // at most 60 under the ceiling
		{true, -500, 2000, 210},   // a high ceiling does not matter: 215 + (115 - 215) × 1.5 / 30
		{true, 0, 100, 60},        // a gap under 120: the floor wins
	};
	for (const Case& c : cases) {
		TestPlayfield map(100, 100, c.ceiling);
		map.SetHeights(0, [&](int, int) { return c.floorY; });
		if (c.ceiling)
			map.SetHeights(1, [&](int, int) { return c.ceilingY; });
		const Point3D p = {5000, 0, 5000};
		ObjNode* target = MakeTarget(p, 0, 0);
		gFrameStep = 1.0f / 30;
		SetCamera({p.x, 215, p.z + 150}, {p.x, 95, p.z});
		gCamDistance = 150;   // the goal is where the camera is, 95 + 20 high
		ChaseCamera();
		SCOPED_TRACE(c.floorY);
		SCOPED_TRACE(c.ceilingY);
		EXPECT_NEAR(mView.cameraFrom.y, c.want, kEps);
		DeleteObject(target);
	}
}

TEST_F(LevelCamera, TheFloorClampFollowsTheHillUnderTheNewPosition)
{
	TestPlayfield map(100, 100);
	// A ramp rising along +z, toward the camera: the floor is z / 2.
	map.SetHeights(0, [](int r, int) { return r * TILE_WORLD_SIZE / 2.0f; });
	const Point3D p = {5000, 5000 / 2.0f, 5000};
	MakeTarget(p, 0, 0);
	StartLevelCamera();
	for (int i = 0; i < 30; i++)
		UpdateLevelCamera();
	const Point3D& f = mView.cameraFrom;
	EXPECT_GE(f.y, TerrainHeightAt(f.x, f.z, 0) + 60 - kEps);
	EXPECT_NEAR(f.y, TerrainHeightAt(f.x, f.z, 0) + 60, 1.0f) << "the hill lifts the camera";
}

//============================================================================
// Blockers
//============================================================================

TEST_F(LevelCamera, BlockersLiftTheGoalOverTheirTopOrByFiveHundred)
{
	TestPlayfield map(100, 100);
	const Point3D p = {5000, 0, 5000};
	MakeTarget(p, 0, 0);
	const float gy = (500 - 150) * 0.3f + 95 + 20;   // goal height without blockers, at (5000, 5500)
	struct Case
	{
		float topAboveGoal;
		float want;
	} cases[] = {{300, gy + 300 + 100}, {499, gy + 499 + 100}, {600, gy + 500}, {-50, gy + 50}};
	for (const Case& c : cases) {
		ObjNode* blocker = MakeBlocker(gy + c.topAboveGoal, gy - 100, 4950, 5050, 5520, 5480);
		gFrameStep = 1.0f / 30;
		SetCamera({p.x, gy, p.z + 500}, {p.x, 95, p.z});
		ChaseCamera();
		EXPECT_NEAR(gCamGoalPosition.y, c.want, kEps) << c.topAboveGoal;
		DeleteObject(blocker);
	}

	// Out of reach (more than 100 from the goal) or not a camera blocker: no effect.
	ObjNode* far = MakeBlocker(gy + 300, gy - 100, 5000 + 120, 5000 + 300, 5520, 5480);
	ObjNode* solid = MakeBlocker(gy + 300, gy - 100, 4900, 5100, 5520, 5480);
	solid->CollisionType = COLLTYPE_SOLID;
	SetCamera({p.x, gy, p.z + 500}, {p.x, 95, p.z});
	ChaseCamera();
	EXPECT_NEAR(gCamGoalPosition.y, gy, kEps);
	DeleteObject(far);
	DeleteObject(solid);
}

TEST_F(LevelCamera, TheCameraRisesOverBlockingGrassBesideThePath)
{
	TestPlayfield map(100, 100);
	const Point3D p = {5000, 0, 5000};
	MakeTarget(p, 0, 0);
	StartLevelCamera();
	const float free = mView.cameraFrom.y;
	MakeBlocker(400, 0, 4900, 5100, 5600, 5400);   // a tall tuft where the camera wants to be
	for (int i = 0; i < 90; i++)
		UpdateLevelCamera();
	EXPECT_NEAR(gCamGoalPosition.y, 500, kEps);
	EXPECT_GT(mView.cameraFrom.y, free + 250) << "the camera climbed";
}

//============================================================================
// Forest freeze
//============================================================================

TEST_F(LevelCamera, BeingEatenInTheForestFreezesThePositionButNotTheTarget)
{
	TestPlayfield map(100, 100);
	const Point3D p = {5000, 0, 5000};
	ObjNode* target = MakeTarget(p, 0, 0);
	SkeletonObj skeleton{};
	skeleton.animNum = 12;
	target->Skeleton = &skeleton;
	struct Case
	{
		int16_t kind;
		bool bug;
		int anim;
		bool frozen;
	} cases[] = {{LEVEL_KIND_FOREST, true, 12, true}, {LEVEL_KIND_FOREST, false, 12, false},
		{LEVEL_KIND_FOREST, true, 11, false}, {LEVEL_KIND_LAWN, true, 12, false}};
	for (const Case& c : cases) {
		gLevelKind = c.kind;
		gPlayerIsBug = c.bug;
		skeleton.animNum = (uint8_t) c.anim;
		SetCamera({p.x + 100, 300, p.z}, {p.x - 300, 95, p.z});
		ChaseCamera();
		SCOPED_TRACE(c.kind * 100 + c.bug * 10 + c.anim);
		EXPECT_EQ(mView.cameraFrom.x == p.x + 100 && mView.cameraFrom.y == 300, c.frozen);
		EXPECT_GT(mView.cameraTo.x, p.x - 300) << "the target moves";
	}
	target->Skeleton = nullptr;
}

}  // namespace
