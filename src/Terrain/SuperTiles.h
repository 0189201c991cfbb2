// The supertile terrain manager: a pool of supertile slots (mesh and textures per layer), the 80 × 80
// cell grid of built supertiles, the square window of supertiles kept built around the camera's
// look-ahead point, and the terrain's life from start-up to level end.
#pragma once

#include <cstdint>

#include "QD3D/Renderer.h"
#include "QD3D/TriMesh.h"
#include "Terrain/Terrain.h"
#include "Terrain/TerrainTextures.h"

struct ViewSetup;

constexpr int MAX_SUPERTILES = 100;
constexpr int SUPERTILE_GRID_SIZE = MAX_MAP_SUPERTILES;     // gSupertileCellGrid is 80 × 80
constexpr int SUPERTILE_NUM_TRIANGLES = 50;
constexpr int EMPTY_SUPERTILE = -1;
constexpr float ITEM_ACTIVE_AREA_MARGIN = 1280.0f;

struct SuperTile
{
	uint8_t slotUsed;                                   // 0 free, 1 built
	uint8_t hasLOD[MAX_TERRAIN_LODS];                   // texture level n is current
	uint8_t drawDelay;                                  // frames to wait before first drawn
	Point3D coord[NUM_TERRAIN_LAYERS];                  // centre of each layer's bounds
	int32_t left, back;                                 // world x, z of the corner
	GLuint glTextureName[NUM_TERRAIN_LAYERS][MAX_TERRAIN_LODS];
	uint16_t* textureData[NUM_TERRAIN_LAYERS][MAX_TERRAIN_LODS];
	TriMeshData* meshData[NUM_TERRAIN_LAYERS];
	float radius[NUM_TERRAIN_LAYERS];                   // half the diagonal of each layer's bounds
};

// The area (world units) in which terrain items may live: the window plus a margin on every side.
struct ItemActiveArea
{
	float left, right, back, front;
};

// What the window calls in the item, spline and fence managers (their routines by default); tests put
// observers here.
struct TerrainWindowHooks
{
	void (*addItemsInCellRange)(int rowTop, int rowBottom, int colLeft, int colRight);
	void (*primeSplines)();
	void (*primeFences)();
};
extern TerrainWindowHooks gTerrainWindowHooks;

extern SuperTile gSuperTiles[MAX_SUPERTILES];
extern int gSupertileBudget;                            // slots in use this level, ≤ MAX_SUPERTILES
extern int gNumFreeSupertiles;
extern int gSupertileCellGrid[SUPERTILE_GRID_SIZE][SUPERTILE_GRID_SIZE];   // [row][col] slot, or −1
extern int gViewSupertileRow, gViewSupertileCol;        // the window's top-left supertile
extern ItemActiveArea gItemActiveArea;
extern bool gDisableDrawDelay;                          // set while priming; cleared by the level loop
extern RenderModifiers gTerrainRenderMods;

// Start-up: empties the cell grid, allocates gTempTextureBuffer, prepares the render modifiers and
// installs the terrain into the overlay and query hooks.
void InitTerrainManager();
// True while a playfield is loaded.
bool IsTerrainLoaded();

// Level set-up: budget, texture mode from the preferences, slots with their meshes and textures.
void CreateSuperTileMemoryList();
// The same with an explicit texture mode (the preferences only ever pick 0 or 3).
void CreateSuperTileMemoryListForMode(int textureMode);
// Level end: frees every slot's textures and meshes.
void FreeSuperTileMemoryList();
// Level end: frees the playfield data and releases every slot.
void DisposeTerrain();

// Builds a supertile at tile corner (tileRow, tileCol) into the first free slot; returns the slot.
int BuildSuperTile(int tileCol, int tileRow);
// The draw-delay counter goes back to 0 at the start of every scroll step.
void ResetSuperTileDrawDelayCounter();
// Builds the missing texture level `lod` (mode 0) of a slot from the level above it.
void BuildSuperTileLOD(SuperTile* superTile, int lod);
void ReleaseSuperTileObject(int superTileNum);
void ReleaseAllSuperTiles();

// The window's top-left supertile for a point: trunc(trunc(v − range × 800) × 0.00125) on each axis.
int SupertileWindowRowFor(float z);
int SupertileWindowColFor(float x);
// Sets the window from a point, empties the cell grid and releases every slot.
void ResetTerrainWindowAt(float x, float z);
// ResetTerrainWindowAt the player when there is one (after a lost life it stands at its restart point),
// else at the level's start coordinate.
void ResetTerrainWindow();
// Builds the whole window (priming splines and fences first unless justReset) with no draw delay.
void BuildInitialSupertiles(bool justReset);
// Once per frame: moves the window by at most one row and one column toward the camera's look-ahead.
void DoMyTerrainUpdate();

// The level's scene: the built supertiles, then the rest of the level's drawing in its fixed order.
void DrawTerrain(ViewSetup* view);
// The texture level a supertile layer at approximate distance d uses in mode 0.
int TerrainLODForDistance(float d);
