// The mesh queue without a window: transparency rules, depth keys, sort order, limits and quads.
#include "QD3D/FatalAlertExpect.h"
#include "QD3D/Renderer.h"
#include "QD3D/TriMesh.h"
#include "QD3D/View.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Lets unique_ptr release meshes with TriMesh_Free, so every test frees its meshes on any exit,
// including after a fatal-assertion check.
struct MeshDeleter
{
	void operator()(TriMeshData* m) const { TriMesh_Free(m); }
};
using MeshPtr = std::unique_ptr<TriMeshData, MeshDeleter>;

// The bounds are set by hand as a flat 2x2 square at depth z. Their centre is (0, 0, z), which
// becomes the depth key z under the identity matrix. Alpha is written only to the diffuse colour.
MeshPtr MeshAtDepth(float z, int textureMode = kTextureModeNone, float alpha = 1)
{
	MeshPtr m(TriMesh_New(1, 3, 0));
	m->bounds.min = Point3D{-1, -1, z};
	m->bounds.max = Point3D{1, 1, z};
	m->bounds.isEmpty = 0;
	m->textureMode = textureMode;
	m->diffuseColor[3] = alpha;
	return m;
}

// A frame without a context: submissions and sorting need no GL.
class MeshQueue : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// Depth key = z: column 2 of the view-projection matrix is (0, 0, 1).
		Q3Matrix4x4_SetIdentity(&gViewProjectionMatrix);
		// The queue is cleared on both sides so entries never carry over between tests.
		// gFrameStarted is set directly, because submissions only check the flag and need no GL.
		Render_ClearQueue();
		gFrameStarted = true;
	}
	void TearDown() override
	{
		Render_ClearQueue();
		gFrameStarted = false;
	}
};

TEST_F(MeshQueue, TransparencyRules)
{
	struct Case
	{
		const char* what;
		int textureMode;
		float meshAlpha;
		float modsAlpha;
		float autoFade;
		uint32_t bits;
		bool transparent;
	};
	// Transparent cases: a blended texture, any alpha below 1 from the mesh, the modifiers or the
	// auto-fade, and additive blending. Cut-out and near-1 alpha stay opaque. OR-ing
	// kTextureModeFlagUnlit into the mode makes it no longer equal kTextureModeBlended, so that
	// case counts as opaque.
	const Case cases[] = {
		{"opaque", kTextureModeOpaque, 1, 1, 1, 0, false},
		{"alpha-blended texture", kTextureModeBlended, 1, 1, 1, 0, true},
		{"blended texture with the unlit flag is not mode word 3", kTextureModeBlended | kTextureModeFlagUnlit, 1, 1, 1,
		 0, false},
		{"cut-out texture", kTextureModeCutout, 1, 1, 1, 0, false},
		{"mesh alpha 0.5", kTextureModeNone, 0.5f, 1, 1, 0, true},
		{"mesh alpha 0.9995 counts as opaque", kTextureModeNone, 0.9995f, 1, 1, 0, false},
		{"modifier alpha", kTextureModeNone, 1, 0.5f, 1, 0, true},
		{"auto-fade", kTextureModeNone, 1, 1, 0.5f, 0, true},
		{"additive", kTextureModeNone, 1, 1, 1, STATUS_BIT_ADDITIVE, true},
	};
	for (const Case& c : cases) {
		MeshPtr mesh = MeshAtDepth(0, c.textureMode, c.meshAlpha);
		RenderModifiers mods;
		Render_ResetModifiers(&mods);
		mods.diffuseColor[3] = c.modsAlpha;
		mods.autoFadeFactor = c.autoFade;
		mods.statusBits = c.bits;
		EXPECT_EQ(Render_IsTransparent(mesh.get(), &mods), c.transparent) << c.what;
	}
}

TEST_F(MeshQueue, SortsByDrawOrderThenOpaqueNearToFarThenTransparentFarToNear)
{
	RenderModifiers order0, order4;
	Render_ResetModifiers(&order0);
	Render_ResetModifiers(&order4);
	order4.drawOrder = 4;

	std::vector<MeshPtr> meshes;
	struct Sub
	{
		const char* name;
		float z;
		float alpha;
		const RenderModifiers* mods;
	};
	// The meshes are submitted in mixed order, so sorting has to move every one of them.
	const Sub subs[] = {
		{"opaque order4", 5, 1, &order4},   {"transparent near", 10, 0.5f, &order0},
		{"opaque far", 30, 1, &order0},     {"transparent far", 40, 0.5f, &order0},
		{"opaque near", 20, 1, &order0},    {"transparent mid", 25, 0.5f, &order0},
	};
	for (const Sub& s : subs) {
		meshes.push_back(MeshAtDepth(s.z, kTextureModeNone, s.alpha));
		Render_SubmitMesh(meshes.back().get(), nullptr, s.mods, nullptr);
	}
	// Expected order: drawOrder 0 before 4. Within 0, opaque entries go near to far (20, 30), then
	// transparent ones far to near (40, 25, 10). The order-4 opaque entry at z 5 comes last even
	// though it is nearest.
	Render_SortQueue();

	const char* expected[] = {"opaque near", "opaque far", "transparent far", "transparent mid", "transparent near",
	                          "opaque order4"};
	ASSERT_EQ(gMeshQueueSize, 6);
	for (int i = 0; i < 6; i++) {
		// Maps each queued mesh pointer back to its submission, whose name is then compared with
		// the expected one.
		const TriMeshData* m = Render_GetQueuedEntry(i)->mesh;
		int which = -1;
		for (int k = 0; k < 6; k++)
			if (meshes[k].get() == m)
				which = k;
		EXPECT_STREQ(subs[which].name, expected[i]) << "position " << i;
	}
}

TEST_F(MeshQueue, DepthKeyComesFromSortCentreOrBoundsCentre)
{
	// A camera whose depth column weighs x, y and z differently, translation ignored.
	Matrix4x4& W = gViewProjectionMatrix;
	// The depth key is 2x + 3y + 5z. The translation of 1000 in the last row is not added.
	W.value[0][2] = 2;
	W.value[1][2] = 3;
	W.value[2][2] = 5;
	W.value[3][2] = 1000;
	MeshPtr mesh = MeshAtDepth(1);   // bounds centre (0, 0, 1)
	const Point3D centre = {1, 1, 1};
	Render_SubmitMesh(mesh.get(), nullptr, nullptr, nullptr);
	Render_SubmitMesh(mesh.get(), nullptr, nullptr, &centre);
	// Bounds centre (0, 0, 1) gives 5 * 1 = 5. Sort centre (1, 1, 1) gives 2 + 3 + 5 = 10.
	EXPECT_FLOAT_EQ(Render_GetQueuedEntry(0)->depth, 5);
	EXPECT_FLOAT_EQ(Render_GetQueuedEntry(1)->depth, 10);
	// Entries without modifiers get the defaults.
	EXPECT_EQ(Render_GetQueuedEntry(0)->mods->drawOrder, 0);
	EXPECT_FLOAT_EQ(Render_GetQueuedEntry(0)->mods->autoFadeFactor, 1);
}

TEST_F(MeshQueue, MeshListSharesTheAverageDepth)
{
	MeshPtr a = MeshAtDepth(10), b = MeshAtDepth(30);
	TriMeshData* list[2] = {a.get(), b.get()};
	// Every entry of a list gets the mean of its members' depths: (10 + 30) / 2 = 20.
	Render_SubmitMeshList(2, list, nullptr, nullptr, nullptr);
	ASSERT_EQ(gMeshQueueSize, 2);
	EXPECT_FLOAT_EQ(Render_GetQueuedEntry(0)->depth, 20);
	EXPECT_FLOAT_EQ(Render_GetQueuedEntry(1)->depth, 20);
	EXPECT_EQ(gRenderStats.meshesQueued >= 2, true);
}

TEST_F(MeshQueue, EmptyMeshListQueuesNothing)
{
	::testing::internal::CaptureStdout();
	// A list of zero meshes prints this line and adds no entry.
	Render_SubmitMeshList(0, nullptr, nullptr, nullptr, nullptr);
	EXPECT_EQ(::testing::internal::GetCapturedStdout(), "not drawing this!\n");
	EXPECT_EQ(gMeshQueueSize, 0);
}

TEST_F(MeshQueue, LimitsAndMisuseAreFatal)
{
	MeshPtr mesh = MeshAtDepth(0);
	// This fills the queue exactly to capacity, so only the submission after it is fatal.
	for (int i = 0; i < MESHQUEUE_MAX_SIZE; i++)
		Render_SubmitMesh(mesh.get(), nullptr, nullptr, nullptr);
	EXPECT_TRUE(FatalAssertion([&] { Render_SubmitMesh(mesh.get(), nullptr, nullptr, nullptr); },
	                           "gMeshQueueSize < MESHQUEUE_MAX_SIZE"));

	Render_ClearQueue();
	// This leaves room for two entries, so a list of three overflows by one.
	for (int i = 0; i < MESHQUEUE_MAX_SIZE - 2; i++)
		Render_SubmitMesh(mesh.get(), nullptr, nullptr, nullptr);
	TriMeshData* three[3] = {mesh.get(), mesh.get(), mesh.get()};
	EXPECT_TRUE(FatalAssertion([&] { Render_SubmitMeshList(3, three, nullptr, nullptr, nullptr); },
	                           "gMeshQueueSize + numMeshes <= MESHQUEUE_MAX_SIZE"));

	Render_ClearQueue();
	// A hidden entry must not be submitted at all.
	RenderModifiers hidden;
	Render_ResetModifiers(&hidden);
	hidden.statusBits = STATUS_BIT_HIDDEN;
	EXPECT_TRUE(FatalAssertion([&] { Render_SubmitMesh(mesh.get(), nullptr, &hidden, nullptr); },
	                           "!(entry->mods->statusBits & STATUS_BIT_HIDDEN)"));

	// Submitting, flushing and ending a frame each require a started frame.
	gFrameStarted = false;
	EXPECT_TRUE(FatalAssertion([&] { Render_SubmitMesh(mesh.get(), nullptr, nullptr, nullptr); }, "gFrameStarted"));
	EXPECT_TRUE(FatalAssertion([] { Render_FlushQueue(); }, "gFrameStarted"));
	EXPECT_TRUE(FatalAssertion([] { Render_EndFrame(); }, "gFrameStarted"));
}

TEST(Quads, NewQuadMeshCornersAndUVs)
{
	// Corners run 10..110 in x and 20..70 in y; UVs run 0.25..0.75 in u and 0.5..1 in v.
	MeshPtr q(NewQuadMesh(10, 20, 110, 70, 0.25f, 0.5f, 0.75f, 1.0f));
	ASSERT_EQ(q->numTriangles, 2);
	ASSERT_EQ(q->numPoints, 4);
	const uint32_t tris[6] = {0, 1, 2, 0, 2, 3};
	for (int i = 0; i < 6; i++)
		EXPECT_EQ(q->triangles[i], tris[i]);
	// The points go (10, 70), (110, 70), (110, 20), (10, 20), each paired with the UV at the same
	// position. Triangles 0-1-2 and 0-2-3 split the quad along the diagonal from point 0 to point
	// 2.
	const float pts[4][2] = {{10, 70}, {110, 70}, {110, 20}, {10, 20}};
	const float uvs[4][2] = {{0.25f, 1.0f}, {0.75f, 1.0f}, {0.75f, 0.5f}, {0.25f, 0.5f}};
	for (int i = 0; i < 4; i++) {
		EXPECT_FLOAT_EQ(q->points[i].x, pts[i][0]);
		EXPECT_FLOAT_EQ(q->points[i].y, pts[i][1]);
		EXPECT_FLOAT_EQ(q->points[i].z, 0);
		EXPECT_FLOAT_EQ(q->vertexUVs[2 * i], uvs[i][0]);
		EXPECT_FLOAT_EQ(q->vertexUVs[2 * i + 1], uvs[i][1]);
	}
	EXPECT_EQ(q->textureMode, kTextureModeNone);
}

TEST(Quads, CenteredQuadsRepeatOneQuad)
{
	// Three quads, each 4 wide and 2 high: four points and two triangles per quad. Quad i's
	// indices are offset by 4i, and every quad has the same corners at ±2 and ±1.
	MeshPtr q(NewCenteredQuads(3, 4, 2));
	ASSERT_EQ(q->numTriangles, 6);
	ASSERT_EQ(q->numPoints, 12);
	for (int i = 0; i < 3; i++) {
		const uint32_t* t = q->triangles + 6 * i;
		const uint32_t p = 4 * i;
		EXPECT_EQ(t[0], p);
		EXPECT_EQ(t[1], p + 1);
		EXPECT_EQ(t[2], p + 2);
		EXPECT_EQ(t[3], p);
		EXPECT_EQ(t[4], p + 2);
		EXPECT_EQ(t[5], p + 3);
		EXPECT_FLOAT_EQ(q->points[p].x, -2);
		EXPECT_FLOAT_EQ(q->points[p].y, -1);
		EXPECT_FLOAT_EQ(q->points[p + 2].x, 2);
		EXPECT_FLOAT_EQ(q->points[p + 2].y, 1);
		EXPECT_FLOAT_EQ(q->vertexUVs[2 * p + 1], 1);   // (0, 1) at the bottom-left corner
	}
}

}  // namespace
