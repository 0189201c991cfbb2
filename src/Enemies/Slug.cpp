// The slug: a long segmented body that slides along its spline (spline item 8), hurting on contact. It
// never leaves the spline and cannot be killed.
#include "Enemies/Enemies.h"

namespace {

const SegmentedCrawlerKind kSlug = {
	SKELETON_TYPE_SLUG, ENEMY_KIND_SLUG,
	3.0f,      // base scale
	0.0f,      // made at the floor
	0.1f,      // damage
	90.0f,     // spline points per second
	30.0f,     // joint spacing (spline points)
	0.0f,      // segments at the floor
	40.0f,     // box half-size
	MoveSlugOnSpline,
};

} // namespace

bool PrimeSlugOnSpline(int splineIndex, SplineItemEntry* item)
{
	PrimeSegmentedCrawler(splineIndex, item, kSlug);
	return true;
}

void MoveSlugOnSpline(ObjNode* node)
{
	MoveSegmentedCrawlerOnSpline(node, kSlug);
}
