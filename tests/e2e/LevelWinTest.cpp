// Levels won by a scripted route without any cheat (tests/routes/level<N>-win.route): the route succeeds, no
// cheat key acts, no alert comes up, the level's events come in the order a player meets them (containers
// broken, key taken, door opened, lady bugs freed, checkpoints, the exit), and the level completes into the
// bonus screen with every freed lady bug counted.
#include "e2e/GameProcess.h"

#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

using namespace e2e;

namespace {

struct WinningRoute
{
	int level;
	const char* terrainFile;
	const char* route;
	int ladyBugs;                        // cages the route opens
	std::vector<const char*> events;     // "EVENT ..." line prefixes, in the order they must come
};

void PrintTo(const WinningRoute& row, std::ostream* out)
{
	*out << "level " << row.level;
}

const WinningRoute kRoutes[] = {
	{1, "Lawn.ter", "level1-win.route", 2,
		{"level-start level=1", "trigger item=container contents=0", "pickup kind=balltime",
			"trigger item=container contents=3", "pickup kind=health", "checkpoint x=10928 z=16400 number=1",
			"trigger item=cage rescued=1", "trigger item=container contents=1", "pickup kind=key key=0",
			"trigger item=door key=0", "trigger item=container contents=4", "pickup kind=life",
			"checkpoint x=19168 z=9760 number=2", "pickup kind=buddy", "trigger item=container contents=5",
			"trigger item=container contents=9", "pickup kind=shield", "trigger item=cage rescued=2",
			"trigger item=container contents=10", "trigger item=exit", "level-complete level=1"}},
};

std::vector<std::string> EventLines(const std::string& out)
{
	std::vector<std::string> lines;
	std::istringstream in(out);
	std::string line;
	while (std::getline(in, line))
		if (line.rfind("EVENT ", 0) == 0)
			lines.push_back(line.substr(6));
	return lines;
}

std::string Tail(const std::string& out)
{
	return out.size() > 3000 ? out.substr(out.size() - 3000) : out;
}

class LevelWin : public testing::TestWithParam<WinningRoute>
{
protected:
	TempFolder mConfig;
};

TEST_P(LevelWin, RouteWinsTheLevelWithoutCheatsInOrder)
{
	const WinningRoute& row = GetParam();
	const std::string why = LevelRunSkipReason(row.terrainFile);
	if (!why.empty())
		GTEST_SKIP() << why;

	std::filesystem::create_directories(mConfig.Path() / "Verdil");
	std::ofstream(mConfig.Path() / "Verdil" / "Prefs", std::ios::binary) << WindowedPrefsFile();
	const std::filesystem::path route = std::filesystem::path(VERDIL_SOURCE_DIR) / "tests" / "routes" / row.route;
	ASSERT_TRUE(std::filesystem::exists(route)) << route;

	GameOptions options;
	options.args = {"--playroute", route.string(), "--route-draw-every", "4"};
	options.env = {{"XDG_CONFIG_HOME", mConfig.Path().string()}, {"VERDIL_TRACE", "events,screens"}};
	const GameResult result = RunGame(options, 300s);

	ASSERT_EQ(result.exitCode, 0) << Tail(result.out) << result.err;
	EXPECT_NE(result.out.find("ROUTE ok\n"), std::string::npos);
	EXPECT_EQ(result.out.find("EVENT cheat"), std::string::npos) << "a winning route may not use a cheat";
	EXPECT_EQ(result.out.find("ALERT"), std::string::npos) << Tail(result.out);
	EXPECT_EQ(result.out.find("FATAL"), std::string::npos) << Tail(result.out);

	// The wanted events in order; others may come between them.
	const std::vector<std::string> events = EventLines(result.out);
	size_t next = 0;
	for (const char* wanted : row.events)
	{
		while (next < events.size() && events[next].rfind(wanted, 0) != 0)
			next++;
		ASSERT_LT(next, events.size()) << "no \"" << wanted << "\" in order; events:\n" << Tail(result.out);
		next++;
	}

	// Every opened cage counted once, and the bonus screen after the completion.
	int cages = 0;
	for (const std::string& e : events)
	{
		if (e.rfind("trigger item=cage ", 0) == 0)
		{
			cages++;
			EXPECT_EQ(e.rfind("trigger item=cage rescued=" + std::to_string(cages) + " ", 0), 0u) << e;
		}
	}
	EXPECT_EQ(cages, row.ladyBugs);
	const size_t complete = result.out.find("EVENT level-complete level=" + std::to_string(row.level));
	ASSERT_NE(complete, std::string::npos);
	EXPECT_NE(result.out.find(" bonus\n", complete), std::string::npos) << "no bonus screen after the level";
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelWin, testing::ValuesIn(kRoutes),
	[](const testing::TestParamInfo<WinningRoute>& info) { return "Level" + std::to_string(info.param.level); });

}  // namespace
