// The trigger table by trigger kind; each level item that acts as a trigger puts its DoTrig_ routine in
// its slot.
#include "Items/Triggers.h"

#include "Enemies/Enemies.h"
#include "Items/AntHillWorks.h"
#include "Items/HiveWorks.h"
#include "Items/Items.h"
#include "Player/Rideables.h"
#include "Items/KingWaterPipe.h"

TriggerRoutine gTriggerTable[NUM_TRIGGER_KINDS] = {
	DoTrig_PowerupContainer, // 0  power-up container
	DoTrig_WaterBug,         // 1  rideable water bug
	DoTrig_DragonFly,        // 2  rideable dragonfly
	DoTrig_HoneycombPlatform, // 3  falling honeycomb platform
	DoTrig_Detonator,        // 4  detonator plunger
	DoTrig_Checkpoint,       // 5  checkpoint flag
	DoTrig_LawnDoor,         // 6  lawn door
	DoTrig_SpiderWeb,        // 7  spider's web ball
	DoTrig_LevelExit,        // 8  level exit
	DoTrig_Powerup,          // 9  power-up
	DoTrig_WaterValve,       // 10 water valve
	DoTrig_KingWaterPipe,    // 11 king water pipe
	DoTrig_LadyBugCage,      // 12 lady bug cage
};
