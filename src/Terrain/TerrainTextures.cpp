// Supertile texture assembly, shrinking and levels of detail.
//
// Invariant: gTempTextureBuffer, once allocated, holds TEMP_TEXTURE_BUFFER_PIXELS pixels and is only
// scratch space: nothing in it survives one assembly.
#include "Terrain/TerrainTextures.h"

#include "System/Alerts.h"
#include "Terrain/Terrain.h"

#include <cstring>

const TerrainTextureModeInfo kTerrainTextureModes[TERRAIN_TEXTURE_MODES] = {
	{3, {128, 64, 32}, false, true},     // 0: low detail, levels built on demand
	{1, {128, 0, 0}, false, true},       // 1
	{1, {160, 0, 0}, false, false},      // 2
	{1, {224, 0, 0}, true, false},       // 3: high detail, bordered so that filtering has no seams
};

int gTerrainTextureDetail = 3;
int gTerrainLODCount = 1;
int gTextureSizePerLOD[MAX_TERRAIN_LODS] = {-1, -1, -1};
uint16_t* gTempTextureBuffer = nullptr;

namespace {

constexpr int kTile = TERRAIN_TILE_PIXELS;
constexpr int kLast = kTile - 1;

// Source pixel of destination (x, y): (u, v) = swap ? (y, x) : (x, y), then each optionally mirrored.
struct TileTransform
{
	bool swap;
	bool mirrorU;
	bool mirrorV;
};

// By the code in bits 12–15 of the tile word. Bit 15 mirrors left to right, bit 14 top to bottom, and
// bits 12–13 then turn the result clockwise, so codes 8–15 repeat 0–7 in another order.
constexpr TileTransform kTileTransforms[16] = {
	{false, false, false},   // 0x0 none
	{true, false, true},     // 0x1 quarter turn clockwise: s(y, 31 − x)
	{false, true, true},     // 0x2 half turn
	{true, true, false},     // 0x3 quarter turn anticlockwise: s(31 − y, x)
	{false, false, true},    // 0x4 mirror top to bottom
	{true, false, false},    // 0x5 transpose
	{false, true, false},    // 0x6 mirror left to right
	{true, true, true},      // 0x7 anti-transpose
	{false, true, false},    // 0x8 = 0x6
	{true, true, true},      // 0x9 = 0x7
	{false, false, true},    // 0xA = 0x4
	{true, false, false},    // 0xB = 0x5
	{false, true, true},     // 0xC = 0x2
	{true, true, false},     // 0xD = 0x3
	{false, false, false},   // 0xE = 0x0
	{true, false, true},     // 0xF = 0x1
};

inline uint16_t AveragePixels(uint16_t a, uint16_t b)
{
	const int r = (((a >> 10) & 31) + ((b >> 10) & 31)) >> 1;
	const int g = (((a >> 5) & 31) + ((b >> 5) & 31)) >> 1;
	const int bl = ((a & 31) + (b & 31)) >> 1;
	return uint16_t((r << 10) | (g << 5) | bl);
}

uint16_t TileWordAt(int layer, int row, int col)
{
	if (row < 0 || col < 0 || row >= gMapTilesDeep || col >= gMapTilesWide)
		return 0;
	uint16_t** grid = layer == TERRAIN_LAYER_CEILING ? gCeilingTileGrid : gFloorTileGrid;
	return grid ? grid[row][col] : 0;
}

}  // namespace

//============================================================================
// SetTerrainTextureMode
//============================================================================
void SetTerrainTextureMode(int mode)
{
	if (mode < 0 || mode >= TERRAIN_TEXTURE_MODES) {
		ShowAlert("Unknown terrain texture detail pref! (%d)", mode);
		mode = 3;
	}
	const TerrainTextureModeInfo& info = kTerrainTextureModes[mode];
	gTerrainTextureDetail = mode;
	gTerrainLODCount = info.lodCount;
	for (int lod = 0; lod < MAX_TERRAIN_LODS; lod++)
		gTextureSizePerLOD[lod] = lod < info.lodCount ? info.sizePerLOD[lod] : -1;
}

//============================================================================
// FillSuperTileUVTemplate
//============================================================================
void FillSuperTileUVTemplate(float uvs[2 * SUPERTILE_NUM_POINTS])
{
	const bool bordered = kTerrainTextureModes[gTerrainTextureDetail].bordered;
	const float offset = bordered ? 1.0f : 0.0f;
	const float across = bordered ? 7.0f : 5.0f;
	for (int r = 0; r < SUPERTILE_POINTS_ACROSS; r++)
		for (int c = 0; c < SUPERTILE_POINTS_ACROSS; c++) {
			float* uv = uvs + 2 * (r * SUPERTILE_POINTS_ACROSS + c);
			uv[0] = (c + offset) / across;
			uv[1] = (r + offset) / across;
		}
}

//============================================================================
// DrawTerrainTile
//============================================================================
void DrawTerrainTile(const uint16_t* tiles, int numTiles, uint16_t word, uint16_t* dest, int destStride)
{
	int tile = word & TILE_NUMBER_MASK;
	if (tile >= numTiles)
		tile = 0;
	const uint16_t* src = tiles + (size_t)tile * kTile * kTile;
	const TileTransform& t = kTileTransforms[word >> TILE_TRANSFORM_SHIFT];

	if (!t.swap && !t.mirrorU && !t.mirrorV) {
		for (int y = 0; y < kTile; y++)
			std::memcpy(dest + y * destStride, src + y * kTile, kTile * sizeof(uint16_t));
		return;
	}

	for (int y = 0; y < kTile; y++) {
		uint16_t* d = dest + y * destStride;
		for (int x = 0; x < kTile; x++) {
			int u = t.swap ? y : x;
			int v = t.swap ? x : y;
			if (t.mirrorU)
				u = kLast - u;
			if (t.mirrorV)
				v = kLast - v;
			d[x] = src[v * kTile + u];
		}
	}
}

//============================================================================
// Shrink and box filter
//============================================================================
void ShrinkSuperTileTexture(const uint16_t* src, uint16_t* dst)
{
	constexpr int kIn = SUPERTILE_TEXTURE_SIZE_FULL;
	constexpr int kOut = SUPERTILE_TEXTURE_SIZE_SHRUNK;
	for (int oy = 0; oy < kOut; oy++) {
		const uint16_t* s = src + ((oy / 4) * 5 + oy % 4) * kIn;
		uint16_t* d = dst + oy * kOut;
		for (int group = 0; group < kIn / 5; group++, s += 5, d += 4) {
			d[0] = s[0];
			d[1] = s[1];
			d[2] = s[2];
			d[3] = AveragePixels(s[3], s[4]);
		}
	}
}

void BoxFilterTerrainTexture(const uint16_t* src, int srcSize, uint16_t* dst)
{
	const int half = srcSize / 2;
	for (int y = 0; y < half; y++) {
		const uint16_t* a = src + 2 * y * srcSize;
		const uint16_t* b = a + srcSize;
		for (int x = 0; x < half; x++) {
			const uint16_t p[4] = {a[2 * x], a[2 * x + 1], b[2 * x], b[2 * x + 1]};
			int r = 0, g = 0, bl = 0;
			for (uint16_t q : p) {
				r += (q >> 10) & 31;
				g += (q >> 5) & 31;
				bl += q & 31;
			}
			dst[y * half + x] = uint16_t(((r / 4) << 10) | ((g / 4) << 5) | (bl / 4));
		}
	}
}

//============================================================================
// AssembleSuperTileTexture
//============================================================================
void AssembleSuperTileTexture(int layer, int tileRow, int tileCol, uint16_t* dest)
{
	GAME_ASSERT(gTempTextureBuffer);
	const TerrainTextureModeInfo& info = kTerrainTextureModes[gTerrainTextureDetail];
	const uint16_t* tiles = gTileTextures ? *gTileTextures : nullptr;
	const int numTiles = tiles ? gNumTerrainTextureTiles : 0;
	static const uint16_t kBlankTile[kTile * kTile] = {};
	if (!tiles || numTiles <= 0)
		tiles = kBlankTile;

	const int first = info.bordered ? -1 : 0;
	const int last = info.bordered ? SUPERTILE_TILES : SUPERTILE_TILES - 1;
	const int stride = (last - first + 1) * kTile;
	for (int r = first; r <= last; r++)
		for (int c = first; c <= last; c++) {
			const uint16_t word = TileWordAt(layer, tileRow + r, tileCol + c);
			uint16_t* d = gTempTextureBuffer + (r - first) * kTile * stride + (c - first) * kTile;
			DrawTerrainTile(tiles, numTiles > 0 ? numTiles : 1, word, d, stride);
		}

	if (info.shrink)
		ShrinkSuperTileTexture(gTempTextureBuffer, dest);
	else
		std::memcpy(dest, gTempTextureBuffer, (size_t)stride * stride * sizeof(uint16_t));
}
