// Fences: the per-type facts shared by the loader, the data tool and the game (records, nubs and bounds live
// in Terrain.h), and at run time their priming, drawing and collision.
//
// Invariants:
// - A loaded fence is primed (nubs and bounds × FENCE_WORLD_SCALE, sectionVectors filled) exactly once;
//   sectionVectors stays null until then.
// - Each fence has one mesh of FENCE_MESH_POINTS points, made when fences are primed and rebuilt in place
//   each frame it is drawn; nothing is allocated per frame.
// - Collision only considers fences drawn in the last draw (gFenceDrawnThisFrame).
#pragma once

#include <GL/gl.h>

#include "QD3D/TriMesh.h"
#include "Terrain/Terrain.h"

struct ObjNode;
struct ViewSetup;

// Level kinds (bit per kind) on which each fence type is allowed.
constexpr int kFenceTypeLevelKindMask[NUM_FENCE_TYPES] = {
	1 << 0,              // 0 lawn grass
	1 << 2,              // 1 forest, low
	(1 << 0) | (1 << 1), // 2 lawn and pond
	1 << 2,              // 3 forest, low
	1 << 4,              // 4 night
	1 << 1,              // 5 pond
	1 << 5,              // 6 ant hill hanging roots
	1 << 2,              // 7 forest tall
	1 << 3,              // 8 hive walls
};

constexpr float FENCE_WORLD_SCALE = 5.0f;                       // nubs and bounds: map → world units
constexpr int FENCE_MESH_POINTS = 2 * MAX_NUBS_IN_FENCE;           // bottom and top of each nub
constexpr int FENCE_MESH_TRIANGLES = 2 * MAX_NUBS_IN_FENCE;
constexpr int FENCE_DRAW_ORDER = -126;
constexpr float FENCE_SINK = 40.0f;                              // fences reach this far into the ground
constexpr float FENCE_FADE_RANGE = 500.0f;                        // distance over which a fence fades out
constexpr uint32_t FENCE_TEXTURE_FLAGS = 0x10 | 0x02;             // key out black, clamp v
constexpr int FENCE_TEXTURE_BASE = 2000;                          // texture file number of type 0

// How a fence type stands.
enum FenceExtent
{
	kFenceExtent_FromFloor,          // floor − FENCE_SINK up by the height
	kFenceExtent_FromCeiling,        // hangs from ceiling + FENCE_SINK down by the height
	kFenceExtent_Absolute,           // −400 up by the height, whatever the ground
	kFenceExtent_FloorToCeiling,     // floor − FENCE_SINK to ceiling + FENCE_SINK
};

struct FenceTypeInfo
{
	float height;
	float uPerUnit;      // texture u per world unit along the bottom edge
	bool lit;            // lit with vertex normals; the others are unlit
	bool low;            // a body at or above its top passes over
	bool blocks;         // stops movers
	FenceExtent extent;
};
extern const FenceTypeInfo kFenceTypeInfo[NUM_FENCE_TYPES];

// The bottom of an absolute fence.
constexpr float FENCE_ABSOLUTE_BOTTOM = -400.0f;

extern GLuint gFenceTypeTextures[NUM_FENCE_TYPES];   // 0 for the types not allowed on the level kind
extern TriMeshData* gFenceMeshes[MAX_FENCES];
extern bool gFenceDrawnThisFrame[MAX_FENCES];

// Start-up: the fence manager holds nothing yet.
void InitFenceManager();
// Level start: checks and primes the loaded fences, loads the texture of every fence type allowed on the level
// kind and makes the fence meshes.
void PrimeFences();
// Level end: the textures, meshes and section vectors.
void DisposeFences();
// Each frame from the terrain draw: submits every fence with a nub on a built supertile cell.
void DrawFences(ViewSetup* view);
// Rebuilds fence `fenceIndex`'s mesh for a camera at (cameraX, cameraZ) and submits it.
void SubmitFence(int fenceIndex, float cameraX, float cameraZ);
// True when fence `fenceIndex` has a nub on a built supertile cell.
bool FenceHasBuiltNub(int fenceIndex);

// Pushes gCurrentPosition (moving from the node's OldPosition) out of every fence drawn in the last frame and
// reflects gCurrentVelocity off the fence × 0.8. The radius used is factor × the node's cull-sphere radius.
// Hanging roots never block; a body whose bottom is at or above a low fence's top passes over it.
void CollideWithFences(ObjNode* node, float factor);
