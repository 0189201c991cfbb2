// A life lost to enemies after a checkpoint (tests/routes/level1-checkpoint.route): the player reaches the
// checkpoint, is worn down by the ants' spears and rocks with no cheat, and comes back at the checkpoint's flag
// (not at the level's start) with full health and one life less, able to walk on.
#include "e2e/GameProcess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace e2e;

namespace {

constexpr float kPrintedPrecision = 1.0f;  // the checkpoint line prints whole units, the respawn line tenths

struct Event
{
	std::string line;  // without "EVENT "
	size_t order = 0;  // index among the event lines
};

std::vector<Event> EventsNamed(const std::string& out, const std::string& name)
{
	std::vector<Event> found;
	std::istringstream in(out);
	std::string line;
	size_t order = 0;
	while (std::getline(in, line))
	{
		if (line.rfind("EVENT ", 0) != 0)
			continue;
		if (line.rfind("EVENT " + name + " ", 0) == 0)
			found.push_back({line.substr(6), order});
		order++;
	}
	return found;
}

// The number after "key=" in an event line (NAN when it is missing).
float Field(const std::string& line, const char* key)
{
	const size_t at = line.find(std::string(" ") + key + "=");
	return at == std::string::npos ? NAN : std::stof(line.substr(at + std::string(key).size() + 2));
}

TEST(LevelCheckpoint, LifeLostToAntsRespawnsAtTheCheckpointsFlag)
{
	const std::string why = LevelRunSkipReason("Lawn.ter");
	if (!why.empty())
		GTEST_SKIP() << why;

	TempFolder config;
	std::filesystem::create_directories(config.Path() / "Verdil");
	std::ofstream(config.Path() / "Verdil" / "Prefs", std::ios::binary) << WindowedPrefsFile();
	const std::filesystem::path route =
		std::filesystem::path(VERDIL_SOURCE_DIR) / "tests" / "routes" / "level1-checkpoint.route";
	GameOptions options;
	options.args = {"--playroute", route.string(), "--route-draw-every", "4"};
	options.env = {{"XDG_CONFIG_HOME", config.Path().string()}, {"VERDIL_TRACE", "events"}};
	const GameResult result = RunGame(options, 400s);

	ASSERT_EQ(result.exitCode, 0) << Tail(result.out) << result.err;
	EXPECT_NE(result.out.find("ROUTE ok\n"), std::string::npos);
	EXPECT_EQ(result.out.find("EVENT cheat"), std::string::npos) << "the life must be lost to enemies, not a cheat";
	EXPECT_EQ(result.out.find("ALERT"), std::string::npos) << Tail(result.out);

	const std::vector<Event> checkpoints = EventsNamed(result.out, "checkpoint");
	const std::vector<Event> hurts = EventsNamed(result.out, "hurt");
	const std::vector<Event> deaths = EventsNamed(result.out, "death");
	const std::vector<Event> respawns = EventsNamed(result.out, "respawn");
	ASSERT_EQ(checkpoints.size(), 1u) << Tail(result.out);
	ASSERT_EQ(deaths.size(), 1u) << Tail(result.out);
	ASSERT_EQ(respawns.size(), 1u) << Tail(result.out);
	EXPECT_EQ(Field(deaths[0].line, "lives"), 3);

	// Checkpoint, then the hits that wore the player down, then the death and the respawn.
	ASSERT_FALSE(hurts.empty());
	EXPECT_LT(checkpoints[0].order, hurts.front().order);
	EXPECT_LT(hurts.front().order, deaths[0].order);
	EXPECT_LT(deaths[0].order, respawns[0].order);
	EXPECT_EQ(Field(hurts.back().line, "health"), 0.0f) << hurts.back().line;

	// Back at the flag, not at the start, with full health.
	EXPECT_NEAR(Field(respawns[0].line, "x"), Field(checkpoints[0].line, "x"), kPrintedPrecision) << respawns[0].line;
	EXPECT_NEAR(Field(respawns[0].line, "z"), Field(checkpoints[0].line, "z"), kPrintedPrecision) << respawns[0].line;
	EXPECT_EQ(Field(respawns[0].line, "health"), 1.0f);
}

}  // namespace
