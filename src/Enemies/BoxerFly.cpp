// The boxer fly: hovers low over the lawn guarding its home, chases a player who comes near and punches
// with its fists, throwing the player up and then flying home. Map flies come from map item 3; spline
// flies fly their spline until the player comes near, then chase and never go home.
//
// Invariants:
// - EventFlags[kHasHomeFlag] is set exactly for map-made flies: a fly that left a spline has no home and
//   never enters the going-home state.
// - A dead fly (animation BOXERFLY_ANIM_DEAD) is a solid body: no buzz, no shadow, never killed twice.
#include "Enemies/Enemies.h"

#include "Audio/Sound.h"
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
	BOXERFLY_ANIM_FLY = 0,
	BOXERFLY_ANIM_PUNCH = 1,
	BOXERFLY_ANIM_DEAD = 2,
	BOXERFLY_NUM_ANIMS = 3,
};

enum
{
	BOXERFLY_STATE_WATCH = 0,
	BOXERFLY_STATE_GO_HOME = 1,
	BOXERFLY_STATE_CHASE = 2,
};

// Slots.
constexpr int kPunchFlag = 0;          // EventFlags: raised by the punch animation while the fists hit
constexpr int kHasHomeFlag = 1;        // EventFlags
constexpr int kBobPhase = 2;           // FloatVars

constexpr float kScale = 0.9f;
constexpr float kHealth = 1.0f;
constexpr float kDamage = 0.04f;
constexpr int kBoxTop = 70;
constexpr int kBoxBottom = -40;
constexpr int kBoxSide = 40;
constexpr float kShadowSize = 7.0f;

constexpr float kHoverHeight = 110.0f;
constexpr float kBobHeight = 20.0f;
constexpr float kBobRate = 15.0f;
constexpr float kTurnRate = 4.0f;
constexpr float kSpeed = 400.0f;
constexpr float kNoticeRange = 700.0f;
constexpr float kHomeReachedRange = 400.0f;
constexpr float kPunchRange = 200.0f;
constexpr float kPunchAngle = PI / 3;
constexpr float kLeashRange = 1700.0f;
constexpr float kSplineSpeed = 180.0f;        // spline points per second
constexpr float kLeaveSplineRange = 700.0f;
constexpr float kBallKillSpeed = 1400.0f;

constexpr int kFistJoints[] = {8, 9};
constexpr Point3D kFistOffset = {-35, 0, -100};
constexpr float kFistHalfWidth = 25.0f;
constexpr float kFistHalfHeight = 35.0f;
constexpr float kPunchDamage = 0.2f;
constexpr float kPunchHurtTime = 3.0f;
constexpr float kPunchThrowFactor = 4.0f;
constexpr float kPunchThrowUp = 1400.0f;

constexpr uint32_t kExtraCollision = COLLTYPE_KICKABLE | COLLTYPE_JUMPTARGET;
constexpr uint32_t kSides = SIDE_LEFT | SIDE_RIGHT | SIDE_FRONT | SIDE_BACK;

float DistanceToPlayer(const Point3D& p)
{
	return QuickDistance2D(p.x, p.z, gPlayerPosition.x, gPlayerPosition.z);
}

float TurnToPlayer(ObjNode* fly)
{
	return TurnObjectTowardPoint(fly, &gCurrentPosition, gPlayerPosition.x, gPlayerPosition.z, kTurnRate, false);
}

// Forward at the fly's speed, and the horizontal move.
void FlyForward(ObjNode* fly)
{
	gCurrentVelocity.x = -std::sin(fly->Rotation.y) * kSpeed;
	gCurrentVelocity.z = -std::cos(fly->Rotation.y) * kSpeed;
	gCurrentPosition.x += gCurrentVelocity.x * gFrameStep;
	gCurrentPosition.z += gCurrentVelocity.z * gFrameStep;
}

// The bobbing height over the floor; advances the bobbing phase.
float HoverY(ObjNode* fly, float x, float z)
{
	fly->FloatVars[kBobPhase] += kBobRate * gFrameStep;
	return TerrainHeightAt(x, z, TERRAIN_LAYER_FLOOR) + kHoverHeight + kBobHeight * std::sin(fly->FloatVars[kBobPhase]);
}

void Hover(ObjNode* fly)
{
	gCurrentPosition.y = HoverY(fly, gCurrentPosition.x, gCurrentPosition.z);
}

// The buzz plays while the fly lives: a fly killed by its own collision this frame stays silent.
void UpdateLiveFly(ObjNode* fly)
{
	if (fly->Skeleton->animNum != BOXERFLY_ANIM_DEAD)
		UpdateFlyingEnemySound(fly);
	FinishEnemyMove(fly);
}

void StartPunch(ObjNode* fly)
{
	BlendToSkeletonAnim(fly->Skeleton, BOXERFLY_ANIM_PUNCH, 3);
	fly->EventFlags[kPunchFlag] = 0;
}

void BoxerFlyFly(ObjNode* fly)
{
	switch (fly->State) {
		case BOXERFLY_STATE_WATCH:
			TurnToPlayer(fly);
			if (DistanceToPlayer(gCurrentPosition) < kNoticeRange)
				fly->State = BOXERFLY_STATE_CHASE;
			break;

		case BOXERFLY_STATE_GO_HOME:
			TurnObjectTowardPoint(fly, &gCurrentPosition, fly->StartPosition.x, fly->StartPosition.z, kTurnRate, false);
			FlyForward(fly);
			if (QuickDistance2D(gCurrentPosition.x, gCurrentPosition.z, fly->StartPosition.x, fly->StartPosition.z)
					< kHomeReachedRange)
				fly->State = BOXERFLY_STATE_WATCH;
			break;

		case BOXERFLY_STATE_CHASE:
		default: {
			const float remaining = TurnToPlayer(fly);
			FlyForward(fly);
			if (remaining < kPunchAngle && DistanceToPlayer(gCurrentPosition) < kPunchRange)
				StartPunch(fly);
			if (fly->EventFlags[kHasHomeFlag]
				&& QuickDistance2D(gCurrentPosition.x, gCurrentPosition.z, fly->StartPosition.x, fly->StartPosition.z)
					> kLeashRange)
				fly->State = BOXERFLY_STATE_GO_HOME;
			break;
		}
	}
	Hover(fly);
	if (!CollideEnemy(fly, ENEMY_MASK_NORMAL))
		UpdateLiveFly(fly);
}

// The fists: a box round a point in front of each fist joint. A landed punch throws the player up and
// sends the fly home; it lands once per punch, so the throw does not repeat while the fist still
// overlaps the rising player.
void TestFists(ObjNode* fly)
{
	for (int joint : kFistJoints) {
		Point3D fist;
		GetPointOnJoint(fly, joint, &kFistOffset, &fist);
		if (!TestBoxAgainstPlayer(fist.y + kFistHalfHeight, fist.y - kFistHalfHeight, fist.x - kFistHalfWidth,
				fist.x + kFistHalfWidth, fist.z + kFistHalfWidth, fist.z - kFistHalfWidth))
			continue;
		HurtPlayer(nullptr, kPunchDamage, false, false, true, kPunchHurtTime);
		if (gPlayerNode)
			gPlayerNode->Velocity = {kPunchThrowFactor * gCurrentVelocity.x, kPunchThrowUp,
				kPunchThrowFactor * gCurrentVelocity.z};
		fly->State = BOXERFLY_STATE_GO_HOME;
		fly->EventFlags[kPunchFlag] = 0;
		return;
	}
}

void BoxerFlyPunch(ObjNode* fly)
{
	TurnToPlayer(fly);
	FlyForward(fly);
	Hover(fly);
	if (fly->Skeleton->stopped) {
		BlendToSkeletonAnim(fly->Skeleton, BOXERFLY_ANIM_FLY, 3);
		fly->EventFlags[kPunchFlag] = 0;
	}
	if (fly->EventFlags[kPunchFlag])
		TestFists(fly);
	if (!CollideEnemy(fly, ENEMY_MASK_NORMAL))
		UpdateLiveFly(fly);
}

void BoxerFlyDead(ObjNode* fly)
{
	EnemyFallDead(fly, false);
}

// Each routine ends the frame itself: finished, or handled by a kill or a deletion.
using BoxerFlyAnimRoutine = void (*)(ObjNode* fly);
constexpr BoxerFlyAnimRoutine kAnimRoutines[BOXERFLY_NUM_ANIMS] = {
	BoxerFlyFly,      // 0
	BoxerFlyPunch,    // 1
	BoxerFlyDead,     // 2
};

// The shared set-up of map and spline flies at (x, z), hovering over the floor.
ObjNode* MakeBoxerFly(float x, float z)
{
	ObjNode* fly = MakeEnemySkeleton(SKELETON_TYPE_BOXERFLY, x, z, kScale);
	fly->Position.y += kHoverHeight;
	fly->CollisionType |= kExtraCollision;
	fly->CollisionSides = kSides;
	fly->Health = kHealth;
	fly->Damage = kDamage;
	fly->Variant = ENEMY_KIND_BOXERFLY;
	fly->State = BOXERFLY_STATE_WATCH;
	fly->FloatVars[kBobPhase] = 0;
	SetObjectBoxExtents(fly, kBoxTop, kBoxBottom, -kBoxSide, kBoxSide, kBoxSide, -kBoxSide);
	AttachShadowToObject(fly, kShadowSize, kShadowSize, false);
	RebuildObjectTransform(fly);
	return fly;
}

} // namespace

//============================================================================
// Creation
//============================================================================

bool AddBoxerFly(TerrainItemEntry* item, int x, int z)
{
	if (gEnemyCount > MAX_ENEMIES_FOR_MAP_ADD || gEnemyCountByKind[ENEMY_KIND_BOXERFLY] > 3)
		return false;
	ObjNode* fly = MakeBoxerFly(float(x), float(z));
	fly->MoveFunc = MoveBoxerFly;
	fly->StartPosition = fly->Position;
	fly->EventFlags[kHasHomeFlag] = 1;
	fly->MapItem = item;
	CountEnemy(ENEMY_KIND_BOXERFLY);
	return true;
}

bool PrimeBoxerFlyOnSpline(int splineIndex, SplineItemEntry* item)
{
	GAME_ASSERT(gSplineTable && splineIndex >= 0 && splineIndex < gSplineCount);
	float x, z;
	GetCoordOnSpline(&(*gSplineTable)[splineIndex], item->placement, &x, &z);

	ObjNode* fly = MakeBoxerFly(x, z);
	fly->SplineItem = item;
	fly->SplineIndex = uint8_t(splineIndex);
	fly->SplinePos = item->placement;
	fly->StatusBits |= STATUS_BIT_FOLLOWSPLINE;
	fly->MoveFunc = nullptr;                 // MoveBoxerFly once it leaves the spline
	fly->SplineMoveFunc = MoveBoxerFlyOnSpline;
	fly->EventFlags[kHasHomeFlag] = 0;

	AddToSplineObjectList(fly);
	UnlinkObject(fly->Shadow);
	UnlinkObject(fly);
	return true;
}

//============================================================================
// Moving
//============================================================================

void MoveBoxerFly(ObjNode* node)
{
	if (ItemLeftActiveArea(node)) {
		DeleteEnemy(node);
		return;
	}
	FetchObjectMotion(node);
	const int anim = node->Skeleton->animNum;
	if (anim < BOXERFLY_NUM_ANIMS)
		kAnimRoutines[anim](node);
	else
		FinishEnemyMove(node);
}

void MoveBoxerFlyOnSpline(ObjNode* node)
{
	if (!SplineObjectInView(node)) {
		StopFlyingEnemySound(node);
		return;
	}
	const Point3D old = node->Position;
	AdvanceOnSpline(node, kSplineSpeed);
	float x, z;
	SplineObjectCoord(node, &x, &z);
	node->Position.x = x;
	node->Position.z = z;
	node->Position.y = HoverY(node, x, z);
	node->Rotation.y = YAngleTowardPoint(node->Rotation.y, old.x, old.z, x, z);
	UpdateFlyingEnemySound(node);

	RebuildObjectTransform(node);
	CalcObjectBoxFromNode(node);
	UpdateObjectShadow(node);

	if (DistanceToPlayer(node->Position) < kLeaveSplineRange) {
		EnemyLeaveSpline(node, MoveBoxerFly);
		node->State = BOXERFLY_STATE_CHASE;
		node->EventFlags[kHasHomeFlag] = 0;
	}
}

//============================================================================
// Hits and death
//============================================================================

bool KillBoxerFly(ObjNode* node, float vx, float vy, float vz)
{
	if (node->Skeleton->animNum == BOXERFLY_ANIM_DEAD)
		return false;
	StopFlyingEnemySound(node);
	KillEnemyCommon(node, MoveBoxerFly);
	node->EventFlags[kHasHomeFlag] = 0;
	node->BoxBottom = 0;
	if (node->Shadow) {
		DeleteObject(node->Shadow);
		node->Shadow = nullptr;
	}
	SetSkeletonAnim(node->Skeleton, BOXERFLY_ANIM_DEAD);
	node->Velocity = {vx, vy, vz};
	return false;
}

bool KillBoxerFlyByDamage(ObjNode* node)
{
	// Killed by damage, the body keeps its own motion as it falls.
	return KillBoxerFly(node, node->Velocity.x, node->Velocity.y, node->Velocity.z);
}

void KickBoxerFly(ObjNode* node, const Vector3D* kickVelocity, float)
{
	KillBoxerFly(node, kickVelocity->x, kickVelocity->y, kickVelocity->z);
}

bool BallHitBoxerFly(ObjNode* player, ObjNode* node)
{
	if (player->Speed <= kBallKillSpeed)
		return false;
	KillBoxerFly(node, player->Velocity.x * 0.5f, 400.0f, player->Velocity.z * 0.5f);
	PlayEffect3DWithParms(EFFECT_POUND, &node->Position, 62, 2);
	return true;
}
