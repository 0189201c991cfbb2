// Every level, started with its debug key, makes objects for the scenery items around its start point (read
// from the "items" trace channel) without any alert. (Seeing the scenery in a screenshot needs a camera that
// looks at it: near the start the level designs keep the way clear.)
#include "e2e/GameProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace e2e;

namespace {

constexpr const char* kWindowTitle = "Verdil 1.3.4";

struct LevelScenery
{
	const char* key;
	const char* terrainFile;
	const char* tilesLine;
	std::vector<int> sceneryTypes;   // scenery item types of which some lie within the first window; empty:
	                                 // the level's few stones are all further in (only a clean start is checked)
};

const LevelScenery kLevels[] = {
	{"1", "Training.ter", "STATS tiles: 100/100\n", {4, 5, 6, 7, 10, 11, 12, 13, 60}},
	{"2", "Lawn.ter", "STATS tiles: 100/100\n", {4, 5, 6, 7, 10, 11, 12, 13, 60}},
	{"3", "Pond.ter", "STATS tiles: 64/64\n", {13, 19, 20, 21, 22, 23, 24, 34}},
	{"4", "Beach.ter", "STATS tiles: 100/100\n", {4, 6, 17, 41, 61}},
	{"5", "Flight.ter", "STATS tiles: 100/100\n", {4, 6, 17, 41, 61}},
	{"6", "BeeHive.ter", "STATS tiles: 64/64\n", {}},
	{"7", "QueenBee.ter", "STATS tiles: 64/64\n", {}},
	{"8", "Night.ter", "STATS tiles: 64/64\n", {4, 6, 13}},
	{"9", "AntHill.ter", "STATS tiles: 64/64\n", {13}},
	{"0", "AntKing.ter", "STATS tiles: 64/64\n", {}},
};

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

class Scenery : public testing::TestWithParam<LevelScenery>
{
protected:
	void SetUp() override
	{
		const std::string why = LevelRunSkipReason(GetParam().terrainFile);
		if (!why.empty())
			GTEST_SKIP() << why;
	}

	// Starts the level and waits until its first terrain window is built.
	void StartLevel(GameProcess& game)
	{
		const LevelScenery& level = GetParam();
		ASSERT_TRUE(game.WaitForWindow(kWindowTitle)) << game.Describe();
		ASSERT_TRUE(game.StartLevelWithDebugKey(level.key)) << game.Describe();
		ASSERT_TRUE(game.WaitForOutput(level.tilesLine, 120s)) << game.StdoutSoFar() << game.Describe();
		std::this_thread::sleep_for(2s);   // the fade-in
		ASSERT_TRUE(game.IsRunning()) << game.Describe();
	}

	TempFolder config;
};

TEST_P(Scenery, ObjectsAreMadeForTheScenerySurroundingTheStart)
{
	const LevelScenery& level = GetParam();
	std::filesystem::create_directories(config.Path() / "Verdil");
	std::ofstream(config.Path() / "Verdil" / "Prefs", std::ios::binary) << WindowedPrefsFile();
	GameOptions options;
	options.args = {"--stats"};
	options.env = {{"XDG_CONFIG_HOME", config.Path().string()}, {"VERDIL_TRACE", "screens,stats,items"}};
	GameProcess game(options);
	StartLevel(game);
	if (HasFatalFailure())
		return;

	const GameResult result = game.CloseWindowAndWait();
	EXPECT_EQ(result.exitCode, 0) << result.err;
	EXPECT_EQ(result.out.find("FATAL"), std::string::npos) << result.out;
	const std::multiset<int> added = AddedItemTypes(result.out);
	size_t scenery = 0;
	for (int type : level.sceneryTypes)
		scenery += added.count(type);
	if (!level.sceneryTypes.empty()) {
		EXPECT_GT(scenery, 0u) << level.terrainFile << ": no scenery object was made near the start";
	}
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, Scenery, testing::ValuesIn(kLevels),
	[](const testing::TestParamInfo<LevelScenery>& info) {
		std::string name = info.param.terrainFile;
		return name.substr(0, name.find('.'));
	});

}  // namespace
