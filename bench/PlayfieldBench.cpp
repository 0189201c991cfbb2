// Playfield load costs: LoadPlayfield plus item-shadow baking on a maximal two-layer 400 × 400 map written by the
// playfield writer, and on every level playfield of the generated pack that exists.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "System/GameFlow.h"
#include "System/StartUp.h"
#include "Terrain/ItemShadows.h"
#include "Terrain/LevelArt.h"
#include "Terrain/Playfield.h"
#include "Toolbox/HostFiles.h"
#include "Toolbox/ToolboxLayer.h"
#include "lib/PlayfieldWriter.h"

namespace {

// The single light vector both benchmarks pass to BakeItemShadows, so the maximal map and the
// level maps are baked under the same light.
const Vector3D kLawnFillLight{0.353209f, -0.309058f, 0.883022f};

// A temporary data folder holding the maximal playfield; made once.
const std::filesystem::path& MaximalPlayfieldFolder()
{
	// A function-local static runs this lambda once, on the first call, so the maximal map is
	// written once per process however many runs ask for it.
	static std::filesystem::path folder = [] {
		// mkdtemp replaces the trailing XXXXXX in place and creates the directory; if it fails no
		// benchmark here can run, so the process aborts.
		char pattern[] = "/tmp/verdil-bench-playfield-XXXXXX";
		if (!mkdtemp(pattern))
			std::abort();
		std::filesystem::path root(pattern);
		// At exit the whole folder is removed; the call inside only returns the static already
		// built, and the error_code overload keeps remove_all from throwing during exit.
		std::atexit([] {
			std::error_code ignored;
			std::filesystem::remove_all(MaximalPlayfieldFolder(), ignored);
		});
		PlayfieldContent c = MakeFlatPlayfield(MAX_MAP_TILES, MAX_MAP_TILES);
		// Texture data sized at 1024 entries for each of MAX_TERRAIN_TILES tiles.
		c.texturePixels.resize(size_t(MAX_TERRAIN_TILES) * 1024, 0x1234);
		c.heightScale = 120;
		// The ceiling layer makes the map two-layer, which is why the benchmark sets
		// gLevelHasCeiling.
		c.ceiling = MakeFlatPlayfieldLayer(MAX_MAP_TILES, MAX_MAP_TILES, 900);
		// Heights are per vertex, so both loops run to MAX_MAP_TILES inclusive: N tiles have N+1
		// vertices a side. At row 10, col 0 the height is 200·sin(1.0)·cos(0) ≈ 168.3.
		for (int row = 0; row <= MAX_MAP_TILES; row++)
			for (int col = 0; col <= MAX_MAP_TILES; col++)
				c.floor.heights[PlayfieldVertexIndex(c, row, col)] = 200.0f * std::sin(float(row) * 0.1f) * std::cos(float(col) * 0.13f);
		// Shadow casters spread over the map in x order: one tall item per supertile.
		for (int x = 0; x < MAX_MAP_TILES / SUPERTILE_TILES; x++)
			for (int z = 0; z < MAX_MAP_TILES / SUPERTILE_TILES; z++)
				c.items.push_back(MapItem(uint16_t(x * 160 + 80), uint16_t(z * 160 + 80), uint16_t(z % 2 ? 10 : 5)));
		// The start-coordinate item goes in front of the shadow casters.
		c.items.insert(c.items.begin(), MapItem(0, 0, MAP_ITEM_STARTCOORD));
		WritePlayfieldFile(root / "Terrain" / "Max.ter", c);
		// Only this folder's spec is kept in gDataFolderSpec; its vRefNum and parID anchor the
		// colon path ":Terrain:Max.ter".
		std::filesystem::create_directories(root / "Skeletons");
		return root;
	}();
	return folder;
}

// One iteration: baking runs on the playfield just loaded, so each iteration times both.
void LoadAndBake(const Mirel::FSSpec& spec)
{
	LoadPlayfield(&spec);
	BakeItemShadows(kLawnFillLight);
}

void BM_LoadPlayfieldMaximal(benchmark::State& state)
{
	setenv("VERDIL_NO_DIALOGS", "1", 1);
	Mirel::InitToolboxLayer();
	const std::filesystem::path& root = MaximalPlayfieldFolder();
	gDataFolderSpec = Mirel::ToFSSpec(root / "Skeletons");
	Mirel::FSSpec spec{};
	Mirel::FSMakeFSSpec(gDataFolderSpec.vRefNum, gDataFolderSpec.parID, ":Terrain:Max.ter", &spec);
	// Raised for the two-layer map and lowered once timing ends.
	gLevelHasCeiling = true;
	for (auto _ : state)
		LoadAndBake(spec);
	DisposePlayfieldData();
	gLevelHasCeiling = false;
}
BENCHMARK(BM_LoadPlayfieldMaximal)->Unit(benchmark::kMillisecond);

// Each level playfield of the generated pack (build/Data), skipped when the pack has none.
void BM_LoadPlayfieldLevel(benchmark::State& state)
{
	setenv("VERDIL_NO_DIALOGS", "1", 1);
	Mirel::InitToolboxLayer();
	const int level = int(state.range(0));
	const std::filesystem::path data = std::filesystem::absolute("Data");
	const int kind = kLevelTable[level].levelKind;
	const char* colonPath = LevelPlayfieldPath(kind, kLevelTable[level].areaIndex);
	// colonPath + 1 drops the leading colon, and the loop turns the remaining colons into slashes:
	// ":A:B" becomes "A/B".
	std::string relative = colonPath + 1;
	for (char& ch : relative)
		if (ch == ':')
			ch = '/';
	// The pack is checked for the ".rsrc" form of the path; a missing level is skipped, not
	// failed.
	if (!std::filesystem::exists(data / (relative + ".rsrc")))
	{
		state.SkipWithError("no such playfield in ./Data");
		return;
	}
	gDataFolderSpec = Mirel::ToFSSpec(data / "Skeletons");
	Mirel::FSSpec spec{};
	Mirel::FSMakeFSSpec(gDataFolderSpec.vRefNum, gDataFolderSpec.parID, colonPath, &spec);
	// Only hive and anthill levels load with a ceiling.
	gLevelHasCeiling = kind == LEVEL_KIND_HIVE || kind == LEVEL_KIND_ANTHILL;
	for (auto _ : state)
		LoadAndBake(spec);
	DisposePlayfieldData();
	gLevelHasCeiling = false;
}
// DenseRange registers one run per level index, 0 through NUM_LEVELS - 1.
BENCHMARK(BM_LoadPlayfieldLevel)->DenseRange(0, NUM_LEVELS - 1)->Unit(benchmark::kMillisecond);

}  // namespace
