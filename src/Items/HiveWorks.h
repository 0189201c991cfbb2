// The works of the hive: detonators whose plungers fire them, the hive doors they break open, honeycomb
// platforms (solid, falling and respawning, moving on splines), floor spikes and honey tubes.
//
// Invariants:
// - gDetonatorFired[n] is set only by detonator n's plunger reaching the bottom; everything gated by a
//   detonator (doors, firecrackers, containers, bees) reads that table and never the plunger itself.
// - A pushed plunger (its item's ITEM_FLAGS_TRIGGERED) is solid and never triggers again, also after the
//   detonator leaves the item area and is made again.
#pragma once

#include <cstdint>

struct ObjNode;
struct TerrainItemEntry;
struct SplineItemEntry;

// ---- Map item types of this set ----
enum HiveItemMapType : uint16_t
{
	ITEM_TYPE_HONEYCOMB_PLATFORM = 26,
	ITEM_TYPE_DETONATOR = 29,
	ITEM_TYPE_HIVE_DOOR = 30,
	ITEM_TYPE_HONEY_TUBE = 45,
	ITEM_TYPE_FLOOR_SPIKE = 62,
};

// ---- Trigger kinds of this set ----
constexpr uint8_t TRIGGER_KIND_HONEYCOMB_PLATFORM = 3;
constexpr uint8_t TRIGGER_KIND_DETONATOR = 4;

// ---- Figures shared by the routines and the tests ----
constexpr float DETONATOR_PLUNGER_UP = 10.0f;          // below the base's y
constexpr float DETONATOR_PLUNGER_DOWN = 66.0f;
constexpr float DETONATOR_PLUNGER_SPEED = 140.0f;      // per second
constexpr float HONEYCOMB_FALL_ACCEL = 120.0f;         // per second per second
constexpr float HONEYCOMB_RISE_SPEED = 50.0f;
constexpr float HONEYCOMB_DROP_BELOW_FLOOR = 200.0f;
constexpr float HONEYCOMB_SPLINE_SPEED = 90.0f;        // baked points per second
constexpr float FLOOR_SPIKE_RANGE = 150.0f;
constexpr float FLOOR_SPIKE_SPEED = 500.0f;
constexpr float FLOOR_SPIKE_REACH = 200.0f;            // above the floor at full height
constexpr float FLOOR_SPIKE_REST = 5.0f;               // below the floor at rest
constexpr float HONEY_TUBE_SCROLL_RATE = 0.6f;

// Honeycomb platform states (State).
enum HoneycombState : uint8_t
{
	HONEYCOMB_STILL = 0,
	HONEYCOMB_FALLING = 1,
	HONEYCOMB_RISING = 2,
};

// Floor spike states (State).
enum FloorSpikeState : uint8_t
{
	FLOOR_SPIKE_WAITING = 0,
	FLOOR_SPIKE_RISING = 1,
	FLOOR_SPIKE_SINKING = 2,
};

// ---- Map item routines ----
bool AddDetonator(TerrainItemEntry* itemPtr, int x, int z);
bool AddHiveDoor(TerrainItemEntry* itemPtr, int x, int z);
bool AddHoneycombPlatform(TerrainItemEntry* itemPtr, int x, int z);
bool AddFloorSpike(TerrainItemEntry* itemPtr, int x, int z);
bool AddHoneyTube(TerrainItemEntry* itemPtr, int x, int z);

// ---- Spline item routine (type 26) ----
bool PrimeMovingPlatform(int splineIndex, SplineItemEntry* item);
void MovePlatformOnSpline(ObjNode* platform);

// ---- Trigger routines ----
bool DoTrig_Detonator(ObjNode* theNode, ObjNode* whoNode, uint32_t sideBits);
bool DoTrig_HoneycombPlatform(ObjNode* theNode, ObjNode* whoNode, uint32_t sideBits);

// Once per level frame: the honey in the tubes flows (hive only).
void UpdateHoneyTubeTextureAnimation();
