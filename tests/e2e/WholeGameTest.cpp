// The whole game in one run: a route chooses New Game in the main menu, then plays each level's own win route
// (tests/routes/level<N>-win.route) one after the other in the one level sequence that the menu started, the
// player info carried from level to level as the game carries it; between levels it lets the bonus screen count,
// answers "Don't save yet" and skips the next intro. After the last level come the win screen and the high-score
// name entry. Each level route keeps its own expectations, so a level that plays differently after the levels
// before it than alone fails at its own line.
//
// While some levels have no win route yet, the whole run is skipped (naming the missing routes) and the levels
// that do have one from level 0 on are played as the start of a game; that game then ends from the pause menu
// at the first level without a route, and the lose screen leads to the same name entry.
#include "e2e/GameProcess.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace e2e;

namespace {

constexpr int kNumLevels = 10;

struct LevelRoute
{
	const char* terrainFile;
	const char* route;   // in tests/routes
};

// Every level in the game's order. A level whose route file does not exist yet is reported as missing.
const LevelRoute kLevelRoutes[kNumLevels] = {
	{"Training.ter", "level0-win.route"}, {"Lawn.ter", "level1-win.route"},    {"Pond.ter", "level2-win.route"},
	{"Beach.ter", "level3-win.route"},    {"Flight.ter", "level4-win.route"},  {"BeeHive.ter", "level5-win.route"},
	{"QueenBee.ter", "level6-win.route"}, {"Night.ter", "level7-win.route"},   {"AntHill.ter", "level8-win.route"},
	{"AntKing.ter", "level9-win.route"},
};

constexpr char kPlayerName[] = "WHOLEGAME";
constexpr int kHighScoreEntrySize = 16;
constexpr int kHighScoreNameLength = 11;

std::filesystem::path RoutePath(int level)
{
	return std::filesystem::path(VERDIL_SOURCE_DIR) / "tests" / "routes" / kLevelRoutes[level].route;
}

// The levels from 0 on that have a win route, up to the first that has none.
int LevelsWithRoutes()
{
	int n = 0;
	while (n < kNumLevels && std::filesystem::exists(RoutePath(n)))
		n++;
	return n;
}

std::string MissingRoutes()
{
	std::string missing;
	for (int level = 0; level < kNumLevels; level++)
		if (!std::filesystem::exists(RoutePath(level)))
			missing += std::string(missing.empty() ? "" : ", ") + kLevelRoutes[level].route;
	return missing;
}

// The points of every bonus screen of the run (each "EVENT bonus ... points=<n>" line).
int64_t BonusPoints(const std::string& out)
{
	int64_t sum = 0;
	for (size_t at = out.find("EVENT bonus "); at != std::string::npos; at = out.find("EVENT bonus ", at + 1))
	{
		const size_t points = out.find(" points=", at);
		if (points != std::string::npos && points < out.find('\n', at))
			sum += std::stoll(out.substr(points + 8));
	}
	return sum;
}

class WholeGame : public testing::Test
{
protected:
	TempFolder mConfig;
	TempFolder mRoutes;

	// Writes the run's route (new game, the level routes, then `ending`) and plays it.
	GameResult Play(int numLevels, const std::string& ending, std::chrono::seconds timeout)
	{
		std::filesystem::create_directories(mConfig.Path() / "Verdil");
		std::ofstream(mConfig.Path() / "Verdil" / "Prefs", std::ios::binary) << WindowedPrefsFile();

		std::string text = "# A game from the main menu's New Game, level after level.\nnew-game\n";
		for (int level = 0; level < numLevels; level++)
			text += "include " + RoutePath(level).string() + "\n";
		text += ending;
		const std::filesystem::path route = mRoutes.Path() / "whole-game.route";
		std::ofstream(route) << text;

		GameOptions options;
		options.args = {"--playroute", route.string(), "--route-draw-every", "4"};
		options.env = {{"XDG_CONFIG_HOME", mConfig.Path().string()}, {"VERDIL_TRACE", "events,screens"}};
		return RunGame(options, timeout);
	}

	// What every run must show: the route ended well without a cheat, an alert or a save; one main menu, then
	// the levels in order, each completed and counted on its bonus screen, with the save question after every
	// level but the last of the game.
	void ExpectLevelsPlayedInOneSequence(const GameResult& result, int numLevels)
	{
		ASSERT_EQ(result.exitCode, 0) << Tail(result.out, 4000) << result.err;
		EXPECT_NE(result.out.find("ROUTE ok\n"), std::string::npos);
		EXPECT_EQ(result.out.find("ALERT"), std::string::npos) << Tail(result.out, 4000);
		EXPECT_EQ(result.out.find("FATAL"), std::string::npos) << Tail(result.out, 4000);
		EXPECT_EQ(result.out.find("EVENT cheat "), std::string::npos) << "the run used a cheat";

		size_t at = result.out.find(" main-menu\n");
		ASSERT_NE(at, std::string::npos) << "the game did not start from the main menu";
		EXPECT_EQ(CountOf(result.out, " main-menu\n"), 1u);
		for (int level = 0; level < numLevels; level++)
		{
			const std::string n = std::to_string(level);
			for (const std::string& line : {"EVENT level-start level=" + n + "\n", "EVENT level-complete level=" + n + "\n",
					 std::string("EVENT bonus ladybugs=")})
			{
				at = result.out.find(line, at);
				ASSERT_NE(at, std::string::npos) << "level " << level << ": missing, or out of order: " << line
												 << Tail(result.out, 4000);
			}
			if (level < kNumLevels - 1)
			{
				at = result.out.find(" save-question\n", at);
				ASSERT_NE(at, std::string::npos) << "no save question after level " << level;
			}
		}
		EXPECT_EQ(CountOf(result.out, "EVENT level-complete "), size_t(numLevels));
		EXPECT_EQ(CountOf(result.out, " save-question\n"), size_t(numLevels < kNumLevels ? numLevels : kNumLevels - 1));
		for (const char* slot : {"SaveA", "SaveB", "SaveC"})
			EXPECT_FALSE(std::filesystem::exists(mConfig.Path() / "Verdil" / slot)) << "\"Don't save yet\" saved " << slot;
	}

	// The name typed in the entry heads the high-score table with the game's final score, which holds at least
	// every bonus the run was paid.
	void ExpectNameAtTheTopOfTheHighScores(const GameResult& result)
	{
		const size_t entry = result.out.find(" name-entry\n");
		ASSERT_NE(entry, std::string::npos) << "no high-score name entry" << Tail(result.out, 4000);
		EXPECT_NE(result.out.find(" high-scores\n", entry), std::string::npos);

		std::ifstream file(mConfig.Path() / "Verdil" / "HighScores", std::ios::binary);
		const std::vector<char> table{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
		ASSERT_EQ(table.size(), size_t(10 * kHighScoreEntrySize));
		std::string name(kPlayerName);
		name.resize(kHighScoreNameLength, ' ');
		EXPECT_EQ(std::string(table.data(), kHighScoreNameLength), name);
		uint32_t score = 0;
		for (int i = 3; i >= 0; i--)
			score = score << 8 | uint8_t(table[size_t(12 + i)]);
		EXPECT_GT(score, 0u);
		EXPECT_GE(int64_t(score), BonusPoints(result.out));
		EXPECT_EQ(std::string(table.data() + kHighScoreEntrySize, kHighScoreNameLength), std::string(kHighScoreNameLength, ' '))
			<< "a blank table gets one entry";
	}
};

// The name entry after the end of a game, then the high-score table.
std::string EnterNameEnding()
{
	return std::string("expect-screen name-entry 60\nwait 0.2\ntype ") + kPlayerName
		+ "\npress confirm\nexpect-screen high-scores 10\nend\n";
}

TEST_F(WholeGame, FromNewGameThroughEveryLevelToTheWinScreenAndTheHighScores)
{
	for (const LevelRoute& level : kLevelRoutes)
		if (const std::string why = LevelRunSkipReason(level.terrainFile); !why.empty())
			GTEST_SKIP() << why;
	if (LevelsWithRoutes() < kNumLevels)
		GTEST_SKIP() << "the whole game needs a win route for every level; missing: " << MissingRoutes();

	const GameResult result = Play(kNumLevels,
		"expect-screen win 60\nwait 1\npress skip\n" + EnterNameEnding(), std::chrono::seconds(3400));
	ExpectLevelsPlayedInOneSequence(result, kNumLevels);
	const size_t won = result.out.find(" win\n", result.out.find("EVENT level-complete level=9\n"));
	EXPECT_NE(won, std::string::npos) << "no win screen after the last level";
	EXPECT_EQ(result.out.find(" lose\n"), std::string::npos);
	ExpectNameAtTheTopOfTheHighScores(result);
}

TEST_F(WholeGame, TheLevelsWithWinRoutesPlayedInARowFromNewGameThenTheGameEndsFromThePauseMenu)
{
	const int numLevels = LevelsWithRoutes();
	if (numLevels == kNumLevels)
		GTEST_SKIP() << "every level has its win route: the whole-game run plays them all";
	if (numLevels == 0)
		GTEST_SKIP() << "level 0 has no win route yet";
	for (int level = 0; level <= numLevels; level++)
		if (const std::string why = LevelRunSkipReason(kLevelRoutes[level].terrainFile); !why.empty())
			GTEST_SKIP() << why;

	// The sequence goes on to the first level without a route by itself; there the game is ended from the
	// pause menu ("End game", one below "Resume"), which leads to the lose screen and then the name entry.
	const std::string next = std::to_string(numLevels);
	const GameResult result = Play(numLevels,
		"level " + next + "\nwait 0.5\npress pause\nwait 0.3\npress backward\nwait 0.1\npress confirm\n"
			"expect-screen lose 30\nwait 1\npress skip\n" + EnterNameEnding(),
		std::chrono::seconds(1800));
	ExpectLevelsPlayedInOneSequence(result, numLevels);
	EXPECT_NE(result.out.find("EVENT level-start level=" + next + "\n"), std::string::npos);
	EXPECT_EQ(result.out.find(" win\n"), std::string::npos);
	ExpectNameAtTheTopOfTheHighScores(result);
}

}  // namespace
