// The skippy: a water skater that glides on the surface toward the player in strokes (each stroke of
// its animation sets its speed, which then runs down), stays on the water and hurts on contact. Map
// skippies come from map item 54, spline skippies skate their spline until the player comes near.
//
// Invariants: a skating skippy is put at y kSkateHeight every frame (only the ground at a shore may lift it
// a little) and never moves onto land (floor above 0): the move is undone in x and z and it stops; its
// Speed stays in 0 … kStrokeSpeed.
#include "Enemies/Enemies.h"

#include "Items/Particles.h"
#include "Objects/Collision.h"
#include "Objects/ObjectNodes.h"
#include "Player/Player.h"
#include "QD3D/View.h"
#include "Skeleton/SkeletonAnim.h"
#include "System/Alerts.h"
#include "System/GameFlow.h"
#include "Terrain/Splines.h"
#include "Terrain/Terrain.h"
#include "Terrain/TerrainItems.h"
#include "Terrain/TerrainQueries.h"

#include <algorithm>
#include <cmath>

namespace {

enum
{
	SKIPPY_ANIM_SKATE = 0,
	SKIPPY_ANIM_DEAD = 1,
};

constexpr int kStrokeFlag = 0;            // EventFlags: one stroke of the skating animation
constexpr int kRippleTimer = 0;           // FloatVars

constexpr float kSkippyScale = 0.7f;
constexpr float kSkippyHealth = 0.5f;
constexpr float kSkippyDamage = 0.05f;
constexpr int kBoxTop = 30, kBoxBottom = -60, kBoxSide = 50;
constexpr uint32_t kSkippySides = SIDE_LEFT | SIDE_RIGHT | SIDE_FRONT | SIDE_BACK;

constexpr float kSkateHeight = 6.0f;
constexpr float kTurnRate = 4.5f;
constexpr float kStrokeSpeed = 400.0f;
constexpr float kSpeedLoss = 500.0f;      // per second
constexpr float kRippleInterval = 0.3f;
constexpr float kSplineSpeed = 200.0f;    // spline points per second
constexpr float kLeaveSplineRange = 500.0f;

void SetUpSkippy(ObjNode* skippy)
{
	skippy->Variant = ENEMY_KIND_SKIPPY;
	skippy->CollisionType |= COLLTYPE_CONTACTHARM;
	skippy->CollisionSides = kSkippySides;
	skippy->Health = kSkippyHealth;
	skippy->Damage = kSkippyDamage;
	SetObjectBoxExtents(skippy, kBoxTop, kBoxBottom, -kBoxSide, kBoxSide, kBoxSide, -kBoxSide);
}

void UpdateSkippy(ObjNode* skippy)
{
	FinishEnemyMove(skippy);
	skippy->FloatVars[kRippleTimer] += gFrameStep;
	if (skippy->FloatVars[kRippleTimer] > kRippleInterval) {
		skippy->FloatVars[kRippleTimer] = 0;
		SpawnRipple(skippy->Position.x, 2, skippy->Position.z, 2);
	}
}

} // namespace

bool AddSkippy(TerrainItemEntry* item, int x, int z)
{
	if (gEnemyCount > MAX_ENEMIES_FOR_MAP_ADD)
		return false;
	ObjNode* skippy = MakeEnemySkeleton(SKELETON_TYPE_SKIPPY, float(x), float(z), kSkippyScale);
	skippy->Position.y = kSkateHeight;
	SetUpSkippy(skippy);
	skippy->MoveFunc = MoveSkippy;
	skippy->MapItem = item;
	RebuildObjectTransform(skippy);
	CountEnemy(ENEMY_KIND_SKIPPY);
	return true;
}

bool PrimeSkippyOnSpline(int splineIndex, SplineItemEntry* item)
{
	GAME_ASSERT(gSplineTable && splineIndex >= 0 && splineIndex < gSplineCount);
	float x, z;
	GetCoordOnSpline(&(*gSplineTable)[splineIndex], item->placement, &x, &z);
	ObjNode* skippy = MakeEnemySkeleton(SKELETON_TYPE_SKIPPY, x, z, kSkippyScale);
	skippy->Position.y = 0;
	SetUpSkippy(skippy);
	skippy->SplineItem = item;
	skippy->SplineIndex = uint8_t(splineIndex);
	skippy->SplinePos = item->placement;
	skippy->MoveFunc = nullptr;              // MoveSkippy once it leaves the spline
	skippy->SplineMoveFunc = MoveSkippyOnSpline;
	RebuildObjectTransform(skippy);
	AddToSplineObjectList(skippy);
	UnlinkObject(skippy);
	return true;
}

void MoveSkippy(ObjNode* node)
{
	if (ItemLeftActiveArea(node)) {
		DeleteEnemy(node);
		return;
	}
	FetchObjectMotion(node);
	if (node->Skeleton->animNum == SKIPPY_ANIM_SKATE) {
		node->Speed = std::min(node->Speed, kStrokeSpeed);
		TurnObjectTowardPoint(node, &gCurrentPosition, gPlayerPosition.x, gPlayerPosition.z, kTurnRate, false);
		if (node->EventFlags[kStrokeFlag]) {
			node->EventFlags[kStrokeFlag] = 0;
			node->Speed = kStrokeSpeed;
		}
		node->Speed = std::max(node->Speed - kSpeedLoss * gFrameStep, 0.0f);
		const float heading = node->Rotation.y;
		const float speed = node->Speed;
		gCurrentVelocity = {-std::sin(heading) * speed, 0, -std::cos(heading) * speed};
		gCurrentPosition.y = kSkateHeight;
		gCurrentPosition.x += gCurrentVelocity.x * gFrameStep;
		gCurrentPosition.z += gCurrentVelocity.z * gFrameStep;
		if (CollideEnemy(node, ENEMY_MASK_NORMAL))
			return;
		if (TerrainHeightAt(gCurrentPosition.x, gCurrentPosition.z, TERRAIN_LAYER_FLOOR) > 0) {
			gCurrentPosition.x = node->OldPosition.x;
			gCurrentPosition.z = node->OldPosition.z;
			gCurrentVelocity = {0, 0, 0};
		}
	}
	UpdateSkippy(node);    // Speed follows the velocity: a skippy stopped at the shore waits for its next stroke
}

void MoveSkippyOnSpline(ObjNode* node)
{
	if (!SplineObjectInView(node))
		return;
	const Point3D old = node->Position;
	AdvanceOnSpline(node, kSplineSpeed);
	float x, z;
	SplineObjectCoord(node, &x, &z);
	node->Rotation.y = YAngleTowardPoint(node->Rotation.y, old.x, old.z, x, z);
	node->Position.x = x;
	node->Position.z = z;
	RebuildObjectTransform(node);
	CalcObjectBoxFromNode(node);
	UpdateObjectShadow(node);
	if (QuickDistance2D(x, z, gPlayerPosition.x, gPlayerPosition.z) < kLeaveSplineRange)
		EnemyLeaveSpline(node, MoveSkippy);
}

bool KillSkippy(ObjNode* skippy)
{
	KillEnemyCommon(skippy, MoveSkippy);
	if (skippy->Skeleton->animNum != SKIPPY_ANIM_DEAD)
		SetSkeletonAnim(skippy->Skeleton, SKIPPY_ANIM_DEAD);
	skippy->Velocity = {0, 0, 0};
	return false;
}
