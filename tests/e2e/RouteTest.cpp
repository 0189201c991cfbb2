// Routes played by the real game (`verdil --playroute FILE`): the level-0 route plays the player's moves and
// life cycle into the bonus screen, the same way on every run; a route with a broken line, and one whose
// expectation never comes true, fail with their line numbers.
#include "e2e/GameProcess.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace e2e;

namespace {

std::filesystem::path RoutePath(const char* name)
{
	return std::filesystem::path(VERDIL_SOURCE_DIR) / "tests" / "routes" / name;
}

class Routes : public testing::Test
{
protected:
	void SetUp() override
	{
		std::filesystem::create_directories(mConfig.Path() / "Verdil");
		std::ofstream(mConfig.Path() / "Verdil" / "Prefs", std::ios::binary) << WindowedPrefsFile();
	}

	GameResult Play(const std::filesystem::path& route, const char* drawEvery = "1", std::chrono::seconds timeout = 240s)
	{
		GameOptions options;
		options.args = {"--playroute", route.string(), "--route-draw-every", drawEvery};
		options.env = {{"XDG_CONFIG_HOME", mConfig.Path().string()}, {"VERDIL_TRACE", "screens,events,camera,player"}};
		return RunGame(options, timeout);
	}

	std::filesystem::path WriteRoute(const std::string& text)
	{
		const std::filesystem::path path = mConfig.Path() / "test.route";
		std::ofstream(path) << text;
		return path;
	}

	TempFolder mConfig;
};

// The lines that must repeat exactly from run to run.
std::vector<std::string> StateLines(const std::string& out)
{
	std::vector<std::string> lines;
	std::istringstream in(out);
	std::string line;
	while (std::getline(in, line))
		if (line.rfind("CAMERA ", 0) == 0 || line.rfind("PLAYER ", 0) == 0 || line.rfind("EVENT ", 0) == 0)
			lines.push_back(line);
	return lines;
}

size_t Find(const std::string& out, const std::string& what, size_t from = 0)
{
	return out.find(what, from);
}

// The level-0 route walks, kicks, jumps, curls, rolls, boosts, uncurls, dies with grave+F7, respawns and
// completes the level with grave+F1; the route itself checks each step. Two runs that draw different frames
// (one in three, one in four) must print the same camera, player and event lines: play depends neither on
// the run nor on drawing.
TEST_F(Routes, Level0MovesDieRespawnAndCompleteTheSameWayEveryRun)
{
	const std::string why = LevelRunSkipReason("Training.ter");
	if (!why.empty())
		GTEST_SKIP() << why;

	const GameResult first = Play(RoutePath("level0-moves.route"), "3");
	ASSERT_EQ(first.exitCode, 0) << Tail(first.out) << first.err;
	EXPECT_NE(Find(first.out, "ROUTE ok\n"), std::string::npos);
	EXPECT_EQ(Find(first.out, "ALERT"), std::string::npos) << Tail(first.out);

	const size_t start = Find(first.out, "EVENT level-start level=0\n");
	const size_t cheat = Find(first.out, "EVENT cheat key=F7\n", start);
	const size_t hurt = Find(first.out, "EVENT hurt ", cheat);
	const size_t complete = Find(first.out, "EVENT level-complete level=0\n", hurt);
	const size_t bonus = Find(first.out, " bonus\n", complete);
	EXPECT_NE(start, std::string::npos);
	EXPECT_NE(cheat, std::string::npos);
	EXPECT_NE(hurt, std::string::npos) << "the cheat line comes before the hurt it causes";
	EXPECT_NE(complete, std::string::npos);
	EXPECT_NE(bonus, std::string::npos) << "no bonus screen after the level was completed";

	const std::vector<std::string> lines = StateLines(first.out);
	EXPECT_GE(lines.size(), 300u);

	const GameResult second = Play(RoutePath("level0-moves.route"), "4");
	ASSERT_EQ(second.exitCode, 0) << Tail(second.out) << second.err;
	const std::vector<std::string> again = StateLines(second.out);
	ASSERT_EQ(again.size(), lines.size()) << "the same route played differently";
	for (size_t i = 0; i < lines.size(); i++)
		ASSERT_EQ(again[i], lines[i]) << "the runs part at line " << i;
}

// On the ant king's level what the camera sees steers play: the king's smoke and the pipes' spray draw from the
// shared random generator only while in view, and the spray decides when he is doused. A frame that is not drawn
// must still find out what the camera sees, or a route plays differently with another draw interval.
TEST_F(Routes, WhatTheCameraSeesIsKeptUpOnFramesThatAreNotDrawn)
{
	const std::string why = LevelRunSkipReason("AntKing.ter");
	if (!why.empty())
		GTEST_SKIP() << why;

	const GameResult every = Play(RoutePath("level9-king.route"), "1");
	ASSERT_EQ(every.exitCode, 0) << Tail(every.out) << every.err;
	const GameResult fewer = Play(RoutePath("level9-king.route"), "5");
	ASSERT_EQ(fewer.exitCode, 0) << Tail(fewer.out) << fewer.err;

	const std::vector<std::string> lines = StateLines(every.out), again = StateLines(fewer.out);
	ASSERT_GE(lines.size(), 100u);
	ASSERT_EQ(again.size(), lines.size()) << "the same route played differently";
	for (size_t i = 0; i < lines.size(); i++)
		ASSERT_EQ(again[i], lines[i]) << "the runs part at line " << i;
}

// The level-0 life route checks the HUD's pixels after a known hit and after each death, the ball's running
// time at 10 s and its end at 25 s, and plays the three lives away; the lose screen ends it.
TEST_F(Routes, Level0HudBallTimeAndTheLastLifeIntoTheLoseScreen)
{
	const std::string why = LevelRunSkipReason("Training.ter");
	if (!why.empty())
		GTEST_SKIP() << why;

	const GameResult result = Play(RoutePath("level0-life.route"), "4");
	ASSERT_EQ(result.exitCode, 0) << Tail(result.out) << result.err;
	EXPECT_NE(Find(result.out, "ROUTE ok\n"), std::string::npos);
	EXPECT_EQ(Find(result.out, "ALERT"), std::string::npos) << Tail(result.out);

	size_t at = 0;
	for (const char* line : {"EVENT death lives=3\n", "EVENT respawn ", "EVENT death lives=2\n", "EVENT respawn ",
			 "EVENT death lives=1\n", "EVENT lose\n", " lose\n"})
	{
		at = Find(result.out, line, at);
		ASSERT_NE(at, std::string::npos) << "missing in order: " << line << Tail(result.out);
	}
	EXPECT_EQ(Find(result.out, "EVENT respawn ", at), std::string::npos) << "no respawn after the last life";
}

TEST_F(Routes, ABrokenLineFailsBeforeTheGameStarts)
{
	const GameResult result = Play(WriteRoute("level 0\nwait 1\njump high\nend\n"), "1", 30s);
	EXPECT_EQ(result.exitCode, 1);
	EXPECT_NE(Find(result.out, "ROUTE FAIL line 3: unknown command \"jump\"\n"), std::string::npos) << result.out;
	EXPECT_EQ(Find(result.out, "SCREEN"), std::string::npos) << "the game must not start";

	const GameResult missing = Play(mConfig.Path() / "no-such.route", "1", 30s);
	EXPECT_EQ(missing.exitCode, 1);
	EXPECT_NE(Find(missing.out, "ROUTE FAIL line 0: can't open the route file"), std::string::npos) << missing.out;
}

TEST_F(Routes, AnExpectationThatNeverComesTrueFailsWithItsLine)
{
	if (!HaveDisplay())
		GTEST_SKIP() << "no X display (run the tests under xvfb-run)";
	const GameResult result = Play(WriteRoute("# no level: the shell idles\nwait 0.1\nexpect-screen bonus 0.5\nend\n"), "1", 60s);
	EXPECT_EQ(result.exitCode, 1) << result.out << result.err;
	EXPECT_NE(Find(result.out, "ROUTE FAIL line 3: expect-screen: no screen \"bonus\" within 0.5 s\n"), std::string::npos)
		<< result.out;
	EXPECT_EQ(Find(result.out, "ROUTE ok"), std::string::npos);
}

}  // namespace
