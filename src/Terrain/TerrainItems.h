// The map item list: the per-supertile-column lookup table over the x-sorted items and the start coordinate.
//
// Invariants after BuildTerrainItemList with n > 0 items:
// - gTerrainItemLookupTableX has gMapSupertilesWide entries, each pointing into gMapItemList;
//   entry c is the first indexed item whose x ÷ 160 ≥ c, or the last indexed item when none is.
// - Every item's column x ÷ 160 is below gMapSupertilesWide (a wider item stops the load).
#pragma once

#include "Terrain/Terrain.h"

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
