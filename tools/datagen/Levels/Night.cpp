// Level 7 "Night Attack": the lawn by night - a moonlit garden of beds and stone walks, a boulder slope and
// dark pools, with the way running from the shed corner round the rockery to the far gate.
//
// Layout (tiles; x east, z south; 150 x 150 = 30 x 30 supertiles):
//   start   (32, 32) in the shed yard in the north-west, 32 tiles in from the garden wall, facing south.
//   route   south down the stone walk (30, 52), east between the flower beds (56, 66), along the foot of the
//           boulder slope (84, 84; the slope falls from the rockery at 100, 100 toward the walk: rolling
//           boulders), past the dark pools (62, 112 and 120, 60; the night's liquid fills them) to a knoll on
//           the moat's shore (116, 122). The exit stands on a raised island (132, 132) ringed by a moat of the
//           night's deadly liquid that reaches the garden fence, so only the firefly hovering over the knoll
//           carries the player across; the route's last leg is that flight.
//   regions night grass, dark beds, the stone walk, rockery stones, pool mud.
//   creatures a winged fire ant stands behind firecrackers beside the open lawn (its breath sets them off),
//           another on the rockery's slope; boulders wait high on the rockery's slope and roll down at the
//           walkers below; roaches walk the flower beds and the rockery's south foot; a second firefly in the
//           north-east carries the player to the foot of the boulder slope.
//   pen     a fenced pen (56..66, 32..42) north-east of the shed, a night door in its south side; its key lies in
//           a container in the shed yard.
#include <cmath>

#include "LevelKit.h"
#include "lib/TextureKit.h"

namespace Levels {

namespace {
// The night's creatures and items by map item type.
constexpr int kItemFireAnt = 15, kItemFirecracker = 28, kItemFireFly = 38, kItemFireFlyDrop = 42, kItemBoulder = 52,
	kItemRoach = 53;
enum { kGrass, kBeds, kMud, kWalk, kStones };
const std::vector<Material> kMaterials = {
	{"night grass", Pattern::Grass, {20, 56, 34}, {60, 104, 66}, 0},
	{"flower beds", Pattern::Earth, {44, 32, 26}, {86, 64, 50}, 1},
	{"pool mud", Pattern::Mud, {30, 30, 30}, {70, 66, 60}, 2},
	{"stone walk", Pattern::Planks, {86, 86, 96}, {140, 140, 150}, 3},
	{"rockery", Pattern::Rock, {70, 70, 80}, {130, 130, 140}, 4},
};
constexpr uint32_t kSeed = 1700;
constexpr P2 kIsland = {132, 132};
constexpr P2 kShore = {116, 122};
constexpr float kMoatRadius = 11;
constexpr float kHighGround = 160;  // the knoll and the island stand well clear of the moat's surface
constexpr int8_t kMoatSurface = 1;  // fixed surface height 1 of the night's liquid: 200 below the lawn
}  // namespace

Level BuildNight()
{
	Level L;
	L.name = "Night";
	L.kind = kKindNight;
	L.width = L.depth = 150;
	L.heightScale = 140;

	VertexGrid& g = L.floor.height;
	g.Init(L.width, L.depth, 0);
	Roughen(g, 45, 12, kSeed);
	Hill(g, {100, 100}, 22, 900);             // the rockery and its boulder slope
	Hill(g, {30, 120}, 18, 450);
	Hill(g, {120, 26}, 16, 500);
	Basin(g, {62, 112}, 5, -160, 3);          // dark pools
	Basin(g, {120, 60}, 4, -160, 3);
	Plateau(g, {32, 32}, 5, 5, 60, 3);        // shed yard
	Plateau(g, kShore, 2.5f, 2.5f, kHighGround, 4);  // a knoll on the moat's shore
	Basin(g, kIsland, kMoatRadius, -450, 2);  // the moat round the exit's island...
	Plateau(g, kIsland, 5, 5, kHighGround, 1.5f);  // ...and the island, its banks steep
	RimWall(g, 10, 1000);

	L.routes.push_back({"main",
		{{{32, 32}, "start by the shed"},
			{{30, 52}, "down the stone walk"},
			{{40, 64}, "the beds begin"},
			{{56, 66}, "between the flower beds"},
			{{72, 74}, "open lawn"},
			{{84, 84}, "foot of the boulder slope"},
			{{90, 112}, "south of the rockery"},
			{{112, 124}, "toward the gate"},
			{kShore, "the knoll on the moat's shore"},
			{{132, 132}, "exit on the island"}}});

	RegionMap regions;
	regions.Init(L.width, L.depth, kGrass);
	regions.PaintRect(kBeds, {40, 56}, {54, 62});
	regions.PaintRect(kBeds, {58, 70}, {72, 76});
	regions.PaintRect(kBeds, {40, 34}, {46, 48});
	regions.PaintWhere(kMud, [&](float x, float z) { return g.Sample(x, z) < -60; });
	regions.PaintWhere(kStones, [&](float x, float z) { return std::hypot(x - 100, z - 100) < 9; });
	std::vector<P2> path;
	for (const Waypoint& w : L.routes[0].points) path.push_back(w.at);
	path.pop_back();  // no walk across the moat: the firefly carries the player over
	regions.PaintPath(kWalk, path, 1.4f);

	TilePainter painter(kMaterials, kSeed);
	L.floor.words = painter.Words(regions);
	L.floor.colors = ColorVertices(g, [](float, float, float h) {
		// Moonlight: cool and dim, a little brighter on the heights.
		float k = 0.62f + std::clamp(h / 4000.0f, -0.05f, 0.2f);
		return std::array<float, 3>{k * 0.78f, k * 0.86f, k};
	}, 0.14f, kSeed);
	ApplyTextures(L, painter);

	L.items.push_back({{32, 32}, kItemStart, {FacingEighths({32, 32}, {30, 52}), 0, 0, 0}, 0, "player start"});
	auto lawn = [&](float x, float z) {
		return x > 11 && z > 11 && x < L.width - 11 && z < L.depth - 11 && regions.At(int(z), int(x)) == kGrass;
	};
	// ---- dark pools, ants and the way's items ----
	// The dark pools hold the night's liquid, its surface 40 below the lawn (a patch stands parm[2] x 10 above
	// the floor under its middle, -160 in the pools).
	L.items.push_back({{62.5f, 112.5f}, kItemLiquid2, {8, 8, 12, 0}, 0, "dark pool south-west of the rockery"});
	L.items.push_back({{120.5f, 60.5f}, kItemLiquid2, {6, 6, 12, 0}, 0, "dark pool in the east"});
	const Route& main = L.routes[0];
	auto add = [&](std::vector<Placement> v) { L.items.insert(L.items.end(), v.begin(), v.end()); };
	L.items.push_back({BesideRoute(main, 1, 6), kItemAnt, {0, 0, 0, 0}, 0, "ant with a spear off the stone walk"});
	L.items.push_back({BesideRoute(main, 4, -6), kItemAnt, {1, 0, 0, 0}, 0, "rock thrower on the open lawn"});
	L.items.push_back({BesideRoute(main, 6, -7), kItemAnt, {0, 0, 0, 1}, 0, "walking ant south of the rockery"});
	L.items.push_back({{104, 128}, kItemAnt, {1, 0, 0, 0}, 0, "rock thrower on the gate lawn"});
	L.items.push_back({BesideRoute(main, 1, -3), kItemContainer, {kBallTime, 0, 0, 0}, 0, "ball time on the stone walk"});
	L.items.push_back({BesideRoute(main, 4, 3), kItemContainer, {kHealth, 0, 0, 0}, 0, "health on the open lawn"});
	L.items.push_back({BesideRoute(main, 6, -3.5f), kItemContainer, {kCounterB, 0, 0, 0}, 0, "collectible south of the rockery"});
	L.items.push_back({{108, 119}, kItemContainer, {kCounterC, 0, 0, 0}, 0, "collectible toward the gate"});
	L.items.push_back({{22, 40}, kItemLadyBugCage, {0, 0, 0, 0}, 0, "lady bug behind the shed"});
	L.items.push_back({BesideRoute(main, 3, 5), kItemLadyBugCage, {0, 0, 0, 0}, 0, "lady bug in the flower beds"});
	L.items.push_back({BesideRoute(main, 6, 5), kItemLadyBugCage, {0, 0, 0, 0}, 0, "lady bug below the rockery"});
	// A fenced pen north-east of the shed with a night door in its south side; its key lies in a container in
	// the shed yard. The door (hinged at its west end, 600 units long) fills the gap in the pen's fence.
	constexpr float kPenLeft = 56, kPenRight = 66, kPenTop = 32, kPenBottom = 42, kHinge = 59.5f, kDoorTiles = 3.75f;
	L.items.push_back({{35, 28}, kItemContainer, {kKey, 0, 0, 0}, 0, "the pen's key in the shed yard"});
	L.items.push_back({{kHinge, kPenBottom}, kItemLawnDoor, {0, 0, 0, 0}, 0, "night door of the pen"});
	L.items.push_back({{61, 36}, kItemLadyBugCage, {0, 0, 0, 0}, 0, "lady bug in the pen"});
	L.items.push_back({{64, 39}, kItemContainer, {kLife, 0, 0, 0}, 0, "extra life in the pen"});
	L.fences.push_back({4,
		{{kHinge, kPenBottom}, {kPenLeft, kPenBottom}, {kPenLeft, 39}, {kPenLeft, 36}, {kPenLeft, 33.5f},
			{kPenLeft, kPenTop}, {59, kPenTop}, {62, kPenTop}, {64.5f, kPenTop}, {kPenRight, kPenTop},
			{kPenRight, 35}, {kPenRight, 38}, {kPenRight, kPenBottom}, {kHinge + kDoorTiles, kPenBottom}},
		"pen fence"});
	// The moat: the night's deadly liquid at a fixed height wherever its floor lies below that surface.
	add(LiquidCover(kItemLiquid2, {kIsland.x - 15, kIsland.z - 15}, {kIsland.x + 11, kIsland.z + 11}, 6, 20,
		kMoatSurface, 1, [&](float x, float z) { return g.Sample(x, z) < -200; }, "the moat round the island"));
	L.items.push_back(CheckpointOnRoute(main, 2, 0));
	L.items.push_back(CheckpointOnRoute(main, 5, 1));
	L.items.push_back(ExitAtRouteEnd(main));
	// ---- night creatures ----
	// Fireflies: number 0 hovers over the knoll on the moat's shore and drops the player on the island short of the exit;
	// number 1 in the north-east sets the player down at the foot of the boulder slope. Every firefly has its
	// drop marker (parm[0] the firefly's number).
	L.items.push_back({{kShore.x, kShore.z - 1}, kItemFireFly, {0, 0, 0, 0}, 0, "firefly over the knoll on the shore"});
	L.items.push_back({{kIsland.x - 2, kIsland.z - 1}, kItemFireFlyDrop, {0, 0, 0, 0}, 0, "firefly drop on the island"});
	L.items.push_back({{98, 40}, kItemFireFly, {1, 0, 0, 0}, 0, "firefly in the north-east lawn"});
	L.items.push_back({{80, 80}, kItemFireFlyDrop, {1, 0, 0, 0}, 0, "firefly drop below the boulder slope"});
	// A fire ant stands behind a big firecracker crate east of the open lawn: when it breathes at a player on
	// the way, its fire sets the crate off. Another keeps watch on the rockery's slope.
	L.items.push_back({BesideRoute(main, 4, 11), kItemFireAnt, {0, 0, 0, 0}, 0, "fire ant behind the firecrackers"});
	L.items.push_back({BesideRoute(main, 4, 7.5f), kItemFirecracker, {0, 0, 0, 0}, 0, "big firecracker crate"});
	L.items.push_back({BesideRoute(main, 5, 6), kItemFirecracker, {1, 0, 0, 0}, 0, "small firecracker by the slope"});
	L.items.push_back({BesideRoute(main, 5, -9), kItemFireAnt, {0, 0, 0, 0}, 0, "fire ant on the rockery slope"});
	L.items.push_back({{100, 126}, kItemFirecracker, {1, 0, 0, 0}, 0, "firecracker on the gate lawn"});
	// Boulders high on the rockery's slope wake when the player passes below and roll down at them.
	L.items.push_back({{94, 93}, kItemBoulder, {0, 0, 0, 0}, 0, "boulder on the rockery slope"});
	L.items.push_back({{98, 104}, kItemBoulder, {0, 0, 0, 0}, 0, "boulder above the south lawn"});
	// Roaches walk up to the player, trailing their gas.
	L.items.push_back({BesideRoute(main, 3, -6), kItemRoach, {0, 0, 0, 0}, 0, "roach in the flower beds"});
	L.items.push_back({{104, 106}, kItemRoach, {0, 0, 0, 0}, 0, "roach at the rockery's south foot"});
	// ---- patrols and fences ----
	const float kPi = 3.14159265f;
	L.splines.push_back({"ant between the flower beds", LoopAround({56, 72}, 6, 4, 6), {{0.0f, 9}}});
	L.splines.push_back({"roach at the foot of the boulder slope", LoopAround({80, 92}, 6, 5, 6), {{0.0f, 53}}});
	L.splines.push_back({"caterpillar on the way to the gate", LoopAround({110, 128}, 6, 4, 6), {{0.0f, 37}}});
	L.splines.push_back({"slug round the east pool", LoopAround({120, 60}, 7, 7, 8), {{0.0f, 8}}});
	L.splines.push_back({"ant by the stone walk", LoopAround({42, 50}, 5, 4, 6), {{0.0f, 9}}});
	AddFences(L, 4, MapBoundary(L.width, L.depth, 12), "garden fence inside the wall");
	AddFences(L, 4, RectOutline({25, 25}, {39, 39}), "fence round the shed yard");
	AddFences(L, 4, Arc({62, 112}, 8, 8, 0, 2 * kPi, 16), "fence round the west pool");
	auto grass = Scatter(L, kItemGrass, 70, 5, 3.5f, lawn, [](int i) { return std::array<int8_t, 4>{int8_t(i & 1), 0, 0, 0}; },
		kSeed + 10, "night grass");
	L.items.insert(L.items.end(), grass.begin(), grass.end());
	add(Scatter(L, kItemRock, 12, 8, 4, lawn, [](int i) { return std::array<int8_t, 4>{int8_t(i & 1), 0, 0, 0}; },
		kSeed + 11, "night rock"));
	add(Scatter(L, kItemGlobalScenery4, 3, 6, 7, lawn, [](int) { return std::array<int8_t, 4>{0, 0, 0, 0}; },
		kSeed + 12, "big stone"));
	return L;
}

}  // namespace Levels
