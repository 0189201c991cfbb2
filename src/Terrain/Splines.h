// Splines: closing a spline's nub loop and baking it at load, and at run time the objects that follow the
// baked loops (priming, the spline-object list, motion along a loop, attach/detach with the built terrain,
// the debug drawing).
//
// Invariants:
// - Baked points are in map units after loading and in world units (× SPLINE_WORLD_SCALE) once primed; a
//   loaded playfield is scaled exactly once, however often it is primed.
// - gSplineObjectList holds at most MAX_SPLINE_OBJECTS nodes; a listed node has STATUS_BIT_FOLLOWSPLINE and
//   its slot in SplineListSlot; an unlisted one has SplineListSlot −1.
// - A listed node may be unlinked from the object list (its terrain cell is not built); it is still advanced
//   every frame and is deleted by FreeSplineObjects.
#pragma once

#include <cstdint>

#include "Terrain/Terrain.h"

struct ObjNode;

// Wrap nubs added on each side of the loop so that the baked curve is smooth across its seam.
constexpr int SPLINE_WRAP_NUBS = 3;
// The two end nubs of a loop must be closer than this (map units) to be merged.
constexpr float SPLINE_LOOP_CLOSE_DISTANCE = 20.0f;

// Closes the spline's loop and replaces its point list by a newly baked one (numPoints = the sum of the
// per-span counts + 1). Needs at least 4 nubs; every broken precondition is a fatal assertion.
void PatchSplineLoop(SplinePath* spline);

// A natural cubic spline through numNubs nubs, pointsPerSpan[i] points on span i (u = k ÷ count) and the last
// nub when pointsPerSpan[numNubs - 1] is 1. Returns a new handle of exactly the sum of the counts points.
SplinePoint** BakeSpline(int numNubs, const SplinePoint* nubs, const int* pointsPerSpan);

// ---- Run time ----

constexpr int MAX_SPLINE_OBJECTS = 100;
constexpr float SPLINE_WORLD_SCALE = 5.0f;           // baked points: map units → world units
constexpr float SPLINE_MAX_PLACEMENT = 0.99999f;     // placements run over [0, SPLINE_MAX_PLACEMENT]
constexpr int NUM_SPLINE_ITEM_TYPES = MAX_SPLINE_ITEM_NUM + 1;
// Zig-zag travel direction: set while moving toward placement 0.
constexpr uint32_t STATUS_BIT_SPLINE_REVERSE = 0x400000;

// Makes the object of one spline item: splineIndex in gSplineTable, item on that spline. Returns true when
// the item now has its object (the item's flags then get ITEM_FLAGS_INUSE).
using SplineItemAddRoutine = bool (*)(int splineIndex, SplineItemEntry* item);

// Indexed by spline item type; null: the type makes nothing (its maker is not in the game yet, or it has
// none). Mutable so that tests can register a routine; the game never changes it.
extern SplineItemAddRoutine gSplineItemAddRoutines[NUM_SPLINE_ITEM_TYPES];

// False while the baked points are in map units: every bake clears it, PrimeSplines sets it after scaling.
extern bool gSplinePointsInWorldUnits;

extern ObjNode* gSplineObjectList[MAX_SPLINE_OBJECTS];
extern int gNumSplineObjects;

// Level start: scales the baked points to world units (once per loaded playfield), empties the object list
// and makes the object of every spline item through gSplineItemAddRoutines. A type above
// MAX_SPLINE_ITEM_NUM is fatal.
void PrimeSplines();
// Puts the object-system and debug-overlay hooks of the spline manager in place (start-up).
void InstallSplineHooks();

// Point on the loop at placement (clamped to 0 … SPLINE_MAX_PLACEMENT), interpolated between baked points;
// the last point interpolates toward the first.
void GetCoordOnSpline(const SplinePath* spline, float placement, float* x, float* z);
// The same for the node's spline (SplineIndex) and placement (SplinePos).
void SplineObjectCoord(const ObjNode* node, float* x, float* z);

// Moves SplinePos by speed × gFrameStep ÷ numPoints (speed in baked points per second), wrapping at the seam.
void AdvanceOnSpline(ObjNode* node, float speed);
// As AdvanceOnSpline, but stops at either end of the loop and turns round (STATUS_BIT_SPLINE_REVERSE).
void AdvanceOnSplineZigZag(ObjNode* node, float speed);

// True when the supertile cell under the node is built. The node, its shadow and its chained node are taken
// out of the object list while it is not, and put back when it is.
bool SplineObjectInView(ObjNode* node);

// Lists the node in the first free slot ("Too many spline objects" when all are taken).
void AddToSplineObjectList(ObjNode* node);
// Takes the node off the list and off its spline; false when it was not listed.
bool DropFromSplineObjectList(ObjNode* node);
// Once per frame: every listed node's SplineMoveFunc.
void UpdateSplineObjects();
// Level end, before the object list is torn down: deletes every listed node, attached or not.
void FreeSplineObjects();

// Debug mode "show splines": the loops in the item area, with their nubs and directions.
void DebugDrawSplines();
