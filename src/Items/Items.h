// Level items that do something when the player touches or kicks them (containers and their power-ups,
// checkpoints, lawn and night doors, the level exit, lady-bug cages), their trigger routines, the level's
// item state and the sky (cyclorama).
//
// Invariants:
// - Every Add routine returns true only after it made its objects and stored the item in the object that
//   carries MapItem; an object whose MapItem was cleared on purpose (broken container, rescued lady bug)
//   keeps its item marked in use, so that item never comes back in this level.
// - Every DoTrig_ routine may run several times for one mover in one frame. Each takes its effect at
//   most once: the first call deletes the trigger or clears its collision type (or moves it into a state
//   that ignores later calls), and later calls only repeat the block/pass answer.
// - gCheckpointReached only grows during a level; gRestartPoint/gRestartAngle change only with it.
#pragma once

#include <cstdint>

struct ObjNode;
struct TerrainItemEntry;

// ---- Map item types of this set ----
enum ItemMapType : uint16_t
{
	ITEM_TYPE_LADYBUG_BONUS = 1,
	ITEM_TYPE_POWERUP_CONTAINER = 2,
	ITEM_TYPE_CHECKPOINT = 32,
	ITEM_TYPE_LAWN_DOOR = 33,
	ITEM_TYPE_LEVEL_EXIT = 39,
};

// ---- Trigger kinds (a trigger object's Variant) of this set ----
enum TriggerKind : uint8_t
{
	TRIGGER_KIND_CONTAINER = 0,
	TRIGGER_KIND_CHECKPOINT = 5,
	TRIGGER_KIND_LAWN_DOOR = 6,
	TRIGGER_KIND_LEVEL_EXIT = 8,
	TRIGGER_KIND_POWERUP = 9,
	TRIGGER_KIND_LADYBUG_CAGE = 12,
};

// ---- Power-up contents (a container's parm[0], kept in IntVars[0]) ----
enum PowerupContents : int32_t
{
	POWERUP_BALLTIME = 0,
	POWERUP_KEY = 1,
	POWERUP_MONEY = 2,
	POWERUP_HEALTH = 3,
	POWERUP_LIFE = 4,
	POWERUP_BUDDY = 5,
	POWERUP_COLLECTIBLE_A = 6,
	POWERUP_COLLECTIBLE_B = 7,
	POWERUP_COLLECTIBLE_C = 8,
	POWERUP_SHIELD = 9,
	POWERUP_CRITTER = 10,
	NUM_POWERUP_CONTENTS = 11,
};

// Container and power-up parameters shared by the routines and the tests.
constexpr float CONTAINER_BREAK_SPEED = 800.0f;     // the ball must be faster than this
constexpr float CAGE_BREAK_SPEED = 900.0f;
constexpr float POWERUP_SHIELD_SECONDS = 10.0f;
constexpr float POWERUP_HEALTH_GAIN = 0.5f;
constexpr float PICKED_UP_POWERUP_SECONDS = 2.0f;

// ---- Level state (reset by ResetItemState at every level start) ----
constexpr int MAX_DETONATORS = 255;
constexpr int MAX_VALVES = 255;
constexpr int NUM_ROOT_SWING_PHASES = 4;

extern uint8_t gDetonatorFired[MAX_DETONATORS];    // detonator number → it has been fired
extern uint8_t gValveOpened[MAX_VALVES];           // valve number → it has been opened
extern float gRootSwingPhase[NUM_ROOT_SWING_PHASES];
extern int16_t gCheckpointReached;                 // highest checkpoint number reached, −1 at level start
extern int32_t gSpecialItemIndex;                  // the special item of the level, −1 when none

// Whether detonator `number` has fired; numbers beyond the table (a map byte of 255) never fire.
bool DetonatorFired(int number);

// The level's item state back to its start values, and the items' hooks into the player's kick.
void ResetItemState();
// The special-item index back to −1 (level set-up, before the level art is loaded).
void ResetSpecialItemIndex();

// ---- Map item routines ----
bool AddPowerupContainer(TerrainItemEntry* itemPtr, int x, int z);
bool AddCheckpoint(TerrainItemEntry* itemPtr, int x, int z);
bool AddLawnDoor(TerrainItemEntry* itemPtr, int x, int z);
bool AddLevelExit(TerrainItemEntry* itemPtr, int x, int z);
bool AddLadyBugBonus(TerrainItemEntry* itemPtr, int x, int z);

// ---- Trigger routines (true: the trigger blocks the mover like a solid) ----
bool DoTrig_PowerupContainer(ObjNode* theNode, ObjNode* whoNode, uint32_t sideBits);
bool DoTrig_Powerup(ObjNode* theNode, ObjNode* whoNode, uint32_t sideBits);
bool DoTrig_Checkpoint(ObjNode* theNode, ObjNode* whoNode, uint32_t sideBits);
bool DoTrig_LawnDoor(ObjNode* theNode, ObjNode* whoNode, uint32_t sideBits);
bool DoTrig_LevelExit(ObjNode* theNode, ObjNode* whoNode, uint32_t sideBits);
bool DoTrig_LadyBugCage(ObjNode* theNode, ObjNode* whoNode, uint32_t sideBits);

// ---- Containers and power-ups ----
// Makes what a broken container holds (a power-up, the buddy or the critter).
void MakePowerup(ObjNode* container);
// A kicked container breaks like one hit by a fast ball.
void KickPowerupContainer(ObjNode* container);
// A kicked cage frees its lady bug like a fast ball.
void KickLadyBugCage(ObjNode* cage);

// The player's kick reached a kickable model item: dispatched by model to its kicked routine.
void KickItem(ObjNode* item);

// ---- Cyclorama (the sky of the level) ----
void CreateCyclorama();
void SubmitCyclorama();          // before the terrain, from the terrain's draw
void ForgetCycloramaObject();    // level teardown: the object list has already deleted it
ObjNode* GetCycloramaObject();

// ---- Firecrackers and their fire ----
// Hive firecrackers go off when their detonator fires; night ones when a fire particle touches them.
bool AddFirecracker(TerrainItemEntry* itemPtr, int x, int z);
void ExplodeFirecracker(ObjNode* firecracker, bool setOffByFire);
// A fire that grows from `size` and fades out, hurting the player and enemies it touches.
ObjNode* MakeFire(float x, float z, float size);

// ---- Rolling boulder (night) ----
bool AddRollingBoulder(TerrainItemEntry* itemPtr, int x, int z);
