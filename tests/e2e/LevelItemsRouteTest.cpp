// The common items of levels 2-9 in the running game: on each level that ends at an exit, a route walks the way
// to it and the exit completes the level; on the night level a key container, its door and the lady bug behind
// it work in order, and a fire ant's breath sets off the firecracker crate in its line; in the hive the larva of
// the entrance hall is met and dies to the route's kicks; the rideables are mounted, paid and left, and the bat
// carries off a dragonfly rider who climbs too high; on the ant king's level a water pipe puts the king's fire out
// and a fast ball's hit on him counts. No route may alert or stop the game, nor die unless its events list the
// death.
#include "e2e/GameProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

using namespace e2e;

namespace {

struct ItemRoute
{
	int level;
	const char* terrainFile;
	const char* route;
	std::vector<std::string> events;  // each must appear, in this order (the start of an EVENT line's text)
};

void PrintTo(const ItemRoute& r, std::ostream* out)
{
	*out << r.route;
}

const ItemRoute kItemRoutes[] = {
	{2, "Pond.ter", "level2-exit.route", {"trigger item=exit x=16720 z=2960", "level-complete level=2"}},
	{3, "Beach.ter", "level3-exit.route", {"trigger item=exit x=22800 z=2960", "level-complete level=3"}},
	{5, "BeeHive.ter", "level5-exit.route", {"trigger item=exit x=16400 z=2320", "level-complete level=5"}},
	{7, "Night.ter", "level7-exit.route",
		{"firefly action=lift", "firefly action=drop", "trigger item=exit x=21200 z=21200", "level-complete level=7"}},
	{8, "AntHill.ter", "level8-exit.route",
		{"grab what=rootswing", "valve number=0", "flamejet-out valve=0", "valve number=4", "trigger item=exit x=18320 z=19920",
			"level-complete level=8"}},
	{9, "AntKing.ter", "level9-king.route", {"pipe number=0", "douse kind=king", "boss kind=king health=4.4000"}},
	{7, "Night.ter", "level7-firecracker.route", {"firecracker x=10750.0 z=12760.0 fire=1"}},
	{7, "Night.ter", "level7-pen.route",
		{"trigger item=container contents=1 x=5600 z=4480", "pickup kind=key key=0", "trigger item=door key=0 x=9520 z=6720",
			"trigger item=cage rescued=1 x=9760 z=5760"}},
	{4, "Flight.ter", "level4-bat.route",
		{"ride action=mount creature=dragonfly", "bat action=dive", "bat action=grab", "ride action=dismount creature=dragonfly",
			"death lives=3", "respawn"}},
	{3, "Beach.ter", "level3-dragonfly.route",
		{"ride action=mount creature=dragonfly", "ride action=shoot creature=dragonfly",
			"ride action=dismount creature=dragonfly"}},
	{2, "Pond.ter", "level2-waterbug.route",
		{"ride action=no-money creature=waterbug", "pickup kind=money", "ride action=pay creature=waterbug",
			"ride action=mount creature=waterbug", "ride action=dismount creature=waterbug",
			"trigger item=cage rescued=1 x=14720 z=9920"}},
	{5, "BeeHive.ter", "level5-larva.route", {"kill kind=8 "}},
};

class LevelItemsRoute : public testing::TestWithParam<ItemRoute>
{
protected:
	TempFolder mConfig;
};

TEST_P(LevelItemsRoute, PlaysItsItemsInOrder)
{
	const ItemRoute& r = GetParam();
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
	EXPECT_EQ(result.out.find("ALERT"), std::string::npos) << Tail(result.out);
	EXPECT_EQ(result.out.find("FATAL"), std::string::npos) << Tail(result.out);
	const bool diesOnPurpose =
		std::any_of(r.events.begin(), r.events.end(), [](const std::string& e) { return e.rfind("death", 0) == 0; });
	if (!diesOnPurpose) {
		EXPECT_EQ(result.out.find("EVENT death "), std::string::npos) << "the player died on the way";
	}
	EXPECT_NE(result.out.find("EVENT level-start level=" + std::to_string(r.level) + "\n"), std::string::npos);

	size_t at = 0;
	for (const std::string& event : r.events)
	{
		const size_t found = result.out.find("EVENT " + event, at);
		ASSERT_NE(found, std::string::npos) << "no \"" << event << "\" after the previous event\n" << Tail(result.out);
		at = found + 1;
	}
}

INSTANTIATE_TEST_SUITE_P(Levels2To9, LevelItemsRoute, testing::ValuesIn(kItemRoutes),
	[](const testing::TestParamInfo<ItemRoute>& info) {
		std::string name = info.param.route;
		name = name.substr(0, name.find('.'));
		std::string out;
		for (char c : name)
			if (std::isalnum(static_cast<unsigned char>(c)))
				out += c;
		return out;
	});

}  // namespace
