// The caterpillar: a segmented body that crawls slowly along its spline (spline item 37), hurting on
// contact. It never leaves the spline and cannot be killed.
#include "Enemies/Enemies.h"

namespace {

const SegmentedCrawlerKind kCaterpillar = {
	SKELETON_TYPE_CATERPILLAR, ENEMY_KIND_CATERPILLAR,
	3.0f,      // base scale
	30.0f,     // made 30 above the floor
	0.2f,      // damage
	45.0f,     // spline points per second
	40.0f,     // joint spacing (spline points)
	30.0f,     // segments sunk 30 below the floor height
	90.0f,     // box half-size
	MoveCaterpillarOnSpline,
};

} // namespace

bool PrimeCaterpillarOnSpline(int splineIndex, SplineItemEntry* item)
{
	PrimeSegmentedCrawler(splineIndex, item, kCaterpillar);
	return true;
}

void MoveCaterpillarOnSpline(ObjNode* node)
{
	MoveSegmentedCrawlerOnSpline(node, kCaterpillar);
}
