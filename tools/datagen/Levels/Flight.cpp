// Level 4 "Hive Attack" (Flight.ter): a forest valley ringed by high wooded hills, open above for the dragonfly;
// the old stump stands on a low mound in the central clearing with its branch and the bee nest reaching east.
//
// Layout (tiles; x east, z south; 140 x 140 = 28 x 28 supertiles):
//   start   (38, 102) at the south-west edge of the valley floor, where the hills begin to rise, facing
//           north up the valley.
//   route   to the dragonfly's landing stone (45, 94), then up the valley (54, 80) to the clearing round the
//           stump (64, 52); the nest hangs 3250 units (about 20 tiles) east of the stump, over the open clearing
//           (84, 52), which is kept free of trees.
//   regions leaf litter, moss, the valley track, the clearing's trampled earth, bark chips round the stump,
//           rock on the steep hill sides.
#include <cmath>

#include "LevelKit.h"
#include "lib/TextureKit.h"

namespace Levels {

namespace {
enum { kLitter, kMoss, kClearing, kTrack, kChips, kRock };
const std::vector<Material> kMaterials = {
	{"leaf litter", Pattern::Leaves, {70, 52, 30}, {136, 104, 58}, 0},
	{"moss", Pattern::Grass, {30, 66, 26}, {84, 120, 46}, 1},
	{"clearing earth", Pattern::Earth, {90, 70, 46}, {150, 122, 86}, 2},
	{"valley track", Pattern::Pebbles, {100, 84, 62}, {170, 150, 118}, 3},
	{"bark chips", Pattern::Planks, {76, 50, 30}, {130, 92, 56}, 4},
	{"rock", Pattern::Rock, {86, 84, 78}, {150, 146, 138}, 5},
};
constexpr uint32_t kSeed = 1400;
constexpr P2 kStump{64, 52};
constexpr int kItemSpider = 36, kItemFlyingBee = 47;  // a bee's parm[0] x 100: its height above the ground
constexpr int kItemDragonFly = 18;                    // parm[0]: its heading in sixteenths of a turn (0 faces north)
const std::vector<P2> kTreePads = {{30, 40}, {44, 22}, {100, 30}, {112, 60}, {96, 96}, {70, 110}, {20, 76}, {110, 118}};
}  // namespace

Level BuildFlight()
{
	Level L;
	L.name = "Flight";
	L.kind = kKindForest;
	L.width = L.depth = 140;
	L.heightScale = 240;

	VertexGrid& g = L.floor.height;
	g.Init(L.width, L.depth, 0);
	Roughen(g, 80, 10, kSeed);
	// The valley: ground rising toward a ring of hills.
	g.ForEach([&](float x, float z, float& h) {
		float d = std::hypot(x - 70, z - 70);
		h += 1600 * SmoothStep((d - 40) / 26);
	});
	Hill(g, {20, 20}, 20, 900);
	Hill(g, {124, 24}, 18, 700);
	Plateau(g, {70, 54}, 17, 13, 120, 5);     // the clearing
	Hill(g, kStump, 6, 160);                  // the stump's mound
	for (P2 pad : kTreePads) Plateau(g, pad, 3, 3, g.Sample(pad.x, pad.z), 3);

	L.routes.push_back({"main",
		{{{38, 102}, "start"},
			{{45, 94}, "the dragonfly's landing stone"},
			{{54, 80}, "up the valley track"},
			{{58, 64}, "edge of the clearing"},
			{{64, 56}, "the stump"}}});
	L.routes.push_back({"flight", {{{45, 94}, "take off"}, {{70, 72}, "over the valley"}, {{84, 52}, "the nest, east of the stump"}}});

	RegionMap regions;
	regions.Init(L.width, L.depth, kLitter);
	regions.PaintWhere(kMoss, [](float x, float z) { return TextureKit::Fbm(x / 12, z / 12, 4096, 3, kSeed + 1) > 0.57f; });
	regions.PaintWhere(kClearing, [](float x, float z) {
		float ox = std::max(std::fabs(x - 70) - 15, 0.0f), oz = std::max(std::fabs(z - 54) - 11, 0.0f);
		return std::hypot(ox, oz) < 2;
	});
	regions.PaintSteep(kRock, g, 170);
	std::vector<P2> path;
	for (const Waypoint& w : L.routes[0].points) path.push_back(w.at);
	regions.PaintPath(kTrack, path, 1.4f);
	regions.PaintCircle(kChips, kStump, 4);

	TilePainter painter(kMaterials, kSeed);
	L.floor.words = painter.Words(regions);
	L.floor.colors = ColorVertices(g, [](float x, float z, float h) {
		float open = 1 - SmoothStep((std::hypot(x - 70, z - 54) - 14) / 10);  // the clearing gets the sun
		float k = 0.72f + 0.2f * open + std::clamp(h / 10000.0f, 0.0f, 0.1f);
		return std::array<float, 3>{k * 0.98f, k, k * 0.84f};
	}, 0.15f, kSeed);
	ApplyTextures(L, painter);

	L.items.push_back({{38, 102}, kItemStart, {FacingEighths({38, 102}, {45, 94}), 0, 0, 0}, 0, "player start"});
	L.items.push_back({kStump, kItemStump, {0, 0, 0, 0}, 0, "the stump (its nest is the level's boss)"});
	// ---- the dragonflies: one beside the landing stone near the start, pointing north-east straight down
	// the valley at the nest (20 tiles east of the stump), one at the clearing's south edge facing it ----
	L.items.push_back({{44, 92}, kItemDragonFly, {14, 0, 0, 0}, 0, "dragonfly by the landing stone, facing the nest"});
	L.items.push_back({{84, 74}, kItemDragonFly, {0, 0, 0, 0}, 0, "dragonfly south of the clearing, facing the nest"});
	for (P2 pad : kTreePads) L.items.push_back({pad, 17, {0, 0, 0, 0}, 0, "tree round the valley"});
	auto forest = [&](float x, float z) {
		return x > 10 && z > 10 && x < L.width - 10 && z < L.depth - 10 && regions.At(int(z), int(x)) <= kMoss;
	};
	// ---- ants and the way's items (the nest ends the level: no exit) ----
	const Route& main = L.routes[0];
	L.items.push_back({BesideRoute(main, 2, -6), kItemAnt, {0, 0, 0, 0}, 0, "ant with a spear up the valley"});
	L.items.push_back({BesideRoute(main, 1, -6), kItemAnt, {1, 0, 0, 0}, 0, "rock thrower above the landing stone"});
	L.items.push_back({BesideRoute(main, 1, -3), kItemContainer, {kHealth, 0, 0, 0}, 0, "health by the landing stone"});
	L.items.push_back({BesideRoute(main, 2, -3), kItemContainer, {kBallTime, 0, 0, 0}, 0, "ball time on the valley track"});
	L.items.push_back({BesideRoute(main, 3, 3), kItemContainer, {kLife, 0, 0, 0}, 0, "extra life at the clearing"});
	L.items.push_back({{62, 86}, kItemLadyBugCage, {0, 0, 0, 0}, 0, "lady bug on the valley track"});
	L.items.push_back({BesideRoute(main, 4, -4), kItemLadyBugCage, {0, 0, 0, 0}, 0, "lady bug by the stump"});
	L.items.push_back(CheckpointOnRoute(main, 3, 0));
	// ---- forest creatures: spiders hang beside the valley track; the nest's bees are joined by a few that
	// hover over the valley and the clearing (killed ones come back here) ----
	L.items.push_back({BesideRoute(main, 2, 4), kItemSpider, {0, 0, 0, 0}, 0, "spider beside the valley track"});
	L.items.push_back({BesideRoute(main, 3, -4), kItemSpider, {0, 0, 0, 0}, 0, "spider at the edge of the clearing"});
	L.items.push_back({BesideRoute(main, 1, 8), kItemFlyingBee, {5, 0, 0, 0}, 0, "bee over the valley"});
	L.items.push_back({BesideRoute(main, 3, 8), kItemFlyingBee, {6, 0, 0, 0}, 0, "bee over the clearing"});
	L.items.push_back({{76, 62}, kItemFlyingBee, {8, 0, 0, 0}, 0, "bee high over the clearing, below the nest"});
	// ---- patrols and fences ----
	const float kPi = 3.14159265f;
	L.splines.push_back({"ant on the valley track", LoopAlong({{45, 92}, {54, 80}, {58, 66}}, 4), {{0.0f, 9}}});
	L.splines.push_back({"spider on the valley side", LoopAround({46, 72}, 3, 3, 6), {{0.0f, 36}}});
	L.splines.push_back({"the foot stamping across the valley's east side, clear of the flight", LoopAround({76, 92}, 5, 3, 6),
		{{0.0f, 35}}});
	L.splines.push_back({"caterpillar in the clearing", LoopAround({84, 46}, 6, 4, 6), {{0.0f, 37}}});
	AddFences(L, 7, MapBoundary(L.width, L.depth, 10), "the valley's tall boundary");
	AddFences(L, 3, Arc({70, 54}, 20, 16, 0, 2 * kPi, 40), "stakes round the clearing");
	AddFences(L, 1, {{20, 100}, {30, 112}, {46, 116}}, "log fence below the start");
	auto grass = Scatter(L, kItemGrass, 40, 5, 3.5f, forest, [](int) { return std::array<int8_t, 4>{0, 0, 0, 0}; },
		kSeed + 10, "forest grass");
	L.items.insert(L.items.end(), grass.begin(), grass.end());
	auto add = [&](std::vector<Placement> v) { L.items.insert(L.items.end(), v.begin(), v.end()); };
	add(Scatter(L, kItemThorn, 6, 9, 5, forest,
		[](int i) { return std::array<int8_t, 4>{int8_t(i & 1), int8_t(i % 4), 0, 0}; }, kSeed + 11, "thorn"));
	add(Scatter(L, kItemWoodPost, 4, 16, 5, forest, [](int) { return std::array<int8_t, 4>{0, 0, 0, 0}; }, kSeed + 12,
		"wood post"));
	add(Scatter(L, kItemRock, 8, 9, 4, forest, [](int i) { return std::array<int8_t, 4>{int8_t(i & 1), 0, 0, 0}; },
		kSeed + 13, "forest rock"));
	return L;
}

}  // namespace Levels
