// The boxer flies at home on the lawn levels: the player meets each on the main route or at a container it goes
// for, but none watches the start
// or a checkpoint, so the first view and every respawn stay out of a fly's reach; and the game makes no more than
// four map flies at once, so no four flies' homes crowd one stretch of the way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "datagen/Levels/LevelKit.h"

namespace {

using Levels::Level;
using Levels::P2;
using Levels::Placement;

constexpr int kItemBoxerFly = 3;
constexpr float kTile = 160;
// A fly at home turns on a player nearer than this (world units); its punch throws the player up and sends it home.
constexpr float kNoticeTiles = 700 / kTile;
// A checkpoint's flag hangs up to this far from its post (tiles).
constexpr float kFlagOffsetTiles = 2;
constexpr int kMapFliesAtOnce = 4;

float Distance(P2 a, P2 b)
{
	return std::hypot(a.x - b.x, a.z - b.z);
}

std::vector<P2> MainPath(const Level& L)
{
	std::vector<P2> path;
	for (const Levels::Waypoint& w : L.routes.at(0).points) path.push_back(w.at);
	return path;
}

std::vector<P2> Homes(const Level& L)
{
	std::vector<P2> homes;
	for (const Placement& p : L.items)
		if (p.type == kItemBoxerFly) homes.push_back(p.at);
	return homes;
}

class LawnFlies : public testing::TestWithParam<int> {};

TEST_P(LawnFlies, EveryFlyIsMetOnTheWayButNoneWatchesTheStartOrACheckpoint)
{
	const Level L = Levels::AllLevels()[size_t(GetParam())].build();
	const std::vector<P2> homes = Homes(L);
	ASSERT_FALSE(homes.empty()) << L.name << " has no boxer fly at home on the map";
	const std::vector<P2> path = MainPath(L);
	for (const P2& home : homes) {
		const std::string where = L.name + " fly at " + std::to_string(home.x) + ", " + std::to_string(home.z);
		float nearest = Levels::DistToPath(home, path);
		for (const Placement& p : L.items) {
			if (p.type == Levels::kItemContainer) nearest = std::min(nearest, Distance(home, p.at));
			if (p.type == Levels::kItemStart) {
				EXPECT_GT(Distance(home, p.at), kNoticeTiles) << where << ": it watches the player start";
			}
			if (p.type == Levels::kItemCheckpoint) {
				EXPECT_GT(Distance(home, p.at), kNoticeTiles + kFlagOffsetTiles)
					<< where << ": it watches checkpoint " << int(p.parm[0]) << "'s respawn";
			}
		}
		EXPECT_LT(nearest, kNoticeTiles) << where << ": neither the main route nor a container wakes it";
		int crowd = 0;
		for (const P2& other : homes)
			if (Distance(home, other) < 2 * kNoticeTiles) crowd++;
		EXPECT_LE(crowd, kMapFliesAtOnce) << where << ": more flies at home round it than the game makes";
	}
}

INSTANTIATE_TEST_SUITE_P(Levels0And1, LawnFlies, testing::Values(0, 1),
	[](const testing::TestParamInfo<int>& info) { return "Level" + std::to_string(info.param); });

}  // namespace
