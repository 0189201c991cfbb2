// Levels won by play (tests/routes/level<N>-win.route): each route completes its level without any cheat,
// the level's items act in the order the route meets them (containers break, the key is picked up before its
// door opens, lady bugs are freed, checkpoints move the restart point, the exit ends the level) and the bonus
// screen counts every lady bug the route freed.
#include "e2e/GameProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

using namespace e2e;

namespace {

// One winning run per level: the test plays the route, then checks the game's stdout against the
// expected events and the lady-bug count.
struct WinningRoute
{
	// Used only to name the instantiated test (Level0 … Level9); the events carry their own level
	// number.
	int level;
	// Handed to LevelRunSkipReason; a non-empty reason skips the case before any game process is
	// started.
	const char* terrainFile;
	// File name under tests/routes of the source tree; the test asserts it exists before running
	// the game.
	const char* route;
	std::vector<const char*> events;  // must appear in this order ("EVENT " + each); others may come between
	int ladyBugs;                     // freed on the way, and counted by the bonus screen
};

// Keeps the test names and failure lines free of the raw bytes of the struct.
void PrintTo(const WinningRoute& win, std::ostream* out)
{
	*out << "level " << win.level << " (" << win.route << ")";
}

// Each entry in events is matched as a substring of the output, so it only has to be a prefix of
// the real line. ladyBugs must equal the number of cage triggers the route produces: level 0 lists
// rescued=1, 2 and 3, so it expects 3, and levels without cages expect 0.
const WinningRoute kWinningRoutes[] = {
	{0, "Training.ter", "level0-win.route",
		{"level-start level=0", "trigger item=container contents=0", "pickup kind=balltime", "trigger item=cage rescued=1",
			"trigger item=container contents=3", "pickup kind=health", "pickup kind=buddy",
			"trigger item=container contents=5", "trigger item=container contents=9", "pickup kind=shield",
			"checkpoint x=8208 z=10560 number=0", "trigger item=cage rescued=2", "trigger item=container contents=4",
			"pickup kind=life", "trigger item=container contents=6", "pickup kind=collectible-a",
			"trigger item=container contents=7", "pickup kind=collectible-b", "trigger item=container contents=8",
			"pickup kind=collectible-c", "trigger item=container contents=1", "pickup kind=key key=0",
			"trigger item=cage rescued=3", "checkpoint x=15168 z=4400 number=1", "trigger item=door key=0",
			"trigger item=container contents=10", "trigger item=exit", "level-complete level=0"},
		3},
	{1, "Lawn.ter", "level1-win.route",
		{"level-start level=1", "trigger item=container contents=0", "pickup kind=balltime",
			"trigger item=container contents=3", "pickup kind=health", "checkpoint x=10928 z=16400 number=1",
			"trigger item=cage rescued=1", "trigger item=container contents=1", "pickup kind=key key=0",
			"trigger item=door key=0", "trigger item=container contents=4", "pickup kind=life",
			"checkpoint x=19168 z=9760 number=2", "pickup kind=buddy", "trigger item=container contents=5",
			"trigger item=container contents=9", "pickup kind=shield", "trigger item=cage rescued=2",
			"trigger item=container contents=10", "trigger item=exit", "level-complete level=1"},
		2},
	{2, "Pond.ter", "level2-win.route",
		{"level-start level=2", "trigger item=container contents=2", "pickup kind=money", "trigger item=container contents=2",
			"pickup kind=money", "trigger item=container contents=2", "pickup kind=money", "trigger item=cage rescued=1",
			"trigger item=container contents=3", "pickup kind=health", "checkpoint x=20478 z=16640 number=0",
			"trigger item=container contents=6", "pickup kind=collectible-a", "trigger item=cage rescued=2",
			"checkpoint x=20158 z=8320 number=1", "trigger item=container contents=4", "pickup kind=life",
			"trigger item=exit", "level-complete level=2"},
		2},
	{3, "Beach.ter", "level3-win.route",
		{"level-start level=3", "trigger item=cage rescued=1", "trigger item=container contents=3", "pickup kind=health",
			"trapped", "trigger item=container contents=0", "pickup kind=balltime", "checkpoint x=9598 z=15680 number=0",
			"trigger item=cage rescued=2", "pickup kind=buddy", "trigger item=container contents=5",
			"checkpoint x=16638 z=10240 number=1", "trigger item=cage rescued=3", "trigger item=container contents=9",
			"pickup kind=shield", "trigger item=exit", "level-complete level=3"},
		3},
	{4, "Flight.ter", "level4-win.route",
		{"level-start level=4", "ride action=mount creature=dragonfly", "ride action=shoot creature=dragonfly",
			"boss kind=nest health=0.9800", "boss kind=nest health=0.0000", "boss kind=nest health=-0.0200",
			"nest-burning", "nest-burnt", "level-complete level=4"},
		0},
	{5, "BeeHive.ter", "level5-win.route",
		{"level-start level=5", "trigger item=detonator number=0", "detonator number=0", "hive-door number=0",
			"trigger item=honeycomb", "trigger item=detonator number=1", "detonator number=1", "hive-door number=1",
			"trigger item=exit", "level-complete level=5"},
		0},
	{6, "QueenBee.ter", "level6-win.route",
		{"level-start level=6", "trigger item=container contents=3", "pickup kind=health",
			"trigger item=container contents=3", "pickup kind=health", "trigger item=container contents=0",
			"pickup kind=balltime", "kill kind=8", "kill kind=8", "queen action=land base=0",
			"boss kind=queen health=6.3", "boss kind=queen health=0.7000006", "boss kind=queen health=5.960464e-07",
			"boss kind=queen health=-0.6999994", "boss kind=queen defeated", "level-complete level=6"},
		0},
	{7, "Night.ter", "level7-win.route",
		{"level-start level=7", "trigger item=container contents=1", "pickup kind=key key=0", "trigger item=door key=0",
			"trigger item=cage rescued=1", "trigger item=container contents=4", "pickup kind=life",
			"trigger item=container contents=0", "pickup kind=balltime", "checkpoint x=6398 z=10240 number=0",
			"trigger item=cage rescued=2", "trigger item=container contents=3", "pickup kind=health",
			"checkpoint x=13438 z=13440 number=1", "trigger item=container contents=7", "pickup kind=collectible-b",
			"trigger item=cage rescued=3", "firefly action=lift", "firefly action=drop", "trigger item=exit",
			"level-complete level=7"},
		3},
	{8, "AntHill.ter", "level8-win.route",
		{"level-start level=8", "grab what=rootswing", "trigger item=container contents=3", "pickup kind=health",
			"valve number=0", "flamejet-out valve=0", "flamejet-out valve=0", "valve number=4", "flamejet-out valve=4",
			"trigger item=container contents=0", "pickup kind=balltime", "trigger item=exit", "level-complete level=8"},
		0},
	{9, "AntKing.ter", "level9-win.route",
		{"level-start level=9", "trigger item=container contents=0", "pickup kind=balltime", "pipe number=0",
			"douse kind=king", "boss kind=king health=4.6000", "boss kind=king health=0.2000", "kill kind=14",
			"level-complete level=9"},
		0},
};

class LevelWin : public testing::TestWithParam<WinningRoute>
{
protected:
	// Becomes XDG_CONFIG_HOME for the game, so each case starts from its own fresh prefs folder.
	TempFolder mConfig;
};

TEST_P(LevelWin, RouteCompletesTheLevelWithoutACheatAndTheBonusCountsTheLadyBugs)
{
	const WinningRoute& win = GetParam();
	// Decided per case from the terrain file, so levels whose data is unavailable are skipped
	// rather than failed.
	const std::string why = LevelRunSkipReason(win.terrainFile);
	if (!why.empty())
		GTEST_SKIP() << why;

	std::filesystem::create_directories(mConfig.Path() / "Verdil");
	// Windowed prefs are written before launch so the game starts from them instead of its
	// defaults.
	std::ofstream(mConfig.Path() / "Verdil" / "Prefs", std::ios::binary) << WindowedPrefsFile();
	const std::filesystem::path route = std::filesystem::path(VERDIL_SOURCE_DIR) / "tests" / "routes" / win.route;
	ASSERT_TRUE(std::filesystem::exists(route)) << route;

	GameOptions options;
	// The route file is passed by absolute path, so the game's working directory does not matter.
	options.args = {"--playroute", route.string(), "--route-draw-every", "4"};
	// The events trace produces the "EVENT …" lines checked below, and the screens trace produces
	// the " bonus" screen announcement.
	options.env = {{"XDG_CONFIG_HOME", mConfig.Path().string()}, {"VERDIL_TRACE", "events,screens"}};
	// Waits up to 300 seconds for the game to exit by itself, since the route has to finish the
	// level.
	const GameResult result = RunGame(options, 300s);

	// Asserted first: if the game did not exit cleanly, none of the output checks below mean
	// anything.
	ASSERT_EQ(result.exitCode, 0) << Tail(result.out) << result.err;
	EXPECT_NE(result.out.find("ROUTE ok\n"), std::string::npos);
	EXPECT_EQ(result.out.find("ALERT"), std::string::npos) << Tail(result.out);
	// Any cheat event fails the case, so a route cannot reach the exit by a shortcut.
	EXPECT_EQ(result.out.find("EVENT cheat "), std::string::npos) << "the route used a cheat";

	// Each search resumes at the previous match's position. The listed events must therefore
	// appear in that order, with any other output allowed between them.
	size_t at = 0;
	for (const char* event : win.events)
	{
		at = result.out.find(std::string("EVENT ") + event, at);
		ASSERT_NE(at, std::string::npos) << "missing, or out of order: " << event << "\n" << Tail(result.out);
	}
	// Counted over the whole output, not only within the matched sequence. The trailing space
	// makes the pattern match only cage triggers.
	EXPECT_EQ(CountOf(result.out, "EVENT trigger item=cage "), size_t(win.ladyBugs));

	// The bonus screen comes after the completion and shows the lady bugs freed on the level.
	const size_t bonus = result.out.find("EVENT bonus ", at);
	// The search starts at the last matched event, which is the level-complete line, so a bonus
	// line printed before completion does not count.
	ASSERT_NE(bonus, std::string::npos) << "no bonus screen after the level was completed";
	// For level 0 this is "EVENT bonus ladybugs=3 points="; only this prefix is compared, so the
	// points value itself is not checked.
	const std::string expected = "EVENT bonus ladybugs=" + std::to_string(win.ladyBugs) + " points=";
	EXPECT_EQ(result.out.compare(bonus, expected.size(), expected), 0) << result.out.substr(bonus, 80);
	// Screen announcements end in " <name>\n", so this confirms the bonus screen itself was shown
	// after completion.
	EXPECT_NE(result.out.find(" bonus\n", at), std::string::npos) << "the bonus screen never came up";
}

// The name comes from the level field, giving Level0 … Level9.
INSTANTIATE_TEST_SUITE_P(Levels, LevelWin, testing::ValuesIn(kWinningRoutes),
	[](const testing::TestParamInfo<WinningRoute>& info) { return "Level" + std::to_string(info.param.level); });

}  // namespace
