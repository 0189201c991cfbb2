// The item window on a corridor level: the game runs "Training" from a copy of the data folder whose
// playfield is a flat 20 × 40-supertile lawn with one clover at the centre of every supertile row of the
// start column. The test drive (VERDIL_TEST_DRIVE) moves the camera's subject steadily along +z and back.
//
// Read from the items trace: priming makes the clovers of W + 2 rows (12 on a lawn); while the window moves
// steadily forward, W + 3 clover objects live after every removal; a clover deleted behind the subject comes
// back when the way back scans its strip again; an item stored as present and a type-8 item never appear.
#include "e2e/GameProcess.h"
#include "System/GameVersion.h"
#include "lib/PlayfieldWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace e2e;
namespace fs = std::filesystem;

namespace {

constexpr int kWindow = 10;                     // W on a lawn
constexpr int kColumns = 20, kRows = 40;        // supertiles
constexpr uint16_t kCloverType = 5;
constexpr uint16_t kCorridorX = 10 * 160 + 80;  // map x: centre of supertile column 10
constexpr int kStartRow = 8;                    // the start point's supertile row
constexpr uint16_t RowCentre(int row) { return uint16_t(row * 160 + 80); }

// A copy of the built data folder (links) beside a link to the game, with the corridor as Training.ter.
fs::path MakeCorridorInstall(const fs::path& root)
{
	const fs::path data = BuildDirectory() / "Data";
	fs::create_symlink(BuildDirectory() / "verdil", root / "verdil");
	fs::create_directories(root / "Data" / "Terrain");
	for (const auto& entry : fs::directory_iterator(data))
		if (entry.path().filename() != "Terrain")
			fs::create_symlink(entry.path(), root / "Data" / entry.path().filename());
	for (const auto& entry : fs::directory_iterator(data / "Terrain"))
		if (entry.path().filename().string().rfind("Training.ter", 0) != 0)
			fs::create_symlink(entry.path(), root / "Data" / "Terrain" / entry.path().filename());

	PlayfieldContent corridor = MakeFlatPlayfield(kColumns * 5, kRows * 5);
	TerrainItemEntry stored = MapItem(kCorridorX - 60, RowCentre(kStartRow + 2), kCloverType);
	stored.flags = ITEM_FLAGS_INUSE;
	corridor.items = {stored, MapItem(kCorridorX - 40, RowCentre(kStartRow + 1), 8),
		MapItem(kCorridorX, RowCentre(kStartRow), MAP_ITEM_STARTCOORD)};
	for (int row = 0; row < kRows; row++)
		corridor.items.push_back(MapItem(kCorridorX, RowCentre(row), kCloverType));
	WritePlayfieldFile(root / "Data" / "Terrain" / "Training.ter", corridor);
	return root / "verdil";
}

struct ItemEvent
{
	bool add;
	int type, x, z;
	int Row() const { return z / 160; }
};

std::vector<ItemEvent> ParseItemEvents(const std::string& out)
{
	std::vector<ItemEvent> events;
	std::istringstream lines(out);
	std::string line;
	while (std::getline(lines, line)) {
		char verb[16] = {};
		ItemEvent e{};
		if (std::sscanf(line.c_str(), "ITEM %15s %d %d %d", verb, &e.type, &e.x, &e.z) == 4) {
			e.add = std::string(verb) == "add";
			events.push_back(e);
		}
	}
	return events;
}

TEST(ItemWindow, CloversComeAndGoWithTheWindowAlongACorridor)
{
	if (!HaveDisplay())
		GTEST_SKIP() << "no X display (run the tests under xvfb-run)";
	TempFolder install, config;
	const fs::path game = MakeCorridorInstall(install.Path());
	fs::create_directories(config.Path() / "Verdil");
	std::ofstream(config.Path() / "Verdil" / "Prefs", std::ios::binary) << WindowedPrefsFile();

	GameOptions options;
	options.executable = game;
	// 800 units a second: one supertile row a second; back after 8 s, so the way back rescans every strip.
	options.env = {{"XDG_CONFIG_HOME", config.Path().string()}, {"VERDIL_TRACE", "screens,items"},
		{"VERDIL_TEST_DRIVE", "0,800,8"}};
	GameProcess process(options);
	ASSERT_TRUE(process.WaitForWindow(kGameWindowTitle)) << process.Describe();
	ASSERT_TRUE(process.StartLevelWithDebugKey("1")) << process.Describe();

	// The first clover behind the start row goes when the subject is 3 rows on and returns on the way back.
	char back[64];
	std::snprintf(back, sizeof(back), "ITEM add %d %d %d\n", kCloverType, kCorridorX, RowCentre(kStartRow - 6));
	const std::string firstRow = back;
	bool returned = false;
	for (int i = 0; i < 180 && !returned; i++) {
		const std::string out = process.StdoutSoFar();
		const size_t first = out.find(firstRow);
		returned = first != std::string::npos && out.find(firstRow, first + 1) != std::string::npos;
		if (!returned && !process.IsRunning())
			break;
		std::this_thread::sleep_for(500ms);
	}
	const GameResult result = process.CloseWindowAndWait();
	ASSERT_TRUE(returned) << "the first primed clover never came back\n" << result.out << result.err;
	EXPECT_EQ(result.out.find("ALERT"), std::string::npos) << result.out;

	const std::vector<ItemEvent> events = ParseItemEvents(result.out);
	for (const ItemEvent& e : events) {
		EXPECT_EQ(e.type, kCloverType) << "only clovers are made: type 8 never, the stored-present clover never";
		EXPECT_EQ(e.x, kCorridorX);
	}
	const int primed = kWindow + 2;
	ASSERT_GT(events.size(), size_t(primed));

	// Priming: the start window's rows R − 1 … R + W, R = trunc((start z − 4000) / 800) = kStartRow − 5.
	std::vector<int> primedRows;
	for (int i = 0; i < primed; i++) {
		EXPECT_TRUE(events[i].add);
		primedRows.push_back(events[i].Row());
	}
	std::sort(primedRows.begin(), primedRows.end());
	for (int i = 0; i < primed; i++)
		EXPECT_EQ(primedRows[i], kStartRow - 6 + i);
	EXPECT_TRUE(events[primed].add) << "the first step adds before anything leaves";

	// The forward leg lasts until the first add behind the furthest row so far.
	int live = primed, furthest = primedRows.back(), removals = 0;
	size_t i = primed;
	for (; i < events.size(); i++) {
		const ItemEvent& e = events[i];
		if (e.add && e.Row() < furthest)
			break;
		live += e.add ? 1 : -1;
		if (e.add) {
			EXPECT_EQ(e.Row(), furthest + 1) << "rows are added in order, one per step";
			furthest = e.Row();
		} else {
			removals++;
			EXPECT_EQ(live, kWindow + 3) << "event " << i;
		}
	}
	EXPECT_GE(removals, 4) << "the subject moved too little to judge the steady count";

	// Every clover removed on the way forward is made again on the way back.
	std::map<int, int> adds;
	for (const ItemEvent& e : events)
		adds[e.Row()] += e.add ? 1 : 0;
	EXPECT_EQ(adds[kStartRow - 6], 2);
}

}  // namespace
