// Terrain height and normal queries: triangle choice on split and ramp tiles, truncation toward zero
// before the map's first row and column, the map's edges, and the ceiling layer.
#include "Terrain/TerrainQueries.h"

#include <gtest/gtest.h>

#include "Terrain/SuperTileTestKit.h"

namespace {

struct HeightCase
{
	float x, z, expected;
};

// With no terrain loaded, layer 0 reads as height 0. A map built with false as its third argument
// answers layer 1 with 10000000, which lies above any floor height used here.
TEST(TerrainHeightAt, NoTerrainIsZeroAndAMissingCeilingIsFarAway)
{
	EXPECT_EQ(TerrainHeightAt(100, 100, 0), 0.0f);
	TestPlayfield map(10, 10, false);
	EXPECT_EQ(TerrainHeightAt(100, 100, 1), 10000000.0f);
}

TEST(TerrainHeightAt, SplitTileUsesTheTriangleUnderThePoint)
{
	// Tile (0,0) corners (h0, h1, h2, h3) = (0, 0, 160, 0): split 1, cut from p1 to p3.
	TestPlayfield map(10, 10);
	// Only vertex (1, 1), corner p2 of tile (0, 0), is raised. The cut p1–p3 is the line x + z =
	// 160, and the p1-p2-p3 half is the plane y = x + z − 160. So (100, 100) gives 40 and (159.9,
	// 159.9) gives 159.8, while (40, 40) lies on the flat half and gives 0.
	map.SetHeights(0, [](int r, int c) { return (r == 1 && c == 1) ? 160.0f : 0.0f; });
	ASSERT_EQ(gTileSplitFlags[0][0][0], 1);
	for (const HeightCase& h : {HeightCase{100, 100, 40}, HeightCase{40, 40, 0}, HeightCase{159.9f, 159.9f, 159.8f}})
		EXPECT_NEAR(TerrainHeightAt(h.x, h.z, 0), h.expected, 0.01f) << h.x << "," << h.z;
	// The last query hit the raised half, so the stored normal still points up.
	EXPECT_GT(gLastTerrainNormal[0].y, 0);
}

TEST(TerrainHeightAt, RampTileTruncatesTowardZeroBeforeTheMap)
{
	// Tile (0,0) = (0, 160, 160, 0): the tie picks split 1; the plane is y = x.
	TestPlayfield map(10, 10);
	// Columns 0 and 1 hold heights 0 and 160, so both diagonals describe the same plane. That is
	// why the split is a tie.
	map.SetHeights(0, [](int, int c) { return c == 1 ? 160.0f : (c == 0 ? 0.0f : 160.0f); });
	ASSERT_EQ(gTileSplitFlags[0][0][0], 1);
	// A coordinate divided by the 160-unit tile size is truncated, not floored. So −100 and −159
	// still land in tile 0, and only values from −160 down fall off the map. An x of 1600 gives
	// column 10, one past the last tile of the 10-wide map.
	const HeightCase cases[] = {
		{80, 80, 80},
		{-100, 80, -100},     // column trunc(-0.625) = 0: the plane is extrapolated
		{80, -100, 80},
		{-160, 80, 0},        // column -1: off the map
		{1600, 80, 0},        // past the far edge
	};
	for (const HeightCase& h : cases)
		EXPECT_NEAR(TerrainHeightAt(h.x, h.z, 0), h.expected, 0.01f) << h.x << "," << h.z;
}

TEST(TerrainHeightAt, OffMapQueryLeavesTheLastNormalAlone)
{
	TestPlayfield map(10, 10);
	// Heights rise 40 per column, so the normal from the on-map query tilts in x. A call that
	// overwrote it with an off-map default would show up as a changed x.
	map.SetHeights(0, [](int, int c) { return c * 40.0f; });
	TerrainHeightAt(80, 80, 0);
	const Vector3D before = gLastTerrainNormal[0];
	EXPECT_EQ(TerrainHeightAt(-500, 80, 0), 0.0f);
	EXPECT_EQ(gLastTerrainNormal[0].x, before.x);
	EXPECT_EQ(gLastTerrainNormal[0].y, before.y);
}

TEST(TerrainHeightAt, LastVertexRowKeepsItsStoredHeight)
{
	TestPlayfield map(10, 10);
	// The vertex grid has 11 rows for 10 tile rows, and only row 10 is raised. At z = 1599 the
	// point is 0.99375 of the way through tile row 9, so 0.99375 × 320 = 318.
	map.SetHeights(0, [](int r, int) { return r == 10 ? 320.0f : 0.0f; });
	EXPECT_NEAR(TerrainHeightAt(800, 1599, 0), 318, 0.5f);
}

TEST(TerrainHeightAt, CeilingMatchesTheFloorFormulaWithADownwardNormal)
{
	TestPlayfield map(10, 10, true);
	// The floor is one plane, so whichever triangle is chosen gives z/160 × 7 + x/160 × 13. Here z
	// is the row direction and x is the column direction.
	map.SetHeights(0, [](int r, int c) { return float(r * 7 + c * 13); });
	// Ceiling vertices span 600 to 689, and interpolation inside a triangle can't leave that
	// range, hence the bounds checked below.
	map.SetHeights(1, [](int r, int c) { return 600.0f + float((r * 31 + c * 17) % 90); });
	for (float x : {10.0f, 75.0f, 150.0f, 333.0f})
		for (float z : {5.0f, 90.0f, 155.0f, 400.0f}) {
			const float floorY = TerrainHeightAt(x, z, 0);
			EXPECT_NEAR(floorY, z / 160 * 7 + x / 160 * 13, 0.01f);
			EXPECT_GT(gLastTerrainNormal[0].y, 0);
			const float ceilingY = TerrainHeightAt(x, z, 1);
			EXPECT_GE(ceilingY, 600.0f - 0.01f);
			EXPECT_LE(ceilingY, 690.0f + 0.01f);
			EXPECT_LT(gLastTerrainNormal[1].y, 0);
		}
}

TEST(GetTerrainNormals, FacesPointOutOfTheirLayer)
{
	TestPlayfield map(10, 10, true);
	map.SetHeights(0, [](int r, int c) { return float((r * 37 + c * 11) % 50); });
	map.SetHeights(1, [](int r, int c) { return 500.0f + float((r * 13 + c * 29) % 70); });
	for (int r = 0; r < 10; r++)
		for (int c = 0; c < 10; c++) {
			Vector3D a, b;
			// Each call returns two normals, one per triangle of the tile at (row, column). Floor
			// normals face up and ceiling normals face down.
			GetTerrainNormals(0, r, c, &a, &b);
			EXPECT_GT(a.y, 0);
			EXPECT_GT(b.y, 0);
			GetTerrainNormals(1, r, c, &a, &b);
			EXPECT_LT(a.y, 0);
			EXPECT_LT(b.y, 0);
		}
	Vector3D a, b;
	// Row −1 and column 10 are off the 10 × 10 map. There both normals come back with y exactly 1.
	GetTerrainNormals(0, -1, 3, &a, &b);
	EXPECT_EQ(a.y, 1.0f);
	EXPECT_EQ(b.y, 1.0f);
	GetTerrainNormals(0, 3, 10, &a, &b);
	EXPECT_EQ(a.y, 1.0f);
}

TEST(GetTerrainNormals, MatchTheHeightQueryPlanes)
{
	TestPlayfield map(10, 10);
	map.SetHeights(0, [](int r, int c) { return (r == 1 && c == 1) ? 160.0f : 0.0f; });
	Vector3D a, b;
	// Normal a belongs to the p0-p1-p3 half and b to the p1-p2-p3 half. These are the same halves
	// TerrainHeightAt picks for points below and above the cut x + z = 160.
	GetTerrainNormals(0, 0, 0, &a, &b);
	TerrainHeightAt(20, 20, 0);   // the p0-p1-p3 half (flat)
	EXPECT_NEAR(gLastTerrainNormal[0].y, a.y, 1e-5f);
	TerrainHeightAt(150, 150, 0);   // the p1-p2-p3 half
	EXPECT_NEAR(gLastTerrainNormal[0].x, b.x, 1e-5f);
	EXPECT_NEAR(gLastTerrainNormal[0].y, b.y, 1e-5f);
	EXPECT_NEAR(gLastTerrainNormal[0].z, b.z, 1e-5f);
}

}  // namespace
