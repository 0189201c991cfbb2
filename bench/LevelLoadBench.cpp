// Whole level load: for each of the ten levels of the generated pack (./Data), everything the game does
// between the level intro and the first drawn frame — SetUpLevel (view, level art, supertile memory,
// counters, camera, the initial window of supertiles) and one frame of drawing — then the teardown, which
// is timed separately so that the load figure is what a player waits for. Target: at most 0.5 s a level.
//
// Level frame: a steady frame of a loaded level with the player walking ahead (Auto-Walk), the level
// loop's move phase ("logic_ms") and its drawing ("draw_ms") timed apart, at a fixed step of 1/60 s. The
// moves of the objects, player, particles, camera and infobar must allocate nothing (counter "allocations"
// per frame) and the move phase stay within 2 ms; the terrain window's update, which makes the objects of
// the items scrolling into range, is counted apart ("window_allocations" per frame).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include <SDL.h>

#include "Audio/Sound.h"
#include "Enemies/Enemies.h"
#include "Input/Input.h"
#include "Items/Particles.h"
#include "Objects/ObjectNodes.h"
#include "Persistence/Prefs.h"
#include "QD3D/LevelCamera.h"
#include "QD3D/MeshEffects.h"
#include "QD3D/ModelGroups.h"
#include "QD3D/View.h"
#include "Screens/Infobar.h"
#include "Skeleton/SkeletonFile.h"
#include "System/GameFlow.h"
#include "Player/Player.h"
#include "Terrain/Fences.h"
#include "Terrain/Splines.h"
#include "System/StartUp.h"
#include "Terrain/SuperTiles.h"
#include "Toolbox/ToolboxLayer.h"

#include "BenchAllocations.h"
#include "BenchWindow.h"
#include "QD3D/Renderer.h"
#include "System/DebugOverlay.h"

namespace {

// The game's one-time start-up, as the shell does it before the first level; false without a pack.
bool StartGameOnce()
{
	static int state = 0;   // 0 not tried, 1 ready, -1 impossible
	if (state != 0)
		return state > 0;
	state = -1;
	setenv("VERDIL_NO_DIALOGS", "1", 1);
	const std::filesystem::path data = std::filesystem::absolute("Data");
	if (!std::filesystem::exists(data / "Terrain"))
		return false;
	Mirel::InitToolboxLayer();
	gDataFolderSpec = Mirel::ToFSSpec(data / "Skeletons");
	SetDefaultPrefs();
	InitTerrainManager();
	InitSkeletons();
	InitSoundChannels();
	InitModelGroups();
	InitFenceManager();
	InitObjectList();
	LoadSpriteResources();
	ResetPlayerInfo();
	state = 1;
	return true;
}

void BM_WholeLevelLoad(benchmark::State& state)
{
	static BenchWindow window;
	if (!window.ok || !StartGameOnce())
	{
		state.SkipWithError("needs a display and the generated pack in ./Data");
		return;
	}
	const int level = int(state.range(0));
	for (auto _ : state)
	{
		SelectLevelFromTable(level);
		SetUpLevel();
		QD3D_DrawScene(gGameView, DrawTerrain);
		state.PauseTiming();
		TearDownLevel();
		state.ResumeTiming();
	}
	state.SetLabel(std::string("level ") + std::to_string(level));
}
BENCHMARK(BM_WholeLevelLoad)->DenseRange(0, 9)->Unit(benchmark::kMillisecond)->Iterations(3);

// This frame's keyboard: Auto-Walk held, so the bug walks ahead through the real input path.
void HoldAutoWalk()
{
	static uint8_t keyboard[SDL_NUM_SCANCODES];
	keyboard[SDL_SCANCODE_LSHIFT] = 1;
	UpdateScancodeStates(keyboard, SDL_NUM_SCANCODES);
	UpdateActionStates(0, nullptr);
}

// The level loop's move phase, as RunLevel runs it each frame; adds the allocations of the moves and of
// the terrain window's update.
void MoveLevelFrame(int* moveAllocations, int* windowAllocations)
{
	BenchAllocations_Start();
	HoldAutoWalk();
	CheckMorphKey();
	MoveAllObjects();
	UpdateSplineObjects();
	QD3D_MoveShards();
	MoveParticleGroups();
	UpdateLevelCamera();
	RefreshInfobar();
	*moveAllocations += BenchAllocations_Stop();
	BenchAllocations_Start();
	DoMyTerrainUpdate();
	*windowAllocations += BenchAllocations_Stop();
}

void BM_LevelFrameWithPlayer(benchmark::State& state)
{
	static BenchWindow window;
	if (!window.ok || !StartGameOnce())
	{
		state.SkipWithError("needs a display and the generated pack in ./Data");
		return;
	}
	constexpr double kLogicBudgetMs = 2.0;
	SelectLevelFromTable(int(state.range(0)));
	SetUpLevel();
	const float savedStep = gFrameStep, savedRate = gFrameRate;
	gFrameStep = 1.0f / 60;
	gFrameRate = 60;
	int allocations = 0, windowAllocations = 0;
	for (int i = 0; i < 60; i++)   // up to walking speed, the first supertiles built
	{
		MoveLevelFrame(&allocations, &windowAllocations);
		QD3D_DrawScene(gGameView, DrawTerrain);
	}

	long frames = 0;
	double logicSeconds = 0, drawSeconds = 0;
	allocations = windowAllocations = 0;
	for (auto _ : state)
	{
		const auto t0 = std::chrono::steady_clock::now();
		MoveLevelFrame(&allocations, &windowAllocations);
		const auto t1 = std::chrono::steady_clock::now();
		QD3D_DrawScene(gGameView, DrawTerrain);
		const auto t2 = std::chrono::steady_clock::now();
		logicSeconds += std::chrono::duration<double>(t1 - t0).count();
		drawSeconds += std::chrono::duration<double>(t2 - t1).count();
		frames++;
	}
	gFrameStep = savedStep;
	gFrameRate = savedRate;
	TearDownLevel();
	ResetInputState();

	const double logicMs = frames ? logicSeconds * 1000.0 / (double) frames : 0;
	state.counters["logic_ms"] = logicMs;
	state.counters["draw_ms"] = frames ? drawSeconds * 1000.0 / (double) frames : 0;
	state.SetLabel(std::string("level ") + std::to_string(state.range(0)));
	if (BenchAllocations_Counting())
	{
		state.counters["allocations"] = (double) allocations / (double) (frames ? frames : 1);
		state.counters["window_allocations"] = (double) windowAllocations / (double) (frames ? frames : 1);
		if (allocations > 0)
			state.SkipWithError("the level's move phase allocated memory");
	}
	if (logicMs > kLogicBudgetMs)
		state.SkipWithError("the level's move phase took more than 2 ms of game logic");
}
BENCHMARK(BM_LevelFrameWithPlayer)->DenseRange(0, 9)->Unit(benchmark::kMillisecond)->Iterations(120);

// The level's move phase without the Auto-Walk key: the player stands where the ants can reach it.
void MoveStandingFrame(int* allocations)
{
	BenchAllocations_Start();
	ResetInputState();
	MoveAllObjects();
	UpdateSplineObjects();
	QD3D_MoveShards();
	MoveParticleGroups();
	UpdateLevelCamera();
	RefreshInfobar();
	DoMyTerrainUpdate();
	*allocations += BenchAllocations_Stop();
}

void BM_LevelFrameElevenAnts(benchmark::State& state)
{
	static BenchWindow window;
	if (!window.ok || !StartGameOnce())
	{
		state.SkipWithError("needs a display and the generated pack in ./Data");
		return;
	}
	constexpr int kAnts = 11;
	constexpr float kRing = 1100;   // inside the throwing range, outside the stop-walking range
	constexpr double kLogicBudgetMs = 2.0;
	SelectLevelFromTable(1);
	SetUpLevel();
	const float savedStep = gFrameStep, savedRate = gFrameRate;
	gFrameStep = 1.0f / 60;
	gFrameRate = 60;
	const Point3D centre = gPlayerNode->Position;
	Point3D home[kAnts];
	ObjNode* ants[kAnts];
	for (int i = 0; i < kAnts; i++)
	{
		const float a = float(i) / kAnts * PI2;
		ants[i] = MakeAntObject(centre.x + kRing * std::sin(a), centre.z + kRing * std::cos(a), true, false);
		home[i] = ants[i]->Position;
	}
	// Ants that got too close or wandered off go back to the ring, so the fight keeps its shape.
	auto keepRing = [&]() {
		for (int i = 0; i < kAnts; i++)
		{
			const float dx = ants[i]->Position.x - centre.x, dz = ants[i]->Position.z - centre.z;
			const float d = std::sqrt(dx * dx + dz * dz);
			if (d < 300 || d > 2 * kRing)
				ants[i]->Position = ants[i]->OldPosition = home[i];
		}
	};
	int allocations = 0;
	for (int i = 0; i < 120; i++)   // the first spears thrown, the window built round the start
	{
		gInvincibleTimer = 100;
		keepRing();
		MoveStandingFrame(&allocations);
		QD3D_DrawScene(gGameView, DrawTerrain);
	}

	long frames = 0;
	double logicSeconds = 0;
	allocations = 0;
	for (auto _ : state)
	{
		gInvincibleTimer = 100;
		keepRing();
		const auto t0 = std::chrono::steady_clock::now();
		MoveStandingFrame(&allocations);
		logicSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
		QD3D_DrawScene(gGameView, DrawTerrain);
		frames++;
	}
	const int antsLeft = gEnemyCountByKind[ENEMY_KIND_ANT];
	gFrameStep = savedStep;
	gFrameRate = savedRate;
	TearDownLevel();
	ResetInputState();

	const double logicMs = frames ? logicSeconds * 1000.0 / (double) frames : 0;
	state.counters["logic_ms"] = logicMs;
	state.counters["ants"] = antsLeft;
	if (antsLeft < kAnts)
	{
		state.SkipWithError("the ants did not stay");
		return;
	}
	if (BenchAllocations_Counting())
	{
		state.counters["allocations"] = (double) allocations / (double) (frames ? frames : 1);
		if (allocations > 0)
			state.SkipWithError("the ant fight's move phase allocated memory");
	}
	if (logicMs > kLogicBudgetMs)
		state.SkipWithError("the ant fight's move phase took more than 2 ms of game logic");
}
BENCHMARK(BM_LevelFrameElevenAnts)->Unit(benchmark::kMillisecond)->Iterations(240);

}  // namespace
