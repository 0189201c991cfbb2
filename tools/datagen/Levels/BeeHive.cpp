// Level 5 "Bee Hive": inside the hive - wax chambers joined by comb passages, from the entrance hall by the
// nursery and the honey hall to the exit chamber; a ball-only crawlway leads from the nursery to a hidden cell.
//
// Layout (tiles; x east, z south; 120 x 120 = 24 x 24 supertiles; walls are where floor and roof meet at 700):
//   start   (30, 90) in the entrance hall (30, 88; floor 0, roof 1300), facing north; the hall lies 30 tiles
//           in from the hive's south and west walls.
//   route   north up the entrance passage (30, 76), north-east into the nursery (40, 58; larvae; roof 1500; the
//           first detonator), through the door passage (60, 58; roof 1100 - room for the first hive door, 952
//           high), into the honey hall (82, 56; floor 80, a honey pool at (86, 46) falling to -250), north across
//           the honey moat (81, 38: a pit to -650 filled with honey, crossed on honeycomb platforms whose tops lie
//           at the floor's 80, or on the moving comb ferrying beside them) to the second detonator at the foot of
//           the comb ramp (82, 30), north up the ramp past its floor spikes, east at its top (83, 19) to the
//           second hive door (88, 18.5), into the exit chamber (100, 16; floor 200).
//   low     the crawlway (roof 170 above its floor) from the nursery's south-east wall (46, 68) to the hidden
//           cell (60, 98); it is the only place where the roof comes below 190.
//   regions floor: comb floor, wax, honey-stained wax, the pool; roof: comb cells, dark wax.
#include <cmath>

#include "LevelKit.h"

namespace Levels {

namespace {
enum { kComb, kWax, kStain, kPool, kRoofComb, kRoofWax };
const std::vector<Material> kMaterials = {
	{"comb floor", Pattern::Honeycomb, {150, 96, 20}, {232, 176, 60}, 1},
	{"wax wall", Pattern::Wax, {170, 120, 40}, {236, 196, 110}, 2},
	{"honey stain", Pattern::Wax, {150, 80, 10}, {210, 140, 30}, 3},
	{"honey pool", Pattern::Mud, {120, 60, 6}, {200, 120, 20}, 4},
	{"roof comb", Pattern::Honeycomb, {110, 70, 20}, {190, 140, 50}, 0},
	{"roof wax", Pattern::Wax, {120, 84, 30}, {180, 140, 80}, 1},
};
constexpr uint32_t kSeed = 1500;
constexpr int kLarvaItem = 46, kFlyingBeeItem = 47, kWorkerBeeItem = 48;
constexpr int kPlatformItem = 26, kFirecrackerItem = 28, kDetonatorItem = 29, kHiveDoorItem = 30, kSpikeItem = 62;
// Honeycomb platforms: parm[1] steps of -50 down (the large comb's top lies 130 above, so 1 step puts it at the
// hall floor's 80); parm[0] bit 0 solid; parm[3] bit 0 respawning, bit 1 the small comb.
constexpr int8_t kSolidComb = 1, kFallingComb = 0, kRespawns = 1, kSmallComb = 2;
constexpr float kHallFloor = 80;
}  // namespace

Level BuildBeeHive()
{
	Level L;
	L.name = "BeeHive";
	L.kind = kKindHive;
	L.width = L.depth = 120;
	L.heightScale = 64;

	CaveInit(L, 700);
	CaveChamber(L, {30, 88}, 7, 7, 0, 1300, 3);              // entrance hall
	CavePassage(L, {{30, 84}, {30, 72}, {34, 64}}, 2.5f, 0, 0, 1100, 2.5f);
	CaveChamber(L, {40, 58}, 9, 8, 0, 1500, 3);              // nursery
	CavePassage(L, {{46, 58}, {72, 58}}, 2.5f, 0, kHallFloor, 1100, 2.5f);  // door passage
	CaveChamber(L, {82, 56}, 10, 10, kHallFloor, 1600, 3);   // honey hall
	CavePit(L, {86, 46}, 3, 2, -250, 2);                     // honey pool
	CavePassage(L, {{80, 48}, {82, 30}, {83, 19}, {94, 18}}, 2.5f, kHallFloor, 200, 1100, 2.5f);  // comb ramp
	CaveChamber(L, {81, 38}, 5, 7, kHallFloor, 1300, 2.5f);  // the moat's hall, level with the honey hall
	CavePit(L, {81, 38}, 6, 2.5f, -650, 0.6f);               // the honey moat
	CaveChamber(L, {100, 16}, 8, 6, 200, 1300, 3);           // exit chamber
	CaveChamber(L, {60, 98}, 4, 4, 0, 600, 2);               // hidden cell
	CaveLowTunnel(L, {{46, 68}, {52, 82}, {58, 94}}, 1.2f, 0, 170, 1.5f);  // the crawlway
	Roughen(L.floor.height, 25, 6, kSeed);
	Roughen(L.ceiling.height, 60, 5, kSeed + 1);

	L.routes.push_back({"main",
		{{{30, 90}, "start in the entrance hall"},
			{{30, 80}, "entrance passage"},
			{{30, 72}, "passage bends north-east"},
			{{34, 64}, "nursery mouth"},
			{{40, 58}, "the nursery (larvae)"},
			{{60, 58}, "door passage: a hive door and its detonator"},
			{{76, 58}, "honey hall, the pool to the north-east"},
			{{80, 44}, "the honey moat's near side"},
			{{82, 30}, "comb ramp"},
			{{83, 19}, "top of the comb ramp, turning east"},
			{{94, 18}, "exit chamber"},
			{{102, 14}, "exit"}}});

	const VertexGrid& f = L.floor.height;
	const VertexGrid& c = L.ceiling.height;
	auto openness = [&](float x, float z) { return c.Sample(x, z) - f.Sample(x, z); };
	RegionMap floorRegions, roofRegions;
	floorRegions.Init(L.width, L.depth, kWax);
	floorRegions.PaintWhere(kComb, [&](float x, float z) { return openness(x, z) > 700; });
	floorRegions.PaintWhere(kStain, [&](float x, float z) { return std::hypot(x - 86, z - 46) < 6; });
	floorRegions.PaintWhere(kPool, [&](float x, float z) { return f.Sample(x, z) < -100; });
	roofRegions.Init(L.width, L.depth, kRoofWax);
	roofRegions.PaintWhere(kRoofComb, [&](float x, float z) { return openness(x, z) > 900; });

	TilePainter painter(kMaterials, kSeed);
	L.floor.words = painter.Words(floorRegions);
	L.ceiling.words = painter.Words(roofRegions);
	// Warm amber on the chamber floors, deeper and darker up the wax walls, a honey glow round the pool.
	auto warm = [](float x, float z, float h) {
		float wall = std::clamp(h / 1800.0f, 0.0f, 0.35f);
		float honey = 1 - SmoothStep(std::hypot(x - 86, z - 46) / 9);
		return std::array<float, 3>{0.97f - wall * 0.5f, 0.88f - wall - 0.1f * honey, 0.68f - wall - 0.25f * honey};
	};
	auto dim = [](float, float, float) { return std::array<float, 3>{0.74f, 0.6f, 0.42f}; };
	L.floor.colors = ColorVertices(L.floor.height, warm, 0.15f, kSeed);
	L.ceiling.colors = ColorVertices(L.ceiling.height, dim, 0.2f, kSeed + 2);
	ApplyTextures(L, painter);

	L.items.push_back({{30, 90}, kItemStart, {FacingEighths({30, 90}, {30, 80}), 0, 0, 0}, 0, "player start"});
	// Honey tubes along the chamber walls (parm 0 tube model, 1 quarter turns, 2 size step).
	L.items.push_back({{24, 82}, kItemHoneyTube, {0, 1, 0, 0}, 0, "honey tube, entrance hall"});
	L.items.push_back({{33, 52}, kItemHoneyTube, {1, 0, 1, 0}, 0, "honey tube, nursery"});
	L.items.push_back({{47, 64}, kItemHoneyTube, {2, 2, 0, 0}, 0, "honey tube, nursery"});
	L.items.push_back({{75, 64}, kItemHoneyTube, {0, 3, 1, 0}, 0, "honey tube, honey hall"});
	L.items.push_back({{90, 62}, kItemHoneyTube, {1, 1, 0, 0}, 0, "honey tube, honey hall"});
	L.items.push_back({{106, 20}, kItemHoneyTube, {2, 0, 0, 0}, 0, "honey tube, exit chamber"});
	// ---- honey and the way's items ----
	// Honey fills the pool in the honey hall to the hall's floor (a patch stands parm[2] x 10 above its floor).
	L.items.push_back({{86.5f, 46.5f}, kItemHoney, {6, 4, 25, 0}, 0, "honey pool"});
	// The moat's honey stands at the hive's fixed honey height (-550), well below the platforms' tops.
	{
		auto moat = LiquidCover(kItemHoney, {74, 34}, {88, 42}, 4, 14, 2, 1,
			[&](float x, float z) { return L.floor.height.Sample(x, z) < -300; }, "honey moat");
		L.items.insert(L.items.end(), moat.begin(), moat.end());
	}
	const Route& main = L.routes[0];
	L.items.push_back({BesideRoute(main, 1, 3), kItemContainer, {kHealth, 0, 0, 0}, 0, "health in the entrance passage"});
	L.items.push_back({BesideRoute(main, 4, -4), kItemContainer, {kBallTime, 0, 0, 0}, 0, "ball time in the nursery"});
	L.items.push_back({BesideRoute(main, 6, 4), kItemContainer, {kShield, 0, 0, 0}, 0, "shield in the honey hall"});
	L.items.push_back({{60, 98}, kItemContainer, {kLife, 0, 0, 0}, 0, "extra life in the hidden cell"});
	L.items.push_back({BesideRoute(main, 4, 4), kItemLadyBugCage, {0, 0, 0, 0}, 0, "lady bug in the nursery"});
	L.items.push_back({{98, 12}, kItemLadyBugCage, {0, 0, 0, 0}, 0, "lady bug in the exit chamber"});
	L.items.push_back(CheckpointOnRoute(main, 4, 0));
	L.items.push_back(CheckpointOnRoute(main, 7, 1));
	L.items.push_back(ExitAtRouteEnd(main));
	// ---- the gated way: detonator 0 in the nursery breaks the door of the door passage; detonator 1, across the
	// honey moat at the foot of the comb ramp, breaks the door before the exit chamber ----
	L.items.push_back({{44, 62.5f}, kDetonatorItem, {0, 0, 0, 0}, 0, "detonator 0 in the nursery"});
	L.items.push_back({{60, 58}, kHiveDoorItem, {0, 1, 0, 0}, 0, "hive door of the door passage (detonator 0)"});
	L.items.push_back({{62, 60.5f}, kFirecrackerItem, {0, 0, 0, 0}, 0, "firecracker by the first door"});
	// Detonator 1 has a plunger at each landing of the moat: at the foot of the comb ramp past the platforms, and
	// at the ferry's landing to the west.
	L.items.push_back({{80, 30.6f}, kDetonatorItem, {1, 3, 0, 0}, 0, "detonator 1 at the foot of the comb ramp"});
	L.items.push_back({{77.25f, 31.2f}, kDetonatorItem, {1, 4, 0, 0}, 0, "detonator 1 at the ferry's landing"});
	L.items.push_back({{88, 18.5f}, kHiveDoorItem, {1, 1, 2, 0}, 0, "hive door before the exit chamber (detonator 1)"});
	L.items.push_back({{96, 12.5f}, kFirecrackerItem, {1, 0, 0, 0}, 0, "firecracker in the exit chamber"});
	// The first blast wakes the exit chamber's guards (gated items appear when their ground next comes into the
	// item area, so they wait on the far detonator 0, fired long before the player nears the chamber).
	L.items.push_back({{97, 18}, kWorkerBeeItem, {0, 0, 0, 1}, 0, "worker bee in the exit chamber (detonator 0)"});
	// ---- the honey moat: a solid comb on the near side, a falling one that comes back after it, out to the far
	// rim; a respawning small comb to the east for a second try; the ferry to the west ----
	L.items.push_back({{80.8f, 40.2f}, kPlatformItem, {kSolidComb, 1, 0, 0}, 0, "solid comb, moat near side"});
	L.items.push_back({{81.2f, 35.8f}, kPlatformItem, {kFallingComb, 1, 0, kRespawns}, 0, "falling comb, moat far side"});
	L.items.push_back({{84.6f, 38}, kPlatformItem, {kFallingComb, 1, 0, kRespawns | kSmallComb}, 0,
		"small falling comb, east of the way"});
	// ---- floor spikes up the comb ramp, off the way's middle: a bug wandering to the walls meets them ----
	L.items.push_back({{84.0f, 26.5f}, kSpikeItem, {0, 0, 0, 0}, 0, "floor spike on the comb ramp"});
	L.items.push_back({{80.9f, 23.5f}, kSpikeItem, {0, 0, 0, 0}, 0, "floor spike on the comb ramp"});
	L.items.push_back({{84.4f, 21.0f}, kSpikeItem, {0, 0, 0, 0}, 0, "floor spike on the comb ramp"});
	L.items.push_back({{98, 22}, kSpikeItem, {0, 0, 0, 0}, 0, "floor spike in the exit chamber"});
	L.items.push_back({{84.2f, 32.2f}, kItemContainer, {kHealth, 0, 0, 0}, 0, "health at the foot of the comb ramp"});
	// ---- patrols and hive walls ----
	const float kPi = 3.14159265f;
	L.splines.push_back({"larva in the nursery", LoopAround({40, 56}, 4, 3, 6), {{0.0f, 46}}});
	L.splines.push_back({"worker bee in the honey hall", LoopAround({78, 60}, 5, 4, 6), {{0.0f, 48}}});
	// A small comb ferries up and down the moat west of the platforms, its top 46 below the floor.
	L.splines.push_back({"comb ferry across the honey moat", LoopAround({76.8f, 38}, 0.6f, 2.6f, 8),
		{{0.0f, kPlatformItem, {0, 1, 0, kSmallComb}}}});
	AddFences(L, 8, Arc({30, 88}, 7.5f, 7.5f, 0, 2 * kPi, 24), "wax wall of the entrance hall");
	AddFences(L, 8, Arc({40, 58}, 9.5f, 8.5f, 0, 2 * kPi, 28), "wax wall of the nursery");
	AddFences(L, 8, Arc({82, 56}, 10.5f, 10.5f, 0, 2 * kPi, 32), "wax wall of the honey hall");
	AddFences(L, 8, Arc({100, 16}, 8.5f, 6.5f, 0, 2 * kPi, 24), "wax wall of the exit chamber");
	// Big stones where a chamber is roomy enough for them (500 high, 170 each side, with room above), clear of
	// every route and out of the pits.
	{
		auto roomy = [&](float x, float z) {
			return x > 8 && z > 8 && x < L.width - 8 && z < L.depth - 8 && L.floor.height.Sample(x, z) > -100 &&
				Headroom(L, {x, z}, 1.5f) > 750;
		};
		auto stones = Scatter(L, kItemGlobalScenery4, 20, 8, 4, roomy,
			[](int) { return std::array<int8_t, 4>{0, 0, 0, 0}; }, kSeed + 40, "wax boulder in a chamber");
		// Asked for more than wanted: the sampler's tries grow with the count, and few spots are roomy enough.
		if (stones.size() > 2) stones.resize(2);
		L.items.insert(L.items.end(), stones.begin(), stones.end());
	}
	// ---- the hive's own creatures, in the chambers beside the way (the passages are narrow; placed after the
	// stones, which need the few roomy spots). Larvae wake within 700 and crawl slowly: one waits in the entrance
	// hall where there is room to learn to jump on it; the nursery holds most. The bees hover 200 above the floor
	// and dive at the player from afar; no more than the hive's four are ever out at once, and none waits for a
	// detonator yet. ----
	L.items.push_back({{25, 86}, kLarvaItem, {0, 0, 0, 0}, 0, "larva in the entrance hall, off the way"});
	L.items.push_back({{36, 52}, kLarvaItem, {0, 0, 0, 0}, 0, "larva in the nursery"});
	L.items.push_back({{45, 54}, kLarvaItem, {0, 0, 0, 0}, 0, "larva in the nursery"});
	L.items.push_back({{86, 64}, kLarvaItem, {0, 0, 0, 0}, 0, "larva in the honey hall"});
	L.items.push_back({{37, 56}, kFlyingBeeItem, {0, 0, 0, 0}, 0, "bee over the nursery"});
	L.items.push_back({{86, 58}, kFlyingBeeItem, {0, 0, 0, 0}, 0, "bee in the honey hall"});
	L.items.push_back({{100, 19}, kFlyingBeeItem, {0, 0, 0, 1}, 0, "bee guarding the exit chamber (detonator 0)"});
	return L;
}

}  // namespace Levels
