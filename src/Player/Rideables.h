// The creatures the bug rides: the dragonfly of the forest levels (flies in three dimensions, spits fire
// shots) and the water bug of the pond (paddles over the water, costs one money the first time).
//
// Invariants:
// - gRiddenDragonFly (Player/PlayerMove.h) is null or a live dragonfly with no move routine and
//   CollisionType 0; only DoTrig_DragonFly sets it and only DismountDragonFly clears it (besides the
//   level start).
// - gRiddenWaterBug is null or the water bug last boarded; while its State is 2 the rider update moves it.
// - gWakeParticleGroup is −1 or the id of the group the ridden water bug's wake goes to.
// - The player's hook slots for the rides (updateRiddenWaterBug, updateRiddenDragonFly, dismountDragonFly)
//   point here after InstallRideableHooks; gRideHooks is filled by the owner of the nest and the bats and is
//   never cleared here.
#pragma once

#include <cstdint>

struct ObjNode;
struct TerrainItemEntry;

// ---- What the dragonfly sets off in other subsystems (an empty slot does nothing) ----
struct RideHooks
{
	void (*makeBat)(float x, float y, float z);   // the rider flew too high: a bat comes for the rider
	void (*hitNest)(ObjNode* nest);               // a shot hit the forest boss's nest
};
extern RideHooks gRideHooks;

// ---- Limits and the values tests and content rely on ----
constexpr float DRAGONFLY_MAX_SPEED = 900.0f;
constexpr float DRAGONFLY_MAX_PITCH = 0.6f;
constexpr float DRAGONFLY_FLOOR_CLEARANCE = 80.0f;
constexpr float DRAGONFLY_SHOT_LIFE = 1.8f;            // seconds
constexpr float DRAGONFLY_SHOT_SPEED = 3870.0002f;
constexpr float DRAGONFLY_BAT_HEIGHT_LEVEL3 = 5000.0f;   // absolute y on the forest level
constexpr float DRAGONFLY_BAT_HEIGHT_LEVEL4 = 4000.0f;   // above the floor on Hive Attack
constexpr int NEST_MODEL_GROUP = 0;                    // the forest boss's nest among the level's models
constexpr int NEST_MODEL_TYPE = 7;
constexpr float WATERBUG_MAX_SPEED = 1200.0f;
constexpr float WATERBUG_FLOAT_Y = 90.0f;
constexpr float NO_MONEY_SIGN_SECONDS = 2.0f;

// ---- Level state ----
extern int32_t gWakeParticleGroup;   // −1: none
extern float gWakeTimer;             // seconds since the last wake particle

// Puts the ride routines into the player's hook slots and forgets the wake (level start).
void InstallRideableHooks();

// ---- Map items ----
bool AddDragonFly(TerrainItemEntry* item, int x, int z);
bool AddWaterBug(TerrainItemEntry* item, int x, int z);

// ---- Triggers (always block like a solid; mount the bug when it lands on top) ----
bool DoTrig_DragonFly(ObjNode* creature, ObjNode* mover, uint32_t sideBits);
bool DoTrig_WaterBug(ObjNode* creature, ObjNode* mover, uint32_t sideBits);

// ---- Rider updates (the player's ride behaviours, once per frame) ----
void UpdateRiddenDragonFly(ObjNode* dragonFly, ObjNode* rider);
void UpdateRiddenWaterBug(ObjNode* waterBug, ObjNode* rider);
// The ridden dragonfly flies on alone (the rider jumped or bumped into something).
void DismountDragonFly();

// ---- Move routines ----
void MoveDragonFly(ObjNode* dragonFly);
void MoveWaterBug(ObjNode* waterBug);
void MoveDragonFlyShot(ObjNode* shot);
void MoveNoMoneySign(ObjNode* sign);

// ---- The dragonfly's fire ----
// A shot from the dragonfly's mouth along its velocity; null when no object could be made.
ObjNode* FireDragonFlyShot(ObjNode* dragonFly);
// The shot's blast (sound and sparks) and its deletion.
void ExplodeDragonFlyShot(ObjNode* shot);

// ---- Steering ----
struct DragonFlySteer
{
	float turn;    // subtracted from the heading
	float climb;   // subtracted from the pitch
};
// The turn and climb for one frame from the steering input (sx, sy), whether steering keys are held, the
// steering preference (0 normal, 1 invert Y, 2 invert X, 3 invert both) and the frame step.
DragonFlySteer DragonFlySteering(float sx, float sy, bool keysHeld, int preference, float dt);
