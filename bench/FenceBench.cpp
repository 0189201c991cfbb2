// Fence benchmarks: drawing (the built-cell test, rebuilding and submitting each mesh) of 60 fences of 40 nubs
// all on built ground, and one frame of collision for 30 movers against them. Counter "allocations" is per
// frame and the run fails when it is not 0. Needs a display and the generated pack in ./Data (fence
// textures).
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>

#include "BenchAllocations.h"
#include "BenchWindow.h"
#include "Objects/ObjectNodes.h"
#include "QD3D/View.h"
#include "System/GameFlow.h"
#include "Terrain/Fences.h"
#include "Terrain/SuperTiles.h"
#include "Toolbox/HostFiles.h"
#include "Toolbox/Memory.h"
#include "Toolbox/ToolboxLayer.h"

namespace {

// 60 wavy fences of 40 nubs across a lawn, in map units; every supertile cell they touch is built.
void MakeFences()
{
	gFenceList = reinterpret_cast<FenceRecord*>(Mirel::NewPtrClear(sizeof(FenceRecord) * MAX_FENCES));
	gNumFences = MAX_FENCES;
	for (int f = 0; f < MAX_FENCES; f++)
	{
		FenceRecord& fence = gFenceList[f];
		fence.type = (f & 1) ? 2 : 0;
		fence.numNubs = MAX_NUBS_IN_FENCE;
		fence.nubList = reinterpret_cast<FenceNub**>(Mirel::NewHandle(sizeof(FenceNub) * MAX_NUBS_IN_FENCE));
		fence.bBox = {1e9f, -1e9f, 1e9f, -1e9f};
		for (int i = 0; i < MAX_NUBS_IN_FENCE; i++)
		{
			const FenceNub nub = {20 + i * 60, 40 + f * 100 + int(30 * std::sin(i * 0.7f))};
			(*fence.nubList)[i] = nub;
			fence.bBox.left = std::fmin(fence.bBox.left, float(nub.x));
			fence.bBox.right = std::fmax(fence.bBox.right, float(nub.x));
			fence.bBox.top = std::fmin(fence.bBox.top, float(nub.z));
			fence.bBox.bottom = std::fmax(fence.bBox.bottom, float(nub.z));
		}
	}
}

void FreeFences()
{
	for (int f = 0; f < gNumFences; f++)
	{
		Mirel::DisposeHandle(reinterpret_cast<Mirel::Handle>(gFenceList[f].nubList));
		if (gFenceList[f].sectionVectors)
			Mirel::DisposePtr(reinterpret_cast<Mirel::Ptr>(gFenceList[f].sectionVectors));
	}
	Mirel::DisposePtr(reinterpret_cast<Mirel::Ptr>(gFenceList));
	gFenceList = nullptr;
	gNumFences = 0;
}

// Sets up the window, the fences and the grid; false (with the run skipped) when that cannot be done.
bool SetUpFences(benchmark::State& state, BenchWindow& window)
{
	const std::filesystem::path data = std::filesystem::absolute("Data");
	if (!window.ok || !std::filesystem::exists(data / "Images" / "Textures" / "2000.tga"))
	{
		state.SkipWithError("needs a display and the generated pack in ./Data");
		return false;
	}
	Mirel::InitToolboxLayer();
	gDataFolderSpec = Mirel::ToFSSpec(data / "Skeletons");
	gLevelKind = 0;
	gDistanceFadeStart = 2900.0f;
	InitFenceManager();
	MakeFences();
	PrimeFences();
	for (auto& row : gSupertileCellGrid)
		for (int& cell : row)
			cell = 0;
	return true;
}

void TearDownFences()
{
	DisposeFences();
	FreeFences();
	for (auto& row : gSupertileCellGrid)
		for (int& cell : row)
			cell = EMPTY_SUPERTILE;
	gDistanceFadeStart = 0;
}

void ReportAllocations(benchmark::State& state, long frames, const char* what)
{
	const int allocations = BenchAllocations_Stop();
	if (BenchAllocations_Counting())
	{
		state.counters["allocations"] = benchmark::Counter(double(allocations) / double(frames));
		if (allocations != 0)
			state.SkipWithError(what);
	}
}

void BM_DrawFences(benchmark::State& state)
{
	BenchWindow window;
	if (!SetUpFences(state, window))
		return;
	ViewSetup view{};
	view.cameraFrom = {6000, 0, 15000};
	Render_StartFrame();
	long frames = 0;
	BenchAllocations_Start();
	for (auto _ : state)
	{
		DrawFences(&view);
		Render_ClearQueue();
		frames++;
	}
	ReportAllocations(state, frames, "drawing fences allocated memory");
	Render_EndFrame();
	TearDownFences();
}
BENCHMARK(BM_DrawFences);

void BM_CollideWithFences(benchmark::State& state)
{
	BenchWindow window;
	if (!SetUpFences(state, window))
		return;
	Render_StartFrame();
	DrawFences(nullptr);
	Render_ClearQueue();
	Render_EndFrame();

	// 30 movers, each stepping across a fence of its own.
	ObjNode movers[30] = {};
	for (int i = 0; i < 30; i++)
	{
		movers[i].CullSphere[3] = 60.0f;
		movers[i].OldPosition = {float(300 + i * 350), 0, float(2 * i * 500 + 100)};
	}
	long frames = 0;
	BenchAllocations_Start();
	for (auto _ : state)
	{
		for (ObjNode& mover : movers)
		{
			gCurrentPosition = {mover.OldPosition.x + 30, 0, mover.OldPosition.z + 200};
			gCurrentVelocity = {100, 0, 600};
			CollideWithFences(&mover, 0.7f);
		}
		benchmark::DoNotOptimize(gCurrentPosition);
		frames++;
	}
	ReportAllocations(state, frames, "fence collision allocated memory");
	TearDownFences();
}
BENCHMARK(BM_CollideWithFences);

}  // namespace
