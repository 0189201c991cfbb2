// Level 8 "Ant Hill": down through the ant hill's galleries - a winding main gallery with two chasms (the first
// crossed on a long hanging root, the second with roots by its edges), a valve room whose valve puts out the
// flame-jet corridor, the cistern hall whose valve quenches the jets before the second chasm and fills the
// cistern, and the exit hall.
//
// Layout (tiles; x east, z south; 140 x 140 = 28 x 28 supertiles; walls where floor and roof meet at 650):
//   start   (32, 32) in the entry hall (32, 30; roof 1200), 32 tiles in from the hill's north and west walls,
//           facing south.
//   route   south-west down the first gallery (22, 46), across the first chasm (22, 56; about 770 units from lip
//           to lip, too wide to jump, floor -900) in a hall whose roof is 1300 up, on the long root hanging over
//           it; east along the long gallery to the valve room (56, 66; valve 0, leaky pipes), on east through the
//           flame-jet corridor (78, 66 .. 98, 66), south past the cistern (104, 92; floor -300; valve 4 fills
//           it), across the second chasm (104, 108) into the exit hall (112, 124).
//   low     a crawlway (roof 170) from the valve room's north wall (56, 56) to a storeroom (62, 30); it is the
//           only place where the roof comes below 190.
//   regions floor: packed earth, rooty earth, the chasm rock, cistern mud; roof: root-grown earth, stone.
#include <cmath>

#include "LevelKit.h"

namespace Levels {

namespace {
enum { kEarth, kPacked, kRoots, kMud, kChasm, kRoofRoots, kRoofStone };
const std::vector<Material> kMaterials = {
	{"earth", Pattern::Earth, {70, 50, 32}, {128, 96, 64}, 1},
	{"packed floor", Pattern::Pebbles, {96, 74, 50}, {160, 130, 94}, 2},
	{"rooty earth", Pattern::Roots, {60, 42, 26}, {112, 84, 52}, 3},
	{"cistern mud", Pattern::Mud, {44, 40, 34}, {90, 80, 64}, 4},
	{"chasm rock", Pattern::Rock, {50, 46, 42}, {110, 102, 94}, 5},
	{"root roof", Pattern::Roots, {50, 36, 22}, {100, 76, 48}, 0},
	{"stone roof", Pattern::Rock, {60, 56, 50}, {116, 108, 98}, 1},
};
constexpr uint32_t kSeed = 1800;
constexpr int kWingedFireAntItem = 15, kRoachItem = 53;
constexpr int kItemRootSwing = 40, kItemFlameJet = 43, kItemWaterValve = 44;
}  // namespace

Level BuildAntHill()
{
	Level L;
	L.name = "AntHill";
	L.kind = kKindAntHill;
	L.width = L.depth = 140;
	L.heightScale = 96;

	CaveInit(L, 650);
	CaveChamber(L, {32, 30}, 8, 7, 0, 1200, 3);                                    // entry hall
	CavePassage(L, {{30, 34}, {22, 46}, {22, 66}, {30, 66}}, 3, 0, 0, 1000, 2.5f);  // first gallery
	CaveChamber(L, {22, 56}, 3, 4, 0, 1300, 2);                                    // root hall over it
	CavePit(L, {22, 56}, 4, 1, -900, 1.5f);                                         // first chasm
	CaveChamber(L, {56, 66}, 9, 7, 0, 1300, 3);                                    // valve room
	CavePassage(L, {{30, 66}, {56, 66}, {104, 66}, {104, 92}}, 3, 0, 0, 1000, 2.5f);  // long gallery, jet corridor
	CaveChamber(L, {104, 92}, 8, 7, 0, 1200, 3);                                   // cistern hall
	CavePit(L, {98, 94}, 3, 3, -300, 2);                                            // the cistern
	CavePassage(L, {{108, 92}, {106, 116}, {112, 124}}, 3, 0, 0, 1000, 2.5f);
	CavePit(L, {106, 108}, 3, 2, -900, 1.5f);                                       // second chasm
	CaveChamber(L, {114, 124}, 9, 7, 0, 1400, 3);                                  // exit hall
	CaveChamber(L, {62, 30}, 4, 4, 0, 600, 2);                                     // storeroom
	CaveLowTunnel(L, {{56, 57}, {58, 44}, {62, 33}}, 1.2f, 0, 170, 1.5f);          // crawlway
	Roughen(L.floor.height, 20, 6, kSeed);
	Roughen(L.ceiling.height, 70, 5, kSeed + 1);

	L.routes.push_back({"main",
		{{{32, 32}, "start in the entry hall"},
			{{28, 40}, "first gallery"},
			{{22, 48}, "edge of the first chasm (a long root swings above it)"},
			{{22, 64}, "far side of the chasm"},
			{{36, 66}, "long gallery"},
			{{56, 66}, "the valve room (valves, leaky pipes)"},
			{{78, 66}, "flame-jet corridor"},
			{{98, 66}, "end of the jets"},
			{{104, 68}, "the corridor turns south"},
			{{104, 84}, "down to the cistern hall"},
			{{106, 100}, "edge of the second chasm"},
			{{106, 116}, "far side"},
			{{114, 124}, "exit hall: exit"}}});

	const VertexGrid& f = L.floor.height;
	const VertexGrid& c = L.ceiling.height;
	auto openness = [&](float x, float z) { return c.Sample(x, z) - f.Sample(x, z); };
	RegionMap floorRegions, roofRegions;
	floorRegions.Init(L.width, L.depth, kEarth);
	floorRegions.PaintWhere(kPacked, [&](float x, float z) { return openness(x, z) > 800; });
	floorRegions.PaintWhere(kRoots, [&](float x, float z) { return openness(x, z) > 300 && openness(x, z) <= 800; });
	floorRegions.PaintWhere(kMud, [&](float x, float z) { return f.Sample(x, z) < -100 && f.Sample(x, z) > -400; });
	floorRegions.PaintWhere(kChasm, [&](float x, float z) { return f.Sample(x, z) <= -400; });
	roofRegions.Init(L.width, L.depth, kRoofStone);
	roofRegions.PaintWhere(kRoofRoots, [&](float x, float z) { return openness(x, z) > 600; });

	TilePainter painter(kMaterials, kSeed);
	L.floor.words = painter.Words(floorRegions);
	L.ceiling.words = painter.Words(roofRegions);
	L.floor.colors = ColorVertices(L.floor.height, [](float, float, float h) {
		float k = 0.86f + std::clamp(h / 3000.0f, -0.3f, 0.0f);  // chasms darken with depth
		return std::array<float, 3>{k, k * 0.88f, k * 0.74f};
	}, 0.16f, kSeed);
	L.ceiling.colors = ColorVertices(L.ceiling.height, [](float, float, float) { return std::array<float, 3>{0.7f, 0.6f, 0.5f}; },
		0.2f, kSeed + 2);
	ApplyTextures(L, painter);

	L.items.push_back({{32, 32}, kItemStart, {FacingEighths({32, 32}, {28, 40}), 0, 0, 0}, 0, "player start"});
	// Leaky pipes (parm 0 quarter turns; vertical: 1 valve; horizontal: 1 raise in tens, 2 valve; parm 3 bit 0
	// starts leaking with its valve, bit 1 leaks from the start).
	L.items.push_back({{50, 61}, kItemVerticalLeakyPipe, {0, 0, 0, 1}, 0, "pipe that leaks once valve 0 opens"});
	L.items.push_back({{62, 71}, kItemVerticalLeakyPipe, {1, 0, 0, 2}, 0, "leaky pipe, valve room"});
	L.items.push_back({{56, 60}, kItemHorizontalLeakyPipe, {1, 20, 0, 2}, 0, "pipe along the valve room wall"});
	L.items.push_back({{110, 88}, kItemVerticalLeakyPipe, {2, 4, 0, 1}, 0, "pipe over the cistern, leaks with valve 4"});
	L.items.push_back({{118, 128}, kItemVerticalLeakyPipe, {3, 0, 0, 2}, 0, "leaky pipe, exit hall"});
	// ---- patrols and hanging roots ----
	L.splines.push_back({"ant in the valve room", LoopAround({56, 68}, 5, 3, 6), {{0.0f, 9}}});
	L.splines.push_back({"roach in the cistern hall", LoopAround({108, 90}, 3, 3, 6), {{0.0f, 53}}});
	L.splines.push_back({"slug in the exit hall", LoopAround({114, 127}, 5, 3, 6), {{0.0f, 8}}});
	L.splines.push_back({"roach in the storeroom", LoopAround({62, 27.5f}, 2.5f, 1.5f, 6), {{0.0f, 53}}});
	L.splines.push_back({"ant in the long gallery", LoopAlong({{34, 66}, {48, 66}}, 1.5f), {{0.0f, 9}}});
	AddFences(L, 6, {{26, 25}, {32, 27}, {38, 25}}, "roots over the entry hall");
	AddFences(L, 6, {{18, 50}, {22, 52}, {26, 50}}, "roots over the first chasm");
	AddFences(L, 6, {{50, 63}, {56, 61}, {62, 63}}, "roots over the valve room");
	AddFences(L, 6, {{98, 88}, {104, 86}, {110, 88}}, "roots over the cistern hall");
	AddFences(L, 6, {{108, 120}, {114, 118}, {120, 120}}, "roots over the exit hall");
	AddFences(L, 6, {{70, 66}, {90, 66}}, "roots along the jet corridor");
	// Big stones where a chamber is roomy enough for them (500 high, 170 each side, with room above), clear of
	// every route and out of the pits.
	{
		auto roomy = [&](float x, float z) {
			return x > 8 && z > 8 && x < L.width - 8 && z < L.depth - 8 && L.floor.height.Sample(x, z) > -100 &&
				Headroom(L, {x, z}, 1.5f) > 750;
		};
		auto stones = Scatter(L, kItemGlobalScenery4, 20, 8, 4, roomy,
			[](int) { return std::array<int8_t, 4>{0, 0, 0, 0}; }, kSeed + 40, "boulder in a cave");
		// Asked for more than wanted: the sampler's tries grow with the count, and few spots are roomy enough.
		if (stones.size() > 3) stones.resize(3);
		L.items.insert(L.items.end(), stones.begin(), stones.end());
	}
	// ---- the water works (after the boulders, which need the few roomy spots). Valve 0 in the valve room
	// quenches the two flame jets across the jet corridor; valve 4 in the cistern hall quenches the jets before
	// the second chasm and fills the cistern (its water, tied to valve 4, starts hidden under the cistern's bed
	// and rises 200 above it). A jet burns on 3 s after its valve opens. Valves stand off the gallery's line,
	// where a player looking for a way past the fire finds them. ----
	L.items.push_back({{60, 62}, kItemWaterValve, {0, 0, 0, 0}, 0, "valve 0, valve room: the jet corridor"});
	L.items.push_back({{84, 63}, kItemFlameJet, {0, 6, 1, 0}, 0, "flame jet across the jet corridor"});
	L.items.push_back({{92, 63}, kItemFlameJet, {0, 6, 1, 0}, 0, "second flame jet across the jet corridor"});
	L.items.push_back({{108, 87}, kItemWaterValve, {4, 0, 0, 0}, 0, "valve 4, cistern hall: the chasm's jets, the cistern"});
	L.items.push_back({{104, 103}, kItemFlameJet, {4, 6, 0, 0}, 0, "flame jet before the second chasm"});
	// Hanging roots (parm 0 eighths of a turn: 0 sways along z, across the chasm; 1 sync group; 2 size: 1.4 + 0.3 x
	// parm). The first chasm is crossed on its long root (size 7): under the hall's 1300-high roof its lowest grab
	// joints come down within a jumping bug's reach and sway about 250 either side of it. A bug that runs and
	// jumps from the near edge as the root swings back catches it, rides the swing out and lets go late in the
	// swing towards the far side: letting go flies on at walking speed, so the root's reach plus that short hop
	// spans the gap. The second chasm's roots hang by its edges (size 3, for the 1000-high gallery roof): a bug
	// that jumps from the edge swings out over the chasm and drops back; that chasm is crossed by a boosted ball.
	L.items.push_back({{22, 55.8f}, kItemRootSwing, {0, 0, 7, 0}, 0, "long root over the first chasm"});
	L.items.push_back({{106, 105}, kItemRootSwing, {0, 1, 3, 0}, 0, "root over the second chasm, near edge"});
	L.items.push_back({{106, 111}, kItemRootSwing, {0, 3, 3, 0}, 0, "root over the second chasm, far edge"});
	// ---- the cistern, ants and the way's items (in the chambers: the galleries are narrow;
	// after the boulders, which need the few roomy spots) ----
	// The cistern's water (tessellated here, so even sizes), tied to valve 4 (parm 3 bit 1, parm 2 the valve).
	L.items.push_back({{98.5f, 94.5f}, kItemWater, {6, 6, 4, 2}, 0, "cistern water, rises with valve 4"});
	// The chasms' beds burn, 400 units above the bed (parm[2] x 10): a fall ends in a death and a restart at the
	// last checkpoint, not stuck at the bottom.
	L.items.push_back({{22.5f, 56.5f}, kItemLiquid3, {8, 4, 40, 0}, 0, "burning bed of the first chasm"});
	L.items.push_back({{106.5f, 108.5f}, kItemLiquid2, {6, 4, 40, 0}, 0, "liquid bed of the second chasm"});
	const Route& main = L.routes[0];
	L.items.push_back({{38, 27}, kItemAnt, {0, 0, 0, 0}, 0, "ant in the entry hall"});
	L.items.push_back({{62, 62}, kItemAnt, {1, 0, 0, 0}, 0, "rock thrower in the valve room"});
	L.items.push_back({{110, 96}, kItemAnt, {0, 0, 0, 1}, 0, "walking ant in the cistern hall"});
	L.items.push_back({{120, 121}, kItemAnt, {0, 0, 0, 0}, 0, "ant in the exit hall"});
	L.items.push_back({{29, 26}, kItemContainer, {kHealth, 0, 0, 0}, 0, "health in the entry hall"});
	L.items.push_back({{58, 71}, kItemContainer, {kBallTime, 0, 0, 0}, 0, "ball time in the valve room"});
	L.items.push_back({{24.5f, 50}, kItemContainer, {kBallTime, 0, 0, 0}, 0, "ball time before the first chasm"});
	L.items.push_back({{109, 99}, kItemContainer, {kBallTime, 0, 0, 0}, 0, "ball time before the second chasm"});
	L.items.push_back({{24.5f, 61}, kItemContainer, {kHealth, 0, 0, 0}, 0, "health past the first chasm's root"});
	L.items.push_back({{62, 30}, kItemContainer, {kLife, 0, 0, 0}, 0, "extra life in the storeroom"});
	L.items.push_back({{100, 88}, kItemContainer, {kShield, 0, 0, 0}, 0, "shield in the cistern hall"});
	L.items.push_back({{56, 72}, kItemLadyBugCage, {0, 0, 0, 0}, 0, "lady bug in the valve room"});
	L.items.push_back({{111, 93}, kItemLadyBugCage, {0, 0, 0, 0}, 0, "lady bug in the cistern hall"});
	L.items.push_back({{108, 129}, kItemLadyBugCage, {0, 0, 0, 0}, 0, "lady bug in the exit hall"});
	L.items.push_back(CheckpointOnRoute(main, 5, 0));
	L.items.push_back(CheckpointOnRoute(main, 9, 1));
	L.items.push_back(ExitAtRouteEnd(main));
	// ---- the hill's own creatures, in the chambers off the galleries' line. A fire ant breathes at a player in
	// its line within 900 and takes off within 500: the first smokes by the entry hall's north wall, where it is
	// seen at once and can be avoided; the last guards the exit hall. Roaches wake within 900 and walk at the
	// player trailing their gas. ----
	L.items.push_back({{34, 25}, kWingedFireAntItem, {0, 0, 0, 0}, 0, "fire ant by the entry hall's north wall"});
	L.items.push_back({{121, 128}, kWingedFireAntItem, {0, 0, 0, 0}, 0, "fire ant guarding the exit hall"});
	L.items.push_back({{53, 63}, kRoachItem, {0, 0, 0, 0}, 0, "roach in the valve room"});
	L.items.push_back({{118, 124}, kRoachItem, {0, 0, 0, 0}, 0, "roach in the exit hall"});
	return L;
}

}  // namespace Levels
