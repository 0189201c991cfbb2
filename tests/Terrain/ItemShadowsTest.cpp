// Item shadows and the map item list, on playfields loaded through the game's loader.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>

#include "Terrain/ItemShadows.h"
#include "Terrain/PlayfieldTestKit.h"
#include "Terrain/TerrainItems.h"

namespace {

// The lawn's first fill light, normalised.
Vector3D LawnFillLight()
{
	// The light direction before normalising; dividing each component by the length gives a unit
	// vector.
	const float x = 0.4f, y = -0.35f, z = 1.0f;
	const float len = std::sqrt(x * x + y * y + z * z);
	return {x / len, y / len, z / len};
}

// Collects the floor-layer vertices that are no longer white 0xFFFF; the loops run to the tile
// counts inclusive, since each side has one vertex more than it has tiles.
std::set<std::pair<int, int>> DarkenedVertices()
{
	std::set<std::pair<int, int>> out;
	for (int row = 0; row <= gMapReadTilesDeep; row++)
		for (int col = 0; col <= gMapReadTilesWide; col++)
			if (gVertexColors[0][row][col] != 0xFFFF)
				out.insert({row, col});
	return out;
}

}  // namespace

TEST(ItemShadowColours, DarkeningIsSinglePrecisionAndTruncated)
{
	// The channels of an RGB565 colour going in and the channels expected out; red and blue have 5
	// bits (up to 31) and green 6 (up to 63).
	struct Case { int red, green, blue; int r, g, b; };
	const Case cases[] = {
		{31, 63, 31, 21, 44, 21},
		{10, 10, 10, 7, 7, 7},
		{20, 20, 20, 14, 14, 14},
		{30, 40, 30, 20, 28, 20},
		{0, 50, 0, 0, 35, 0},
	};
	for (const Case& k : cases)
	{
		const uint16_t out = DarkenShadowVertexColor(PlayfieldRGB565(k.red, k.green, k.blue));
		EXPECT_EQ(out, PlayfieldRGB565(k.r, k.g, k.b)) << k.red << " " << k.green << " " << k.blue;
	}
	EXPECT_EQ(ItemShadowHeight(5), 1000);
	EXPECT_EQ(ItemShadowHeight(63), 1200);
	EXPECT_EQ(ItemShadowHeight(24), 2500);
	EXPECT_EQ(ItemShadowHeight(22), 2000);
	EXPECT_EQ(ItemShadowHeight(51), 3000);
	// Item types without a shadow give a height of 0.
	EXPECT_EQ(ItemShadowHeight(9), 0);
}

TEST_F(PlayfieldFixture, CloverShadowDarkensItsFourteenVerticesOnce)
{
	PlayfieldContent c = StartedPlayfield(65, 65);
	c.ceiling = MakeFlatPlayfieldLayer(65, 65, 800.0f);
	c.items.push_back(MapItem(1600, 1600, 5));
	c.items.push_back(MapItem(1600, 1600, 5));   // a second clover in the same place changes nothing more
	// With a ceiling loaded, the test can check below that only the floor layer is darkened.
	gLevelHasCeiling = true;
	WriteAndLoad(c);
	BakeItemShadows(LawnFillLight());

	const std::set<std::pair<int, int>> expected = {{53, 51}, {53, 52}, {54, 51}, {54, 52}, {52, 50}, {52, 51}, {53, 50},
		{51, 50}, {51, 51}, {50, 49}, {50, 50}, {51, 49}, {49, 49}, {49, 50}};
	EXPECT_EQ(DarkenedVertices(), expected);
	// A full white vertex, 31, 63, 31, ends at the same 21, 44, 21 as the first colour case, so
	// two clovers in one place darken it only once.
	EXPECT_EQ(gVertexColors[0][53][51], PlayfieldRGB565(21, 44, 21));
	for (int row = 0; row <= 65; row++)
		for (int col = 0; col <= 65; col++)
			ASSERT_EQ(gVertexColors[1][row][col], 0xFFFF) << "ceiling " << row << "," << col;
}

TEST_F(PlayfieldFixture, TallItemsCastLongerShadowsAndOthersNone)
{
	PlayfieldContent c = StartedPlayfield(65, 65);
	c.items.push_back(MapItem(1600, 1600, 10));   // height 3000
	c.items.push_back(MapItem(2000, 300, 9));     // an ant casts nothing
	WriteAndLoad(c);
	BakeItemShadows(LawnFillLight());
	// The taller item darkens 32 vertices against the clover's 14, and the ant adds none.
	EXPECT_EQ(DarkenedVertices().size(), 32u);
}

TEST_F(PlayfieldFixture, ShadowsStayInsideTheUsedMap)
{
	PlayfieldContent c = StartedPlayfield(12, 12);           // used as 10 × 10
	c.items.push_back(MapItem(300, 300, 10));                 // near the far corner, shadow toward +x, +z
	WriteAndLoad(c);
	BakeItemShadows(LawnFillLight());
	for (const auto& [row, col] : DarkenedVertices())
	{
		EXPECT_LT(row, 10);
		EXPECT_LT(col, 10);
	}
	// Some shadow must be cast, so the bounds check above cannot pass on an empty set.
	EXPECT_FALSE(DarkenedVertices().empty());
}

TEST_F(PlayfieldFixture, LookupTablePointsEachColumnAtItsFirstItem)
{
	// The lookup table has one entry per supertile column; a column without items of its own
	// points at the next item, so a scan starting at any column finds the right place.
	PlayfieldContent c = StartedPlayfield(30, 10);   // 6 supertile columns
	c.items = {MapItem(10, 10, 5), MapItem(170, 20, MAP_ITEM_STARTCOORD, 3), MapItem(500, 30, MAP_ITEM_STARTCOORD, 6),
		MapItem(520, 40, 6)};
	WriteAndLoad(c);
	TerrainItemEntry* items = *gMapItemList;
	EXPECT_EQ(gTerrainItemLookupTableX[0], &items[0]);
	EXPECT_EQ(gTerrainItemLookupTableX[1], &items[1]);   // skipped column 2 points at the next item
	EXPECT_EQ(gTerrainItemLookupTableX[2], &items[2]);
	EXPECT_EQ(gTerrainItemLookupTableX[3], &items[2]);
	EXPECT_EQ(gTerrainItemLookupTableX[4], &items[3]);   // past all items: the last indexed one
	EXPECT_EQ(gTerrainItemLookupTableX[5], &items[3]);
	// The first start item wins.
	EXPECT_EQ(gStartCoordX, 850);
	// The start coordinates are the first start item's 170 and 20 times five, and its parameter 3
	// becomes the start rotation.
	EXPECT_EQ(gStartCoordZ, 100);
	EXPECT_FLOAT_EQ(gPlayerStartX, 850.0f);
	EXPECT_EQ(gPlayerStartRot, 3);
}

TEST_F(PlayfieldFixture, UnsortedItemsAndAMissingStartAreReportedNotFatal)
{
	// MakeFlatPlayfield adds no start item, and writing apart from loading lets the capture hold
	// only the loader's output.
	PlayfieldContent c = MakeFlatPlayfield(30, 10);
	c.items = {MapItem(500, 10, 5), MapItem(10, 10, 6), MapItem(600, 10, 7)};
	Write(c);
	testing::internal::CaptureStdout();
	Load();
	const std::string out = testing::internal::GetCapturedStdout();
	// Both faults are reported as alerts and loading carries on.
	EXPECT_NE(out.find("VERDIL ALERT: Error! ObjectList not sorted right!"), std::string::npos) << out;
	EXPECT_NE(out.find("VERDIL ALERT: No Start Coord or Teleporter Item Found!"), std::string::npos) << out;
	TerrainItemEntry* items = *gMapItemList;
	// The out-of-order item is not indexed; the third item shares the first one's column.
	EXPECT_EQ(gTerrainItemLookupTableX[0], &items[0]);
	EXPECT_EQ(gTerrainItemLookupTableX[3], &items[0]);
	EXPECT_EQ(gTerrainItemLookupTableX[5], &items[2]);
	// With no start item found, the start coordinates stay 0.
	EXPECT_EQ(gStartCoordX, 0);
	EXPECT_EQ(gStartCoordZ, 0);
}
