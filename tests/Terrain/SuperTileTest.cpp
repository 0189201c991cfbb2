// The supertile manager without GL: budget, meshes with their normals and baked colours, the window's
// arithmetic and scroll steps (one row and column per frame, catching up after a jump), priming, the draw
// delay and the slot checks.
#include "Terrain/SuperTiles.h"

#include "Terrain/TerrainQueries.h"
#include "QD3D/View.h"
#include "System/DebugOverlay.h"
#include "QD3D/FatalAlertExpect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "Terrain/SuperTileTestKit.h"

namespace {

// A view with the lights of a level kind (as the level set-up makes them) and a camera, installed as the
// active view without GL.
class LevelLights
{
public:
	// Copies the level kind's ambient and fill lights into a view owned by this object and makes
	// it gCurrentViewSetup, so supertile building bakes the same colours a level would. The
	// previous view pointer is kept and put back by the destructor, so instances unwind in reverse
	// order.
	explicit LevelLights(int levelKind)
	{
		const LevelViewSettings s = ComputeLevelViewSettings(levelKind, false, false);
		mView = ViewSetup{};
		mView.isActive = true;
		mView.ambientBrightness = s.ambientBrightness;
		for (int c = 0; c < 3; c++)
			mView.ambientColor[c] = s.ambientColor[c];
		mView.numFillLights = s.numFillLights;
		for (int i = 0; i < s.numFillLights; i++) {
			mView.fillDirection[i] = {s.fillDirection[i][0], s.fillDirection[i][1], s.fillDirection[i][2]};
			for (int c = 0; c < 3; c++)
				mView.fillColor[i][c] = s.fillColor[i][c];
			mView.fillBrightness[i] = s.fillBrightness[i];
		}
		mSaved = gCurrentViewSetup;
		gCurrentViewSetup = &mView;
	}
	~LevelLights() { gCurrentViewSetup = mSaved; }

	// Camera whose look-ahead point (500 along the horizontal look direction) is (x, z).
	void LookAt(float x, float z)
	{
		// The eye is 300 up and 500 toward +z from the target, so the horizontal look direction is
		// −z and the point 500 along it is exactly (x, z).
		mView.cameraFrom = {x, 300, z + 500};
		mView.cameraTo = {x, 0, z};
	}

private:
	ViewSetup mView;
	ViewSetup* mSaved;
};

class SuperTiles : public testing::Test
{
protected:
	// BuildInitialSupertiles(false) turns gDisableDrawDelay on, so each test re-enables the draw
	// delay to avoid inheriting the previous test's state.
	void SetUp() override
	{
		InitTerrainManager();
		gDisableDrawDelay = false;
		// The fixture maps have no splines or fences, and fence priming would load the level kind's fence
		// textures, which these tests do not provide: the window's own behaviour is what is tested here.
		mSavedHooks = gTerrainWindowHooks;
		gTerrainWindowHooks.primeSplines = [] {};
		gTerrainWindowHooks.primeFences = [] {};
	}
	// Tests change gSuperTileRadius freely, so resetting it to 5 and restoring the hooks keeps one
	// test's window and observers out of the next.
	void TearDown() override
	{
		gTerrainWindowHooks = mSavedHooks;
		gSuperTileRadius = 5;
	}

	TerrainWindowHooks mSavedHooks;
};

//============================================================================
// Budget and slots
//============================================================================

TEST_F(SuperTiles, BudgetIsTheWindowOrTheWholeSmallerMap)
{
	struct Case
	{
		int tilesWide, tilesDeep, range, budget;
	} cases[] = {{100, 100, 5, 100}, {100, 100, 4, 64}, {30, 30, 5, 36}, {50, 10, 4, 20}};
	// The budget is the smaller of the (2 × radius)² window and the map's supertile count, at
	// tiles / 5 per side. A 30 × 30 map is 6 × 6 = 36 < 100. A 50 × 10 map is 10 × 2 = 20 < 64,
	// even though it is wider than the 8-supertile window.
	for (const Case& c : cases) {
		TestPlayfield map(c.tilesWide, c.tilesDeep);
		gSuperTileRadius = c.range;
		CreateSuperTileMemoryListForMode(3);
		EXPECT_EQ(gSupertileBudget, c.budget);
		EXPECT_EQ(gNumFreeSupertiles, c.budget);
	}
}

TEST_F(SuperTiles, SlotFailuresAreFatal)
{
	// A 10 × 10 tile map is 2 × 2 supertiles, so the budget is 4.
	TestPlayfield map(10, 10);
	gSuperTileRadius = 5;
	CreateSuperTileMemoryListForMode(3);
	ASSERT_EQ(gSupertileBudget, 4);
	// Building the same cell four times still takes four slots, which empties the free list for
	// the fifth call.
	for (int i = 0; i < 4; i++)
		BuildSuperTile(0, 0);
	EXPECT_TRUE(FatalAlertText([] { BuildSuperTile(5, 5); }, "No Free Supertiles!"));
	EXPECT_TRUE(FatalAssertion([] { ReleaseSuperTileObject(-1); }, "superTileNum >= 0"));
	EXPECT_TRUE(FatalAssertion([] { ReleaseSuperTileObject(4); }, "superTileNum < gSupertileBudget"));
	ReleaseAllSuperTiles();
	EXPECT_EQ(gNumFreeSupertiles, 4);
	// The free count is pushed above the budget by hand to reach the release assertion, then set
	// back to its real value of 4.
	gNumFreeSupertiles = 5;
	EXPECT_TRUE(FatalAssertion([] { ReleaseSuperTileObject(0); }, "gNumFreeSupertiles <= gSupertileBudget"));
	gNumFreeSupertiles = 4;
}

TEST_F(SuperTiles, MapsBeyondTheCellGridAreRefused)
{
	// 405 tiles make 81 supertiles across, one more than the 80-cell grid.
	TestPlayfield map(405, 10);
	EXPECT_TRUE(FatalAssertion([] { CreateSuperTileMemoryListForMode(3); }, "map larger than the 80 x 80 supertile grid"));
}

//============================================================================
// Meshes
//============================================================================

TEST_F(SuperTiles, MeshHas36PointsAnd50TrianglesFacingOutOfEachLayer)
{
	TestPlayfield map(10, 10, true);
	map.SetHeights(0, [](int r, int c) { return float((r * 37 + c * 11) % 60); });
	map.SetHeights(1, [](int r, int c) { return 700.0f + float((r * 13 + c * 29) % 80); });
	LevelLights lights(LEVEL_KIND_HIVE);
	gSuperTileRadius = 4;
	CreateSuperTileMemoryListForMode(3);
	// The arguments are the tile coordinates of the supertile's corner, so (5, 5) starts 5 tiles
	// in on both axes, which the left and back checks place at 800.
	const int slot = BuildSuperTile(5, 5);
	const SuperTile& st = gSuperTiles[slot];
	for (int layer = 0; layer < 2; layer++) {
		const TriMeshData* mesh = st.meshData[layer];
		// A 5 × 5-tile supertile has 6 × 6 vertices and two triangles per tile, 5 × 5 × 2 = 50.
		ASSERT_EQ(mesh->numPoints, 36);
		ASSERT_EQ(mesh->numTriangles, 50);
		std::set<uint32_t> used;
		for (int t = 0; t < 50; t++) {
			const uint32_t* tri = mesh->triangles + 3 * t;
			Vector3D n;
			CalcTriangleNormal(&mesh->points[tri[0]], &mesh->points[tri[1]], &mesh->points[tri[2]], &n);
			// Winding is checked per layer: floor normals point up and ceiling normals down, so
			// both face the space between them.
			if (layer == 0)
				EXPECT_GT(n.y, 0) << "floor triangle " << t;
			else
				EXPECT_LT(n.y, 0) << "ceiling triangle " << t;
			used.insert(tri, tri + 3);
		}
		EXPECT_EQ(used.size(), 36u);
	}
	EXPECT_EQ(st.left, 800);
	EXPECT_EQ(st.back, 800);
	// The map's last vertex row and column draw at 0 on both layers.
	EXPECT_EQ(st.meshData[0]->points[35].y, 0.0f);
	// Points are indexed 6 × row + col from the corner. Point 5 is map vertex (5, 10), whose
	// pattern height is 700 + (65 + 290) % 80 = 735, yet the mesh stores 0. Point 0, vertex (5,
	// 5), keeps its map height.
	EXPECT_EQ(st.meshData[1]->points[5].y, 0.0f);
	EXPECT_EQ(st.meshData[1]->points[30].y, 0.0f);
	EXPECT_EQ(st.meshData[1]->points[0].y, gVertexHeights[5][5][1]);
}

TEST_F(SuperTiles, VertexNormalSumsTheEightFaceNormalsAround)
{
	TestPlayfield map(20, 20);
	map.SetHeights(0, [](int r, int c) { return float((r * r * 7 + c * 23) % 90); });
	LevelLights lights(LEVEL_KIND_LAWN);
	CreateSuperTileMemoryListForMode(3);
	const int slot = BuildSuperTile(5, 5);
	const TriMeshData* mesh = gSuperTiles[slot].meshData[0];
	// Mesh vertex (r, c) is map vertex (5 + r, 5 + c). The four tiles touching it, rows 4 + r … 5
	// + r by columns 4 + c … 5 + c, give eight face normals. These are summed and normalised once.
	for (int r = 0; r < 6; r++)
		for (int c = 0; c < 6; c++) {
			// Inside the map and away from the last row, the mesh's faces are the map's faces.
			Vector3D sum = {0, 0, 0};
			for (int tr = 4 + r; tr <= 5 + r; tr++)
				for (int tc = 4 + c; tc <= 5 + c; tc++) {
					Vector3D a, b;
					GetTerrainNormals(0, tr, tc, &a, &b);
					sum = {sum.x + a.x + b.x, sum.y + a.y + b.y, sum.z + a.z + b.z};
				}
			Vector3D expected;
			NormalizeVector3D(sum.x, sum.y, sum.z, &expected);
			const Vector3D& n = mesh->vertexNormals[6 * r + c];
			EXPECT_NEAR(n.x, expected.x, 1e-4f) << r << "," << c;
			EXPECT_NEAR(n.y, expected.y, 1e-4f) << r << "," << c;
			EXPECT_NEAR(n.z, expected.z, 1e-4f) << r << "," << c;
		}
}

TEST_F(SuperTiles, FlatVertexColoursMatchTheLevelLighting)
{
	struct Case
	{
		int kind;
		int layer;
		float r, g, b;
	} cases[] = {
		{LEVEL_KIND_LAWN, 0, 0.98450f, 1.0f, 0.83338f},
		{LEVEL_KIND_FOREST, 0, 0.80215f, 0.65958f, 0.24064f},
		{LEVEL_KIND_HIVE, 1, 0.56745f, 0.57661f, 0.49133f},
	};
	for (const Case& k : cases) {
		TestPlayfield map(20, 20, k.layer == 1);
		// A flat ceiling at 800 gives the hive case a downward normal to light.
		if (k.layer == 1)
			map.SetHeights(1, [](int, int) { return 800.0f; });
		LevelLights lights(k.kind);
		CreateSuperTileMemoryListForMode(3);
		const int slot = BuildSuperTile(5, 5);
		// Point 7 is row 1, column 1 of the mesh, an inner vertex. Colours are four floats per
		// point, hence the stride of 4.
		const float* color = gSuperTiles[slot].meshData[k.layer]->vertexColors + 4 * 7;
		EXPECT_NEAR(color[0], k.r, 2e-5f) << k.kind;
		EXPECT_NEAR(color[1], k.g, 2e-5f) << k.kind;
		EXPECT_NEAR(color[2], k.b, 2e-5f) << k.kind;
		EXPECT_EQ(color[3], 1.0f);
	}
}

TEST_F(SuperTiles, VertexColourScalesByThe565Channels)
{
	TestPlayfield map(20, 20);
	LevelLights lights(LEVEL_KIND_LAWN);
	// Packs red 16, green 16 and blue 8 into map vertex (6, 6), which is mesh point 7. The
	// expectations divide the channels by 32, 64 and 32. On this scale the flat test's white
	// 0xFFFF is 31/32, 63/64 and 31/32: red gives 1.01625 × 31/32 ≈ 0.98450, while green, 1.01625
	// × 63/64 ≈ 1.0004, appears there as 1.0.
	gVertexColors[0][6][6] = uint16_t((16 << 11) | (16 << 5) | 8);
	CreateSuperTileMemoryListForMode(3);
	const int slot = BuildSuperTile(5, 5);
	const float* color = gSuperTiles[slot].meshData[0]->vertexColors + 4 * 7;
	EXPECT_NEAR(color[0], 1.01625f * 0.5f, 1e-4f);
	EXPECT_NEAR(color[1], 1.01625f * 0.25f, 1e-4f);
	EXPECT_NEAR(color[2], 0.86027f * 0.25f, 1e-4f);
}

TEST_F(SuperTiles, BoundsCentreAndRadiusFollowTheHeights)
{
	TestPlayfield map(20, 20);
	// Heights are 0 on map rows 5 … 7 and 300 on rows 8 … 10. The supertile's box is therefore 800
	// × 300 × 800 from (800, 0, 800), with centre (1200, 150, 1200) and radius half the box
	// diagonal.
	map.SetHeights(0, [](int r, int) { return r >= 8 ? 300.0f : 0.0f; });
	LevelLights lights(LEVEL_KIND_LAWN);
	CreateSuperTileMemoryListForMode(3);
	const SuperTile& st = gSuperTiles[BuildSuperTile(5, 5)];
	EXPECT_EQ(st.meshData[0]->bounds.min.y, 0.0f);
	EXPECT_EQ(st.meshData[0]->bounds.max.y, 300.0f);
	EXPECT_EQ(st.coord[0].x, 1200.0f);
	EXPECT_EQ(st.coord[0].y, 150.0f);
	EXPECT_EQ(st.coord[0].z, 1200.0f);
	EXPECT_NEAR(st.radius[0], std::sqrt(800.0f * 800 * 2 + 300 * 300) / 2, 0.01f);
}

//============================================================================
// Window
//============================================================================

TEST_F(SuperTiles, WindowIndexTruncatesTowardZero)
{
	gSuperTileRadius = 5;
	// With radius 5 the index is (v − 5 × 800) / 800, truncated toward zero. So 3201 gives
	// trunc(−0.99875) = 0 rather than −1, and −800 gives −6. Rows and columns share the formula.
	const std::pair<float, int> cases[] = {{3200, -1}, {3201, 0}, {4799, 0}, {4800, 1}, {0, -5}, {-800, -6}};
	for (auto [v, row] : cases) {
		EXPECT_EQ(SupertileWindowRowFor(v), row) << v;
		EXPECT_EQ(SupertileWindowColFor(v), row) << v;
	}
}

TEST_F(SuperTiles, PrimingBuildsTheWindowAndOffersItsItemsOnce)
{
	TestPlayfield map(100, 100);
	LevelLights lights(LEVEL_KIND_LAWN);
	gSuperTileRadius = 5;
	CreateSuperTileMemoryListForMode(3);
	WindowObserver observer;
	ResetTerrainWindowAt(6000, 7000);   // R = trunc(3000 × 0.00125) = 3, C = trunc(2000 × 0.00125) = 2
	EXPECT_EQ(gViewSupertileRow, 3);
	EXPECT_EQ(gViewSupertileCol, 2);
	BuildInitialSupertiles(false);
	// The window is 2 × radius = 10 supertiles square, anchored at row 3 and column 2, and fills
	// the 100-slot budget exactly.
	EXPECT_TRUE(WindowIsExactlyBuilt(3, 2, 10));
	EXPECT_EQ(gNumFreeSupertiles, 0);
	EXPECT_EQ(observer.splinePrimes, 1);
	EXPECT_EQ(observer.fencePrimes, 1);
	EXPECT_TRUE(gDisableDrawDelay);
	for (int i = 0; i < gSupertileBudget; i++)
		EXPECT_EQ(gSuperTiles[i].drawDelay, 0);

	// Items: columns C − 1 … C + W, each over rows R − 1 … R + W, once.
	std::vector<ItemStrip> expected;
	// Each column of the widened range, 1 … 12, is offered as its own one-column strip over rows 2
	// … 13.
	for (int col = 1; col <= 12; col++)
		expected.push_back({2, 13, col, col});
	EXPECT_EQ(observer.strips, expected);
	// The active area is the window's world span, x from 2 × 800 to 2 × 800 + 10 × 800 and z
	// likewise from row 3. It is widened by 1280 on every side.
	EXPECT_EQ(gItemActiveArea.left, 2 * 800 - 1280.0f);
	EXPECT_EQ(gItemActiveArea.right, 2 * 800 + 8000 + 1280.0f);
	EXPECT_EQ(gItemActiveArea.back, 3 * 800 - 1280.0f);
	EXPECT_EQ(gItemActiveArea.front, 3 * 800 + 8000 + 1280.0f);

	// After a lost life the splines and fences are not primed again.
	ResetTerrainWindowAt(6000, 7000);
	EXPECT_EQ(CountBuiltCells(), 0);
	EXPECT_EQ(gNumFreeSupertiles, gSupertileBudget);
	// With true, the window is rebuilt but the spline prime is not repeated.
	BuildInitialSupertiles(true);
	EXPECT_EQ(observer.splinePrimes, 1);
	EXPECT_TRUE(WindowIsExactlyBuilt(3, 2, 10));
}

TEST_F(SuperTiles, WindowAtACornerUsesOnlyInMapSlotsAndClampsItems)
{
	TestPlayfield map(100, 100);
	LevelLights lights(LEVEL_KIND_POND);
	gSuperTileRadius = 4;
	CreateSuperTileMemoryListForMode(3);
	WindowObserver observer;
	ResetTerrainWindowAt(400, 400);   // R = C = trunc(-2800 × 0.00125) = -3
	BuildInitialSupertiles(false);
	EXPECT_TRUE(WindowIsExactlyBuilt(-3, -3, 8));
	// Only rows 0 … 4 and columns 0 … 4 of the −3 … 4 window lie in the map, giving 5 × 5 = 25
	// slots.
	EXPECT_EQ(gSupertileBudget - gNumFreeSupertiles, 25);
	for (const ItemStrip& s : observer.strips) {
		EXPECT_GE(s.colLeft, 0);
		EXPECT_GE(s.rowTop, 0);
		EXPECT_LE(s.rowBottom, 5);   // rows R − 1 … R + W = −4 … 5, clamped
	}
	EXPECT_EQ(observer.strips.size(), 6u);   // columns 0 … 5
}

TEST_F(SuperTiles, ScrollStepsReleaseBeforeBuildAndOfferTheNextStrip)
{
	TestPlayfield map(200, 200);
	LevelLights lights(LEVEL_KIND_POND);
	gSuperTileRadius = 4;
	// A 200-tile map is 40 supertiles across, so the 8 × 8 window never reaches an edge here and
	// all 64 slots stay in use.
	CreateSuperTileMemoryListForMode(3);
	lights.LookAt(16000, 16000);
	ResetTerrainWindowAt(16000, 16000);   // R = C = trunc(12800 × 0.00125) = 16
	BuildInitialSupertiles(false);
	gDisableDrawDelay = false;
	WindowObserver observer;

	struct Step
	{
		float dx, dz;
		int row, col;
		ItemStrip strip;
	} steps[] = {
		{0, 800, 17, 16, {25, 25, 15, 24}},      // up: items in row R + W + 1 of the new window
		{800, 0, 17, 17, {16, 25, 25, 25}},      // left: column C + W + 1 over rows R − 1 … R + W
		{0, -800, 16, 17, {15, 15, 16, 25}},     // down: row R − 2
		{-800, 0, 16, 16, {15, 24, 15, 15}},     // right: column C − 2
	};
	float x = 16000, z = 16000;
	for (const Step& s : steps) {
		x += s.dx;
		z += s.dz;
		lights.LookAt(x, z);
		observer.strips.clear();
		// DoMyTerrainUpdate takes its target from the active view's camera, so LookAt must come
		// first.
		DoMyTerrainUpdate();
		EXPECT_EQ(gViewSupertileRow, s.row);
		EXPECT_EQ(gViewSupertileCol, s.col);
		EXPECT_TRUE(WindowIsExactlyBuilt(s.row, s.col, 8)) << s.row << "," << s.col;
		// The budget is exactly full, so a zero free count after each step shows the leaving row
		// or column was released before the new one was built. Building first would find no free
		// slot.
		EXPECT_EQ(gNumFreeSupertiles, 0);
		ASSERT_EQ(observer.strips.size(), 1u);
		EXPECT_EQ(observer.strips[0], s.strip);
	}

	// A diagonal frame moves one row and one column.
	x += 800;
	z += 800;
	lights.LookAt(x, z);
	DoMyTerrainUpdate();
	EXPECT_TRUE(WindowIsExactlyBuilt(17, 17, 8));
}

TEST_F(SuperTiles, AJumpOfTwoSupertilesIsCaughtUpOneStepPerFrame)
{
	const Point3D moves[] = {{0, 0, 1600}, {0, 0, -1600}, {1600, 0, 0}, {-1600, 0, 0}, {2400, 0, -1600}};
	for (const Point3D& move : moves) {
		TestPlayfield map(200, 200);
		LevelLights lights(LEVEL_KIND_POND);
		gSuperTileRadius = 4;
		CreateSuperTileMemoryListForMode(3);
		ResetTerrainWindowAt(16000, 16000);
		BuildInitialSupertiles(true);
		const int row0 = gViewSupertileRow, col0 = gViewSupertileCol;
		const int wantRow = SupertileWindowRowFor(16000 + move.z), wantCol = SupertileWindowColFor(16000 + move.x);
		lights.LookAt(16000 + move.x, 16000 + move.z);
		// Each frame moves at most one row and one column, so the expected position is the start
		// plus the distance clamped to ±frame. The last move is +3 columns and −2 rows and arrives
		// on frame 3, which is why three frames suffice for every case.
		for (int frame = 1; frame <= 3; frame++) {
			DoMyTerrainUpdate();
			const int stepRow = std::clamp(wantRow - row0, -frame, frame), stepCol = std::clamp(wantCol - col0, -frame, frame);
			EXPECT_EQ(gViewSupertileRow, row0 + stepRow) << move.x << "," << move.z << " frame " << frame;
			EXPECT_EQ(gViewSupertileCol, col0 + stepCol) << move.x << "," << move.z << " frame " << frame;
			EXPECT_TRUE(WindowIsExactlyBuilt(gViewSupertileRow, gViewSupertileCol, 8));
		}
		EXPECT_EQ(gViewSupertileRow, wantRow);
		EXPECT_EQ(gViewSupertileCol, wantCol);
	}
}

TEST_F(SuperTiles, NewSupertilesWaitOneToFourFramesInBuildOrder)
{
	TestPlayfield map(200, 200);
	LevelLights lights(LEVEL_KIND_POND);
	gSuperTileRadius = 4;
	CreateSuperTileMemoryListForMode(3);
	lights.LookAt(16000, 16000);
	ResetTerrainWindowAt(16000, 16000);
	BuildInitialSupertiles(false);
	gDisableDrawDelay = false;
	lights.LookAt(16000, 16800);
	DoMyTerrainUpdate();
	// Moving up builds row 24, the new R + W − 1 = 17 + 7, left to right. Delays cycle through 1 …
	// 4, so columns 16 … 23 get 1, 2, 3, 4, 1, 2, 3, 4.
	for (int col = 16; col < 24; col++)
		EXPECT_EQ(gSuperTiles[gSupertileCellGrid[24][col]].drawDelay, (col - 16) % 4 + 1) << col;
	// The next step starts counting from 1 again.
	lights.LookAt(16800, 16800);
	// Stepping right then builds column 24 for rows 17 … 24, and its delays restart at 1.
	DoMyTerrainUpdate();
	EXPECT_EQ(gSuperTiles[gSupertileCellGrid[17][24]].drawDelay, 1);
	EXPECT_EQ(gSuperTiles[gSupertileCellGrid[18][24]].drawDelay, 2);
}

TEST_F(SuperTiles, LowDetailLevelsFollowTheDistance)
{
	// Each bound belongs to the farther level: 1300 is already level 1 and 1700 level 2.
	const std::pair<float, int> cases[] = {{0, 0}, {1299.9f, 0}, {1300, 1}, {1699.9f, 1}, {1700, 2}, {9000, 2}};
	for (auto [d, lod] : cases)
		EXPECT_EQ(TerrainLODForDistance(d), lod) << d;
}

TEST_F(SuperTiles, LowerTextureLevelsAreBuiltOnceFromTheLevelAbove)
{
	TestPlayfield map(20, 20);
	LevelLights lights(LEVEL_KIND_LAWN);
	// In mode 0 a new supertile has only texture level 0, and lower levels are made on request.
	CreateSuperTileMemoryListForMode(0);
	SuperTile* st = &gSuperTiles[BuildSuperTile(5, 5)];
	EXPECT_TRUE(st->hasLOD[0]);
	EXPECT_FALSE(st->hasLOD[1]);
	BuildSuperTileLOD(st, 1);
	BuildSuperTileLOD(st, 2);
	EXPECT_TRUE(st->hasLOD[2]);
	std::vector<uint16_t> expected(32 * 32);
	// Level 2 must equal the box filter of level 1's 64-pixel-wide texture, a 32 × 32 result
	// compared pixel for pixel.
	BoxFilterTerrainTexture(st->textureData[0][1], 64, expected.data());
	EXPECT_TRUE(std::equal(expected.begin(), expected.end(), st->textureData[0][2]));
	st->hasLOD[0] = 0;
	EXPECT_TRUE(FatalAlertText([&] { BuildSuperTileLOD(st, 0); }, "Cannot use BuildSuperTileLOD for LOD 0!"));
	st->hasLOD[0] = 1;
	// After rebuilding the list in mode 3, a request for level 1 raises the overflow alert.
	CreateSuperTileMemoryListForMode(3);
	st = &gSuperTiles[BuildSuperTile(5, 5)];
	EXPECT_TRUE(FatalAlertText([&] { BuildSuperTileLOD(st, 1); }, "BuildSuperTileLOD: lod overflow"));
	// A rebuilt slot forgets its lower levels.
	CreateSuperTileMemoryListForMode(0);
	st = &gSuperTiles[BuildSuperTile(5, 5)];
	BuildSuperTileLOD(st, 1);
	ReleaseSuperTileObject(0);
	st = &gSuperTiles[BuildSuperTile(10, 10)];
	// A later build must start with hasLOD[1] clear, so a slot released with a lower level carries
	// none into its next supertile.
	EXPECT_FALSE(st->hasLOD[1]);
}

TEST_F(SuperTiles, StatsOverlayReportsSlotsInUse)
{
	long used = -1, budget = -1;
	ASSERT_TRUE(gDebugOverlaySources.terrainInfo);
	// No supertile list has been made in this test yet, so the source returns false.
	EXPECT_FALSE(gDebugOverlaySources.terrainInfo(&used, &budget));
	TestPlayfield map(100, 100);
	LevelLights lights(LEVEL_KIND_LAWN);
	gSuperTileRadius = 5;
	CreateSuperTileMemoryListForMode(3);
	ResetTerrainWindowAt(6000, 7000);
	BuildInitialSupertiles(false);
	ASSERT_TRUE(gDebugOverlaySources.terrainInfo(&used, &budget));
	// A 10 × 10 window inside a 20 × 20-supertile map uses all 100 slots.
	EXPECT_EQ(used, 100);
	EXPECT_EQ(budget, 100);
	char text[DEBUG_TEXT_BUFFER_SIZE];
	DebugOverlay_FormatStats(text, sizeof(text));
	EXPECT_NE(std::string(text).find("tiles: 100/100\n"), std::string::npos) << text;
}

}  // namespace
