// The map item dispatch table: item type → the routine that makes its object.
#include "Terrain/ItemDispatch.h"

#include "Enemies/AntKing.h"
#include "Enemies/Enemies.h"
#include "Items/AntHillWorks.h"
#include "Items/HiveWorks.h"
#include "Items/Items.h"
#include "Items/KingWaterPipe.h"
#include "Items/Liquids.h"
#include "Items/Scenery.h"
#include "Items/Stump.h"
#include "Player/Rideables.h"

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
	AddWaterBug,             // 16
	AddTree,                 // 17
	AddDragonFly,            // 18
	AddCatTail,              // 19
	AddDuckWeed,             // 20
	AddLilyFlower,           // 21
	AddLilyPad,              // 22
	AddPondGrass,            // 23
	AddReed,                 // 24
	AddPondFish,             // 25
	AddHoneycombPlatform,    // 26
	AddLiquidPatchKind1,     // 27 AddLiquidPatch, liquid kind 1
	AddFirecracker,          // 28
	AddDetonator,            // 29
	AddHiveDoor,             // 30
	AddMosquito,             // 31
	AddCheckpoint,           // 32
	AddLawnDoor,             // 33
	AddDock,                 // 34
	nullptr,                 // 35 nothing
	AddSpider,               // 36
	nullptr,                 // 37 nothing
	AddFireFly,              // 38
	AddLevelExit,            // 39
	AddRootSwing,            // 40
	AddThorn,                // 41
	nullptr,                 // 42 firefly drop point: no object
	AddFlameJet,             // 43
	AddWaterValve,           // 44
	AddHoneyTube,            // 45
	AddLarva,                // 46
	AddFlyingBee,            // 47
	AddWorkerBee,            // 48
	AddQueenBee,             // 49
	MarkItemPresent,         // 50 no object, but present
	AddStump,                // 51
	AddRollingBoulder,       // 52
	AddRoach,                // 53
	AddSkippy,               // 54
	AddLiquidPatchKind2,     // 55 AddLiquidPatch, liquid kind 2
	AddLiquidPatchKind3,     // 56 AddLiquidPatch, liquid kind 3
	AddVerticalLeakyPipe,    // 57
	AddHorizontalLeakyPipe,  // 58
	AddAntKing,              // 59
	AddFaucet,               // 60
	AddWoodPost,             // 61
	AddFloorSpike,           // 62
	AddKingWaterPipe,        // 63
};
