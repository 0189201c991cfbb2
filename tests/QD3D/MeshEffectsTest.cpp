// Mesh effects without a window: picking, environment mapping, shards, mirroring and UV scrolling.
#include "Objects/ObjectNodes.h"
#include "QD3D/FatalAlertExpect.h"
#include "QD3D/MeshEffects.h"
#include "QD3D/Renderer.h"
#include "QD3D/TriMesh.h"
#include "QD3D/View.h"

#include <gtest/gtest.h>

namespace {

TEST(PointInTriangle, QuadrantWindingTest)
{
	const struct
	{
		float px, py;
		bool inside;
	} cases[] = {
		{1, 1, true},      // well inside
		{0.1f, 3.8f, true},
		{3, 3, false},     // inside the bounding box, beyond the slanted edge
		{-1, 1, false},    // left of every vertex
		{1, 5, false},     // above every vertex
		{2, 0.001f, true}, // just inside the bottom edge
	};
	for (const auto& c : cases)
		EXPECT_EQ(IsPointInTriangle2D(c.px, c.py, 0, 0, 4, 0, 0, 4), c.inside) << c.px << "," << c.py;
	// The same triangle wound the other way.
	EXPECT_TRUE(IsPointInTriangle2D(1, 1, 0, 0, 0, 4, 4, 0));
	EXPECT_FALSE(IsPointInTriangle2D(3, 3, 0, 0, 0, 4, 4, 0));
}

class Effects : public ::testing::Test
{
protected:
	ViewSetup view{};
	void SetUp() override
	{
		DeleteAllObjNodes();
		InitObjectList();
		view.cameraFrom = Point3D{0, 0, 200};
		view.cameraTo = Point3D{0, 0, 0};
		view.cameraUp = Vector3D{0, 1, 0};
		view.fov = 0.9f;
		view.hither = 10;
		view.yon = 3000;
		view.aspectRatio = (float)Render_GetWindowWidth() / Render_GetWindowHeight();
		QD3D_CalcCameraMatrices(&view);
		gCurrentViewSetup = &view;
	}
	void TearDown() override
	{
		DeleteAllObjNodes();
		gCurrentViewSetup = nullptr;
		QD3D_FreeShards();
	}

	// A strip of n triangles with normals, every point on y = 0 around the origin.
	static TriMeshData* Strip(int n)
	{
		TriMeshData* m = TriMesh_New(n, n + 2, kMeshHasNormals | kMeshHasUVs);
		for (int i = 0; i < n + 2; i++)
			m->points[i] = Point3D{(float)(i / 2) * 10, 0, (float)(i % 2) * 10};
		for (int t = 0; t < n; t++) {
			m->triangles[3 * t] = t;
			m->triangles[3 * t + 1] = t + 1;
			m->triangles[3 * t + 2] = t + 2;
		}
		return m;
	}
};

TEST_F(Effects, PickingFindsTheFirstPickableUnderThePoint)
{
	const Point3D origin = {0, 0, 0}, aside = {60, 0, 0};
	NewPickQuad(&origin, 40, 40, 7);
	NewPickQuad(&origin, 80, 80, 8);   // under the first, later in the list
	NewPickQuad(&aside, 20, 20, 9);
	const int W = Render_GetWindowWidth(), H = Render_GetWindowHeight();

	int32_t id = -1;
	EXPECT_TRUE(PickObject(W / 2 + 3, H / 2 + 1, &id));   // off the quads' shared diagonal
	EXPECT_EQ(id, 7);
	EXPECT_FALSE(PickObject(2, 2, &id));

	// 60 units to the right at 200 units away.
	const int x = W / 2 + (int)(0.3f / 0.4831f * H / 2);
	EXPECT_TRUE(PickObject(x + 1, H / 2 + 2, &id));
	EXPECT_EQ(id, 9);

	DeletePickQuads();
	EXPECT_EQ(gFirstNodePtr, nullptr);
	EXPECT_FALSE(PickObject(W / 2 + 3, H / 2 + 1, &id));
}

TEST_F(Effects, EnvironmentMapReflectsTheViewAboutTheNormal)
{
	TriMeshData* m = TriMesh_New(1, 3, kMeshHasNormals | kMeshHasUVs);
	for (int i = 0; i < 3; i++)
		m->vertexNormals[i] = Vector3D{0.6f, 0, 0.8f};
	Matrix4x4 identity;
	Q3Matrix4x4_SetIdentity(&identity);
	EXPECT_EQ(EnvironmentMapTriMesh(m, &identity), nullptr);   // untextured: left alone

	m->textureMode = kTextureModeOpaque;
	const float* uv = EnvironmentMapTriMesh(m, &identity);
	ASSERT_NE(uv, nullptr);
	// Eye vector (0, 0, -200) reflected about (0.6, 0, 0.8) is (-0.96, 0, -0.28) after normalising.
	EXPECT_NEAR(uv[0], 0.5f + 0.5f * -0.96f, 1e-4);
	EXPECT_NEAR(uv[1], 0.5f, 1e-4);
	EXPECT_TRUE(FatalAssertion([&] { EnvironmentMapTriMesh(m, nullptr); }, "transform"));
	TriMesh_Free(m);
}

TEST_F(Effects, ExplosionsTakeEveryNthTriangleUntilThePoolIsFull)
{
	QD3D_CreateShards();
	TriMeshData* m = Strip(10);
	ExplodeTriMesh(m, nullptr, 100, 0, 3, 1);
	EXPECT_EQ(QD3D_NumActiveShards(), 4);   // triangles 0, 3, 6 and 9

	QD3D_CreateShards();   // emptied again
	EXPECT_EQ(QD3D_NumActiveShards(), 0);
	TriMeshData* big = Strip(200);
	ExplodeTriMesh(big, nullptr, 100, 0, 1, 1);
	EXPECT_EQ(QD3D_NumActiveShards(), SHARD_POOL_SIZE);

	m->hasVertexNormals = false;
	QD3D_CreateShards();
	EXPECT_TRUE(FatalAssertion([&] { ExplodeTriMesh(m, nullptr, 100, 0, 1, 1); }, "inMesh->hasVertexNormals"));
	TriMesh_Free(m);
	TriMesh_Free(big);
}

TEST_F(Effects, ShardsFallAndEitherVanishOrBounceOnTheGround)
{
	TriMeshData* m = Strip(1);
	Matrix4x4 up;
	Q3Matrix4x4_SetTranslate(&up, 0, 50, 0);   // 150 above the ground at -100
	gFrameStep = 0.05f;

	QD3D_CreateShards();
	ExplodeTriMesh(m, &up, 0, 0, 1, 0.01f);
	int frames = 0;
	while (QD3D_NumActiveShards() > 0 && frames < 1000) {
		QD3D_MoveShards();
		frames++;
	}
	EXPECT_GT(frames, 1);
	EXPECT_LT(frames, 1000);   // gone the frame it reached the ground, long before shrinking away

	QD3D_CreateShards();
	ExplodeTriMesh(m, &up, 0, SHARD_MODE_BOUNCE, 1, 0.5f);   // bounces until it has shrunk away (2 s)
	frames = 0;
	while (QD3D_NumActiveShards() > 0 && frames < 1000) {
		QD3D_MoveShards();
		frames++;
	}
	EXPECT_NEAR(frames, 40, 1);
	gFrameStep = 1.0f / 9;
	TriMesh_Free(m);
}

TEST_F(Effects, MirroredCopiesFlipZAndKeepFrontFaces)
{
	NewObjectParams def{};
	def.ModelGroup = 0xFF;
	def.Scale = 1;
	ObjNode* node = MakeNewDisplayGroupObject(&def);
	TriMeshData* meshes[3] = {Strip(1), Strip(2), Strip(1)};
	AttachGeometryToDisplayGroupObject(node, 3, meshes, kAttachGeometry_TransferMeshOwnership);
	QD3D_MirrorMeshesZ(node);
	ASSERT_EQ(node->NumMeshes, 6);
	for (int i = 0; i < 3; i++) {
		const TriMeshData* a = node->Meshes[i];
		const TriMeshData* b = node->Meshes[i + 3];
		EXPECT_NE(a, b);
		EXPECT_EQ(node->OwnsMesh[i + 3], 1);
		for (int p = 0; p < a->numPoints; p++)
			EXPECT_FLOAT_EQ(b->points[p].z, -a->points[p].z);
		EXPECT_EQ(b->triangles[0], a->triangles[2]);
		EXPECT_EQ(b->triangles[2], a->triangles[0]);
		EXPECT_EQ(b->triangles[1], a->triangles[1]);
	}
}

TEST_F(Effects, ScrollingMovesEveryUV)
{
	TriMeshData* m = Strip(1);
	QD3D_ScrollUVs(m, 0.25f, -0.5f);
	EXPECT_FLOAT_EQ(m->vertexUVs[0], 0.75f);
	EXPECT_FLOAT_EQ(m->vertexUVs[5], 0.0f);
	TriMesh_Free(m);
	TriMeshData* bare = TriMesh_New(1, 3, 0);
	EXPECT_TRUE(FatalAssertion([&] { QD3D_ScrollUVs(bare, 1, 1); }, "mesh->vertexUVs"));
	TriMesh_Free(bare);
}

}  // namespace
