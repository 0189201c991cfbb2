// The creatures placed in the cave levels in the running game: a route walks to one and fights it, and the
// creature's death comes as the route expects (the route's own `expect kill` lines). No route may die, alert or
// stop the game.
#include "e2e/GameProcess.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <ostream>
#include <string>

using namespace e2e;

namespace {

// One case: the level number the route must reach, the terrain file whose absence skips the case,
// and the route file under tests/routes.
struct CreatureRoute
{
	int level;
	const char* terrainFile;
	const char* route;
};

// Lets the test framework show a case by its route file name.
void PrintTo(const CreatureRoute& r, std::ostream* out)
{
	*out << r.route;
}

const CreatureRoute kRoutes[] = {
	{5, "BeeHive.ter", "level5-larva.route"},
};

// Keeps only the last 3000 characters, so a failure shows the end of the trace, where the route
// stopped.
std::string Tail(const std::string& out)
{
	return out.size() > 3000 ? out.substr(out.size() - 3000) : out;
}

class CaveCreaturesRoute : public testing::TestWithParam<CreatureRoute>
{
protected:
	// Used as XDG_CONFIG_HOME, so the game reads only the windowed prefs written into it.
	TempFolder mConfig;
};

TEST_P(CaveCreaturesRoute, MeetsAndFightsTheCreature)
{
	const CreatureRoute& r = GetParam();
	const std::string why = LevelRunSkipReason(r.terrainFile);
	if (!why.empty())
		GTEST_SKIP() << why;

	std::filesystem::create_directories(mConfig.Path() / "Verdil");
	std::ofstream(mConfig.Path() / "Verdil" / "Prefs", std::ios::binary) << WindowedPrefsFile();
	const std::filesystem::path route = std::filesystem::path(VERDIL_SOURCE_DIR) / "tests" / "routes" / r.route;
	ASSERT_TRUE(std::filesystem::exists(route)) << route;

	GameOptions options;
	options.args = {"--playroute", route.string(), "--route-draw-every", "8"};
	options.env = {{"XDG_CONFIG_HOME", mConfig.Path().string()}, {"VERDIL_TRACE", "events"}};
	const GameResult result = RunGame(options, 300s);

	ASSERT_EQ(result.exitCode, 0) << Tail(result.out) << result.err;
	EXPECT_NE(result.out.find("ROUTE ok\n"), std::string::npos);
	// The trailing newline keeps level 5 from matching a level-start of 50.
	EXPECT_NE(result.out.find("EVENT level-start level=" + std::to_string(r.level) + "\n"), std::string::npos);
	EXPECT_NE(result.out.find("EVENT kill "), std::string::npos) << Tail(result.out);
	EXPECT_EQ(result.out.find("ALERT"), std::string::npos) << Tail(result.out);
	EXPECT_EQ(result.out.find("FATAL"), std::string::npos) << Tail(result.out);
	// Any death event fails the case, even when the creature was killed.
	EXPECT_EQ(result.out.find("EVENT death "), std::string::npos) << "the player died";
}

INSTANTIATE_TEST_SUITE_P(CaveLevels, CaveCreaturesRoute, testing::ValuesIn(kRoutes),
	[](const testing::TestParamInfo<CreatureRoute>& info) {
		// Names the case after the route file up to its first dot, keeping only letters and
		// digits: "level5-larva.route" gives "level5larva".
		std::string name = info.param.route;
		name = name.substr(0, name.find('.'));
		std::string out;
		for (char c : name)
			if (std::isalnum(static_cast<unsigned char>(c)))
				out += c;
		return out;
	});

}  // namespace
