// Every level map crossed by a route (tests/routes/level<N>-crossing.route): the player walks and rolls,
// boosting and rolling toward the camera, from the start to the far side of the map and back, with no
// alert, no death and no fall through the floor; the player trace must span the route's waypoints.
#include "e2e/GameProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>

using namespace e2e;

namespace {

constexpr float kGotoSlack = 250.0f;          // the largest goto radius the crossing routes use
constexpr float kLeastSpan = 8000.0f;         // 50 tiles: the longer side of what every crossing must span
constexpr float kLowestFloor = -1000.0f;      // no level's floor lies deeper (the chasms' beds are at -900)

struct CrossingLevel
{
	int level;
	const char* terrainFile;
};

// Keeps the test names and failure lines free of the raw bytes of the struct.
void PrintTo(const CrossingLevel& level, std::ostream* out)
{
	*out << "level " << level.level;
}

const CrossingLevel kCrossingLevels[] = {
	{0, "Training.ter"}, {1, "Lawn.ter"}, {2, "Pond.ter"}, {3, "Beach.ter"}, {4, "Flight.ter"},
	{5, "BeeHive.ter"}, {6, "QueenBee.ter"}, {7, "Night.ter"}, {8, "AntHill.ter"}, {9, "AntKing.ter"},
};

struct Box
{
	float minX = FLT_MAX, maxX = -FLT_MAX, minY = FLT_MAX, minZ = FLT_MAX, maxZ = -FLT_MAX;
	int points = 0;

	void Add(float x, float y, float z)
	{
		minX = std::min(minX, x), maxX = std::max(maxX, x);
		minY = std::min(minY, y);
		minZ = std::min(minZ, z), maxZ = std::max(maxZ, z);
		points++;
	}
};

// The box of the route's goto targets.
Box GotoTargets(const std::filesystem::path& route)
{
	Box box;
	std::ifstream in(route);
	std::string line;
	while (std::getline(in, line))
	{
		std::istringstream words(line);
		std::string verb;
		float x = 0, z = 0;
		if (words >> verb && verb == "goto" && words >> x >> z)
			box.Add(x, 0, z);
	}
	return box;
}

// The box of the player's positions on the trace ("PLAYER <frame> pos <x> <y> <z> ...").
Box PlayerTrace(const std::string& out)
{
	Box box;
	std::istringstream in(out);
	std::string line;
	while (std::getline(in, line))
	{
		if (line.rfind("PLAYER ", 0) != 0)
			continue;
		std::istringstream words(line);
		std::string tag, pos;
		int frame = 0;
		float x = 0, y = 0, z = 0;
		if (words >> tag >> frame >> pos >> x >> y >> z && pos == "pos")
			box.Add(x, y, z);
	}
	return box;
}

class RouteCrossing : public testing::TestWithParam<CrossingLevel>
{
protected:
	TempFolder mConfig;
};

TEST_P(RouteCrossing, WalksAndRollsAcrossTheMapAndBackWithoutAnAlert)
{
	const CrossingLevel& level = GetParam();
	const std::string why = LevelRunSkipReason(level.terrainFile);
	if (!why.empty())
		GTEST_SKIP() << why;

	std::filesystem::create_directories(mConfig.Path() / "Verdil");
	std::ofstream(mConfig.Path() / "Verdil" / "Prefs", std::ios::binary) << WindowedPrefsFile();
	const std::filesystem::path route = std::filesystem::path(VERDIL_SOURCE_DIR) / "tests" / "routes" /
		("level" + std::to_string(level.level) + "-crossing.route");
	ASSERT_TRUE(std::filesystem::exists(route)) << route;

	GameOptions options;
	options.args = {"--playroute", route.string(), "--route-draw-every", "4"};
	options.env = {{"XDG_CONFIG_HOME", mConfig.Path().string()}, {"VERDIL_TRACE", "events,player"}};
	const GameResult result = RunGame(options, 300s);

	ASSERT_EQ(result.exitCode, 0) << Tail(result.out) << result.err;
	EXPECT_NE(result.out.find("ROUTE ok\n"), std::string::npos);
	EXPECT_EQ(result.out.find("ALERT"), std::string::npos) << Tail(result.out);
	EXPECT_EQ(result.out.find("FATAL"), std::string::npos) << Tail(result.out);
	EXPECT_EQ(result.out.find("EVENT death "), std::string::npos) << "the player died on the way";

	const Box targets = GotoTargets(route);
	const Box travelled = PlayerTrace(result.out);
	ASSERT_GT(targets.points, 4);
	ASSERT_GT(travelled.points, 100) << "too few player trace lines";
	EXPECT_LE(travelled.minX, targets.minX + kGotoSlack);
	EXPECT_GE(travelled.maxX, targets.maxX - kGotoSlack);
	EXPECT_LE(travelled.minZ, targets.minZ + kGotoSlack);
	EXPECT_GE(travelled.maxZ, targets.maxZ - kGotoSlack);
	EXPECT_GE(std::max(travelled.maxX - travelled.minX, travelled.maxZ - travelled.minZ), kLeastSpan)
		<< "the route does not cross the map";
	EXPECT_GT(travelled.minY, kLowestFloor) << "the player fell through the floor";
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, RouteCrossing, testing::ValuesIn(kCrossingLevels),
	[](const testing::TestParamInfo<CrossingLevel>& info) { return "Level" + std::to_string(info.param.level); });

}  // namespace
