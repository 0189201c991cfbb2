// Whole level load: for each of the ten levels of the generated pack (./Data), everything the game does
// between the level intro and the first drawn frame — SetUpLevel (view, level art, supertile memory,
// counters, camera, the initial window of supertiles) and one frame of drawing — then the teardown, which
// is timed separately so that the load figure is what a player waits for. Target: at most 0.5 s a level.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "Audio/Sound.h"
#include "Objects/ObjectNodes.h"
#include "Persistence/Prefs.h"
#include "QD3D/ModelGroups.h"
#include "QD3D/View.h"
#include "Screens/Infobar.h"
#include "Skeleton/SkeletonFile.h"
#include "System/GameFlow.h"
#include "Player/Player.h"
#include "System/PendingSubsystems.h"
#include "Terrain/Fences.h"
#include "System/StartUp.h"
#include "Terrain/SuperTiles.h"
#include "Toolbox/ToolboxLayer.h"

#include "BenchWindow.h"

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

}  // namespace
