// Liquid patches: water and the three other liquids as rectangular map-item objects with a mesh rebuilt
// every frame (wobbling interior, scrolling texture) and an invisible liquid volume for collision.
//
// Invariants:
// - Between InitLiquids and DisposeLiquids all MAX_LIQUID_MESHES meshes exist; an id is either on the free
//   stack or held by exactly one live patch object (its PatchMeshID), and gNumActiveLiquidMeshes counts
//   the held ones. Drawing reuses the preallocated meshes: no allocation per frame.
// - gLiquidTextureNames[kind] is non-zero exactly when that kind is allowed on the current level kind;
//   making a patch of a kind whose texture is not loaded is fatal.
// - A patch's first collision box is its liquid volume: its top is the surface less the kind's surface
//   offset, so box top + offset is the visible surface (GetLiquidHeight).
#pragma once

#include <cstdint>

#include <GL/gl.h>

struct ObjNode;
struct TerrainItemEntry;
struct TriMeshData;

constexpr int MAX_LIQUID_MESHES = 32;
constexpr int MAX_LIQUID_SIZE = 20;                              // tiles per side
constexpr int LIQUID_MESH_POINTS = (MAX_LIQUID_SIZE + 1) * (MAX_LIQUID_SIZE + 1);   // 441
constexpr int LIQUID_MESH_TRIANGLES = MAX_LIQUID_SIZE * MAX_LIQUID_SIZE * 2;        // 800
constexpr int NUM_LIQUID_KINDS = 4;
constexpr int NUM_LIQUID_FIXED_HEIGHTS = 6;                      // parm[2] selects one of these
constexpr uint16_t LIQUID_SORT_KEY = 2999;

enum : uint8_t
{
	LIQUID_WATER = 0,
	LIQUID_HONEY = 1,
	LIQUID_SLIME = 2,
	LIQUID_LAVA = 3,    // burns the player who dies in it
};

// The patch's per-object variables.
constexpr int LIQUID_VAR_WIDTH = 0;       // IntVars: width in tiles
constexpr int LIQUID_VAR_DEPTH = 1;       // IntVars: depth in tiles
constexpr int LIQUID_VAR_VALVE = 2;       // IntVars: valve number (water)
constexpr int LIQUID_VAR_MESH = 3;        // IntVars: the mesh id, −1 once returned
constexpr int LIQUID_FLAG_TESSELLATED = 0;  // EventFlags (water)
constexpr int LIQUID_FLAG_RISEN = 1;        // EventFlags (water)
#define PatchMeshID IntVars[LIQUID_VAR_MESH]

struct LiquidScroll
{
	float u, v;
};

extern TriMeshData* gLiquidMeshList[MAX_LIQUID_MESHES];
extern int gNumActiveLiquidMeshes;
extern GLuint gLiquidTextureNames[NUM_LIQUID_KINDS];
extern LiquidScroll gWaterScrollA;                    // water, first layer (and tessellated water)
extern LiquidScroll gWaterScrollB;                    // water, second layer of a flat patch
extern LiquidScroll gLiquidScroll[NUM_LIQUID_KINDS];  // kinds 1–3 (entry 0 unused)

// The visible surface above the volume's top, per kind.
float LiquidSurfaceOffset(uint8_t kind);
// Whether the kind may lie on the level kind.
bool LiquidAllowedOnLevelKind(uint8_t kind, int levelKind);

// Level start: the meshes, the free stack, the scroll offsets and the textures of the kinds the current
// level kind allows (a previous level's are freed first).
void InitLiquids();
// Level end: frees the meshes and the textures. Safe to call when nothing was made.
void DisposeLiquids();

int AllocLiquidMesh();
void DisposeLiquidMesh(ObjNode* theNode);

// Map item routines: water (item 14) and liquid kinds 1, 2, 3 (items 27, 55, 56).
bool AddWaterPatch(TerrainItemEntry* itemPtr, int x, int z);
bool AddLiquidPatch(TerrainItemEntry* itemPtr, int x, int z, uint8_t kind);
bool AddLiquidPatchKind1(TerrainItemEntry* itemPtr, int x, int z);
bool AddLiquidPatchKind2(TerrainItemEntry* itemPtr, int x, int z);
bool AddLiquidPatchKind3(TerrainItemEntry* itemPtr, int x, int z);

// Move and draw callbacks of the patches.
void MoveLiquidPatch(ObjNode* theNode);
void DrawLiquidPatch(ObjNode* theNode);
void DrawWaterPatchTesselated(ObjNode* theNode);
void DrawWaterPatchFlat(ObjNode* theNode);

// Once per level frame: advances the texture scroll offsets by gFrameStep.
void UpdateLiquidAnimation();

// The surface of the first liquid object whose first box holds (x, z); false when there is none.
bool GetLiquidHeight(float x, float z, float* outSurfaceY);
