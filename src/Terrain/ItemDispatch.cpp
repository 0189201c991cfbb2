// The map item dispatch table: item type → the routine that makes its object.
#include "Terrain/ItemDispatch.h"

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
	DeclineUnwrittenItem,    // 1  AddLadyBugBonus
	DeclineUnwrittenItem,    // 2  AddPowerupContainer
	DeclineUnwrittenItem,    // 3  AddBoxerFly
	DeclineUnwrittenItem,    // 4  AddRock
	DeclineUnwrittenItem,    // 5  AddClover
	DeclineUnwrittenItem,    // 6  AddGrass
	DeclineUnwrittenItem,    // 7  AddLawnScenery2
	nullptr,                 // 8  nothing
	DeclineUnwrittenItem,    // 9  AddAnt
	DeclineUnwrittenItem,    // 10 AddLawnScenery5
	DeclineUnwrittenItem,    // 11 AddLawnScenery3
	DeclineUnwrittenItem,    // 12 AddLawnScenery4
	DeclineUnwrittenItem,    // 13 AddGlobalScenery4
	DeclineUnwrittenItem,    // 14 AddWaterPatch
	DeclineUnwrittenItem,    // 15 AddWingedFireAnt
	DeclineUnwrittenItem,    // 16 AddWaterBug
	DeclineUnwrittenItem,    // 17 AddTree
	DeclineUnwrittenItem,    // 18 AddDragonFly
	DeclineUnwrittenItem,    // 19 AddCatTail
	DeclineUnwrittenItem,    // 20 AddDuckWeed
	DeclineUnwrittenItem,    // 21 AddLilyFlower
	DeclineUnwrittenItem,    // 22 AddLilyPad
	DeclineUnwrittenItem,    // 23 AddPondGrass
	DeclineUnwrittenItem,    // 24 AddReed
	DeclineUnwrittenItem,    // 25 AddPondFish
	DeclineUnwrittenItem,    // 26 AddHoneycombPlatform
	DeclineUnwrittenItem,    // 27 AddLiquidPatch, liquid kind 1
	DeclineUnwrittenItem,    // 28 AddFirecracker
	DeclineUnwrittenItem,    // 29 AddDetonator
	DeclineUnwrittenItem,    // 30 AddHiveDoor
	DeclineUnwrittenItem,    // 31 AddMosquito
	DeclineUnwrittenItem,    // 32 AddCheckpoint
	DeclineUnwrittenItem,    // 33 AddLawnDoor
	DeclineUnwrittenItem,    // 34 AddDock
	nullptr,                 // 35 nothing
	DeclineUnwrittenItem,    // 36 AddSpider
	nullptr,                 // 37 nothing
	DeclineUnwrittenItem,    // 38 AddFireFly
	DeclineUnwrittenItem,    // 39 AddLevelExit
	DeclineUnwrittenItem,    // 40 AddRootSwing
	DeclineUnwrittenItem,    // 41 AddThorn
	nullptr,                 // 42 firefly drop point: no object
	DeclineUnwrittenItem,    // 43 AddFlameJet
	DeclineUnwrittenItem,    // 44 AddWaterValve
	DeclineUnwrittenItem,    // 45 AddHoneyTube
	DeclineUnwrittenItem,    // 46 AddLarva
	DeclineUnwrittenItem,    // 47 AddFlyingBee
	DeclineUnwrittenItem,    // 48 AddWorkerBee
	DeclineUnwrittenItem,    // 49 AddQueenBee
	MarkItemPresent,         // 50 no object, but present
	DeclineUnwrittenItem,    // 51 AddStump
	DeclineUnwrittenItem,    // 52 AddRollingBoulder
	DeclineUnwrittenItem,    // 53 AddRoach
	DeclineUnwrittenItem,    // 54 AddSkippy
	DeclineUnwrittenItem,    // 55 AddLiquidPatch, liquid kind 2
	DeclineUnwrittenItem,    // 56 AddLiquidPatch, liquid kind 3
	DeclineUnwrittenItem,    // 57 AddVerticalLeakyPipe
	DeclineUnwrittenItem,    // 58 AddHorizontalLeakyPipe
	DeclineUnwrittenItem,    // 59 AddAntKing
	DeclineUnwrittenItem,    // 60 AddFaucet
	DeclineUnwrittenItem,    // 61 AddWoodPost
	DeclineUnwrittenItem,    // 62 AddFloorSpike
	DeclineUnwrittenItem,    // 63 AddKingWaterPipe
};
