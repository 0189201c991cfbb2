// Supertile textures: the 16 tile transforms, out-of-range and off-map tiles, the mode table and UVs, the
// mode-3 border, the 160 → 128 shrink and the box filter with their rounding.
#include "Terrain/TerrainTextures.h"

#include <gtest/gtest.h>

#include "Terrain/SuperTileTestKit.h"

namespace {

// Packs three 5-bit channels: red at bit 10, green at bit 5, blue at bit 0. Nothing is masked, so
// each argument must stay in 0..31.
uint16_t Pixel(int r, int g, int b)
{
	return uint16_t((r << 10) | (g << 5) | b);
}

TEST(TerrainTextures, SixteenTransformsMatchTheTable)
{
	std::vector<uint16_t> tile(1024);
	// Every pixel holds its own index, so each output value names the source coordinates it came
	// from.
	for (int i = 0; i < 1024; i++)
		tile[i] = uint16_t(i);   // s(x, y) = 32y + x
	auto s = [](int x, int y) { return uint16_t(32 * y + x); };
	using Fn = uint16_t (*)(int, int, decltype(s)&);
	// The eight distinct orientations of a 32 × 32 square. Each entry gives the source pixel for
	// destination (x, y). The entries cover the identity, the half turn, the two quarter turns,
	// the vertical and horizontal mirrors, and the two diagonal mirrors.
	const Fn table[8] = {
		[](int x, int y, decltype(s)& f) { return f(x, y); },
		[](int x, int y, decltype(s)& f) { return f(y, 31 - x); },
		[](int x, int y, decltype(s)& f) { return f(31 - x, 31 - y); },
		[](int x, int y, decltype(s)& f) { return f(31 - y, x); },
		[](int x, int y, decltype(s)& f) { return f(x, 31 - y); },
		[](int x, int y, decltype(s)& f) { return f(y, x); },
		[](int x, int y, decltype(s)& f) { return f(31 - x, y); },
		[](int x, int y, decltype(s)& f) { return f(31 - y, 31 - x); },
	};
	// Transform codes 8 to 15 repeat orientations in pairs. For example, code 8 draws like 6 and
	// code 14 draws like the identity.
	const int sameAs[16] = {0, 1, 2, 3, 4, 5, 6, 7, 6, 7, 4, 5, 2, 3, 0, 1};
	std::vector<uint16_t> dest(40 * 32);
	for (int code = 0; code < 16; code++) {
		// The transform sits in the top four bits of the tile word, and the low bits select tile 0
		// of a one-tile set. The 40-pixel destination stride is wider than the tile, so only the
		// 32 × 32 corner is checked.
		DrawTerrainTile(tile.data(), 1, uint16_t(code << 12), dest.data(), 40);
		for (int y = 0; y < 32; y++)
			for (int x = 0; x < 32; x++)
				ASSERT_EQ(dest[y * 40 + x], table[sameAs[code]](x, y, s)) << "code " << code << " at " << x << "," << y;
	}
}

TEST(TerrainTextures, TileBeyondTheCountDrawsTileZeroWithTheWordsTransform)
{
	std::vector<uint16_t> tiles(2048);
	for (int i = 0; i < 2048; i++)
		tiles[i] = uint16_t(i);
	std::vector<uint16_t> a(1024), b(1024);
	// Index 5 is past the two-tile count, so tile 0 is drawn, but the word's transform 6 still
	// applies. Code 6 takes source (31 − x, y), so pixel 0 becomes 31.
	DrawTerrainTile(tiles.data(), 2, 0x6005, a.data(), 32);
	DrawTerrainTile(tiles.data(), 2, 0x6000, b.data(), 32);
	EXPECT_EQ(a, b);
	EXPECT_EQ(a[0], 31);   // mirrored left to right
	DrawTerrainTile(tiles.data(), 2, 0x0001, a.data(), 32);
	// Tile 1 starts at element 1024 of the set.
	EXPECT_EQ(a[0], 1024);
}

TEST(TerrainTextures, ModesSetLevelsAndUVs)
{
	struct Case
	{
		int mode, lods, size0;
		float u11;   // u of vertex (1, 1)
	} cases[] = {{0, 3, 128, 0.2f}, {1, 1, 128, 0.2f}, {2, 1, 160, 0.2f}, {3, 1, 224, 2.0f / 7}};
	// 36 UV pairs form a 6 × 6 vertex grid, so vertex (1, 1) is pair 7. Modes 0 to 2 span five
	// tiles, which puts that vertex at 1/5. Mode 3 spans 7 tiles of 32 (224 pixels) with a
	// one-tile border, so the vertex sits at 2/7.
	float uvs[72];
	for (const Case& c : cases) {
		SetTerrainTextureMode(c.mode);
		EXPECT_EQ(gTerrainLODCount, c.lods);
		EXPECT_EQ(gTextureSizePerLOD[0], c.size0);
		FillSuperTileUVTemplate(uvs);
		EXPECT_FLOAT_EQ(uvs[2 * 7], c.u11);
		EXPECT_FLOAT_EQ(uvs[2 * 7 + 1], c.u11);
	}
	SetTerrainTextureMode(0);
	// Mode 0 halves the size at each of its three levels: 128, 64 and 32.
	EXPECT_EQ(gTextureSizePerLOD[1], 64);
	EXPECT_EQ(gTextureSizePerLOD[2], 32);
	testing::internal::CaptureStdout();
	// An unknown mode prints its number to stdout, and afterwards the detail setting reads 3.
	SetTerrainTextureMode(7);
	EXPECT_NE(testing::internal::GetCapturedStdout().find("Unknown terrain texture detail pref! (7)"), std::string::npos);
	EXPECT_EQ(gTerrainTextureDetail, 3);
}

TEST(TerrainTextures, ShrinkDropsTheFifthRowAndAveragesTheLastTwoPixels)
{
	std::vector<uint16_t> src(160 * 160), dst(128 * 128);
	for (int y = 0; y < 160; y++)
		for (int x = 0; x < 160; x++)
			src[y * 160 + x] = Pixel(y % 32, x % 32, (x * 3 + y) % 32);
	ShrinkSuperTileTexture(src.data(), dst.data());
	for (int oy = 0; oy < 128; oy++) {
		// Each group of five source rows keeps the first four and drops the fifth. For example,
		// output row 4 comes from source row 5.
		const int sy = oy / 4 * 5 + oy % 4;
		for (int ox = 0; ox < 128; ox++) {
			const int sx = ox / 4 * 5 + ox % 4;
			uint16_t expected = src[sy * 160 + sx];
			// In each group of five columns, output columns 0 to 2 copy their sources. Output
			// column 3 averages source columns 3 and 4 per channel, rounding down. For example,
			// output 7 blends source 8 and 9.
			if (ox % 4 == 3) {
				const uint16_t a = src[sy * 160 + sx], b = src[sy * 160 + sx + 1];
				expected = Pixel((((a >> 10) & 31) + ((b >> 10) & 31)) / 2, (((a >> 5) & 31) + ((b >> 5) & 31)) / 2,
					((a & 31) + (b & 31)) / 2);
			}
			ASSERT_EQ(dst[oy * 128 + ox], expected) << ox << "," << oy;
		}
	}
}

TEST(TerrainTextures, BoxFilterRoundsEachChannelDown)
{
	const uint16_t src[4] = {Pixel(31, 0, 1), Pixel(30, 1, 1), Pixel(0, 2, 1), Pixel(0, 0, 0)};
	uint16_t dst = 0;
	// Each channel of the 2 × 2 block is summed and divided by four with the remainder dropped.
	// Red is 61/4 = 15, green is 3/4 = 0 and blue is 3/4 = 0.
	BoxFilterTerrainTexture(src, 2, &dst);
	EXPECT_EQ(dst, Pixel(15, 0, 0));
}

TEST(TerrainTextures, BorderedTextureTakesTheNeighboursAndTileZeroOffTheMap)
{
	TestPlayfield map(10, 10, false, 4);
	InitTerrainManager();
	for (int r = 0; r < 10; r++)
		for (int c = 0; c < 10; c++)
			gFloorTileGrid[r][c] = uint16_t(((r + c) % 3) + 1);
	// Transform code 2 is the half turn, so border pixel (0, 0) of this tile reads source (31,
	// 31).
	gFloorTileGrid[4][5] = 0x2002;   // above the supertile at (5, 5), half turned
	SetTerrainTextureMode(3);
	std::vector<uint16_t> texture(224 * 224);
	AssembleSuperTileTexture(0, 5, 5, texture.data());
	// Reads pixel (x, y) of grid cell (tr, tc) in the 224-wide texture. Cell (1, 1) is the
	// supertile's first tile, and cells in row 0 and column 0 are the border.
	auto tileAt = [&](int tr, int tc, int x, int y) { return texture[(tr * 32 + y) * 224 + tc * 32 + x]; };
	// Interior tile (5, 5) = word 2 at cell (1, 1).
	EXPECT_EQ(tileAt(1, 1, 3, 4), map.Tile(2)[4 * 32 + 3]);
	// The border row above holds map row 4, with its transform.
	EXPECT_EQ(tileAt(0, 1, 0, 0), map.Tile(2)[31 * 32 + 31]);
	// Right and bottom borders lie off the 10 × 10 map: tile 0 untransformed.
	EXPECT_EQ(tileAt(3, 6, 5, 7), map.Tile(0)[7 * 32 + 5]);
	// Cell (6, 2) maps to map row 5 + 6 − 1 = 10, one past the last row. Cell (3, 6) maps to
	// column 10 the same way.
	EXPECT_EQ(tileAt(6, 2, 9, 1), map.Tile(0)[1 * 32 + 9]);
}

}  // namespace
