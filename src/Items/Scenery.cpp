// Scenery map items: one rule row per routine (level kinds, model per level kind, height, turn, scale, sort key,
// status, collision type and boxes) and one maker that turns a row and a map item into a still model object.
//
// Boxes are written in the model's frame as (top, bottom, left, right, front, back) from the item's y. Lists of
// several boxes (thorn, tree) turn with the model by whole quarter turns and are stored in world coordinates;
// single boxes go through SetObjectBoxExtents and never turn (the dock picks its box by the turn's parity).
#include "Items/Scenery.h"

#include <cmath>
#include <numbers>

#include "Items/ItemCommon.h"
#include "Objects/Collision.h"
#include "Objects/ObjectNodes.h"
#include "System/Alerts.h"
#include "System/GameFlow.h"
#include "Terrain/Terrain.h"
#include "Terrain/TerrainQueries.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kSteepNormalY = 0.85f;      // a floor normal flatter than this is not steep
constexpr float kSteepDrop = 40.0f;         // how much lower plants sit on steep ground
constexpr float kSunkenBase = 30.0f;        // posts and the global scenery stand this far into the ground
constexpr int8_t kAnyKind = -1;

// Where the object's y comes from.
enum class Height : uint8_t
{
	Floor,           // the floor height at the item
	FloorSteep,      // the floor height, kSteepDrop lower on steep ground
	FloorSunken,     // the floor height less kSunkenBase
	WaterLevel,      // absolute 0
};

// How the object is turned about y.
enum class Turn : uint8_t
{
	None,
	Random,          // random × 2π
	QuarterParm0,    // parm[0] quarter turns
	RockSine,        // sin(world x) × 2π: rocks at the same x match
	Thorn,           // 0–3 quarter turns at random when parm[3] bit 0, else parm[1]
};

enum class Status : uint8_t
{
	Default,         // the level's default bits
	DefaultUnlit,    // the level's default bits and STATUS_BIT_UNLIT
	UnlitOnly,       // STATUS_BIT_UNLIT alone
	None,
};

// Which of a look's two box lists applies.
enum class BoxPick : uint8_t
{
	Fixed,           // always the first
	Parm0Odd,        // the second for odd parm[0]
	Parm0NonZero,    // the second for parm[0] ≠ 0
	TurnOdd,         // the second for an odd number of quarter turns
};

using Items::LocalBox;

struct BoxList
{
	uint8_t count;
	LocalBox boxes[MAX_SCENERY_BOXES];
};

// The model and its size on one level kind (kAnyKind: every kind the routine allows).
struct SceneryLook
{
	int8_t levelKind;
	uint8_t group;
	uint8_t typeBase;
	float scale;
	float scaleRandom;            // scale = scale + scaleRandom × random
	uint32_t extraTypeFirstBoxes; // collision bits added when the first box list applies
	BoxList boxes[2];
};

constexpr int MAX_SCENERY_LOOKS = 3;

struct SceneryRoutine
{
	SceneryItemRule rule;
	bool typeAddsParm0;           // model type = typeBase + parm[0]
	Height height;
	Turn turn;
	bool boxesScaleWithModel;     // box values × the object's scale
	bool boxesTurnWithModel;      // several boxes laid out around the item
	BoxPick boxPick;
	uint16_t sortKey;
	bool sortKeyAddsParm0;
	Status status;
	uint32_t collisionType;
	float damage;
	bool stays;                   // no move routine: the object stays once made
	uint8_t numLooks;
	SceneryLook looks[MAX_SCENERY_LOOKS];
};

constexpr uint8_t KindBit(int kind)
{
	return uint8_t(1u << kind);
}

constexpr BoxList OneBox(float top, float bottom, float left, float right, float front, float back)
{
	return BoxList{1, {{top, bottom, left, right, front, back}}};
}

constexpr BoxList Square(float top, float bottom, float half)
{
	return OneBox(top, bottom, -half, half, half, -half);
}

// A tier of two crossed branch boxes of the tree.
constexpr LocalBox BranchAlongX(float reach, float low, float high)
{
	return {high, low, -reach, reach, 100, -100};
}
constexpr LocalBox BranchAlongZ(float reach, float low, float high)
{
	return {high, low, -100, 100, reach, -reach};
}

constexpr BoxList kTreeBoxes = {7,
	{{12320, 0, -500, 500, 500, -500},
		BranchAlongX(4360, 8480, 11360), BranchAlongZ(4360, 8480, 11360),
		BranchAlongX(5120, 4900, 8180), BranchAlongZ(5120, 4900, 8180),
		BranchAlongX(5660, 960, 4640), BranchAlongZ(5660, 960, 4640)}};

// Thorns, for no turn: x across the thorn, z along it.
constexpr BoxList kThornStraightBoxes = {3,
	{{622.6f, 0, -77, 77, 105.6f, -380.6f},
		{622.6f, 341, -77, 77, -380.6f, -655.6f},
		{622.6f, 0, -77, 77, -655.6f, -880}}};
constexpr BoxList kThornBranchedBoxes = {3,
	{{770, 0, -44, 44, 44, -44},
		{690.8f, 0, -33, 33, 473, 44},
		{1007.6f, 321.2f, -33, 33, -44, -609.4f}}};

constexpr uint8_t kLawn = KindBit(LEVEL_KIND_LAWN);
constexpr uint8_t kPond = KindBit(LEVEL_KIND_POND);
constexpr uint8_t kForest = KindBit(LEVEL_KIND_FOREST);
constexpr uint8_t kNight = KindBit(LEVEL_KIND_NIGHT);

constexpr uint32_t SOLID = COLLTYPE_SOLID;
constexpr uint32_t CAMERA = COLLTYPE_CAMERABLOCK;

// clang-format off
const SceneryRoutine kSceneryRoutines[NUM_SCENERY_ROUTINES] = {
	{{SCENERY_ITEM_ROCK, "AddRock", kLawn | kForest | kNight, "AddRock: not on this level!", 2, nullptr},
		true, Height::Floor, Turn::RockSine, false, false, BoxPick::Parm0Odd, 480, false, Status::Default,
		SOLID | CAMERA, 0, false, 3,
		{{LEVEL_KIND_LAWN, 4, 8, 4.0f, 0, COLLTYPE_IMPASSABLE, {Square(600, -200, 360), Square(190, -200, 150)}},
			{LEVEL_KIND_FOREST, 0, 10, 0.9f, 0, 0, {Square(75, -150, 150), Square(210, -150, 150)}},
			{LEVEL_KIND_NIGHT, 0, 2, 0.6f, 0, 0, {Square(50, -100, 100), Square(140, -100, 100)}}}},
	{{SCENERY_ITEM_CLOVER, "AddClover", kLawn, "AddClover: not on this level!", 2, "AddClover: illegal clover type"},
		true, Height::FloorSteep, Turn::Random, true, false, BoxPick::Fixed, 100, false, Status::DefaultUnlit,
		SOLID, 0, false, 1, {{kAnyKind, 4, 6, 0.15f, 0.1f, 0, {Square(2100, 0, 200)}}}},
	{{SCENERY_ITEM_GRASS, "AddGrass", kLawn | kForest | kNight, "AddGrass: not on this level, buddy!", 2,
		 "AddGrass: illegal grass type"},
		true, Height::FloorSteep, Turn::Random, false, false, BoxPick::Fixed, 40, true, Status::DefaultUnlit,
		SOLID | CAMERA, 0, false, 3,
		{{LEVEL_KIND_LAWN, 4, 0, 0.15f, 0, 0, {Square(975, 0, 75)}},
			{LEVEL_KIND_FOREST, 0, 2, 0.15f, 0, 0, {Square(975, 0, 75)}},
			{LEVEL_KIND_NIGHT, 0, 9, 0.15f, 0, 0, {Square(975, 0, 75)}}}},
	{{SCENERY_ITEM_LAWNSCENERY2, "AddLawnScenery2", SCENERY_ANY_LEVEL_KIND, nullptr, 8, nullptr},
		true, Height::FloorSteep, Turn::Random, false, false, BoxPick::Fixed, 655, false, Status::DefaultUnlit,
		SOLID, 0, false, 1, {{kAnyKind, 4, 2, 0.2f, 0, 0, {Square(1000, 0, 114)}}}},
	{{SCENERY_ITEM_LAWNSCENERY3, "AddLawnScenery3", SCENERY_ANY_LEVEL_KIND, nullptr, 0, nullptr},
		false, Height::Floor, Turn::Random, false, false, BoxPick::Fixed, 102, false, Status::DefaultUnlit,
		SOLID, 0, false, 1, {{kAnyKind, 4, 3, 0.4f, 0.05f, 0, {Square(280, 0, 64)}}}},
	{{SCENERY_ITEM_LAWNSCENERY4, "AddLawnScenery4", SCENERY_ANY_LEVEL_KIND, nullptr, 0, nullptr},
		false, Height::Floor, Turn::Random, false, false, BoxPick::Fixed, 103, false, Status::DefaultUnlit,
		SOLID, 0, false, 1, {{kAnyKind, 4, 4, 0.4f, 0.05f, 0, {Square(760, 0, 120)}}}},
	{{SCENERY_ITEM_LAWNSCENERY5, "AddLawnScenery5", SCENERY_ANY_LEVEL_KIND, nullptr, 0, nullptr},
		false, Height::Floor, Turn::Random, false, false, BoxPick::Fixed, 101, false, Status::DefaultUnlit,
		SOLID, 0, false, 1, {{kAnyKind, 4, 5, 0.15f, 0, 0, {Square(600, 0, 40)}}}},
	{{SCENERY_ITEM_GLOBALSCENERY4, "AddGlobalScenery4", SCENERY_ANY_LEVEL_KIND, nullptr, 0, nullptr},
		false, Height::FloorSunken, Turn::None, false, false, BoxPick::Fixed, 104, false, Status::Default,
		COLLTYPE_IMPASSABLE | CAMERA | SOLID, 0, false, 2,
		{{LEVEL_KIND_POND, 2, 4, 1.5f, 0, 0, {Square(1100, 0, 350)}},
			{kAnyKind, 2, 4, 0.7f, 0, 0, {Square(500, 0, 170)}}}},
	{{SCENERY_ITEM_TREE, "AddTree", kForest, "AddTree: not on this level, Bud", 0, nullptr},
		false, Height::Floor, Turn::None, false, true, BoxPick::Fixed, 200, false, Status::Default,
		SOLID, 0, true, 1, {{kAnyKind, 0, 1, 20.0f, 0, 0, {kTreeBoxes}}}},
	{{SCENERY_ITEM_CATTAIL, "AddCatTail", kPond, "AddCatTail: not on this level!", 0, nullptr},
		false, Height::Floor, Turn::Random, false, false, BoxPick::Fixed, 215, false, Status::UnlitOnly,
		SOLID, 0, false, 1, {{kAnyKind, 0, 0, 0.15f, 0.1f, 0, {Square(300, 0, 20)}}}},
	{{SCENERY_ITEM_DUCKWEED, "AddDuckWeed", kPond, "AddDuckWeed: not on this level!", 0, nullptr},
		false, Height::Floor, Turn::Random, false, false, BoxPick::Fixed, 213, false, Status::UnlitOnly,
		SOLID, 0, false, 1, {{kAnyKind, 0, 1, 0.15f, 0.1f, 0, {Square(1000, 0, 20)}}}},
	{{SCENERY_ITEM_LILYFLOWER, "AddLilyFlower", kPond, "AddLilyFlower: not on this level!", 0, nullptr},
		false, Height::WaterLevel, Turn::Random, false, false, BoxPick::Fixed, 300, false, Status::UnlitOnly,
		SOLID | CAMERA, 0, false, 1, {{kAnyKind, 0, 2, 3.0f, 0.5f, 0, {Square(100, -100, 150)}}}},
	{{SCENERY_ITEM_LILYPAD, "AddLilyPad", kPond, "AddLilyPad: not on this level!", 0, nullptr},
		false, Height::WaterLevel, Turn::Random, false, false, BoxPick::Fixed, 211, false, Status::UnlitOnly,
		COLLTYPE_NOSNAPBACK | COLLTYPE_IMPASSABLE | CAMERA | COLLTYPE_SHADOWREST | SOLID, 0, false, 1,
		{{kAnyKind, 0, 3, 2.5f, 0, 0, {Square(15, -900, 400)}}}},
	{{SCENERY_ITEM_PONDGRASS, "AddPondGrass", kPond, "AddPondGrass: not on this level!", 3,
		 "AddPondGrass:parm[0] out of range!"},
		true, Height::Floor, Turn::Random, false, false, BoxPick::Fixed, 210, false, Status::UnlitOnly,
		SOLID, 0, false, 1, {{kAnyKind, 0, 4, 0.25f, 0.1f, 0, {Square(1000, 0, 20)}}}},
	{{SCENERY_ITEM_REED, "AddReed", kPond, "AddReed: not on this level!", 2, "AddReed:parm[0] out of range!"},
		true, Height::Floor, Turn::Random, false, false, BoxPick::Parm0Odd, 200, false, Status::UnlitOnly,
		SOLID, 0, false, 1, {{kAnyKind, 0, 7, 0.4f, 0, 0, {Square(1000, 0, 35), Square(1000, 0, 90)}}}},
	{{SCENERY_ITEM_DOCK, "AddDock", kPond, "AddDock: not on this level!", 0, nullptr},
		false, Height::WaterLevel, Turn::QuarterParm0, false, false, BoxPick::TurnOdd, 300, false, Status::Default,
		CAMERA | COLLTYPE_SHADOWREST | SOLID, 0, false, 1,
		{{kAnyKind, 0, 10, 1.0f, 0, 0,
			{OneBox(35, -200, -127, 127, 215, -215), OneBox(35, -200, -215, 215, 127, -127)}}}},
	{{SCENERY_ITEM_THORN, "AddThorn", kForest, "AddThorn: not on this level!", 2, nullptr},
		true, Height::Floor, Turn::Thorn, false, true, BoxPick::Parm0NonZero, 150, false, Status::None,
		COLLTYPE_HURTSPLAYER | SOLID | CAMERA, 0.1f, false, 1,
		{{kAnyKind, 0, 8, 2.2f, 0, 0, {kThornStraightBoxes, kThornBranchedBoxes}}}},
	{{SCENERY_ITEM_FAUCET, "AddFaucet", kLawn, "AddFaucet: not on this level!", 0, nullptr},
		false, Height::Floor, Turn::QuarterParm0, false, false, BoxPick::Fixed, 333, false, Status::Default,
		SOLID | CAMERA, 0, false, 1, {{kAnyKind, 0, 11, 1.0f, 0, 0, {Square(600, 0, 110)}}}},
	{{SCENERY_ITEM_WOODPOST, "AddWoodPost", kForest, "AddWoodPost: not on this level!", 0, nullptr},
		false, Height::FloorSunken, Turn::None, false, false, BoxPick::Fixed, 70, false, Status::Default,
		COLLTYPE_IMPASSABLE | SOLID, 0, false, 1, {{kAnyKind, 0, 12, 10.0f, 0, 0, {Square(5000, -300, 550)}}}},
};
// clang-format on

const SceneryRoutine& RoutineFor(SceneryItemType type)
{
	for (const SceneryRoutine& r : kSceneryRoutines)
		if (r.rule.itemType == type)
			return r;
	ShowFatalAlert("Assertion failed! %s:%d: %s", __func__, __LINE__, "no scenery routine for this item type");
}

const SceneryLook& LookFor(const SceneryRoutine& r)
{
	for (int i = 0; i < r.numLooks; i++)
		if (r.looks[i].levelKind == gLevelKind || r.looks[i].levelKind == kAnyKind)
			return r.looks[i];
	ShowFatalAlert("Assertion failed! %s:%d: %s", __func__, __LINE__, "no scenery model for this level kind");
}

void SetBoxList(ObjNode* node, const BoxList& list, int quarters)
{
	Items::SetTurnedBoxes(node, list.boxes, list.count, quarters);
}

uint32_t StatusBitsFor(Status status)
{
	switch (status) {
	case Status::Default: return gDistanceFadeStatusBits;
	case Status::DefaultUnlit: return gDistanceFadeStatusBits | STATUS_BIT_UNLIT;
	case Status::UnlitOnly: return STATUS_BIT_UNLIT;
	case Status::None: return 0;
	}
	return 0;
}

float HeightFor(Height rule, float x, float z)
{
	if (rule == Height::WaterLevel)
		return 0;
	float y = TerrainHeightAt(x, z, TERRAIN_LAYER_FLOOR);
	if (rule == Height::FloorSteep && gLastTerrainNormal[TERRAIN_LAYER_FLOOR].y < kSteepNormalY)
		y -= kSteepDrop;
	else if (rule == Height::FloorSunken)
		y -= kSunkenBase;
	return y;
}

// The number of quarter turns (for Turn rules that have one) and the y rotation.
float RotationFor(const SceneryRoutine& r, const TerrainItemEntry& item, float x, int* quarters)
{
	*quarters = 0;
	switch (r.turn) {
	case Turn::None: return 0;
	case Turn::Random: return RandomUnitFloat() * 2.0f * kPi;
	case Turn::RockSine: return std::sin(x) * 2.0f * kPi;
	case Turn::QuarterParm0: *quarters = item.parm[0]; break;
	case Turn::Thorn: *quarters = (item.parm[3] & 1) ? int(RandomU32() & 3) : item.parm[1]; break;
	}
	return float(*quarters) * (kPi / 2);
}

bool MakeSceneryObject(SceneryItemType type, TerrainItemEntry* item, int worldX, int worldZ)
{
	const SceneryRoutine& r = RoutineFor(type);
	const float x = float(worldX), z = float(worldZ);
	if (!(r.rule.levelKindMask & KindBit(gLevelKind)))
		ShowFatalAlert("%s", r.rule.wrongLevelText);
	const int parm0 = item->parm[0];
	if (r.rule.parm0Text && parm0 >= r.rule.parm0Limit)
		ShowFatalAlert("%s", r.rule.parm0Text);

	const SceneryLook& look = LookFor(r);
	int quarters = 0;
	const float rot = RotationFor(r, *item, x, &quarters);
	const float scale = look.scale + (look.scaleRandom != 0 ? look.scaleRandom * RandomUnitFloat() : 0.0f);

	NewObjectParams& def = gNewObjectDefinition;
	def.ModelGroup = look.group;
	def.ModelType = uint8_t(look.typeBase + (r.typeAddsParm0 ? parm0 : 0));
	def.Coord = Point3D{x, HeightFor(r.height, x, z), z};
	def.Flags = StatusBitsFor(r.status);
	def.Slot = uint16_t(r.sortKey + (r.sortKeyAddsParm0 ? parm0 : 0));
	def.MoveCall = r.stays ? nullptr : MoveStationaryObject;
	def.Rot = rot;
	def.Scale = scale;
	def.DrawOrder = 0;
	ObjNode* node = MakeNewDisplayGroupObject(&def);
	if (!node)
		return false;

	node->MapItem = item;
	node->CollisionType = r.collisionType;
	node->CollisionSides = SIDE_ALL;
	node->Damage = r.damage;

	bool second = false;
	switch (r.boxPick) {
	case BoxPick::Fixed: break;
	case BoxPick::Parm0Odd: second = parm0 & 1; break;
	case BoxPick::Parm0NonZero: second = parm0 != 0; break;
	case BoxPick::TurnOdd: second = quarters & 1; break;
	}
	if (!second)
		node->CollisionType |= look.extraTypeFirstBoxes;
	const BoxList& boxes = look.boxes[second ? 1 : 0];
	if (r.boxesTurnWithModel) {
		SetBoxList(node, boxes, quarters);
	} else {
		const LocalBox& b = boxes.boxes[0];
		const float k = r.boxesScaleWithModel ? scale : 1.0f;
		SetObjectBoxExtents(node, b.top * k, b.bottom * k, b.left * k, b.right * k, b.front * k, b.back * k);
	}
	return true;
}

}  // namespace

const SceneryItemRule* FindSceneryItemRule(int itemType)
{
	for (const SceneryRoutine& r : kSceneryRoutines)
		if (r.rule.itemType == itemType)
			return &r.rule;
	return nullptr;
}

bool AddRock(TerrainItemEntry* itemPtr, int x, int z) { return MakeSceneryObject(SCENERY_ITEM_ROCK, itemPtr, x, z); }
bool AddClover(TerrainItemEntry* itemPtr, int x, int z) { return MakeSceneryObject(SCENERY_ITEM_CLOVER, itemPtr, x, z); }
bool AddGrass(TerrainItemEntry* itemPtr, int x, int z) { return MakeSceneryObject(SCENERY_ITEM_GRASS, itemPtr, x, z); }
bool AddLawnScenery2(TerrainItemEntry* itemPtr, int x, int z) { return MakeSceneryObject(SCENERY_ITEM_LAWNSCENERY2, itemPtr, x, z); }
bool AddLawnScenery3(TerrainItemEntry* itemPtr, int x, int z) { return MakeSceneryObject(SCENERY_ITEM_LAWNSCENERY3, itemPtr, x, z); }
bool AddLawnScenery4(TerrainItemEntry* itemPtr, int x, int z) { return MakeSceneryObject(SCENERY_ITEM_LAWNSCENERY4, itemPtr, x, z); }
bool AddLawnScenery5(TerrainItemEntry* itemPtr, int x, int z) { return MakeSceneryObject(SCENERY_ITEM_LAWNSCENERY5, itemPtr, x, z); }
bool AddGlobalScenery4(TerrainItemEntry* itemPtr, int x, int z) { return MakeSceneryObject(SCENERY_ITEM_GLOBALSCENERY4, itemPtr, x, z); }
bool AddTree(TerrainItemEntry* itemPtr, int x, int z) { return MakeSceneryObject(SCENERY_ITEM_TREE, itemPtr, x, z); }
bool AddCatTail(TerrainItemEntry* itemPtr, int x, int z) { return MakeSceneryObject(SCENERY_ITEM_CATTAIL, itemPtr, x, z); }
bool AddDuckWeed(TerrainItemEntry* itemPtr, int x, int z) { return MakeSceneryObject(SCENERY_ITEM_DUCKWEED, itemPtr, x, z); }
bool AddLilyFlower(TerrainItemEntry* itemPtr, int x, int z) { return MakeSceneryObject(SCENERY_ITEM_LILYFLOWER, itemPtr, x, z); }
bool AddLilyPad(TerrainItemEntry* itemPtr, int x, int z) { return MakeSceneryObject(SCENERY_ITEM_LILYPAD, itemPtr, x, z); }
bool AddPondGrass(TerrainItemEntry* itemPtr, int x, int z) { return MakeSceneryObject(SCENERY_ITEM_PONDGRASS, itemPtr, x, z); }
bool AddReed(TerrainItemEntry* itemPtr, int x, int z) { return MakeSceneryObject(SCENERY_ITEM_REED, itemPtr, x, z); }
bool AddDock(TerrainItemEntry* itemPtr, int x, int z) { return MakeSceneryObject(SCENERY_ITEM_DOCK, itemPtr, x, z); }
bool AddThorn(TerrainItemEntry* itemPtr, int x, int z) { return MakeSceneryObject(SCENERY_ITEM_THORN, itemPtr, x, z); }
bool AddFaucet(TerrainItemEntry* itemPtr, int x, int z) { return MakeSceneryObject(SCENERY_ITEM_FAUCET, itemPtr, x, z); }
bool AddWoodPost(TerrainItemEntry* itemPtr, int x, int z) { return MakeSceneryObject(SCENERY_ITEM_WOODPOST, itemPtr, x, z); }
