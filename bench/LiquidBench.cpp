// Liquid benchmark: an ant-hill frame with every liquid mesh in use — 16 tessellated water patches and 16
// patches of the other kinds, all 20 × 20 tiles — animating, moving and rebuilding and submitting every
// mesh, with counted allocations (the counter "allocations" is per frame and the run fails when it is not
// 0). Needs a display (the liquid textures are GL textures) and the generated pack in ./Data.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "Items/Liquids.h"
#include "Objects/ObjectNodes.h"
#include "QD3D/Renderer.h"
#include "QD3D/View.h"
#include "System/GameFlow.h"
#include "System/StartUp.h"
#include "Terrain/ItemDispatch.h"
#include "Terrain/SuperTiles.h"
#include "Terrain/Terrain.h"
#include "Toolbox/HostFiles.h"
#include "Toolbox/ToolboxLayer.h"

#include "BenchAllocations.h"
#include "BenchWindow.h"

namespace {

void BM_LiquidFrame32Patches(benchmark::State& state)
{
	BenchWindow window;
	const std::filesystem::path data = std::filesystem::absolute("Data");
	if (!window.ok || !std::filesystem::exists(data / "Images" / "Textures" / "202.tga")) {
		state.SkipWithError("needs a display and the generated pack in ./Data");
		return;
	}
	Mirel::InitToolboxLayer();
	gDataFolderSpec = Mirel::ToFSSpec(data / "Skeletons");
	gLevelKind = LEVEL_KIND_ANTHILL;
	InitObjectList();
	InitLiquids();
	gItemActiveArea = {-100000, 100000, -100000, 100000};
	gFrameStep = 1.0f / 60;

	// Fixed heights, so no terrain is needed: water by parm[3] bit 2, the other kinds by bit 0.
	static TerrainItemEntry items[MAX_LIQUID_MESHES];
	for (int i = 0; i < MAX_LIQUID_MESHES; i++) {
		const bool water = i < MAX_LIQUID_MESHES / 2;
		TerrainItemEntry& item = items[i];
		item = {};
		item.type = uint16_t(water ? 14 : (i & 1) ? 55 : 56);
		item.x = uint16_t((3200 * (i % 8) + 1600) / ITEM_COORD_SCALE);
		item.y = uint16_t((3200 * (i / 8) + 1600) / ITEM_COORD_SCALE);
		item.parm[0] = item.parm[1] = MAX_LIQUID_SIZE;
		item.parm[3] = water ? 4 : 1;
		gTerrainItemAddRoutines[item.type](&item, item.x * ITEM_COORD_SCALE, item.y * ITEM_COORD_SCALE);
	}

	ViewSetup view{};
	view.cameraFrom = Point3D{12800, 3000, 20000};
	view.cameraTo = Point3D{12800, 0, 6000};
	view.cameraUp = Vector3D{0, 1, 0};
	view.fov = 1.0f;
	view.hither = 10;
	view.yon = 40000;
	view.aspectRatio = 4.0f / 3.0f;
	QD3D_CalcCameraMatrices(&view);
	gCurrentViewSetup = &view;
	gFrameStarted = true;

	const auto frame = [] {
		UpdateLiquidAnimation();
		MoveAllObjects();
		for (ObjNode* node = gFirstNodePtr; node; node = node->Next)
			if (node->DrawFunc)
				node->DrawFunc(node);
		benchmark::DoNotOptimize(gMeshQueueSize);
		Render_ClearQueue();
	};
	for (int i = 0; i < 3; i++)
		frame();
	BenchAllocations_Start();
	int64_t frames = 0;
	for (auto _ : state) {
		frame();
		frames++;
	}
	const int allocations = BenchAllocations_Stop();
	state.SetItemsProcessed(frames * MAX_LIQUID_MESHES);
	if (BenchAllocations_Counting()) {
		state.counters["allocations"] = benchmark::Counter(double(allocations) / double(frames ? frames : 1));
		if (allocations != 0)
			state.SkipWithError("a liquid frame allocated memory");
	}
	if (gNumActiveLiquidMeshes != MAX_LIQUID_MESHES)
		state.SkipWithError("not every patch was made");

	gFrameStarted = false;
	gCurrentViewSetup = nullptr;
	DeleteAllObjNodes();
	DisposeLiquids();
	gLevelKind = LEVEL_KIND_LAWN;
}
BENCHMARK(BM_LiquidFrame32Patches)->Unit(benchmark::kMicrosecond);

} // namespace
