// Particle group benchmarks, all with full pools and counted allocations (the counter "allocations" is per
// frame and the run fails when it is not 0): moving 50 full plain groups bouncing on a floor under a
// ceiling, moving 5 full magnet groups (the n² pull), submitting 50 full groups with half of them off
// screen (no GL), 20 callers of ParticleHitObject against 10 full groups, and whole GL frames of 50 full
// groups moving and drawing in a 640x480 window (software GL under Xvfb; skipped without a display).
// The groups draw untextured: texture loading is not what is measured.
#include <benchmark/benchmark.h>

#include <cmath>

#include "BenchScene.h"
#include "Items/Particles.h"
#include "Objects/ObjectNodes.h"
#include "QD3D/Renderer.h"
#include "QD3D/TextMesh.h"
#include "QD3D/View.h"
#include "System/Alerts.h"
#include "Player/Player.h"
#include "Terrain/Playfield.h"
#include "Terrain/Terrain.h"

#include "BenchAllocations.h"
#include "BenchWindow.h"

namespace {

constexpr int kParticleTiles = 40;

// A bumpy floor at about 0 under a flat ceiling at 600, the particle system without textures, a stand-in
// player away from the particles; all undone by the destructor.
struct ParticleScene
{
	ParticleScene()
	{
		InitObjectList();
		NewObjectParams def{};
		def.Category = EVENT_GENRE;
		def.Slot = 50;
		def.Scale = 1;
		def.Coord = {500, 50, 500};
		gPlayerNode = MakeNewObject(&def);
		AllocateCollisionBoxMemory(gPlayerNode, 1);
		gPlayerNode->CollisionBoxes[0] = {450, 550, 550, 450, 150, 0};
		gParticleHurtPlayer = [](ObjNode*, float, bool, bool, bool, float) {};

		gParticleTexturesLoaded = true;
		InitParticleGroups();
		gFrameStep = 1.0f / 60;
	}

	~ParticleScene()
	{
		FreeParticleGroups();
		gParticleHurtPlayer = HurtPlayer;
		DeleteAllObjNodes();
		gPlayerNode = nullptr;
	}

	BenchPlayfield playfield{kParticleTiles, [](int r, int c) { return 30 * std::sin(r * 0.7f) * std::cos(c * 0.5f); },
		[](int, int) { return 600.0f; }};

	// Fills `groups` groups completely. Particles never shrink or fade, so the pools stay full; they bounce
	// between floor and ceiling around (x0, z0) for ever.
	static void Fill(int groups, uint8_t type, uint8_t flags, float x0, float z0, float offScreenX = 0)
	{
		for (int g = 0; g < groups; g++) {
			const int32_t id = NewParticleGroup(type, flags, 900, 4000, 10, 0, 0, uint8_t(g % NUM_PARTICLE_TEXTURES));
			const float shift = (g % 2) ? offScreenX : 0;
			for (int p = 0; p < PARTICLES_PER_GROUP; p++) {
				const Point3D where = {x0 + shift + float(p % 20) * 12, 60 + float(g) * 4, z0 + float(p / 20) * 12};
				const Vector3D delta = {float(p % 7) * 20 - 60, 400 + float(p % 11) * 10, float(p % 5) * 20 - 40};
				AddParticleToGroup(id, &where, &delta, 1, 1);
			}
		}
	}
};

// Runs `frame` under the benchmark loop with the allocation count reported per frame.
template <typename Frame>
void RunCounted(benchmark::State& state, int particlesPerFrame, Frame&& frame, const char* what)
{
	for (int i = 0; i < 3; i++)
		frame();
	BenchAllocations_Start();
	int64_t frames = 0;
	for (auto _ : state) {
		frame();
		frames++;
	}
	const int allocations = BenchAllocations_Stop();
	state.SetItemsProcessed(frames * particlesPerFrame);
	if (BenchAllocations_Counting()) {
		state.counters["allocations"] = benchmark::Counter((double) allocations / (double) (frames ? frames : 1));
		if (allocations != 0)
			state.SkipWithError(what);
	}
}

void BM_ParticleMove50PlainGroups(benchmark::State& state)
{
	ParticleScene scene;
	ParticleScene::Fill(PARTICLE_GROUP_POOL, PARTICLE_TYPE_PLAIN, PFLAG_BOUNCE | PFLAG_CEILING | PFLAG_HURTPLAYER,
		2000, 2000);
	RunCounted(state, PARTICLE_GROUP_POOL * PARTICLES_PER_GROUP, [] { MoveParticleGroups(); },
		"MoveParticleGroups allocated memory");
}
BENCHMARK(BM_ParticleMove50PlainGroups)->Unit(benchmark::kMicrosecond);

void BM_ParticleMove5MagnetGroups(benchmark::State& state)
{
	ParticleScene scene;
	ParticleScene::Fill(5, PARTICLE_TYPE_MAGNET, PFLAG_BOUNCE | PFLAG_CEILING, 2000, 2000);
	RunCounted(state, 5 * PARTICLES_PER_GROUP, [] { MoveParticleGroups(); },
		"MoveParticleGroups allocated memory");
}
BENCHMARK(BM_ParticleMove5MagnetGroups)->Unit(benchmark::kMicrosecond);

void BM_ParticleSubmit50GroupsHalfOffScreen(benchmark::State& state)
{
	ParticleScene scene;
	ParticleScene::Fill(PARTICLE_GROUP_POOL, PARTICLE_TYPE_PLAIN, 0, 2000, 2000, -3000);
	ViewSetup view{};
	view.cameraFrom = Point3D{2100, 400, 3200};
	view.cameraTo = Point3D{2100, 100, 2000};
	view.cameraUp = Vector3D{0, 1, 0};
	view.fov = 1.0f;
	view.hither = 10;
	view.yon = 5000;
	view.aspectRatio = 4.0f / 3.0f;
	QD3D_CalcCameraMatrices(&view);
	gCurrentViewSetup = &view;
	gFrameStarted = true;
	RunCounted(state, PARTICLE_GROUP_POOL * PARTICLES_PER_GROUP,
		[] {
			DrawParticleGroup();
			benchmark::DoNotOptimize(gMeshQueueSize);
			Render_ClearQueue();
		},
		"DrawParticleGroup allocated memory");
	gFrameStarted = false;
	gCurrentViewSetup = nullptr;
}
BENCHMARK(BM_ParticleSubmit50GroupsHalfOffScreen)->Unit(benchmark::kMicrosecond);

void BM_ParticleHitObject20Callers(benchmark::State& state)
{
	ParticleScene scene;
	ParticleScene::Fill(10, PARTICLE_TYPE_PLAIN, PFLAG_HURTENEMY | PFLAG_FIRE, 2000, 2000);
	// Twenty enemies away from the particles (every particle is tested) with two boxes each.
	ObjNode* enemies[20];
	for (int i = 0; i < 20; i++) {
		NewObjectParams def{};
		def.Category = EVENT_GENRE;
		def.Slot = uint16_t(100 + i);
		def.Scale = 1;
		def.Coord = {4000 + 100.0f * i, 0, 4000};
		enemies[i] = MakeNewObject(&def);
		AllocateCollisionBoxMemory(enemies[i], 2);
		enemies[i]->CollisionBoxes[0] = {def.Coord.x - 30, def.Coord.x + 30, 4030, 3970, 100, 0};
		enemies[i]->CollisionBoxes[1] = {def.Coord.x - 10, def.Coord.x + 10, 4010, 3990, 150, 100};
	}
	RunCounted(state, 20 * 10 * PARTICLES_PER_GROUP,
		[&] {
			for (ObjNode* e : enemies)
				benchmark::DoNotOptimize(ParticleHitObject(e, PFLAG_HURTENEMY));
		},
		"ParticleHitObject allocated memory");
}
BENCHMARK(BM_ParticleHitObject20Callers)->Unit(benchmark::kMicrosecond);

void DrawParticlesOnly(ViewSetup*)
{
	DrawParticleGroup();
}

void BM_ParticleFrame50FullGroups(benchmark::State& state)
{
	BenchWindow window;
	if (!window.ok) {
		state.SkipWithError("no GL window (run under xvfb-run)");
		return;
	}
	ParticleScene scene;
	Render_SetDefaultState(0, 0, 0);
	const uint8_t white[4] = {255, 255, 255, 255};   // the 2D phase's font, instead of the data folder's
	TextMesh_SetFontTexture(Render_LoadTexture(GL_RGBA, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, white, 0));
	ViewDef def;
	QD3D_DefaultViewDef(&def);
	def.cameraFrom = Point3D{2100, 500, 3400};
	def.cameraTo = Point3D{2100, 100, 2000};
	def.yon = 6000;
	ViewSetup* view = nullptr;
	QD3D_SetupWindow(&def, &view);
	void (*savedPresent)() = gPresentFrame;
	gPresentFrame = [] { glFinish(); };   // time the drawing, not the display

	ParticleScene::Fill(PARTICLE_GROUP_POOL, PARTICLE_TYPE_PLAIN, PFLAG_BOUNCE | PFLAG_CEILING | PFLAG_HURTPLAYER,
		2000, 2000);
	RunCounted(state, PARTICLE_GROUP_POOL * PARTICLES_PER_GROUP,
		[&] {
			MoveParticleGroups();
			QD3D_DrawScene(view, DrawParticlesOnly);
		},
		"a particle frame allocated memory");
	state.counters["fps"] = benchmark::Counter((double) state.iterations(), benchmark::Counter::kIsRate);

	gPresentFrame = savedPresent;
	QD3D_DisposeWindowSetup(&view);
}
BENCHMARK(BM_ParticleFrame50FullGroups)->Unit(benchmark::kMillisecond);

}  // namespace
