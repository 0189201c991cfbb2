// The pond's creatures placed where the game lets them live: fish over water deep enough for them all round their
// start (they swim at -240 and turn back where the floor rises above -350), skippies over water, mosquitoes off
// the shore path so a walker on it never wakes them, and slugs crawling on dry ground.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "LevelDesigns.h"
#include "datagen/Levels/LevelKit.h"

namespace {

using Levels::Level;
using Levels::P2;
using Levels::Placement;
using LevelDesigns::kSlugSpline;

constexpr int kFish = 25, kSkippy = 54, kMosquito = 31;
constexpr float kWorldPerTile = 160;
constexpr float kFishFloorBelow = -350;      // deeper than this, or the fish turns back
constexpr float kFishRoomTiles = 3;          // deep water all round the fish's start
constexpr float kMosquitoWakeRange = 400;    // world units: a nearer player is chased
constexpr float kMosquitoChaseLimit = 1200;  // world units from home: the chase gives up

const Level& Pond()
{
	static const Level level = Levels::BuildPond();
	return level;
}

bool OverWater(const Level& L, P2 p)
{
	for (const Placement& w : L.items) {
		if (w.type != Levels::kItemWater) continue;
		const float cx = std::floor(w.at.x) + 0.5f, cz = std::floor(w.at.z) + 0.5f;
		const float hw = (w.parm[0] ? w.parm[0] : 4) / 2.0f, hd = (w.parm[1] ? w.parm[1] : 4) / 2.0f;
		if (std::fabs(p.x - cx) <= hw && std::fabs(p.z - cz) <= hd) return true;
	}
	return false;
}

std::vector<const Placement*> ItemsOf(const Level& L, int type)
{
	std::vector<const Placement*> found;
	for (const Placement& p : L.items)
		if (p.type == type) found.push_back(&p);
	return found;
}

TEST(PondCreatures, FishAndSkippiesStartOverWaterOfTheirDepth)
{
	const Level& L = Pond();
	const auto fish = ItemsOf(L, kFish), skippies = ItemsOf(L, kSkippy);
	ASSERT_FALSE(fish.empty());
	ASSERT_FALSE(skippies.empty());
	for (const Placement* f : fish)
		for (float dz = -kFishRoomTiles; dz <= kFishRoomTiles; dz += 1)
			for (float dx = -kFishRoomTiles; dx <= kFishRoomTiles; dx += 1) {
				const P2 p{f->at.x + dx, f->at.z + dz};
				EXPECT_LT(L.floor.height.Sample(p.x, p.z), kFishFloorBelow) << f->what << " at offset " << dx << ", " << dz;
				EXPECT_TRUE(OverWater(L, p)) << f->what << " at offset " << dx << ", " << dz;
			}
	for (const Placement* s : skippies) {
		EXPECT_LT(L.floor.height.Sample(s->at.x, s->at.z), 0) << s->what;
		EXPECT_TRUE(OverWater(L, s->at)) << s->what;
	}
}

// A mosquito chases from its home out to kMosquitoChaseLimit, but only wakes for a player within
// kMosquitoWakeRange: the shore path (the way to the exit) lies beyond that, so walking it is safe.
TEST(PondCreatures, MapMosquitoesHoverOffTheShorePath)
{
	const Level& L = Pond();
	const auto mosquitoes = ItemsOf(L, kMosquito);
	ASSERT_FALSE(mosquitoes.empty());
	std::vector<P2> path;
	for (const Levels::Waypoint& w : L.FindRoute("main")->points) path.push_back(w.at);
	for (const Placement* m : mosquitoes)
		EXPECT_GT(Levels::DistToPath(m->at, path) * kWorldPerTile, kMosquitoWakeRange + kMosquitoChaseLimit / 2) << m->what;
	int splineMosquitoes = 0;
	for (const Levels::LevelSpline& s : L.splines)
		for (const Levels::SplineItemPlacement& i : s.items) splineMosquitoes += i.type == kMosquito;
	EXPECT_GT(splineMosquitoes, 0);
}

TEST(PondCreatures, SlugsCrawlOnDryGround)
{
	const Level& L = Pond();
	int slugs = 0;
	for (const Levels::LevelSpline& s : L.splines) {
		if (std::none_of(s.items.begin(), s.items.end(), [](const auto& i) { return i.type == kSlugSpline; })) continue;
		slugs++;
		for (const P2& p : Levels::BakedSplinePath(s)) {
			EXPECT_GT(L.floor.height.Sample(p.x, p.z), 40) << s.what;
			EXPECT_FALSE(OverWater(L, p)) << s.what;
		}
	}
	EXPECT_GT(slugs, 0);
}

}  // namespace
