// Level 5 "Bee Hive": inside the hive - wax chambers joined by comb passages, from the entrance hall by the
// nursery and the honey hall to the exit chamber; a ball-only crawlway leads from the nursery to a hidden cell.
//
// Layout (tiles; x east, z south; 120 x 120 = 24 x 24 supertiles; walls are where floor and roof meet at 700):
//   start   (30, 90) in the entrance hall (30, 88; floor 0, roof 1300), facing north; the hall lies 30 tiles
//           in from the hive's south and west walls.
//   route   north up the entrance passage (30, 76), north-east into the nursery (40, 58; larvae; roof 1500), through
//           the door passage (60, 58; roof 1100 - room for a hive door, 952 high), into the honey hall
//           (82, 56; floor 100, a honey pool at (86, 46) falling to -250), north up the comb ramp (82, 30) to
//           the exit chamber (100, 16; floor 200).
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
constexpr int kLarvaItem = 46, kFlyingBeeItem = 47;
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
	CavePassage(L, {{46, 58}, {72, 58}}, 2.5f, 0, 100, 1100, 2.5f);  // door passage
	CaveChamber(L, {82, 56}, 10, 10, 100, 1600, 3);          // honey hall
	CavePit(L, {86, 46}, 3, 2, -250, 2);                     // honey pool
	CavePassage(L, {{80, 48}, {82, 30}, {94, 18}}, 2.5f, 100, 200, 1100, 2.5f);  // comb ramp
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
			{{80, 44}, "foot of the comb ramp"},
			{{82, 30}, "comb ramp"},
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
	// ---- patrols and hive walls ----
	const float kPi = 3.14159265f;
	L.splines.push_back({"larva in the nursery", LoopAround({40, 56}, 4, 3, 6), {{0.0f, 46}}});
	L.splines.push_back({"worker bee in the honey hall", LoopAround({78, 60}, 5, 4, 6), {{0.0f, 48}}});
	L.splines.push_back({"moving comb over the honey pool", LoopAround({86, 46}, 2.2f, 1.4f, 6), {{0.0f, 26}}});
	L.splines.push_back({"worker bee in the exit chamber", LoopAround({98, 17}, 4, 2.5f, 6), {{0.0f, 48}}});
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
	L.items.push_back({{100, 19}, kFlyingBeeItem, {0, 0, 0, 0}, 0, "bee guarding the exit chamber"});
	return L;
}

}  // namespace Levels
