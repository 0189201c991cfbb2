// The larva: a fat grub that waits until the player comes near, then crawls after it. It hurts on
// contact and pulls a jumping player in; landing on it squashes it flat, a kick or damage kills it.
// Larvae come from map item 46, from spline item 46 (crawling along the spline until the player is
// almost on them) and from the queen bee's brood (MakeLarvaAt).
//
// Invariants:
// - A map or brood larva is counted as ENEMY_KIND_LARVA from its making until DeleteEnemy; a spline
//   larva is counted only once it leaves its spline.
// - A squashed larva has CollisionType 0 and never moves again; a dead one (animation 3) has
//   CollisionType COLLTYPE_SOLID and no map item, so it never returns.
#include "Enemies/Enemies.h"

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

#include <cmath>

namespace {

enum
{
	LARVA_ANIM_WAIT = 0,
	LARVA_ANIM_CRAWL = 1,
	LARVA_ANIM_SQUASHED = 2,
	LARVA_ANIM_DEAD = 3,
};

constexpr float kLarvaScale = 0.5f;
constexpr float kLarvaHealth = 1.0f;
constexpr float kLarvaDamage = 0.1f;
constexpr int kLarvaBoxTop = 70;
constexpr int kLarvaBoxSide = 40;
constexpr int kMaxLarvae = 5;                 // map and brood larvae decline at this many

constexpr float kTurnRate = 3.0f;
constexpr float kWakeRange = 700.0f;
constexpr float kWakeBlend = 7.0f;
constexpr float kCrawlSpeed = 100.0f;
constexpr float kCrawlAnimRate = 2.0f;
constexpr float kDeadBlend = 3.0f;
constexpr float kSquashedHeightFactor = 0.2f;
constexpr float kSplineSpeed = 70.0f;         // spline points per second
constexpr float kLeaveSplineRange = 80.0f;

constexpr uint32_t kLarvaCollision = COLLTYPE_CONTACTHARM | COLLTYPE_KICKABLE | COLLTYPE_JUMPTARGET
	| COLLTYPE_STOMPABLE | COLLTYPE_PULLJUMPER;

float DistanceToPlayer(const Point3D& p)
{
	return QuickDistance2D(p.x, p.z, gPlayerPosition.x, gPlayerPosition.z);
}

float TurnToPlayer(ObjNode* larva)
{
	return TurnObjectTowardPoint(larva, &gCurrentPosition, gPlayerPosition.x, gPlayerPosition.z, kTurnRate, false);
}

ObjNode* MakeLarvaSkeleton(float x, float z, bool onSpline)
{
	ObjNode* larva = MakeEnemySkeleton(SKELETON_TYPE_LARVA, x, z, kLarvaScale);
	larva->Variant = ENEMY_KIND_LARVA;
	larva->Health = kLarvaHealth;
	larva->Damage = kLarvaDamage;
	larva->CollisionType |= kLarvaCollision;
	if (onSpline)
		larva->CollisionType &= ~COLLTYPE_KICKABLE;
	SetObjectBoxExtents(larva, kLarvaBoxTop, 0, -kLarvaBoxSide, kLarvaBoxSide, kLarvaBoxSide, -kLarvaBoxSide);
	larva->MoveFunc = onSpline ? nullptr : MoveLarva;
	RebuildObjectTransform(larva);
	return larva;
}

// Waiting (0): faces the player and wakes up when it comes near.
bool LarvaWait(ObjNode* larva)
{
	TurnToPlayer(larva);
	if (DistanceToPlayer(gCurrentPosition) < kWakeRange)
		BlendToSkeletonAnim(larva->Skeleton, LARVA_ANIM_CRAWL, kWakeBlend);
	return CollideEnemy(larva, ENEMY_MASK_NORMAL);
}

// Crawling (1): slowly after the player, hugging the floor.
bool LarvaCrawl(ObjNode* larva)
{
	larva->Skeleton->playRate = kCrawlAnimRate;
	TurnToPlayer(larva);
	const float heading = larva->Rotation.y;
	gCurrentVelocity.x = -std::sin(heading) * kCrawlSpeed;
	gCurrentVelocity.z = -std::cos(heading) * kCrawlSpeed;
	gCurrentPosition.x += gCurrentVelocity.x * gFrameStep;
	gCurrentPosition.z += gCurrentVelocity.z * gFrameStep;
	gCurrentPosition.y = TerrainHeightAt(gCurrentPosition.x, gCurrentPosition.z, TERRAIN_LAYER_FLOOR);
	return CollideEnemy(larva, ENEMY_MASK_NORMAL);
}

} // namespace

//============================================================================
// Creation
//============================================================================

bool AddLarva(TerrainItemEntry* item, int x, int z)
{
	if (gEnemyCount > MAX_ENEMIES_FOR_MAP_ADD || gEnemyCountByKind[ENEMY_KIND_LARVA] >= kMaxLarvae)
		return false;
	ObjNode* larva = MakeLarvaSkeleton(float(x), float(z), false);
	larva->MapItem = item;
	CountEnemy(ENEMY_KIND_LARVA);
	return true;
}

ObjNode* MakeLarvaAt(float x, float z)
{
	if (gEnemyCountByKind[ENEMY_KIND_LARVA] >= kMaxLarvae)
		return nullptr;
	ObjNode* larva = MakeLarvaSkeleton(x, z, false);
	larva->Rotation.y = RandomUnitFloat() * PI2;
	RebuildObjectTransform(larva);
	CountEnemy(ENEMY_KIND_LARVA);
	return larva;
}

bool PrimeLarvaOnSpline(int splineIndex, SplineItemEntry* item)
{
	GAME_ASSERT(gSplineTable && splineIndex >= 0 && splineIndex < gSplineCount);
	float x, z;
	GetCoordOnSpline(&(*gSplineTable)[splineIndex], item->placement, &x, &z);

	ObjNode* larva = MakeLarvaSkeleton(x, z, true);
	larva->SplineItem = item;
	larva->SplineIndex = uint8_t(splineIndex);
	larva->SplinePos = item->placement;
	SetSkeletonAnim(larva->Skeleton, LARVA_ANIM_CRAWL);
	larva->SplineMoveFunc = MoveLarvaOnSpline;

	AddToSplineObjectList(larva);
	UnlinkObject(larva);
	return true;
}

//============================================================================
// Moving
//============================================================================

void MoveLarva(ObjNode* node)
{
	if (ItemLeftActiveArea(node)) {
		DeleteEnemy(node);
		return;
	}
	FetchObjectMotion(node);
	bool gone = false;
	switch (node->Skeleton->animNum) {
		case LARVA_ANIM_WAIT:
			gone = LarvaWait(node);
			break;
		case LARVA_ANIM_CRAWL:
			gone = LarvaCrawl(node);
			break;
		case LARVA_ANIM_SQUASHED:
			break;
		case LARVA_ANIM_DEAD:
			// The body lies still until it is out of sight.
			if (node->StatusBits & STATUS_BIT_CULLED)
				DeleteEnemy(node);
			return;
		default:
			break;
	}
	if (!gone)
		FinishEnemyMove(node);
}

void MoveLarvaOnSpline(ObjNode* node)
{
	if (!SplineObjectInView(node)) {
		StopFlyingEnemySound(node);
		return;
	}
	node->Skeleton->playRate = kCrawlAnimRate;
	gCurrentPosition = node->Position;
	UpdateFlyingEnemySound(node);

	const Point3D old = node->Position;
	AdvanceOnSpline(node, kSplineSpeed);
	float x, z;
	SplineObjectCoord(node, &x, &z);
	node->Rotation.y = YAngleTowardPoint(node->Rotation.y, old.x, old.z, x, z);
	node->Position = {x, TerrainHeightAt(x, z, TERRAIN_LAYER_FLOOR), z};
	RebuildObjectTransform(node);
	CalcObjectBoxFromNode(node);

	if (DistanceToPlayer(node->Position) < kLeaveSplineRange)
		LarvaLeaveSpline(node);
}

// Off the spline it is an ordinary crawling larva: kickable again, and its crawling sound stops.
bool LarvaLeaveSpline(ObjNode* larva)
{
	if (!EnemyLeaveSpline(larva, MoveLarva))
		return false;
	StopFlyingEnemySound(larva);
	larva->CollisionType |= COLLTYPE_KICKABLE;
	return true;
}

//============================================================================
// Squash and death
//============================================================================

bool SquashLarva(ObjNode*, ObjNode* larva)
{
	LarvaLeaveSpline(larva);
	SetSkeletonAnim(larva->Skeleton, LARVA_ANIM_SQUASHED);
	larva->Scale.y *= kSquashedHeightFactor;
	RebuildObjectTransform(larva);
	larva->CollisionType = 0;
	return false;
}

bool KillLarva(ObjNode* larva)
{
	if (larva->Skeleton->animNum == LARVA_ANIM_DEAD)
		return false;
	LarvaLeaveSpline(larva);
	KillEnemyCommon(larva, MoveLarva);
	BlendToSkeletonAnim(larva->Skeleton, LARVA_ANIM_DEAD, kDeadBlend);
	return false;
}
