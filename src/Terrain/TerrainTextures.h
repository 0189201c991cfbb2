// Supertile textures: the texture modes, the assembly of a supertile's texture from the playfield's
// 32 × 32 texture tiles (with the 16 flip/rotate transforms), the 160 → 128 shrink, the box-filtered
// lower levels of detail and the UV template that maps a supertile mesh onto its texture.
//
// Pixels are 16-bit 1-5-5-5: red in bits 10–14, green 5–9, blue 0–4, bit 15 unused.
#pragma once

#include <cstdint>

constexpr int MAX_TERRAIN_LODS = 3;
constexpr int TERRAIN_TEXTURE_MODES = 4;
constexpr int SUPERTILE_TEXTURE_SIZE_BORDERED = 224;       // mode 3: 7 × 7 tiles
constexpr int SUPERTILE_TEXTURE_SIZE_FULL = 160;           // modes 0–2 assemble 5 × 5 tiles first
constexpr int SUPERTILE_TEXTURE_SIZE_SHRUNK = 128;         // modes 0 and 1 keep 128 × 128
constexpr int TEMP_TEXTURE_BUFFER_PIXELS = SUPERTILE_TEXTURE_SIZE_BORDERED * SUPERTILE_TEXTURE_SIZE_BORDERED;
constexpr int SUPERTILE_POINTS_ACROSS = 6;                 // vertices along a supertile's side
constexpr int SUPERTILE_NUM_POINTS = SUPERTILE_POINTS_ACROSS * SUPERTILE_POINTS_ACROSS;   // 36

// One row of the mode table.
struct TerrainTextureModeInfo
{
	int lodCount;
	int sizePerLOD[MAX_TERRAIN_LODS];
	bool bordered;         // 7 × 7 tiles (one-tile border from the neighbours) instead of 5 × 5
	bool shrink;           // assembled at 160 and shrunk to 128
};
extern const TerrainTextureModeInfo kTerrainTextureModes[TERRAIN_TEXTURE_MODES];

extern int gTerrainTextureDetail;                  // the mode in force, 0–3
extern int gTerrainLODCount;
extern int gTextureSizePerLOD[MAX_TERRAIN_LODS];
extern uint16_t* gTempTextureBuffer;               // TEMP_TEXTURE_BUFFER_PIXELS, allocated once at start-up

// Puts `mode` in force (gTerrainTextureDetail, gTerrainLODCount, gTextureSizePerLOD). A mode outside
// 0–3 shows the alert "Unknown terrain texture detail pref! (%d)" and mode 3 is used.
void SetTerrainTextureMode(int mode);

// The 36 (u, v) pairs of the mode in force, vertex (r, c) at index 6r + c.
void FillSuperTileUVTemplate(float uvs[2 * SUPERTILE_NUM_POINTS]);

// Draws one tile word into dest (top-left pixel, rows destStride pixels apart): texture tile
// (word AND 0x0FFF), or tile 0 when that is not below numTiles, through the transform in bits 12–15.
void DrawTerrainTile(const uint16_t* tiles, int numTiles, uint16_t word, uint16_t* dest, int destStride);

// 160 × 160 → 128 × 128: the fifth of every five rows is dropped; of every five pixels of a row the
// first three are kept and the fourth output is the per-channel average (rounding down) of the last two.
void ShrinkSuperTileTexture(const uint16_t* src, uint16_t* dst);

// srcSize × srcSize → half size; each channel is the sum of a 2 × 2 block ÷ 4, rounding down.
void BoxFilterTerrainTexture(const uint16_t* src, int srcSize, uint16_t* dst);

// Assembles level 0 of a supertile's texture for the mode in force into dest (gTextureSizePerLOD[0]²
// pixels), from the tile grid of `layer` with the supertile's corner at (tileRow, tileCol). Tiles outside
// the map are word 0. Uses gTempTextureBuffer.
void AssembleSuperTileTexture(int layer, int tileRow, int tileCol, uint16_t* dest);
