// The "show splines" debug drawing: each loop in the item area as a line strip just above the ground, its
// nubs as vertical ticks (the first one tall) with an arrow toward the next nub.
//
// Immediate-mode lines, drawn after the scene in the plain state; debug only, nothing is allocated.
#include "Terrain/Splines.h"

#include <GL/gl.h>
#include <cmath>

#include "Items/Liquids.h"
#include "System/GameFlow.h"
#include "Terrain/SuperTiles.h"
#include "Terrain/TerrainQueries.h"

namespace {

constexpr float kStripHeight = 10.0f;        // above the floor
constexpr float kStripAlternate = 5.0f;      // every other point this much higher, to show the spacing
constexpr float kTickBase = 17.0f;           // nub ticks start this far above the floor
constexpr float kFirstTickHeight = 150.0f;
constexpr float kTickHeight = 30.0f;
constexpr float kArrowLength = 25.0f;
constexpr float kArrowHalfWidth = 10.0f;
constexpr int kHoneyLevel = 5;               // on this level the strip runs over the honey where there is some
constexpr float kOverLiquidHeight = 150.0f;

bool InItemArea(const SplinePoint& p)
{
	return p.x >= gItemActiveArea.left && p.x <= gItemActiveArea.right && p.z >= gItemActiveArea.back &&
	       p.z <= gItemActiveArea.front;
}

float StripBase(float x, float z)
{
	float surface;
	if (gLevelIndex == kHoneyLevel && GetLiquidHeight(x, z, &surface))
		return surface + kOverLiquidHeight;
	return TerrainHeightAt(x, z, 0) + kStripHeight;
}

void DrawStrip(const SplinePath& spline)
{
	const SplinePoint* points = *spline.pointList;
	glColor3f(1.0f, 0.0f, 1.0f);
	glBegin(GL_LINE_STRIP);
	for (int i = 0; i < spline.numPoints; i++)
	{
		const float y = StripBase(points[i].x, points[i].z) + ((i & 1) ? kStripAlternate : 0.0f);
		glVertex3f(points[i].x, y, points[i].z);
	}
	glEnd();
}

void DrawNubs(const SplinePath& spline)
{
	const SplinePoint* nubs = *spline.nubList;
	glColor3f(1.0f, 1.0f, 0.0f);
	glBegin(GL_LINES);
	for (int i = 0; i < spline.numNubs; i++)
	{
		// Nubs stay in map units.
		const float x = nubs[i].x * SPLINE_WORLD_SCALE;
		const float z = nubs[i].z * SPLINE_WORLD_SCALE;
		const float base = TerrainHeightAt(x, z, 0) + kTickBase;
		const float top = base + (i == 0 ? kFirstTickHeight : kTickHeight);
		glVertex3f(x, base, z);
		glVertex3f(x, top, z);

		if (i + 1 >= spline.numNubs)
			continue;
		float dx = nubs[i + 1].x * SPLINE_WORLD_SCALE - x;
		float dz = nubs[i + 1].z * SPLINE_WORLD_SCALE - z;
		const float length = std::sqrt(dx * dx + dz * dz);
		if (length <= 0.0f)
			continue;
		dx /= length;
		dz /= length;
		// An arrow head at the top of the tick, pointing along the loop.
		const float tipX = x + dx * kArrowLength, tipZ = z + dz * kArrowLength;
		glVertex3f(x, top, z);
		glVertex3f(tipX, top, tipZ);
		glVertex3f(tipX, top, tipZ);
		glVertex3f(tipX - dx * kArrowHalfWidth - dz * kArrowHalfWidth, top, tipZ - dz * kArrowHalfWidth + dx * kArrowHalfWidth);
		glVertex3f(tipX, top, tipZ);
		glVertex3f(tipX - dx * kArrowHalfWidth + dz * kArrowHalfWidth, top, tipZ - dz * kArrowHalfWidth - dx * kArrowHalfWidth);
	}
	glEnd();
}

}  // namespace

void DebugDrawSplines()
{
	for (int i = 0; gSplineTable && i < gSplineCount; i++)
	{
		const SplinePath& spline = (*gSplineTable)[i];
		if (spline.numPoints <= 0 || !spline.pointList)
			continue;
		const SplinePoint* points = *spline.pointList;
		if (!InItemArea(points[0]) && !InItemArea(points[spline.numPoints / 2]))
			continue;
		DrawStrip(spline);
		if (spline.nubList && spline.numNubs > 0)
			DrawNubs(spline);
	}
	glColor4f(1, 1, 1, 1);
}
