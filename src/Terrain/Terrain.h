// The loaded playfield: terrain constants, the record types of the playfield file and the globals that
// hold one level's terrain from LoadLevelArt until DisposeTerrain.
//
// Invariants while a playfield is loaded:
// - Every grid is indexed [row][col] with row along z and keeps the size it was read with
//   (gMapReadTilesDeep x gMapReadTilesWide tiles, one more of each for vertex grids); the row table of each
//   grid carries that stride.
// - gMapTilesWide/Deep are the read sizes rounded down to whole supertiles, 1 ≤ ... ≤ MAX_MAP_TILES, and
//   never exceed the read sizes; everything after loading works within them.
// - gMapSupertilesWide/Deep = gMapTilesWide/Deep ÷ SUPERTILE_TILES, at most MAX_MAP_SUPERTILES.
// - Floor and ceiling layer data exist for layer 1 only when gLevelHasCeiling was set while loading.
// - Every texture tile number reachable through a grid word is below gNumTerrainTextureTiles, except
//   where the word was already out of range in the file (readers fall back to tile 0 for those).
#pragma once

#include <cstdint>

#include "QD3D/QD3DMath.h"
#include "Toolbox/ToolboxTypes.h"

// ---- World units and limits ----
constexpr int TILE_WORLD_SIZE = 160;                                  // a terrain tile, in world units
constexpr int SUPERTILE_TILES = 5;                                    // tiles along a supertile's side
constexpr int SUPERTILE_WORLD_SIZE = TILE_WORLD_SIZE * SUPERTILE_TILES;  // 800
constexpr int ITEM_COORD_SCALE = 5;                                   // world = map coordinate × 5
constexpr int MAX_TERRAIN_TILES = 901;                                // texture tiles in a playfield
constexpr int TERRAIN_TILE_PIXELS = 32;                               // texture tiles are 32 × 32
constexpr int TERRAIN_TILE_BYTES = TERRAIN_TILE_PIXELS * TERRAIN_TILE_PIXELS * 2;  // 16-bit 1-5-5-5 pixels
constexpr int MAX_MAP_SUPERTILES = 80;                                // the supertile cell grid is 80 × 80
constexpr int MAX_MAP_TILES = MAX_MAP_SUPERTILES * SUPERTILE_TILES;   // 400 tiles used along each axis
constexpr int NUM_TERRAIN_LAYERS = 2;                                 // 0 floor, 1 ceiling
constexpr int TERRAIN_LAYER_FLOOR = 0;
constexpr int TERRAIN_LAYER_CEILING = 1;

// Tile words of gFloorTileGrid / gCeilingTileGrid.
constexpr uint16_t TILE_TRANSFORM_MASK = 0xF000;   // flip/rotate code in bits 12–15
constexpr uint16_t TILE_NUMBER_MASK = 0x0FFF;      // texture tile number in bits 0–11
constexpr int TILE_TRANSFORM_SHIFT = 12;

// Item type of the player's start position.
constexpr uint16_t MAP_ITEM_STARTCOORD = 0;
constexpr int MAX_MAP_ITEM_TYPE = 63;
// flags of a TerrainItemEntry / SplineItemEntry
constexpr uint16_t ITEM_FLAGS_INUSE = 0x0001;      // an object exists for the item now
constexpr uint16_t ITEM_FLAGS_TRIGGERED = 0x0002;  // triggered once; kept across re-creation

// Splines and fences.
constexpr int MAX_SPLINE_ITEM_NUM = 54;
constexpr int MAX_FENCES = 60;
constexpr int MAX_NUBS_IN_FENCE = 40;
constexpr int NUM_FENCE_TYPES = 9;

// ---- Records (in memory; the file forms are converted by the loader) ----

// One map item, 12 bytes, kept exactly as read (">3H4bH").
struct TerrainItemEntry
{
	uint16_t x;          // map x; world x = x × ITEM_COORD_SCALE
	uint16_t y;          // map z; world z = y × ITEM_COORD_SCALE
	uint16_t type;       // 0 … MAX_MAP_ITEM_TYPE
	uint8_t parm[4];     // per-type parameters
	uint16_t flags;      // ITEM_FLAGS_*
};
static_assert(sizeof(TerrainItemEntry) == 12);

// A spline nub or baked point: x, z (map units until PrimeSplines, world units after).
struct SplinePoint
{
	float x;
	float z;
};
static_assert(sizeof(SplinePoint) == 8);

// One item placed along a spline, 12 bytes as read (">fH4bH").
struct SplineItemEntry
{
	float placement;     // 0 … 1 along the loop
	uint16_t type;       // 0 … MAX_SPLINE_ITEM_NUM
	uint8_t parm[4];
	uint16_t flags;      // ITEM_FLAGS_*
};
static_assert(sizeof(SplineItemEntry) == 12);

// One spline: its lists are handles owned by the terrain.
struct SplinePath
{
	int16_t numNubs;
	SplinePoint** nubList;
	int32_t numPoints;
	SplinePoint** pointList;     // baked at load by PatchSplineLoop
	int16_t numItems;
	SplineItemEntry** itemList;
	int16_t bBox[4];             // as stored in the file
};

// A fence nub: x, z ints (map units in the file, world units after PrimeFences).
struct FenceNub
{
	int32_t x;
	int32_t z;
};
static_assert(sizeof(FenceNub) == 8);

// A fence's bounds in x and z.
struct FenceBounds
{
	float top;      // smallest z
	float bottom;   // largest z
	float left;     // smallest x
	float right;    // largest x
};

struct FenceRecord
{
	uint16_t type;               // 0 … NUM_FENCE_TYPES - 1
	int16_t numNubs;
	FenceNub** nubList;          // handle owned by the terrain
	FenceBounds bBox;
	Vector2D* sectionVectors;    // filled when fences are primed; null after loading
};

// Per-vertex pair of layer values.
using TerrainHeightPair = float[NUM_TERRAIN_LAYERS];    // [0] floor, [1] ceiling
using TileSplitPair = uint8_t[NUM_TERRAIN_LAYERS];

// ---- The loaded playfield ----

extern bool gLevelHasCeiling;           // set by the level set-up before loading (per level kind)

extern int gMapTilesWide, gMapTilesDeep;          // used sizes: whole supertiles
extern int gMapReadTilesWide, gMapReadTilesDeep;  // sizes the grids were read with (their stride)
extern int gMapWorldWidth, gMapWorldDepth;        // used sizes in world units
extern int gMapSupertilesWide, gMapSupertilesDeep;

extern int gNumTerrainTextureTiles;
extern uint16_t** gTileTextures;                  // handle: gNumTerrainTextureTiles × 32 × 32 pixels, 1-5-5-5

extern uint16_t** gFloorTileGrid;                 // [read depth][read width] tile words
extern uint16_t** gCeilingTileGrid;               // only with a ceiling
extern TerrainHeightPair** gVertexHeights;        // [read depth + 1][read width + 1], world units
extern uint16_t** gVertexColors[NUM_TERRAIN_LAYERS];  // [read depth + 1][read width + 1] RGB565; [1] with a ceiling
extern TileSplitPair** gTileSplitFlags;           // [read depth][read width]; 0 = cut (r,c)–(r+1,c+1), 1 = other

extern TerrainItemEntry** gMapItemList;           // handle of gNumMapItems entries, sorted by x
extern int16_t gNumMapItems;

extern SplinePath** gSplineTable;                 // handle of gSplineCount splines; null without splines
extern int gSplineCount;

extern FenceRecord* gFenceList;                   // gNumFences records; null without fences
extern int gNumFences;

// The start coordinate from the first start item (world units) and its aim in eighths of a turn.
extern int gStartCoordX, gStartCoordZ;
extern float gPlayerStartX, gPlayerStartZ;
extern uint8_t gPlayerStartRot;
