// Triangle meshes: the one geometry record of the game, and the tagged blocks that hold it.
//
// Every block allocated here (meshes, their arrays, metafile lists, pixmaps and pixel buffers)
// carries a 16-byte header in front of the address callers see: a four-character cookie naming
// the block's kind, four reserved zero bytes and the block's total size (header included).
// Freeing checks the cookie and leaves 'DEAD' behind; a wrong cookie is a runtime error.

#pragma once

#include <cstddef>
#include <cstdint>

#include "QD3D/QD3DMath.h"

enum
{
	kTextureModePending = -1, // assigned by the 3DMF reader, not uploaded yet
	kTextureModeNone = 0,
	kTextureModeOpaque = 1,
	kTextureModeCutout = 2,
	kTextureModeBlended = 3,
};

// (Bit 16 of textureMode, kTextureModeFlagUnlit, belongs to the renderer.)

// Feature flags of TriMesh_New.
enum
{
	kMeshHasUVs = 1,
	kMeshHasNormals = 2,
	kMeshHasColors = 4,
};

struct TriMeshData
{
	int32_t numTriangles;
	uint32_t* triangles;       // numTriangles x 3 point indices
	int32_t numPoints;
	Point3D* points;           // numPoints
	Vector3D* vertexNormals;   // numPoints, or null
	float* vertexUVs;          // numPoints x (u, v), v already flipped, or null
	float* vertexColors;       // numPoints x (r, g, b, a), or null
	BoundingBox bounds;
	int32_t textureMode;       // kTextureMode*, optionally | kTextureModeFlagUnlit
	int32_t textureIndex;      // index into the owning metafile's textures, -1 none
	uint32_t glTextureName;    // 0 none
	bool hasVertexNormals;
	bool hasVertexColors;
	float diffuseColor[4];     // r, g, b, a; a is the mesh's opacity
};

// A model: its meshes, drawn in list order. The list does not own the meshes.
struct MeshList
{
	int32_t numMeshes;
	TriMeshData** meshes;
};

// New mesh with zeroed points and triangles; featureFlags picks the optional arrays.
TriMeshData* TriMesh_New(int numTriangles, int numPoints, int featureFlags);

// Deep copy: the clone shares no memory with its source.
TriMeshData* TriMesh_Clone(const TriMeshData* mesh);

// Whether `copy` has the shape of `source`: the same arrays, each of the same size, so that TriMesh_CopyInto
// can make it a clone of `source` again without allocating.
bool TriMesh_SameShape(const TriMeshData* copy, const TriMeshData* source);
// Makes `destination`, a mesh of the same shape, a clone of `source` again: every field and array element is
// copied; `destination` keeps its own arrays.
void TriMesh_CopyInto(TriMeshData* destination, const TriMeshData* source);

// Frees the arrays that exist, then the record. Null is ignored.
void TriMesh_Free(TriMeshData* mesh);

// Recomputes bounds from the mesh's points.
void TriMesh_CalcBounds(TriMeshData* mesh);

//============================================================================
// Tagged blocks (shared with the 3DMF reader)
//============================================================================

constexpr uint32_t Q3Cookie(const char (&code)[5])
{
	return ((uint32_t)(uint8_t) code[0] << 24) | ((uint32_t)(uint8_t) code[1] << 16)
	     | ((uint32_t)(uint8_t) code[2] << 8) | (uint32_t)(uint8_t) code[3];
}

constexpr uint32_t kQ3CookieMetaFile = Q3Cookie("3DMF");
constexpr uint32_t kQ3CookieTextures = Q3Cookie("TXSU");
constexpr uint32_t kQ3CookieMeshList = Q3Cookie("MLST");
constexpr uint32_t kQ3CookieGroupList = Q3Cookie("GLST");
constexpr uint32_t kQ3CookieGroupMeshes = Q3Cookie("GMSH");
constexpr uint32_t kQ3CookiePixmap = Q3Cookie("PXMP");
constexpr uint32_t kQ3CookieImage = Q3Cookie("IMAG");
constexpr uint32_t kQ3CookieMesh = Q3Cookie("MESH");
constexpr uint32_t kQ3CookiePoints = Q3Cookie("TMpt");
constexpr uint32_t kQ3CookieTriangles = Q3Cookie("TMtr");
constexpr uint32_t kQ3CookieNormals = Q3Cookie("TMvn");
constexpr uint32_t kQ3CookieColors = Q3Cookie("TMvc");
constexpr uint32_t kQ3CookieUVs = Q3Cookie("TMuv");
constexpr uint32_t kQ3CookieDead = Q3Cookie("DEAD");

// Zero-filled block of `size` payload bytes.
void* __Q3NewBlock(size_t size, uint32_t cookie);
// Checks the cookie, wipes the block and releases it. Null is ignored.
void __Q3FreeBlock(void* block, uint32_t expectedCookie);
// Duplicates a block, header included. Null gives null.
void* __Q3CloneBlock(const void* block, uint32_t expectedCookie);
// Cookie of a live block ("__Q3GetCookie: got null pointer" for null).
uint32_t __Q3GetCookie(const void* block);
// Payload bytes of a block.
size_t __Q3GetBlockPayloadSize(const void* block);
// Grows *array (elements of elementSize) by one; *count is incremented. The block is replaced by
// one twice the new count when it is full.
void __Q3GrowArray(void** array, int32_t* count, uint32_t cookie, size_t elementSize);

template <typename T>
void Q3GrowArray(T** array, int32_t* count, uint32_t cookie)
{
	void* raw = *array;
	__Q3GrowArray(&raw, count, cookie, sizeof(T));
	*array = static_cast<T*>(raw);
}
