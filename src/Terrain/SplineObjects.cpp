// Spline objects at run time: priming the level's splines, the list of objects that follow them, their
// motion along the baked loops and their attachment to the object list as the terrain under them is built
// and released.
//
// The list is a fixed table; a freed slot is reused by the next object. Routines called from
// UpdateSplineObjects may drop or delete their own node (or others): the loop re-reads each slot.
#include "Terrain/Splines.h"

#include <cmath>

#include "Objects/ObjectNodes.h"
#include "QD3D/View.h"
#include "System/Alerts.h"
#include "System/DebugOverlay.h"
#include "System/Trace.h"
#include "Terrain/SuperTiles.h"

// Readies the level's splines and runs the objects that follow them. PrimeSplines scales the baked
// points to world units once, empties the object table and calls each item's add routine from
// gSplineItemAddRoutines. An object's place on its loop is SplinePos, a fraction from 0 to
// SPLINE_MAX_PLACEMENT, which GetCoordOnSpline turns into x and z. AddToSplineObjectList gives a
// node a table slot, and UpdateSplineObjects calls its SplineMoveFunc every frame.
// SplineObjectInView links or unlinks a node with its shadow and chained node depending on whether
// the supertile under it is built.
bool gSplinePointsInWorldUnits = false;
ObjNode* gSplineObjectList[MAX_SPLINE_OBJECTS] = {};
int gNumSplineObjects = 0;

namespace {

// Turns world x or z into a supertile row or column. For example, x = 1700 gives 1700 × 0.00125 =
// 2.125, so column 2.
constexpr float kWorldToSupertile = 0.00125f;   // 1 ÷ the supertile size in world units

const SplinePath* SplineOf(const ObjNode* node)
{
	GAME_ASSERT_MESSAGE(gSplineTable && node->SplineIndex < gSplineCount, "spline index out of range");
	return &(*gSplineTable)[node->SplineIndex];
}

bool CellIsBuilt(float x, float z)
{
	// int() truncates toward zero, so a small negative coordinate would still give row 0. That is
	// why the sign test below checks the coordinates themselves.
	const int row = int(z * kWorldToSupertile);
	const int col = int(x * kWorldToSupertile);
	if (z < 0 || x < 0 || row >= SUPERTILE_GRID_SIZE || col >= SUPERTILE_GRID_SIZE)
		return false;
	return gSupertileCellGrid[row][col] != EMPTY_SUPERTILE;
}

void TraceAttachment(const ObjNode* node, const char* what)
{
	Trace_Printf(kTrace_Splines, "SPLINE %s slot %d spline %d pos %.4f", what, node->SplineListSlot,
	             node->SplineIndex, double(node->SplinePos));
}

}  // namespace

//---------------------------------------------------------------------------------------------
// PrimeSplines
//---------------------------------------------------------------------------------------------
void PrimeSplines()
{
	// Only the points are scaled: the nubs stay in map units.
	if (!gSplinePointsInWorldUnits)
	{
		for (int i = 0; gSplineTable && i < gSplineCount; i++)
		{
			SplinePath& spline = (*gSplineTable)[i];
			if (!spline.pointList)
				continue;
			SplinePoint* points = *spline.pointList;
			for (int p = 0; p < spline.numPoints; p++)
			{
				points[p].x *= SPLINE_WORLD_SCALE;
				points[p].z *= SPLINE_WORLD_SCALE;
			}
		}
		// Set after scaling so that calling PrimeSplines again does not multiply the points a
		// second time.
		gSplinePointsInWorldUnits = true;
	}

	for (ObjNode*& slot : gSplineObjectList)
		slot = nullptr;
	gNumSplineObjects = 0;

	for (int i = 0; gSplineTable && i < gSplineCount; i++)
	{
		const int numItems = (*gSplineTable)[i].numItems;
		for (int n = 0; n < numItems; n++)
		{
			// An item keeps ITEM_FLAGS_INUSE only when its type has a routine and that routine
			// returns true. Types with a null routine stay unflagged.
			SplineItemEntry* item = &(*(*gSplineTable)[i].itemList)[n];
			GAME_ASSERT_MESSAGE(item->type <= MAX_SPLINE_ITEM_NUM, "type <= MAX_SPLINE_ITEM_NUM");
			SplineItemAddRoutine add = gSplineItemAddRoutines[item->type];
			if (add && add(i, item))
				item->flags |= ITEM_FLAGS_INUSE;
		}
	}
}

//---------------------------------------------------------------------------------------------
// Coordinates and motion
//---------------------------------------------------------------------------------------------
void GetCoordOnSpline(const SplinePath* spline, float placement, float* x, float* z)
{
	const int numPoints = spline->numPoints;
	GAME_ASSERT_MESSAGE(numPoints > 0, "spline->numPoints > 0");

	// Clamps before indexing so that no out-of-range or NaN placement can pick a point outside the
	// list.
	if (!(placement >= 0.0f))       // also catches NaN
		placement = 0.0f;
	else if (placement > SPLINE_MAX_PLACEMENT)
		placement = SPLINE_MAX_PLACEMENT;

	const float scaled = float(numPoints) * placement;
	const int index1 = int(scaled);
	// Worked example with 100 points and placement 0.255: scaled is 25.5, index1 is 25, index2 is
	// 26 and t is 0.5, the midpoint. When index1 is 99, index2 wraps to 0, so the last segment
	// closes the loop back to the first point.
	const int index2 = index1 >= numPoints - 1 ? 0 : index1 + 1;
	GAME_ASSERT_MESSAGE(index1 >= 0 && index1 < numPoints, "index1 >= 0 && index1 <= numPoints");
	GAME_ASSERT_MESSAGE(index2 >= 0 && index2 < numPoints, "index2 >= 0 && index2 <= numPoints");

	const float t = scaled - float(index1);
	const SplinePoint* points = *spline->pointList;
	*x = (1.0f - t) * points[index1].x + t * points[index2].x;
	*z = (1.0f - t) * points[index1].z + t * points[index2].z;
}

void SplineObjectCoord(const ObjNode* node, float* x, float* z)
{
	GetCoordOnSpline(SplineOf(node), node->SplinePos, x, z);
}

void AdvanceOnSpline(ObjNode* node, float speed)
{
	const SplinePath* spline = SplineOf(node);
	GAME_ASSERT_MESSAGE(spline->numPoints > 0, "spline->numPoints > 0");

	// Dividing by numPoints makes speed a rate in points per unit of time. With 200 points, speed
	// 100 and gFrameStep 0.02, the position advances by 0.01.
	float pos = node->SplinePos + speed * gFrameStep / float(spline->numPoints);
	if (pos > SPLINE_MAX_PLACEMENT)
		pos -= 1.0f;
	else if (pos < 0.0f)
		pos += 1.0f;
	// The wrap above adds or removes only one loop. This clamp catches a step larger than a whole
	// loop, and NaN.
	if (!(pos >= 0.0f))
		pos = 0.0f;
	else if (pos > SPLINE_MAX_PLACEMENT)
		pos = SPLINE_MAX_PLACEMENT;
	node->SplinePos = pos;
}

void AdvanceOnSplineZigZag(ObjNode* node, float speed)
{
	const SplinePath* spline = SplineOf(node);
	GAME_ASSERT_MESSAGE(spline->numPoints > 0, "spline->numPoints > 0");

	const float step = speed * gFrameStep / float(spline->numPoints);
	// Moves back and forth between 0 and SPLINE_MAX_PLACEMENT instead of wrapping, flipping the
	// reverse bit at each end. The negated comparisons also stop a NaN position at an end.
	if (node->StatusBits & STATUS_BIT_SPLINE_REVERSE)
	{
		node->SplinePos -= step;
		if (!(node->SplinePos > 0.0f))
		{
			node->SplinePos = 0.0f;
			node->StatusBits &= ~STATUS_BIT_SPLINE_REVERSE;
		}
	}
	else
	{
		node->SplinePos += step;
		if (!(node->SplinePos < SPLINE_MAX_PLACEMENT))
		{
			node->SplinePos = SPLINE_MAX_PLACEMENT;
			node->StatusBits |= STATUS_BIT_SPLINE_REVERSE;
		}
	}
}

//---------------------------------------------------------------------------------------------
// SplineObjectInView
//---------------------------------------------------------------------------------------------
bool SplineObjectInView(ObjNode* node)
{
	const bool built = CellIsBuilt(node->Position.x, node->Position.z);
	// The shadow and the chained node are linked and unlinked together with the main node.
	ObjNode* const group[3] = {node, node->Shadow, node->ChainedNode};
	// Read before the changes so that an attach or detach is traced only when the state actually
	// changes.
	const bool wasUnlinked = (node->StatusBits & STATUS_BIT_UNLINKED) != 0;

	if (!built)
	{
		for (ObjNode* n : group)
			if (n)
				UnlinkObject(n);        // no-op for a node already out
		if (!wasUnlinked)
			TraceAttachment(node, "detach");
		return false;
	}

	for (ObjNode* n : group)
		if (n)
			RelinkObject(n);            // no-op for a node already in
	if (wasUnlinked)
		TraceAttachment(node, "attach");
	return true;
}

//---------------------------------------------------------------------------------------------
// The spline-object list
//---------------------------------------------------------------------------------------------
void AddToSplineObjectList(ObjNode* node)
{
	int slot = 0;
	// Takes the first empty slot, so a slot freed by DropFromSplineObjectList is reused by the
	// next object.
	while (slot < MAX_SPLINE_OBJECTS && gSplineObjectList[slot])
		slot++;
	GAME_ASSERT_MESSAGE(slot < MAX_SPLINE_OBJECTS, "Too many spline objects");

	gSplineObjectList[slot] = node;
	gNumSplineObjects++;
	node->SplineListSlot = int16_t(slot);
	node->StatusBits |= STATUS_BIT_FOLLOWSPLINE;
}

bool DropFromSplineObjectList(ObjNode* node)
{
	// Clears the follow bit even for a node that is not in the table. A slot of -1 means the node
	// is not in the table, and the function returns false.
	node->StatusBits &= ~STATUS_BIT_FOLLOWSPLINE;
	const int slot = node->SplineListSlot;
	if (slot == -1)
		return false;
	GAME_ASSERT_MESSAGE(slot >= 0 && slot < MAX_SPLINE_OBJECTS && gSplineObjectList[slot] == node,
		"spline object slot does not hold the node");

	gSplineObjectList[slot] = nullptr;
	gNumSplineObjects--;
	node->SplineListSlot = -1;
	// Clearing the move routine and item means that a stale pointer to this node cannot be moved
	// or used as a spline item.
	node->SplineItem = nullptr;
	node->SplineMoveFunc = nullptr;
	return true;
}

void UpdateSplineObjects()
{
	for (int slot = 0; slot < MAX_SPLINE_OBJECTS; slot++)
	{
		// Read fresh for each slot because a move routine may drop or delete this node or others.
		ObjNode* node = gSplineObjectList[slot];
		if (node && node->SplineMoveFunc)
			node->SplineMoveFunc(node);
	}
}

void FreeSplineObjects()
{
	for (int slot = 0; slot < MAX_SPLINE_OBJECTS; slot++)
	{
		ObjNode* node = gSplineObjectList[slot];
		if (!node)
			continue;
		// DeleteObject drops the node from the list through the object-system hook; drop it here as well so
		// that the slot is free even without the hook.
		DropFromSplineObjectList(node);
		// Skips nodes that are already marked deleted, so none is deleted twice.
		if (node->CollisionType != OBJNODE_DELETED_MARKER)
			DeleteObject(node);
	}
	gNumSplineObjects = 0;
}

//---------------------------------------------------------------------------------------------
// Hooks
//---------------------------------------------------------------------------------------------
void InstallSplineHooks()
{
	// Lets object deletion free the node's slot through DropFromSplineObjectList.
	gObjectSystemHooks.removeFromSpline = [](ObjNode* node) { DropFromSplineObjectList(node); };
	gDebugOverlaySources.drawSplines = DebugDrawSplines;
}
