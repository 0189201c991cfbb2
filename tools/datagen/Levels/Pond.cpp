// Level 2 "Pond": a round garden pond with a deep middle where the fish swim, a ring of shallows, a reedy bay
// and an island; the shore path runs round its south and east sides to the exit in the north-east.
//
// Layout (tiles; x east, z south; 150 x 150 = 30 x 30 supertiles; the water surface is y 0):
//   start   (30, 120) on the south-west bank beside the reedy bay, facing east along the shore path.
//   route   "main": the shore path south of the pond (75, 137), round the east bank (132, 80) to the exit
//           (104, 18). "water": from the dock spot (46, 104) across the deep water past the island (92, 62)
//           to the landing (120, 44) - the water bug's way.
//   regions bank grass, the shore path, wet mud at the water's edge, shallows sand (floor -60 .. -300, skippy
//           water), deep silt (floor -620: pond fish, below -350 everywhere inside radius 20 of (75, 76)),
//           the reedy bay in the south-west (40, 110; floor -150), the island (92, 62; +160).
#include <cmath>

#include "LevelKit.h"
#include "lib/TextureKit.h"

namespace Levels {

namespace {
enum { kBank, kMeadow, kMud, kShallows, kDeep, kPath };
const std::vector<Material> kMaterials = {
	{"bank grass", Pattern::Grass, {40, 100, 40}, {110, 170, 80}, 1},
	{"meadow", Pattern::Leaves, {50, 96, 36}, {120, 160, 70}, 0},
	{"wet mud", Pattern::Mud, {56, 48, 34}, {110, 96, 70}, 2},
	{"shallows sand", Pattern::Sand, {120, 110, 80}, {180, 170, 130}, 3},
	{"deep silt", Pattern::Mud, {34, 44, 40}, {70, 84, 70}, 4},
	{"shore path", Pattern::Pebbles, {110, 96, 76}, {180, 164, 136}, 5},
};
constexpr uint32_t kSeed = 1200;
constexpr P2 kLake{75, 76};
constexpr int kItemMosquito = 31, kItemPondFish = 25, kItemSkippy = 54, kItemWaterBug = 16;
constexpr int kSplineSlug = 8, kSplineMosquito = 31, kSplineSkippy = 54;
}  // namespace

Level BuildPond()
{
	Level L;
	L.name = "Pond";
	L.kind = kKindPond;
	L.width = L.depth = 150;
	L.heightScale = 200;

	VertexGrid& g = L.floor.height;
	g.Init(L.width, L.depth, 160);
	Roughen(g, 40, 10, kSeed);
	// The pond: an irregular shore line at about 34 tiles from the middle, shallows falling to -300, then the
	// deep bowl.
	g.ForEach([&](float x, float z, float& h) {
		float angle = std::atan2(z - kLake.z, x - kLake.x);
		float wobble = 3.5f * std::sin(angle * 3 + 0.7f) + 2.0f * std::sin(angle * 5 + 2.1f);
		float d = std::hypot(x - kLake.x, z - kLake.z) - wobble;
		float shore = 34, deepEdge = 22;
		if (d < shore + 3) {
			float t = SmoothStep((shore + 3 - d) / 6);                     // bank down to the water line
			float shallow = -60 - 240 * SmoothStep((shore - d) / (shore - deepEdge));
			float target = d < deepEdge ? -300 - 320 * SmoothStep((deepEdge - d) / 5) : shallow;
			h = h + (target - h) * t;
		}
	});
	Basin(g, {40, 110}, 8, -150, 4);                   // reedy bay
	Plateau(g, {92, 62}, 4, 3, 160, 3);                // island
	RimWall(g, 9, 900);
	Hill(g, {130, 130}, 14, 400);
	Hill(g, {22, 26}, 16, 520);

	L.routes.push_back({"main",
		{{{30, 120}, "start on the south-west bank"},
			{{44, 127}, "shore path south of the reedy bay"},
			{{75, 137}, "south shore"},
			{{108, 128}, "south-east bank"},
			{{128, 104}, "east bank"},
			{{132, 80}, "east shore, facing the island"},
			{{126, 52}, "north-east bank, the water bug's landing"},
			{{112, 30}, "up the bank"},
			{{104, 18}, "exit"}}});
	L.routes.push_back({"water",
		{{{46, 104}, "dock (water bug waits here)"},
			{{60, 90}, "over the deep water"},
			{{84, 70}, "past the island"},
			{{120, 48}, "landing on the north-east bank"}}});

	RegionMap regions;
	regions.Init(L.width, L.depth, kMeadow);
	regions.PaintByHeight(kBank, g, 40, 260);
	regions.PaintByHeight(kMud, g, -60, 40);
	regions.PaintByHeight(kShallows, g, -320, -60);
	regions.PaintByHeight(kDeep, g, -10000, -320);
	std::vector<P2> path;
	for (const Waypoint& w : L.routes[0].points) path.push_back(w.at);
	regions.PaintPath(kPath, path, 1.5f);

	TilePainter painter(kMaterials, kSeed);
	L.floor.words = painter.Words(regions);
	L.floor.colors = ColorVertices(g, [](float, float, float h) {
		// Under water the ground is tinted toward blue-green and darker with depth.
		float depth = std::clamp(-h / 700.0f, 0.0f, 1.0f);
		float k = 0.9f - 0.35f * depth;
		return std::array<float, 3>{k * (0.95f - 0.3f * depth), k, k * (0.85f + 0.15f * depth)};
	}, 0.12f, kSeed);
	ApplyTextures(L, painter);

	L.items.push_back({{30, 120}, kItemStart, {FacingEighths({30, 120}, {44, 127}), 0, 0, 0}, 0, "player start"});
	auto floorAt = [&](float x, float z) { return g.Sample(x, z); };
	auto add = [&](std::vector<Placement> v) { L.items.insert(L.items.end(), v.begin(), v.end()); };
	auto parm0 = [](int mod) { return [mod](int i) { return std::array<int8_t, 4>{int8_t(i % mod), 0, 0, 0}; }; };
	auto inMap = [&](float x, float z) { return x > 10 && z > 10 && x < L.width - 10 && z < L.depth - 10; };
	// ---- the lake and the way's items ----
	// The lake: water over every tile below the bank (the pond's water lies at y 0), the reedy bay included.
	add(LiquidCover(kItemWater, {28, 34}, {122, 120}, 10, 20, 0, 0, [&](float x, float z) { return floorAt(x, z) < 20; },
		"pond water"));
	const Route& main = L.routes[0];
	// Positive offsets lie on the bank side of the shore path.
	L.items.push_back({BesideRoute(main, 0, 4), kItemContainer, {kMoney, 0, 0, 0}, 0, "money for the water bug"});
	L.items.push_back({{34, 126}, kItemContainer, {kMoney, 0, 0, 0}, 0, "money for the water bug"});
	L.items.push_back({{38, 97}, kItemContainer, {kMoney, 0, 0, 0}, 0, "money by the water bug's dock"});
	L.items.push_back({{52, 133}, kItemContainer, {kBallTime, 0, 0, 0}, 0, "ball time on the shore path"});
	L.items.push_back({{112, 132}, kItemContainer, {kHealth, 0, 0, 0}, 0, "health on the south-east bank"});
	L.items.push_back({{136, 98}, kItemContainer, {kCounterA, 0, 0, 0}, 0, "collectible on the east bank"});
	L.items.push_back({{120, 28}, kItemContainer, {kLife, 0, 0, 0}, 0, "extra life up the bank"});
	L.items.push_back({{92, 62}, kItemLadyBugCage, {0, 0, 0, 0}, 0, "lady bug on the island"});
	L.items.push_back({{84, 128}, kItemLadyBugCage, {0, 0, 0, 0}, 0, "lady bug on the south shore"});
	L.items.push_back({{136, 64}, kItemLadyBugCage, {0, 0, 0, 0}, 0, "lady bug on the north-east bank"});
	// The water bug waits off the dock, facing the open water (parm 0: heading in sixteenths of a turn); the
	// first ride costs one of the money above.
	L.items.push_back({{45, 99.5f}, kItemWaterBug, {14, 0, 0, 0}, 0, "water bug off the dock"});
	L.items.push_back(CheckpointOnRoute(main, 4, 0));
	L.items.push_back(CheckpointOnRoute(main, 6, 1));
	L.items.push_back(ExitAtRouteEnd(main));
	// ---- patrols and fences ----
	const float kPi = 3.14159265f;
	// ---- creatures ----
	// The fish keep to the deep bowl (their own rule turns them back where the floor rises above -350); a swimmer
	// in the shallows ring stays out of their leap. Skippies skate the shallows; mosquitoes hover over the water
	// and off the shore path, so a walker meets them only when going to the island or the north-east cage.
	L.items.push_back({{70, 72}, kItemPondFish, {0, 0, 0, 0}, 0, "pond fish in the deep west of the bowl"});
	L.items.push_back({{82, 84}, kItemPondFish, {0, 0, 0, 0}, 0, "pond fish in the deep south of the bowl"});
	L.items.push_back({{50, 80}, kItemSkippy, {0, 0, 0, 0}, 0, "skippy in the west shallows"});
	L.items.push_back({{102, 90}, kItemSkippy, {0, 0, 0, 0}, 0, "skippy in the south-east shallows"});
	L.items.push_back({{96, 56}, kItemMosquito, {0, 0, 0, 0}, 0, "mosquito guarding the island"});
	L.items.push_back({{141, 60}, kItemMosquito, {0, 0, 0, 0}, 0, "mosquito by the north-east cage"});
	L.items.push_back({{56, 58}, kItemMosquito, {0, 0, 0, 0}, 0, "mosquito over the north-west water"});
	L.splines.push_back({"mosquitoes over the deep water", LoopAround(kLake, 12, 10, 8), {{0.0f, kSplineMosquito}, {0.5f, kSplineMosquito}}});
	L.splines.push_back({"mosquito over the south shore", LoopAround({80, 126}, 8, 4, 6), {{0.0f, kSplineMosquito}}});
	L.splines.push_back({"skippy in the reedy bay", LoopAround({42, 108}, 4, 3, 6), {{0.0f, kSplineSkippy}}});
	L.splines.push_back({"skippy in the south-west shallows", LoopAround({60, 98}, 5, 3, 6), {{0.0f, kSplineSkippy}}});
	L.splines.push_back({"skippy in the south-east shallows", LoopAround({98, 92}, 3, 4, 6), {{0.0f, kSplineSkippy}}});
	L.splines.push_back({"slug on the east bank", LoopAround({128, 118}, 5, 4, 6), {{0.0f, kSplineSlug}}});
	L.splines.push_back({"slug on the north bank", LoopAround({88, 26}, 5, 3, 6), {{0.0f, kSplineSlug}}});
	AddFences(L, 2, MapBoundary(L.width, L.depth, 11), "grass wall inside the bank");
	AddFences(L, 5, Arc(kLake, 37, 37, kPi, 1.5f * kPi, 20), "cat tails on the north-west shore");
	AddFences(L, 5, Arc(kLake, 37, 37, 0.1f * kPi, 0.4f * kPi, 10), "cat tails on the south-east shore");
	// Docks run out from the bank over shallow water; big stones on the dry banks.
	add(Scatter(L, kItemDock, 3, 20, 3, [&](float x, float z) { float h = floorAt(x, z); return inMap(x, z) && h > -180 && h < -60; },
		[](int i) { return std::array<int8_t, 4>{int8_t(i % 4), 0, 0, 0}; }, kSeed + 16, "dock"));
	add(Scatter(L, kItemGlobalScenery4, 3, 25, 7, [&](float x, float z) { return inMap(x, z) && floorAt(x, z) > 80; },
		parm0(1), kSeed + 17, "big stone on the bank"));
	// Water's edge and shallows: reeds, cat tails, pond grass; lily pads and flowers on the open water.
	add(Scatter(L, kItemReed, 26, 4, 2.5f, [&](float x, float z) { float h = floorAt(x, z); return inMap(x, z) && h > -160 && h < 30; },
		parm0(2), kSeed + 10, "reed"));
	add(Scatter(L, kItemCatTail, 24, 4, 2.5f, [&](float x, float z) { float h = floorAt(x, z); return inMap(x, z) && h > -100 && h < 60; },
		parm0(1), kSeed + 11, "cat tail"));
	add(Scatter(L, kItemPondGrass, 24, 4, 2.5f, [&](float x, float z) { float h = floorAt(x, z); return inMap(x, z) && h > 20 && h < 220; },
		parm0(3), kSeed + 12, "pond grass"));
	add(Scatter(L, kItemDuckWeed, 14, 5, 3, [&](float x, float z) { float h = floorAt(x, z); return inMap(x, z) && h > -250 && h < -80; },
		parm0(1), kSeed + 13, "duck weed"));
	add(Scatter(L, kItemLilyPad, 12, 6, 3, [&](float x, float z) { float h = floorAt(x, z); return h < -200; },
		parm0(1), kSeed + 14, "lily pad"));
	add(Scatter(L, kItemLilyFlower, 10, 5, 3, [&](float x, float z) { float h = floorAt(x, z); return h < -120; },
		parm0(1), kSeed + 15, "lily flower"));
	return L;
}

}  // namespace Levels
