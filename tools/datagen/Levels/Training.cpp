// Level 0 "Training" (lawn): a small fenced-in back lawn that teaches the basics on a short, clear route.
//
// Layout (tiles; x east, z south; 120 x 120 = 24 x 24 supertiles):
//   start   (36, 84) on the dirt path in the south-west of the lawn, between two flower beds, facing north;
//           30 tiles of lawn and berm lie behind it, so the first view is all garden.
//   route   the path bends north-east past a puddle hollow (30, 72), climbs a ramp onto a low rock table
//           (62, 52; 260 above the lawn), comes down its north-east ramp, runs along the foot of the big
//           north-east hill and turns north through the door of a fenced exit yard to the exit (100, 16).
//   regions mown lawn, darker clover patches, the dirt path, mud round the puddle, rock on the table and its
//           slopes, two flower beds flanking the start (room for the first containers).
//   edges   an earth berm 10 tiles wide closes the lawn on every side.
//   lessons each thing is met first where it can be tried in peace: by the start a ball-time container, a
//           health container and a lady-bug cage (no enemy within reach); the puddle (water) off the path with a
//           walking ant north of it that drowns if it follows the player in; the first ants on the open lawn with a
//           buddy and a shield container beside them; a checkpoint at the foot of the ramp; life, counter
//           containers and a second cage on the rock table, boxer flies patrolling round it; a rock thrower below
//           the far ramp; a boxer fly at home by the key container, a third cage and a second checkpoint on the
//           last stretch; then the key door in the exit yard's fence, a critter container and a second boxer fly
//           in the yard.
#include <cmath>

#include "LevelKit.h"
#include "lib/TextureKit.h"

namespace Levels {

namespace {
enum { kGrass, kClover, kMud, kBed, kPath, kRock };
const std::vector<Material> kMaterials = {
	{"lawn", Pattern::Grass, {38, 104, 30}, {120, 186, 70}, 0},
	{"clover patch", Pattern::Leaves, {30, 86, 28}, {84, 150, 60}, 1},
	{"mud", Pattern::Mud, {70, 52, 34}, {128, 104, 74}, 2},
	{"flower bed", Pattern::Earth, {84, 56, 36}, {140, 98, 62}, 2},
	{"dirt path", Pattern::Pebbles, {112, 86, 58}, {186, 160, 120}, 3},
	{"rock", Pattern::Rock, {104, 100, 94}, {176, 170, 160}, 4},
};
constexpr uint32_t kSeed = 1000;

// Item types and container contents come from the level kit; money (2) has no model of its own on the lawn.
constexpr int kItemBoxerFly = 3;        // hovers over its home and flies out at a player who comes near
constexpr int8_t kAntThrowsRocks = 1;   // parm[0]
constexpr int8_t kAntWalks = 1;         // parm[3] bit 0
constexpr int8_t kWaterTessellated = 1; // parm[3] bit 0
constexpr float kWaterStep = 4;         // world units per step of a water patch's parm[2] above the floor
constexpr float kPuddleSurface = -70;
constexpr int8_t kPuddleSize = 14;      // tiles, even
constexpr float kSceneryClearance = 2.5f;
// The exit yard's fence: its west side, its line across the route, and the ends of its gap round the path
// (x = 100). The door is 600 long (3.75 tiles): hinged just inside the gap's west end it leaves slits of
// 36 units on either side, narrower than the bug.
constexpr float kYardWest = 90, kYardFenceZ = 24;
constexpr float kYardGapWest = 97.9f, kYardGapEast = 102.1f, kDoorSlack = 0.225f;
}  // namespace

Level BuildTraining()
{
	Level L;
	L.name = "Training";
	L.kind = kKindLawn;
	L.width = L.depth = 120;
	L.heightScale = 80;

	// ---- terrain ----
	VertexGrid& g = L.floor.height;
	g.Init(L.width, L.depth, 0);
	Roughen(g, 40, 12, kSeed);
	Hill(g, {30, 30}, 18, 520);
	Hill(g, {96, 84}, 20, 650);
	Hill(g, {70, 106}, 13, 340);
	Hill(g, {16, 58}, 11, 280);
	Hill(g, {100, 40}, 12, 300);
	Basin(g, {30, 72}, 4.5f, -240, 3);                  // the puddle hollow (a water patch fills it)
	Plateau(g, {62, 52}, 6, 5, 260, 2.5f);              // the rock table
	Ramp(g, {53, 66}, {60, 57}, 2.2f, 0, 260, 2);       // up from the south-west
	Ramp(g, {66, 47}, {73, 39}, 2.2f, 260, 0, 2);       // down to the north-east
	RimWall(g, 10, 900);

	L.routes.push_back({"main",
		{{{36, 84}, "start on the path between the flower beds"},
			{{40, 76}, "path bends north-east, the puddle hollow (30, 72) on the left"},
			{{47, 70}, "open lawn: first enemies"},
			{{53, 66}, "foot of the ramp"},
			{{62, 53}, "top of the rock table"},
			{{73, 39}, "down the far ramp"},
			{{86, 30}, "along the foot of the north-east hill"},
			{{100, 30}, "last stretch, the exit yard's fence on the left"},
			{{100, 24}, "the yard's door (key 0)"},
			{{100, 16}, "exit"}}});

	// ---- regions ----
	RegionMap regions;
	regions.Init(L.width, L.depth, kGrass);
	regions.PaintWhere(kClover, [](float x, float z) { return TextureKit::Fbm(x / 14, z / 14, 4096, 3, kSeed + 1) > 0.6f; });
	regions.PaintRect(kBed, {27, 82}, {32, 90});
	regions.PaintRect(kBed, {40, 84}, {46, 90});
	regions.PaintCircle(kMud, {30, 72}, 6.5f);
	regions.PaintRect(kRock, {56, 47}, {68, 57});
	regions.PaintSteep(kRock, g, 110);
	std::vector<P2> path;
	for (const Waypoint& w : L.routes[0].points) path.push_back(w.at);
	regions.PaintPath(kPath, path, 1.6f);

	TilePainter painter(kMaterials, kSeed);
	L.floor.words = painter.Words(regions);
	L.floor.colors = ColorVertices(g, [](float, float, float h) {
		float k = 0.82f + std::clamp(h / 4000.0f, -0.1f, 0.15f);
		return std::array<float, 3>{k * 0.97f, k, k * 0.9f};
	}, 0.14f, kSeed);
	ApplyTextures(L, painter);

	// ---- placements ----
	L.items.push_back({{36, 84}, kItemStart, {FacingEighths({36, 84}, {40, 76}), 0, 0, 0}, 0, "player start"});
	L.items.push_back({{24, 76}, kItemFaucet, {1, 0, 0, 0}, 0, "garden faucet by the puddle"});
	auto item = [&](P2 at, int type, std::array<int8_t, 4> parm, const char* what) {
		L.items.push_back({at, type, parm, 0, what});
	};
	auto container = [&](P2 at, ContainerContents contents, int8_t key, const char* what) {
		item(at, kItemContainer, {int8_t(contents), key, 0, 0}, what);
	};

	// The puddle: a flat-bottomed hollow 240 deep; the water stands 70 below the lawn, so the patch's edges lie
	// under the grass and a bug that walks in swims. Tessellated patches need even sizes.
	{
		const P2 centre = {29.5f, 71.5f};  // the middle of the tile the patch is centred on
		const int steps = int(std::lround((kPuddleSurface - g.Sample(centre.x, centre.z)) / kWaterStep));
		item(centre, kItemWater, {kPuddleSize, kPuddleSize, int8_t(std::clamp(steps, 1, 127)), kWaterTessellated},
			"water in the puddle hollow");
	}

	// By the start, nothing hostile within reach: break a container, pick up what it held, free a lady bug.
	container({39.5f, 81}, kBallTime, 0, "ball-time container by the start");
	container({34, 82}, kHealth, 0, "health container by the west flower bed");
	item({33, 79}, kItemLadyBugCage, {}, "lady-bug cage by the west flower bed");

	// Ants: one north of the puddle that walks after the player (and drowns if it follows into the water), a lone
	// spear thrower beside the ramp, a rock thrower below the far ramp.
	item({33, 64}, kItemAnt, {0, 0, 0, kAntWalks}, "walking ant north of the puddle");
	item({51, 60}, kItemAnt, {0, 0, 0, 0}, "lone spear ant beside the ramp");
	item({80, 38}, kItemAnt, {kAntThrowsRocks, 0, 0, 0}, "rock-throwing ant below the far ramp");

	// The open lawn with the first enemies: a buddy and a shield to try on them, a checkpoint at the ramp's foot
	// (its flag hangs over the path: jump to touch it).
	container({42, 71}, kBuddy, 0, "buddy container at the edge of the open lawn");
	container({50, 70.5f}, kShield, 0, "shield container on the open lawn");
	item({49.5f, 66}, kItemCheckpoint, {0, int8_t(FacingEighths({51, 66}, {60, 57}) / 2), 0, 0},
		"checkpoint 0 at the foot of the ramp");

	// Boxer flies at home: the first over the flat lawn below the far ramp, by the key, with no water or ledge for
	// its punch to throw the player into and the checkpoint just ahead; a second in the exit yard, for a player
	// who knows them by then.
	item({90, 37}, kItemBoxerFly, {}, "boxer fly guarding the key");
	item({105, 17}, kItemBoxerFly, {}, "boxer fly in the exit yard");

	// The rock table: a life, the three counters and a second cage round the top of the ramp.
	container({58.5f, 51}, kLife, 0, "life container on the rock table");
	container({60, 48.5f}, kCounterA, 0, "counter A container on the rock table");
	container({66, 55.5f}, kCounterB, 0, "counter B container on the rock table");
	container({67, 51}, kCounterC, 0, "counter C container on the rock table");
	item({57.5f, 53.5f}, kItemLadyBugCage, {}, "lady-bug cage on the rock table");

	// The last stretch: the key before its door, a third cage, a second checkpoint; the exit yard behind its
	// fence, the door filling the fence's gap; a critter to meet in the yard.
	container({92, 34}, kKey, 0, "key 0 container on the last stretch");
	item({89, 26.5f}, kItemLadyBugCage, {}, "lady-bug cage on the last stretch");
	item({93, 27.5f}, kItemCheckpoint, {1, int8_t(FacingEighths({95, 27.5f}, {100, 24}) / 2), 0, 0},
		"checkpoint 1 before the exit yard");
	item({kYardGapWest + kDoorSlack, kYardFenceZ}, kItemLawnDoor, {0, 0, 0, 0}, "door of key 0 in the exit yard's fence");
	item({100, 16}, kItemLevelExit, {0, 0, 0, 0}, "level exit");
	container({105, 21}, kCritter, 0, "critter container in the exit yard");

	// Scenery keeps off the lessons: nothing is scattered within this of a placed item.
	const std::vector<Placement> lessons = L.items;
	auto onLawn = [&](float x, float z) {
		if (!(x > 11 && z > 11 && x < L.width - 11 && z < L.depth - 11 && regions.At(int(z), int(x)) != kMud &&
				regions.At(int(z), int(x)) != kRock))
			return false;
		for (const Placement& p : lessons)
			if (p.type != kItemWater && std::hypot(p.at.x - x, p.at.z - z) < kSceneryClearance) return false;
		return true;
	};
	auto add = [&](std::vector<Placement> v) { L.items.insert(L.items.end(), v.begin(), v.end()); };
	auto none = [](int) { return std::array<int8_t, 4>{0, 0, 0, 0}; };
	// ---- patrols and fences ----
	const float kPi = 3.14159265f;
	L.splines.push_back({"ant on the open lawn", LoopAround({50, 76}, 6, 4, 6), {{0.0f, 9}}});
	L.splines.push_back({"boxer flies round the rock table", LoopAround({62, 52}, 11, 10, 8), {{0.0f, 3}, {0.5f, 3}}});
	L.splines.push_back({"slug in the west garden", LoopAround({20, 58}, 5, 7, 6), {{0.0f, 8}}});
	// A long loop that reaches out of the first window: its ant walks on while its ground is not built.
	L.splines.push_back({"ant from the lawn to the north-east hill", LoopAround({80, 66}, 22, 7, 10, kPi), {{0.25f, 9}}});
	AddFences(L, 2, MapBoundary(L.width, L.depth, 12), "grass wall inside the berm");
	AddFences(L, 0, RectOutline({26, 81}, {33, 91}), "pickets round the west flower bed");
	AddFences(L, 0, RectOutline({39, 83}, {47, 91}), "pickets round the east flower bed");
	AddFences(L, 0, Arc({30, 72}, 7.5f, 7.5f, 0.55f * kPi, 1.45f * kPi, 8), "pickets west of the puddle");
	// The exit yard: pickets from the north grass wall down and along to the east one, open only where the door
	// stands (the route keeps the fence 2 tiles off each side of the path; the door spans that gap).
	AddFences(L, 0, {{kYardWest, 12}, {kYardWest, kYardFenceZ}, {kYardGapWest, kYardFenceZ}}, "exit yard pickets, west");
	AddFences(L, 0, {{kYardGapEast, kYardFenceZ}, {108, kYardFenceZ}}, "exit yard pickets, east");
	// The big pieces first, so that the dense plants fill in round them.
	// Pebbles and a boulder or two; the large rocks are impassable, so they keep well off the path.
	add(Scatter(L, kItemRock, 6, 9, 6, onLawn, [](int i) { return std::array<int8_t, 4>{int8_t(i & 1), 0, 0, 0}; },
		kSeed + 16, "garden rock"));
	add(Scatter(L, kItemGlobalScenery4, 2, 20, 7, onLawn, none, kSeed + 17, "big garden stone"));
	add(Scatter(L, kItemLawnScenery2, 4, 16, 9, onLawn, none, kSeed + 12, "tall lawn scenery"));
	add(Scatter(L, kItemLawnScenery5, 6, 10, 6, onLawn, none, kSeed + 13, "lawn scenery"));
	add(Scatter(L, kItemLawnScenery3, 8, 8, 4, onLawn, none, kSeed + 14, "small lawn scenery"));
	add(Scatter(L, kItemLawnScenery4, 5, 12, 6, onLawn, none, kSeed + 15, "lawn scenery"));
	add(Scatter(L, kItemClover, 34, 5, 4, onLawn, [](int i) { return std::array<int8_t, 4>{int8_t(i & 1), 0, 0, 0}; },
		kSeed + 10, "clover"));
	add(Scatter(L, kItemGrass, 26, 5, 4, onLawn, [](int i) { return std::array<int8_t, 4>{int8_t((i >> 1) & 1), 0, 0, 0}; },
		kSeed + 11, "grass tuft"));
	return L;
}

}  // namespace Levels
