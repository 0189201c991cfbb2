// Every level started with its debug key ("1" … "9", "0" → levels 0 … 9), in one game run per level:
// - it loads with a clean standard error and no alert, and the statistics overlay counts the supertiles of
//   a full window (100 on lawn and forest levels, 64 on the others);
// - the screen shows lit, textured ground rather than a flat colour;
// - objects are made for the scenery items around the start point;
// - swivelling left and right ("," and ".") and zooming out ("1") and in ("2") keeps the camera at least 60
//   above the floor, and the zoom reaches both of its limits.
//
// One run checks all of it because starting a level under a software renderer is the slow part of every
// end-to-end test. The game reports on stdout: screens, the overlay's tiles line, items made and removed,
// and the camera every level frame (VERDIL_TRACE).
#include "e2e/GameProcess.h"
#include "System/GameVersion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace e2e;

namespace {

struct LevelCase
{
	const char* key;
	const char* name;
	const char* terrainFile;
	const char* tilesLine;
	std::vector<int> sceneryTypes;   // scenery item types of which some lie within the first window; empty:
	                                 // the level's few stones are all further in (only a clean start is checked)
};

const LevelCase kStartCases[] = {
	{"1", "Training", "Training.ter", "STATS tiles: 100/100\n", {4, 5, 6, 7, 10, 11, 12, 13, 60}},
	{"2", "Lawn", "Lawn.ter", "STATS tiles: 100/100\n", {4, 5, 6, 7, 10, 11, 12, 13, 60}},
	{"3", "Pond", "Pond.ter", "STATS tiles: 64/64\n", {13, 19, 20, 21, 22, 23, 24, 34}},
	{"4", "Forest", "Beach.ter", "STATS tiles: 100/100\n", {4, 6, 17, 41, 61}},
	{"5", "Hive Attack", "Flight.ter", "STATS tiles: 100/100\n", {4, 6, 17, 41, 61}},
	{"6", "Bee Hive", "BeeHive.ter", "STATS tiles: 64/64\n", {}},
	{"7", "Queen Bee", "QueenBee.ter", "STATS tiles: 64/64\n", {}},
	{"8", "Night Attack", "Night.ter", "STATS tiles: 64/64\n", {4, 6, 13}},
	{"9", "Ant Hill", "AntHill.ter", "STATS tiles: 64/64\n", {13}},
	{"0", "Ant King", "AntKing.ter", "STATS tiles: 64/64\n", {}},
};

// Test names and failure messages show the level's name rather than the record's bytes.
void PrintTo(const LevelCase& level, std::ostream* out) { *out << level.name; }

// Standard error without SDL's own log lines: start-up asks SDL for verbose logging, so its device
// discovery chatter ("DEBUG: …", "VERBOSE: …", "INFO: …") is expected there; anything else is the game's.
std::string GameMessages(const std::string& err)
{
	std::string kept;
	std::istringstream in(err);
	std::string line;
	while (std::getline(in, line))
		if (!line.empty() && line.rfind("DEBUG: ", 0) != 0 && line.rfind("VERBOSE: ", 0) != 0 &&
			line.rfind("INFO: ", 0) != 0)
			kept += line + "\n";
	return kept;
}

// Distinct colours (quantised to 5 bits per channel) and the mean brightness of a region.
struct RegionStats
{
	size_t distinctColours;
	double meanBrightness;
};

RegionStats Measure(const std::vector<uint8_t>& rgb, int width, int x0, int y0, int x1, int y1)
{
	std::set<int> colours;
	double sum = 0;
	int n = 0;
	for (int y = y0; y < y1; y++)
		for (int x = x0; x < x1; x++) {
			const uint8_t* p = &rgb[((size_t) y * width + x) * 3];
			colours.insert(((p[0] >> 3) << 10) | ((p[1] >> 3) << 5) | (p[2] >> 3));
			sum += (p[0] + p[1] + p[2]) / 3.0;
			n++;
		}
	return {colours.size(), n ? sum / n : 0};
}

// The item types of every "ITEM add <type> <x> <z>" line.
std::multiset<int> AddedItemTypes(const std::string& out)
{
	std::multiset<int> types;
	std::istringstream lines(out);
	std::string line;
	while (std::getline(lines, line))
		if (line.rfind("ITEM add ", 0) == 0)
			types.insert(std::atoi(line.c_str() + 9));
	return types;
}

struct CameraLine
{
	int frame;
	float x, y, z, tx, ty, tz, zoom, floor;
};

std::vector<CameraLine> ParseCameraLines(const std::string& out)
{
	std::vector<CameraLine> lines;
	std::istringstream in(out);
	std::string line;
	while (std::getline(in, line)) {
		CameraLine c{};
		if (std::sscanf(line.c_str(), "CAMERA %d pos %f %f %f target %f %f %f zoom %f floor %f", &c.frame, &c.x, &c.y,
				&c.z, &c.tx, &c.ty, &c.tz, &c.zoom, &c.floor) == 9)
			lines.push_back(c);
	}
	return lines;
}

class LevelStart : public testing::TestWithParam<LevelCase>
{
protected:
	void SetUp() override
	{
		const std::string why = LevelRunSkipReason(GetParam().terrainFile);
		if (!why.empty())
			GTEST_SKIP() << why;
	}
};

TEST_P(LevelStart, LoadsCleanlyShowsGroundAndSceneryAndTheCameraStaysAboveTheFloor)
{
	const LevelCase& level = GetParam();
	TempFolder config;
	std::filesystem::create_directories(config.Path() / "Verdil");
	std::ofstream(config.Path() / "Verdil" / "Prefs", std::ios::binary) << WindowedPrefsFile();

	GameOptions options;
	options.args = {"--stats"};
	options.env = {{"XDG_CONFIG_HOME", config.Path().string()}, {"VERDIL_TRACE", "screens,stats,items,camera"}};
	GameProcess game(options);
	ASSERT_TRUE(game.WaitForWindow(kGameWindowTitle)) << game.Describe();

	// The key is read once the version screen is left: hold it from there until the level's intro.
	ASSERT_TRUE(game.StartLevelWithDebugKey(level.key)) << game.Describe();
	ASSERT_TRUE(game.WaitForOutput(level.tilesLine, 120s)) << level.name << ": " << game.StdoutSoFar() << game.Describe();
	std::this_thread::sleep_for(2s);   // the fade-in
	ASSERT_TRUE(game.IsRunning()) << game.Describe();

	// The lower middle of the window looks at the ground just ahead of the start point.
	const Screenshot screen = game.CaptureWindow();
	ASSERT_FALSE(screen.rgb.empty());
	const RegionStats ground = Measure(screen.rgb, screen.width, screen.width / 4, screen.height * 11 / 20,
		screen.width * 3 / 4, screen.height * 17 / 20);
	EXPECT_GE(ground.distinctColours, 24u) << level.name << ": the ground looks like a flat colour";
	EXPECT_GT(ground.meanBrightness, 12.0) << level.name << ": the ground is unlit";

	// Swivel both ways, then zoom out to the far limit and in to the near one (1.5 s and 3.25 s of game time
	// at 200 units/s), holding each zoom key until the trace shows the limit.
	game.PressKey("comma", 1200ms);
	game.PressKey("period", 1200ms);
	game.KeyDown("1");
	const bool far = game.WaitForOutput(" zoom 800.0 ", 15s);
	game.KeyUp("1");
	game.KeyDown("2");
	const bool near = game.WaitForOutput(" zoom 150.0 ", 20s);
	game.KeyUp("2");
	EXPECT_TRUE(far && near) << level.name << ": the zoom did not reach its limits";
	std::this_thread::sleep_for(300ms);
	ASSERT_TRUE(game.IsRunning()) << game.Describe();

	const GameResult result = game.CloseWindowAndWait();
	EXPECT_EQ(result.exitCode, 0) << result.err;
	EXPECT_EQ(GameMessages(result.err), "") << level.name;
	EXPECT_EQ(result.out.find("FATAL"), std::string::npos) << result.out.substr(0, 4000);
	EXPECT_EQ(result.out.find("ALERT"), std::string::npos) << level.name << ": " << result.out.substr(0, 4000);

	const std::multiset<int> added = AddedItemTypes(result.out);
	size_t scenery = 0;
	for (int type : level.sceneryTypes)
		scenery += added.count(type);
	if (!level.sceneryTypes.empty()) {
		EXPECT_GT(scenery, 0u) << level.name << ": no scenery object was made near the start";
	}

	const std::vector<CameraLine> lines = ParseCameraLines(result.out);
	ASSERT_GT(lines.size(), 60u) << level.name;
	float lowest = 1e9f, nearest = 1e9f, farthest = 0, turned = 0;
	for (size_t i = 0; i < lines.size(); i++) {
		const CameraLine& c = lines[i];
		lowest = std::min(lowest, c.y - c.floor);
		nearest = std::min(nearest, c.zoom);
		farthest = std::max(farthest, c.zoom);
		if (i > 0)
			turned = std::max(turned, std::fabs(std::atan2(c.x - c.tx, c.z - c.tz) -
				std::atan2(lines[0].x - lines[0].tx, lines[0].z - lines[0].tz)));
	}
	EXPECT_GE(lowest, 60.0f - 0.2f) << level.name << ": the camera went below the floor + 60";
	EXPECT_FLOAT_EQ(farthest, 800.0f) << level.name;
	EXPECT_FLOAT_EQ(nearest, 150.0f) << level.name;
	EXPECT_GT(turned, 0.5f) << level.name << ": the swivel keys did not turn the camera";
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, LevelStart, testing::ValuesIn(kStartCases),
	[](const testing::TestParamInfo<LevelCase>& info) {
		std::string name = info.param.terrainFile;
		return name.substr(0, name.find('.'));
	});

}  // namespace
