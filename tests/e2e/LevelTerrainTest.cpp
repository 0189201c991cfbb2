// Every level started with its debug key ("1" … "9", "0" → levels 0 … 9) loads its playfield with a clean
// standard error, the statistics overlay counts the supertiles of a full window (100 on lawn and forest
// levels, 64 on the others) and the screen shows lit, textured ground rather than a flat colour.
//
// The game prints the overlay's tiles line on stdout (VERDIL_TRACE_STATS) and announces screens
// (VERDIL_TRACE_SCREENS); the ground is judged from a screenshot of the lower middle of the window.
#include "e2e/GameProcess.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <thread>

using namespace e2e;

namespace {

constexpr const char* kWindowTitle = "Verdil 1.3.4";

struct LevelCase
{
	const char* key;
	const char* name;
	const char* terrainFile;
	const char* tilesLine;
};

const LevelCase kLevels[] = {
	{"1", "Training", "Training.ter", "STATS tiles: 100/100\n"},
	{"2", "Lawn", "Lawn.ter", "STATS tiles: 100/100\n"},
	{"3", "Pond", "Pond.ter", "STATS tiles: 64/64\n"},
	{"4", "Forest", "Beach.ter", "STATS tiles: 100/100\n"},
	{"5", "Hive Attack", "Flight.ter", "STATS tiles: 100/100\n"},
	{"6", "Bee Hive", "BeeHive.ter", "STATS tiles: 64/64\n"},
	{"7", "Queen Bee", "QueenBee.ter", "STATS tiles: 64/64\n"},
	{"8", "Night Attack", "Night.ter", "STATS tiles: 64/64\n"},
	{"9", "Ant Hill", "AntHill.ter", "STATS tiles: 64/64\n"},
	{"0", "Ant King", "AntKing.ter", "STATS tiles: 64/64\n"},
};

class LevelTerrain : public testing::TestWithParam<LevelCase>
{
protected:
	void SetUp() override
	{
		const std::string why = LevelRunSkipReason(GetParam().terrainFile);
		if (!why.empty())
			GTEST_SKIP() << why;
	}
};

// Standard error without SDL's own log lines: start-up asks SDL for verbose logging, so its device
// discovery chatter ("DEBUG: …", "VERBOSE: …", "INFO: …") is expected there; anything else is the game's.
std::string GameMessages(const std::string& err)
{
	std::string kept;
	size_t at = 0;
	while (at < err.size())
	{
		size_t end = err.find('\n', at);
		if (end == std::string::npos)
			end = err.size();
		const std::string line = err.substr(at, end - at);
		if (!line.empty() && line.rfind("DEBUG: ", 0) != 0 && line.rfind("VERBOSE: ", 0) != 0 && line.rfind("INFO: ", 0) != 0)
			kept += line + "\n";
		at = end + 1;
	}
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

TEST_P(LevelTerrain, LoadsCleanlyWithAFullWindowOfLitTexturedGround)
{
	const LevelCase& level = GetParam();
	TempFolder config;
	std::filesystem::create_directories(config.Path() / "Verdil");
	std::ofstream(config.Path() / "Verdil" / "Prefs", std::ios::binary) << WindowedPrefsFile();

	GameOptions options;
	options.args = {"--stats"};
	options.env = {{"XDG_CONFIG_HOME", config.Path().string()}, {"VERDIL_TRACE_SCREENS", "1"},
		{"VERDIL_TRACE_STATS", "1"}};
	GameProcess game(options);
	ASSERT_TRUE(game.WaitForWindow(kWindowTitle)) << game.Describe();

	// The key is read once the version screen is left: hold it from there until the level's intro.
	ASSERT_TRUE(game.StartLevelWithDebugKey(level.key)) << game.Describe();

	ASSERT_TRUE(game.WaitForOutput(level.tilesLine, 120s)) << level.name << ": " << game.StdoutSoFar() << game.Describe();
	std::this_thread::sleep_for(2s);   // the fade-in
	ASSERT_TRUE(game.IsRunning()) << game.Describe();

	const Screenshot screen = game.CaptureWindow();
	ASSERT_FALSE(screen.rgb.empty());
	const std::vector<uint8_t>& shot = screen.rgb;
	const int width = screen.width, height = screen.height;
	// The lower middle of the window looks at the ground just ahead of the start point.
	const RegionStats ground = Measure(shot, width, width / 4, height * 11 / 20, width * 3 / 4, height * 17 / 20);
	EXPECT_GE(ground.distinctColours, 24u) << level.name << ": the ground looks like a flat colour";
	EXPECT_GT(ground.meanBrightness, 12.0) << level.name << ": the ground is unlit";

	const GameResult result = game.CloseWindowAndWait();
	EXPECT_EQ(result.exitCode, 0) << result.err;
	EXPECT_EQ(GameMessages(result.err), "") << level.name;
	EXPECT_EQ(result.out.find("FATAL"), std::string::npos) << result.out;
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, LevelTerrain, testing::ValuesIn(kLevels),
	[](const testing::TestParamInfo<LevelCase>& info) {
		std::string name = info.param.terrainFile;
		return name.substr(0, name.find('.'));
	});

}  // namespace
