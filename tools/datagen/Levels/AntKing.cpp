// Level 9 "Ant King": the king's burning arena - a wide round chamber under a high root roof, its floor a
// shallow bowl ringed by a ledge where the water pipes stand, reached by one tunnel from the entry cave.
//
// Layout (tiles; x east, z south; 100 x 120 = 20 x 24 supertiles; walls where floor and roof meet at 700):
//   start   (50, 90) in the entry cave (50, 88), facing north; 30 tiles of solid rock lie south of it, so the
//           whole first window is inside the map.
//   route   up the tunnel (50, 74) into the arena (50, 44; radius about 24, roof 1800 above the bowl): the king
//           waits at its north (50, 35) and chases the player round the bowl; four king water pipes stand in
//           the bowl to put his fire out.
//   regions floor: scorched earth, the bowl's packed sand, the rim ledge; roof: roots, stone.
#include <cmath>

#include "LevelKit.h"

namespace Levels {

namespace {
enum { kEarth, kScorched, kBowl, kRim, kRoofRoots, kRoofStone };
const std::vector<Material> kMaterials = {
	{"earth", Pattern::Earth, {66, 46, 30}, {120, 90, 60}, 1},
	{"scorched earth", Pattern::Mud, {40, 30, 24}, {96, 70, 50}, 2},
	{"bowl sand", Pattern::Sand, {120, 96, 64}, {180, 150, 106}, 3},
	{"rim ledge", Pattern::Rock, {80, 70, 60}, {140, 126, 110}, 4},
	{"root roof", Pattern::Roots, {48, 34, 20}, {96, 72, 44}, 0},
	{"stone roof", Pattern::Rock, {58, 52, 46}, {110, 102, 92}, 1},
};
constexpr uint32_t kSeed = 1900;
constexpr P2 kArena{50, 44};
constexpr int kWingedFireAntItem = 15, kRoachItem = 53, kAntKingItem = 59;
}  // namespace

Level BuildAntKing()
{
	Level L;
	L.name = "AntKing";
	L.kind = kKindAntHill;
	L.width = 100;
	L.depth = 120;
	L.heightScale = 48;

	CaveInit(L, 700);
	CaveChamber(L, {50, 88}, 7, 5, 0, 1100, 3);                    // entry cave
	CavePassage(L, {{50, 84}, {50, 66}}, 3, 0, 0, 1000, 2.5f);     // the tunnel
	CaveChamber(L, kArena, 19, 19, 0, 1800, 6);                    // the arena
	Basin(L.floor.height, kArena, 12, -120, 5);                    // its shallow bowl
	Roughen(L.floor.height, 15, 7, kSeed);
	Roughen(L.ceiling.height, 100, 6, kSeed + 1);

	L.routes.push_back({"main",
		{{{50, 90}, "start in the entry cave"},
			{{50, 74}, "the tunnel"},
			{{50, 62}, "arena mouth"},
			{{36, 48}, "west of the bowl"},
			{{50, 30}, "north rim"},
			{{64, 48}, "east of the bowl"},
			{{50, 58}, "south rim"}}});

	const VertexGrid& f = L.floor.height;
	const VertexGrid& c = L.ceiling.height;
	RegionMap floorRegions, roofRegions;
	floorRegions.Init(L.width, L.depth, kEarth);
	floorRegions.PaintWhere(kScorched, [&](float x, float z) { return c.Sample(x, z) - f.Sample(x, z) > 900; });
	floorRegions.PaintWhere(kRim, [&](float x, float z) {
		float d = std::hypot(x - kArena.x, z - kArena.z);
		return d > 15 && d < 19 && c.Sample(x, z) - f.Sample(x, z) > 900;
	});
	floorRegions.PaintWhere(kBowl, [&](float x, float z) { return f.Sample(x, z) < -60; });
	roofRegions.Init(L.width, L.depth, kRoofStone);
	roofRegions.PaintWhere(kRoofRoots, [&](float x, float z) { return c.Sample(x, z) - f.Sample(x, z) > 800; });

	TilePainter painter(kMaterials, kSeed);
	L.floor.words = painter.Words(floorRegions);
	L.ceiling.words = painter.Words(roofRegions);
	L.floor.colors = ColorVertices(L.floor.height, [](float x, float z, float) {
		float heat = 1 - SmoothStep(std::hypot(x - 50, z - 44) / 20);  // firelight in the arena
		return std::array<float, 3>{0.8f + 0.18f * heat, 0.7f + 0.05f * heat, 0.58f - 0.1f * heat};
	}, 0.15f, kSeed);
	L.ceiling.colors = ColorVertices(L.ceiling.height, [](float, float, float) { return std::array<float, 3>{0.66f, 0.54f, 0.44f}; },
		0.2f, kSeed + 2);
	ApplyTextures(L, painter);

	L.items.push_back({{50, 90}, kItemStart, {FacingEighths({50, 90}, {50, 74}), 0, 0, 0}, 0, "player start"});
	// The king waits at the north of the arena and wakes when the player comes down into the bowl.
	L.items.push_back({{50, 35}, kAntKingItem, {0, 0, 0, 0}, 0, "the ant king"});
	// Four king water pipes stand in the bowl (parm 0 = pipe number), each a little to the side of the way the
	// king comes at a player on the bowl's floor, so that he stops to throw in its spray and the way to him is
	// open for a fast ball.
	const P2 pipes[4] = {{51.5625f, 39.375f}, {48.4375f, 39.375f}, {41.5f, 46}, {58.5f, 48}};
	for (int i = 0; i < 4; i++) L.items.push_back({pipes[i], kItemKingWaterPipe, {int8_t(i), 0, 0, 0}, 0, "king water pipe"});
	L.items.push_back({{40, 84}, kItemVerticalLeakyPipe, {0, 0, 0, 2}, 0, "leaky pipe, entry cave"});
	L.items.push_back({{62, 86}, kItemHorizontalLeakyPipe, {1, 10, 0, 2}, 0, "pipe along the entry cave wall"});
	// ---- ants and the way's items (the king ends the level: no exit) ----
	const Route& main = L.routes[0];
	L.items.push_back({{40, 32}, kItemAnt, {0, 0, 0, 0}, 0, "ant on the north-west rim"});
	L.items.push_back({{60, 32}, kItemAnt, {1, 0, 0, 0}, 0, "rock thrower on the north-east rim"});
	L.items.push_back({{54, 86}, kItemContainer, {kHealth, 0, 0, 0}, 0, "health in the entry cave"});
	L.items.push_back({{46, 44}, kItemContainer, {kBallTime, 0, 0, 0}, 0, "ball time in the bowl"});
	L.items.push_back({{54, 44}, kItemContainer, {kHealth, 0, 0, 0}, 0, "health in the bowl"});
	L.items.push_back({{48, 57}, kItemContainer, {kBallTime, 0, 0, 0}, 0, "ball time at the bowl's south edge"});
	// A long fight in the ball needs more ball time than one gauge: a second store on the bowl's east side.
	L.items.push_back({{55.5f, 48}, kItemContainer, {kBallTime, 0, 0, 0}, 0, "ball time on the bowl's east side"});
	L.items.push_back({{52.5f, 68}, kItemContainer, {kBallTime, 0, 0, 0}, 0, "ball time in the tunnel"});
	L.items.push_back({{44, 92}, kItemLadyBugCage, {0, 0, 0, 0}, 0, "lady bug in the entry cave"});
	L.items.push_back(CheckpointOnRoute(main, 1, 0));
	// ---- patrols and hanging roots ----
	const float kPi = 3.14159265f;
	L.splines.push_back({"ants round the bowl", LoopAround(kArena, 8, 8, 8), {{0.0f, 9}, {0.5f, 9}}});
	// The roaches keep to the ends of the entry cave: their gas catches fire from the king's, and a fire in his
	// arena would burn the fight away from the player.
	L.splines.push_back({"roach in the entry cave's west end", LoopAround({45, 87}, 1.5f, 1.5f, 8), {{0.0f, 53}}});
	AddFences(L, 6, Arc(kArena, 16, 16, 0, 2 * kPi, 32), "roots round the arena");
	AddFences(L, 6, {{46, 80}, {50, 78}, {54, 80}}, "roots in the tunnel");
	// Big stones where a chamber is roomy enough for them (500 high, 170 each side, with room above), clear of
	// every route and out of the pits.
	{
		auto roomy = [&](float x, float z) {
			return x > 8 && z > 8 && x < L.width - 8 && z < L.depth - 8 && L.floor.height.Sample(x, z) > -100 &&
				Headroom(L, {x, z}, 1.5f) > 750;
		};
		auto stones = Scatter(L, kItemGlobalScenery4, 20, 8, 4, roomy,
			[](int) { return std::array<int8_t, 4>{0, 0, 0, 0}; }, kSeed + 40, "boulder in the cave of the king");
		// Asked for more than wanted: the sampler's tries grow with the count, and few spots are roomy enough.
		if (stones.size() > 2) stones.resize(2);
		L.items.insert(L.items.end(), stones.begin(), stones.end());
	}
	// ---- the king's guard (after the stones, which need the few roomy spots): two fire ants in the arena's
	// northern corners, beyond breathing range of the way round the bowl until the player turns toward them, a
	// slug in the bowl's south. ----
	L.items.push_back({{34, 30}, kWingedFireAntItem, {0, 0, 0, 0}, 0, "fire ant in the arena's north-west corner"});
	L.items.push_back({{66, 30}, kWingedFireAntItem, {0, 0, 0, 0}, 0, "fire ant in the arena's north-east corner"});
	L.items.push_back({{55, 90}, kRoachItem, {0, 0, 0, 0}, 0, "roach in the entry cave's east end"});
	L.splines.push_back({"slug in the bowl's south", LoopAround({50, 52}, 2.5f, 2.5f, 8), {{0.0f, 8}}});
	return L;
}

}  // namespace Levels
