// Item window benchmark: the strip scan of one scroll step on a dense item list, which must allocate nothing
// (the counter "allocations" is per scan and the run fails when it is not 0).
#include <benchmark/benchmark.h>

#include <vector>

#include "BenchAllocations.h"
#include "Terrain/ItemDispatch.h"
#include "Terrain/TerrainItems.h"

namespace {

// A synthetic dense item list: 5000 items, 50 in each of 100 supertile columns spread over 80 rows (wider
// than a real map can be, so that the list is this dense), all but the start item of one type whose routine
// declines, so every scan walks the same items. Step 0 is a row strip of an up/down scroll (one row, 12 columns: the walk crosses
// 600 items), step 1 a column strip of a left/right scroll (one column, 12 rows).
void BM_ItemStripScan(benchmark::State& state)
{
	constexpr int kColumns = 100, kRows = 80, kPerColumn = 50;
	constexpr uint16_t kType = 1;
	std::vector<TerrainItemEntry> items;
	items.reserve(kColumns * kPerColumn);
	for (int c = 0; c < kColumns; c++)
		for (int k = 0; k < kPerColumn; k++)
			items.push_back({uint16_t(c * TILE_WORLD_SIZE + (k * 3) % TILE_WORLD_SIZE),
				uint16_t((k * kRows * TILE_WORLD_SIZE) / kPerColumn + 17), kType, {0, 0, 0, 0}, 0});
	items[0].type = MAP_ITEM_STARTCOORD;   // a list without one would alert at every set-up
	TerrainItemEntry* itemPointer = items.data();
	gMapItemList = &itemPointer;
	gNumMapItems = int16_t(items.size());
	gMapSupertilesWide = kColumns;
	gMapSupertilesDeep = kRows;
	BuildTerrainItemList();
	const TerrainItemAddRoutine saved = gTerrainItemAddRoutines[kType];
	gTerrainItemAddRoutines[kType] = [](TerrainItemEntry*, int, int) { return false; };

	const bool rowStrip = state.range(0) == 0;
	int step = 0;
	long scans = 0;
	BenchAllocations_Start();
	for (auto _ : state) {
		const int at = step++ % (kColumns - 12);
		if (rowStrip)
			AddItemsInCellRange(at % kRows, at % kRows, at, at + 11);
		else
			AddItemsInCellRange(at % (kRows - 12), at % (kRows - 12) + 11, at, at);
		scans++;
	}
	const int allocations = BenchAllocations_Stop();
	if (BenchAllocations_Counting()) {
		state.counters["allocations"] = benchmark::Counter((double) allocations / (double) scans);
		if (allocations != 0)
			state.SkipWithError("the item scan allocated memory");
	}
	gTerrainItemAddRoutines[kType] = saved;
	DisposeTerrainItemList();
	gMapItemList = nullptr;
	gNumMapItems = 0;
	gMapSupertilesWide = gMapSupertilesDeep = 0;
}
BENCHMARK(BM_ItemStripScan)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
