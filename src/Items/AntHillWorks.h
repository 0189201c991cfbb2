// The ant hill's water works: valves the player opens, the flame jets a valve's water puts out, leaking
// pipes (some start leaking when their valve opens) and the roots hanging from the ceiling that a jumping
// bug grabs to swing across a gap.
//
// Invariants:
// - gValveOpened[n] only goes from 0 to 1 during a level; an opened valve's item keeps ITEM_FLAGS_TRIGGERED,
//   so a valve that leaves the area and comes back is solid with its handle turned.
// - A flame jet burns exactly FLAME_JET_AFTERBURN seconds after it first sees its valve open, then clears
//   its MapItem (it never comes back in this level) and deletes itself.
// - The root swings' phases are in [0, 1) and all swings of one sync group show the same pose.
#pragma once

#include <cstdint>

struct ObjNode;
struct TerrainItemEntry;

enum AntHillItemMapType : uint16_t
{
	ITEM_TYPE_ROOT_SWING = 40,
	ITEM_TYPE_FLAME_JET = 43,
	ITEM_TYPE_WATER_VALVE = 44,
	ITEM_TYPE_VERTICAL_LEAKY_PIPE = 57,
	ITEM_TYPE_HORIZONTAL_LEAKY_PIPE = 58,
};

constexpr uint8_t TRIGGER_KIND_WATER_VALVE = 10;

constexpr float FLAME_JET_AFTERBURN = 3.0f;           // seconds a jet burns on once its valve is open
constexpr float FLAME_JET_EMIT_INTERVAL = 0.06f;      // seconds between two sprays
constexpr int FLAME_JET_DEFAULT_TILES = 3;
constexpr float ROOT_SWING_PHASE_RATE = 0.45f;        // phase per second
constexpr float ROOT_SWING_REGRAB_DELAY = 0.5f;       // a swing lets go of the bug for this long after a jump off
constexpr int ROOT_SWING_FIRST_GRAB_JOINT = 2;
constexpr int ROOT_SWING_LAST_GRAB_JOINT = 6;

// Flame-jet directions (parm[2]).
enum FlameJetDirection : uint8_t
{
	FLAME_JET_ALONG_X = 0,
	FLAME_JET_ALONG_Z = 1,
	FLAME_JET_DIAGONAL = 2,
};

// ---- Map item routines ----
bool AddWaterValve(TerrainItemEntry* itemPtr, int x, int z);
bool AddFlameJet(TerrainItemEntry* itemPtr, int x, int z);
bool AddVerticalLeakyPipe(TerrainItemEntry* itemPtr, int x, int z);
bool AddHorizontalLeakyPipe(TerrainItemEntry* itemPtr, int x, int z);
bool AddRootSwing(TerrainItemEntry* itemPtr, int x, int z);

// ---- Trigger routine (kind 10): opens the valve; always blocks ----
bool DoTrig_WaterValve(ObjNode* theNode, ObjNode* whoNode, uint32_t sideBits);

// Once per level frame: the four swing phases advance and wrap (ant hill only).
void UpdateRootSwingPhases();

// Whether a leaky pipe object is leaking now (tests and traces).
bool LeakyPipeIsLeaking(const ObjNode* pipe);
