// Player benchmarks: ten seconds of invincibility sparkles (two streams into particle groups from the fixed
// pool, the looping shield sound, the groups moving), which must allocate nothing per frame; the counter
// "allocations" is per frame and the benchmark fails when it is not 0.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "Audio/Sound.h"
#include "Items/Particles.h"
#include "Objects/ObjectNodes.h"
#include "Player/Player.h"
#include "QD3D/View.h"
#include "System/StartUp.h"
#include "Toolbox/HostFiles.h"
#include "Toolbox/ToolboxLayer.h"

#include "BenchAllocations.h"
#include "BenchWindow.h"

namespace {

constexpr int kFramesPerRun = 600;      // 10 s at 60 frames per second

void BM_InvincibilitySparkles(benchmark::State& state)
{
	BenchWindow window;
	const std::filesystem::path data = std::filesystem::absolute("Data");
	if (!window.ok || !std::filesystem::exists(data / "Skeletons"))
	{
		state.SkipWithError("needs a display and the generated pack in ./Data");
		return;
	}
	setenv("VERDIL_NO_DIALOGS", "1", 1);
	setenv("SDL_AUDIODRIVER", "dummy", 0);
	Mirel::InitToolboxLayer();
	gDataFolderSpec = Mirel::ToFSSpec(data / "Skeletons");
	InitSoundChannels();
	LoadSoundBank(SOUND_BANK_MAIN);
	InitObjectList();
	InitParticleGroups();

	// The player as the sparkles see it: a node with the bug's box bottom, standing at the ear.
	NewObjectParams def{};
	def.Category = EVENT_GENRE;
	def.Slot = PLAYER_SLOT;
	def.Scale = 1;
	gPlayerNode = MakeNewObject(&def);
	gPlayerPosition = {0, 0, 0};
	UpdateEarPosition({0, 300, 600}, gPlayerPosition);
	gFrameStep = 1.0f / 60;

	long frames = 0;
	int allocations = 0;
	for (auto _ : state)
	{
		gInvincibleTimer = 10;
		BenchAllocations_Start();
		for (int f = 0; f < kFramesPerRun; f++)
		{
			UpdateInvincibility();
			MoveParticleGroups();
		}
		allocations += BenchAllocations_Stop();
		frames += kFramesPerRun;
		benchmark::DoNotOptimize(gInvincibleTimer);
	}

	StopInvincibilityEffects();
	gInvincibleTimer = 0;
	FreeParticleGroups();
	DeleteAllObjNodes();
	gPlayerNode = nullptr;
	DisposeAllSoundBanks();
	if (BenchAllocations_Counting())
	{
		state.counters["allocations"] = benchmark::Counter((double) allocations / (double) frames);
		if (allocations != 0)
			state.SkipWithError("invincibility sparkles allocated memory");
	}
}
BENCHMARK(BM_InvincibilitySparkles)->Unit(benchmark::kMillisecond);

}  // namespace
