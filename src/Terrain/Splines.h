// Splines at load time: closing a spline's nub loop and baking it into a dense point list.
#pragma once

#include <cstdint>

#include "Terrain/Terrain.h"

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
