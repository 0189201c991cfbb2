// Level camera benchmarks: one ChaseCamera step with a 300-node object list (a third of them camera blockers)
// over a rolling floor under a ceiling, which must allocate nothing (the counter "allocations" is per step and
// the run fails when it is not 0), and StartLevelCamera's 100 settling steps (part of the level-load time).
#include <benchmark/benchmark.h>

#include <cmath>

#include "BenchScene.h"
#include "Objects/Collision.h"
#include "Objects/ObjectNodes.h"
#include "QD3D/LevelCamera.h"
#include "QD3D/View.h"
#include "System/Alerts.h"
#include "System/GameFlow.h"
#include "Player/Player.h"
#include "Terrain/Playfield.h"
#include "Terrain/Terrain.h"

#include "BenchAllocations.h"
#include "QD3D/MeshEffects.h"
#include "QD3D/ModelGroups.h"
#include "QD3D/Renderer.h"
#include "System/DebugOverlay.h"

namespace {

constexpr int kCameraTiles = 100;
constexpr int kNodes = 300;

// A rolling floor under a ceiling in the terrain globals, a level view without GL and 300 objects around the
// middle of the map, one of them the stand-in player; all undone by the destructor.
struct CameraScene
{
	CameraScene()
	{
		view = ViewSetup{};
		view.isActive = true;
		gGameView = &view;
		gLensFlareOn = false;
		gLevelKind = LEVEL_KIND_HIVE;

		InitObjectList();
		for (int i = 0; i < kNodes - 1; i++) {
			NewObjectParams def{};
			def.Category = EVENT_GENRE;
			def.Slot = uint16_t(100 + i);
			def.Scale = 1;
			const float x = 6000 + 97.0f * (i % 20), z = 6000 + 131.0f * (float) (i / 20);
			def.Coord = {x, 0, z};
			ObjNode* node = MakeNewObject(&def);
			node->CollisionType = i % 3 == 0 ? COLLTYPE_CAMERABLOCK : COLLTYPE_SOLID;
			node->CollisionSides = SIDE_ALL;
			AllocateCollisionBoxMemory(node, 1);
			node->CollisionBoxes[0] = {x - 30, x + 30, z + 30, z - 30, 150, 0};
		}
		NewObjectParams def{};
		def.Category = EVENT_GENRE;
		def.Slot = 50;
		def.Scale = 1;
		def.Coord = {8000, 40, 8000};
		gPlayerNode = MakeNewObject(&def);
		gPlayerNode->BoxBottom = -40;
		gPlayerPosition = def.Coord;
	}

	~CameraScene()
	{
		DeleteAllObjNodes();
		gPlayerNode = nullptr;
		gGameView = nullptr;
	}

	BenchPlayfield playfield{kCameraTiles, [](int r, int c) { return 120 * std::sin(r * 0.3f) * std::cos(c * 0.2f); },
		[](int r, int) { return 1200 + 80 * std::cos(r * 0.25f); }};
	ViewSetup view;
};

void BM_ChaseCamera(benchmark::State& state)
{
	CameraScene scene;
	StartLevelCamera();
	gFrameStep = 1.0f / 60;
	gCamOrbitSpeed = 0.5f;

	long steps = 0;
	float angle = 0;
	BenchAllocations_Start();
	for (auto _ : state) {
		// The player circles through the objects so that the camera keeps chasing.
		angle += 0.01f;
		gPlayerPosition = {7000 + 900 * std::cos(angle), 40, 7000 + 900 * std::sin(angle)};
		gPlayerNode->Position = gPlayerPosition;
		ChaseCamera();
		benchmark::DoNotOptimize(gGameView->cameraFrom);
		steps++;
	}
	const int allocations = BenchAllocations_Stop();
	gCamOrbitSpeed = 0;
	if (BenchAllocations_Counting()) {
		state.counters["allocations"] = benchmark::Counter((double) allocations / (double) steps);
		if (allocations != 0)
			state.SkipWithError("ChaseCamera allocated memory");
	}
}
BENCHMARK(BM_ChaseCamera)->Unit(benchmark::kMicrosecond);

void BM_StartLevelCamera(benchmark::State& state)
{
	CameraScene scene;
	for (auto _ : state) {
		StartLevelCamera();
		benchmark::DoNotOptimize(gGameView->cameraFrom);
	}
}
BENCHMARK(BM_StartLevelCamera)->Unit(benchmark::kMicrosecond);

}  // namespace
