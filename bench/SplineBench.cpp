// Spline update benchmark: 100 spline objects among 400 other nodes, half of them on a loop whose ground is
// built and released every frame (so each frame unlinks or relinks them), the other half on built ground.
// Counter "allocations" is per frame and the run fails when it is not 0.
#include <benchmark/benchmark.h>

#include <cmath>

#include "BenchAllocations.h"
#include "Objects/ObjectNodes.h"
#include "Terrain/Splines.h"
#include "Terrain/SuperTiles.h"
#include "Toolbox/Memory.h"
#include "Toolbox/ToolboxLayer.h"

namespace {

void MoveOnLoop(ObjNode* node)
{
	SplineObjectInView(node);
	AdvanceOnSpline(node, 60.0f);
	SplineObjectCoord(node, &node->Position.x, &node->Position.z);
}

// A closed loop of nubs round a centre (map units), baked the way the loader does it.
SplinePath MakeLoop(float cx, float cz, float radius)
{
	constexpr int kNubs = 9;
	SplinePath spline{};
	spline.numNubs = kNubs;
	spline.nubList = reinterpret_cast<SplinePoint**>(Mirel::NewHandle(sizeof(SplinePoint) * kNubs));
	for (int i = 0; i < kNubs; i++)
	{
		const float a = 6.2831853f * float(i % (kNubs - 1)) / float(kNubs - 1);
		(*spline.nubList)[i] = {cx + radius * std::cos(a), cz + radius * std::sin(a)};
	}
	PatchSplineLoop(&spline);
	return spline;
}

void BM_UpdateSplineObjects(benchmark::State& state)
{
	Mirel::InitToolboxLayer();
	InitObjectList();
	InstallSplineHooks();
	for (auto& row : gSupertileCellGrid)
		for (int& cell : row)
			cell = EMPTY_SUPERTILE;

	// Loop 0 within supertile (1, 1), which is toggled each frame; loop 1 within (1, 3), always built.
	SplinePath table[2] = {MakeLoop(240, 240, 60), MakeLoop(560, 240, 60)};
	SplinePath* tablePointer = table;
	gSplineTable = &tablePointer;
	gSplineCount = 2;
	gSupertileCellGrid[1][3] = 0;

	NewObjectParams def{};
	def.Slot = 100;
	for (int i = 0; i < 400; i++)
	{
		def.Coord = {float(i), 0, 0};
		MakeNewObject(&def);
	}
	PrimeSplines();
	for (int i = 0; i < MAX_SPLINE_OBJECTS; i++)
	{
		ObjNode* node = MakeNewObject(&def);
		node->SplineIndex = uint8_t(i & 1);
		node->SplinePos = float(i) / MAX_SPLINE_OBJECTS;
		node->SplineMoveFunc = MoveOnLoop;
		SplineObjectCoord(node, &node->Position.x, &node->Position.z);
		AddToSplineObjectList(node);
	}

	long frames = 0;
	BenchAllocations_Start();
	for (auto _ : state)
	{
		gSupertileCellGrid[1][1] = (frames & 1) ? 0 : EMPTY_SUPERTILE;
		UpdateSplineObjects();
		frames++;
	}
	const int allocations = BenchAllocations_Stop();
	if (BenchAllocations_Counting())
	{
		state.counters["allocations"] = benchmark::Counter(double(allocations) / double(frames));
		if (allocations != 0)
			state.SkipWithError("the spline update allocated memory");
	}

	FreeSplineObjects();
	DeleteAllObjNodes();
	for (SplinePath& spline : table)
	{
		Mirel::DisposeHandle(reinterpret_cast<Mirel::Handle>(spline.nubList));
		Mirel::DisposeHandle(reinterpret_cast<Mirel::Handle>(spline.pointList));
	}
	gSplineTable = nullptr;
	gSplineCount = 0;
	for (auto& row : gSupertileCellGrid)
		for (int& cell : row)
			cell = EMPTY_SUPERTILE;
}
BENCHMARK(BM_UpdateSplineObjects);

}  // namespace
