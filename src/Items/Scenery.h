// Scenery map items: still models (plants, rocks, posts, the dock, the faucet, trees, thorns), each made by
// one Add routine of the map item table from one row of a rule table, with its collision boxes, and left
// alone afterwards.
//
// Invariants:
// - Every routine first checks the level kind (a wrong kind is fatal with the routine's own text), then its
//   parm[0] range where the routine has one (fatal), and only then makes an object.
// - A made object has MapItem set to its entry, CollisionSides = all six sides, and either one box from
//   SetObjectBoxExtents or (thorn, tree) a box list in world coordinates that turns with the model.
// - Every object moves with MoveStationaryObject (it deletes itself when it leaves the item area) except
//   the tree, which has no move routine and stays for the rest of the level.
#pragma once

#include <cstdint>

struct TerrainItemEntry;

// Map item types of the scenery routines.
enum SceneryItemType : uint16_t
{
	SCENERY_ITEM_ROCK = 4,
	SCENERY_ITEM_CLOVER = 5,
	SCENERY_ITEM_GRASS = 6,
	SCENERY_ITEM_LAWNSCENERY2 = 7,
	SCENERY_ITEM_LAWNSCENERY5 = 10,
	SCENERY_ITEM_LAWNSCENERY3 = 11,
	SCENERY_ITEM_LAWNSCENERY4 = 12,
	SCENERY_ITEM_GLOBALSCENERY4 = 13,
	SCENERY_ITEM_TREE = 17,
	SCENERY_ITEM_CATTAIL = 19,
	SCENERY_ITEM_DUCKWEED = 20,
	SCENERY_ITEM_LILYFLOWER = 21,
	SCENERY_ITEM_LILYPAD = 22,
	SCENERY_ITEM_PONDGRASS = 23,
	SCENERY_ITEM_REED = 24,
	SCENERY_ITEM_DOCK = 34,
	SCENERY_ITEM_THORN = 41,
	SCENERY_ITEM_FAUCET = 60,
	SCENERY_ITEM_WOODPOST = 61,
};

constexpr int NUM_SCENERY_ROUTINES = 19;
constexpr int MAX_SCENERY_BOXES = 7;          // the tree's trunk and six branch boxes
constexpr uint8_t SCENERY_ANY_LEVEL_KIND = 0x3F;

// What a map item of a scenery type may hold, for the routines and for the data check.
struct SceneryItemRule
{
	uint16_t itemType;
	const char* routine;          // "AddClover"
	uint8_t levelKindMask;        // bit k: allowed on level kind k (the routine's own level check)
	const char* wrongLevelText;   // fatal text on any other kind; null when any kind is allowed
	uint8_t parm0Limit;           // parm[0] must be below this; 0: any value
	const char* parm0Text;        // the routine's fatal text for parm[0] out of range; null when the routine
	                              // itself does not check (the limit is then where the level's models end)
};

// The rule of a scenery item type, or null when the type is not scenery.
const SceneryItemRule* FindSceneryItemRule(int itemType);

// The map item routines (each takes the item and its world x and z; true when the item now has an object).
bool AddRock(TerrainItemEntry* itemPtr, int x, int z);
bool AddClover(TerrainItemEntry* itemPtr, int x, int z);
bool AddGrass(TerrainItemEntry* itemPtr, int x, int z);
bool AddLawnScenery2(TerrainItemEntry* itemPtr, int x, int z);
bool AddLawnScenery3(TerrainItemEntry* itemPtr, int x, int z);
bool AddLawnScenery4(TerrainItemEntry* itemPtr, int x, int z);
bool AddLawnScenery5(TerrainItemEntry* itemPtr, int x, int z);
bool AddGlobalScenery4(TerrainItemEntry* itemPtr, int x, int z);
bool AddTree(TerrainItemEntry* itemPtr, int x, int z);
bool AddCatTail(TerrainItemEntry* itemPtr, int x, int z);
bool AddDuckWeed(TerrainItemEntry* itemPtr, int x, int z);
bool AddLilyFlower(TerrainItemEntry* itemPtr, int x, int z);
bool AddLilyPad(TerrainItemEntry* itemPtr, int x, int z);
bool AddPondGrass(TerrainItemEntry* itemPtr, int x, int z);
bool AddReed(TerrainItemEntry* itemPtr, int x, int z);
bool AddDock(TerrainItemEntry* itemPtr, int x, int z);
bool AddThorn(TerrainItemEntry* itemPtr, int x, int z);
bool AddFaucet(TerrainItemEntry* itemPtr, int x, int z);
bool AddWoodPost(TerrainItemEntry* itemPtr, int x, int z);
