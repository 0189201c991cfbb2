// Triangle meshes and tagged blocks.

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

#include "QD3D/FatalAlertExpect.h"
#include "QD3D/TriMesh.h"

namespace
{

// Reads the 4-byte cookie that sits 16 bytes before a block's payload, where the tagged-block
// header starts.
uint32_t CookieOf(const void* block)
{
	uint32_t cookie;
	std::memcpy(&cookie, (const uint8_t*) block - 16, 4);
	return cookie;
}

uint64_t TotalSizeOf(const void* block)
{
	uint64_t size;
	std::memcpy(&size, (const uint8_t*) block - 8, 8);
	return size;
}

} // namespace

TEST(TriMesh, NewFillsDefaultsPerFeature)
{
	// Per the table, flag bit 1 asks for UVs, bit 2 for normals and bit 4 for colours; every mesh
	// gets points and triangles regardless.
	struct Case
	{
		int flags;
		bool uvs, normals, colors;
	} cases[] = {{0, false, false, false}, {1, true, false, false}, {3, true, true, false}, {5, true, false, true}, {7, true, true, true}};

	for (const Case& c : cases)
	{
		TriMeshData* mesh = TriMesh_New(2, 3, c.flags);
		EXPECT_EQ(CookieOf(mesh), kQ3CookieMesh);
		EXPECT_EQ(CookieOf(mesh->points), kQ3CookiePoints);
		EXPECT_EQ(CookieOf(mesh->triangles), kQ3CookieTriangles);
		// Three points give 16 header bytes plus 3 Point3D, and two triangles give 6 indices,
		// three per triangle.
		EXPECT_EQ(TotalSizeOf(mesh->points), 16u + 3 * sizeof(Point3D));
		EXPECT_EQ(TotalSizeOf(mesh->triangles), 16u + 6 * sizeof(uint32_t));
		EXPECT_EQ(mesh->numTriangles, 2);
		EXPECT_EQ(mesh->numPoints, 3);
		EXPECT_EQ(mesh->points[2].z, 0);
		EXPECT_EQ(mesh->triangles[5], 0u);
		EXPECT_EQ(mesh->textureMode, kTextureModeNone);
		EXPECT_EQ(mesh->textureIndex, -1);
		EXPECT_EQ(mesh->glTextureName, 0u);
		EXPECT_EQ(mesh->bounds.isEmpty, 1u);
		EXPECT_EQ(mesh->diffuseColor[3], 1);

		EXPECT_EQ(mesh->vertexUVs != nullptr, c.uvs);
		if (c.uvs)
		{
			// UVs default to 0.5, checked at index 5, the far end of the UV array.
			EXPECT_EQ(mesh->vertexUVs[5], 0.5f);
		}

		EXPECT_EQ(mesh->vertexNormals != nullptr, c.normals);
		EXPECT_EQ(mesh->hasVertexNormals, c.normals);
		if (c.normals)
		{
			EXPECT_EQ(mesh->vertexNormals[2].y, 1);
		}

		EXPECT_EQ(mesh->vertexColors != nullptr, c.colors);
		EXPECT_EQ(mesh->hasVertexColors, c.colors);
		if (c.colors)
		{
			// Colours default to 1, checked at index 11, the far end of the colour array.
			EXPECT_EQ(mesh->vertexColors[11], 1);
		}

		TriMesh_Free(mesh);
	}
}

TEST(TriMesh, CloneSharesNothing)
{
	TriMeshData* mesh = TriMesh_New(1, 3, kMeshHasUVs | kMeshHasNormals);
	mesh->points[1] = {1, 2, 3};
	mesh->triangles[2] = 2;
	mesh->vertexUVs[1] = 0.25f;
	mesh->diffuseColor[0] = 0.5f;

	TriMeshData* copy = TriMesh_Clone(mesh);
	EXPECT_NE(copy->points, mesh->points);
	EXPECT_NE(copy->vertexUVs, mesh->vertexUVs);
	EXPECT_EQ(copy->vertexColors, nullptr);
	EXPECT_EQ(copy->points[1].y, 2);
	EXPECT_EQ(copy->triangles[2], 2u);
	EXPECT_EQ(copy->vertexUVs[1], 0.25f);
	EXPECT_EQ(copy->diffuseColor[0], 0.5f);

	copy->points[1].y = 9;
	EXPECT_EQ(mesh->points[1].y, 2);

	TriMesh_Free(mesh);
	// Reading the copy after the source is freed shows its normals live in storage of its own,
	// still holding the default y of 1.
	EXPECT_EQ(copy->vertexNormals[0].y, 1);
	TriMesh_Free(copy);
}

TEST(TriMesh, CalcBounds)
{
	// A mesh with zero triangles is accepted; only its two points matter for bounds.
	TriMeshData* mesh = TriMesh_New(0, 2, 0);
	mesh->points[0] = {-1, 2, 3};
	mesh->points[1] = {4, -5, 6};
	// Bounds are per-axis extremes: min.y comes from -5 of the second point, max.x from 4, and
	// isEmpty is cleared.
	TriMesh_CalcBounds(mesh);
	EXPECT_EQ(mesh->bounds.isEmpty, 0u);
	EXPECT_EQ(mesh->bounds.min.y, -5);
	EXPECT_EQ(mesh->bounds.max.x, 4);
	TriMesh_Free(mesh);
}

TEST(TaggedBlocks, CookieChecks)
{
	void* block = __Q3NewBlock(8, kQ3CookiePixmap);
	// A cookie mismatch raises the fatal alert, which the test harness surfaces as an exception
	// carrying this message.
	EXPECT_TRUE(ThrowsMessage([&] { __Q3FreeBlock(block, kQ3CookieImage); }, "__Q3GetCookie: incorrect cookie"));
	EXPECT_TRUE(ThrowsMessage([&] { __Q3CloneBlock(block, kQ3CookieMesh); }, "__Q3GetCookie: incorrect cookie"));
	EXPECT_TRUE(ThrowsMessage([&] { __Q3GetCookie(nullptr); }, "__Q3GetCookie: got null pointer"));
	__Q3FreeBlock(block, kQ3CookiePixmap);
	// Freeing null with any cookie returns without an alert.
	__Q3FreeBlock(nullptr, kQ3CookiePixmap);
}

TEST(TaggedBlocks, GrowArrayKeepsContents)
{
	int32_t* array = nullptr;
	int32_t count = 0;
	for (int i = 0; i < 100; i++)
	{
		// Each call adds one element and may move the array, so the new slot is written only after
		// the call, through the updated pointer.
		Q3GrowArray(&array, &count, kQ3CookieMeshList);
		array[count - 1] = i * 7;
	}
	EXPECT_EQ(count, 100);
	for (int i = 0; i < 100; i++)
		ASSERT_EQ(array[i], i * 7);
	// The payload can be larger than the elements in use, so only a lower bound is checked.
	EXPECT_GE(__Q3GetBlockPayloadSize(array), 100 * sizeof(int32_t));
	__Q3FreeBlock(array, kQ3CookieMeshList);
}

// A copy brought back to its source's content keeps its own arrays; meshes of another shape are refused.
TEST(TriMesh, CopyIntoRestoresACloneWithoutNewArrays)
{
	TriMeshData* source = TriMesh_New(2, 4, kMeshHasUVs | kMeshHasNormals | kMeshHasColors);
	for (int i = 0; i < 4; i++)
		source->points[i] = Point3D{float(i), float(2 * i), 1};
	source->diffuseColor[1] = 0.5f;
	TriMeshData* copy = TriMesh_Clone(source);
	// The clone's own array pointers are kept so the test can check that CopyInto writes into them
	// rather than replacing them.
	Point3D* points = copy->points;
	float* colors = copy->vertexColors;
	copy->points[3] = Point3D{9, 9, 9};
	copy->vertexColors[5] = 0;
	copy->diffuseColor[1] = 1;

	ASSERT_TRUE(TriMesh_SameShape(copy, source));
	TriMesh_CopyInto(copy, source);
	EXPECT_EQ(copy->points, points);
	EXPECT_EQ(copy->vertexColors, colors);
	EXPECT_NE(copy->points, source->points);
	EXPECT_EQ(0, std::memcmp(copy->points, source->points, 4 * sizeof(Point3D)));
	EXPECT_EQ(copy->vertexColors[5], source->vertexColors[5]);
	EXPECT_EQ(copy->diffuseColor[1], 0.5f);

	// One mesh differs only in point count and the other only in which optional arrays it has;
	// SameShape rejects each of them, and CopyInto throws for each.
	TriMeshData* larger = TriMesh_New(2, 5, kMeshHasUVs | kMeshHasNormals | kMeshHasColors);
	TriMeshData* fewerArrays = TriMesh_New(2, 4, kMeshHasUVs);
	EXPECT_FALSE(TriMesh_SameShape(larger, source));
	EXPECT_FALSE(TriMesh_SameShape(fewerArrays, source));
	EXPECT_THROW(TriMesh_CopyInto(larger, source), std::invalid_argument);
	EXPECT_THROW(TriMesh_CopyInto(fewerArrays, source), std::invalid_argument);
	for (TriMeshData* mesh : {source, copy, larger, fewerArrays})
		TriMesh_Free(mesh);
}
