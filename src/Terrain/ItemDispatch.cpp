// The map item dispatch table: item type → the routine that makes its object.
#include "Terrain/ItemDispatch.h"

#include "Enemies/Enemies.h"
#include "Items/Items.h"
#include "Items/Liquids.h"
#include "Items/Scenery.h"

bool DeclineUnwrittenItem(TerrainItemEntry*, int, int)
{
	return false;
}

bool MarkItemPresent(TerrainItemEntry*, int, int)
{
	return true;
}

// One line per type, in type order. Entries still on DeclineUnwrittenItem name the routine that will
// take their place.
TerrainItemAddRoutine gTerrainItemAddRoutines[NUM_MAP_ITEM_TYPES] = {
	nullptr,                 // 0  start coordinate: no object
	AddLadyBugBonus,         // 1
	AddPowerupContainer,     // 2
	AddBoxerFly,             // 3
	AddRock,                 // 4
	AddClover,               // 5
	AddGrass,                // 6
	AddLawnScenery2,         // 7
	nullptr,                 // 8  nothing
	AddAnt,                  // 9
	AddLawnScenery5,         // 10
	AddLawnScenery3,         // 11
	AddLawnScenery4,         // 12
	AddGlobalScenery4,       // 13
	AddWaterPatch,           // 14
	AddWingedFireAnt,        // 15
	DeclineUnwrittenItem,    // 16 AddWaterBug
	AddTree,                 // 17
	DeclineUnwrittenItem,    // 18 AddDragonFly
	AddCatTail,              // 19
	AddDuckWeed,             // 20
	AddLilyFlower,           // 21
	AddLilyPad,              // 22
	AddPondGrass,            // 23
	AddReed,                 // 24
	AddPondFish,             // 25
	DeclineUnwrittenItem,    // 26 AddHoneycombPlatform
	AddLiquidPatchKind1,     // 27 AddLiquidPatch, liquid kind 1
	AddFirecracker,          // 28
	DeclineUnwrittenItem,    // 29 AddDetonator
	DeclineUnwrittenItem,    // 30 AddHiveDoor
	AddMosquito,             // 31
	AddCheckpoint,           // 32
	AddLawnDoor,             // 33
	AddDock,                 // 34
	nullptr,                 // 35 nothing
	AddSpider,               // 36
	nullptr,                 // 37 nothing
	AddFireFly,              // 38
	AddLevelExit,            // 39
	DeclineUnwrittenItem,    // 40 AddRootSwing
	AddThorn,                // 41
	nullptr,                 // 42 firefly drop point: no object
	DeclineUnwrittenItem,    // 43 AddFlameJet
	DeclineUnwrittenItem,    // 44 AddWaterValve
	DeclineUnwrittenItem,    // 45 AddHoneyTube
	AddLarva,                // 46
	AddFlyingBee,            // 47
	AddWorkerBee,            // 48
	AddQueenBee,             // 49
	MarkItemPresent,         // 50 no object, but present
	DeclineUnwrittenItem,    // 51 AddStump
	AddRollingBoulder,       // 52
	AddRoach,                // 53
	AddSkippy,               // 54
	AddLiquidPatchKind2,     // 55 AddLiquidPatch, liquid kind 2
	AddLiquidPatchKind3,     // 56 AddLiquidPatch, liquid kind 3
	DeclineUnwrittenItem,    // 57 AddVerticalLeakyPipe
	DeclineUnwrittenItem,    // 58 AddHorizontalLeakyPipe
	DeclineUnwrittenItem,    // 59 AddAntKing
	AddFaucet,               // 60
	AddWoodPost,             // 61
	DeclineUnwrittenItem,    // 62 AddFloorSpike
	DeclineUnwrittenItem,    // 63 AddKingWaterPipe
};
