// Infobar benchmarks: one level frame of RefreshInfobar + SubmitInfobar (the sub-image upload and the two quads)
// with nothing changed and with typical changes (health every frame as under a steady hurt, ball time draining,
// a coin picked up and spent now and then), and the full gauge redraw alone. Each frame must allocate nothing
// (the counter "allocations" is per frame and the run fails when it is not 0); "bytes" is uploaded per frame.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "Persistence/Prefs.h"
#include "Player/Player.h"
#include "QD3D/Renderer.h"
#include "Screens/Infobar.h"
#include "System/GameFlow.h"
#include "System/StartUp.h"
#include "Toolbox/ToolboxLayer.h"

#include "BenchAllocations.h"
#include "BenchWindow.h"

namespace {

// The art from the generated pack in ./Data and a level's infobar; false without a display or the pack.
bool StartInfobar(BenchWindow& window)
{
	if (!window.ok)
		return false;
	const std::filesystem::path data = std::filesystem::absolute("Data");
	if (!std::filesystem::exists(data / "Images" / "Infobar"))
		return false;
	setenv("VERDIL_NO_DIALOGS", "1", 1);
	Mirel::InitToolboxLayer();
	gDataFolderSpec = Mirel::ToFSSpec(data / "Skeletons");
	LoadSpriteResources();
	gLevelIndex = 6;
	gPrefs.bottomBar = 1;
	gPlayerInfo = {0, 3, 1.0f, 1.0f, 0};
	gPlayerIsBug = true;
	InitLevelCounters();
	InitInfobar();
	return true;
}

// The part of a scene draw that belongs to the infobar: the 2D phase with its quads.
void DrawInfobarFrame()
{
	Render_StartFrame();
	Render_Begin2D_Logical();
	SubmitInfobar();
	Render_FlushQueue();
	Render_End2D();
	Render_EndFrame();
}

void Report(benchmark::State& state, long frames, int allocations, uint64_t bytes, const char* what)
{
	state.counters["bytes"] = benchmark::Counter(double(bytes) / double(frames));
	if (BenchAllocations_Counting())
	{
		state.counters["allocations"] = benchmark::Counter(double(allocations) / double(frames));
		if (allocations != 0)
			state.SkipWithError(what);
	}
}

void BM_InfobarFrame(benchmark::State& state)
{
	BenchWindow window;
	if (!StartInfobar(window))
	{
		state.SkipWithError("needs a display and the generated pack in ./Data");
		return;
	}
	const bool changes = state.range(0) != 0;
	DrawInfobarFrame();   // the first upload of the whole level's image

	long frames = 0;
	const uint64_t bytesBefore = gInfobarUploadStats.bytes;
	BenchAllocations_Start();
	for (auto _ : state)
	{
		if (changes)
		{
			gPlayerInfo.health -= 1.0f / 60.0f;
			if (gPlayerInfo.health < 0)
				gPlayerInfo.health = 1.0f;
			gPlayerInfo.ballTime -= 0.04f / 60.0f;
			if (gPlayerInfo.ballTime < 0)
				gPlayerInfo.ballTime = 1.0f;
			gInfobarUpdateBits |= INFOBAR_UPDATE_HEALTH | INFOBAR_UPDATE_BALLTIME;
			if (frames % 120 == 0)
				AddMoney();
			else if (frames % 120 == 60)
				SpendMoney();
		}
		RefreshInfobar();
		DrawInfobarFrame();
		frames++;
	}
	const int allocations = BenchAllocations_Stop();
	Report(state, frames, allocations, gInfobarUploadStats.bytes - bytesBefore, "an infobar frame allocated memory");
	state.SetLabel(changes ? "typical changes" : "nothing changed");
	FreeInfobar();
}
BENCHMARK(BM_InfobarFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The whole gauge and the slot icons redrawn (a form change), on the CPU image alone.
void BM_NitroGaugeRedraw(benchmark::State& state)
{
	BenchWindow window;
	if (!StartInfobar(window))
	{
		state.SkipWithError("needs a display and the generated pack in ./Data");
		return;
	}
	long frames = 0;
	BenchAllocations_Start();
	for (auto _ : state)
	{
		gPlayerInfo.ballTime = float(frames % 181) / 180.0f;
		gInfobarUpdateBits |= INFOBAR_UPDATE_FORM;
		RefreshInfobar();
		benchmark::DoNotOptimize(gInfobarTexture[0]);
		frames++;
	}
	const int allocations = BenchAllocations_Stop();
	Report(state, frames, allocations, 0, "the gauge redraw allocated memory");
	FreeInfobar();
}
BENCHMARK(BM_NitroGaugeRedraw)->Unit(benchmark::kMicrosecond);

}  // namespace
