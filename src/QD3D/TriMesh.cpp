// Triangle meshes and the tagged blocks they are made of.
//
// Block layout: [cookie:4][reserved:4][total size:8][payload...]. The payload address is what
// callers hold. A live block's cookie is one of the kQ3Cookie* values; a freed block is zeroed
// and stamped 'DEAD' before its memory goes back to the heap.

#include "QD3D/TriMesh.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

namespace
{

// The header is 16 bytes, and the static_assert below keeps BlockHeader the same size.
constexpr size_t kBlockHeaderSize = 16;

struct BlockHeader
{
	uint32_t cookie;
	uint32_t reserved;
	uint64_t totalSize;
};
static_assert(sizeof(BlockHeader) == kBlockHeaderSize);

// The header sits directly before the payload address that callers hold.
BlockHeader* HeaderOf(const void* block)
{
	return (BlockHeader*) ((uint8_t*) block - kBlockHeaderSize);
}

// A null block also throws, through __Q3GetCookie.
void CheckCookie(const void* block, uint32_t expectedCookie)
{
	if (__Q3GetCookie(block) != expectedCookie)
		throw std::runtime_error("__Q3GetCookie: incorrect cookie");
}

} // namespace

//============================================================================
// Tagged blocks
//============================================================================

void* __Q3NewBlock(size_t size, uint32_t cookie)
{
	// Refuses sizes whose total with the header would overflow size_t.
	if (size > SIZE_MAX - kBlockHeaderSize)
		throw std::bad_alloc();

	size_t total = size + kBlockHeaderSize;
	// calloc zero-fills the payload, so fields that callers don't set start at 0 or null;
	// TriMesh_New relies on this for the arrays it doesn't allocate.
	auto* header = (BlockHeader*) std::calloc(1, total);
	if (!header)
		throw std::bad_alloc();

	header->cookie = cookie;
	header->reserved = 0;
	// The size stored includes the header, and the payload size is worked out from it.
	header->totalSize = total;
	return (uint8_t*) header + kBlockHeaderSize;
}

uint32_t __Q3GetCookie(const void* block)
{
	if (!block)
		throw std::runtime_error("__Q3GetCookie: got null pointer");
	return HeaderOf(block)->cookie;
}

size_t __Q3GetBlockPayloadSize(const void* block)
{
	__Q3GetCookie(block);
	return (size_t) HeaderOf(block)->totalSize - kBlockHeaderSize;
}

void __Q3FreeBlock(void* block, uint32_t expectedCookie)
{
	if (!block)
		return;

	// A wrong cookie throws before anything is changed; a null block returns without doing
	// anything.
	CheckCookie(block, expectedCookie);

	BlockHeader* header = HeaderOf(block);
	size_t total = (size_t) header->totalSize;
	// The whole block, header included, is zeroed before it is freed.
	std::memset((void*) header, 0, total);
	header->cookie = kQ3CookieDead;
	std::free(header);
}

void* __Q3CloneBlock(const void* block, uint32_t expectedCookie)
{
	if (!block)
		return nullptr;

	CheckCookie(block, expectedCookie);

	const BlockHeader* header = HeaderOf(block);
	size_t total = (size_t) header->totalSize;
	void* copy = std::malloc(total);
	if (!copy)
		throw std::bad_alloc();
	// The header is copied too, so the clone keeps its cookie and size.
	std::memcpy(copy, header, total);
	return (uint8_t*) copy + kBlockHeaderSize;
}

// Adds one zero-filled slot that the caller fills at index count - 1. The first call allocates
// room for 2 elements; growing past the capacity allocates twice the new count, so a third element
// makes room for 6.
void __Q3GrowArray(void** array, int32_t* count, uint32_t cookie, size_t elementSize)
{
	int32_t newCount = *count + 1;

	if (!*array)
	{
		*array = __Q3NewBlock(2 * elementSize, cookie);
	}
	else
	{
		CheckCookie(*array, cookie);
		size_t capacity = __Q3GetBlockPayloadSize(*array) / elementSize;
		if ((size_t) newCount > capacity)
		{
			void* bigger = __Q3NewBlock(2 * (size_t) newCount * elementSize, cookie);
			std::memcpy(bigger, *array, (size_t) *count * elementSize);
			__Q3FreeBlock(*array, cookie);
			*array = bigger;
		}
	}

	*count = newCount;
}

//============================================================================
// Meshes
//============================================================================

TriMeshData* TriMesh_New(int numTriangles, int numPoints, int featureFlags)
{
	// Zero counts are allowed and give empty arrays.
	if (numTriangles < 0 || numPoints < 0)
		throw std::invalid_argument("TriMesh_New: negative count");

	auto* mesh = (TriMeshData*) __Q3NewBlock(sizeof(TriMeshData), kQ3CookieMesh);

	mesh->numTriangles = numTriangles;
	mesh->numPoints = numPoints;
	mesh->triangles = (uint32_t*) __Q3NewBlock(sizeof(uint32_t) * 3 * (size_t) numTriangles, kQ3CookieTriangles);
	mesh->points = (Point3D*) __Q3NewBlock(sizeof(Point3D) * (size_t) numPoints, kQ3CookiePoints);

	for (float& c : mesh->diffuseColor)
		c = 1.0f;
	mesh->textureMode = kTextureModeNone;
	mesh->textureIndex = -1;
	mesh->glTextureName = 0;
	// The bounds start as empty.
	mesh->bounds = {{0, 0, 0}, {0, 0, 0}, 1};

	if (featureFlags & kMeshHasUVs)
	{
		mesh->vertexUVs = (float*) __Q3NewBlock(sizeof(float) * 2 * (size_t) numPoints, kQ3CookieUVs);
		for (int i = 0; i < 2 * numPoints; i++)
			mesh->vertexUVs[i] = 0.5f;
	}

	if (featureFlags & kMeshHasNormals)
	{
		mesh->vertexNormals = (Vector3D*) __Q3NewBlock(sizeof(Vector3D) * (size_t) numPoints, kQ3CookieNormals);
		for (int i = 0; i < numPoints; i++)
			mesh->vertexNormals[i] = {0, 1, 0};
		mesh->hasVertexNormals = true;
	}

	if (featureFlags & kMeshHasColors)
	{
		mesh->vertexColors = (float*) __Q3NewBlock(sizeof(float) * 4 * (size_t) numPoints, kQ3CookieColors);
		for (int i = 0; i < 4 * numPoints; i++)
			mesh->vertexColors[i] = 1.0f;
		mesh->hasVertexColors = true;
	}

	return mesh;
}

TriMeshData* TriMesh_Clone(const TriMeshData* source)
{
	// Throws on a null source; optional arrays that are null are cloned as null.
	auto* mesh = (TriMeshData*) __Q3CloneBlock(source, kQ3CookieMesh);

	// Null the array pointers first so that a failed allocation can be unwound with TriMesh_Free.
	mesh->points = nullptr;
	mesh->triangles = nullptr;
	mesh->vertexNormals = nullptr;
	mesh->vertexColors = nullptr;
	mesh->vertexUVs = nullptr;

	try
	{
		mesh->points = (Point3D*) __Q3CloneBlock(source->points, kQ3CookiePoints);
		mesh->triangles = (uint32_t*) __Q3CloneBlock(source->triangles, kQ3CookieTriangles);
		mesh->vertexNormals = (Vector3D*) __Q3CloneBlock(source->vertexNormals, kQ3CookieNormals);
		mesh->vertexColors = (float*) __Q3CloneBlock(source->vertexColors, kQ3CookieColors);
		mesh->vertexUVs = (float*) __Q3CloneBlock(source->vertexUVs, kQ3CookieUVs);
	}
	catch (...)
	{
		TriMesh_Free(mesh);
		throw;
	}

	return mesh;
}

namespace
{

bool SameBlockSize(const void* a, const void* b)
{
	// Two null arrays match each other, but a null array never matches an allocated one.
	if (!a || !b)
		return a == b;
	return HeaderOf(a)->totalSize == HeaderOf(b)->totalSize;
}

void CopyBlock(void* destination, const void* source)
{
	if (source)
		std::memcpy(destination, source, (size_t) HeaderOf(source)->totalSize - kBlockHeaderSize);
}

} // namespace

// Compares the allocated size of the mesh and of each array, not the element counts.
bool TriMesh_SameShape(const TriMeshData* copy, const TriMeshData* source)
{
	return copy && source && SameBlockSize(copy, source) && SameBlockSize(copy->points, source->points)
	    && SameBlockSize(copy->triangles, source->triangles) && SameBlockSize(copy->vertexNormals, source->vertexNormals)
	    && SameBlockSize(copy->vertexColors, source->vertexColors) && SameBlockSize(copy->vertexUVs, source->vertexUVs);
}

void TriMesh_CopyInto(TriMeshData* destination, const TriMeshData* source)
{
	if (!TriMesh_SameShape(destination, source))
		throw std::invalid_argument("TriMesh_CopyInto: meshes of different shapes");

	// The destination's own array pointers are saved, because copying the mesh struct brings in
	// the source's pointers; they are restored before the array contents are copied.
	Point3D* points = destination->points;
	uint32_t* triangles = destination->triangles;
	Vector3D* normals = destination->vertexNormals;
	float* colors = destination->vertexColors;
	float* uvs = destination->vertexUVs;

	CopyBlock(destination, source);
	destination->points = points;
	destination->triangles = triangles;
	destination->vertexNormals = normals;
	destination->vertexColors = colors;
	destination->vertexUVs = uvs;

	CopyBlock(points, source->points);
	CopyBlock(triangles, source->triangles);
	CopyBlock(normals, source->vertexNormals);
	CopyBlock(colors, source->vertexColors);
	CopyBlock(uvs, source->vertexUVs);
}

void TriMesh_Free(TriMeshData* mesh)
{
	if (!mesh)
		return;

	__Q3FreeBlock(mesh->points, kQ3CookiePoints);
	__Q3FreeBlock(mesh->triangles, kQ3CookieTriangles);
	__Q3FreeBlock(mesh->vertexNormals, kQ3CookieNormals);
	__Q3FreeBlock(mesh->vertexColors, kQ3CookieColors);
	__Q3FreeBlock(mesh->vertexUVs, kQ3CookieUVs);
	__Q3FreeBlock(mesh, kQ3CookieMesh);
}

void TriMesh_CalcBounds(TriMeshData* mesh)
{
	// Passes the point size as the stride.
	Q3BoundingBox_SetFromPoints3D(&mesh->bounds, mesh->points, mesh->numPoints, sizeof(Point3D));
}
