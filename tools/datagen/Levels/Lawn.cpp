// Level 1 "Lawn": a wide back garden split by a hedge ridge with one gateway; the way leads from the patio
// over a dry creek and a hill saddle, through the gateway and past the vegetable beds to the far corner.
//
// Layout (tiles; x east, z south; 180 x 160 = 36 x 32 supertiles):
//   start   (40, 125) on the patio slabs (40, 126) in the south-west, facing north; the lawn runs on 35 tiles
//           south and 40 west of it to the berm, so the first view is all garden.
//   route   north along the path to the dry creek bed (crossing at 46, 111; water patches go in its pools),
//           east over the saddle between two hills (70, 100), north-east to the gateway in the hedge ridge
//           (108, 72: a narrow gap that the lawn door fills; the ridge runs along z = 72 from x 10 to 170), then
//           past the raised vegetable beds (130, 46) to the level exit (164, 16).
//   play    a ball-time container north of the patio; deep pools in the creek (water patches, off the
//           crossing); a boxer fly between the hills, then a health container and the first checkpoint at the
//           saddle, guarded by two map ants and a lady-bug cage; the key container on the way down to the
//           gateway, before the door it opens, a second boxer fly guarding it; past the door a life
//           container and the second checkpoint; buddy, shield and critter containers by the beds and on the
//           north-east lawn; a second cage and two more ants before the exit.
//   regions lawn, long grass on the hills, the gravel path, patio slabs, creek mud and pebbles, the bed soil,
//           the earth of the hedge ridge.
#include <cmath>

#include "LevelKit.h"
#include "lib/TextureKit.h"

namespace Levels {

namespace {
enum { kGrass, kLongGrass, kCreek, kBeds, kRidge, kPath, kPatio };
const std::vector<Material> kMaterials = {
	{"lawn", Pattern::Grass, {44, 112, 34}, {128, 192, 76}, 0},
	{"long grass", Pattern::Grass, {30, 84, 26}, {96, 150, 50}, 1},
	{"creek bed", Pattern::Pebbles, {86, 80, 70}, {160, 150, 130}, 2},
	{"bed soil", Pattern::Earth, {70, 46, 30}, {122, 86, 54}, 2},
	{"hedge ridge", Pattern::Leaves, {24, 60, 20}, {70, 110, 40}, 3},
	{"gravel path", Pattern::Pebbles, {120, 104, 84}, {196, 182, 156}, 4},
	{"patio slabs", Pattern::Planks, {130, 120, 110}, {196, 188, 176}, 5},
};
constexpr uint32_t kSeed = 1100;
constexpr P2 kGate = {108, 72};     // middle of the gateway in the hedge ridge
constexpr float kGateHalf = 2;      // half width of its flat floor, in tiles (the vertices are a tile apart)
// Item types and container contents come from the level kit (no money on the lawn: no model of its own).
constexpr int kDoorKey = 0;        // the gateway door's key number
constexpr int kItemBoxerFly = 3;   // hovers over its home and flies out at a player who comes near
// The creek's pools: tile middles, so that a 4 x 4 water patch made at the tile is centred on the pool.
constexpr P2 kCreekPools[] = {{26.5f, 116.5f}, {61.5f, 126.5f}};
constexpr float kPoolFloor = -300;  // deep enough to swim in
constexpr int kPoolWater = 55;      // surface this many x 4 units above the pool floor: over the creek bed
}  // namespace

Level BuildLawn()
{
	Level L;
	L.name = "Lawn";
	L.kind = kKindLawn;
	L.width = 180;
	L.depth = 160;
	L.heightScale = 120;

	VertexGrid& g = L.floor.height;
	g.Init(L.width, L.depth, 0);
	Roughen(g, 55, 14, kSeed);
	Hill(g, {58, 92}, 16, 620);
	Hill(g, {84, 112}, 17, 700);
	Hill(g, {150, 120}, 24, 900);
	Hill(g, {40, 30}, 22, 800);
	Ramp(g, {62, 104}, {78, 96}, 3, 180, 180, 4);            // the saddle between the two hills
	Carve(g, {{10, 124}, {26, 116}, {40, 108}, {56, 118}, {66, 134}}, 2.5f, -120, 3);  // the dry creek
	for (P2 pool : kCreekPools) Basin(g, pool, 2.5f, kPoolFloor, 1.5f);  // its deep pools, off the crossing
	// The hedge ridge with its gateway: the vertices within kGateHalf tiles of the gap's middle stay flat and the
	// next ones stand at the ridge's full height, so the gateway is a flat corridor 4 tiles wide between steep
	// walls, and the door's panel (600 units, hinged on the flat floor) closes it until it is opened.
	g.ForEach([&](float x, float z, float& h) {
		float across = std::fabs(z - 72);
		float gap = std::fabs(x - kGate.x);
		if (x > 8 && x < 172) {
			float ridge = (1 - SmoothStep((across - 2) / 4)) * SmoothStep((gap - kGateHalf) / 1.0f);
			h += ridge * 1100;
		}
	});
	Plateau(g, {130, 46}, 9, 6, 160, 2);                      // the raised vegetable beds
	Plateau(g, {40, 126}, 6, 6, 20, 2);                       // patio
	RimWall(g, 10, 1100);

	L.routes.push_back({"main",
		{{{40, 125}, "start on the patio"},
			{{42, 117}, "lawn north of the patio"},
			{{46, 111}, "cross the dry creek (pools for water patches)"},
			{{52, 104}, "between the hills"},
			{{70, 100}, "the saddle"},
			{{92, 86}, "down toward the hedge ridge"},
			{{108, 76}, "the gateway (a lawn door fits here)"},
			{{110, 64}, "behind the hedge"},
			{{124, 54}, "along the vegetable beds"},
			{{146, 32}, "the open north-east lawn"},
			{{164, 16}, "exit"}}});

	RegionMap regions;
	regions.Init(L.width, L.depth, kGrass);
	regions.PaintWhere(kLongGrass, [&](float x, float z) { return g.Sample(x, z) > 380; });
	regions.PaintWhere(kCreek, [&](float x, float z) { return g.Sample(x, z) < -50; });
	regions.PaintRect(kBeds, {121, 40}, {139, 52});
	regions.PaintWhere(kRidge, [&](float x, float z) {
		return std::fabs(z - 72) < 5 && std::fabs(x - 108) > 4 && x > 9 && x < 171;
	});
	std::vector<P2> path;
	for (const Waypoint& w : L.routes[0].points) path.push_back(w.at);
	regions.PaintPath(kPath, path, 1.5f);
	regions.PaintRect(kPatio, {35, 121}, {45, 131});

	TilePainter painter(kMaterials, kSeed);
	L.floor.words = painter.Words(regions);
	L.floor.colors = ColorVertices(g, [](float, float, float h) {
		float k = 0.8f + std::clamp(h / 5000.0f, -0.05f, 0.18f);
		return std::array<float, 3>{k * 0.95f, k, k * 0.86f};
	}, 0.16f, kSeed);
	ApplyTextures(L, painter);

	L.items.push_back({{40, 125}, kItemStart, {FacingEighths({40, 125}, {42, 117}), 0, 0, 0}, 0, "player start"});
	L.items.push_back({{36, 121}, kItemFaucet, {0, 0, 0, 0}, 0, "faucet on the patio wall"});
	// ---- the things to do along the way, in route order (each about two tiles off the path, so that the path
	// itself stays clear and the scatter below keeps off them) ----
	auto container = [](P2 at, int contents, int key, const char* what) {
		return Placement{at, kItemContainer, {int8_t(contents), int8_t(key), 0, 0}, 0, what};
	};
	const std::vector<Placement> play = {
		container({46, 116}, kBallTime, 0, "ball-time container north of the patio"),
		{kCreekPools[0], kItemWater, {4, 4, kPoolWater, 0}, 0, "water in the west pool of the creek"},
		{kCreekPools[1], kItemWater, {4, 4, kPoolWater, 0}, 0, "water in the east pool of the creek"},
		{{50, 102}, kItemBoxerFly, {0, 0, 0, 0}, 0, "boxer fly between the hills, before the health container"},
		container({56, 101}, kHealth, 0, "health container below the saddle"),
		{{66.5f, 102.5f}, kItemCheckpoint, {1, 3, 0, 0}, 0, "checkpoint 1 at the saddle (respawn facing east)"},
		{{76, 99}, kItemLadyBugCage, {0, 0, 0, 0}, 0, "lady-bug cage past the saddle"},
		{{80, 96}, kItemAnt, {1, 0, 0, 0}, 0, "rock-throwing ant on the way down"},
		{{84, 89}, kItemAnt, {0, 0, 0, 1}, 0, "spear ant on the way down"},
		container({97, 86}, kKey, kDoorKey, "key container for the gateway door"),
		{{96, 90}, kItemBoxerFly, {0, 0, 0, 0}, 0, "boxer fly guarding the gateway's key"},
		{{kGate.x - 1.875f, kGate.z}, kItemLawnDoor, {kDoorKey, 0, 0, 0}, 0, "door in the gateway"},
		container({114, 64}, kLife, 0, "life container behind the hedge"),
		{{118, 61}, kItemCheckpoint, {2, 0, 0, 0}, 0, "checkpoint 2 behind the hedge (respawn facing north)"},
		container({136, 46}, kBuddy, 0, "buddy container in the vegetable beds"),
		{{140, 30}, kItemAnt, {0, 0, 0, 1}, 0, "spear ant on the north-east lawn"},
		container({149, 33.5f}, kShield, 0, "shield container on the north-east lawn"),
		{{152, 24}, kItemLadyBugCage, {0, 0, 0, 0}, 0, "lady-bug cage before the exit"},
		container({155, 27}, kCritter, 0, "critter container before the exit"),
		{{158, 20}, kItemAnt, {1, 0, 0, 0}, 0, "rock-throwing ant guarding the exit"},
		{{164, 16}, kItemLevelExit, {0, 0, 0, 0}, 0, "level exit, entered from the south"},
	};
	L.items.insert(L.items.end(), play.begin(), play.end());
	auto open = [&](float x, float z) {
		int m = regions.At(int(z), int(x));
		return x > 11 && z > 11 && x < L.width - 11 && z < L.depth - 11 && (m == kGrass || m == kLongGrass);
	};
	auto add = [&](std::vector<Placement> v) { L.items.insert(L.items.end(), v.begin(), v.end()); };
	auto parm0 = [](int mod) { return [mod](int i) { return std::array<int8_t, 4>{int8_t(i % mod), 0, 0, 0}; }; };
	// ---- patrols and fences ----
	const float kPi = 3.14159265f;
	L.splines.push_back({"ant by the creek crossing", LoopAround({52, 112}, 7, 5, 6), {{0.0f, 9}}});
	L.splines.push_back({"boxer fly over the saddle", LoopAround({70, 100}, 9, 7, 8), {{0.0f, 3}}});
	L.splines.push_back({"ants before the gateway", LoopAlong({{88, 90}, {104, 80}}, 3), {{0.0f, 9}, {0.5f, 9}}});
	L.splines.push_back({"slug in the vegetable beds", LoopAround({130, 46}, 6, 3.5f, 6), {{0.0f, 8}}});
	L.splines.push_back({"boxer flies on the north-east lawn", LoopAround({150, 28}, 10, 8, 8), {{0.0f, 3}, {0.5f, 3}}});
	L.splines.push_back({"slug south of the patio", LoopAround({28, 142}, 6, 4, 6, kPi), {{0.0f, 8}}});
	AddFences(L, 2, MapBoundary(L.width, L.depth, 12), "grass wall inside the berm");
	AddFences(L, 0, RectOutline({33, 119}, {47, 133}), "pickets round the patio");
	AddFences(L, 0, RectOutline({118, 37}, {142, 55}), "pickets round the vegetable beds");
	AddFences(L, 0, {{14, 78}, {166, 78}}, "pickets along the foot of the hedge ridge");
	// The big pieces first, so that the dense plants fill in round them.
	// Rocks across the lawn (even parm: the large, impassable ones) and a few big stones.
	add(Scatter(L, kItemRock, 12, 10, 6, open, parm0(2), kSeed + 16, "lawn rock"));
	add(Scatter(L, kItemGlobalScenery4, 3, 24, 7, open, parm0(1), kSeed + 17, "big lawn stone"));
	add(Scatter(L, kItemLawnScenery2, 8, 16, 9, open, parm0(1), kSeed + 12, "tall lawn scenery"));
	add(Scatter(L, kItemLawnScenery5, 10, 10, 6, open, parm0(1), kSeed + 13, "lawn scenery"));
	add(Scatter(L, kItemLawnScenery3, 14, 8, 4, open, parm0(1), kSeed + 14, "small lawn scenery"));
	add(Scatter(L, kItemLawnScenery4, 8, 12, 6, open, parm0(1), kSeed + 15, "lawn scenery"));
	add(Scatter(L, kItemClover, 60, 5, 4, open, parm0(2), kSeed + 10, "clover"));
	add(Scatter(L, kItemGrass, 60, 5, 4, open, parm0(2), kSeed + 11, "grass tuft"));
	return L;
}

}  // namespace Levels
