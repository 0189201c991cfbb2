// The map item dispatch: one Add routine per item type, which makes the item's object when the terrain
// window reaches it.
//
// Invariants:
// - gTerrainItemAddRoutines has exactly MAX_MAP_ITEM_TYPE + 1 entries, indexed by item type.
// - A null entry means the type never has an object of its own (start point, markers): the item is left
//   without one and is offered again on every scan of its strip.
// - A routine returns true when the item now counts as present (normally: it made an object and stored
//   the item in the object's MapItem); false declines, and the item is offered again on the next scan.
#pragma once

#include "Terrain/Terrain.h"

// item: the entry in gMapItemList; x, z: its world coordinates (map coordinates × ITEM_COORD_SCALE).
using TerrainItemAddRoutine = bool (*)(TerrainItemEntry* item, int x, int z);

constexpr int NUM_MAP_ITEM_TYPES = MAX_MAP_ITEM_TYPE + 1;

// Mutable so that tests can put observers in single slots; the game never changes it.
extern TerrainItemAddRoutine gTerrainItemAddRoutines[NUM_MAP_ITEM_TYPES];

// The routine of types whose maker is not in the game yet: declines, so the item stays without an
// object (and is offered again on each scan) until its routine arrives.
bool DeclineUnwrittenItem(TerrainItemEntry* item, int x, int z);

// Type 50: nothing to make, but the item counts as present and is never offered again.
bool MarkItemPresent(TerrainItemEntry* item, int x, int z);
