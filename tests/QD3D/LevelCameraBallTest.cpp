// The chase camera and the terrain window together on a real playfield file: a target faster than the camera's
// chase limit (a ball at its top speed of 2800 units/s against the camera's 2250) boosting straight at the
// camera passes under it and flips the look direction; the window that follows the camera's look-ahead point
// must keep up without the "scrolled ... tile" failure and keep the ground under the target built.
#include "QD3D/LevelCamera.h"

#include "System/Alerts.h"
#include "Terrain/TerrainQueries.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "QD3D/LevelCameraTestKit.h"
#include "Terrain/PlayfieldTestKit.h"
#include "Terrain/SuperTiles.h"

namespace {

constexpr float kBallTopSpeed = 2800.0f;
constexpr int kMapTiles = 300;   // 60 × 60 supertiles

class LevelCameraBall : public LevelCameraFixture
{
protected:
	void SetUp() override
	{
		LevelCameraFixture::SetUp();
		Mirel::InitToolboxLayer();
		std::filesystem::create_directories(mScratch / "Skeletons");
		gDataFolderSpec = Mirel::ToFSSpec(mScratch / "Skeletons");
		gLevelHasCeiling = false;

		// Gentle hills, so that the camera's height clamps work too.
		PlayfieldContent map = MakeFlatPlayfield(kMapTiles, kMapTiles);
		for (int r = 0; r <= kMapTiles; r++)
			for (int c = 0; c <= kMapTiles; c++)
				map.floor.heights[PlayfieldVertexIndex(map, r, c)] = 200.0f * std::sin(r * 0.21f) * std::cos(c * 0.17f);
		map.items.push_back(MapItem(3200, 3200, MAP_ITEM_STARTCOORD));
		WritePlayfieldFile(mScratch / "Terrain" / "Ball.ter", map);
		Mirel::FSSpec spec{};
		Mirel::FSMakeFSSpec(gDataFolderSpec.vRefNum, gDataFolderSpec.parID, ":Terrain:Ball.ter", &spec);
		LoadPlayfield(&spec);

		InitTerrainManager();
		gSuperTileRadius = 5;
		CreateSuperTileMemoryListForMode(3);
	}

	void TearDown() override
	{
		FreeSuperTileMemoryList();
		DisposePlayfieldData();
		gSuperTileRadius = 5;
		LevelCameraFixture::TearDown();
	}

	ScratchFolder mScratch;
};

struct Outcome
{
	bool fatal = false;
	std::string alert;
	bool passedUnder = false;
	bool groundBuilt = true;     // the supertile under the target was built on every frame
	bool cameraAboveFloor = true;
};

// Runs one boost: the target starts at `start` with its camera settled behind it along `heading`, then rolls
// straight at the camera at top speed for `seconds`, one UpdateLevelCamera and DoMyTerrainUpdate per frame.
Outcome Boost(Point3D start, float heading, float frameStep, float seconds, ObjNode* target)
{
	Outcome out;
	start.y = TerrainHeightAt(start.x, start.z, 0) + 40;
	target->Rotation.y = heading;
	LevelCameraFixture::MoveTarget(start);
	ResetTerrainWindow();
	StartLevelCamera();
	BuildInitialSupertiles(true);

	const ViewSetup* view = gGameView;
	const float dx = view->cameraFrom.x - start.x, dz = view->cameraFrom.z - start.z;
	const float len = std::sqrt(dx * dx + dz * dz);
	const float vx = dx / len * kBallTopSpeed, vz = dz / len * kBallTopSpeed;

	Point3D p = start;
	const int W = 2 * gSuperTileRadius;
	testing::internal::CaptureStdout();
	try {
		for (float t = 0; t < seconds; t += frameStep) {
			gFrameStep = frameStep;
			p.x += vx * frameStep;
			p.z += vz * frameStep;
			p.y = TerrainHeightAt(p.x, p.z, 0) + 40;
			LevelCameraFixture::MoveTarget(p);
			UpdateLevelCamera();
			DoMyTerrainUpdate();

			// Past the camera along the boost?
			if ((p.x - view->cameraFrom.x) * vx + (p.z - view->cameraFrom.z) * vz > 0)
				out.passedUnder = true;
			const int row = (int) (p.z / SUPERTILE_WORLD_SIZE), col = (int) (p.x / SUPERTILE_WORLD_SIZE);
			if (row < gViewSupertileRow || row >= gViewSupertileRow + W || col < gViewSupertileCol ||
				col >= gViewSupertileCol + W || gSupertileCellGrid[row][col] == EMPTY_SUPERTILE)
				out.groundBuilt = false;
			const Point3D& f = view->cameraFrom;
			if (f.y < TerrainHeightAt(f.x, f.z, 0) + CAM_TERRAIN_CLEARANCE - 0.01f)
				out.cameraAboveFloor = false;
		}
	} catch (const QuitRequest&) {
		out.fatal = true;
	}
	out.alert = testing::internal::GetCapturedStdout();
	return out;
}

TEST_F(LevelCameraBall, BoostingStraightAtTheCameraNeverScrollsTheWindowTwoSupertilesAtOnce)
{
	ObjNode* target = MakeTarget({0, 0, 0});
	int runs = 0, passes = 0;
	for (float frameStep : {1.0f / 9, 1.0f / 20, 1.0f / 60})
		for (float heading : {0.0f, PI / 2, PI, 0.3f, 2.2f, 4.0f, 5.5f})
			for (float offset : {0.0f, 130.0f, 290.0f, 410.0f, 530.0f, 690.0f}) {
				// Start near the middle of the map, at several positions within a supertile.
				const Point3D start = {24000 + offset, 0, 24000 + 0.7f * offset};
				const Outcome o = Boost(start, heading, frameStep, 3.0f, target);
				runs++;
				passes += o.passedUnder;
				const std::string what = "step 1/" + std::to_string((int) std::lround(1 / frameStep)) + " heading " +
					std::to_string(heading) + " offset " + std::to_string(offset);
				EXPECT_FALSE(o.fatal) << what << ": " << o.alert;
				EXPECT_TRUE(o.groundBuilt) << what;
				EXPECT_TRUE(o.cameraAboveFloor) << what;
			}
	EXPECT_EQ(passes, runs) << "every boost overtakes the camera";
}

// After the window had to catch up, it settles exactly where the camera's look-ahead point asks for.
TEST_F(LevelCameraBall, TheWindowCatchesUpWithTheLookAheadPoint)
{
	ObjNode* target = MakeTarget({0, 0, 0});
	const Outcome o = Boost({24000, 0, 24000}, 0, 1.0f / 9, 1.5f, target);
	ASSERT_FALSE(o.fatal) << o.alert;
	for (int i = 0; i < 60; i++) {
		UpdateLevelCamera();
		DoMyTerrainUpdate();
	}
	const ViewSetup* view = gGameView;
	Vector2D look;
	NormalizeVector2D(view->cameraTo.x - view->cameraFrom.x, view->cameraTo.z - view->cameraFrom.z, &look);
	EXPECT_EQ(gViewSupertileRow, SupertileWindowRowFor(view->cameraFrom.z + 500 * look.y));
	EXPECT_EQ(gViewSupertileCol, SupertileWindowColFor(view->cameraFrom.x + 500 * look.x));
}

}  // namespace
