// The mosquito: hovers high over the pond guarding its home, chases a player who comes near and dives
// snout first. A snout that finds the player catches it and sucks (hurting even an invincible player);
// one that finds the ground sticks there a while, then the mosquito rises back and flies home. Map
// mosquitoes come from map item 31; spline mosquitoes fly their spline until the player comes near.
//
// Invariants:
// - EventFlags[kHasHomeFlag] is set exactly for map-made mosquitoes (a spline one never goes home).
// - The player is held (BUGANIM_CAUGHT, no collision type) only while a live mosquito is in its suck
//   animation; every way out of the suck (its end, the mosquito's death) lets the player go.
// - A dead mosquito (animation MOSQUITO_ANIM_DEAD) is a solid body: no buzz, no shadow, never killed twice.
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

// Animation numbers index kAnimRoutines directly, so each value must match its position in that
// table; MOSQUITO_NUM_ANIMS bounds the lookup in MoveMosquito.
enum
{
	MOSQUITO_ANIM_FLY = 0,
	MOSQUITO_ANIM_BITE = 1,
	MOSQUITO_ANIM_DEAD = 2,
	MOSQUITO_ANIM_SUCK = 3,
	MOSQUITO_ANIM_FLYFULL = 4,      // flying after a meal: the fly behaviour
	MOSQUITO_NUM_ANIMS = 5,
};

// These states are read only by MosquitoFly; the bite, suck and dead routines are chosen by
// animation instead.
enum
{
	MOSQUITO_STATE_WATCH = 0,
	MOSQUITO_STATE_GO_HOME = 1,
	MOSQUITO_STATE_CHASE = 2,
	MOSQUITO_STATE_RISE = 3,
};

// Slots.
constexpr int kStuckFlag = 0;          // EventFlags: the snout is stuck in the ground
constexpr int kHasHomeFlag = 1;        // EventFlags
// FloatVars and EventFlags are separate arrays, so kStuckTimer and kStuckFlag can both use slot 0.
constexpr int kStuckTimer = 0;         // FloatVars
constexpr int kBobPhase = 2;           // FloatVars

constexpr float kScale = 0.8f;
constexpr float kHealth = 1.0f;
constexpr float kDamage = 0.04f;
constexpr int kBoxTop = 70;
constexpr int kBoxBottom = -40;
constexpr int kBoxSide = 40;
constexpr float kShadowSize = 7.0f;

// Added to the floor height for hovering, and also to the spawn height in MakeMosquito.
constexpr float kHoverHeight = 350.0f;
constexpr float kBobHeight = 10.0f;
// The bob phase grows 11 radians a second, so one bob takes about 2π/11 ≈ 0.57 s and y swings
// ±kBobHeight around the hover base.
constexpr float kBobRate = 11.0f;
constexpr float kPondLowest = 150.0f;          // on the pond the mosquito never goes below this y
constexpr float kAnimRate = 2.0f;
constexpr float kTurnRate = 4.5f;
// Used for chasing, going home and the dive's horizontal speed alike.
constexpr float kSpeed = 460.0f;
// Ranges are horizontal only (x and z), so a mosquito 350 above the player is still within range.
constexpr float kNoticeRange = 400.0f;
constexpr float kHomeReachedRange = 150.0f;
constexpr float kBiteRange = 160.0f;
constexpr float kLeashRange = 1200.0f;
// Example: a mosquito 210 below its hover base climbs back in 210 / 150 = 1.4 s before heading
// home.
constexpr float kRiseSpeed = 150.0f;
// Each second of diving adds 2000 downward to the vertical velocity; Forward leaves y alone, so it
// keeps building.
constexpr float kBiteGravity = 2000.0f;
constexpr float kStuckTime = 1.1f;
constexpr float kSplineSpeed = 200.0f;         // spline points per second
constexpr float kLeaveSplineRange = 400.0f;
// The ball must go faster than this; exactly 1400 does not kill.
constexpr float kBallKillSpeed = 1400.0f;

constexpr int kSnoutJoint = 4;
constexpr Point3D kSnoutOffset = {0, -28, 92};
constexpr int kPlayerHeadJoint = 7;
constexpr Point3D kPlayerBitePoint = {0, 18, -17};
constexpr float kBiteDamage = 0.2f;
constexpr float kBiteHurtTime = 2.0f;

constexpr uint32_t kExtraCollision = COLLTYPE_KICKABLE | COLLTYPE_JUMPTARGET;
constexpr uint32_t kSides = SIDE_LEFT | SIDE_RIGHT | SIDE_FRONT | SIDE_BACK;

float DistanceToPlayer(const Point3D& p)
{
	return QuickDistance2D(p.x, p.z, gPlayerPosition.x, gPlayerPosition.z);
}

// Distance to StartPosition; chase only checks the leash when kHasHomeFlag is set.
float DistanceToHome(const ObjNode* m)
{
	return QuickDistance2D(gCurrentPosition.x, gCurrentPosition.z, m->StartPosition.x, m->StartPosition.z);
}

// Returns the angle still left to turn; the callers in this file ignore it.
float TurnToPlayer(ObjNode* m)
{
	return TurnObjectTowardPoint(m, &gCurrentPosition, gPlayerPosition.x, gPlayerPosition.z, kTurnRate, false);
}

// Sets only the x and z velocity from the heading (a heading of 0 moves toward -z); y is kept.
void Forward(ObjNode* m)
{
	gCurrentVelocity.x = -std::sin(m->Rotation.y) * kSpeed;
	gCurrentVelocity.z = -std::cos(m->Rotation.y) * kSpeed;
}

// Moves x and z straight from the velocity; y is left to Hover.
void FlyForward(ObjNode* m)
{
	Forward(m);
	gCurrentPosition.x += gCurrentVelocity.x * gFrameStep;
	gCurrentPosition.z += gCurrentVelocity.z * gFrameStep;
}

float HoverBase(float x, float z)
{
	return TerrainHeightAt(x, z, TERRAIN_LAYER_FLOOR) + kHoverHeight;
}

// Advances this mosquito's bob phase on every call, so it must run once per frame to keep the bob
// rate.
float HoverY(ObjNode* m, float x, float z)
{
	m->FloatVars[kBobPhase] += kBobRate * gFrameStep;
	return HoverBase(x, z) + kBobHeight * std::sin(m->FloatVars[kBobPhase]);
}

void Hover(ObjNode* m)
{
	gCurrentPosition.y = HoverY(m, gCurrentPosition.x, gCurrentPosition.z);
}

bool OnPond()
{
	return gLevelKind == LEVEL_KIND_POND;
}

// Shared frame end for every routine; a dead body skips the buzz but still finishes its move.
void UpdateLiveMosquito(ObjNode* m)
{
	if (m->Skeleton->animNum != MOSQUITO_ANIM_DEAD)
		UpdateFlyingEnemySound(m);
	FinishEnemyMove(m);
}

bool PlayerIsCaught()
{
	return gPlayerIsBug && gPlayerNode && gPlayerNode->Skeleton && gPlayerNode->Skeleton->animNum == BUGANIM_CAUGHT;
}

// Lets a caught player go: standing again, and touchable again.
void ReleasePlayer()
{
	// Acts only on a held player, so a second call from another exit path does nothing.
	if (!PlayerIsCaught())
		return;
	BlendToSkeletonAnim(gPlayerNode->Skeleton, BUGANIM_STAND, 7);
	gPlayerNode->CollisionType = COLLTYPE_PLAYER;
}

// A player that is not a bug is turned into one directly in the caught animation; its velocity is
// zeroed either way.
void CatchPlayer()
{
	if (!gPlayerNode)
		return;
	if (gPlayerIsBug)
		BlendToSkeletonAnim(gPlayerNode->Skeleton, BUGANIM_CAUGHT, 7);
	else
		InitPlayer_Bug(gPlayerNode, &gPlayerPosition, gPlayerNode->Rotation.y, BUGANIM_CAUGHT);
	gPlayerNode->Velocity = {0, 0, 0};
}

void MosquitoFly(ObjNode* m)
{
	SkeletonObj* skel = m->Skeleton;
	skel->playRate = kAnimRate;
	// A well-fed mosquito that is culled falls back to the plain fly animation.
	if ((m->StatusBits & STATUS_BIT_CULLED) && skel->animNum == MOSQUITO_ANIM_FLYFULL)
		SetSkeletonAnim(skel, MOSQUITO_ANIM_FLY);

	switch (m->State) {
		case MOSQUITO_STATE_WATCH:
			TurnToPlayer(m);
			if (DistanceToPlayer(gCurrentPosition) < kNoticeRange) {
				m->State = MOSQUITO_STATE_CHASE;
				if (skel->animNum != MOSQUITO_ANIM_FLY)
					BlendToSkeletonAnim(skel, MOSQUITO_ANIM_FLYFULL, 6);
			}
			Hover(m);
			break;

		case MOSQUITO_STATE_GO_HOME:
			TurnObjectTowardPoint(m, &gCurrentPosition, m->StartPosition.x, m->StartPosition.z, kTurnRate, false);
			FlyForward(m);
			Hover(m);
			if (DistanceToHome(m) < kHomeReachedRange)
				m->State = MOSQUITO_STATE_WATCH;
			break;

		// Rising climbs straight up at kRiseSpeed without bobbing; only on reaching the hover base
		// does it turn for home.
		case MOSQUITO_STATE_RISE:
			if (gCurrentPosition.y < HoverBase(gCurrentPosition.x, gCurrentPosition.z))
				gCurrentPosition.y += kRiseSpeed * gFrameStep;
			else
				m->State = MOSQUITO_STATE_GO_HOME;
			break;

		case MOSQUITO_STATE_CHASE:
		default:
			TurnToPlayer(m);
			FlyForward(m);
			Hover(m);
			// Starting the dive clears the stuck flag, so MosquitoBite starts in its diving
			// branch.
			if (DistanceToPlayer(gCurrentPosition) < kBiteRange) {
				BlendToSkeletonAnim(skel, MOSQUITO_ANIM_BITE, 3);
				m->EventFlags[kStuckFlag] = 0;
			}
			if (m->EventFlags[kHasHomeFlag] && DistanceToHome(m) > kLeashRange)
				m->State = MOSQUITO_STATE_GO_HOME;
			break;
	}

	// The pond floor clamp is applied after every state.
	if (OnPond() && gCurrentPosition.y < kPondLowest)
		gCurrentPosition.y = kPondLowest;
	// A true result means CollideEnemy already dealt with the frame (a kill or deletion), so the
	// frame is not finished twice.
	if (!CollideEnemy(m, ENEMY_MASK_NORMAL))
		UpdateLiveMosquito(m);
}

// Keeps the snout on the caught player's head; at the end of the meal the player goes free.
void MosquitoSuck(ObjNode* m)
{
	// Puts the body where its snout meets the bite point: position = bite − (snout − position).
	// Example: with the snout 90 ahead in x and the bite at x = 500, the body goes to x = 410.
	if (PlayerIsCaught()) {
		Point3D bite, snout;
		GetPointOnJoint(gPlayerNode, kPlayerHeadJoint, &kPlayerBitePoint, &bite);
		GetPointOnJoint(m, kSnoutJoint, &kSnoutOffset, &snout);
		gCurrentPosition.x = bite.x - (snout.x - m->Position.x);
		gCurrentPosition.y = bite.y - (snout.y - m->Position.y);
		gCurrentPosition.z = bite.z - (snout.z - m->Position.z);
	}
	// A stopped skeleton means the suck animation has ended.
	if (m->Skeleton->stopped) {
		BlendToSkeletonAnim(m->Skeleton, MOSQUITO_ANIM_FLYFULL, 5);
		m->State = MOSQUITO_STATE_RISE;
		ReleasePlayer();
	}
	UpdateLiveMosquito(m);
}

void MosquitoBite(ObjNode* m)
{
	SkeletonObj* skel = m->Skeleton;
	// Stuck in the ground, it waits kStuckTime (1.1 s) and then rises.
	if (m->EventFlags[kStuckFlag]) {
		m->FloatVars[kStuckTimer] -= gFrameStep;
		if (m->FloatVars[kStuckTimer] <= 0) {
			BlendToSkeletonAnim(skel, MOSQUITO_ANIM_FLY, 3);
			m->EventFlags[kStuckFlag] = 0;
			m->State = MOSQUITO_STATE_RISE;
		}
	} else {
		TurnToPlayer(m);
		Forward(m);
		gCurrentVelocity.y -= kBiteGravity * gFrameStep;
		StepEnemyMotion();
		// On the pond, reaching kPondLowest ends the dive without sticking.
		if (OnPond() && gCurrentPosition.y < kPondLowest) {
			gCurrentPosition.y = kPondLowest;
			BlendToSkeletonAnim(skel, MOSQUITO_ANIM_FLY, 5);
			m->State = MOSQUITO_STATE_RISE;
		}

		// Where the snout is now.
		m->Position = gCurrentPosition;
		// The transform is rebuilt from this frame's position so that the snout joint is read
		// where the mosquito is now.
		RebuildObjectTransform(m);
		Point3D snout;
		GetPointOnJoint(m, kSnoutJoint, &kSnoutOffset, &snout);
		const float floor = TerrainHeightAt(snout.x, snout.z, TERRAIN_LAYER_FLOOR);
		// Lifts the body by the gap so the snout rests on the floor. Example: floor 100 and snout
		// y 92 raise the body 8.
		if (floor >= snout.y) {
			gCurrentVelocity = {0, 0, 0};
			gCurrentPosition.y += floor - snout.y;
			m->EventFlags[kStuckFlag] = 1;
			m->FloatVars[kStuckTimer] = kStuckTime;
		}

		// A stuck snout cannot catch; only a snout still in flight tests for the player.
		if (!m->EventFlags[kStuckFlag] && TestPointAgainstObjects(&snout, COLLTYPE_PLAYER) > 0) {
			PlayEffect3D(EFFECT_SLURP, &gCurrentPosition);
			BlendToSkeletonAnim(skel, MOSQUITO_ANIM_SUCK, 6);
			CatchPlayer();
			HurtPlayer(nullptr, kBiteDamage, true, false, false, kBiteHurtTime);
			// A bite that kills the player skips the suck and rises at once.
			if (gPlayerIsDead) {
				BlendToSkeletonAnim(skel, MOSQUITO_ANIM_FLY, 6);
				m->State = MOSQUITO_STATE_RISE;
				UpdateLiveMosquito(m);
			} else {
				// MosquitoSuck ends this frame itself, so the return below keeps the frame from
				// being finished twice.
				MosquitoSuck(m);
			}
			return;
		}
	}
	if (!CollideEnemy(m, ENEMY_MASK_NORMAL))
		UpdateLiveMosquito(m);
}

void MosquitoDead(ObjNode* m)
{
	EnemyFallDead(m, true);
}

// Each routine ends the frame itself: finished, or handled by a kill or a deletion.
using MosquitoAnimRoutine = void (*)(ObjNode* m);
// Indexed by animation number; FLYFULL shares MosquitoFly.
constexpr MosquitoAnimRoutine kAnimRoutines[MOSQUITO_NUM_ANIMS] = {
	MosquitoFly,      // 0
	MosquitoBite,     // 1
	MosquitoDead,     // 2
	MosquitoSuck,     // 3
	MosquitoFly,      // 4
};

// Builds the parts common to map and spline mosquitoes; each caller sets its own move function and
// home flag.
ObjNode* MakeMosquito(float x, float z)
{
	ObjNode* m = MakeEnemySkeleton(SKELETON_TYPE_MOSQUITO, x, z, kScale);
	// Raised kHoverHeight above the height MakeEnemySkeleton gives.
	m->Position.y += kHoverHeight;
	m->CollisionType |= kExtraCollision;
	m->CollisionSides = kSides;
	m->Health = kHealth;
	m->Damage = kDamage;
	m->Variant = ENEMY_KIND_MOSQUITO;
	m->State = MOSQUITO_STATE_WATCH;
	m->FloatVars[kBobPhase] = 0;
	SetObjectBoxExtents(m, kBoxTop, kBoxBottom, -kBoxSide, kBoxSide, kBoxSide, -kBoxSide);
	AttachShadowToObject(m, kShadowSize, kShadowSize, false);
	RebuildObjectTransform(m);
	return m;
}

} // namespace

//============================================================================
// Creation
//============================================================================

bool AddMosquito(TerrainItemEntry* item, int x, int z)
{
	// The test is strictly greater, so a count equal to the limit still adds one.
	if (gEnemyCount > MAX_ENEMIES_FOR_MAP_ADD)
		return false;
	ObjNode* m = MakeMosquito(float(x), float(z));
	m->MoveFunc = MoveMosquito;
	// Home is the raised spawn point, copied after MakeMosquito has set the height.
	m->StartPosition = m->Position;
	m->EventFlags[kHasHomeFlag] = 1;
	m->MapItem = item;
	CountEnemy(ENEMY_KIND_MOSQUITO);
	return true;
}

bool PrimeMosquitoOnSpline(int splineIndex, SplineItemEntry* item)
{
	GAME_ASSERT(gSplineTable && splineIndex >= 0 && splineIndex < gSplineCount);
	float x, z;
	// The item's placement along the spline gives the start x and z.
	GetCoordOnSpline(&(*gSplineTable)[splineIndex], item->placement, &x, &z);

	ObjNode* m = MakeMosquito(x, z);
	m->SplineItem = item;
	m->SplineIndex = uint8_t(splineIndex);
	m->SplinePos = item->placement;
	m->StatusBits |= STATUS_BIT_FOLLOWSPLINE;
	m->MoveFunc = nullptr;                 // MoveMosquito once it leaves the spline
	m->SplineMoveFunc = MoveMosquitoOnSpline;
	m->EventFlags[kHasHomeFlag] = 0;

	// Once on the spline list and unlinked together with its shadow, the mosquito is driven only
	// through SplineMoveFunc until EnemyLeaveSpline.
	AddToSplineObjectList(m);
	UnlinkObject(m->Shadow);
	UnlinkObject(m);
	return true;
}

//============================================================================
// Moving
//============================================================================

void MoveMosquito(ObjNode* node)
{
	if (ItemLeftActiveArea(node)) {
		// A held player is let go before the mosquito is deleted, so it is never left in the
		// caught animation.
		if (node->Skeleton->animNum == MOSQUITO_ANIM_SUCK)
			ReleasePlayer();
		DeleteEnemy(node);
		return;
	}
	FetchObjectMotion(node);
	const int anim = node->Skeleton->animNum;
	// Animation numbers outside the table only finish the move.
	if (anim < MOSQUITO_NUM_ANIMS)
		kAnimRoutines[anim](node);
	else
		FinishEnemyMove(node);
}

void MoveMosquitoOnSpline(ObjNode* node)
{
	node->Skeleton->playRate = kAnimRate;
	// Out of view, the mosquito neither advances nor bobs; only its buzz stops.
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
	// The heading follows the direction from last frame's point to the new one.
	node->Rotation.y = YAngleTowardPoint(node->Rotation.y, old.x, old.z, x, z);
	UpdateFlyingEnemySound(node);

	RebuildObjectTransform(node);
	CalcObjectBoxFromNode(node);
	UpdateObjectShadow(node);

	// Leaving the spline goes straight to chasing, and without a home.
	if (DistanceToPlayer(node->Position) < kLeaveSplineRange) {
		EnemyLeaveSpline(node, MoveMosquito);
		node->State = MOSQUITO_STATE_CHASE;
		node->EventFlags[kHasHomeFlag] = 0;
	}
}

//============================================================================
// Hits and death
//============================================================================

bool KillMosquito(ObjNode* node, float vx, float vy, float vz)
{
	// An already dead body is never killed twice.
	if (node->Skeleton->animNum == MOSQUITO_ANIM_DEAD)
		return false;
	// A kill during the meal lets the player go.
	if (node->Skeleton->animNum == MOSQUITO_ANIM_SUCK)
		ReleasePlayer();
	StopFlyingEnemySound(node);
	KillEnemyCommon(node, MoveMosquito);
	node->EventFlags[kHasHomeFlag] = 0;
	node->EventFlags[kStuckFlag] = 0;
	// With the box bottom at 0, the falling body rests on its origin.
	node->BoxBottom = 0;
	if (node->Shadow) {
		DeleteObject(node->Shadow);
		node->Shadow = nullptr;
	}
	SetSkeletonAnim(node->Skeleton, MOSQUITO_ANIM_DEAD);
	node->Velocity = {vx, vy, vz};
	// Returns false on every path.
	return false;
}

bool KillMosquitoByDamage(ObjNode* node)
{
	// Killed by damage, the body keeps its own motion as it falls.
	return KillMosquito(node, node->Velocity.x, node->Velocity.y, node->Velocity.z);
}

void KickMosquito(ObjNode* node, const Vector3D* kickVelocity, float)
{
	KillMosquito(node, kickVelocity->x, kickVelocity->y, kickVelocity->z);
}

bool BallHitMosquito(ObjNode* player, ObjNode* node)
{
	if (player->Speed <= kBallKillSpeed)
		return false;
	// The body is thrown with half the ball's horizontal velocity and 400 upward; the hit counts
	// as taken (true) even when the mosquito was already dead.
	KillMosquito(node, player->Velocity.x * 0.5f, 400.0f, player->Velocity.z * 0.5f);
	PlayEffect3DWithParms(EFFECT_POUND, &node->Position, 62, 2);
	return true;
}
