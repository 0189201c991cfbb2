// The map item list: the per-supertile-column lookup table over the x-sorted items, the start coordinate,
// and the item window — items get their objects as the terrain window's strips reach them and lose them
// when the objects leave the active area.
//
// Invariants after BuildTerrainItemList with n > 0 items:
// - gTerrainItemLookupTableX has gMapSupertilesWide entries, each pointing into gMapItemList;
//   entry c is the first indexed item whose x ÷ 160 ≥ c, or the last indexed item when none is.
// - Every item's column x ÷ 160 is below gMapSupertilesWide (a wider item stops the load).
// While a level runs:
// - An item's ITEM_FLAGS_INUSE is set exactly while it counts as present: from its Add routine reporting
//   true until the object holding it in MapItem is deleted. ITEM_FLAGS_TRIGGERED is never cleared here.
#pragma once

#include "Terrain/Terrain.h"

struct ObjNode;

extern TerrainItemEntry** gTerrainItemLookupTableX;   // gMapSupertilesWide pointers; null when not built

// Builds the lookup table for the loaded item list and finds the start coordinate.
void BuildTerrainItemList();

// Frees the lookup table (the item list itself belongs to the playfield data).
void DisposeTerrainItemList();

// The supertile column of an item: its map x ÷ 160.
inline int TerrainItemColumn(const TerrainItemEntry& item)
{
	return int(item.x) / TILE_WORLD_SIZE;
}

// Offers the items of supertile rows rowTop … rowBottom and columns colLeft … colRight (inclusive) to their
// Add routines. The walk starts at the lookup entry of colLeft and stops at the first item outside the
// columns; items outside the rows or already present are passed over.
void AddItemsInCellRange(int rowTop, int rowBottom, int colLeft, int colRight);

// True when the node's x, z lies outside gItemActiveArea. Item objects delete themselves when it is.
bool ItemLeftActiveArea(const ObjNode* node);
// The same with a margin that widens the area along x and narrows it along z (both sides each).
bool ItemLeftActiveAreaMargin(const ObjNode* node, float margin);
bool PointOutsideActiveArea(float x, float z);
bool PointOutsideActiveAreaMargin(float x, float z, float margin);

// Puts the item window's part of object deletion (clearing the item's in-use bit) and the stationary
// objects' range test into the object system's hooks. Called once at start-up.
void InstallTerrainItemHooks();
