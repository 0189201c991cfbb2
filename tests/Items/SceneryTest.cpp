// Scenery map items: every routine's model, height, scale, sort key, status, collision type and boxes on a flat
// floor; the wrong-level and parameter fatal texts; steep ground; turns; box layouts that turn with the model;
// and which objects leave with the item area.
#include "Items/Scenery.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "Objects/ObjectNodes.h"
#include "QD3D/FatalAlertExpect.h"
#include "QD3D/ModelGroups.h"
#include "System/GameFlow.h"
#include "Terrain/SuperTileTestKit.h"
#include "Terrain/TerrainQueries.h"

namespace {

// The floor height every tile gets in SetUp. Expected y and box tops and bottoms are measured from
// it: 100 on the floor, 70 when sunken, 0 on water.
constexpr float kSceneryFloor = 100;
// Every routine is called at this position unless a test passes its own. Item stores it divided by
// 5, so the entry holds 200 and 240.
constexpr int kSceneryX = 1000, kSceneryZ = 1200;   // well inside the 20 × 20 tile test map

using AddRoutine = bool (*)(TerrainItemEntry*, int, int);

// How the first test works out a row's expected y: kOnFloor is the floor height (100), kSunken is
// 30 below it (70), and kWater is 0 whatever the floor.
enum YRule { kOnFloor, kSunken, kWater };
// Which status bits a row expects once STATUS_BIT_UNLINKED is masked off. kDefault is distance
// fade alone, kDefaultUnlit adds unlit, kUnlitOnly is unlit alone, and kNoBits expects none.
enum StatusRule { kDefault, kDefaultUnlit, kUnlitOnly, kNoBits };

// Offsets of one collision box from the object. Top and bottom are from its y, left and right from
// kSceneryX, and front and back from kSceneryZ. In each table row front is the larger z and back
// the smaller.
struct Box
{
	float top, bottom, left, right, front, back;
};

struct SceneryCase
{
	const char* name;
	AddRoutine add;
	int kind;
	// The item's first parameter, which picks the variant. Even and odd rocks get different model
	// types, the thin and thick reed take 0 and 1, and the dock's 2 and 1 give the two box
	// layouts.
	uint8_t parm0;
	int group, type;
	// Bounds on Scale.x, checked with 1e-5 slack. Equal bounds mean a fixed scale; a range such as
	// 0.4–0.45 means the routine draws the scale at random.
	float scaleLo, scaleHi;
	YRule y;
	uint16_t sortKey;
	StatusRule status;
	uint32_t collisionType;
	// Rows with more than one box leave box empty; the thorn and tree layouts are checked by their
	// own tests.
	int numBoxes;
	Box box;        // single-box routines, relative to the object (scaled boxes are checked apart)
};

// The collision bits, written out so that the table reads like the rules it checks.
constexpr uint32_t SOLID = 0x10, SHADOWREST = 0x20, HURTS = 0x80, CAMERA = 0x8000, IMPASSABLE = 0x40000,
	NOSNAPBACK = 0x80000;

// Short aliases for the level kinds, so each table row fits on one line.
constexpr int LAWN = LEVEL_KIND_LAWN, POND = LEVEL_KIND_POND, FOREST = LEVEL_KIND_FOREST, HIVE = LEVEL_KIND_HIVE,
	NIGHT = LEVEL_KIND_NIGHT, ANTHILL = LEVEL_KIND_ANTHILL;

// One row per routine and variant. The two dock rows show the box turning with the parameter: with
// parm0 2 the box is 254 wide in x and 430 in z, and with parm0 1 the two spans swap.
const SceneryCase kCases[] = {
	{"large lawn rock", AddRock, LAWN, 0, 4, 8, 4, 4, kOnFloor, 480, kDefault, SOLID | CAMERA | IMPASSABLE, 1, {600, -200, -360, 360, 360, -360}},
	{"small lawn rock", AddRock, LAWN, 1, 4, 9, 4, 4, kOnFloor, 480, kDefault, SOLID | CAMERA, 1, {190, -200, -150, 150, 150, -150}},
	{"even forest rock", AddRock, FOREST, 0, 0, 10, 0.9f, 0.9f, kOnFloor, 480, kDefault, SOLID | CAMERA, 1, {75, -150, -150, 150, 150, -150}},
	{"odd forest rock", AddRock, FOREST, 1, 0, 11, 0.9f, 0.9f, kOnFloor, 480, kDefault, SOLID | CAMERA, 1, {210, -150, -150, 150, 150, -150}},
	{"even night rock", AddRock, NIGHT, 0, 0, 2, 0.6f, 0.6f, kOnFloor, 480, kDefault, SOLID | CAMERA, 1, {50, -100, -100, 100, 100, -100}},
	{"odd night rock", AddRock, NIGHT, 1, 0, 3, 0.6f, 0.6f, kOnFloor, 480, kDefault, SOLID | CAMERA, 1, {140, -100, -100, 100, 100, -100}},
	{"lawn grass", AddGrass, LAWN, 1, 4, 1, 0.15f, 0.15f, kOnFloor, 41, kDefaultUnlit, SOLID | CAMERA, 1, {975, 0, -75, 75, 75, -75}},
	{"forest grass", AddGrass, FOREST, 0, 0, 2, 0.15f, 0.15f, kOnFloor, 40, kDefaultUnlit, SOLID | CAMERA, 1, {975, 0, -75, 75, 75, -75}},
	{"night grass", AddGrass, NIGHT, 1, 0, 10, 0.15f, 0.15f, kOnFloor, 41, kDefaultUnlit, SOLID | CAMERA, 1, {975, 0, -75, 75, 75, -75}},
	{"lawn scenery 2", AddLawnScenery2, LAWN, 0, 4, 2, 0.2f, 0.2f, kOnFloor, 655, kDefaultUnlit, SOLID, 1, {1000, 0, -114, 114, 114, -114}},
	{"lawn scenery 3", AddLawnScenery3, LAWN, 0, 4, 3, 0.4f, 0.45f, kOnFloor, 102, kDefaultUnlit, SOLID, 1, {280, 0, -64, 64, 64, -64}},
	{"lawn scenery 4", AddLawnScenery4, LAWN, 0, 4, 4, 0.4f, 0.45f, kOnFloor, 103, kDefaultUnlit, SOLID, 1, {760, 0, -120, 120, 120, -120}},
	{"lawn scenery 5", AddLawnScenery5, LAWN, 0, 4, 5, 0.15f, 0.15f, kOnFloor, 101, kDefaultUnlit, SOLID, 1, {600, 0, -40, 40, 40, -40}},
	{"global scenery on the pond", AddGlobalScenery4, POND, 0, 2, 4, 1.5f, 1.5f, kSunken, 104, kDefault, IMPASSABLE | CAMERA | SOLID, 1, {1100, 0, -350, 350, 350, -350}},
	{"global scenery in the hive", AddGlobalScenery4, HIVE, 0, 2, 4, 0.7f, 0.7f, kSunken, 104, kDefault, IMPASSABLE | CAMERA | SOLID, 1, {500, 0, -170, 170, 170, -170}},
	{"global scenery in the ant hill", AddGlobalScenery4, ANTHILL, 0, 2, 4, 0.7f, 0.7f, kSunken, 104, kDefault, IMPASSABLE | CAMERA | SOLID, 1, {500, 0, -170, 170, 170, -170}},
	{"cat tail", AddCatTail, POND, 0, 0, 0, 0.15f, 0.25f, kOnFloor, 215, kUnlitOnly, SOLID, 1, {300, 0, -20, 20, 20, -20}},
	{"duck weed", AddDuckWeed, POND, 0, 0, 1, 0.15f, 0.25f, kOnFloor, 213, kUnlitOnly, SOLID, 1, {1000, 0, -20, 20, 20, -20}},
	{"lily flower", AddLilyFlower, POND, 0, 0, 2, 3, 3.5f, kWater, 300, kUnlitOnly, SOLID | CAMERA, 1, {100, -100, -150, 150, 150, -150}},
	{"lily pad", AddLilyPad, POND, 0, 0, 3, 2.5f, 2.5f, kWater, 211, kUnlitOnly, NOSNAPBACK | IMPASSABLE | CAMERA | SHADOWREST | SOLID, 1, {15, -900, -400, 400, 400, -400}},
	{"pond grass", AddPondGrass, POND, 2, 0, 6, 0.25f, 0.35f, kOnFloor, 210, kUnlitOnly, SOLID, 1, {1000, 0, -20, 20, 20, -20}},
	{"thin reed", AddReed, POND, 0, 0, 7, 0.4f, 0.4f, kOnFloor, 200, kUnlitOnly, SOLID, 1, {1000, 0, -35, 35, 35, -35}},
	{"thick reed", AddReed, POND, 1, 0, 8, 0.4f, 0.4f, kOnFloor, 200, kUnlitOnly, SOLID, 1, {1000, 0, -90, 90, 90, -90}},
	{"dock, even turns", AddDock, POND, 2, 0, 10, 1, 1, kWater, 300, kDefault, CAMERA | SHADOWREST | SOLID, 1, {35, -200, -127, 127, 215, -215}},
	{"dock, odd turns", AddDock, POND, 1, 0, 10, 1, 1, kWater, 300, kDefault, CAMERA | SHADOWREST | SOLID, 1, {35, -200, -215, 215, 127, -127}},
	{"faucet", AddFaucet, LAWN, 3, 0, 11, 1, 1, kOnFloor, 333, kDefault, SOLID | CAMERA, 1, {600, 0, -110, 110, 110, -110}},
	{"wood post", AddWoodPost, FOREST, 0, 0, 12, 10, 10, kSunken, 70, kDefault, IMPASSABLE | SOLID, 1, {5000, -300, -550, 550, 550, -550}},
	{"straight thorn", AddThorn, FOREST, 0, 0, 8, 2.2f, 2.2f, kOnFloor, 150, kNoBits, HURTS | SOLID | CAMERA, 3, {}},
	{"branched thorn", AddThorn, FOREST, 1, 0, 9, 2.2f, 2.2f, kOnFloor, 150, kNoBits, HURTS | SOLID | CAMERA, 3, {}},
	{"tree", AddTree, FOREST, 0, 0, 1, 20, 20, kOnFloor, 200, kDefault, SOLID, 7, {}},
};

// Each test starts with an empty object list and a flat floor. Model groups 0, 2 and 4, the only
// ones the table uses, report 16 models each. The random seed is fixed. TearDown puts back every
// global that a test or SetUp changes.
class Scenery : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// Clears nodes left behind by an earlier test, so the gNumObjNodes count in Make starts
		// from this test's own objects.
		DeleteAllObjNodes();
		InitObjectList();
		for (int g : {0, 2, 4})
			gNumObjectsInGroupList[g] = 16;
		// The kDefault and kDefaultUnlit rows expect exactly STATUS_BIT_DISTANCEFADE among their
		// bits, so that is the value the routines are given here.
		gDistanceFadeStatusBits = STATUS_BIT_DISTANCEFADE;
		map.SetHeights(0, [](int, int) { return kSceneryFloor; });
		// A fixed seed makes the random scales and thorn turns the same on every run.
		SeedRandom(7);
	}
	void TearDown() override
	{
		DeleteAllObjNodes();
		for (int g : {0, 2, 4})
			gNumObjectsInGroupList[g] = 0;
		gDistanceFadeStatusBits = 0;
		// The area test installs a hook that calls every item out of range; clearing it keeps that
		// hook from removing later tests' objects.
		gObjectSystemHooks.isMapItemOutOfRange = nullptr;
		// Make sets gLevelKind on each call, so it is put back to lawn for tests that don't go
		// through Make.
		gLevelKind = LEVEL_KIND_LAWN;
	}

	// The newest object (each routine makes exactly one).
	ObjNode* Make(AddRoutine add, int kind, TerrainItemEntry& item, int x = kSceneryX, int z = kSceneryZ)
	{
		// The routines check the level kind before anything else, so it must be set before the
		// call.
		gLevelKind = int16_t(kind);
		// Each routine must add exactly one node. Make checks this and then finds that node by the
		// item pointer it keeps, not by where it sits in the list.
		const int before = gNumObjNodes;
		EXPECT_TRUE(add(&item, x, z));
		EXPECT_EQ(gNumObjNodes, before + 1);
		for (ObjNode* n = gFirstNodePtr; n; n = n->Next)
			if (n->MapItem == &item)
				return n;
		// Returning null after ADD_FAILURE lets the caller's ASSERT_NE end the case without
		// touching the node.
		ADD_FAILURE() << "no object kept the item";
		return nullptr;
	}

	static TerrainItemEntry Item(uint8_t p0, uint8_t p1 = 0, uint8_t p3 = 0)
	{
		// Packs the test position as x/5 and z/5 with parameters 0, 1 and 3; the third field,
		// parameter 2 and the last field stay zero.
		return TerrainItemEntry{uint16_t(kSceneryX / 5), uint16_t(kSceneryZ / 5), 0, {p0, p1, 0, p3}, 0};
	}

	// A 20 × 20 tile playfield; SetUp gives every tile the floor height.
	TestPlayfield map{20, 20};
};

TEST_F(Scenery, EveryRoutineMakesItsModelWithItsBoxAndBits)
{
	// Each row gets its own item and node, and the node is deleted before the next row, so Make's
	// one-node check holds for every row.
	for (const SceneryCase& c : kCases) {
		SCOPED_TRACE(c.name);
		TerrainItemEntry item = Item(c.parm0);
		ObjNode* node = Make(c.add, c.kind, item);
		ASSERT_NE(node, nullptr);
		EXPECT_EQ(node->ModelGroup, c.group);
		EXPECT_EQ(node->ModelType, c.type);
		EXPECT_GE(node->Scale.x, c.scaleLo - 1e-5f);
		EXPECT_LE(node->Scale.x, c.scaleHi + 1e-5f);
		// For example, the sunken wood post expects 70, so its box top is 70 + 5000.
		const float y = c.y == kOnFloor ? kSceneryFloor : c.y == kSunken ? kSceneryFloor - 30 : 0;
		EXPECT_FLOAT_EQ(node->Position.y, y);
		EXPECT_FLOAT_EQ(node->Position.x, float(kSceneryX));
		EXPECT_FLOAT_EQ(node->Position.z, float(kSceneryZ));
		EXPECT_EQ(node->SortKey, c.sortKey);
		const uint32_t status = c.status == kDefault ? STATUS_BIT_DISTANCEFADE
			: c.status == kDefaultUnlit ? (STATUS_BIT_DISTANCEFADE | STATUS_BIT_UNLIT)
			: c.status == kUnlitOnly ? STATUS_BIT_UNLIT : 0u;
		// Only the bits the routine sets are compared; STATUS_BIT_UNLINKED is masked out.
		EXPECT_EQ(node->StatusBits & ~STATUS_BIT_UNLINKED, status);
		EXPECT_EQ(node->CollisionType, c.collisionType);
		EXPECT_EQ(node->CollisionSides, 0x3Fu);
		EXPECT_EQ(node->MapItem, &item);
		// Damage is exactly 0.1 when HURTS is in the collision type (only the two thorn rows) and
		// 0 for every other row.
		EXPECT_FLOAT_EQ(node->Damage, c.collisionType & HURTS ? 0.1f : 0.0f);
		ASSERT_EQ(node->NumCollisionBoxes, c.numBoxes);
		// Worked case: the large lawn rock sits at y 100, so its box top must be 700 and its left
		// edge 640 (1000 − 360).
		if (c.numBoxes == 1) {
			const CollisionBox& b = node->CollisionBoxes[0];
			EXPECT_FLOAT_EQ(b.top - y, c.box.top);
			EXPECT_FLOAT_EQ(b.bottom - y, c.box.bottom);
			EXPECT_FLOAT_EQ(b.left - kSceneryX, c.box.left);
			EXPECT_FLOAT_EQ(b.right - kSceneryX, c.box.right);
			EXPECT_FLOAT_EQ(b.front - kSceneryZ, c.box.front);
			EXPECT_FLOAT_EQ(b.back - kSceneryZ, c.box.back);
		}
		// Only the tree stays once made; everything else leaves with the item area.
		if (c.add == AddTree)
			EXPECT_EQ(node->MoveFunc, nullptr);
		else
			EXPECT_EQ(node->MoveFunc, &MoveStationaryObject);
		// Deleting the node before its item goes out of scope at the end of the row keeps the node
		// from holding a dead item.
		DeleteObject(node);
	}
}

TEST_F(Scenery, CloverBoxGrowsWithItsRandomScale)
{
	// parm0 0 and 1 choose clover model types 6 and 7; 2 is fatal, as the next test shows.
	for (uint8_t parm0 : {0, 1}) {
		TerrainItemEntry item = Item(parm0);
		ObjNode* node = Make(AddClover, LAWN, item);
		ASSERT_NE(node, nullptr);
		const float s = node->Scale.x;
		EXPECT_EQ(node->ModelGroup, 4);
		EXPECT_EQ(node->ModelType, 6 + parm0);
		EXPECT_GE(s, 0.15f);
		EXPECT_LE(s, 0.25f);
		EXPECT_EQ(node->SortKey, 100);
		EXPECT_EQ(node->CollisionType, SOLID);
		EXPECT_EQ(node->StatusBits & ~STATUS_BIT_UNLINKED, STATUS_BIT_DISTANCEFADE | STATUS_BIT_UNLIT);
		// SetObjectBoxExtents keeps whole units.
		EXPECT_EQ(node->BoxTop, int16_t(2100 * s));
		EXPECT_EQ(node->BoxLeft, int16_t(-200 * s));
		EXPECT_EQ(node->BoxFront, int16_t(200 * s));
		DeleteObject(node);
	}
}

// One expected fatal call: a routine, the level kind it is tried on, its first parameter, and the
// alert text it must print.
struct FatalCase
{
	AddRoutine add;
	int kind;
	uint8_t parm0;
	const char* text;
};

TEST_F(Scenery, WrongLevelKindsAndParametersAreFatalWithTheRoutinesTexts)
{
	const FatalCase cases[] = {
		{AddCatTail, LAWN, 0, "AddCatTail: not on this level!"},
		{AddClover, FOREST, 0, "AddClover: not on this level!"},
		{AddDuckWeed, NIGHT, 0, "AddDuckWeed: not on this level!"},
		{AddGrass, POND, 0, "AddGrass: not on this level, buddy!"},
		{AddGrass, HIVE, 0, "AddGrass: not on this level, buddy!"},
		{AddLilyFlower, LAWN, 0, "AddLilyFlower: not on this level!"},
		{AddLilyPad, FOREST, 0, "AddLilyPad: not on this level!"},
		{AddPondGrass, LAWN, 0, "AddPondGrass: not on this level!"},
		{AddReed, ANTHILL, 0, "AddReed: not on this level!"},
		{AddDock, LAWN, 0, "AddDock: not on this level!"},
		{AddFaucet, POND, 0, "AddFaucet: not on this level!"},
		{AddRock, POND, 0, "AddRock: not on this level!"},
		{AddRock, ANTHILL, 0, "AddRock: not on this level!"},
		{AddWoodPost, NIGHT, 0, "AddWoodPost: not on this level!"},
		{AddThorn, LAWN, 0, "AddThorn: not on this level!"},
		{AddTree, NIGHT, 0, "AddTree: not on this level, Bud"},
		{AddClover, LAWN, 2, "AddClover: illegal clover type"},
		{AddGrass, FOREST, 2, "AddGrass: illegal grass type"},
		{AddPondGrass, POND, 3, "AddPondGrass:parm[0] out of range!"},
		{AddReed, POND, 2, "AddReed:parm[0] out of range!"},
		// The level comes first: a bad parameter on the wrong level reports the level.
		{AddClover, NIGHT, 9, "AddClover: not on this level!"},
	};
	for (const FatalCase& c : cases) {
		SCOPED_TRACE(c.text);
		// Make is not used here because it expects success, so the level kind is set directly.
		gLevelKind = int16_t(c.kind);
		TerrainItemEntry item = Item(c.parm0);
		const int before = gNumObjNodes;
		::testing::internal::CaptureStdout();
		// A fatal alert must leave through QuitRequest rather than returning, so no routine gets
		// to build a node afterwards.
		EXPECT_THROW(c.add(&item, kSceneryX, kSceneryZ), QuitRequest);
		const std::string out = ::testing::internal::GetCapturedStdout();
		// The text must appear whole, with its prefix and trailing newline; the captured output is
		// printed if it is not found.
		EXPECT_NE(out.find(std::string("VERDIL FATAL ALERT: ") + c.text + "\n"), std::string::npos) << out;
		// Nothing may be added before the fatal alert stops the routine.
		EXPECT_EQ(gNumObjNodes, before);
	}
}

TEST_F(Scenery, SteepGroundLowersPlantsButNotRocks)
{
	// Heights rise 160 per tile along x: a 45° slope, floor normal y ≈ 0.71.
	map.SetHeights(0, [](int, int c) { return 160.0f * c; });
	// Read after this height query, gLastTerrainNormal holds the slope under the item, and the
	// assert makes sure it is steeper than the 0.85 limit the test relies on.
	const float floorY = TerrainHeightAt(kSceneryX, kSceneryZ, 0);
	ASSERT_LT(gLastTerrainNormal[0].y, 0.85f);
	// Each plant sinks 40 below the sloped floor and keeps the model type its parameter 0 gives:
	// clover 6, lawn grass 0, lawn scenery 2.
	for (AddRoutine add : {AddClover, AddGrass, AddLawnScenery2}) {
		TerrainItemEntry item = Item(0);
		ObjNode* node = Make(add, LAWN, item);
		ASSERT_NE(node, nullptr);
		EXPECT_FLOAT_EQ(node->Position.y, floorY - 40);
		EXPECT_EQ(node->ModelType, add == AddClover ? 6 : add == AddGrass ? 0 : 2);
		DeleteObject(node);
	}
	TerrainItemEntry rock = Item(0);
	// AddLawnScenery3 stays on the sloped floor, with no drop.
	ObjNode* node = Make(AddLawnScenery3, LAWN, rock);
	ASSERT_NE(node, nullptr);
	EXPECT_FLOAT_EQ(node->Position.y, floorY);
}

TEST_F(Scenery, RocksAtTheSameXTurnAlikeAndQuarterTurnsFollowTheParameter)
{
	// Both rocks take parameter 1 and share x 1500 while their z differs by 2000, so equal turns
	// show the turn depends on x alone, as sin(1500) × 2π.
	TerrainItemEntry a = Item(1), b = Item(1);
	ObjNode* first = Make(AddRock, FOREST, a, 1500, 400);
	ObjNode* second = Make(AddRock, FOREST, b, 1500, 2400);
	ASSERT_TRUE(first && second);
	EXPECT_FLOAT_EQ(first->Rotation.y, std::sin(1500.0f) * 2 * PI);
	EXPECT_FLOAT_EQ(second->Rotation.y, first->Rotation.y);

	TerrainItemEntry faucet = Item(3);
	ObjNode* node = Make(AddFaucet, LAWN, faucet);
	ASSERT_NE(node, nullptr);
	// Faucet parameter 0 is 3, and the turn is 3 quarter turns, 3π/2.
	EXPECT_FLOAT_EQ(node->Rotation.y, 3 * PI / 2);
}

TEST_F(Scenery, ThornPicksANewTurnEachTimeOnlyWhenAskedTo)
{
	std::set<int> turns;
	for (int i = 0; i < 24; i++) {
		// Parameters: branched thorn, 3 quarter turns, and parameter 3 set to 1 to ask for a
		// random turn. The 24 runs use the seeded generator, so there must be at least two
		// distinct turns and each must be a whole quarter turn from 0 to 3.
		TerrainItemEntry item = Item(1, 3, 1);
		ObjNode* node = Make(AddThorn, FOREST, item);
		ASSERT_NE(node, nullptr);
		const float quarters = node->Rotation.y / (PI / 2);
		EXPECT_NEAR(quarters, std::round(quarters), 1e-4f);
		turns.insert(int(std::lround(quarters)));
		DeleteObject(node);
	}
	EXPECT_GT(turns.size(), 1u);
	for (int t : turns)
		EXPECT_TRUE(t >= 0 && t <= 3) << t;

	// With parameter 3 at 0, parameter 1 gives the turn: 3 quarter turns, 3π/2.
	TerrainItemEntry fixed = Item(1, 3, 0);
	ObjNode* node = Make(AddThorn, FOREST, fixed);
	ASSERT_NE(node, nullptr);
	EXPECT_FLOAT_EQ(node->Rotation.y, 3 * PI / 2);
}

// The world centre of a box, less the object's position.
Point3D BoxCentre(const ObjNode* node, int i)
{
	// Works in box midpoints, so it gives the same result whichever way front and back are
	// ordered.
	const CollisionBox& b = node->CollisionBoxes[i];
	return {(b.left + b.right) / 2 - node->Position.x, (b.top + b.bottom) / 2 - node->Position.y,
		(b.front + b.back) / 2 - node->Position.z};
}

TEST_F(Scenery, ThornBoxesTurnTheWayTheModelTurns)
{
	struct Layout
	{
		uint8_t parm0;
		// Given unturned; each expected centre is turned by the node's own Rotation.y, so the test
		// works for any quarter turn.
		Box boxes[3];   // for no turn
	};
	const Layout layouts[] = {
		{1, {{770, 0, -44, 44, 44, -44}, {690.8f, 0, -33, 33, 473, 44}, {1007.6f, 321.2f, -33, 33, -44, -609.4f}}},
		{0, {{622.6f, 0, -77, 77, 105.6f, -380.6f}, {622.6f, 341, -77, 77, -380.6f, -655.6f}, {622.6f, 0, -77, 77, -655.6f, -880}}},
	};
	for (const Layout& layout : layouts)
		for (uint8_t quarters = 0; quarters < 4; quarters++) {
			SCOPED_TRACE(testing::Message() << "parm0 " << int(layout.parm0) << ", " << int(quarters) << " quarter turns");
			TerrainItemEntry item = Item(layout.parm0, quarters);
			ObjNode* node = Make(AddThorn, FOREST, item);
			ASSERT_NE(node, nullptr);
			ASSERT_EQ(node->NumCollisionBoxes, 3);
			Matrix4x4 turn;
			Q3Matrix4x4_SetRotate_Y(&turn, node->Rotation.y);
			for (int i = 0; i < 3; i++) {
				const Box& l = layout.boxes[i];
				const Point3D local{(l.left + l.right) / 2, (l.top + l.bottom) / 2, (l.front + l.back) / 2};
				Point3D expected;
				Q3Point3D_Transform(&local, &turn, &expected);
				const Point3D got = BoxCentre(node, i);
				EXPECT_NEAR(got.x, expected.x, 0.01f) << "box " << i;
				EXPECT_NEAR(got.y, expected.y, 0.01f) << "box " << i;
				EXPECT_NEAR(got.z, expected.z, 0.01f) << "box " << i;
				const CollisionBox& b = node->CollisionBoxes[i];
				// A quarter turn swaps x and z, so on odd turns the unturned left-to-right width
				// shows up as front − back.
				const float across = (quarters & 1) ? b.front - b.back : b.right - b.left;
				EXPECT_NEAR(across, l.right - l.left, 0.01f) << "box " << i;
				// OldCollisionBoxes must equal the new boxes byte for byte, so the first collision
				// pass sees no movement.
				EXPECT_EQ(0, std::memcmp(&b, &node->OldCollisionBoxes[i], sizeof b));
			}
			DeleteObject(node);
		}
}

TEST_F(Scenery, TreeHasATrunkAndThreeTiersOfCrossedBranches)
{
	TerrainItemEntry item = Item(0);
	ObjNode* node = Make(AddTree, FOREST, item);
	ASSERT_NE(node, nullptr);
	ASSERT_EQ(node->NumCollisionBoxes, 7);
	const CollisionBox& trunk = node->CollisionBoxes[0];
	// The trunk runs from the floor to 12320 above it and is 1000 across in both x and z, centred
	// on the item.
	EXPECT_FLOAT_EQ(trunk.top, kSceneryFloor + 12320);
	EXPECT_FLOAT_EQ(trunk.bottom, kSceneryFloor);
	EXPECT_FLOAT_EQ(trunk.right - trunk.left, 1000);
	EXPECT_FLOAT_EQ(trunk.front - trunk.back, 1000);
	const struct
	{
		float reach, low, high;
	} tiers[] = {{4360, 8480, 11360}, {5120, 4900, 8180}, {5660, 960, 4640}};
	for (int t = 0; t < 3; t++) {
		// Each tier is a pair of boxes, 1 + 2t along x and 2 + 2t along z. Tier 0's x box reaches
		// 1000 + 4360 = 5360, and its z box reaches back to 1200 − 4360 = −3160.
		const CollisionBox& alongX = node->CollisionBoxes[1 + 2 * t];
		const CollisionBox& alongZ = node->CollisionBoxes[2 + 2 * t];
		EXPECT_FLOAT_EQ(alongX.right, kSceneryX + tiers[t].reach);
		EXPECT_FLOAT_EQ(alongX.front, kSceneryZ + 100);
		EXPECT_FLOAT_EQ(alongZ.back, kSceneryZ - tiers[t].reach);
		EXPECT_FLOAT_EQ(alongZ.left, kSceneryX - 100);
		for (const CollisionBox* b : {&alongX, &alongZ}) {
			EXPECT_FLOAT_EQ(b->bottom, kSceneryFloor + tiers[t].low);
			EXPECT_FLOAT_EQ(b->top, kSceneryFloor + tiers[t].high);
		}
	}
}

TEST_F(Scenery, OnlyTheTreeStaysWhenItsItemLeavesTheArea)
{
	// Calling every item out of range makes the next move pass remove every object that leaves
	// with its item.
	gObjectSystemHooks.isMapItemOutOfRange = [](ObjNode*) { return true; };
	TerrainItemEntry tree = Item(0), thorn = Item(0), grass = Item(0), rock = Item(1);
	ObjNode* treeNode = Make(AddTree, FOREST, tree);
	Make(AddThorn, FOREST, thorn);
	Make(AddGrass, FOREST, grass);
	Make(AddRock, FOREST, rock);
	MoveAllObjects();
	MoveAllObjects();   // deleted nodes are released on the following pass
	// Only nodes still holding a MapItem are counted; the tree must be the one node left.
	int left = 0;
	for (ObjNode* n = gFirstNodePtr; n; n = n->Next)
		if (n->MapItem) {
			left++;
			EXPECT_EQ(n, treeNode);
		}
	EXPECT_EQ(left, 1);
	DeleteObject(treeNode);   // releases its item, a local of this test, while the item still exists
}

TEST(SceneryRules, EverySceneryTypeHasARuleAndOthersHaveNone)
{
	// Item types below 64 that have a scenery rule; every other type must have none.
	const std::set<int> scenery = {4, 5, 6, 7, 10, 11, 12, 13, 17, 19, 20, 21, 22, 23, 24, 34, 41, 60, 61};
	for (int type = 0; type < 64; type++) {
		const SceneryItemRule* rule = FindSceneryItemRule(type);
		EXPECT_EQ(rule != nullptr, scenery.count(type) == 1) << type;
		if (rule) {
			EXPECT_EQ(rule->itemType, type);
			// The routine name recorded in each rule starts with "Add".
			EXPECT_EQ(std::string(rule->routine).rfind("Add", 0), 0u);
			// A rule has a wrong-level text exactly when it is limited to certain level kinds.
			EXPECT_EQ(rule->wrongLevelText == nullptr, rule->levelKindMask == SCENERY_ANY_LEVEL_KIND) << type;
		}
	}
	// Checks the parameter 0 limits. Clover and grass allow 2 values (0 and 1), pond grass 3, and
	// the reed 2, which matches the fatal cases at 2, 2, 3 and 2.
	EXPECT_EQ(FindSceneryItemRule(5)->parm0Limit, 2);
	EXPECT_EQ(FindSceneryItemRule(6)->parm0Limit, 2);
	EXPECT_EQ(FindSceneryItemRule(23)->parm0Limit, 3);
	EXPECT_EQ(FindSceneryItemRule(24)->parm0Limit, 2);
}

}  // namespace
