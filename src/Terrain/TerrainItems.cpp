// The map item list: lookup table by supertile column and the start coordinate.
#include "Terrain/TerrainItems.h"

#include "System/Alerts.h"
#include "Toolbox/Memory.h"

using namespace Mirel;

TerrainItemEntry** gTerrainItemLookupTableX = nullptr;
int gStartCoordX = 0, gStartCoordZ = 0;
float gPlayerStartX = 0, gPlayerStartZ = 0;
uint8_t gPlayerStartRot = 0;

void DisposeTerrainItemList()
{
	if (gTerrainItemLookupTableX)
		DisposePtr(reinterpret_cast<Ptr>(gTerrainItemLookupTableX));
	gTerrainItemLookupTableX = nullptr;
}

//---------------------------------------------------------------------------------------------
// BuildTerrainItemList
//---------------------------------------------------------------------------------------------
void BuildTerrainItemList()
{
	DisposeTerrainItemList();
	gTerrainItemLookupTableX = reinterpret_cast<TerrainItemEntry**>(
		NewPtrClear(Size(sizeof(TerrainItemEntry*)) * (gMapSupertilesWide > 0 ? gMapSupertilesWide : 1)));
	GAME_ASSERT(gTerrainItemLookupTableX);

	gStartCoordX = gStartCoordZ = 0;
	gPlayerStartX = gPlayerStartZ = 0;
	gPlayerStartRot = 0;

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
		if (col < prevCol)
		{
			ShowAlert("Error! ObjectList not sorted right!");
			continue;
		}
		if (col > prevCol)
		{
			for (int c = nextCol; c <= col; c++)
				gTerrainItemLookupTableX[c] = &items[i];
			prevCol = col;
			nextCol = col + 1;
		}
		lastIndexed = &items[i];
	}
	for (int c = nextCol; c < gMapSupertilesWide; c++)
		gTerrainItemLookupTableX[c] = lastIndexed;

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
