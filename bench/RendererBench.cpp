// Renderer benchmarks: the mesh queue (submit and sort a full queue of 4096 entries, no GL), and whole
// frames of 300 model objects drawn by the GL in a 640x480 window (software GL under Xvfb; skipped when
// no window can be opened). The frame benchmark reports frames per second and the fraction of the frame
// spent outside the GL (moving, culling and submitting objects).
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <GL/gl.h>

#include <chrono>
#include <vector>

#include "Objects/ObjectNodes.h"
#include "QD3D/Renderer.h"
#include "QD3D/TextMesh.h"
#include "QD3D/TriMesh.h"
#include "QD3D/View.h"
#include "System/GameFlow.h"
#include "System/StartUp.h"

namespace {

// Fills the queue to MESHQUEUE_MAX_SIZE with one-triangle meshes over 8 modifier sets, then times
// submission, sort and clear.
void BM_MeshQueueSubmitAndSort(benchmark::State& state)
{
	std::vector<TriMeshData*> meshes;
	std::vector<RenderModifiers> mods(8);
	for (int i = 0; i < 8; i++) {
		Render_ResetModifiers(&mods[i]);
		// Draw orders cycle 0, 1, 2 and every fourth set is half transparent, so the sort meets
		// mixed keys: set 4 has order 1 and alpha 0.5.
		mods[i].drawOrder = i % 3;
		mods[i].diffuseColor[3] = (i % 4 == 0) ? 0.5f : 1.0f;
	}
	for (int i = 0; i < MESHQUEUE_MAX_SIZE; i++) {
		TriMeshData* m = TriMesh_New(1, 3, 0);
		// Multiplying and taking mod 1000 scatters depths over 0..999 out of index order: i = 1
		// gives z = 919.
		const float z = (float)((i * 7919) % 1000);
		m->bounds.min = Point3D{0, 0, z};
		m->bounds.max = Point3D{10, 10, z + 10};
		m->bounds.isEmpty = 0;
		meshes.push_back(m);
	}
	Q3Matrix4x4_SetIdentity(&gViewProjectionMatrix);
	// Raised only around the timed loop and lowered right after it.
	gFrameStarted = true;
	for (auto _ : state) {
		for (int i = 0; i < MESHQUEUE_MAX_SIZE; i++)
			Render_SubmitMesh(meshes[i], nullptr, &mods[i % 8], nullptr);
		Render_SortQueue();
		// DoNotOptimize keeps the sorted result observed; clearing afterwards lets every iteration
		// refill the queue from empty.
		benchmark::DoNotOptimize(Render_GetQueuedEntry(0));
		Render_ClearQueue();
	}
	gFrameStarted = false;
	state.SetItemsProcessed(state.iterations() * MESHQUEUE_MAX_SIZE);
	for (TriMeshData* m : meshes)
		TriMesh_Free(m);
}
BENCHMARK(BM_MeshQueueSubmitAndSort)->Unit(benchmark::kMicrosecond);

// Time spent outside the GL: the move pass plus DrawAllObjects, summed over the timed frames and
// reset before them.
double gOutsideGLSeconds = 0;

void DrawTimed(ViewSetup* view)
{
	const auto t0 = std::chrono::steady_clock::now();
	DrawAllObjects(view);
	gOutsideGLSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_Frame300ModelObjects(benchmark::State& state)
{
	if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
		state.SkipWithError("no video (run under xvfb-run)");
		return;
	}
	gMainWindow = SDL_CreateWindow("Verdil bench", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 640, 480,
	                               SDL_WINDOW_OPENGL);
	if (!gMainWindow) {
		state.SkipWithError("no GL window (run under xvfb-run)");
		return;
	}
	Render_CreateContext();

	InitObjectList();
	const uint8_t white[4] = {255, 255, 255, 255};
	Render_SetDefaultState(0, 0, 0);
	TextMesh_SetFontTexture(Render_LoadTexture(GL_RGBA, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, white, 0));
	ViewDef def;
	QD3D_DefaultViewDef(&def);
	def.cameraFrom = Point3D{0, 300, 900};
	def.yon = 4000;
	ViewSetup* view = nullptr;
	QD3D_SetupWindow(&def, &view);
	void (*savedPresent)() = gPresentFrame;
	// glFinish blocks until the GL has drawn everything, so each frame's time includes the
	// drawing; the capture-less lambda converts to a plain function pointer.
	gPresentFrame = [] { glFinish(); };   // time the drawing, not the display

	// A box of 12 lit triangles, 4 of every 10 boxes translucent.
	TriMeshData* box = TriMesh_New(12, 24, kMeshHasNormals | kMeshHasUVs);
	// Each of the quad's four corners is pushed to z = 10 and rotated into six faces: faces 0–3
	// turn about y in 90° steps, faces 4 and 5 tip about x by ±90°.
	TriMeshData* quad = NewCenteredQuads(1, 20, 20);
	for (int face = 0; face < 6; face++) {
		Matrix4x4 r;
		Q3Matrix4x4_SetRotate_XYZ(&r, face < 4 ? 0 : (face == 4 ? 1.5708f : -1.5708f), face < 4 ? face * 1.5708f : 0, 0);
		for (int k = 0; k < 4; k++) {
			Point3D p = quad->points[k];
			p.z = 10;
			Q3Point3D_Transform(&p, &r, &box->points[4 * face + k]);
			const Vector3D n = {0, 0, 1};
			Q3Vector3D_Transform(&n, &r, &box->vertexNormals[4 * face + k]);
		}
		const uint32_t b = 4 * face;
		// Two triangles fan from each face's first vertex: face 1 gives 4,5,6 and 4,6,7.
		const uint32_t tris[6] = {b, b + 1, b + 2, b, b + 2, b + 3};
		for (int k = 0; k < 6; k++)
			box->triangles[6 * face + k] = tris[k];
	}
	TriMesh_CalcBounds(box);
	for (int i = 0; i < 300; i++) {
		NewObjectParams obj{};
		obj.ModelGroup = 0xFF;
		obj.Slot = 100;
		obj.Scale = 1;
		// A grid 20 wide and 15 deep: i = 45 sits at x = 5·40 − 400 = −200, z = 2·(−60) = −120.
		obj.Coord = Point3D{(float)(i % 20) * 40 - 400, 0, (float)(i / 20) * -60};
		ObjNode* node = MakeNewDisplayGroupObject(&obj);
		AttachGeometryToDisplayGroupObject(node, 1, &box, 0);
		if (i % 10 < 4)
			SetObjectOpacity(node, 0.6f);
		RebuildObjectTransform(node);
	}

	gOutsideGLSeconds = 0;
	double total = 0;
	for (auto _ : state) {
		const auto t0 = std::chrono::steady_clock::now();
		// The move pass is timed from the frame's start, so it counts toward both sums.
		const auto m0 = t0;
		MoveAllObjects();
		gOutsideGLSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - m0).count();
		QD3D_DrawScene(view, DrawTimed);
		total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
	}
	state.counters["fps"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
	// The remainder of each frame is QD3D_DrawScene's own work around DrawAllObjects, including
	// the glFinish that stands in for presenting.
	state.counters["outside_gl_fraction"] = total > 0 ? gOutsideGLSeconds / total : 0;

	gPresentFrame = savedPresent;
	DeleteAllObjNodes();
	QD3D_DisposeWindowSetup(&view);
	TriMesh_Free(box);
	TriMesh_Free(quad);
	Render_DeleteContext();
	SDL_DestroyWindow(gMainWindow);
	gMainWindow = nullptr;
}
// UseRealTime makes iterations and the fps rate wall-clock based, so GL time spent outside this
// thread counts too.
BENCHMARK(BM_Frame300ModelObjects)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
