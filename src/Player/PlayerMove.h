// Player movement: the bug's per-animation behaviours, the ball's roll and boost, the shared physics
// (steering, friction, gravity, sub-stepped motion against objects and terrain, slope push), liquids and
// what touching each kind of object does to the player.
//
// Invariants:
// - The player's move routine runs once per frame from the object move pass and works on
//   gCurrentPosition / gCurrentVelocity between FetchObjectMotion and CommitObjectMotion.
// - gFrameStep and gFrameRate are divided by the sub-step count only inside
//   DoPlayerMovementAndCollision and are restored before it returns.
// - STATUS_BIT_HIDESHADOW, STATUS_BIT_SLOWED and Platform on the player describe the current frame only:
//   DoPlayerObjectCollisions clears them before it reads the collisions of the step.
// - Every creature pointer below is either null or a live node; its owner clears it before deleting it.
#pragma once

#include <cstdint>

#include "QD3D/QD3DMath.h"

struct ObjNode;

// ---- Physics constants ----
constexpr float PLAYER_GRAVITY = 5200.0f;              // units/s²
constexpr float PLAYER_SUBSTEP_DISTANCE = 15.0f;      // at most about this far per collision step
constexpr float PLAYER_WATER_SPEED_CAP = 250.0f;
constexpr float PLAYER_SLOWED_SPEED_FACTOR = 0.17f;
constexpr float PLAYER_BALL_SPEED_CAP = 2800.0f;
constexpr float PLAYER_BAD_SPEED = 10000000.0f;       // speeds at or above this (or NaN) are reset to 0
constexpr float PLAYER_STEEP_FLOOR_NORMAL_Y = 0.25f;  // floors with a flatter normal push gently
constexpr float PLAYER_STEEP_SLIDE_MIN_VY = 150.0f;   // on steep floors the push acts only beyond this |vy|

// Collision masks of the player. 0x10000 (drains ball time) is part of the live mask so that the
// objects that drain ball time can reach the player at all.
constexpr uint32_t PLAYER_COLLISION_MASK_ALIVE = 0x309E | 0x10000;
constexpr uint32_t PLAYER_COLLISION_MASK_DEAD = 0x10;
constexpr uint32_t PLAYER_COLLISION_MASK_RIDING = 0x2;

// ---- State ----
extern float gHeightAboveGround;     // the player's feet above the floor after the last movement
extern float gLiquidY;               // surface of the liquid the player is in (the liquid's box top)
extern uint8_t gLiquidType;          // Variant of that liquid: 0 water, any other kind deadly
extern bool gPlayerBurning;          // died in liquid kind 3: the bug trails fire
extern bool gLiquidCheat;            // liquids never kill (cheat key)

extern ObjNode* gJointTarget;        // object the bug hangs from in BUGANIM_GRABJOINT
extern int16_t gJointTargetJoint;    // its joint
extern Point3D gJointTargetOffset;   // where on that joint the bug holds on (joint space)
extern ObjNode* gCarrier;            // object carrying the bug in BUGANIM_CARRIED (set and cleared by it)
extern ObjNode* gRiddenWaterBug;     // the water bug being ridden, null otherwise
extern ObjNode* gRiddenDragonFly;    // the dragonfly being ridden, null otherwise
extern ObjNode* gEatingFish;         // the pond fish that holds the player, null otherwise
extern ObjNode* gCarryingBat;        // the bat carrying the player off, null otherwise

// ---- Work of the creatures and items that the player's movement sets off ----
// Filled by the subsystems that own those creatures and items; an empty slot means that creature or
// item has no reaction yet, and the player's movement goes on without it.
constexpr int PLAYER_MAX_ENEMY_KINDS = 32;        // enemy Variant values the reaction tables cover
constexpr int PLAYER_MAX_KICK_SKELETONS = 32;     // skeleton types the kick table covers

using PlayerEnemyRoutine = bool (*)(ObjNode* player, ObjNode* enemy);   // returns whether the enemy died
using PlayerKickRoutine = void (*)(ObjNode* enemy, const Vector3D* kickVelocity, float damage);

struct PlayerMoveHooks
{
	PlayerEnemyRoutine stompEnemy[PLAYER_MAX_ENEMY_KINDS];      // landed on a stompable enemy
	PlayerEnemyRoutine contactEnemy[PLAYER_MAX_ENEMY_KINDS];    // a hurting enemy's own contact reaction
	PlayerEnemyRoutine ballHitEnemy[PLAYER_MAX_ENEMY_KINDS];    // the rolling ball touched the enemy
	// Kicked skeleton objects by skeleton type: the kick velocity and damage come from the kick table
	// (damage 0 where the kind takes the kick velocity only).
	PlayerKickRoutine kickEnemy[PLAYER_MAX_KICK_SKELETONS];
	void (*itemKicked)(ObjNode* item);                          // kickable model items
	void (*updateRiddenWaterBug)(ObjNode* waterBug, ObjNode* rider);
	void (*updateRiddenDragonFly)(ObjNode* dragonFly, ObjNode* rider);
	void (*dismountDragonFly)();
};
extern PlayerMoveHooks gPlayerMoveHooks;

// ---- Move routines (ObjNode move callbacks) ----
void MovePlayerBug(ObjNode* theNode);
void MovePlayerBall(ObjNode* theNode);
void MovePlayerBug_BeingEaten(ObjNode* theNode);

// ---- Shared physics ----
// Friction along the horizontal velocity (units/s², never reversing a component), then gravity.
void ApplyFrictionAndGravity(float friction);
// Steering, speed cap and sub-stepped motion with object and terrain collision, slope push and fences.
// Returns true when the player died during it.
bool DoPlayerMovementAndCollision(bool noControl);
// The reactions to everything the player touches at gCurrentPosition; returns the dead flag.
bool DoPlayerObjectCollisions();
// The bug's steering (Accel) scaled by accelFactor, and the kick and jump keys.
void DoBugControls(float accelFactor);
// Common tail of the bug behaviours: turn toward the motion, commit it, invincibility, burning.
void FinishBugMove(ObjNode* theNode);
// The kick's hit test around the bug's foot.
void DoPlayerKick();
// Steers a jumping or falling bug toward the nearest jump target.
void DoJumpAssist();

// Forgets the level's creature pointers, joint target, burning and liquid state (level start).
void ResetPlayerMoveState();
