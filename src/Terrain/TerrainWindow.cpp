// The supertile window: W × W supertiles (W = 2 × gSuperTileRadius) with their top-left corner at
// (gViewSupertileRow, gViewSupertileCol), kept built around the camera's look-ahead point and moved by at
// most one row and one column per frame (a farther jump of that point is caught up over the next frames).
// Each step releases the strip that falls out before it builds the one that comes in, and offers the map
// items of the strip just beyond.
//
// Invariant: a cell of gSupertileCellGrid holds a slot exactly when it lies inside the map and inside the
// window; cells outside the map are never touched.
#include "Terrain/SuperTiles.h"

#include "QD3D/View.h"
#include "System/GameFlow.h"
#include "Player/Player.h"
#include "Terrain/Fences.h"
#include "Terrain/Splines.h"
#include "Terrain/TerrainItems.h"
#include "Objects/ObjectNodes.h"
#include "QD3D/MeshEffects.h"
#include "QD3D/ModelGroups.h"
#include "QD3D/Renderer.h"
#include "System/DebugOverlay.h"

#include <algorithm>

int gViewSupertileRow = 0;
int gViewSupertileCol = 0;
ItemActiveArea gItemActiveArea = {0, 0, 0, 0};
bool gDisableDrawDelay = false;
TerrainWindowHooks gTerrainWindowHooks = {AddItemsInCellRange, PrimeSplines, PrimeFences};

namespace {

constexpr float kLookAhead = 500.0f;
constexpr float kToSupertiles = 0.00125f;

int WindowSize()
{
	return 2 * gSuperTileRadius;
}

bool RowInMap(int row)
{
	return row >= 0 && row < gMapSupertilesDeep;
}

bool ColInMap(int col)
{
	return col >= 0 && col < gMapSupertilesWide;
}

void ReleaseCell(int row, int col)
{
	if (!RowInMap(row) || !ColInMap(col))
		return;
	int& cell = gSupertileCellGrid[row][col];
	if (cell != EMPTY_SUPERTILE) {
		ReleaseSuperTileObject(cell);
		cell = EMPTY_SUPERTILE;
	}
}

void BuildCell(int row, int col)
{
	if (!RowInMap(row) || !ColInMap(col))
		return;
	int& cell = gSupertileCellGrid[row][col];
	if (cell == EMPTY_SUPERTILE)
		cell = BuildSuperTile(col * SUPERTILE_TILES, row * SUPERTILE_TILES);
}

// Items of one supertile row, columns first … last clamped to the map; nothing when the row is off the map.
void AddItemsInRow(int row, int first, int last)
{
	first = std::max(first, 0);
	last = std::min(last, gMapSupertilesWide - 1);
	if (RowInMap(row) && first <= last)
		gTerrainWindowHooks.addItemsInCellRange(row, row, first, last);
}

void AddItemsInColumn(int col, int first, int last)
{
	first = std::max(first, 0);
	last = std::min(last, gMapSupertilesDeep - 1);
	if (ColInMap(col) && first <= last)
		gTerrainWindowHooks.addItemsInCellRange(first, last, col, col);
}

// Up: the window's row R becomes R + 1. newCol is the column this frame's update computed.
void ScrollUp(int newCol)
{
	ResetSuperTileDrawDelayCounter();
	const int R = gViewSupertileRow, C = gViewSupertileCol, W = WindowSize();
	for (int col = C; col < C + W; col++)
		ReleaseCell(R, col);
	for (int col = C; col < C + W; col++)
		BuildCell(R + W, col);
	AddItemsInRow(R + W + 1, newCol - 1, newCol + W);
}

void ScrollDown(int newCol)
{
	ResetSuperTileDrawDelayCounter();
	const int R = gViewSupertileRow, C = gViewSupertileCol, W = WindowSize();
	for (int col = C; col < C + W; col++)
		ReleaseCell(R + W - 1, col);
	for (int col = C; col < C + W; col++)
		BuildCell(R - 1, col);
	AddItemsInRow(R - 2, newCol - 1, newCol + W);
}

// Left: the window's column C becomes C + 1; it moves the column itself.
void ScrollLeft()
{
	ResetSuperTileDrawDelayCounter();
	const int R = gViewSupertileRow, C = gViewSupertileCol, W = WindowSize();
	for (int row = R; row < R + W; row++)
		ReleaseCell(row, C);
	for (int row = R; row < R + W; row++)
		BuildCell(row, C + W);
	AddItemsInColumn(C + W + 1, R - 1, R + W);
	gViewSupertileCol++;
}

void ScrollRight()
{
	ResetSuperTileDrawDelayCounter();
	const int R = gViewSupertileRow, C = gViewSupertileCol, W = WindowSize();
	for (int row = R; row < R + W; row++)
		ReleaseCell(row, C + W - 1);
	for (int row = R; row < R + W; row++)
		BuildCell(row, C - 1);
	AddItemsInColumn(C - 2, R - 1, R + W);
}

void SetItemActiveArea()
{
	const float span = (float)(gSuperTileRadius * 2 * SUPERTILE_WORLD_SIZE);
	const float left = (float)(gViewSupertileCol * SUPERTILE_WORLD_SIZE);
	const float back = (float)(gViewSupertileRow * SUPERTILE_WORLD_SIZE);
	gItemActiveArea.left = left - ITEM_ACTIVE_AREA_MARGIN;
	gItemActiveArea.right = left + span + ITEM_ACTIVE_AREA_MARGIN;
	gItemActiveArea.back = back - ITEM_ACTIVE_AREA_MARGIN;
	gItemActiveArea.front = back + span + ITEM_ACTIVE_AREA_MARGIN;
}

int WindowIndexFor(float v)
{
	const float rangeUnits = (float)(gSuperTileRadius * SUPERTILE_WORLD_SIZE);
	return (int)((float)(int)(v - rangeUnits) * kToSupertiles);
}

}  // namespace

//============================================================================
// Window position
//============================================================================
int SupertileWindowRowFor(float z)
{
	return WindowIndexFor(z);
}

int SupertileWindowColFor(float x)
{
	return WindowIndexFor(x);
}

void ResetTerrainWindowAt(float x, float z)
{
	gViewSupertileRow = SupertileWindowRowFor(z);
	gViewSupertileCol = SupertileWindowColFor(x);
	for (auto& row : gSupertileCellGrid)
		for (int& cell : row)
			cell = EMPTY_SUPERTILE;
	ReleaseAllSuperTiles();
}

void ResetTerrainWindow()
{
	if (gPlayerNode)
		ResetTerrainWindowAt(gPlayerNode->Position.x, gPlayerNode->Position.z);
	else
		ResetTerrainWindowAt((float) gStartCoordX, (float) gStartCoordZ);
}

//============================================================================
// BuildInitialSupertiles
//============================================================================
void BuildInitialSupertiles(bool justReset)
{
	gDisableDrawDelay = true;
	if (!justReset) {
		gTerrainWindowHooks.primeSplines();
		gTerrainWindowHooks.primeFences();
	}

	const int steps = WindowSize() + 2;
	gViewSupertileCol -= steps;
	for (int i = 0; i < steps; i++) {
		ScrollLeft();
		SetItemActiveArea();
	}
}

//============================================================================
// DoMyTerrainUpdate
//============================================================================
void DoMyTerrainUpdate()
{
	const ViewSetup* view = QD3D_GetActiveView();
	if (!view)
		return;

	Vector2D look;
	NormalizeVector2D(view->cameraTo.x - view->cameraFrom.x, view->cameraTo.z - view->cameraFrom.z, &look);
	const float px = view->cameraFrom.x + kLookAhead * look.x;
	const float pz = view->cameraFrom.z + kLookAhead * look.y;

	// The window steps at most one row and one column per frame toward the supertile the look-ahead point asks
	// for. That point can jump further in one frame (a target faster than the camera passes under it and flips
	// the look direction); the window then catches up over the next frames.
	const int newRow = gViewSupertileRow + std::clamp(SupertileWindowRowFor(pz) - gViewSupertileRow, -1, 1);
	const int newCol = gViewSupertileCol + std::clamp(SupertileWindowColFor(px) - gViewSupertileCol, -1, 1);

	if (newRow == gViewSupertileRow + 1)
		ScrollUp(newCol);
	else if (newRow == gViewSupertileRow - 1)
		ScrollDown(newCol);
	gViewSupertileRow = newRow;

	if (newCol == gViewSupertileCol + 1)
		ScrollLeft();
	else if (newCol == gViewSupertileCol - 1)
		ScrollRight();
	gViewSupertileCol = newCol;

	SetItemActiveArea();
}
