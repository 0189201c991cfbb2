// The ant: a ground enemy that walks up to the player and throws its spear (or picks up and throws a
// rock), walks to the spear and picks it up again, is knocked over by the rolling ball or a kick, dies
// in liquid or from damage, and on the ant hill rises again as an untouchable ghost. Map ants come from
// map item 9, spline ants walk their spline off the object list until the player comes near.
//
// Invariants:
// - The has-spear flag is set exactly while ChainedNode is the ant's spear in its hand; a rock thrower's
//   ChainedNode is the rock in its hand or null.
// - An ant and its thrown spear point at each other through TargetNode until the spear is picked up or
//   either is deleted; deleting one clears the other's link, so no link outlives its node.
#include "Enemies/Enemies.h"

#include "Audio/Sound.h"
#include "Objects/Collision.h"
#include "Objects/ObjectNodes.h"
#include "Player/Player.h"
#include "QD3D/MeshEffects.h"
#include "QD3D/ModelGroups.h"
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

// Animation numbers index kAntAnimRoutines; number 7 has no routine.
enum
{
	ANT_ANIM_STAND = 0,
	ANT_ANIM_WALK = 1,
	ANT_ANIM_THROWSPEAR = 2,
	ANT_ANIM_PICKUPSPEAR = 3,
	ANT_ANIM_KNOCKEDDOWN = 4,
	ANT_ANIM_GETUP = 5,
	ANT_ANIM_DEAD = 6,
	ANT_ANIM_PICKUPROCK = 8,
	ANT_ANIM_THROWROCK = 9,
	ANT_NUM_ANIMS = 10,
};

// Held in State: whether the ant's spear is in the air, lying on the ground waiting to be fetched,
// or neither.
enum
{
	ANT_STATE_NORMAL = 0,
	ANT_STATE_SPEAR_FLYING = 1,
	ANT_STATE_GET_SPEAR = 2,
};

// Flag slots.
constexpr int kAnimEventFlag = 0;     // EventFlags: the animation's event
constexpr int kHasSpearFlag = 1;      // EventFlags
constexpr int kDeadFlag = 2;          // EventFlags
constexpr int kWalkerFlag = 3;        // EventFlags
constexpr int kGhostSpawnedFlag = 0;  // ExtraFlags
constexpr int kThrowsRocksFlag = 1;   // ExtraFlags
// Counts down from kKnockedTime in AntKnockedDown.
constexpr int kKnockedTimer = 0;      // FloatVars
// Counts up in AntDead until kGhostDelay.
constexpr int kGhostTimer = 1;        // FloatVars
constexpr int kSpearLandedFlag = 0;   // EventFlags of the thrown spear

constexpr float kAntScale = 1.4f;
constexpr float kAntHeight = 150.0f;            // above the floor; the box bottom reaches down to it
constexpr int kAntBoxTop = 80;
constexpr int kAntSplineBoxTop = 70;
constexpr int kAntKnockedBoxTop = 40;
constexpr int kAntBoxBottom = -150;
constexpr int kAntBoxSide = 70;
constexpr float kAntHealth = 1.0f;
constexpr float kAntDamage = 0.1f;

constexpr float kTurnRate = 2.4f;
constexpr float kWalkSpeed = 400.0f;
constexpr float kWalkAnimRate = 1.28f;
// The largest remaining turn, as returned by TurnObjectTowardPoint, at which the ant counts as
// aimed and may throw.
constexpr float kAimTolerance = 0.03f;
constexpr float kThrowRange = 900.0f;
constexpr float kStopWalkingRange = 400.0f;
constexpr float kReachSpearRange = 200.0f;
// The throw speed grows with the distance to the player, so a player 500 away draws a projectile
// speed of 800.
constexpr float kThrowSpeedPerDistance = 1.6f;
constexpr float kSplineSpeed = 100.0f;          // spline points per second
constexpr float kLeaveSplineRange = 600.0f;
constexpr float kDeadRemoveRange = 600.0f;
constexpr float kGhostDelay = 0.5f;
// The value of gLevelKind on which dead ants rise as ghosts.
constexpr int kAntHillLevelKind = 5;
constexpr int kHandJoint = 4;
// The ball must be strictly faster than this to knock an ant down.
constexpr float kBallKnockSpeed = 1400.0f;
constexpr float kBallKnockDamage = 0.5f;
constexpr float kKnockedTime = 2.0f;

constexpr uint32_t kAntMask = COLLTYPE_ENEMY | COLLTYPE_SOLID | COLLTYPE_HURTSENEMY | COLLTYPE_LIQUID;
// Dead ants drop COLLTYPE_HURTSENEMY from what they collide against.
constexpr uint32_t kDeadAntMask = kAntMask & ~COLLTYPE_HURTSENEMY;

constexpr int kSpearModelType = 5;              // in the first shared model group
constexpr int kRockModelType = 6;
// Offsets in the hand joint's frame, applied by PlaceHeldObject.
constexpr Point3D kSpearInHand = {21, -80, -33};
constexpr Point3D kRockInHand = {30, 0, -50};
constexpr float kSpearGravity = 1100.0f;
constexpr float kSpearTiltRate = 0.8f;
// Added to the ant's heading, so the spear flies slightly off the aimed direction.
constexpr float kSpearHeadingError = 0.1f;
constexpr float kSpearBox = 30.0f;
constexpr float kRockGravity = 1300.0f;
constexpr float kRockTiltRate = 3.2f;
constexpr float kRockSpinRate = 1.2f;
constexpr float kRockLaunchUp = 300.0f;
constexpr float kRockBox = 40.0f;
constexpr float kProjectileDamage = 0.12f;

//============================================================================
// Small helpers
//============================================================================

SkeletonObj* Skel(ObjNode* ant)
{
	return ant->Skeleton;
}

bool IsDead(const ObjNode* ant)
{
	return ant->EventFlags[kDeadFlag] != 0;
}

bool ThrowsRocks(const ObjNode* ant)
{
	return ant->ExtraFlags[kThrowsRocksFlag] != 0;
}

uint32_t AntMask(const ObjNode* ant)
{
	return IsDead(ant) ? kDeadAntMask : kAntMask;
}

float DistanceToPlayer(const Point3D& p)
{
	return QuickDistance2D(p.x, p.z, gPlayerPosition.x, gPlayerPosition.z);
}

float TurnToPlayer(ObjNode* ant)
{
	// Returns the turn still remaining after this frame's turn, which callers compare with
	// kAimTolerance.
	return TurnObjectTowardPoint(ant, &gCurrentPosition, gPlayerPosition.x, gPlayerPosition.z, kTurnRate, false);
}

// Heading 0 walks toward -z. Gravity accumulates into the vertical velocity every frame, and
// StepEnemyMotion moves the ant by gCurrentVelocity.
void WalkForward(ObjNode* ant)
{
	const float heading = ant->Rotation.y;
	gCurrentVelocity.x = -std::sin(heading) * kWalkSpeed;
	gCurrentVelocity.z = -std::cos(heading) * kWalkSpeed;
	gCurrentVelocity.y -= gFrameStep * ENEMY_GRAVITY;
	StepEnemyMotion();
}

void SetAnimBoxTop(ObjNode* ant, int top)
{
	ant->BoxTop = int16_t(top);
}

// The thrown spear this ant is linked with, or null when the link is broken.
ObjNode* LinkedSpear(ObjNode* ant)
{
	ObjNode* spear = ant->TargetNode;
	// The link counts only while the spear is not marked deleted and points back at this ant;
	// otherwise it is treated as broken.
	if (!spear || spear->CollisionType == OBJNODE_DELETED_MARKER || spear->TargetNode != ant)
		return nullptr;
	return spear;
}

// Breaks the ant ↔ spear link from either side before one of them goes away.
void BreakSpearLink(ObjNode* node)
{
	// The other side is cleared only when it points back, so a link that node holds to a different
	// object is left alone.
	ObjNode* other = node->TargetNode;
	if (other && other->TargetNode == node)
		other->TargetNode = nullptr;
	node->TargetNode = nullptr;
}

void DeleteAnt(ObjNode* ant)
{
	// The link is broken before deletion so that the surviving spear or ant holds no pointer to
	// the deleted node.
	BreakSpearLink(ant);
	DeleteEnemy(ant);
}

void DeleteProjectile(ObjNode* projectile)
{
	BreakSpearLink(projectile);
	DeleteObject(projectile);
}

void UpdateModelObject(ObjNode* node)
{
	RebuildObjectTransform(node);
	if (node->CollisionBoxes)
		CalcObjectBoxFromNode(node);
	UpdateObjectShadow(node);
}

// Overwrites the shared gNewObjectDefinition and chains the new model to the ant in both
// directions. A previous ChainedNode is overwritten without deletion, so the pick-up callers
// create a model only when the hand is empty.
ObjNode* MakeHeldModel(ObjNode* ant, int modelType)
{
	NewObjectParams& def = gNewObjectDefinition;
	def = NewObjectParams{};
	def.ModelGroup = MODEL_GROUP_SHARED1;
	def.ModelType = uint8_t(modelType);
	def.Coord = ant->Position;
	def.Flags = gDistanceFadeStatusBits;
	def.Slot = uint16_t(ant->SortKey + 1);
	def.MoveCall = nullptr;
	def.Rot = 0;
	def.Scale = 1.0f;
	ObjNode* held = MakeNewDisplayGroupObject(&def);
	GAME_ASSERT(held);
	ant->ChainedNode = held;
	held->ChainOwner = ant;
	return held;
}

void ArmAntWithSpear(ObjNode* ant)
{
	MakeHeldModel(ant, kSpearModelType);
	ant->EventFlags[kHasSpearFlag] = 1;
}

// Hands the held model over to the world: it is no longer chained to the ant.
ObjNode* ReleaseHeldObject(ObjNode* ant)
{
	// Nothing is deleted here; the caller either gives the object a MoveFunc or deletes it.
	ObjNode* held = ant->ChainedNode;
	ant->ChainedNode = nullptr;
	if (held)
		held->ChainOwner = nullptr;
	return held;
}

// The spear or rock follows the hand: the offset in the hand joint's frame.
void PlaceHeldObject(ObjNode* ant)
{
	ObjNode* held = ant->ChainedNode;
	if (!held)
		return;
	Point3D offset;
	// Rock throwers always use the rock offset. A spear ant whose flag is clear has nothing in
	// hand to place.
	if (ThrowsRocks(ant))
		offset = kRockInHand;
	else if (ant->EventFlags[kHasSpearFlag])
		offset = kSpearInHand;
	else
		return;

	Matrix4x4 joint, shift;
	FindJointFullMatrix(ant, kHandJoint, &joint);
	Q3Matrix4x4_SetTranslate(&shift, offset.x, offset.y, offset.z);
	// The offset is applied in the joint's frame, and the translation row of the result gives the
	// held object's world position.
	MatrixMultiply(&shift, &joint, &held->Transform);
	held->Position = {held->Transform.value[3][0], held->Transform.value[3][1], held->Transform.value[3][2]};
}

void DropRock(ObjNode* ant)
{
	// Only a rock thrower's held rock is destroyed; a spear ant keeps its spear when knocked down.
	if (ThrowsRocks(ant) && ant->ChainedNode) {
		ObjNode* rock = ReleaseHeldObject(ant);
		DeleteObject(rock);
	}
}

bool CollideAnt(ObjNode* ant)
{
	return CollideEnemy(ant, AntMask(ant));
}

bool InLiquid(const ObjNode* ant)
{
	// The hide-shadow status bit is what marks the ant as being in liquid.
	return (ant->StatusBits & STATUS_BIT_HIDESHADOW) != 0;
}

//============================================================================
// Projectiles
//============================================================================

void MoveThrownSpear(ObjNode* spear)
{
	// A spear leaving the active area is deleted and its link broken, so LinkedSpear turns null
	// and the ant stops waiting for it.
	if (ItemLeftActiveArea(spear)) {
		DeleteProjectile(spear);
		return;
	}
	if (!spear->EventFlags[kSpearLandedFlag]) {
		const float dt = gFrameStep;
		spear->Velocity.y -= dt * kSpearGravity;
		spear->Position.x += spear->Velocity.x * dt;
		spear->Position.y += spear->Velocity.y * dt;
		spear->Position.z += spear->Velocity.z * dt;
		// The tilt stops once it passes -PI.
		if (spear->Rotation.x > -PI)
			spear->Rotation.x -= dt * kSpearTiltRate;

		const float floor = TerrainHeightAt(spear->Position.x, spear->Position.z, TERRAIN_LAYER_FLOOR);
		// On landing the spear stops and becomes plain solid, so it no longer hurts the player.
		// The landed flag is what sends its ant to fetch it.
		if (floor >= spear->Position.y) {
			spear->Position.y = floor;
			spear->Velocity = {0, 0, 0};
			spear->EventFlags[kSpearLandedFlag] = 1;
			spear->CollisionType = COLLTYPE_SOLID;
			PlayEffect3D(EFFECT_HITDIRT, &spear->Position);
		}
	}
	UpdateModelObject(spear);
}

void MoveThrownRock(ObjNode* rock)
{
	if (ItemLeftActiveArea(rock)) {
		DeleteObject(rock);
		return;
	}
	const float dt = gFrameStep;
	rock->Velocity.y -= dt * kRockGravity;
	rock->Position.x += rock->Velocity.x * dt;
	rock->Position.y += rock->Velocity.y * dt;
	rock->Position.z += rock->Velocity.z * dt;
	rock->Rotation.x += dt * kRockTiltRate;
	rock->Rotation.y += dt * kRockSpinRate;

	// A rock keeps flying while above the floor. On reaching the floor it explodes and is deleted;
	// rocks have no link to break.
	if (rock->Position.y > TerrainHeightAt(rock->Position.x, rock->Position.z, TERRAIN_LAYER_FLOOR)) {
		UpdateModelObject(rock);
		return;
	}
	PlayEffect3D(EFFECT_HITDIRT, &rock->Position);
	ExplodeObject(rock, 500, 0, 1, 0.3f);
	DeleteObject(rock);
}

// Sets a released projectile flying from the hand toward where the ant faces.
void LaunchProjectile(ObjNode* ant, ObjNode* shot, float heading, float up, float box)
{
	// gCurrentPosition is the throwing ant's position, so the speed depends on its distance to the
	// player at the moment of release.
	const float speed = DistanceToPlayer(gCurrentPosition) * kThrowSpeedPerDistance;
	shot->Velocity = {-std::sin(heading) * speed, up, -std::cos(heading) * speed};
	// The projectile hurts the player from every side, within a cube of half-size box.
	shot->CollisionType = COLLTYPE_HURTSPLAYER;
	shot->CollisionSides = SIDE_ALL;
	shot->Damage = kProjectileDamage;
	shot->Scale = {1, 1, 1};
	SetObjectBoxExtents(shot, box, -box, -box, box, box, -box);
	(void)ant;
}

//============================================================================
// Animation routines: each returns true when the ant is gone or dead and handled (no finish)
//============================================================================

bool AntStand(ObjNode* ant)
{
	// While the spear flies the ant only waits. When the spear lands, the ant walks to fetch it. A
	// broken link returns it to normal with an empty hand.
	if (ant->State == ANT_STATE_SPEAR_FLYING) {
		ObjNode* spear = LinkedSpear(ant);
		if (!spear) {
			ant->State = ANT_STATE_NORMAL;
			ant->TargetNode = nullptr;
		} else if (spear->EventFlags[kSpearLandedFlag]) {
			ant->State = ANT_STATE_GET_SPEAR;
			SetSkeletonAnim(Skel(ant), ANT_ANIM_WALK);
		}
	} else {
		const float remaining = TurnToPlayer(ant);
		// A throw starts only once the ant is aimed and within range. Rock throwers blend into
		// picking up a rock; spear ants throw only while holding their spear.
		if (remaining < kAimTolerance && DistanceToPlayer(gCurrentPosition) < kThrowRange) {
			if (ThrowsRocks(ant)) {
				BlendToSkeletonAnim(Skel(ant), ANT_ANIM_PICKUPROCK, 5);
				// The event flag is cleared so that only the new animation's event triggers the
				// release.
				ant->EventFlags[kAnimEventFlag] = 0;
			} else if (ant->EventFlags[kHasSpearFlag]) {
				SetSkeletonAnim(Skel(ant), ANT_ANIM_THROWSPEAR);
				ant->EventFlags[kAnimEventFlag] = 0;
			}
		}
	}

	if (CollideAnt(ant))
		return true;
	// Liquid kills the ant only after its collision has run without removing it.
	if (InLiquid(ant))
		KillAnt(ant);
	return false;
}

bool AntWalk(ObjNode* ant)
{
	Skel(ant)->playRate = kWalkAnimRate;
	bool walked = false;
	// Walks toward the linked spear and switches to the pick-up animation within 200 of it. If the
	// link breaks, the state becomes normal, and the same frame falls through to walking toward
	// the player.
	if (ant->State == ANT_STATE_GET_SPEAR) {
		ObjNode* spear = LinkedSpear(ant);
		if (spear) {
			TurnObjectTowardPoint(ant, &gCurrentPosition, spear->Position.x, spear->Position.z, kTurnRate, false);
			WalkForward(ant);
			walked = true;
			if (QuickDistance2D(gCurrentPosition.x, gCurrentPosition.z, spear->Position.x, spear->Position.z)
					< kReachSpearRange) {
				ant->EventFlags[kAnimEventFlag] = 0;
				ant->State = ANT_STATE_NORMAL;
				SetSkeletonAnim(Skel(ant), ANT_ANIM_PICKUPSPEAR);
			}
		} else {
			ant->State = ANT_STATE_NORMAL;
		}
	}
	if (!walked && ant->State != ANT_STATE_GET_SPEAR) {
		TurnToPlayer(ant);
		WalkForward(ant);
		// Within 400 of the player the walk blends back to standing, where AntStand decides about
		// throwing.
		if (DistanceToPlayer(gCurrentPosition) < kStopWalkingRange)
			BlendToSkeletonAnim(Skel(ant), ANT_ANIM_STAND, 2);
	}

	if (CollideAnt(ant))
		return true;
	if (InLiquid(ant))
		KillAnt(ant);
	return false;
}

bool AntThrowSpear(ObjNode* ant)
{
	const float remaining = TurnToPlayer(ant);
	if (ant->EventFlags[kAnimEventFlag]) {
		ant->EventFlags[kAnimEventFlag] = 0;
		// The event releases the spear only if the ant is aimed and still holds it; otherwise the
		// event is consumed and the spear stays in hand.
		if (remaining < kAimTolerance && ant->EventFlags[kHasSpearFlag] && ant->ChainedNode) {
			ObjNode* spear = ReleaseHeldObject(ant);
			ant->TargetNode = spear;
			spear->TargetNode = ant;
			spear->MoveFunc = MoveThrownSpear;
			spear->Rotation = {PI / 2, ant->Rotation.y + kSpearHeadingError, 0};
			spear->EventFlags[kSpearLandedFlag] = 0;
			// No upward launch speed is given, so the arc comes from gravity alone.
			LaunchProjectile(ant, spear, spear->Rotation.y, 0, kSpearBox);
			AttachShadowToObject(spear, 1.7f, 4.5f, false);
			RebuildObjectTransform(spear);
			ant->EventFlags[kHasSpearFlag] = 0;
			ant->State = ANT_STATE_SPEAR_FLYING;
			PlayEffect3D(EFFECT_THROWSPEAR, &gCurrentPosition);
		}
	}
	if (Skel(ant)->stopped)
		SetSkeletonAnim(Skel(ant), ANT_ANIM_STAND);
	return CollideAnt(ant);
}

bool AntPickUpSpear(ObjNode* ant)
{
	// The ant stands still while bending down. On the event, the landed spear is deleted and a
	// fresh spear model is armed in its place, even when the spear was already gone.
	gCurrentVelocity.x = 0;
	gCurrentVelocity.z = 0;
	if (ant->EventFlags[kAnimEventFlag]) {
		ant->EventFlags[kAnimEventFlag] = 0;
		if (ObjNode* spear = LinkedSpear(ant))
			DeleteProjectile(spear);
		ant->TargetNode = nullptr;
		if (!ant->ChainedNode)
			ArmAntWithSpear(ant);
	}
	if (Skel(ant)->stopped) {
		// At the end walkers resume walking and others stand.
		if (ant->EventFlags[kWalkerFlag]) {
			SetSkeletonAnim(Skel(ant), ANT_ANIM_WALK);
			ant->State = ANT_STATE_NORMAL;
		} else {
			SetSkeletonAnim(Skel(ant), ANT_ANIM_STAND);
		}
	}
	return CollideAnt(ant);
}

bool AntKnockedDown(ObjNode* ant)
{
	// Friction applies only on the ground, so a knocked ant keeps its horizontal speed in the air.
	// The low box top stays until AntGetUp finishes.
	if (ant->StatusBits & STATUS_BIT_GROUNDED)
		ApplyEnemyFrictionXZ(ENEMY_KNOCKDOWN_FRICTION);
	gCurrentVelocity.y -= gFrameStep * ENEMY_GRAVITY;
	StepEnemyMotion();
	ant->FloatVars[kKnockedTimer] -= gFrameStep;
	if (ant->FloatVars[kKnockedTimer] <= 0) {
		// A dead ant switches to the dead animation with its ghost timer and ghost flag reset; a
		// living one gets up.
		if (IsDead(ant)) {
			SetSkeletonAnim(Skel(ant), ANT_ANIM_DEAD);
			ant->FloatVars[kGhostTimer] = 0;
			ant->ExtraFlags[kGhostSpawnedFlag] = 0;
		} else {
			SetSkeletonAnim(Skel(ant), ANT_ANIM_GETUP);
		}
	}
	return CollideAnt(ant);
}

bool AntGetUp(ObjNode* ant)
{
	ApplyEnemyFrictionXZ(ENEMY_GETUP_FRICTION);
	gCurrentVelocity.y -= gFrameStep * ENEMY_GRAVITY;
	StepEnemyMotion();
	if (Skel(ant)->stopped) {
		// The full box height is restored only at the end of getting up. An ant whose spear was
		// thrown goes to fetch it.
		SetAnimBoxTop(ant, kAntBoxTop);
		if (ant->State == ANT_STATE_SPEAR_FLYING || ant->State == ANT_STATE_GET_SPEAR) {
			ant->State = ANT_STATE_GET_SPEAR;
			SetSkeletonAnim(Skel(ant), ANT_ANIM_WALK);
		} else {
			SetSkeletonAnim(Skel(ant), ANT_ANIM_STAND);
		}
	}
	return CollideAnt(ant);
}

void SpawnGhost(ObjNode* body)
{
	// The flag is set first, so each body spawns at most one ghost.
	body->ExtraFlags[kGhostSpawnedFlag] = 1;
	const bool rocks = ThrowsRocks(body);
	// The ghost is a full new ant with MoveAnt, made without a shadow. It is counted as an enemy,
	// and spear ants get a spear.
	ObjNode* ghost = MakeAntObject(gCurrentPosition.x, gCurrentPosition.z, false, rocks);
	ghost->StatusBits |= STATUS_BIT_ADDITIVE | STATUS_BIT_NOZWRITE | STATUS_BIT_FOGFREE;
	ghost->EventFlags[kWalkerFlag] = body->EventFlags[kWalkerFlag];
	ghost->ExtraFlags[kThrowsRocksFlag] = rocks;
	// Copying the body's animation, clock and next event lets the ghost start in the body's pose,
	// then blend to standing.
	SetSkeletonAnim(Skel(ghost), Skel(body)->animNum);
	Skel(ghost)->animClock = Skel(body)->animClock;
	Skel(ghost)->nextEvent = Skel(body)->nextEvent;
	Skeleton_UpdateJoints(Skel(ghost));
	ghost->Position = gCurrentPosition;
	ghost->OldPosition = gCurrentPosition;
	// A collision type of 0 makes the ghost untouchable.
	ghost->CollisionType = 0;
	BlendToSkeletonAnim(Skel(ghost), ANT_ANIM_STAND, 4);
	RebuildObjectTransform(ghost);
	CalcObjectBoxFromNode(ghost);
	PlaceHeldObject(ghost);
}

bool AntDead(ObjNode* ant)
{
	// A culled dead ant more than 600 from the player is removed.
	if ((ant->StatusBits & STATUS_BIT_CULLED) && DistanceToPlayer(gCurrentPosition) > kDeadRemoveRange) {
		DeleteAnt(ant);
		return true;
	}
	if (ant->StatusBits & STATUS_BIT_GROUNDED)
		ApplyEnemyFrictionXZ(ENEMY_GETUP_FRICTION);
	gCurrentVelocity.y -= gFrameStep * ENEMY_GRAVITY;
	StepEnemyMotion();
	if (CollideEnemy(ant, kDeadAntMask))
		return true;

	// Ghosts rise only on the ant hill level, only once, and not from bodies in liquid, after 0.5
	// seconds of lying dead.
	if (gLevelKind == kAntHillLevelKind && !ant->ExtraFlags[kGhostSpawnedFlag] && !InLiquid(ant)) {
		ant->FloatVars[kGhostTimer] += gFrameStep;
		if (ant->FloatVars[kGhostTimer] > kGhostDelay)
			SpawnGhost(ant);
	}
	return false;
}

bool AntPickUpRock(ObjNode* ant)
{
	gCurrentVelocity.x = 0;
	gCurrentVelocity.z = 0;
	// Collision runs before the event, so an ant removed by it never makes a rock.
	if (CollideAnt(ant))
		return true;
	if (ant->EventFlags[kAnimEventFlag]) {
		ant->EventFlags[kAnimEventFlag] = 0;
		if (!ant->ChainedNode)
			MakeHeldModel(ant, kRockModelType);
	}
	if (Skel(ant)->stopped)
		SetSkeletonAnim(Skel(ant), ANT_ANIM_THROWROCK);
	return false;
}

bool AntThrowRock(ObjNode* ant)
{
	TurnToPlayer(ant);
	if (CollideAnt(ant))
		return true;
	// Without a rock in hand the event flag stays set until one is there.
	if (ant->EventFlags[kAnimEventFlag] && ant->ChainedNode) {
		ant->EventFlags[kAnimEventFlag] = 0;
		ObjNode* rock = ReleaseHeldObject(ant);
		rock->MoveFunc = MoveThrownRock;
		LaunchProjectile(ant, rock, ant->Rotation.y, kRockLaunchUp, kRockBox);
		AttachShadowToObject(rock, 2, 2, false);
		RebuildObjectTransform(rock);
	}
	if (Skel(ant)->stopped)
		BlendToSkeletonAnim(Skel(ant), ANT_ANIM_STAND, 3);
	return false;
}

using AntAnimRoutine = bool (*)(ObjNode* ant);
// Indexed by animNum; MoveAnt range-checks the number and skips null entries.
constexpr AntAnimRoutine kAntAnimRoutines[ANT_NUM_ANIMS] = {
	AntStand,          // 0
	AntWalk,           // 1
	AntThrowSpear,     // 2
	AntPickUpSpear,    // 3
	AntKnockedDown,    // 4
	AntGetUp,          // 5
	AntDead,           // 6
	nullptr,           // 7 unused
	AntPickUpRock,     // 8
	AntThrowRock,      // 9
};

// The shared set-up of map, spline and ghost ants.
void SetUpAnt(ObjNode* ant, int boxTop, bool withShadow)
{
	// Adds kick and jump targeting to the types MakeEnemySkeleton set. The height raise puts the
	// box bottom (-150) at the floor.
	ant->CollisionType |= COLLTYPE_KICKABLE | COLLTYPE_JUMPTARGET;
	ant->Health = kAntHealth;
	ant->Damage = kAntDamage;
	ant->Position.y += kAntHeight;
	ant->MoveFunc = MoveAnt;
	ant->Variant = ENEMY_KIND_ANT;
	ant->CollisionSides = SIDE_LEFT | SIDE_RIGHT | SIDE_FRONT | SIDE_BACK;
	SetObjectBoxExtents(ant, boxTop, kAntBoxBottom, -kAntBoxSide, kAntBoxSide, kAntBoxSide, -kAntBoxSide);
	RandomizeTargetOffset(ant, 200);
	if (withShadow)
		AttachShadowToObject(ant, 8, 8, false);
	RebuildObjectTransform(ant);
}

} // namespace

//============================================================================
// Creation
//============================================================================

ObjNode* MakeAntObject(float x, float z, bool withShadow, bool throwsRocks)
{
	// Spear ants are armed at creation; rock throwers start empty-handed and make a rock on each
	// pick-up.
	ObjNode* newObj = MakeEnemySkeleton(SKELETON_TYPE_ANT, x, z, kAntScale);
	GAME_ASSERT(newObj);
	SetUpAnt(newObj, kAntBoxTop, withShadow);
	newObj->ExtraFlags[kThrowsRocksFlag] = throwsRocks;
	if (!throwsRocks) {
		ArmAntWithSpear(newObj);
		PlaceHeldObject(newObj);
	}
	CountEnemy(ENEMY_KIND_ANT);
	return newObj;
}

bool AddAnt(TerrainItemEntry* item, int x, int z)
{
	// Refused when the ant count already exceeds 4. With 4 ants a fifth is still added; with 5 the
	// next is refused.
	if (gEnemyCount > MAX_ENEMIES_FOR_MAP_ADD || gEnemyCountByKind[ENEMY_KIND_ANT] > 4)
		return false;
	// parm[0] equal to 1 makes a rock thrower, and bit 0 of parm[3] makes a walker.
	const bool throwsRocks = item->parm[0] == 1;
	ObjNode* ant = MakeAntObject(float(x), float(z), true, throwsRocks);
	ant->ExtraFlags[kThrowsRocksFlag] = throwsRocks;
	ant->MapItem = item;
	ant->EventFlags[kWalkerFlag] = item->parm[3] & 1;
	return true;
}

bool PrimeAntOnSpline(int splineIndex, SplineItemEntry* item)
{
	GAME_ASSERT(gSplineTable && splineIndex >= 0 && splineIndex < gSplineCount);
	const SplinePath* spline = &(*gSplineTable)[splineIndex];
	float x, z;
	GetCoordOnSpline(spline, item->placement, &x, &z);

	ObjNode* ant = MakeEnemySkeleton(SKELETON_TYPE_ANT, x, z, kAntScale);
	ant->SplineItem = item;
	ant->SplineIndex = uint8_t(splineIndex);
	ant->SplinePos = item->placement;
	SetSkeletonAnim(ant->Skeleton, ANT_ANIM_WALK);
	SetUpAnt(ant, kAntSplineBoxTop, true);
	// With no MoveFunc the ant moves only through SplineMoveFunc while on the spline.
	ant->MoveFunc = nullptr;        // MoveAnt once it leaves the spline
	ant->EventFlags[kWalkerFlag] = 1;
	ant->SplineMoveFunc = MoveAntOnSpline;
	ArmAntWithSpear(ant);
	PlaceHeldObject(ant);

	// The ant, its spear and its shadow are unlinked, leaving the spline object list to drive them
	// until EnemyLeaveSpline.
	AddToSplineObjectList(ant);
	UnlinkObject(ant->ChainedNode);
	UnlinkObject(ant->Shadow);
	UnlinkObject(ant);
	return true;
}

//============================================================================
// Moving
//============================================================================

void MoveAnt(ObjNode* node)
{
	if (ItemLeftActiveArea(node)) {
		DeleteAnt(node);
		return;
	}
	// Loads the ant's motion into gCurrentPosition and gCurrentVelocity. A routine returning true
	// ends the frame without FinishEnemyMove; otherwise the hand object is placed after the final
	// position is written back.
	FetchObjectMotion(node);
	const int anim = node->Skeleton->animNum;
	const AntAnimRoutine routine = anim < ANT_NUM_ANIMS ? kAntAnimRoutines[anim] : nullptr;
	if (routine && routine(node))
		return;
	FinishEnemyMove(node);
	PlaceHeldObject(node);
}

void MoveAntOnSpline(ObjNode* node)
{
	// The ant advances along the spline even when out of view. Only visible ants update heading,
	// height and model, and only they can leave the spline within 600 of the player.
	const bool visible = SplineObjectInView(node);
	const Point3D old = node->Position;
	AdvanceOnSpline(node, kSplineSpeed);
	float x, z;
	SplineObjectCoord(node, &x, &z);
	node->Position.x = x;
	node->Position.z = z;
	if (!visible)
		return;

	// Faces the direction of travel from the previous position to the new one.
	node->Rotation.y = YAngleTowardPoint(node->Rotation.y, old.x, old.z, x, z);
	node->Position.y = TerrainHeightAt(x, z, TERRAIN_LAYER_FLOOR) + kAntHeight;
	UpdateModelObject(node);
	PlaceHeldObject(node);
	if (DistanceToPlayer(node->Position) < kLeaveSplineRange) {
		EnemyLeaveSpline(node, MoveAnt);
		node->State = ANT_STATE_NORMAL;
	}
}

//============================================================================
// Hits, knocks, death
//============================================================================

namespace {

bool KnockAntDown(ObjNode* ant, const Vector3D& velocity, float damage)
{
	// An ant already knocked down ignores further knocks and reports no death. Otherwise it leaves
	// any spline, drops a held rock, takes the given velocity, a 2-second timer and the low box,
	// and returns DamageEnemy's result.
	if (ant->Skeleton->animNum == ANT_ANIM_KNOCKEDDOWN)
		return false;
	EnemyLeaveSpline(ant, MoveAnt);
	DropRock(ant);
	ant->Velocity = velocity;
	BlendToSkeletonAnim(ant->Skeleton, ANT_ANIM_KNOCKEDDOWN, 9);
	ant->FloatVars[kKnockedTimer] = kKnockedTime;
	SetAnimBoxTop(ant, kAntKnockedBoxTop);
	gCurrentVelocity.x *= 0.2f;
	gCurrentVelocity.y *= 0.2f;
	gCurrentVelocity.z *= 0.2f;
	return DamageEnemy(ant, damage);
}

} // namespace

bool BallHitAnt(ObjNode* player, ObjNode* ant)
{
	if (player->Speed <= kBallKnockSpeed)
		return false;
	// Takes 80% of the ball's velocity plus 250 upward. For example, (2000, 0, 0) becomes (1600,
	// 250, 0).
	const Vector3D v = {player->Velocity.x * 0.8f, player->Velocity.y * 0.8f + 250.0f, player->Velocity.z * 0.8f};
	const bool died = KnockAntDown(ant, v, kBallKnockDamage);
	PlayEffect3DWithParms(EFFECT_POUND, &player->Position, 62, 2);
	return died;
}

bool KnockAnt(ObjNode* ant, const Vector3D* velocity, float damage)
{
	// velocity must not be null.
	return KnockAntDown(ant, *velocity, damage);
}

bool KillAnt(ObjNode* ant)
{
	// Acts only once per ant and always returns false. An ant already knocked down keeps its
	// running timer and turns to the dead animation when it ends; any other ant starts a full
	// 2-second knockdown first.
	if (IsDead(ant))
		return false;
	KillEnemyCommon(ant, MoveAnt);
	ant->EventFlags[kDeadFlag] = 1;
	if (ant->Skeleton->animNum != ANT_ANIM_KNOCKEDDOWN) {
		SetSkeletonAnim(ant->Skeleton, ANT_ANIM_KNOCKEDDOWN);
		ant->FloatVars[kKnockedTimer] = kKnockedTime;
	}
	return false;
}
