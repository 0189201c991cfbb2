// Terrain benchmarks on a synthetic rolling 200 × 200-tile playfield: building one supertile (texture
// modes 0 and 3, floor only and with a ceiling), one scroll step of the window, TerrainHeightAt per call,
// and a steady-state terrain draw frame in a GL window, which must allocate nothing (counted with the
// shared allocation counter; the counter "allocations" is per frame and the run fails when it is not 0).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "QD3D/Renderer.h"
#include "QD3D/TextMesh.h"
#include "QD3D/View.h"
#include "System/Alerts.h"
#include "System/GameFlow.h"
#include "Terrain/SuperTiles.h"
#include "Terrain/TerrainQueries.h"
#include "System/StartUp.h"

#include <SDL.h>

#include "BenchAllocations.h"
#include "BenchWindow.h"

namespace {

constexpr int kTerrainTiles = 200;

// The terrain globals of a rolling map, with 16 texture tiles; freed by the destructor.
struct BenchPlayfield
{
	explicit BenchPlayfield(bool ceiling)
	{
		gLevelHasCeiling = ceiling;
		gMapTilesWide = gMapTilesDeep = gMapReadTilesWide = gMapReadTilesDeep = kTerrainTiles;
		gMapSupertilesWide = gMapSupertilesDeep = kTerrainTiles / SUPERTILE_TILES;
		gMapWorldWidth = gMapWorldDepth = kTerrainTiles * TILE_WORLD_SIZE;
		gFloorTileGrid = Alloc2DArrayOf<uint16_t>(kTerrainTiles, kTerrainTiles);
		gCeilingTileGrid = ceiling ? Alloc2DArrayOf<uint16_t>(kTerrainTiles, kTerrainTiles) : nullptr;
		gVertexHeights = Alloc2DArrayOf<TerrainHeightPair>(kTerrainTiles + 1, kTerrainTiles + 1);
		gTileSplitFlags = Alloc2DArrayOf<TileSplitPair>(kTerrainTiles, kTerrainTiles);
		for (int layer = 0; layer < (ceiling ? 2 : 1); layer++)
			gVertexColors[layer] = Alloc2DArrayOf<uint16_t>(kTerrainTiles + 1, kTerrainTiles + 1);
		for (int r = 0; r <= kTerrainTiles; r++)
			for (int c = 0; c <= kTerrainTiles; c++) {
				gVertexHeights[r][c][0] = 120 * std::sin(r * 0.3f) * std::cos(c * 0.2f);
				gVertexHeights[r][c][1] = 700 + 80 * std::cos(r * 0.25f);
				for (int layer = 0; layer < (ceiling ? 2 : 1); layer++)
					gVertexColors[layer][r][c] = uint16_t(0xFFFF - ((r * 7 + c) & 0x0841));
				if (r < kTerrainTiles && c < kTerrainTiles) {
					gFloorTileGrid[r][c] = uint16_t(((r * 3 + c) & 15) | (((r + c) & 15) << 12));
					if (ceiling)
						gCeilingTileGrid[r][c] = uint16_t((r + c * 5) & 15);
					gTileSplitFlags[r][c][0] = uint8_t((r + c) & 1);
					gTileSplitFlags[r][c][1] = uint8_t(r & 1);
				}
			}
		pixels.resize(16 * 1024);
		for (size_t i = 0; i < pixels.size(); i++)
			pixels[i] = uint16_t(i * 2654435761u >> 17) & 0x7FFF;
		pixelPointer = pixels.data();
		gTileTextures = &pixelPointer;
		gNumTerrainTextureTiles = 16;
		InitTerrainManager();
	}
	~BenchPlayfield()
	{
		FreeSuperTileMemoryList();
		gSupertileBudget = gNumFreeSupertiles = 0;
		Free2DArrayOf(gFloorTileGrid);
		if (gCeilingTileGrid)
			Free2DArrayOf(gCeilingTileGrid);
		Free2DArrayOf(gVertexHeights);
		Free2DArrayOf(gTileSplitFlags);
		for (auto& colors : gVertexColors)
			if (colors) {
				Free2DArrayOf(colors);
				colors = nullptr;
			}
		gFloorTileGrid = gCeilingTileGrid = nullptr;
		gVertexHeights = nullptr;
		gTileSplitFlags = nullptr;
		gTileTextures = nullptr;
		gLevelHasCeiling = false;
	}
	std::vector<uint16_t> pixels;
	uint16_t* pixelPointer = nullptr;
};

// A view with lawn-like lights, made active without GL unless a window is up.
ViewSetup* MakeView(bool withGL)
{
	ViewDef def;
	QD3D_DefaultViewDef(&def);
	def.yon = 4200;
	def.numFillLights = 2;
	def.fillDirection[0] = {0.353209f, -0.309058f, 0.883022f};
	def.fillDirection[1] = {-0.272f, -0.953f, -0.136f};
	ViewSetup* view = nullptr;
	if (withGL) {
		QD3D_SetupWindow(&def, &view);
		return view;
	}
	static ViewSetup plain;
	plain = ViewSetup{};
	plain.isActive = true;
	plain.ambientBrightness = 0.2f;
	plain.ambientColor[0] = plain.ambientColor[1] = plain.ambientColor[2] = 1;
	plain.numFillLights = 2;
	for (int i = 0; i < 2; i++) {
		plain.fillDirection[i] = def.fillDirection[i];
		plain.fillBrightness[i] = 1;
		plain.fillColor[i][0] = plain.fillColor[i][1] = plain.fillColor[i][2] = 1;
	}
	gCurrentViewSetup = &plain;
	return &plain;
}

void BM_BuildSuperTile(benchmark::State& state)
{
	const int mode = (int) state.range(0);
	const bool ceiling = state.range(1) != 0;
	BenchWindow window;
	const bool withGL = window.ok;
	BenchPlayfield map(ceiling);
	MakeView(false);
	gSuperTileRadius = 4;
	CreateSuperTileMemoryListForMode(mode);
	int i = 0;
	for (auto _ : state) {
		const int slot = BuildSuperTile((i % 30) * 5, (i / 30 % 30) * 5);
		ReleaseSuperTileObject(slot);
		i++;
	}
	state.SetLabel(withGL ? "with texture upload" : "no GL: without texture upload");
	gCurrentViewSetup = nullptr;
}
BENCHMARK(BM_BuildSuperTile)->Args({3, 0})->Args({0, 0})->Args({3, 1})->Unit(benchmark::kMicrosecond);

// One diagonal step each iteration (a row and a column: 2W builds per layer) on a lawn window.
void BM_ScrollStep(benchmark::State& state)
{
	const bool ceiling = state.range(0) != 0;
	BenchWindow window;
	BenchPlayfield map(ceiling);
	ViewSetup* view = MakeView(false);
	gSuperTileRadius = ceiling ? 4 : 5;
	CreateSuperTileMemoryListForMode(3);
	float x = 8000, z = 8000;
	view->cameraFrom = {x, 300, z + 500};
	view->cameraTo = {x, 0, z};
	ResetTerrainWindowAt(x, z);
	BuildInitialSupertiles(true);
	float step = 800;
	for (auto _ : state) {
		x += step;
		z += step;
		if (x > 24000 || x < 8000)
			step = -step;
		view->cameraFrom = {x, 300, z + 500};
		view->cameraTo = {x, 0, z};
		DoMyTerrainUpdate();
	}
	gCurrentViewSetup = nullptr;
}
BENCHMARK(BM_ScrollStep)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_TerrainHeightAt(benchmark::State& state)
{
	BenchPlayfield map(false);
	float x = 13.7f, z = 29.1f, sum = 0;
	for (auto _ : state) {
		sum += TerrainHeightAt(x, z, 0);
		x += 97.3f;
		z += 41.9f;
		if (x > 31000)
			x -= 31000;
		if (z > 31000)
			z -= 31000;
	}
	benchmark::DoNotOptimize(sum);
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TerrainHeightAt)->Unit(benchmark::kNanosecond);

// Steady-state frames of a primed lawn window (low detail, so the texture levels are switched per frame).
void BM_TerrainDrawFrame(benchmark::State& state)
{
	BenchWindow window;
	if (!window.ok) {
		state.SkipWithError("no GL window");
		return;
	}
	Render_SetDefaultState(0, 0, 0);
	const uint8_t white[4] = {255, 255, 255, 255};
	TextMesh_SetFontTexture(Render_LoadTexture(GL_RGBA, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, white, 0));
	BenchPlayfield map(false);
	ViewSetup* view = MakeView(true);
	gSuperTileRadius = 5;
	CreateSuperTileMemoryListForMode(0);
	const Point3D from = {8000, 600, 8500}, to = {8000, 0, 8000};
	QD3D_SetCameraPositionAndTarget(view, &from, &to);
	ResetTerrainWindowAt(8000, 8000);
	BuildInitialSupertiles(false);
	gDisableDrawDelay = false;
	void (*savedPresent)() = gPresentFrame;
	gPresentFrame = [] {};
	for (int i = 0; i < 5; i++)   // warm-up: the texture levels in view get built
		QD3D_DrawScene(view, DrawTerrain);

	long frames = 0;
	BenchAllocations_Start();
	for (auto _ : state) {
		DoMyTerrainUpdate();
		QD3D_DrawScene(view, DrawTerrain);
		frames++;
	}
	const int allocations = BenchAllocations_Stop();
	if (BenchAllocations_Counting()) {
		state.counters["allocations"] = benchmark::Counter((double) allocations / (double) frames);
		if (allocations != 0)
			state.SkipWithError("terrain frames allocated memory");
	}
	gPresentFrame = savedPresent;
	FreeSuperTileMemoryList();
	QD3D_DisposeWindowSetup(&view);
}
BENCHMARK(BM_TerrainDrawFrame)->Unit(benchmark::kMillisecond);

}  // namespace
