// The creatures of the cave levels (the hive and the ant hill) held against the game's limits and the caves'
// shape: every kind the level is meant to hold is there; each stands in open cave with room for how it moves (a
// flyer hovers well above the floor), out of liquid and fences and clear of the key items and big pieces; and no
// level places more of a kind than the game ever makes at once, so none of them silently never appears.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "LevelDesigns.h"
#include "datagen/Levels/LevelKit.h"
#include "lib/LevelRules.h"

namespace {

using Levels::Level;
using Levels::P2;
using Levels::Placement;
using LevelDesigns::Design;
using LevelDesigns::kBigItems;
using LevelDesigns::kKeyItems;
using LevelDesigns::kSlugSpline;

constexpr int kLarva = 46, kFlyingBee = 47, kWingedFireAnt = 15, kRoach = 53;

// What each creature needs round its place, and how many of it the game makes at most from a level's items
// (0: no limit that placements can reach).
struct CreatureNeeds {
	int type;
	float headroom;  // least floor-to-roof room within a tile
	int mostPlaced;
};
const CreatureNeeds kCaveNeeds[] = {
	{kLarva, 400, 5},            // crawls; at most five larvae, spline ones included
	{kFlyingBee, 550, 4},        // hovers 200 up and dives; the hive lets four out at once
	{kWingedFireAnt, 700, 11},   // stands 130 up and cruises 320 above that
	{kRoach, 450, 8},            // a 250-high body
};

struct CaveCase {
	int level;
	std::map<int, int> leastMapCreatures;     // map item type -> least count
	std::map<int, int> leastSplineCreatures;  // spline item type -> least count
};

void PrintTo(const CaveCase& c, std::ostream* out)
{
	*out << "level " << c.level;
}

const CaveCase kCaveCases[] = {
	{5, {{kLarva, 3}, {kFlyingBee, 2}}, {{kLarva, 1}}},
	{6, {{kLarva, 2}, {kFlyingBee, 2}}, {{kLarva, 1}}},
	{8, {{kWingedFireAnt, 2}, {kRoach, 2}}, {{kRoach, 1}, {kSlugSpline, 1}}},
	{9, {{kWingedFireAnt, 2}, {kRoach, 1}}, {{kRoach, 1}, {kSlugSpline, 1}}},
};

const CreatureNeeds* NeedsOf(int type)
{
	for (const CreatureNeeds& n : kCaveNeeds)
		if (n.type == type) return &n;
	return nullptr;
}

// The highest liquid surface over a point (or a very low value where there is none): liquids here take their
// height from the floor under the patch's middle.
float LiquidSurfaceAt(const Level& L, P2 p)
{
	float top = -1e9f;
	for (const Placement& q : L.items) {
		if (!Levels::IsLiquidItem(q.type)) continue;
		const float cx = std::floor(q.at.x) + 0.5f, cz = std::floor(q.at.z) + 0.5f;
		if (std::fabs(p.x - cx) > q.parm[0] / 2.0f + 1 || std::fabs(p.z - cz) > q.parm[1] / 2.0f + 1) continue;
		const float floor = L.floor.height.Sample(cx, cz);
		top = std::max(top, floor + (q.type == Levels::kItemWater ? 4.0f : 10.0f) * q.parm[2]);
	}
	return top;
}

class CaveCreatures : public testing::TestWithParam<CaveCase> {};

TEST_P(CaveCreatures, TheLevelHoldsItsKindsAndNoMoreThanTheGameMakes)
{
	const Level& L = Design(GetParam().level);
	std::map<int, int> mapCount, splineCount;
	for (const Placement& p : L.items) mapCount[p.type]++;
	for (const Levels::LevelSpline& s : L.splines)
		for (const Levels::SplineItemPlacement& i : s.items) splineCount[i.type]++;
	for (auto [type, least] : GetParam().leastMapCreatures) {
		EXPECT_GE(mapCount[type], least) << "map item " << type;
		EXPECT_TRUE(LevelRules::kAllowedMapItems[L.kind].count(type)) << "map item " << type;
	}
	for (auto [type, least] : GetParam().leastSplineCreatures) {
		EXPECT_GE(splineCount[type], least) << "spline item " << type;
		EXPECT_TRUE(LevelRules::kAllowedSplineItems[L.kind].count(type)) << "spline item " << type;
	}
	for (const CreatureNeeds& n : kCaveNeeds) {
		// Spline larvae join the count once they leave their loop.
		const int placed = mapCount[n.type] + (n.type == kLarva ? splineCount[kLarva] : 0);
		EXPECT_LE(placed, n.mostPlaced) << "item " << n.type << ": the rest would never appear";
	}
}

TEST_P(CaveCreatures, EachStandsInOpenCaveOutOfLiquidsAndFencesAndClearOfTheKeyItems)
{
	const Level& L = Design(GetParam().level);
	ASSERT_TRUE(L.hasCeiling);
	for (const Placement& p : L.items) {
		const CreatureNeeds* needs = NeedsOf(p.type);
		if (!needs) continue;
		const std::string what = std::string(p.what) + " at (" + std::to_string(p.at.x) + ", " + std::to_string(p.at.z) + ")";
		EXPECT_GE(Levels::Headroom(L, p.at, 1), needs->headroom) << what << " has no room";
		EXPECT_GT(L.floor.height.Sample(p.at.x, p.at.z), LiquidSurfaceAt(L, p.at) + 50) << what << " stands in liquid";
		for (const Levels::LevelFence& f : L.fences)
			if (Levels::FenceBlocks(f.type)) {
				EXPECT_GE(Levels::DistToPath(p.at, f.nubs), 1.5f) << what << " stands in a fence: " << f.what;
			}
		for (const Placement& q : L.items) {
			const float d = std::hypot(q.at.x - p.at.x, q.at.z - p.at.z);
			if (kKeyItems.count(q.type)) {
				EXPECT_GE(d, 2.0f) << what << " crowds " << q.what;
			}
			if (kBigItems.count(q.type)) {
				EXPECT_GE(d, 3.0f) << what << " stands in " << q.what;
			}
		}
	}
}

INSTANTIATE_TEST_SUITE_P(HiveAndAntHill, CaveCreatures, testing::ValuesIn(kCaveCases),
	[](const testing::TestParamInfo<CaveCase>& info) { return "Level" + std::to_string(info.param.level); });

}  // namespace
