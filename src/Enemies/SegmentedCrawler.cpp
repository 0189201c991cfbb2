// The segmented bodies of the slug and the caterpillar: each joint of the skeleton is one body segment
// laid along the creature's spline behind the head, facing along the path, with a bulge that travels
// down the body. The joint matrices are world matrices (the node's transform stays the identity), and
// every segment has its own collision box.
//
// Invariants:
// - A segmented crawler has exactly one collision box per skeleton joint and never leaves its spline.
// - Its Position is the head's point on the spline, so that culling and the in-view test follow it.
#include "Enemies/Enemies.h"

#include "Objects/Collision.h"
#include "Objects/ObjectNodes.h"
#include "QD3D/View.h"
#include "Skeleton/SkeletonAnim.h"
#include "System/Alerts.h"
#include "System/GameFlow.h"
#include "Terrain/Splines.h"
#include "Terrain/Terrain.h"
#include "Terrain/TerrainQueries.h"

#include <cmath>

namespace {

constexpr int kPhaseSlot = 0;                 // FloatVars: the bulge's phase
constexpr float kPhaseRate = 0.8f;            // per joint per second
constexpr float kBulgeAmount = 0.3f;
constexpr float kBulgeJointStep = 1.6f;
constexpr float kCullRadiusFactor = 1.5f;

const SplinePath* SplineOfCrawler(const ObjNode* node)
{
	GAME_ASSERT(gSplineTable && node->SplineIndex < gSplineCount);
	return &(*gSplineTable)[node->SplineIndex];
}

void HeadPoint(const ObjNode* node, float offset, Point3D* out)
{
	float x, z;
	GetCoordOnSpline(SplineOfCrawler(node), node->SplinePos, &x, &z);
	*out = {x, TerrainHeightAt(x, z, TERRAIN_LAYER_FLOOR) - offset, z};
}

} // namespace

ObjNode* PrimeSegmentedCrawler(int splineIndex, SplineItemEntry* item, const SegmentedCrawlerKind& kind)
{
	GAME_ASSERT(gSplineTable && splineIndex >= 0 && splineIndex < gSplineCount);
	float x, z;
	GetCoordOnSpline(&(*gSplineTable)[splineIndex], item->placement, &x, &z);

	ObjNode* node = MakeEnemySkeleton(kind.skeletonType, x, z, kind.baseScale);
	node->Position.y += kind.startHeight;
	node->StartPosition = node->Position;
	node->Variant = uint8_t(kind.enemyKind);
	node->Health = 1.0f;
	node->Damage = kind.damage;
	node->CollisionType |= COLLTYPE_CONTACTHARM | COLLTYPE_CAMERABLOCK;
	node->CollisionSides = SIDE_TOUCH;
	node->CullSphere[3] *= kCullRadiusFactor;
	Q3Matrix4x4_SetIdentity(&node->Transform);
	node->Skeleton->meshesInWorldSpace = true;
	SetSkeletonAnim(node->Skeleton, 0);
	AllocateCollisionBoxMemory(node, node->Skeleton->definition->NumBones);

	node->SplineItem = item;
	node->SplineIndex = uint8_t(splineIndex);
	node->SplinePos = item->placement;
	node->SplineMoveFunc = kind.splineMove;
	node->MoveFunc = nullptr;
	UpdateSegmentedCrawler(node, kind.spacing, kind.heightOffset, kind.boxHalfSize, kind.baseScale,
		&node->FloatVars[kPhaseSlot]);
	SaveOldCollisionBoxes(node);

	AddToSplineObjectList(node);
	UnlinkObject(node);
	return node;
}

void MoveSegmentedCrawlerOnSpline(ObjNode* node, const SegmentedCrawlerKind& kind)
{
	const bool visible = SplineObjectInView(node);
	AdvanceOnSpline(node, kind.splineSpeed);
	if (visible) {
		UpdateSegmentedCrawler(node, kind.spacing, kind.heightOffset, kind.boxHalfSize, kind.baseScale,
			&node->FloatVars[kPhaseSlot]);
	} else {
		HeadPoint(node, kind.heightOffset, &node->Position);
	}
}

void UpdateSegmentedCrawler(ObjNode* node, float spacing, float heightOffset, float boxHalfSize, float baseScale,
	float* phase)
{
	const SplinePath* spline = SplineOfCrawler(node);
	const float step = spacing / float(spline->numPoints);
	const int numJoints = node->Skeleton->definition->NumBones;
	GAME_ASSERT(node->NumCollisionBoxes == numJoints);
	const Vector3D up = {0, 1, 0};

	float t = node->SplinePos;
	Point3D next;
	HeadPoint(node, heightOffset, &next);
	node->Position = next;
	float h = baseScale;

	for (int i = 0; i < numJoints; i++) {
		const Point3D current = next;
		t -= step;
		if (t < 0)
			t += 1.0f;
		GetCoordOnSpline(spline, t, &next.x, &next.z);
		next.y = TerrainHeightAt(next.x, next.z, TERRAIN_LAYER_FLOOR) - heightOffset;

		CollisionBox& box = node->CollisionBoxes[i];
		box.left = current.x - boxHalfSize;
		box.right = current.x + boxHalfSize;
		box.back = current.z - boxHalfSize;
		box.front = current.z + boxHalfSize;
		box.bottom = current.y - boxHalfSize;
		box.top = current.y + boxHalfSize;

		// scale × facing × translation: the facing rows scaled by h, the translation in the last row.
		Matrix4x4& m = node->Skeleton->jointTransforms[i];
		MakeFacingMatrix(&m, &up, &next, &current);
		for (int r = 0; r < 3; r++)
			for (int c = 0; c < 3; c++)
				m.value[r][c] *= h;
		m.value[3][0] = current.x;
		m.value[3][1] = current.y;
		m.value[3][2] = current.z;

		*phase -= kPhaseRate * gFrameStep;
		h += kBulgeAmount * std::sin(kBulgeJointStep * float(i) + *phase);
	}
}
