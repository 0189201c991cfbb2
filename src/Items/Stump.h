// The forest's old stump with the bee nest hanging from its branch (the Hive Attack boss: shot from the
// dragonfly, it swings, sends out bees, and burns down to end the level), and the bat that dives at a
// rider who flies too high and carries the player off.
//
// Invariants:
// - At most one nest (the level's nest) and at most one bat exist; ResetStumpState forgets both at level
//   start, and the bat forgets itself when it is deleted.
// - The nest's Health only falls; it starts burning exactly once, the first time Health reaches 0, and
//   the level completes NEST_BURN_SECONDS later.
// - gCarryingBat is set only by the bat that grabbed the player and cleared by that bat once it lets go.
#pragma once

#include <cstdint>

struct ObjNode;
struct TerrainItemEntry;

constexpr int ITEM_TYPE_STUMP = 51;

constexpr float NEST_FULL_HEALTH = 1.0f;
constexpr float NEST_DAMAGE_PER_HIT = 0.02f;
constexpr float NEST_BURN_SECONDS = 6.0f;
constexpr float NEST_HIT_SWING = 0.12f;               // the swing's amplitude (radians) after a hit
constexpr int NEST_BEES_PER_HIT = 3;
constexpr float NEST_OFFSET_X = 3250.0f;              // from the stump
constexpr float NEST_OFFSET_Y = 3750.0f;

constexpr float BAT_START_ABOVE = 1400.0f;            // above the point MakeBat is given
constexpr float BAT_DIVE_SPEED = 2000.0f;
constexpr float BAT_GRAB_HEIGHT = 30.0f;              // claws at most this far above the player
constexpr float BAT_FLY_SPEED = 1500.0f;

// Map item 51 (forest only): the stump and its nest.
bool AddStump(TerrainItemEntry* itemPtr, int x, int z);

// A dragonfly shot hit the nest: 0.02 of its health, the boss bar, the swing and three bees while it
// lives; the fire when its health runs out.
void HitNest(ObjNode* nest);

// A bat diving from 1400 above the point at the player; nothing when a bat exists already.
void MakeBat(float x, float y, float z);

// The level's nest and bat, null when there is none.
ObjNode* GetLevelNest();
ObjNode* GetBat();

// Level start: no nest, no bat; and the dragonfly's hooks to the nest and the bat.
void ResetStumpState();
