// Fence collision: movers are kept on their side of the fences drawn in the last frame and slide along them.
//
// Works on gCurrentPosition (the new position) and the node's OldPosition, and reflects gCurrentVelocity off
// each fence it hits. A fence is left after FENCE_MAX_RESTARTS re-scans so that a mover wedged in a corner
// can never loop forever.
#include "Terrain/Fences.h"

#include <cmath>

#include "Objects/ObjectNodes.h"
#include "QD3D/QD3DMath.h"
#include "Terrain/TerrainQueries.h"

namespace {

constexpr int FENCE_MAX_RESTARTS = 4;           // re-scans of one fence after a crossing
constexpr float FENCE_PUSH_MARGIN = 2.0f;       // extra distance beyond the radius after a crossing
constexpr float FENCE_BOUNCE = 0.8f;            // velocity kept by a reflection

// v − 2(v·n)n, scaled by FENCE_BOUNCE.
void ReflectVelocity(const Vector2D& n)
{
	const float dot = gCurrentVelocity.x * n.x + gCurrentVelocity.z * n.y;
	gCurrentVelocity.x = (gCurrentVelocity.x - 2.0f * dot * n.x) * FENCE_BOUNCE;
	gCurrentVelocity.z = (gCurrentVelocity.z - 2.0f * dot * n.y) * FENCE_BOUNCE;
}

// Both points more than r beyond the same side of the fence's bounds.
bool OutsideBounds(const FenceBounds& b, float oldX, float oldZ, float r)
{
	const float x = gCurrentPosition.x, z = gCurrentPosition.z;
	return (oldX < b.left - r && x < b.left - r) || (oldX > b.right + r && x > b.right + r) ||
	       (oldZ < b.top - r && z < b.top - r) || (oldZ > b.bottom + r && z > b.bottom + r);
}

// Tests one fence; see CollideWithFences.
void CollideWithFence(const FenceRecord& fence, const ObjNode* node, float r)
{
	const float oldX = node->OldPosition.x, oldZ = node->OldPosition.z;
	if (OutsideBounds(fence.bBox, oldX, oldZ, r))
		return;

	const FenceTypeInfo& info = kFenceTypeInfo[fence.type];
	const FenceNub* nubs = *fence.nubList;
	const int numSections = fence.numNubs - 1;
	int restarts = 0;

	for (int k = 0; k < numSections; k++)
	{
		const float x1 = float(nubs[k].x), z1 = float(nubs[k].z);
		const float x2 = float(nubs[k + 1].x), z2 = float(nubs[k + 1].z);

		if (info.low)
		{
			const float bottom = gCurrentPosition.y + float(node->BoxBottom);
			if (bottom >= TerrainHeightAt(x1, z1, TERRAIN_LAYER_FLOOR) + info.height)
				continue;
		}

		// The section's normal on the side the mover comes from.
		const Vector2D& dir = fence.sectionVectors[k];
		Vector2D n = {-dir.y, dir.x};
		if ((oldX - x1) * n.x + (oldZ - z1) * n.y < 0.0f)
			n = {-n.x, -n.y};

		float crossX, crossZ;
		if (IntersectSegments2D(oldX, oldZ, gCurrentPosition.x - r * n.x, gCurrentPosition.z - r * n.y, x1, z1, x2, z2,
		                        &crossX, &crossZ))
		{
			gCurrentPosition.x = crossX + (r + FENCE_PUSH_MARGIN) * n.x;
			gCurrentPosition.z = crossZ + (r + FENCE_PUSH_MARGIN) * n.y;
			ReflectVelocity(n);
			if (restarts < FENCE_MAX_RESTARTS)
			{
				restarts++;
				k = -1;     // scan this fence again from its first section
			}
			continue;
		}

		// Not crossing: a fence's end nubs are solid caps. A mover within r of one goes back where it was.
		const bool nearStart = k == 0 && QuickDistance2D(gCurrentPosition.x, gCurrentPosition.z, x1, z1) < r;
		const bool nearEnd = k == numSections - 1 && QuickDistance2D(gCurrentPosition.x, gCurrentPosition.z, x2, z2) < r;
		if (nearStart || nearEnd)
		{
			gCurrentPosition.x = oldX;
			gCurrentPosition.z = oldZ;
			ReflectVelocity(n);
			return;
		}
	}
}

}  // namespace

void CollideWithFences(ObjNode* node, float factor)
{
	const float r = factor * node->CullSphere[3];
	for (int f = 0; gFenceList && f < gNumFences && f < MAX_FENCES; f++)
	{
		const FenceRecord& fence = gFenceList[f];
		if (!gFenceDrawnThisFrame[f] || fence.type >= NUM_FENCE_TYPES || !kFenceTypeInfo[fence.type].blocks)
			continue;
		if (fence.numNubs < 2 || !fence.sectionVectors)
			continue;
		CollideWithFence(fence, node, r);
	}
}
