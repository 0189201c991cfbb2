// The forest levels' creatures held against the way a player walks: hanging spiders close enough to the main
// route that passing wakes them, yet never hanging over it; bees hovering at a height the game honours; and
// every creature the forest designs call for (spiders on the map and on patrols, bees, caterpillars, the foot)
// still on its level.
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

constexpr int kItemSpider = 36, kItemFlyingBee = 47;
constexpr int kSplineFoot = 35, kSplineSpider = 36, kSplineCaterpillar = 37;
constexpr float kTileUnits = 160;
constexpr float kSpiderWakeTiles = 700 / kTileUnits;  // a hanging spider drops when the player comes this near
constexpr float kSpiderClearTiles = 2;                // ... and must not hang right over the way
constexpr int kMinBeeHeight = 3, kMaxBeeHeight = 10;  // parm[0] x 100 above the ground: diving range, in view

struct ForestCase {
	int level;
	int mapSpiders, splineSpiders, bees, caterpillars, feet;  // at least
};

void PrintTo(const ForestCase& c, std::ostream* out)
{
	*out << "level " << c.level;
}

const ForestCase kForests[] = {
	{3, 3, 1, 2, 2, 1},
	{4, 2, 1, 2, 1, 1},
};

int SplineItems(const Level& L, int type)
{
	int n = 0;
	for (const Levels::LevelSpline& s : L.splines)
		for (const Levels::SplineItemPlacement& it : s.items) n += it.type == type;
	return n;
}

class ForestCreatures : public testing::TestWithParam<ForestCase> {};

TEST_P(ForestCreatures, SpidersWakeBesideTheWayAndBeesHoverInReach)
{
	const ForestCase& c = GetParam();
	const Level L = Levels::AllLevels()[size_t(c.level)].build();
	const Levels::Route* main = L.FindRoute("main");
	ASSERT_NE(main, nullptr);
	std::vector<P2> path;
	for (const Levels::Waypoint& w : main->points) path.push_back(w.at);

	int spiders = 0, bees = 0;
	for (const Placement& p : L.items) {
		const std::string what = std::string(p.what) + " at (" + std::to_string(p.at.x) + ", " + std::to_string(p.at.z) + ")";
		if (p.type == kItemSpider) {
			spiders++;
			const float d = Levels::DistToPath(p.at, path);
			EXPECT_LT(d, kSpiderWakeTiles) << what << " never wakes for a player on the way";
			EXPECT_GE(d, kSpiderClearTiles) << what << " drops straight onto the way";
		}
		if (p.type == kItemFlyingBee) {
			bees++;
			EXPECT_GE(p.parm[0], kMinBeeHeight) << what;
			EXPECT_LE(p.parm[0], kMaxBeeHeight) << what;
		}
	}
	EXPECT_GE(spiders, c.mapSpiders);
	EXPECT_GE(bees, c.bees);
	EXPECT_GE(SplineItems(L, kSplineSpider), c.splineSpiders);
	EXPECT_GE(SplineItems(L, kSplineCaterpillar), c.caterpillars);
	EXPECT_GE(SplineItems(L, kSplineFoot), c.feet);
}

INSTANTIATE_TEST_SUITE_P(Forests, ForestCreatures, testing::ValuesIn(kForests),
	[](const testing::TestParamInfo<ForestCase>& info) { return "Level" + std::to_string(info.param.level); });

}  // namespace
