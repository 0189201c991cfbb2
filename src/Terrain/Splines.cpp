// Splines at load time: the loop is closed over its end nubs and baked into a dense point list.
//
// A baked loop has sum(points per span) + 1 points: each span i from nub i to nub i+1 contributes
// trunc(approximate length × 1.5) points, the seam nub one more. Three wrap nubs on each side make the curve's
// tangent continuous across the seam; they get no points of their own.
#include "Terrain/Splines.h"

#include <cmath>
#include <vector>

#include "System/Alerts.h"
#include "Toolbox/Memory.h"

using namespace Mirel;

namespace {

// Far more points than a loop around the largest map needs; a longer loop comes from damaged nubs.
constexpr double MAX_BAKED_SPLINE_POINTS = 1 << 20;

// Larger axis difference + 0.375 × the smaller one.
float ApproximateDistance(const SplinePoint& a, const SplinePoint& b)
{
	const float dx = std::fabs(b.x - a.x);
	const float dz = std::fabs(b.z - a.z);
	return dx > dz ? dx + dz * 0.375f : dz + dx * 0.375f;
}

}  // namespace

//---------------------------------------------------------------------------------------------
// BakeSpline
//---------------------------------------------------------------------------------------------
SplinePoint** BakeSpline(int numNubs, const SplinePoint* nubs, const int* pointsPerSpan)
{
	GAME_ASSERT(numNubs >= 2);
	GAME_ASSERT(pointsPerSpan[numNubs - 1] == 0 || pointsPerSpan[numNubs - 1] == 1);

	int64_t total = 0;
	for (int i = 0; i < numNubs; i++)
	{
		GAME_ASSERT_MESSAGE(pointsPerSpan[i] >= 0, "pointsPerSpan[i] >= 0");
		total += pointsPerSpan[i];
	}
	GAME_ASSERT_MESSAGE(total <= int64_t(MAX_BAKED_SPLINE_POINTS), "baked spline too long");
	const int maxPoints = int(total);

	// Second-derivative terms of a natural cubic spline, one parameter unit per span, per axis:
	// c[0] = c[m-1] = 0, c[i-1] + 4c[i] + c[i+1] = 3(Q[i+1] - 2Q[i] + Q[i-1]).
	const int m = numNubs;
	std::vector<float> cx(size_t(m), 0.0f), cz(size_t(m), 0.0f), gamma(size_t(m), 0.0f);
	if (m > 2)
	{
		// Forward elimination of the tridiagonal system (diagonal 4, off-diagonals 1).
		std::vector<float> rx(size_t(m), 0.0f), rz(size_t(m), 0.0f);
		float diag = 4.0f;
		rx[1] = 3.0f * (nubs[2].x - 2.0f * nubs[1].x + nubs[0].x);
		rz[1] = 3.0f * (nubs[2].z - 2.0f * nubs[1].z + nubs[0].z);
		gamma[1] = diag;
		for (int i = 2; i <= m - 2; i++)
		{
			const float factor = 1.0f / gamma[i - 1];
			gamma[i] = 4.0f - factor;
			rx[i] = 3.0f * (nubs[i + 1].x - 2.0f * nubs[i].x + nubs[i - 1].x) - rx[i - 1] * factor;
			rz[i] = 3.0f * (nubs[i + 1].z - 2.0f * nubs[i].z + nubs[i - 1].z) - rz[i - 1] * factor;
		}
		// Back substitution.
		cx[size_t(m - 2)] = rx[size_t(m - 2)] / gamma[size_t(m - 2)];
		cz[size_t(m - 2)] = rz[size_t(m - 2)] / gamma[size_t(m - 2)];
		for (int i = m - 3; i >= 1; i--)
		{
			cx[size_t(i)] = (rx[size_t(i)] - cx[size_t(i + 1)]) / gamma[size_t(i)];
			cz[size_t(i)] = (rz[size_t(i)] - cz[size_t(i + 1)]) / gamma[size_t(i)];
		}
	}

	SplinePoint** points = reinterpret_cast<SplinePoint**>(NewHandle(Size(sizeof(SplinePoint)) * (maxPoints > 0 ? maxPoints : 1)));
	GAME_ASSERT(points);

	int numPoints = 0;
	for (int nub = 0; nub < m - 1; nub++)
	{
		GAME_ASSERT(nub < numNubs - 1);
		const int count = pointsPerSpan[nub];
		if (count == 0)
			continue;
		const SplinePoint& q0 = nubs[nub];
		const SplinePoint& q1 = nubs[nub + 1];
		const float bx = q1.x - q0.x - (2.0f * cx[size_t(nub)] + cx[size_t(nub + 1)]) / 3.0f;
		const float bz = q1.z - q0.z - (2.0f * cz[size_t(nub)] + cz[size_t(nub + 1)]) / 3.0f;
		const float dx = (cx[size_t(nub + 1)] - cx[size_t(nub)]) / 3.0f;
		const float dz = (cz[size_t(nub + 1)] - cz[size_t(nub)]) / 3.0f;
		for (int k = 0; k < count; k++)
		{
			GAME_ASSERT(numPoints < maxPoints);
			const float u = float(k) / float(count);
			(*points)[numPoints].x = q0.x + u * (bx + u * (cx[size_t(nub)] + u * dx));
			(*points)[numPoints].z = q0.z + u * (bz + u * (cz[size_t(nub)] + u * dz));
			numPoints++;
		}
	}
	if (pointsPerSpan[numNubs - 1] == 1)
	{
		GAME_ASSERT(numPoints < maxPoints);
		(*points)[numPoints++] = nubs[numNubs - 1];
	}
	GAME_ASSERT(numPoints == maxPoints);
	return points;
}

//---------------------------------------------------------------------------------------------
// PatchSplineLoop
//---------------------------------------------------------------------------------------------
void PatchSplineLoop(SplinePath* spline)
{
	constexpr int numWrapNubs = SPLINE_WRAP_NUBS;
	const int numNubs = spline->numNubs;
	GAME_ASSERT(numNubs > numWrapNubs);

	SplinePoint* nubs = *spline->nubList;
	for (int i = 0; i < numNubs; i++)
		GAME_ASSERT_MESSAGE(std::isfinite(nubs[i].x) && std::isfinite(nubs[i].z), "spline nubs must be finite");

	// Points per span from the approximate span lengths; the seam nub gets one.
	std::vector<int> spanPoints(size_t(numNubs), 0);
	double sum = 0;
	for (int i = 0; i < numNubs - 1; i++)
	{
		const double count = std::trunc(double(ApproximateDistance(nubs[i], nubs[i + 1]) * 1.5f));
		sum += count;
		GAME_ASSERT_MESSAGE(sum < MAX_BAKED_SPLINE_POINTS, "baked spline too long");
		spanPoints[size_t(i)] = int(count);
	}
	spanPoints[size_t(numNubs - 1)] = 1;

	// The end nubs must meet to close the loop; they are merged into their midpoint.
	const float ex = nubs[numNubs - 1].x - nubs[0].x;
	const float ez = nubs[numNubs - 1].z - nubs[0].z;
	GAME_ASSERT_MESSAGE(std::sqrt(ex * ex + ez * ez) < SPLINE_LOOP_CLOSE_DISTANCE,
		"spline endpoint nubs are too far apart for seamless looping");
	const SplinePoint mid{(nubs[0].x + nubs[numNubs - 1].x) * 0.5f, (nubs[0].z + nubs[numNubs - 1].z) * 0.5f};
	nubs[0] = mid;
	nubs[numNubs - 1] = mid;

	// numWrapNubs nubs before the loop (the last ones before the seam) and after it (the first ones after it).
	const int total = numNubs + 2 * numWrapNubs;
	std::vector<SplinePoint> wrapped(static_cast<size_t>(total));
	std::vector<int> wrappedCounts(static_cast<size_t>(total), 0);
	const int wrapBeg = numNubs - 1 - numWrapNubs;
	GAME_ASSERT(wrapBeg >= 0);
	for (int i = 0; i < numWrapNubs; i++)
		wrapped[size_t(i)] = nubs[wrapBeg + i];
	for (int i = 0; i < numNubs; i++)
	{
		wrapped[size_t(numWrapNubs + i)] = nubs[i];
		wrappedCounts[size_t(numWrapNubs + i)] = spanPoints[size_t(i)];
	}
	const int wrapEnd = numWrapNubs + numNubs + numWrapNubs;
	GAME_ASSERT(wrapEnd <= numNubs + 2 * numWrapNubs);
	for (int i = 0; i < numWrapNubs; i++)
		wrapped[size_t(numWrapNubs + numNubs + i)] = nubs[1 + i];

	SplinePoint** baked = BakeSpline(total, wrapped.data(), wrappedCounts.data());
	if (spline->pointList)
		DisposeHandle(reinterpret_cast<Handle>(spline->pointList));
	spline->pointList = baked;
	spline->numPoints = int32_t(sum) + 1;
	gSplinePointsInWorldUnits = false;
}
