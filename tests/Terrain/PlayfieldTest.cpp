// Playfield loading: fixture files written with the playfield writer, read by the game's loader.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "QD3D/FatalAlertExpect.h"
#include "Terrain/PlayfieldTestKit.h"
#include "Terrain/TerrainItems.h"

namespace {

using Edit = PlayfieldResourceEdit;
using Kind = PlayfieldEditKind;

// Runs fn and expects a fatal alert whose text contains `text` (the plain, non-assertion form).
template <typename Fn>
testing::AssertionResult FatalText(Fn&& fn, const std::string& text)
{
	// Fatal alerts print their text to stdout, so it is captured and searched after fn returns or
	// throws.
	testing::internal::CaptureStdout();
	bool quit = false;
	try
	{
		fn();
	}
	catch (const QuitRequest&)
	{
		// A fatal alert ends by throwing QuitRequest; reaching the end without it means no alert
		// fired.
		quit = true;
	}
	catch (const std::exception& e)
	{
		// The capture is drained before returning, so it does not stay open into the next case.
		testing::internal::GetCapturedStdout();
		return testing::AssertionFailure() << "exception: " << e.what();
	}
	const std::string out = testing::internal::GetCapturedStdout();
	if (!quit)
		return testing::AssertionFailure() << "no fatal alert";
	if (out.find("VERDIL FATAL ALERT: " + text) == std::string::npos)
		return testing::AssertionFailure() << "alert was: " << out;
	return testing::AssertionSuccess();
}

}  // namespace

TEST_F(PlayfieldFixture, MapIsTrimmedToWholeSupertilesAndKeepsTheReadStride)
{
	// Trimming example: 103 × 57 tiles are cut to whole 5-tile supertiles, giving 100 × 55 tiles
	// and 20 × 11 supertiles. At 160 world units per tile that is 16000 × 8800. The grids keep the
	// read size of 103 × 57.
	PlayfieldContent c = StartedPlayfield(103, 57);
	c.floor.tiles[PlayfieldTileIndex(c, 1, 0)] = 0x1000;
	c.floor.heights[PlayfieldVertexIndex(c, 1, 0)] = 320;
	c.floor.heights[PlayfieldVertexIndex(c, 57, 103)] = 480;
	c.floor.colors[PlayfieldVertexIndex(c, 2, 101)] = 0x1234;
	WriteAndLoad(c);

	EXPECT_EQ(gMapTilesWide, 100);
	EXPECT_EQ(gMapTilesDeep, 55);
	EXPECT_EQ(gMapReadTilesWide, 103);
	EXPECT_EQ(gMapReadTilesDeep, 57);
	EXPECT_EQ(gMapSupertilesWide, 20);
	EXPECT_EQ(gMapSupertilesDeep, 11);
	EXPECT_EQ(gMapWorldWidth, 16000);
	EXPECT_EQ(gMapWorldDepth, 8800);
	// Indexing uses the stride the grids were read with.
	EXPECT_FLOAT_EQ(gVertexHeights[1][0][0], 320);
	EXPECT_FLOAT_EQ(gVertexHeights[57][103][0], 480);
	EXPECT_EQ(gVertexColors[0][2][101], 0x1234);
	EXPECT_EQ(gFloorTileGrid[1][0], 0x1000);
	// Column 102 lies beyond the trimmed width but is still stored and readable.
	EXPECT_EQ(gFloorTileGrid[0][102], 0);
	EXPECT_EQ(gVertexColors[1], nullptr);
	EXPECT_EQ(gCeilingTileGrid, nullptr);
}

TEST(PlayfieldSplitFlags, CutAlongTheDiagonalWhoseCornersDifferLess)
{
	struct Case { float h0, h1, h2, h3; int flag; };
	// Flags only as listed. A flat tile gives 0 while an equal nonzero difference on both
	// diagonals (the tie case) gives 1, so a change to the rule must keep both.
	const Case cases[] = {
		{5, 5, 5, 5, 0},       // flat
		{0, 0, 160, 0, 1},     // h0–h2 differ most
		{0, 160, 0, 0, 0},     // h1–h3 differ most
		{0, 10, 10, 0, 1},     // tie
		{-3, 7, 2, 7, 1},
	};
	for (const Case& k : cases)
		EXPECT_EQ(ComputeTileSplitFlag(k.h0, k.h1, k.h2, k.h3), k.flag) << k.h0 << " " << k.h1 << " " << k.h2 << " " << k.h3;
}

TEST_F(PlayfieldFixture, StoredSplitFlagsAreReplacedInsideTheUsedMap)
{
	PlayfieldContent c = StartedPlayfield(7, 5);
	// All 35 stored flags are 1. The loader recomputes them inside the trimmed 5 × 5 area only;
	// column 6 keeps its stored value. The third index is the layer: 0 is the floor and 1 the
	// ceiling.
	c.floor.splitFlags.assign(35, 1);
	c.floor.heights[PlayfieldVertexIndex(c, 1, 1)] = 160;   // tile (0,0): h2 high -> 1; tile (0,1): h3 high -> 0
	WriteAndLoad(c);
	EXPECT_EQ(gTileSplitFlags[0][0][0], 1);
	EXPECT_EQ(gTileSplitFlags[0][1][0], 0);
	EXPECT_EQ(gTileSplitFlags[3][3][0], 0);     // flat, whatever was stored
	EXPECT_EQ(gTileSplitFlags[2][6][0], 1);     // beyond the used width: never drawn, kept as stored
}

TEST_F(PlayfieldFixture, TileWordsGoThroughXlatAndHeightsThroughTheScale)
{
	PlayfieldContent c = StartedPlayfield(5, 5);
	// Each texture tile takes 1024 bytes, so this is 20 tiles. The Xlat table has 18 entries.
	c.texturePixels.resize(size_t(20 * 1024));
	c.xlat.assign(18, 0);
	c.xlat[5] = 17;
	// 0x3005 keeps its high nibble 0x3 and maps tile 5 through xlat[5] = 17 (0x11), giving 0x3011.
	// 0xFFF is past the 18-entry table, so it becomes tile 0 under 0x9, giving 0x9000.
	c.floor.tiles[PlayfieldTileIndex(c, 0, 0)] = 0x3005;
	c.floor.tiles[PlayfieldTileIndex(c, 0, 1)] = 0x9FFF;    // beyond the table: tile 0, transform kept
	c.heightScale = 80;
	c.floor.rawHeights.assign(36, 0.0f);
	c.floor.rawHeights[PlayfieldVertexIndex(c, 0, 0)] = 40.0f;
	PlayfieldFence fence;
	fence.type = 2;
	fence.nubs = {{20, 10}, {40, 30}};
	// Bounds are stored as top, left, bottom, right, as the bBox checks below read them back.
	fence.bounds = std::array<int16_t, 4>{10, 20, 30, 40};
	c.fences.push_back(fence);
	WriteAndLoad(c);

	EXPECT_EQ(gFloorTileGrid[0][0], 0x3011);
	EXPECT_EQ(gFloorTileGrid[0][1], 0x9000);
	EXPECT_FLOAT_EQ(gVertexHeights[0][0][0], 80.0f);
	ASSERT_EQ(gNumFences, 1);
	EXPECT_EQ(gFenceList[0].type, 2);
	EXPECT_EQ(gFenceList[0].numNubs, 2);
	EXPECT_FLOAT_EQ(gFenceList[0].bBox.top, 10);
	EXPECT_FLOAT_EQ(gFenceList[0].bBox.bottom, 30);
	EXPECT_FLOAT_EQ(gFenceList[0].bBox.left, 20);
	EXPECT_FLOAT_EQ(gFenceList[0].bBox.right, 40);
	// Section vectors are not built at load time.
	EXPECT_EQ(gFenceList[0].sectionVectors, nullptr);
	EXPECT_EQ((*gFenceList[0].nubList)[1].x, 40);
	EXPECT_EQ((*gFenceList[0].nubList)[1].z, 30);
}

TEST_F(PlayfieldFixture, FileWithoutSplinesAndFencesHasNone)
{
	WriteAndLoad(StartedPlayfield(10, 10));
	EXPECT_EQ(gSplineCount, 0);
	EXPECT_EQ(gSplineTable, nullptr);
	EXPECT_EQ(gNumFences, 0);
	EXPECT_EQ(gFenceList, nullptr);
	EXPECT_TRUE(IsPlayfieldLoaded());
	DisposePlayfieldData();
	// Disposing clears the loaded flag and frees the item list and the X lookup table.
	EXPECT_FALSE(IsPlayfieldLoaded());
	EXPECT_EQ(gMapItemList, nullptr);
	EXPECT_EQ(gTerrainItemLookupTableX, nullptr);
}

TEST_F(PlayfieldFixture, CeilingLayerIsReadOnlyOnCeilingLevels)
{
	PlayfieldContent c = StartedPlayfield(10, 10);
	// On a non-ceiling level a file without the ceiling layer loads and leaves no ceiling grid.
	WriteAndLoad(c);   // a lawn file without any 1001 resource
	EXPECT_EQ(gCeilingTileGrid, nullptr);

	gLevelHasCeiling = true;
	// The same file with gLevelHasCeiling set fails the missing-handle assertion.
	EXPECT_TRUE(FatalAssertion([&] { Load(); }, "hand"));

	c.ceiling = MakeFlatPlayfieldLayer(10, 10, 600.0f, 0x0841);
	c.ceiling->tiles[PlayfieldTileIndex(c, 2, 3)] = 0x2000;
	c.ceiling->heights[PlayfieldVertexIndex(c, 1, 1)] = 200;
	WriteAndLoad(c);
	ASSERT_NE(gCeilingTileGrid, nullptr);
	EXPECT_EQ(gCeilingTileGrid[2][3], 0x2000);
	// Layer index 1 holds the ceiling heights; layer 0 is the floor, which stays flat at 0.
	EXPECT_FLOAT_EQ(gVertexHeights[4][4][1], 600.0f);
	EXPECT_FLOAT_EQ(gVertexHeights[4][4][0], 0.0f);
	EXPECT_EQ(gVertexColors[1][0][0], 0x0841);
	EXPECT_EQ(gTileSplitFlags[0][0][1], 1);   // the ceiling's own heights decide: h2 is 400 below h0
}

TEST_F(PlayfieldFixture, SplinesAreBakedIntoClosedLoopsAtLoad)
{
	PlayfieldContent c = StartedPlayfield(10, 10);
	// The square's fifth nub (105, 105) lies 5 units from the first, so the two merge into the
	// seam at (102.5, 102.5).
	c.splines.push_back(SquareSpline(100, 100, 200));
	PlayfieldSpline single;
	single.nubs = {{50, 50}};
	c.splines.push_back(single);
	WriteAndLoad(c);

	ASSERT_EQ(gSplineCount, 2);
	const SplinePath& loop = (*gSplineTable)[0];
	// Spans of approximate length 200, 200, 200 and 195 + 0.375 × 5 (before the seam nubs merge) give
	// 300 + 300 + 300 + 295 points, and the seam one more.
	EXPECT_EQ(loop.numPoints, 300 + 300 + 300 + 295 + 1);
	const SplinePoint* p = *loop.pointList;
	// The merged seam nub starts the loop and closes it.
	EXPECT_FLOAT_EQ(p[0].x, 102.5f);
	EXPECT_FLOAT_EQ(p[0].z, 102.5f);
	EXPECT_FLOAT_EQ(p[loop.numPoints - 1].x, 102.5f);
	// Each span starts at its nub.
	EXPECT_NEAR(p[300].x, 300.0f, 1e-3);
	EXPECT_NEAR(p[300].z, 100.0f, 1e-3);
	EXPECT_NEAR(p[900].x, 100.0f, 1e-3);
	EXPECT_NEAR(p[900].z, 300.0f, 1e-3);
	// Neighbouring points stay close (no jumps at the seam).
	for (int i = 1; i < loop.numPoints; i++)
		ASSERT_LT(std::hypot(p[i].x - p[i - 1].x, p[i].z - p[i - 1].z), 2.0f) << i;
	EXPECT_EQ(loop.numItems, 1);
	EXPECT_EQ((*loop.itemList)[0].type, 9);

	// A one-nub spline loads with no points and no items, yet all three handles are allocated.
	const SplinePath& one = (*gSplineTable)[1];
	EXPECT_EQ(one.numPoints, 0);
	EXPECT_EQ(one.numItems, 0);
	ASSERT_NE(one.nubList, nullptr);
	ASSERT_NE(one.pointList, nullptr);
	ASSERT_NE(one.itemList, nullptr);
}

TEST_F(PlayfieldFixture, DamagedFilesEndInTheLoadersFatalTexts)
{
	struct Case
	{
		const char* text;
		bool assertion;
		std::function<void(PlayfieldContent&)> damage;
	};
	// Builds a damage step that either omits one resource of the given type and id or resizes it
	// to `size` bytes.
	auto edit = [](Kind kind, const char (&type)[5], int id, size_t size = 0) {
		return [=](PlayfieldContent& c) { c.edits.push_back(Edit{kind, MakeResType(type), int16_t(id), size, {}}); };
	};
	// In the size-mismatch texts, the number is the record count the loader expected. For example,
	// the Layr case has 10 × 5 = 50 tiles, YCrd and Vcol have 11 × 6 = 66 vertices, and Itms has
	// the one start item. The texture-tile limit lies between 901, which loads at the end, and
	// 902, which fails. The depth limit likewise lies between 404 and 405.
	const Case cases[] = {
		{"byteswap handle: size mismatch (1)", false, edit(Kind::Resize, "Hedr", 1000, 43)},
		{"byteswap handle: size mismatch (1)", false, edit(Kind::Resize, "Hedr", 1000, 45)},
		{"byteswap handle: size mismatch (50)", false, edit(Kind::Resize, "Layr", 1000, 98)},
		{"byteswap handle: size mismatch (66)", false, edit(Kind::Resize, "YCrd", 1000, 4 * 67)},
		{"byteswap handle: size mismatch (66)", false, edit(Kind::Resize, "Vcol", 1000, 2 * 65)},
		{"byteswap handle: size mismatch (1)", false, edit(Kind::Resize, "Itms", 1000, 24)},
		{"hand", true, edit(Kind::Omit, "Hedr", 1000)},
		{"hand", true, edit(Kind::Omit, "Timg", 1000)},
		{"hand", true, edit(Kind::Omit, "Xlat", 1000)},
		{"hand", true, edit(Kind::Omit, "Layr", 1000)},
		{"hand", true, edit(Kind::Omit, "YCrd", 1000)},
		{"hand", true, edit(Kind::Omit, "Vcol", 1000)},
		{"hand", true, edit(Kind::Omit, "Splt", 1000)},
		{"hand", true, edit(Kind::Omit, "Itms", 1000)},
		{"gNumTerrainTextureTiles <= MAX_TERRAIN_TILES", true,
			[](PlayfieldContent& c) { c.texturePixels.resize(902 * 1024); }},
		{"gNumTerrainTextureTiles >= 1", true, [](PlayfieldContent& c) { c.headerNumTextureTiles = 0; }},
		{"Timg holds fewer than gNumTerrainTextureTiles tiles", true, edit(Kind::Resize, "Timg", 1000, 2047)},
		{"Splt holds fewer than width x depth bytes", true, edit(Kind::Resize, "Splt", 1000, 49)},
		{"gMapReadTilesWide >= SUPERTILE_TILES && gMapReadTilesWide <= MAX_STORED_MAP_TILES", true,
			[](PlayfieldContent& c) { c.width = 4; }},
		{"gMapReadTilesDeep >= SUPERTILE_TILES && gMapReadTilesDeep <= MAX_STORED_MAP_TILES", true,
			[](PlayfieldContent& c) { c.depth = 405; }},
		{"gMapReadTilesDeep >= SUPERTILE_TILES && gMapReadTilesDeep <= MAX_STORED_MAP_TILES", true,
			[](PlayfieldContent& c) { c.depth = -5; }},
		{"std::isfinite(header.heightScale) && header.heightScale > 0.0f", true,
			[](PlayfieldContent& c) { c.heightScale = 0; }},
		{"spline->numPoints >= 2", true,
			[](PlayfieldContent& c) { c.splines.push_back(SquareSpline(100, 100, 50)); c.splines[0].points.resize(1); }},
		{"spline->numItems >= 1", true,
			[](PlayfieldContent& c) { c.splines.push_back(SquareSpline(100, 100, 50)); c.splines[0].items.clear(); }},
		{"spline->numPoints == 0", true,
			[](PlayfieldContent& c) { PlayfieldSpline s; s.nubs = {{1, 1}}; s.points = {{1, 1}}; c.splines.push_back(s); }},
		{"spline->numItems == 0", true,
			[](PlayfieldContent& c) { PlayfieldSpline s; s.items = {SplineItem(0, 9)}; c.splines.push_back(s); }},
		{"numNubs > numWrapNubs", true,
			[](PlayfieldContent& c) { c.splines.push_back(SquareSpline(100, 100, 50)); c.splines[0].nubs.resize(3); }},
		{"spline endpoint nubs are too far apart for seamless looping", true,
			[](PlayfieldContent& c) { c.splines.push_back(SquareSpline(100, 100, 50)); c.splines[0].nubs[4] = {120, 100}; }},
		{"byteswap handle: size mismatch (4)", false,
			[](PlayfieldContent& c) { c.splines.push_back(SquareSpline(100, 100, 50)); c.splines[0].recordNumNubs = 4; }},
		{"hand", true,
			[](PlayfieldContent& c) { c.splines.push_back(SquareSpline(100, 100, 50)); c.edits.push_back(Edit{Kind::Omit, kPlayfieldRes_SpPt, 1000, 0, {}}); }},
		{"byteswap handle: size mismatch (2)", false,
			[](PlayfieldContent& c) { c.headerNumSplines = 2; c.splines.push_back(SquareSpline(100, 100, 50)); }},
		{"byteswap handle: size mismatch (-1)", false,
			[](PlayfieldContent& c) { c.writeEmptyFenceList = true; c.headerNumFences = -1; }},
		{"byteswap handle: size mismatch (3)", false,
			[](PlayfieldContent& c) { c.fences.push_back(PlayfieldFence{2, {{1, 1}, {9, 9}}, {}, int16_t(3)}); }},
		{"hand", true,
			[](PlayfieldContent& c) { c.fences.push_back(PlayfieldFence{2, {{1, 1}, {9, 9}}, {}, {}}); c.edits.push_back(Edit{Kind::Omit, kPlayfieldRes_FnNb, 1000, 0, {}}); }},
		{"Warning! Item off right side of universe!", false,
			[](PlayfieldContent& c) { c.items.push_back(MapItem(800, 10, 5)); }},
	};

	// Each case starts from a fresh 10 × 5 playfield. Cases flagged as assertions are checked with
	// FatalAssertion; the rest go through FatalText, which matches the plain alert text.
	for (const Case& k : cases)
	{
		PlayfieldContent c = StartedPlayfield(10, 5);
		k.damage(c);
		Write(c);
		if (k.assertion)
			EXPECT_TRUE(FatalAssertion([&] { Load(); }, k.text)) << k.text;
		else
			EXPECT_TRUE(FatalText([&] { Load(); }, k.text)) << k.text;
	}

	// A missing file.
	EXPECT_TRUE(FatalAssertion([&] { Load("Missing.ter"); }, "fRefNum != -1"));

	// After all of these a good file still loads, and the limits themselves load.
	PlayfieldContent good = StartedPlayfield(404, 5);
	good.texturePixels.resize(901 * 1024);
	WriteAndLoad(good);
	EXPECT_EQ(gNumTerrainTextureTiles, 901);
	EXPECT_EQ(gMapTilesWide, 400);
}
