// The ball's move routine: steering, the boost and its sparkle ring, rolling, ball time and the
// knock-back that waited for the end of the move.
//
// Invariants:
// - The horizontal speed is at most PLAYER_BALL_SPEED_CAP when friction is applied, boost or not: a boost
//   multiplies the velocity and the cap takes it back down in the same frame.
// - gBoostSparkleGroup is -1 or the group the current boost's rings go into; it is forgotten when the
//   boost ends.
#include "Player/PlayerMove.h"
#include "Player/PlayerMoveBehaviours.h"

#include "Audio/Sound.h"
#include "Input/Input.h"
#include "Items/Particles.h"
#include "Objects/ObjectNodes.h"
#include "Persistence/Prefs.h"
#include "Player/Player.h"
#include "QD3D/View.h"
#include "Screens/Infobar.h"
#include "System/Alerts.h"
#include "System/GameFlow.h"
#include "System/PendingSubsystems.h"
#include "System/Trace.h"

#include <cmath>

namespace {

constexpr float kBallSteeringScale = 3.3f;
constexpr float kBallFriction = 400.0f;
constexpr float kBoostFactor = 100.0f;
constexpr float kBoostSeconds = 0.6f;
constexpr float kBoostBallTime = 0.05f;
constexpr float kRollPerSpeed = 0.01f;
constexpr float kRollRecovery = 12.0f;
constexpr float kBallTurnRate = 8.0f;

// The ring of sparkles a boosting ball leaves behind.
constexpr float kSparkleInterval = 0.05f;
constexpr int kSparklesPerRing = 16;
constexpr float kSparkleRingRadius = 50.0f;

float gBoostSparkleTimer = 0;
int32_t gBoostSparkleGroup = -1;

int32_t NewBoostSparkleGroup()
{
	return NewParticleGroup(0, 0, 600, 10000, 25, -1.9f, 1.0f, 6);
}

// One ring across the ball's motion, centred where the ball was at the start of the frame. A group that
// fills up is replaced and the ring starts again in the new one.
void EmitBoostRing(ObjNode* ball)
{
	Matrix4x4 facing;
	const Vector3D up = {0, 1, 0};
	MakeFacingMatrixAt(&facing, &up, &ball->OldPosition, &gCurrentPosition);

	bool restarted = false;
	for (int k = 0; k < kSparklesPerRing; k++) {
		if (!IsParticleGroupValid(gBoostSparkleGroup)) {
			gBoostSparkleGroup = NewBoostSparkleGroup();
			if (gBoostSparkleGroup < 0)
				return;
		}
		const float theta = (float) k * (PI2 / kSparklesPerRing);
		const Point3D local = {kSparkleRingRadius * std::sin(theta), kSparkleRingRadius * std::cos(theta), 0};
		Point3D where;
		Q3Point3D_Transform(&local, &facing, &where);
		const Vector3D delta = {(RandomUnitFloat() - 0.5f) * 200, (RandomUnitFloat() - 0.5f) * 200 + 200,
			(RandomUnitFloat() - 0.5f) * 200};
		const float scale = 1.0f + RandomUnitFloat();
		if (AddParticleToGroup(gBoostSparkleGroup, &where, &delta, scale, 1.0f)) {
			gBoostSparkleGroup = NewBoostSparkleGroup();
			if (gBoostSparkleGroup < 0 || restarted)
				return;
			restarted = true;
			k = -1;
		}
	}
}

// The ball turned into the bug during its move: the new node carries on with the working motion.
void HandOverToBug()
{
	ObjNode* bug = gPlayerNode;
	gPlayerPosition = gCurrentPosition;
	CommitObjectMotion(bug);
	UpdatePlayerObject(bug);
	UpdateInvincibility();
}

} // namespace

void ResetBallMoveEffects()
{
	gBoostSparkleTimer = 0;
	gBoostSparkleGroup = -1;
}

//============================================================================
// MovePlayerBall
//============================================================================

void MovePlayerBall(ObjNode* theNode)
{
	const float dt = gFrameStep;

	// 1.
	gPlayerCanControl = true;
	FetchObjectMotion(theNode);
	CountDownHurtTimer(theNode);

	// 2. Steering.
	if (gSteeringKeysHeld && gPrefs.playerRelativeKeys) {
		theNode->Accel = {0, 0};
	} else {
		const InputVector steer = GetSteeringInput();
		theNode->Accel = {steer.x * kBallSteeringScale, steer.y * kBallSteeringScale};
	}

	// 3. Boost.
	if (gBallBoostTimer <= 0 && (GetNewKeyState(kKey_Kick) || GetNewKeyState(kKey_Jump))) {
		theNode->Speed = gMaxPlayerSpeed;
		gCurrentVelocity.x *= kBoostFactor;
		gCurrentVelocity.z *= kBoostFactor;
		PlayEffect3D(EFFECT_SPEEDBOOST, &gCurrentPosition);
		gBallBoostTimer = kBoostSeconds;
		gPlayerInfo.ballTime -= kBoostBallTime;
		gInfobarUpdateBits |= INFOBAR_UPDATE_BALLTIME;
		Trace_Printf(kTrace_Events, "EVENT boost");
	}

	// 4. Speed cap, friction, gravity.
	const float speed = std::sqrt(gCurrentVelocity.x * gCurrentVelocity.x + gCurrentVelocity.z * gCurrentVelocity.z);
	if (speed > PLAYER_BALL_SPEED_CAP) {
		const float k = PLAYER_BALL_SPEED_CAP / speed;
		gCurrentVelocity.x *= k;
		gCurrentVelocity.z *= k;
	}
	ApplyFrictionAndGravity(kBallFriction);

	// 5. Move; the sparkles of a running boost.
	const bool killed = DoPlayerMovementAndCollision(false);
	if (gPlayerNode != theNode) {
		HandOverToBug();
		return;
	}
	if (!killed && gBallBoostTimer > 0) {
		gBoostSparkleTimer += dt;
		if (gBoostSparkleTimer > kSparkleInterval) {
			gBoostSparkleTimer = 0;
			EmitBoostRing(theNode);
		}
		gBallBoostTimer -= dt;
		if (gBallBoostTimer <= 0)
			gBoostSparkleGroup = -1;
	}

	// 6. Roll.
	float& rollRate = theNode->FloatVars[PLAYER_BALL_ROLL_RATE];
	if (theNode->StatusBits & STATUS_BIT_GROUNDED) {
		rollRate = -theNode->Speed * kRollPerSpeed;
	} else if (rollRate < 0) {
		rollRate += kRollRecovery * dt;
		if (rollRate > 0)
			rollRate = 0;
	}
	theNode->Rotation.x += rollRate * dt;

	// 7. Face the motion.
	if (!(gSteeringKeysHeld && gPrefs.playerRelativeKeys))
		TurnObjectTowardPoint(theNode, &gCurrentPosition, gCurrentPosition.x + gCurrentVelocity.x,
			gCurrentPosition.z + gCurrentVelocity.z, kBallTurnRate, false);

	// 8.
	gPlayerPosition = gCurrentPosition;
	CommitObjectMotion(theNode);
	UpdatePlayerObject(theNode);
	DrainBallTime();
	if (gPendingKnockback) {
		gPendingKnockback = false;
		const Vector3D push = gPendingKnockbackVector;
		KnockbackPlayer(&push, true, true);
	}
	UpdateInvincibility();
}

void ForgetBoostSparkles()
{
	gBoostSparkleGroup = -1;
}
