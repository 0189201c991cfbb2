// Mesh effects built on the render queue: lens flares, environment mapping, picking of 3D objects,
// exploding meshes into shards, mirrored copies of meshes and scrolling texture coordinates.

#pragma once

#include "QD3D/QD3DMath.h"
#include "QD3D/TriMesh.h"

#include <cstdint>

struct ObjNode;
struct ViewSetup;

constexpr int NUM_LENS_FLARES = 6;
constexpr int NUM_FLARE_TEXTURES = 4;
constexpr int ENVMAP_MAX_VERTICES_PER_MESH = 5000;
constexpr int MAX_TRANSFORMED_POINTS = 1024;
constexpr int SHARD_POOL_SIZE = 80;

// Shard flags (the explosion mode).
enum
{
	SHARD_MODE_BOUNCE = 1,
	SHARD_MODE_UPTHRUST = 2,
	SHARD_MODE_HEAVYGRAVITY = 4,   // with this bit gravity pulls half as hard again (1/2 instead of 1/3)
};

// Lens flares of the level (set up by level start, drawn by the level's draw routine in 2D).
void InitLensFlares();
void FreeLensFlares();
void SubmitLensFlare(const ViewSetup* setup);

// Environment-map texture coordinates of a mesh under a transform; returns the shared coordinate array
// (valid until the next call), or null for an untextured mesh.
const float* EnvironmentMapTriMesh(const TriMeshData* mesh, const Matrix4x4* transform);

// Picking
ObjNode* NewPickQuad(const Point3D* position, float width, float height, int32_t pickID);
void DeletePickQuads();
bool PickObject(int windowX, int windowY, int32_t* outPickID);
bool IsPointInTriangle2D(float px, float py, float x0, float y0, float x1, float y1, float x2, float y2);

// Shards
void QD3D_CreateShards();
void QD3D_FreeShards();
void ExplodeTriMesh(const TriMeshData* mesh, const Matrix4x4* transform, float force, uint8_t mode, int density,
                    float shrinkRate);
void ExplodeObject(ObjNode* node, float force, uint8_t mode, int density, float shrinkRate);
void QD3D_MoveShards();
void QD3D_SubmitShards();
int QD3D_NumActiveShards();

// Terrain under the shards; null: no terrain, the ground is at -100.
extern bool (*gShardGroundHeight)(float x, float z, float* outY);

// Mirroring and UV scrolling
void QD3D_MirrorMeshesZ(ObjNode* node);
void QD3D_ScrollUVs(TriMeshData* mesh, float du, float dv);
