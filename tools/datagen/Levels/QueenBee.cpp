// Level 6 "Queen Bee": the queen's throne hall - a great round chamber with a flat floor for long ball runs,
// a raised dais in its middle, ringed by six alcoves where her bases stand; an antechamber leads in.
//
// Layout (tiles; x east, z south; 100 x 120 = 20 x 24 supertiles; walls where floor and roof meet at 800):
//   start   (50, 90) in the antechamber (50, 88; roof 1200), facing north; 30 tiles of solid rock lie south of
//           it, so the whole first window is inside the map.
//   route   up the entry passage (50, 76) into the hall (50, 48; radius about 26 tiles, roof 2200), round the
//           dais (50, 48; 120 high, radius 6) and through the alcoves (each 18 tiles from the centre).
//   queen   her three bases on the hall floor: west (36, 50) where she starts, north-east (60, 38), south-east
//           (62, 57); worker bees in the two north alcoves and on a loop on the south-east floor.
//   regions floor: royal comb, the dais wax, alcove wax; roof: comb vaults, dark wax.
#include <cmath>
#include <iterator>

#include "LevelKit.h"

namespace Levels {

namespace {
enum { kRoyal, kWax, kDais, kRoofComb, kRoofWax };
const std::vector<Material> kMaterials = {
	{"royal comb", Pattern::Honeycomb, {170, 110, 24}, {246, 196, 70}, 1},
	{"wax", Pattern::Wax, {176, 126, 44}, {240, 204, 120}, 2},
	{"dais wax", Pattern::Wax, {200, 150, 50}, {255, 226, 140}, 3},
	{"roof comb", Pattern::Honeycomb, {100, 64, 18}, {180, 130, 46}, 0},
	{"roof wax", Pattern::Wax, {110, 78, 28}, {170, 132, 76}, 1},
};
constexpr uint32_t kSeed = 1600;
constexpr P2 kHall{50, 48};
constexpr int kLarvaItem = 46, kFlyingBeeItem = 47, kWorkerBeeItem = 48, kQueenBaseItem = 49;
// The queen's bases on the open hall floor, in her flying order. The list of map items is sorted by x and
// she starts on the first base found, so the base of order 0 lies farthest west. Each leg is long enough for
// her to reach her flying height well before the halfway point, and each base has open floor round it for
// the long, fast ball runs that hurt her.
constexpr P2 kQueenBases[] = {{36, 50}, {60, 38}, {62, 57}};
}  // namespace

Level BuildQueenBee()
{
	Level L;
	L.name = "QueenBee";
	L.kind = kKindHive;
	L.width = 100;
	L.depth = 120;
	L.heightScale = 320;

	CaveInit(L, 800);
	CaveChamber(L, {50, 88}, 8, 5, 0, 1200, 3);            // antechamber
	CavePassage(L, {{50, 84}, {50, 70}}, 3, 0, 0, 1200, 2.5f);
	CaveChamber(L, kHall, 20, 20, 0, 2200, 6);             // the hall (rounded square, eased walls)
	// Six alcoves round the hall.
	std::vector<P2> alcoves;
	for (int i = 0; i < 6; i++) {
		float a = i * 3.14159265f / 3 + 0.5236f;
		P2 p{kHall.x + 26 * std::cos(a), kHall.z + 26 * std::sin(a)};
		alcoves.push_back(p);
		CaveChamber(L, p, 4, 4, 0, 1400, 3);
	}
	Plateau(L.floor.height, kHall, 5, 5, 120, 3);          // the dais
	Roughen(L.ceiling.height, 120, 6, kSeed + 1);
	Roughen(L.floor.height, 10, 8, kSeed);

	Route main{"main", {{{50, 90}, "start in the antechamber"}, {{50, 76}, "entry passage"}, {{50, 64}, "into the hall"},
		{{38, 52}, "west floor of the hall"}, {{50, 36}, "north floor, round the dais"}, {{62, 52}, "east floor"},
		{{50, 62}, "back south"}}};
	L.routes.push_back(main);
	Route ring{"alcoves", {}};
	for (P2 p : alcoves) ring.points.push_back({{kHall.x + (p.x - kHall.x) * 0.75f, kHall.z + (p.z - kHall.z) * 0.75f}, "toward an alcove"});
	L.routes.push_back(ring);

	const VertexGrid& f = L.floor.height;
	const VertexGrid& c = L.ceiling.height;
	RegionMap floorRegions, roofRegions;
	floorRegions.Init(L.width, L.depth, kWax);
	floorRegions.PaintWhere(kRoyal, [&](float x, float z) { return c.Sample(x, z) - f.Sample(x, z) > 900; });
	floorRegions.PaintCircle(kDais, kHall, 6);
	roofRegions.Init(L.width, L.depth, kRoofWax);
	roofRegions.PaintWhere(kRoofComb, [&](float x, float z) { return c.Sample(x, z) - f.Sample(x, z) > 1300; });

	TilePainter painter(kMaterials, kSeed);
	L.floor.words = painter.Words(floorRegions);
	L.ceiling.words = painter.Words(roofRegions);
	L.floor.colors = ColorVertices(L.floor.height, [](float x, float z, float) {
		float glow = 1 - SmoothStep(std::hypot(x - 50, z - 48) / 24);  // the hall glows round the dais
		return std::array<float, 3>{0.86f + 0.12f * glow, 0.78f + 0.1f * glow, 0.56f};
	}, 0.15f, kSeed);
	L.ceiling.colors = ColorVertices(L.ceiling.height, [](float, float, float) { return std::array<float, 3>{0.7f, 0.56f, 0.4f}; },
		0.2f, kSeed + 2);
	ApplyTextures(L, painter);

	L.items.push_back({{50, 90}, kItemStart, {FacingEighths({50, 90}, {50, 76}), 0, 0, 0}, 0, "player start"});
	// Honey tubes flank each alcove's mouth; the queen's bases go in the alcoves.
	for (size_t i = 0; i < alcoves.size(); i++) {
		P2 p = alcoves[i];
		L.items.push_back({{p.x + 3, p.z}, kItemHoneyTube, {int8_t(i % 3), int8_t(i % 4), 1, 0}, 0, "honey tube by an alcove"});
	}
	// ---- the way's items (the queen ends the level: no exit) ----
	L.items.push_back({BesideRoute(main, 1, -3), kItemContainer, {kHealth, 0, 0, 0}, 0, "health in the entry passage"});
	// On the dais, inside the ring the way runs round.
	L.items.push_back({{50, 46}, kItemContainer, {kBallTime, 0, 0, 0}, 0, "ball time on the dais"});
	L.items.push_back({{50, 50}, kItemContainer, {kHealth, 0, 0, 0}, 0, "health on the dais"});
	// Ball time by the queen's first base, for the long fight on the ball.
	L.items.push_back({{39, 46}, kItemContainer, {kBallTime, 0, 0, 0}, 0, "ball time by the queen's first base"});
	L.items.push_back({{41, 44}, kItemContainer, {kBallTime, 0, 0, 0}, 0, "ball time by the queen's first base"});
	L.items.push_back({{44, 84}, kItemLadyBugCage, {0, 0, 0, 0}, 0, "lady bug in the antechamber"});
	L.items.push_back(CheckpointOnRoute(main, 2, 0));
	// ---- patrols and hive walls ----
	const float kPi = 3.14159265f;
	// A worker patrols the hall's south-east floor, clear of the queen's first base where the fight starts.
	L.splines.push_back({"worker bee on the south-east floor", LoopAround({66, 62}, 4, 3, 6), {{0.0f, 48}}});
	L.splines.push_back({"larva on the hall floor", LoopAround(kHall, 14, 14, 10, kPi / 6), {{0.0f, 46}}});
	// Wax walls between the alcoves' mouths.
	for (int i = 0; i < 6; i++) {
		float a = i * kPi / 3 + 0.5236f;
		AddFences(L, 8, Arc(kHall, 21, 21, a + 0.3f, a + kPi / 3 - 0.3f, 6), "wax wall between two alcoves");
	}
	// Big stones where a chamber is roomy enough for them (500 high, 170 each side, with room above), clear of
	// every route and out of the pits.
	{
		auto roomy = [&](float x, float z) {
			return x > 8 && z > 8 && x < L.width - 8 && z < L.depth - 8 && L.floor.height.Sample(x, z) > -100 &&
				Headroom(L, {x, z}, 1.5f) > 750;
		};
		auto stones = Scatter(L, kItemGlobalScenery4, 20, 8, 4, roomy,
			[](int) { return std::array<int8_t, 4>{0, 0, 0, 0}; }, kSeed + 40, "wax boulder in the throne room");
		// Asked for more than wanted: the sampler's tries grow with the count, and few spots are roomy enough.
		if (stones.size() > 2) stones.resize(2);
		L.items.insert(L.items.end(), stones.begin(), stones.end());
	}
	// ---- the hall's creatures (after the stones, which need the few roomy spots): larvae south and north of the
	// dais, where the way round it passes at a distance, and bees over the hall's north end, away from the
	// queen's bases and the long ball runs there until they dive. ----
	L.items.push_back({{50, 55}, kLarvaItem, {0, 0, 0, 0}, 0, "larva south of the dais"});
	L.items.push_back({{50, 41}, kLarvaItem, {0, 0, 0, 0}, 0, "larva north of the dais"});
	for (size_t i = 0; i < std::size(kQueenBases); i++)
		L.items.push_back({kQueenBases[i], kQueenBaseItem, {int8_t(i), 0, 0, 0}, 0,
			i == 0 ? "the queen's first base: she starts here" : "one of the queen's bases"});
	// Two worker bees keep the north alcoves, out of the fight's ball runs; they wake when the player comes near.
	L.items.push_back({alcoves[3], kWorkerBeeItem, {0, 0, 0, 0}, 0, "worker bee in the north-west alcove"});
	L.items.push_back({alcoves[5], kWorkerBeeItem, {0, 0, 0, 0}, 0, "worker bee in the north-east alcove"});
	L.items.push_back({{45, 27}, kFlyingBeeItem, {0, 0, 0, 0}, 0, "bee over the hall's north end"});
	L.items.push_back({{55, 27}, kFlyingBeeItem, {0, 0, 0, 0}, 0, "bee over the hall's north end"});
	return L;
}

}  // namespace Levels
