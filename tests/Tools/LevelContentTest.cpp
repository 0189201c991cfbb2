// The common content of levels 2-9 held against the game's rules and the designs' routes: the exit ends the main
// route where no boss ends the level; containers, cages, ants and checkpoints stand where the player can reach
// them without blocking the way, out of liquids and clear of fences; deadly liquids lie off every route; the
// pond's water covers its whole lake; and the kit refuses liquid patches the game would stop on.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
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

struct LevelCase {
	int level;
	bool exit;      // the level ends at its exit (the others end with their boss)
	int minAnts;    // map ants
	int minCages;
};

void PrintTo(const LevelCase& c, std::ostream* out)
{
	*out << "level " << c.level;
}

const LevelCase kLevels[] = {
	{2, true, 0, 3}, {3, true, 4, 3}, {4, false, 2, 2}, {5, true, 0, 2},
	{6, false, 0, 1}, {7, true, 4, 3}, {8, true, 4, 3}, {9, false, 2, 1},
};

std::vector<P2> Path(const Levels::Route& r)
{
	std::vector<P2> path;
	for (const Levels::Waypoint& w : r.points) path.push_back(w.at);
	return path;
}

float RouteDistance(const Level& L, P2 p)
{
	float best = 1e9f;
	for (const Levels::Route& r : L.routes) best = std::min(best, Levels::DistToPath(p, Path(r)));
	return best;
}

// A patch's footprint in tiles: the game centres it on the middle of its item's tile.
struct Footprint {
	float x0, z0, x1, z1;
	float Distance(P2 p) const
	{
		const float dx = std::max({x0 - p.x, 0.0f, p.x - x1}), dz = std::max({z0 - p.z, 0.0f, p.z - z1});
		return std::hypot(dx, dz);
	}
};
Footprint FootprintOf(const Placement& p)
{
	const float cx = std::floor(p.at.x) + 0.5f, cz = std::floor(p.at.z) + 0.5f;
	const float w = p.parm[0] ? p.parm[0] : 4, d = p.parm[1] ? p.parm[1] : 4;
	return {cx - w / 2, cz - d / 2, cx + w / 2, cz + d / 2};
}

// The surface height of a patch whose height comes from the floor under its middle (the only kind the levels use,
// besides the pond's water at 0).
// The game's fixed surface heights (parm[2] picks one) of a patch with its fixed-height bit set.
float FixedSurface(const Placement& p)
{
	static const std::map<int, std::array<float, 6>> kFixed = {{Levels::kItemWater, {900, 950, 0, 0, 0, 0}},
		{Levels::kItemHoney, {-620, -580, -550, -600, 0, 0}}, {Levels::kItemLiquid2, {0, -200, 0, 0, 0, 0}},
		{Levels::kItemLiquid3, {-230, -230, -230, 0, 0, 0}}};
	return kFixed.at(p.type).at(size_t(p.parm[2]));
}

float Surface(const Level& L, const Placement& p)
{
	if (p.type == Levels::kItemWater && L.kind == Levels::kKindPond) return 0;
	if (p.parm[3] & (p.type == Levels::kItemWater ? 4 : 1)) return FixedSurface(p);
	const float floor = L.floor.height.Sample(std::floor(p.at.x) + 0.5f, std::floor(p.at.z) + 0.5f);
	if (p.type == Levels::kItemWater) return floor + 4.0f * (p.parm[2] ? p.parm[2] : 3);
	return floor + 10.0f * (p.parm[2] ? p.parm[2] : 4);
}

float SegmentToFootprint(const Footprint& f, P2 a, P2 b)
{
	float best = 1e9f;
	for (int i = 0; i <= 40; i++) {
		const float t = float(i) / 40;
		best = std::min(best, f.Distance({a.x + (b.x - a.x) * t, a.z + (b.z - a.z) * t}));
	}
	return best;
}

class LevelContent : public testing::TestWithParam<LevelCase> {};

TEST_P(LevelContent, ExitEndsTheMainRouteUnlessABossEndsTheLevel)
{
	const Level& L = Design(GetParam().level);
	const Levels::Route* main = L.FindRoute("main");
	ASSERT_NE(main, nullptr);
	std::vector<const Placement*> exits;
	for (const Placement& p : L.items)
		if (p.type == Levels::kItemLevelExit) exits.push_back(&p);
	if (!GetParam().exit) {
		EXPECT_TRUE(exits.empty()) << "the boss ends this level";
		return;
	}
	ASSERT_EQ(exits.size(), 1u);
	const P2 end = main->points.back().at;
	EXPECT_LT(std::hypot(exits[0]->at.x - end.x, exits[0]->at.z - end.z), 1.0f);
	// Its passage runs along the last leg: no turn or a half turn along z, a quarter or three along x.
	const P2 before = main->points[main->points.size() - 2].at;
	const bool alongZ = std::fabs(end.z - before.z) >= std::fabs(end.x - before.x);
	EXPECT_EQ(exits[0]->parm[0] % 2 == 0, alongZ);
}

TEST_P(LevelContent, KeyItemsStandClearOfRoutesFencesLiquidsAndOneAnother)
{
	const Level& L = Design(GetParam().level);
	std::vector<const Placement*> liquids;
	for (const Placement& p : L.items)
		if (Levels::IsLiquidItem(p.type)) liquids.push_back(&p);
	int ants = 0, cages = 0;
	for (const Placement& p : L.items) {
		if (!kKeyItems.count(p.type)) continue;
		const std::string what = std::string(p.what) + " at (" + std::to_string(p.at.x) + ", " + std::to_string(p.at.z) + ")";
		ants += p.type == Levels::kItemAnt;
		cages += p.type == Levels::kItemLadyBugCage;
		// Checkpoint posts stand beside their flags, which hang over the route; the exit stands on it.
		const float least = p.type == Levels::kItemAnt ? 4.0f : p.type == Levels::kItemCheckpoint ? 1.0f : 2.0f;
		if (p.type != Levels::kItemLevelExit) {
			EXPECT_GE(RouteDistance(L, p.at), least) << what << " blocks a route";
		}
		for (const Levels::LevelFence& f : L.fences) {
			if (Levels::FenceBlocks(f.type)) {
				EXPECT_GE(Levels::DistToPath(p.at, f.nubs), 1.5f) << what << " stands in a fence: " << f.what;
			}
		}
		// Ants die in liquid; the rest would be out of reach.
		const float dry = p.type == Levels::kItemAnt ? 3.0f : 1.0f;
		for (const Placement* liquid : liquids) {
			if (L.floor.height.Sample(p.at.x, p.at.z) < Surface(L, *liquid) + 50) {
				EXPECT_GE(FootprintOf(*liquid).Distance(p.at), dry) << what << " is in " << liquid->what;
			}
		}
		for (const Placement& q : L.items) {
			if (&q == &p) continue;
			const float d = std::hypot(q.at.x - p.at.x, q.at.z - p.at.z);
			if (kKeyItems.count(q.type)) {
				EXPECT_GE(d, 2.0f) << what << " crowds " << q.what;
			}
			if (kBigItems.count(q.type)) {
				EXPECT_GE(d, 3.0f) << what << " crowds " << q.what;
			}
		}
		if (L.hasCeiling) {
			EXPECT_GE(Levels::Headroom(L, p.at, 1), 400) << what << " is in the rock";
		} else {
			EXPECT_GT(std::min({p.at.x, p.at.z, L.width - p.at.x, L.depth - p.at.z}), 13.0f) << what << " is beyond the boundary";
		}
	}
	EXPECT_GE(ants, GetParam().minAnts);
	EXPECT_GE(cages, GetParam().minCages);
	if (ants) {
		EXPECT_TRUE(LevelRules::kAllowedMapItems[L.kind].count(Levels::kItemAnt));
	}
}

// A door opens only with its key: a container holding that key lies on the level, outside the door's swing.
TEST_P(LevelContent, EveryDoorHasItsKeyInAContainer)
{
	const Level& L = Design(GetParam().level);
	for (const Placement& door : L.items) {
		if (door.type != Levels::kItemLawnDoor) continue;
		const bool keyed = std::any_of(L.items.begin(), L.items.end(), [&](const Placement& p) {
			return p.type == Levels::kItemContainer && p.parm[0] == Levels::kKey && p.parm[1] == door.parm[0] &&
				std::hypot(p.at.x - door.at.x, p.at.z - door.at.z) > 4;
		});
		EXPECT_TRUE(keyed) << door.what << " has no key";
	}
}

TEST_P(LevelContent, CheckpointsCountUpAlongTheMainRouteWithTheirFlagsOverIt)
{
	const Level& L = Design(GetParam().level);
	const std::vector<P2> main = Path(*L.FindRoute("main"));
	float lastAlong = -1;
	int expected = 0;
	for (const Placement& p : L.items) {
		if (p.type != Levels::kItemCheckpoint) continue;
		EXPECT_EQ(p.parm[0], expected++) << "numbered in the order they are placed";
		const P2 flag{p.at.x + 1.8f, p.at.z};
		float along = 0;
		EXPECT_LT(Levels::DistToPath(flag, main, &along), 1.5f) << p.what << ": a jump from the way does not reach the flag";
		EXPECT_GT(along, lastAlong) << "checkpoint " << int(p.parm[0]) << " lies before the previous one";
		lastAlong = along;
	}
	EXPECT_GE(expected, 1);
}

// A route keeps 2 tiles from a deadly liquid, unless it leaps over it: a pit's bed, with the floor at both ends
// of the leap well above the surface.
TEST_P(LevelContent, DeadlyLiquidsLieOffEveryRouteOrFarBelowIt)
{
	const Level& L = Design(GetParam().level);
	for (const Placement& p : L.items) {
		if (!Levels::IsLiquidItem(p.type) || p.type == Levels::kItemWater) continue;
		const Footprint f = FootprintOf(p);
		const float surface = Surface(L, p);
		for (const Levels::Route& r : L.routes)
			for (size_t i = 0; i + 1 < r.points.size(); i++) {
				const P2 a = r.points[i].at, b = r.points[i + 1].at;
				if (SegmentToFootprint(f, a, b) >= 2.0f) continue;
				EXPECT_GE(std::min(L.floor.height.Sample(a.x, a.z), L.floor.height.Sample(b.x, b.z)), surface + 300)
					<< p.what << " lies on route " << r.name << " leg " << i;
			}
	}
}

INSTANTIATE_TEST_SUITE_P(Levels2To9, LevelContent, testing::ValuesIn(kLevels),
	[](const testing::TestParamInfo<LevelCase>& info) { return "Level" + std::to_string(info.param.level); });

// Water covers every wet tile of the pond (its floor below the bank), so fish and swimmers meet no dry hole in it,
// and the water bug's crossing runs over water all the way.
TEST(PondContent, WaterCoversTheWholeLakeAndTheWaterBugsCrossing)
{
	const Level& L = Design(2);
	std::vector<Footprint> water;
	int money = 0;
	for (const Placement& p : L.items) {
		if (p.type == Levels::kItemWater) water.push_back(FootprintOf(p));
		money += p.type == Levels::kItemContainer && p.parm[0] == Levels::kMoney;
	}
	ASSERT_FALSE(water.empty());
	auto wet = [&](P2 p) {
		return std::any_of(water.begin(), water.end(), [&](const Footprint& f) { return f.Distance(p) == 0; });
	};
	for (int z = 0; z < L.depth; z++)
		for (int x = 0; x < L.width; x++) {
			const P2 middle{x + 0.5f, z + 0.5f};
			if (L.floor.height.Sample(middle.x, middle.z) < -40) {
				ASSERT_TRUE(wet(middle)) << "dry tile (" << x << ", " << z << ")";
			}
		}
	const std::vector<P2> crossing = Path(*L.FindRoute("water"));
	for (size_t i = 0; i + 1 < crossing.size(); i++)
		for (int k = 0; k <= 10; k++) {
			const float t = float(k) / 10;
			const P2 p{crossing[i].x + (crossing[i + 1].x - crossing[i].x) * t, crossing[i].z + (crossing[i + 1].z - crossing[i].z) * t};
			if (L.floor.height.Sample(p.x, p.z) < 0) {
				EXPECT_TRUE(wet(p)) << "leg " << i << " at " << t;
			}
		}
	EXPECT_GE(money, 2) << "the water bug's fare";
}

std::string LiquidProblems(const Level& level)
{
	std::string all;
	for (const std::string& p : Levels::Validate(level))
		if (p.find("liquid") != std::string::npos || p.find("water") != std::string::npos) all += p + "\n";
	return all;
}

// The kit refuses what the game stops on: a patch over 20 tiles, an odd size where water is tessellated, a fixed
// height beyond the table, and more patches in one item area than the game has meshes.
TEST(LevelKitLiquids, ValidateRefusesPatchesTheGameStopsOn)
{
	ASSERT_EQ(LiquidProblems(Design(2)), "");
	ASSERT_EQ(LiquidProblems(Design(8)), "");
	struct Case {
		const char* what;
		int level;
		Placement patch;
		int copies;
		const char* expected;  // part of the problem; empty: none
	};
	const Case cases[] = {
		{"21 tiles wide", 3, {{30, 60}, Levels::kItemWater, {21, 4, 0, 0}}, 1, "at most 20 tiles"},
		{"21 tiles deep", 7, {{30, 60}, Levels::kItemLiquid2, {4, 21, 0, 0}}, 1, "at most 20 tiles"},
		{"20 tiles: the largest", 3, {{30, 60}, Levels::kItemWater, {20, 20, 0, 0}}, 1, ""},
		{"odd water on the pond", 2, {{140, 140}, Levels::kItemWater, {5, 4, 0, 0}}, 1, "even sizes"},
		{"odd water on the ant hill", 8, {{30, 30}, Levels::kItemWater, {4, 3, 0, 0}}, 1, "even sizes"},
		{"odd flat water in the forest", 3, {{30, 60}, Levels::kItemWater, {5, 3, 0, 0}}, 1, ""},
		{"odd water tessellated by its flag", 3, {{30, 60}, Levels::kItemWater, {5, 4, 0, 1}}, 1, "even sizes"},
		{"an odd liquid of another kind", 7, {{30, 60}, Levels::kItemLiquid2, {5, 3, 0, 0}}, 1, ""},
		{"fixed height 6", 8, {{30, 30}, Levels::kItemLiquid3, {4, 4, 6, 1}}, 1, "fixed height"},
		{"fixed height 5", 8, {{30, 30}, Levels::kItemLiquid3, {4, 4, 5, 1}}, 1, ""},
		{"33 patches together", 7, {{30, 60}, Levels::kItemLiquid2, {2, 2, 0, 0}}, 33, "liquid patches within one item area"},
		{"32 patches together", 3, {{60, 60}, Levels::kItemWater, {2, 2, 0, 0}}, 32, ""},
	};
	for (const Case& c : cases) {
		Level L = Design(c.level);
		L.items.erase(std::remove_if(L.items.begin(), L.items.end(), [](const Placement& p) { return Levels::IsLiquidItem(p.type); }),
			L.items.end());
		for (int i = 0; i < c.copies; i++) {
			Placement p = c.patch;
			p.at.x += float(i % 8) * 2;
			p.at.z += float(i / 8) * 2;
			L.items.push_back(p);
		}
		const std::string problems = LiquidProblems(L);
		if (*c.expected) {
			EXPECT_NE(problems.find(c.expected), std::string::npos) << c.what << ": " << problems;
		} else {
			EXPECT_EQ(problems, "") << c.what;
		}
	}
}

// Patches laid over wet ground: even sizes within the limit, edge to edge along each strip, only where it is wet.
TEST(LevelKitLiquids, LiquidCoverLaysEvenPatchesOverTheWetTilesOnly)
{
	// A wet band from x 3 to 27 (24 tiles: an 18 and a 6 with a limit of 18) and a 3-tile pond at x 40..42.
	auto wet = [](float x, float z) { return z < 8 && ((x > 3 && x < 27) || (x > 40 && x < 43)); };
	const auto patches = Levels::LiquidCover(Levels::kItemWater, {0, 0}, {60, 16}, 8, 18, 7, 2, wet, "test");
	ASSERT_EQ(patches.size(), 3u);
	float covered = 0;
	for (const Placement& p : patches) {
		EXPECT_EQ(p.parm[0] % 2, 0);
		EXPECT_EQ(p.parm[1], 8);
		EXPECT_LE(p.parm[0], 18);
		EXPECT_EQ(p.parm[2], 7);
		EXPECT_EQ(p.parm[3], 2);
		const Footprint f = FootprintOf(p);
		EXPECT_LT(f.z1, 9.0f) << "a patch over the dry strip";
		covered += f.x1 - f.x0;
	}
	EXPECT_EQ(FootprintOf(patches[0]).x1, FootprintOf(patches[1]).x0) << "the band's patches meet";
	EXPECT_EQ(covered, 18 + 6 + 4);
}

}  // namespace
