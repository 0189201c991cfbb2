// The bug's move dispatcher: one behaviour per skeleton animation (the bug has no other state), the bug's
// controls and the common tail of every behaviour.
//
// Invariants:
// - kBugBehaviours has one routine per BUGANIM_ value, in that order; an animation outside it is fatal.
// - Every behaviour ends in FinishBugMove, except those that place the bug on another creature (they set
//   its transform themselves) and the curl that hands over to the ball.
#include "Player/PlayerMove.h"
#include "Player/PlayerMoveBehaviours.h"

#include "Audio/Sound.h"
#include "Input/Input.h"
#include "Items/Particles.h"
#include "Objects/ObjectNodes.h"
#include "Persistence/Prefs.h"
#include "Player/Player.h"
#include "QD3D/View.h"
#include "Skeleton/SkeletonAnim.h"
#include "System/Alerts.h"
#include "System/GameFlow.h"
#include "System/Trace.h"

#include <cmath>

namespace {

// Frictions of the behaviours (units/s²).
constexpr float kFrictionWalk = 600.0f;
// Friction passed to ApplyFrictionAndGravity while curling up or uncurling; the curl is over three
// times as stiff as walking (2000 against 600).
constexpr float kFrictionCurl = 2000.0f;
constexpr float kFrictionKick = 4000.0f;
constexpr float kFrictionKnockback = 2000.0f;
constexpr float kFrictionDead = 3000.0f;
constexpr float kFrictionTrapped = 6000.0f;
constexpr float kFrictionSwim = 100.0f;

// Upward velocity a jump from standing or walking sets at once; MoveBug_Jump then lets gravity
// lower it.
constexpr float kJumpSpeed = 2000.0f;
constexpr float kSwimJumpSpeed = 1428.5714f;
// While gCurrentVelocity.y is still above this, the jump animation keeps playing; e.g. a jump
// starting at 2000 blends to the fall once gravity has brought it under 900, before the bug
// reaches its peak.
constexpr float kFallBlendBelowVY = 900.0f;
constexpr float kWalkAnimRatePerSpeed = 0.006f;
constexpr float kTurnRatePerSpeed = 0.013f;
constexpr float kBugSteeringScale = 0.08f;
constexpr float kBugAccelScale = 30.0f;
// DoBugControls treats the bug as grounded when the grounded status bit is set or it is less than
// this far above the ground, so tiny bumps still allow a kick and full steering.
constexpr float kGroundedHeight = 5.0f;
// Ball time drained per second while caught: one second in MoveBug_Caught subtracts 0.1.
constexpr float kCaughtBallTimeDrain = 0.1f;

constexpr float kDeadlySinkSpeed = 30.0f;
constexpr float kSwimAnimRate = 1.5f;
constexpr float kSinkAnimRate = 0.7f;
constexpr float kSwimAccelFactor = 0.6f;
// Seconds between ripples while swimming; at a frame step of 1/60 the timer first exceeds 0.25 on
// the 16th frame.
constexpr float kRippleInterval = 0.25f;
constexpr float kRippleHeight = 75.0f;
constexpr float kRippleScale = 3.0f;
constexpr float kLeaveWaterSplashSize = 0.2f;
constexpr float kLeaveWaterSplashVolume = 3.0f;
constexpr uint8_t kBurningLiquid = 3;

// Fire trailing a burning bug.
constexpr float kBurnInterval = 0.04f;
constexpr int kBurnParticlesPerPuff = 3;

// These three are cleared by ResetBugMoveEffects; -1 in gBurnParticleGroup makes the next burst
// create a new group.
float gRippleTimer = 0;
float gBurnTimer = 0;
int32_t gBurnParticleGroup = -1;

// Uses the skeleton's stopped flag, so a behaviour switches only after its animation has run to
// the end.
bool AnimEnded(const ObjNode* theNode)
{
	return theNode->Skeleton->stopped;
}

int CurrentAnim(const ObjNode* theNode)
{
	return theNode->Skeleton->animNum;
}

void Blend(ObjNode* theNode, int anim, float speed)
{
	BlendToSkeletonAnim(theNode->Skeleton, anim, speed);
}

bool SteeringIsPlayerRelative()
{
	return gSteeringKeysHeld && gPrefs.playerRelativeKeys;
}

// "Move" of the behaviour table: steering allowed unless noControl.
bool Move(bool noControl)
{
	// Returns DoPlayerMovementAndCollision's result; every behaviour that gets true skips its
	// animation changes and controls for that frame.
	return DoPlayerMovementAndCollision(noControl);
}

//============================================================================
// Behaviours
//============================================================================

void MoveBug_Stand(ObjNode* theNode)
{
	// Standing or walking means no joint is held, which matters because MoveBug_Fall skips the
	// jump assist while gJointTarget is set.
	gJointTarget = nullptr;
	ApplyFrictionAndGravity(kFrictionWalk);
	if (!Move(false)) {
		// Only the settled stand animation starts a walk, so a stand still being blended into from
		// another animation is not interrupted.
		if (CurrentAnim(theNode) == BUGANIM_STAND && theNode->Speed > 1)
			Blend(theNode, BUGANIM_WALK, 9);
		DoBugControls(1);
	}
	FinishBugMove(theNode);
}

void MoveBug_Walk(ObjNode* theNode)
{
	gJointTarget = nullptr;
	// Controls run before friction here, while standing applies them after the move.
	DoBugControls(1);
	ApplyFrictionAndGravity(kFrictionWalk);
	if (!Move(false) && CurrentAnim(theNode) == BUGANIM_WALK) {
		if (theNode->Speed < 1)
			Blend(theNode, BUGANIM_STAND, 6);
		else
			theNode->Skeleton->playRate = theNode->Speed * kWalkAnimRatePerSpeed;
	}
	FinishBugMove(theNode);
}

void MoveBug_CurlUp(ObjNode* theNode)
{
	gPlayerCanControl = false;
	if (AnimEnded(theNode)) {
		// The position is copied and handed to InitPlayer_Ball, and the routine returns without
		// FinishBugMove so the ball's setup is not overwritten.
		const Point3D where = gCurrentPosition;
		InitPlayer_Ball(theNode, &where);
		return;
	}
	ApplyFrictionAndGravity(kFrictionCurl);
	Move(true);
	FinishBugMove(theNode);
}

void MoveBug_Uncurl(ObjNode* theNode)
{
	gPlayerCanControl = false;
	// The switch happens before this frame's move, so the bug still gets friction and collision in
	// the frame it stands up.
	if (AnimEnded(theNode))
		SetSkeletonAnim(theNode->Skeleton, BUGANIM_STAND);
	ApplyFrictionAndGravity(kFrictionCurl);
	Move(true);
	FinishBugMove(theNode);
}

void MoveBug_Kick(ObjNode* theNode)
{
	gPlayerCanControl = false;
	AimPlayerKick(theNode);
	// Set by the kick animation and cleared here, so DoPlayerKick runs once per set flag rather
	// than every frame of the kick.
	if (theNode->EventFlags[0]) {
		theNode->EventFlags[0] = 0;
		DoPlayerKick();
	}
	if (AnimEnded(theNode))
		SetSkeletonAnim(theNode->Skeleton, BUGANIM_STAND);
	ApplyFrictionAndGravity(kFrictionKick);
	Move(true);
	FinishBugMove(theNode);
}

void MoveBug_Land(ObjNode* theNode)
{
	gPlayerCanControl = false;
	ApplyFrictionAndGravity(kFrictionWalk);
	Move(true);
	// Waits for the blend into the land animation to finish before blending on to standing.
	if (CurrentAnim(theNode) == BUGANIM_LAND && !theNode->Skeleton->blending)
		Blend(theNode, BUGANIM_STAND, 6);
	FinishBugMove(theNode);
}

void MoveBug_Swim(ObjNode* theNode)
{
	if (gLiquidType != 0 && !gLiquidCheat) {
		// A deadly liquid: the bug sinks and the life is lost.
		if (gLiquidType == kBurningLiquid)
			gPlayerBurning = true;
		StartPlayerDeath(false);
		theNode->Skeleton->playRate = kSinkAnimRate;
		// At 30 units per second the dying bug sinks 60 units over two seconds; only position
		// moves, no friction or collision runs in this branch.
		gCurrentPosition.y -= kDeadlySinkSpeed * gFrameStep;
		FinishBugMove(theNode);
		return;
	}

	theNode->Skeleton->playRate = kSwimAnimRate;
	DoBugControls(kSwimAccelFactor);
	ApplyFrictionAndGravity(kFrictionSwim);
	if (!Move(false)) {
		gRippleTimer += gFrameStep;
		if (gRippleTimer > kRippleInterval) {
			gRippleTimer = 0;
			SpawnRipple(gCurrentPosition.x, gCurrentPosition.y + kRippleHeight, gCurrentPosition.z, kRippleScale);
		}
		if (!(theNode->StatusBits & STATUS_BIT_HIDESHADOW)) {
			// Out of the water.
			if (CurrentAnim(theNode) == BUGANIM_SWIM)
				Blend(theNode, BUGANIM_STAND, 5);
			else if (CurrentAnim(theNode) == BUGANIM_JUMP)
				SpawnSplash(gCurrentPosition.x, gLiquidY, gCurrentPosition.z, kLeaveWaterSplashSize,
					kLeaveWaterSplashVolume);
		}
	}
	FinishBugMove(theNode);
}

void MoveBug_Knockback(ObjNode* theNode)
{
	gPlayerCanControl = false;
	ApplyFrictionAndGravity(kFrictionKnockback);
	Move(true);
	if (AnimEnded(theNode))
		Blend(theNode, BUGANIM_STAND, 6);
	FinishBugMove(theNode);
}

void MoveBug_BeingEaten(ObjNode* theNode)
{
	MovePlayerBug_BeingEaten(theNode);
}

void MoveBug_Death(ObjNode* theNode)
{
	gPlayerCanControl = false;
	// With CollisionType cleared the dead bug still falls and slides to a stop under the dead
	// friction.
	theNode->CollisionType = 0;
	ApplyFrictionAndGravity(kFrictionDead);
	Move(true);
	FinishBugMove(theNode);
}

void MoveBug_Caught(ObjNode* theNode)
{
	gPlayerCanControl = false;
	// Zeroing Accel leaves only the existing velocity, worn down by friction, so a caught bug
	// drifts to a halt.
	theNode->Accel = {0, 0};
	theNode->CollisionType = 0;
	ApplyFrictionAndGravity(kFrictionDead);
	Move(true);
	SubtractBallTime(kCaughtBallTimeDrain * gFrameStep);
	FinishBugMove(theNode);
}

void MoveBug_Trapped(ObjNode* theNode)
{
	gPlayerCanControl = false;
	theNode->Accel = {0, 0};
	theNode->CollisionType = 0;
	// The strongest friction here: at 6000 units/s² a speed of 600 is gone in a tenth of a second.
	ApplyFrictionAndGravity(kFrictionTrapped);
	Move(true);
	FinishBugMove(theNode);
}

using BugBehaviour = void (*)(ObjNode*);

// Indexed by the bug's current animation (BUGANIM_*).
constexpr BugBehaviour kBugBehaviours[] = {
	MoveBug_Stand,           // BUGANIM_STAND
	MoveBug_Walk,            // BUGANIM_WALK
	MoveBug_CurlUp,          // BUGANIM_CURLUP
	MoveBug_Uncurl,          // BUGANIM_UNCURL
	MoveBug_Kick,            // BUGANIM_KICK
	MoveBug_Jump,            // BUGANIM_JUMP
	MoveBug_Fall,            // BUGANIM_FALL
	MoveBug_Land,            // BUGANIM_LAND
	MoveBug_Swim,            // BUGANIM_SWIM
	MoveBug_Knockback,       // BUGANIM_KNOCKBACK
	MoveBug_RideWaterBug,    // BUGANIM_RIDEWATERBUG
	MoveBug_RideDragonFly,   // BUGANIM_RIDEDRAGONFLY
	MoveBug_BeingEaten,      // BUGANIM_BEINGEATEN
	MoveBug_Death,           // BUGANIM_DEATH
	MoveBug_Caught,          // BUGANIM_CAUGHT
	MoveBug_Trapped,         // BUGANIM_TRAPPED
	MoveBug_GrabJoint,       // BUGANIM_GRABJOINT
	MoveBug_Carried,         // BUGANIM_CARRIED
};
// The static_assert checks only the count against BUGANIM_CARRIED + 1; the order of entries must
// still match the BUGANIM_ values by hand.
constexpr int kNumBugBehaviours = (int) (sizeof(kBugBehaviours) / sizeof(kBugBehaviours[0]));
static_assert(kNumBugBehaviours == BUGANIM_CARRIED + 1, "one behaviour per bug animation");

// Three fire particles around the bug's body every so often while it burns.
void EmitBurningFire(ObjNode* theNode)
{
	gBurnTimer += gFrameStep;
	// With an interval of 0.04 s and a frame step of 1/60, a puff is emitted every third frame.
	if (gBurnTimer <= kBurnInterval)
		return;
	gBurnTimer = 0;

	Point3D body;
	GetJointWorldPosition(theNode, 0, &body);
	for (int i = 0; i < kBurnParticlesPerPuff; i++) {
		// Particles start around the body joint, spread 50 units across in x and z and 30 in y,
		// and drift upward with random sideways motion.
		const Point3D where = {body.x + (RandomUnitFloat() - 0.5f) * 50, body.y + (RandomUnitFloat() - 0.5f) * 30,
			body.z + (RandomUnitFloat() - 0.5f) * 50};
		const Vector3D delta = {(RandomUnitFloat() - 0.5f) * 100, RandomUnitFloat() * 50,
			(RandomUnitFloat() - 0.5f) * 100};
		const float scale = 2.1f + RandomUnitFloat();
		// The group is checked per particle so a group that has become invalid is replaced before
		// adding.
		if (!IsParticleGroupValid(gBurnParticleGroup))
			gBurnParticleGroup = NewParticleGroup(0, PFLAG_FIRE, -100, 9000, 25, 0.1f, 0.7f, 0);
		if (gBurnParticleGroup < 0)
			return;
		// When the add returns true, a fresh group is made and the same particle is added to it
		// once more.
		if (AddParticleToGroup(gBurnParticleGroup, &where, &delta, scale, 1.0f)) {
			gBurnParticleGroup = NewParticleGroup(0, PFLAG_FIRE, -100, 9000, 25, 0.1f, 0.7f, 0);
			if (gBurnParticleGroup < 0)
				return;
			AddParticleToGroup(gBurnParticleGroup, &where, &delta, scale, 1.0f);
		}
	}
}

} // namespace

//============================================================================
// Behaviours other files continue with
//============================================================================

void MoveBug_Jump(ObjNode* theNode)
{
	DoJumpAssist();
	ApplyFrictionAndGravity(kFrictionWalk);
	if (!Move(false)) {
		// On touching down the vertical velocity is zeroed and the jump blends to landing; in the
		// air the fall blend waits for the velocity threshold.
		if (theNode->StatusBits & STATUS_BIT_GROUNDED) {
			gCurrentVelocity.y = 0;
			if (CurrentAnim(theNode) == BUGANIM_JUMP)
				Blend(theNode, BUGANIM_LAND, 7);
		} else if (gCurrentVelocity.y < kFallBlendBelowVY && CurrentAnim(theNode) == BUGANIM_JUMP) {
			Blend(theNode, BUGANIM_FALL, 4);
		}
		DoBugControls(1);
	}
	FinishBugMove(theNode);
}

void MoveBug_Fall(ObjNode* theNode)
{
	// Hanging from a joint takes the fall path without jump assist.
	if (!gJointTarget)
		DoJumpAssist();
	ApplyFrictionAndGravity(kFrictionWalk);
	if (!Move(false)) {
		if (CurrentAnim(theNode) == BUGANIM_FALL && (theNode->StatusBits & STATUS_BIT_GROUNDED)) {
			Blend(theNode, BUGANIM_LAND, 9);
			// Landing halves horizontal speed once, e.g. 400 becomes 200, as the animation
			// switches away from the fall.
			gCurrentVelocity.x *= 0.5f;
			gCurrentVelocity.z *= 0.5f;
		}
		DoBugControls(1);
	}
	FinishBugMove(theNode);
}

void CountDownHurtTimer(ObjNode* theNode)
{
	float& timer = theNode->FloatVars[PLAYER_HURT_TIMER];
	timer -= gFrameStep;
	// Clamped at zero so a long frame never leaves a negative timer.
	if (timer < 0)
		timer = 0;
}

void UpdatePlayerObject(ObjNode* theNode)
{
	// The box is recomputed only for a node with a single collision box.
	if (theNode->CollisionBoxes && theNode->NumCollisionBoxes == 1)
		CalcObjectBoxFromNode(theNode);
	RebuildObjectTransform(theNode);
	UpdateObjectShadow(theNode);
}

//============================================================================
// MovePlayerBug
//============================================================================

void MovePlayerBug(ObjNode* theNode)
{
	// Set true every frame and cleared by behaviours that deny control, so the flag reflects only
	// the current behaviour.
	gPlayerCanControl = true;
	FetchObjectMotion(theNode);
	CountDownHurtTimer(theNode);
	// Only the heading is kept; pitch and roll are forced back to zero before any behaviour runs.
	theNode->Rotation.x = 0;
	theNode->Rotation.z = 0;

	if (!theNode->Skeleton)
		ShowFatalAlert("Player lost their skeleton! Shouldn't happen outside ball mode!");
	const int anim = theNode->Skeleton->animNum;
	// The animation number picks the behaviour directly, so it must stay below the table size.
	GAME_ASSERT_MESSAGE(anim < kNumBugBehaviours, "MovePlayerBug: unknown animation");
	kBugBehaviours[anim](theNode);
}

//============================================================================
// DoBugControls
//============================================================================

void DoBugControls(float accelFactor)
{
	ObjNode* player = gPlayerNode;
	const bool grounded = (player->StatusBits & STATUS_BIT_GROUNDED) || gHeightAboveGround < kGroundedHeight;

	const InputVector steer = GetSteeringInput();
	// Steering of 1 becomes an acceleration of 2.4 on the ground, 1.2 in the air (halved) and 1.44
	// when swimming with factor 0.6.
	float x = steer.x * kBugSteeringScale, z = steer.y * kBugSteeringScale;
	if (!grounded) {
		x *= 0.5f;
		z *= 0.5f;
	}
	// With player-relative keys held and the preference on, Accel is left at zero here and
	// FinishBugMove skips turning toward the velocity.
	if (SteeringIsPlayerRelative())
		player->Accel = {0, 0};
	else
		player->Accel = {x * kBugAccelScale * accelFactor, z * kBugAccelScale * accelFactor};

	const int anim = player->Skeleton->animNum;
	// The kick returns early, so a kick and a jump pressed in the same frame give only the kick.
	if (grounded && (anim == BUGANIM_STAND || anim == BUGANIM_WALK) && GetNewKeyState(kKey_Kick)) {
		BlendToSkeletonAnim(player->Skeleton, BUGANIM_KICK, 9);
		player->EventFlags[0] = 0;
		Trace_Printf(kTrace_Events, "EVENT kick");
		return;
	}

	// The jump looks at the animation only: a bug that walked off a ledge can still jump.
	if ((anim == BUGANIM_STAND || anim == BUGANIM_WALK || anim == BUGANIM_SWIM) && GetNewKeyState(kKey_Jump)) {
		BlendToSkeletonAnim(player->Skeleton, BUGANIM_JUMP, 9);
		// A jump out of swimming uses the lower swim speed and plays no jump sound.
		if (anim == BUGANIM_SWIM) {
			gCurrentVelocity.y = kSwimJumpSpeed;
		} else {
			gCurrentVelocity.y = kJumpSpeed;
			PlayEffect3D(EFFECT_JUMP, &gCurrentPosition);
		}
		Trace_Printf(kTrace_Events, "EVENT jump");
	}
}

//============================================================================
// FinishBugMove
//============================================================================

void FinishBugMove(ObjNode* theNode)
{
	// Turns toward a point one second of velocity ahead, at a rate proportional to speed: at speed
	// 500 the rate is 6.5, and a bug at speed 0 does not turn.
	if (!SteeringIsPlayerRelative())
		TurnObjectTowardPoint(theNode, &gCurrentPosition, gCurrentPosition.x + gCurrentVelocity.x,
			gCurrentPosition.z + gCurrentVelocity.z, theNode->Speed * kTurnRatePerSpeed, false);

	// The player position is copied before the commit and rebuild, and the fire burst runs last,
	// from the finished position.
	gPlayerPosition = gCurrentPosition;
	CommitObjectMotion(theNode);
	UpdatePlayerObject(theNode);
	UpdateInvincibility();

	if (gPlayerBurning)
		EmitBurningFire(theNode);
}

void ResetBugMoveEffects()
{
	gRippleTimer = 0;
	gBurnTimer = 0;
	gBurnParticleGroup = -1;
}
