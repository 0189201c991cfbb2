// Level 3 "Forest" (Beach.ter): from a sandy lake beach up into the forest floor, between the tree clearings
// and over a root ridge to the exit in the north-east.
//
// Layout (tiles; x east, z south; 160 x 160 = 32 x 32 supertiles):
//   start   (36, 122) on the upper beach, facing north toward the forest; the beach slopes west down to the
//           lake (x < 14, floor -220, under water) and sand runs on to x = 40.
//   route   up the beach into the forest (46, 110), along the forest path past the first clearing (58, 100), across the creek
//           ford (80, 86), over the root ridge (104, 64) and through the last clearing (122, 42) to the exit
//           (142, 18).
//   trees   eight level clearings (pads of radius 5) at least 6 tiles off the route for the trees; a stony
//           outcrop at (126, 118); the root ridge runs north-west to south-east through (104, 64).
//   regions beach sand, wet sand, leaf litter, moss, the forest path, creek pebbles, roots on the ridge, rock.
#include <algorithm>
#include <cmath>

#include "LevelKit.h"
#include "lib/TextureKit.h"

namespace Levels {

namespace {
enum { kLitter, kMoss, kSand, kWetSand, kCreek, kRoots, kRock, kPath };
const std::vector<Material> kMaterials = {
	{"leaf litter", Pattern::Leaves, {60, 48, 26}, {126, 98, 52}, 0},
	{"moss", Pattern::Grass, {34, 70, 24}, {90, 126, 50}, 1},
	{"beach sand", Pattern::Sand, {170, 150, 106}, {230, 214, 170}, 2},
	{"wet sand", Pattern::Sand, {110, 98, 72}, {160, 146, 110}, 3},
	{"creek pebbles", Pattern::Pebbles, {80, 76, 66}, {150, 144, 126}, 3},
	{"roots", Pattern::Roots, {62, 44, 28}, {110, 80, 50}, 4},
	{"rock", Pattern::Rock, {90, 88, 80}, {160, 156, 146}, 5},
	{"forest path", Pattern::Earth, {96, 70, 44}, {156, 122, 82}, 6},
};
constexpr uint32_t kSeed = 1300;
constexpr int kItemSpider = 36, kItemFlyingBee = 47, kItemDragonFly = 18;  // a bee's parm[0] x 100: its height above the ground
const std::vector<P2> kTreePads = {{46, 94}, {66, 124}, {50, 66}, {88, 110}, {110, 92}, {78, 40}, {140, 70}, {110, 20}};
}  // namespace

Level BuildBeach()
{
	Level L;
	L.name = "Beach";
	L.kind = kKindForest;
	L.width = L.depth = 160;
	L.heightScale = 100;

	VertexGrid& g = L.floor.height;
	g.Init(L.width, L.depth, 200);
	Roughen(g, 90, 9, kSeed);
	Hill(g, {120, 130}, 26, 700);
	Hill(g, {40, 30}, 24, 900);
	Hill(g, {150, 100}, 18, 600);
	// The beach: the ground slopes from the forest down under the lake along the west side.
	g.ForEach([&](float x, float, float& h) {
		float t = SmoothStep((40 - x) / 24);
		h = h + (-40 + (x - 14) * 8 - h) * t;
		if (x < 14) h = std::min(h, -220.0f + (x - 14) * 4);
	});
	// The root ridge, north-west to south-east, low where the path crosses it.
	g.ForEach([&](float x, float z, float& h) {
		float d = DistToSegment({x, z}, {84, 44}, {126, 86});
		h += (1 - SmoothStep((d - 1.5f) / 4)) * 380;
	});
	Carve(g, {{60, 150}, {70, 110}, {80, 86}, {96, 76}, {100, 50}, {92, 10}}, 1.8f, 60, 2.5f);  // the creek
	for (P2 pad : kTreePads) Plateau(g, pad, 3, 3, g.Sample(pad.x, pad.z), 3);
	RimWall(g, 9, 1400);

	L.routes.push_back({"main",
		{{{36, 122}, "start on the upper beach, the lake behind to the west"},
			{{46, 110}, "up the beach into the forest"},
			{{60, 98}, "past the first clearing"},
			{{80, 86}, "the creek ford"},
			{{96, 72}, "foot of the root ridge"},
			{{104, 64}, "over the root ridge"},
			{{122, 44}, "the last clearing"},
			{{142, 18}, "exit"}}});

	RegionMap regions;
	regions.Init(L.width, L.depth, kLitter);
	regions.PaintWhere(kMoss, [](float x, float z) { return TextureKit::Fbm(x / 11, z / 11, 4096, 3, kSeed + 1) > 0.58f; });
	regions.PaintWhere(kSand, [&](float x, float z) { return x < 40 && g.Sample(x, z) > -20; });
	regions.PaintWhere(kWetSand, [&](float x, float z) { return x < 40 && g.Sample(x, z) <= -20; });
	regions.PaintPath(kCreek, {{60, 150}, {70, 110}, {80, 86}, {96, 76}, {100, 50}, {92, 10}}, 2.2f);
	regions.PaintWhere(kRoots, [](float x, float z) { return DistToSegment({x, z}, {84, 44}, {126, 86}) < 3.5f; });
	regions.PaintSteep(kRock, g, 150);
	regions.PaintCircle(kRock, {126, 118}, 4);
	std::vector<P2> path;
	for (const Waypoint& w : L.routes[0].points) path.push_back(w.at);
	regions.PaintPath(kPath, path, 1.4f);

	TilePainter painter(kMaterials, kSeed);
	L.floor.words = painter.Words(regions);
	L.floor.colors = ColorVertices(g, [](float x, float, float h) {
		// Shade under the canopy, full light on the beach.
		float sun = SmoothStep((42 - x) / 12);
		float k = 0.74f + 0.22f * sun + std::clamp(h / 8000.0f, -0.03f, 0.08f);
		return std::array<float, 3>{k, k * 0.97f, k * (0.82f + 0.1f * sun)};
	}, 0.15f, kSeed);
	ApplyTextures(L, painter);

	L.items.push_back({{36, 122}, kItemStart, {FacingEighths({36, 122}, {46, 110}), 0, 0, 0}, 0, "player start"});
	for (P2 pad : kTreePads) L.items.push_back({pad, 17, {0, 0, 0, 0}, 0, "tree on its clearing"});
	auto forest = [&](float x, float z) {
		return x > 42 && z > 10 && x < L.width - 10 && z < L.depth - 10 && regions.At(int(z), int(x)) <= kMoss;
	};
	// ---- the lake, ants and the way's items ----
	{
		// The lake west of the beach; each patch's surface a little below the upper beach, whatever the floor
		// under its middle (a patch stands parm[2] x 4 above it).
		auto lake = LiquidCover(kItemWater, {0, 12}, {18, 148}, 10, 18, 0, 0, [&](float x, float z) { return g.Sample(x, z) < -60; },
			"lake water");
		for (Placement& p : lake) p.parm[2] = int8_t(std::clamp(std::lround((-40 - g.Sample(p.at.x, p.at.z)) / 4), 1L, 127L));
		L.items.insert(L.items.end(), lake.begin(), lake.end());
	}
	const Route& main = L.routes[0];
	L.items.push_back({BesideRoute(main, 2, -6), kItemAnt, {0, 0, 0, 0}, 0, "ant with a spear by the path"});
	L.items.push_back({BesideRoute(main, 3, 6), kItemAnt, {1, 0, 0, 0}, 0, "rock thrower above the ford"});
	L.items.push_back({BesideRoute(main, 5, -6), kItemAnt, {0, 0, 0, 1}, 0, "walking ant on the root ridge"});
	L.items.push_back({BesideRoute(main, 6, 6), kItemAnt, {0, 0, 0, 0}, 0, "ant in the last clearing"});
	L.items.push_back({BesideRoute(main, 1, -3), kItemContainer, {kHealth, 0, 0, 0}, 0, "health up the beach"});
	L.items.push_back({BesideRoute(main, 2, -3), kItemContainer, {kBallTime, 0, 0, 0}, 0, "ball time past the first clearing"});
	L.items.push_back({BesideRoute(main, 4, 3), kItemContainer, {kBuddy, 0, 0, 0}, 0, "buddy at the foot of the ridge"});
	L.items.push_back({BesideRoute(main, 6, -5), kItemContainer, {kShield, 0, 0, 0}, 0, "shield in the last clearing, off the caterpillar's loop"});
	L.items.push_back({BesideRoute(main, 2, 5), kItemLadyBugCage, {0, 0, 0, 0}, 0, "lady bug by the first clearing"});
	L.items.push_back({BesideRoute(main, 5, 5), kItemLadyBugCage, {0, 0, 0, 0}, 0, "lady bug on the root ridge"});
	L.items.push_back({{30, 112}, kItemLadyBugCage, {0, 0, 0, 0}, 0, "lady bug on the beach"});
	L.items.push_back(CheckpointOnRoute(main, 2, 0));
	L.items.push_back(CheckpointOnRoute(main, 5, 1));
	// ---- forest creatures: spiders hang a few tiles off the way and drop as the player passes; bees hover
	// over the open ground (the ford, the last clearing) where there is room to dodge their dives ----
	L.items.push_back({BesideRoute(main, 1, 4), kItemSpider, {0, 0, 0, 0}, 0, "spider over the way into the forest"});
	L.items.push_back({BesideRoute(main, 4, -4), kItemSpider, {0, 0, 0, 0}, 0, "spider at the foot of the ridge"});
	L.items.push_back({{134.5f, 34}, kItemSpider, {0, 0, 0, 0}, 0, "spider on the last stretch to the exit"});
	L.items.push_back({BesideRoute(main, 3, -8), kItemFlyingBee, {6, 0, 0, 0}, 0, "bee over the creek ford"});
	L.items.push_back({BesideRoute(main, 6, 9), kItemFlyingBee, {6, 0, 0, 0}, 0, "bee over the last clearing"});
	L.items.push_back(ExitAtRouteEnd(main));
	// A dragonfly waits on the upper beach behind the start, off the way: a ride over the forest for whoever
	// finds it (the bats come for a rider who climbs too high).
	L.items.push_back({{30, 130}, kItemDragonFly, {0, 0, 0, 0}, 0, "dragonfly on the upper beach"});
	// ---- patrols and fences ----
	L.splines.push_back({"ant on the way up the beach", LoopAlong({{46, 110}, {60, 98}}, 3), {{0.0f, 9}}});
	L.splines.push_back({"spider by the first clearing", LoopAround({70, 102}, 5, 4, 6), {{0.0f, 36}}});
	L.splines.push_back({"the foot on the root ridge", LoopAround({112, 60}, 5, 3, 6), {{0.0f, 35}}});
	L.splines.push_back({"caterpillar in the last clearing", LoopAround({124, 46}, 6, 4, 6), {{0.0f, 37}}});
	L.splines.push_back({"caterpillar on the beach", LoopAround({28, 96}, 5, 8, 6), {{0.0f, 37}}});
	AddFences(L, 7, MapBoundary(L.width, L.depth, 10), "the forest's tall boundary");
	AddFences(L, 1, {{43, 14}, {43, 150}}, "log fence where the beach meets the forest");
	const std::vector<P2> creek = {{60, 150}, {70, 110}, {80, 86}, {96, 76}, {100, 50}, {92, 10}};
	AddFences(L, 3, OffsetPath(creek, 4), "stakes on the creek's east bank");
	AddFences(L, 3, OffsetPath(creek, -4), "stakes on the creek's west bank");
	auto grass = Scatter(L, kItemGrass, 48, 5, 3.5f, forest, [](int) { return std::array<int8_t, 4>{0, 0, 0, 0}; },
		kSeed + 10, "forest grass");
	L.items.insert(L.items.end(), grass.begin(), grass.end());
	auto add = [&](std::vector<Placement> v) { L.items.insert(L.items.end(), v.begin(), v.end()); };
	// Thorns off the path (parm 0: straight or branched, 1: quarter turns, 3 bit 0: a new turn each time),
	// old wood posts, rocks on the forest floor.
	add(Scatter(L, kItemThorn, 14, 7, 5, forest,
		[](int i) { return std::array<int8_t, 4>{int8_t(i & 1), int8_t(i % 4), 0, int8_t(i % 3 == 0)}; }, kSeed + 11, "thorn"));
	add(Scatter(L, kItemWoodPost, 6, 14, 5, forest, [](int) { return std::array<int8_t, 4>{0, 0, 0, 0}; }, kSeed + 12,
		"wood post"));
	add(Scatter(L, kItemRock, 10, 8, 4, forest, [](int i) { return std::array<int8_t, 4>{int8_t(i & 1), 0, 0, 0}; },
		kSeed + 13, "forest rock"));
	return L;
}

}  // namespace Levels
