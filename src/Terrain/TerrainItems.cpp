// The map item list: lookup table by supertile column, the start coordinate and the item window.
#include "Terrain/TerrainItems.h"

#include "Objects/ObjectNodes.h"
#include "System/Alerts.h"
#include "System/Trace.h"
#include "Terrain/ItemDispatch.h"
#include "Terrain/SuperTiles.h"
#include "Toolbox/Memory.h"

using namespace Mirel;

// Each entry points to the first item of the list's run for that column, or to a later item when
// the column has none.
TerrainItemEntry** gTerrainItemLookupTableX = nullptr;
int gStartCoordX = 0, gStartCoordZ = 0;
float gPlayerStartX = 0, gPlayerStartZ = 0;
uint8_t gPlayerStartRot = 0;

void DisposeTerrainItemList()
{
	if (gTerrainItemLookupTableX)
		DisposePtr(reinterpret_cast<Ptr>(gTerrainItemLookupTableX));
	// Nulled after freeing so that the guard in AddItemsInCellRange sees no table and a second
	// dispose frees nothing.
	gTerrainItemLookupTableX = nullptr;
}

//---------------------------------------------------------------------------------------------
// BuildTerrainItemList
//---------------------------------------------------------------------------------------------
void BuildTerrainItemList()
{
	// Frees the previous level's table before allocating the new one.
	DisposeTerrainItemList();
	// At least one entry, so a zero or negative map width still gets a table; entries start null.
	gTerrainItemLookupTableX = reinterpret_cast<TerrainItemEntry**>(
		NewPtrClear(Size(sizeof(TerrainItemEntry*)) * (gMapSupertilesWide > 0 ? gMapSupertilesWide : 1)));
	GAME_ASSERT(gTerrainItemLookupTableX);

	// Cleared first so that a list without a start item leaves 0, 0 and not the previous level's
	// start.
	gStartCoordX = gStartCoordZ = 0;
	gPlayerStartX = gPlayerStartZ = 0;
	gPlayerStartRot = 0;

	// With no items the table stays all null, and AddItemsInCellRange returns early on the same
	// test.
	if (gNumMapItems <= 0 || !gMapItemList)
		return;

	TerrainItemEntry* items = *gMapItemList;
	TerrainItemEntry* lastIndexed = &items[0];
	int prevCol = -1;
	int nextCol = 0;
	for (int i = 0; i < gNumMapItems; i++)
	{
		const int col = TerrainItemColumn(items[i]);
		if (col >= gMapSupertilesWide)
			ShowFatalAlert("Warning! Item off right side of universe!");
		// An item out of column order is left out of the table and does not become lastIndexed.
		if (col < prevCol)
		{
			ShowAlert("Error! ObjectList not sorted right!");
			continue;
		}
		// Only the first item of a new column fills entries, including skipped empty columns.
		// Columns 0, 0, 2, 3 fill entries 0→item 0, 1 and 2→item 2, 3→item 3.
		if (col > prevCol)
		{
			for (int c = nextCol; c <= col; c++)
				gTerrainItemLookupTableX[c] = &items[i];
			prevCol = col;
			nextCol = col + 1;
		}
		lastIndexed = &items[i];
	}
	// Columns past the last item's point at the last indexed item. Its x lies left of those
	// strips, so the walk there stops at once.
	for (int c = nextCol; c < gMapSupertilesWide; c++)
		gTerrainItemLookupTableX[c] = lastIndexed;

	// The first start-coordinate item wins. Its y field is the z axis, scaled from map units by
	// ITEM_COORD_SCALE.
	for (int i = 0; i < gNumMapItems; i++)
	{
		if (items[i].type != MAP_ITEM_STARTCOORD)
			continue;
		gStartCoordX = int(items[i].x) * ITEM_COORD_SCALE;
		gStartCoordZ = int(items[i].y) * ITEM_COORD_SCALE;
		gPlayerStartRot = items[i].parm[0];
		gPlayerStartX = float(gStartCoordX);
		gPlayerStartZ = float(gStartCoordZ);
		return;
	}
	ShowAlert("No Start Coord or Teleporter Item Found!");
}

//---------------------------------------------------------------------------------------------
// AddItemsInCellRange
//---------------------------------------------------------------------------------------------
void AddItemsInCellRange(int rowTop, int rowBottom, int colLeft, int colRight)
{
	if (gNumMapItems <= 0 || !gMapItemList || !gTerrainItemLookupTableX)
		return;
	GAME_ASSERT(colLeft >= 0 && colLeft < gMapSupertilesWide);

	// Item coordinates are map units: a supertile is TILE_WORLD_SIZE of them.
	const int left = colLeft * TILE_WORLD_SIZE;
	// Edges are inclusive: columns 2–3 cover x from 2·T to 4·T − 1, where T is TILE_WORLD_SIZE.
	const int right = colRight * TILE_WORLD_SIZE + (TILE_WORLD_SIZE - 1);
	const int top = rowTop * TILE_WORLD_SIZE;
	const int bottom = rowBottom * TILE_WORLD_SIZE + (TILE_WORLD_SIZE - 1);

	// The walk is bounded by the list's last item as well as by the strip.
	TerrainItemEntry* const last = &(*gMapItemList)[gNumMapItems - 1];
	for (TerrainItemEntry* item = gTerrainItemLookupTableX[colLeft]; item <= last; item++)
	{
		const int x = item->x, z = item->y;
		if (x < left || x > right)          // sorted by x: nothing further on lies in the strip
			break;
		// Items already present are skipped, so overlapping strips never make the same item twice.
		if (z < top || z > bottom || (item->flags & ITEM_FLAGS_INUSE))
			continue;
		if (item->type > MAX_MAP_ITEM_TYPE)
		{
			ShowAlert("Illegal Map Item Type! (%d)", item->type);
			continue;
		}
		const TerrainItemAddRoutine add = gTerrainItemAddRoutines[item->type];
		// A null routine or a false result leaves the bit clear, so a later strip offers the item
		// again.
		if (add && add(item, x * ITEM_COORD_SCALE, z * ITEM_COORD_SCALE))
		{
			item->flags |= ITEM_FLAGS_INUSE;
			Trace_Printf(kTrace_Items, "ITEM add %d %d %d", item->type, x, z);
		}
	}
}

//---------------------------------------------------------------------------------------------
// The active area
//---------------------------------------------------------------------------------------------
bool PointOutsideActiveArea(float x, float z)
{
	const ItemActiveArea& a = gItemActiveArea;
	// Strict comparisons: a point exactly on an edge counts as inside.
	return x < a.left || x > a.right || z < a.back || z > a.front;
}

// Lopsided on purpose: the margin moves the x limits outward and the z limits inward.
bool PointOutsideActiveAreaMargin(float x, float z, float margin)
{
	const ItemActiveArea& a = gItemActiveArea;
	// With margin 100, x must stay within left−100 … right+100 but z within back+100 … front−100.
	return x < a.left - margin || x > a.right + margin || z < a.back + margin || z > a.front - margin;
}

bool ItemLeftActiveArea(const ObjNode* node)
{
	return PointOutsideActiveArea(node->Position.x, node->Position.z);
}

bool ItemLeftActiveAreaMargin(const ObjNode* node, float margin)
{
	return PointOutsideActiveAreaMargin(node->Position.x, node->Position.z, margin);
}

//---------------------------------------------------------------------------------------------
// Object hooks
//---------------------------------------------------------------------------------------------
namespace {

// The node is being deleted: its item may be made again when a strip next covers it.
void ReleaseMapItem(ObjNode* node)
{
	TerrainItemEntry* item = node->MapItem;
	// Clearing the bit lets AddItemsInCellRange offer this item again when a strip covers its
	// position.
	item->flags &= uint16_t(~ITEM_FLAGS_INUSE);
	Trace_Printf(kTrace_Items, "ITEM remove %d %d %d", item->type, item->x, item->y);
}

bool IsMapItemOutOfRange(ObjNode* node)
{
	return ItemLeftActiveArea(node);
}

}  // namespace

void InstallTerrainItemHooks()
{
	// The object system reaches these two routines through its hook table.
	gObjectSystemHooks.releaseMapItem = ReleaseMapItem;
	gObjectSystemHooks.isMapItemOutOfRange = IsMapItemOutOfRange;
}
