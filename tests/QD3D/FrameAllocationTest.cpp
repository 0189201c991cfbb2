// Steady-state frames allocate nothing: 100 frames of a scene with objects, text, shards and the
// statistics overlay, counted after a few warm-up frames. Counted are, on the test's own thread, every
// operator new and every malloc-family call made from this program's own code; the GL driver's own
// allocations (Mesa allocates inside glDrawElements for client arrays) are not the game's to avoid.
#include "Objects/ObjectNodes.h"
#include "QD3D/MeshEffects.h"
#include "QD3D/Renderer.h"
#include "QD3D/TextMesh.h"
#include "QD3D/TriMesh.h"
#include "QD3D/View.h"
#include "System/DebugOverlay.h"
#include "System/GameFlow.h"
#include "support/GLTestWindow.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>

#include "support/AllocationCounting.h"

namespace {

#if VERDIL_COUNT_ALLOCATIONS
TriMeshData* gCube = nullptr;

void DrawScene(ViewSetup* view)
{
	DrawAllObjects(view);
	QD3D_SubmitShards();
}
#endif

TEST(FrameAllocation, SteadyFramesAllocateNothing)
{
#if !VERDIL_COUNT_ALLOCATIONS
	GTEST_SKIP() << "allocation counting is off under the address sanitizer";
#else
	if (!GLTestWindow::Acquire())
		GTEST_SKIP() << "no GL window";

	DeleteAllObjNodes();
	InitObjectList();
	TextMesh_ParseSFL("f\n1 10\n2\n65 0 0 4 4 0 0 5\n48 4 0 4 4 0 0 5\nend\n");
	const uint8_t white[4] = {255, 255, 255, 255};
	TextMesh_SetFontTexture(Render_LoadTexture(GL_RGBA, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, white, 0));

	ViewDef def;
	QD3D_DefaultViewDef(&def);
	def.cameraFrom = Point3D{0, 200, 600};
	ViewSetup* view = nullptr;
	QD3D_SetupWindow(&def, &view);
	void (*savedPresent)() = gPresentFrame;
	gPresentFrame = [] {};

	gCube = NewCenteredQuads(6, 30, 30);
	for (int i = 0; i < 60; i++) {
		NewObjectParams obj{};
		obj.ModelGroup = 0xFF;
		obj.Slot = 100;
		obj.Scale = 1;
		obj.Coord = Point3D{(float)(i % 10) * 40 - 200, 0, (float)(i / 10) * -40};
		obj.Flags = (i % 3 == 0) ? STATUS_BIT_DISTANCEFADE : 0;
		ObjNode* node = MakeNewDisplayGroupObject(&obj);
		AttachGeometryToDisplayGroupObject(node, 1, &gCube, 0);
		if (i % 4 == 0)
			SetObjectOpacity(node, 0.5f);
		RebuildObjectTransform(node);
	}
	TextStyle style;
	TextMesh_DefaultStyle(&style);
	TextMesh_Create(&style, "A0A0A0");

	QD3D_CreateShards();
	TriMeshData* strip = NewCenteredQuads(20, 10, 10);
	TriMeshData* lit = TriMesh_New(strip->numTriangles, strip->numPoints, kMeshHasNormals);
	for (int i = 0; i < strip->numPoints; i++)
		lit->points[i] = Point3D{strip->points[i].x, strip->points[i].y + 300, (float)i};
	for (int i = 0; i < 3 * strip->numTriangles; i++)
		lit->triangles[i] = strip->triangles[i];
	ExplodeTriMesh(lit, nullptr, 50, SHARD_MODE_BOUNCE, 1, 0.01f);

	gDebugMode = 1;
	gDistanceFadeStart = 500;
	gFadeFactor = 0.5f;

	auto frame = [&] {
		UpdateDebugOverlay();
		MoveAllObjects();
		QD3D_MoveShards();
		QD3D_DrawScene(view, DrawScene);
		UpdateFrameTiming();
	};
	for (int i = 0; i < 5; i++)
		frame();

	gAllocations = 0;
	tCounting = true;
	for (int i = 0; i < 100; i++)
		frame();
	tCounting = false;
	EXPECT_EQ(gAllocations.load(), 0);
	EXPECT_GT(gRenderStats.meshesQueued, 60);
	EXPECT_GT(QD3D_NumActiveShards(), 0);

	gDebugMode = 0;
	gDistanceFadeStart = 0;
	gFadeFactor = 1;
	gPresentFrame = savedPresent;
	DeleteAllObjNodes();
	QD3D_FreeShards();
	QD3D_DisposeWindowSetup(&view);
	TriMesh_Free(gCube);
	TriMesh_Free(strip);
	TriMesh_Free(lit);
#endif
}

}  // namespace
