// Sub-stepped player motion against objects and terrain, the downhill push on slopes, and what touching
// each collision type does to the player.
//
// Invariants:
// - The steps of one movement cover the frame's time exactly: n steps of gFrameStep / n each, and
//   gFrameStep / gFrameRate are back to the frame's values when DoPlayerMovementAndCollision returns.
// - A step never moves the player more than about PLAYER_SUBSTEP_DISTANCE horizontally (plus the
//   platform's motion), so a fast ball cannot pass through a thin box between two tests.
#include "Player/PlayerMove.h"
#include "Player/PlayerMoveBehaviours.h"

#include "Audio/Sound.h"
#include "Input/Input.h"
#include "Items/Particles.h"
#include "Objects/Collision.h"
#include "Objects/ObjectNodes.h"
#include "Persistence/Prefs.h"
#include "Player/Player.h"
#include "QD3D/LevelCamera.h"
#include "QD3D/View.h"
#include "Skeleton/SkeletonAnim.h"
#include "System/Alerts.h"
#include "System/DebugOverlay.h"
#include "System/GameFlow.h"
#include "Terrain/Fences.h"
#include "Terrain/TerrainQueries.h"

#include <cmath>

namespace {

constexpr float kPlayerRelativeTurnRate = 4.0f;     // radians/s with playerRelativeKeys
constexpr float kPlayerRelativeThrust = 3500.0f;    // units/s² along the facing (also Auto-Walk)
constexpr float kSmallestFall = 20.0f;              // a resting body still presses down this much per second
constexpr float kWaterSplashFallSpeed = 800.0f;
constexpr float kWaterSplashSize = 0.3f;
constexpr float kWaterSplashVolume = 1.0f;
constexpr float kFloatBelowSurface = 1.0f;
constexpr float kSlopePushHeight = 15.0f;           // the push acts this close above the floor
constexpr float kFenceFactor = 0.7f;
constexpr float kHurtTime = 3.0f;

// Downhill push in units/s² per form: on gentle floors always, on steep ones while moving fast vertically.
struct SlopePush
{
	float gentle;
	float steep;
};
constexpr SlopePush kSlopePushBug = {700.0f, 22400.0f};
constexpr SlopePush kSlopePushBall = {2800.0f, 19600.0f};

// Enemy kinds whose hit-by-ball routine the rolling player sets off.
constexpr bool IsBallHitKind(int variant)
{
	switch (variant) {
		case 0: case 2: case 3: case 5: case 6: case 9: case 10: case 11: case 12: case 14:
			return true;
		default:
			return false;
	}
}
constexpr int kStompKindA = 8;          // larva
constexpr int kStompKindB = 15;         // critter
constexpr int kOwnContactKind = 9;      // flying bee

bool IsBadSpeed(float speed)
{
	return !(speed < PLAYER_BAD_SPEED);   // NaN compares false
}

// The step's copy of the collision list: reactions may run collision tests of their own.
CollisionRec gStepCollisions[MAX_COLLISIONS];
int gNumStepCollisions = 0;

// Steering for one frame (not dead, control allowed by the caller).
void SteerPlayer(ObjNode* player, float dt)
{
	const float r = player->Rotation.y;
	if (gSteeringKeysHeld && gPrefs.playerRelativeKeys) {
		if (GetKeyState(kKey_Left))
			player->Rotation.y += kPlayerRelativeTurnRate * dt;
		else if (GetKeyState(kKey_Right))
			player->Rotation.y -= kPlayerRelativeTurnRate * dt;
		if (GetKeyState(kKey_Forward)) {
			gCurrentVelocity.x += std::sin(r) * -kPlayerRelativeThrust * dt;
			gCurrentVelocity.z += std::cos(r) * -kPlayerRelativeThrust * dt;
		} else if (GetKeyState(kKey_Backward)) {
			gCurrentVelocity.x += std::sin(r) * kPlayerRelativeThrust * dt;
			gCurrentVelocity.z += std::cos(r) * kPlayerRelativeThrust * dt;
		}
		return;
	}

	if (!gPlayerCanControl)
		player->Accel = {0, 0};
	const float a = gCamHeading;
	const float ca = std::cos(a), sa = std::sin(a);
	gCurrentVelocity.x += player->Accel.x * ca - player->Accel.y * sa;
	gCurrentVelocity.z += player->Accel.x * sa + player->Accel.y * ca;
	if (gPlayerCanControl && GetKeyState(kKey_AutoWalk)) {
		gCurrentVelocity.x += std::sin(r) * -kPlayerRelativeThrust * dt;
		gCurrentVelocity.z += std::cos(r) * -kPlayerRelativeThrust * dt;
	}
}

// The downhill push of one step, from the floor normal found by the step's terrain test.
void PushDownSlope(ObjNode* player, float stepTime)
{
	const Vector3D& n = gLastTerrainNormal[TERRAIN_LAYER_FLOOR];
	const SlopePush& push = gPlayerIsBug ? kSlopePushBug : kSlopePushBall;
	float u;
	if (n.y >= PLAYER_STEEP_FLOOR_NORMAL_Y)
		u = push.gentle;
	else
		u = std::fabs(gCurrentVelocity.y) > PLAYER_STEEP_SLIDE_MIN_VY ? push.steep : 0.0f;
	gCurrentVelocity.x += stepTime * u * n.x;
	gCurrentVelocity.z += stepTime * u * n.z;

	if (gDebugMode == 2 && gGameView)
		QD3D_SetDebugLine(gGameView, &gCurrentPosition, &n);
	(void) player;
}

// A landing leaves the player a hair above the platform with no fall speed, so the next steps of the same
// movement find no landing: the player still stands on it while its feet rest right on its top.
constexpr float kRestingTolerance = 1.0f;

bool IsRestingOn(ObjNode* player, ObjNode* platform)
{
	if (platform->CollisionType == OBJNODE_DELETED_MARKER || !(platform->CollisionType & COLLTYPE_PLATFORM)
			|| !platform->CollisionBoxes || gCurrentVelocity.y > 0)
		return false;
	const float feet = gCurrentPosition.y + player->BoxBottom;
	const float x = gCurrentPosition.x, z = gCurrentPosition.z;
	for (int i = 0; i < platform->NumCollisionBoxes; i++) {
		const CollisionBox& b = platform->CollisionBoxes[i];
		const bool over = x + player->BoxRight >= b.left && x + player->BoxLeft <= b.right
			&& z + player->BoxFront >= b.back && z + player->BoxBack <= b.front;
		if (over && feet >= b.top && feet <= b.top + kRestingTolerance)
			return true;
	}
	return false;
}

// In a liquid: the bug swims (the ball uncurls into a swimming bug) and floats just under the surface.
void FloatInLiquid()
{
	ObjNode* player = gPlayerNode;
	if (gPlayerIsBug) {
		if (player->Skeleton && player->Skeleton->animNum != BUGANIM_SWIM)
			BlendToSkeletonAnim(player->Skeleton, BUGANIM_SWIM, 5);
	} else {
		const Vector3D keep = gCurrentVelocity;
		InitPlayer_Bug(player, &gCurrentPosition, player->Rotation.y, BUGANIM_SWIM);
		gCurrentVelocity = keep;
	}

	if (gLiquidType == 0 && gCurrentVelocity.y < -kWaterSplashFallSpeed)
		SpawnSplash(gCurrentPosition.x, gLiquidY, gCurrentPosition.z, kWaterSplashSize, kWaterSplashVolume);
	gCurrentVelocity.y = -1.0f;
	gCurrentPosition.y = gLiquidY - kFloatBelowSurface;
}

} // namespace

//============================================================================
// ApplyFrictionAndGravity
//============================================================================

void ApplyFrictionAndGravity(float friction)
{
	ObjNode* player = gPlayerNode;
	const float dt = gFrameStep;
	float vx = gCurrentVelocity.x, vz = gCurrentVelocity.z;
	Vector2D n;
	NormalizeVector2D(vx, vz, &n);

	// Friction slows each component toward 0 but never past it.
	const float fx = n.x * friction * dt, fz = n.y * friction * dt;
	if (vx > 0) vx = std::max(0.0f, vx - fx);
	else if (vx < 0) vx = std::min(0.0f, vx - fx);
	if (vz > 0) vz = std::max(0.0f, vz - fz);
	else if (vz < 0) vz = std::min(0.0f, vz - fz);
	gCurrentVelocity.x = vx;
	gCurrentVelocity.z = vz;
	if (vx == 0 && vz == 0 && player)
		player->Speed = 0;

	gCurrentVelocity.y -= PLAYER_GRAVITY * dt;
	if (gCurrentVelocity.y < 0 && gCurrentVelocity.y > -kSmallestFall * dt)
		gCurrentVelocity.y = -kSmallestFall * dt;
}

//============================================================================
// DoPlayerMovementAndCollision
//============================================================================

bool DoPlayerMovementAndCollision(bool noControl)
{
	ObjNode* player = gPlayerNode;
	const float dt = gFrameStep;
	bool killed = false;

	// 1. The speed cap of this frame.
	float cap;
	if (player->StatusBits & STATUS_BIT_HIDESHADOW)
		cap = PLAYER_WATER_SPEED_CAP;
	else if (player->StatusBits & STATUS_BIT_SLOWED)
		cap = PLAYER_SLOWED_SPEED_FACTOR * gMaxPlayerSpeed;
	else
		cap = gMaxPlayerSpeed;
	player->StatusBits &= ~(STATUS_BIT_GROUNDED | STATUS_BIT_TERRAINCONTACT);

	// 2. Steering and the speed limits.
	if (!gPlayerIsDead) {
		if (!noControl)
			SteerPlayer(player, dt);

		float speed = std::sqrt(gCurrentVelocity.x * gCurrentVelocity.x + gCurrentVelocity.z * gCurrentVelocity.z);
		if (IsBadSpeed(speed)) {
			speed = 0;
			gCurrentVelocity.x = gCurrentVelocity.z = 0;
		}
		player->Speed = speed;

		if (gPlayerIsBug) {
			if (!player->Skeleton)
				ShowFatalAlert("Player lost their skeleton! Shouldn't happen outside ball mode!");
			if (player->Skeleton->animNum != BUGANIM_KNOCKBACK && player->Speed > cap) {
				const float k = cap / player->Speed;
				gCurrentVelocity.x *= k;
				gCurrentVelocity.z *= k;
				player->Speed = cap;
			}
		}
	}

	// 3. Sub-steps of at most about 15 units each.
	float speedForSteps = player->Speed;
	if (IsBadSpeed(speedForSteps))
		speedForSteps = 0;
	const int numSteps = 1 + (int) (dt * speedForSteps / PLAYER_SUBSTEP_DISTANCE);
	const float savedStep = gFrameStep, savedRate = gFrameRate;
	gFrameStep = dt / (float) numSteps;
	gFrameRate = gFrameRate / (float) numSteps;
	const float stepTime = gFrameStep;

	for (int step = 0; step < numSteps; step++) {
		player = gPlayerNode;
		const Point3D p0 = gCurrentPosition;
		Vector3D move = gCurrentVelocity;
		if (player->Platform) {
			move.x += player->Platform->Velocity.x;
			move.y += player->Platform->Velocity.y;
			move.z += player->Platform->Velocity.z;
		}
		gCurrentPosition.x += move.x * stepTime;
		gCurrentPosition.y += move.y * stepTime;
		gCurrentPosition.z += move.z * stepTime;

		ObjNode* const standingOn = player->Platform;
		if (DoPlayerObjectCollisions())
			killed = true;
		if (gPlayerNode != player) {
			// The reactions turned the ball into the bug: go on with the new node where it stands.
			player = gPlayerNode;
			gCurrentPosition = player->Position;
		} else if (!player->Platform && standingOn && IsRestingOn(player, standingOn)) {
			player->Platform = standingOn;
		}

		if (!killed && (player->StatusBits & STATUS_BIT_HIDESHADOW)) {
			FloatInLiquid();
			player = gPlayerNode;
		}

		const Vector3D incoming = gCurrentVelocity;
		const Vector3D withGravity = {gCurrentVelocity.x, gCurrentVelocity.y + PLAYER_GRAVITY * stepTime,
			gCurrentVelocity.z};
		if (HandleTerrainCollision(&gCurrentPosition, &p0, &gCurrentVelocity, &incoming, -player->BoxBottom,
				player->BoxTop, Q3Vector3D_Length(&withGravity)))
			player->StatusBits |= STATUS_BIT_GROUNDED | STATUS_BIT_TERRAINCONTACT;

		if ((player->StatusBits & STATUS_BIT_TERRAINCONTACT) || gHeightAboveGround < kSlopePushHeight)
			PushDownSlope(player, stepTime);
	}

	// 4. Back to the frame's time; fences; the height above the floor.
	gFrameStep = savedStep;
	gFrameRate = savedRate;
	player = gPlayerNode;
	CollideWithFences(player, kFenceFactor);
	gHeightAboveGround = gCurrentPosition.y + player->BoxBottom
		- TerrainHeightAt(gCurrentPosition.x, gCurrentPosition.z, TERRAIN_LAYER_FLOOR);

	return killed;
}

//============================================================================
// DoPlayerObjectCollisions
//============================================================================

bool DoPlayerObjectCollisions()
{
	ObjNode* player = gPlayerNode;
	if (IsBadSpeed(player->Speed))
		player->Speed = 0;

	uint32_t mask = PLAYER_COLLISION_MASK_ALIVE;
	if (gPlayerIsDead)
		mask = PLAYER_COLLISION_MASK_DEAD;
	else if (gPlayerIsBug && player->Skeleton && player->Skeleton->animNum == BUGANIM_RIDEDRAGONFLY)
		mask = PLAYER_COLLISION_MASK_RIDING;

	HandleCollisions(player, mask);
	player->StatusBits &= ~(STATUS_BIT_HIDESHADOW | STATUS_BIT_SLOWED);
	player->Platform = nullptr;

	const int count = gNumCollisions;
	gNumStepCollisions = count;
	for (int i = 0; i < count; i++)
		gStepCollisions[i] = gCollisionList[i];

	for (int i = 0; i < count; i++) {
		ObjNode* hit = gStepCollisions[i].objectPtr;
		if (!hit || hit->CollisionType == OBJNODE_DELETED_MARKER)
			continue;
		player = gPlayerNode;   // a reaction may have turned the ball into the bug
		const uint32_t sides = gStepCollisions[i].sides;
		const uint32_t type = hit->CollisionType;
		const bool landedOn = (sides & SIDE_BOTTOM) != 0;

		if ((type & COLLTYPE_IMPASSABLE) && !(type & COLLTYPE_NOSNAPBACK) && !landedOn) {
			gCurrentPosition.x = player->OldPosition.x;
			gCurrentPosition.z = player->OldPosition.z;
		}

		if ((type & COLLTYPE_PLATFORM) && landedOn)
			player->Platform = hit;

		if (type & COLLTYPE_ENEMY) {
			const int kind = hit->Variant;
			const bool stomp = landedOn && (type & COLLTYPE_STOMPABLE) && (kind == kStompKindA || kind == kStompKindB);
			if (stomp) {
				if (gPlayerMoveHooks.stompEnemy[kind])
					gPlayerMoveHooks.stompEnemy[kind](player, hit);
			} else if (type & COLLTYPE_CONTACTHARM) {
				HurtPlayer(hit, hit->Damage, false, true, true, kHurtTime);
				if (kind == kOwnContactKind && gPlayerMoveHooks.contactEnemy[kind])
					gPlayerMoveHooks.contactEnemy[kind](gPlayerNode, hit);
			} else if (!gPlayerIsBug && IsBallHitKind(kind) && gPlayerMoveHooks.ballHitEnemy[kind]) {
				gPlayerMoveHooks.ballHitEnemy[kind](player, hit);
			}
		}

		if (type & COLLTYPE_HURTSPLAYER) {
			if (!(type & COLLTYPE_NOKNOCKBACK)) {
				HurtPlayer(hit, hit->Damage, false, true, true, kHurtTime);
			} else if (hit->Damage != 0 && gInvincibleTimer <= 0 && !gPlayerIsDead
					&& gPlayerNode->FloatVars[PLAYER_HURT_TIMER] <= 0) {
				gPlayerNode->FloatVars[PLAYER_HURT_TIMER] = kHurtTime;
				SubtractHealth(hit->Damage);
				PlayEffect3D(EFFECT_GETHIT, &gCurrentPosition);
			}
		}

		if (type & COLLTYPE_DRAINSBALLTIME)
			SubtractBallTime(gFrameStep * hit->Damage);

		if ((type & COLLTYPE_LIQUID) && !landedOn) {
			const float floorY = TerrainHeightAt(gCurrentPosition.x, gCurrentPosition.z, TERRAIN_LAYER_FLOOR);
			if (floorY < hit->Position.y) {
				gPlayerNode->StatusBits |= STATUS_BIT_HIDESHADOW;
				gLiquidY = hit->CollisionBoxes[gStepCollisions[i].targetBox].top;
				gLiquidType = hit->Variant;
			}
		}

		if (type & COLLTYPE_SLOWING)
			gPlayerNode->StatusBits |= STATUS_BIT_SLOWED;
	}

	return gPlayerIsDead;
}

int LastPlayerCollisionCount()
{
	return gNumStepCollisions;
}
