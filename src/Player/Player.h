// The player: its game-long record, the bug and ball forms and the switch between them, health, lives,
// ball time, damage, knock-back, death and respawn, and invincibility with its sparkles.
//
// Invariants: while a level runs exactly one player node exists and gPlayerNode points at it; a form
// switch always replaces the node (code that keeps the player reads gPlayerNode again every frame).
// gPlayerIsBug is true exactly when gPlayerNode is the skeleton form. Health and ball time stay in
// 0..1. The ball owns the meshes it took over from the curled bug; the bug it replaced owns none.
#pragma once

#include <cstdint>

#include "QD3D/QD3DMath.h"

struct ObjNode;

// ---- The bug's animations (the movement dispatcher is indexed by them) ----
enum
{
	BUGANIM_STAND = 0,
	BUGANIM_WALK,
	BUGANIM_CURLUP,
	BUGANIM_UNCURL,
	BUGANIM_KICK,
	BUGANIM_JUMP,
	BUGANIM_FALL,
	BUGANIM_LAND,
	BUGANIM_SWIM,
	BUGANIM_KNOCKBACK,
	BUGANIM_RIDEWATERBUG,
	BUGANIM_RIDEDRAGONFLY,
	BUGANIM_BEINGEATEN,
	BUGANIM_DEATH,
	BUGANIM_CAUGHT,
	BUGANIM_TRAPPED,
	BUGANIM_GRABJOINT,
	BUGANIM_CARRIED,
	NUM_BUGANIMS
};

// ---- Constants of both forms ----
constexpr float PLAYER_BUG_SCALE = 1.7f;
constexpr uint16_t PLAYER_SLOT = 200;
constexpr float PLAYER_BUG_MAX_SPEED = 700.0f;
constexpr float PLAYER_BALL_MAX_SPEED = 2800.0f;
constexpr float PLAYER_CULL_RADIUS = 60.0f;
constexpr float PLAYER_BALL_LIFT = 50.0f;          // the ball's origin is this far above the bug's feet
constexpr float PLAYER_DAMAGE = 0.5f;              // the player's own Damage
constexpr float PLAYER_RESPAWN_HURT_TIME = 3.0f;   // grace after a respawn
constexpr float PLAYER_ROOM_TO_STAND = 190.0f;     // ceiling clearance the bug needs (strictly more)
constexpr int PLAYER_HURT_TIMER = 4;               // FloatVars index of the hurt timer
constexpr uint32_t PLAYER_COLLTYPE = 1;            // the player's own collision type
constexpr int PLAYER_TRACE_INTERVAL = 10;          // level frames between two `player` trace lines

// ---- Player info: kept for the whole game, saved with it ----
struct PlayerInfo
{
	int32_t score;
	int16_t lives;
	float health;          // 0..1
	float ballTime;        // 0..1
	int16_t collectibleB;  // game-long counter shown by the infobar
};
extern PlayerInfo gPlayerInfo;

// ---- Player globals ----
extern ObjNode* gPlayerNode;               // bug or ball; null between levels
extern bool gPlayerIsBug;
extern Point3D gPlayerPosition;            // the player's position as others see it
extern Point3D gRestartPoint;              // where a new life starts
extern float gRestartAngle;
extern float gMaxPlayerSpeed;              // 700 bug, 2800 ball
extern float gInvincibleTimer;             // seconds of invincibility left
extern bool gPlayerCanControl;             // the current move routine takes steering
extern float gBallBoostTimer;              // seconds left of the current ball boost
extern ObjNode* gBuddyNode;                // the buddy while it follows the player
extern bool gPendingKnockback;             // a knock-back that hit the ball, applied at the end of its move
extern Vector3D gPendingKnockbackVector;
extern int32_t gPlayerTraceFrame;          // level frames since the level started (trace)

// ---- Operations ----
void ResetPlayerInfo();                    // fresh info unless gWarpToLevel
void CreatePlayerAtLevelStart();
void RespawnPlayer();                      // back at the restart point after a lost life
ObjNode* InitPlayer_Bug(ObjNode* oldObj, const Point3D* where, float rotY, int animNum);
ObjNode* InitPlayer_Ball(ObjNode* oldObj, const Point3D* where);
void CheckMorphKey();                      // the level loop's morph check, once per level frame
bool HasRoomToBeBug();
void HurtPlayer(ObjNode* attacker, float damage, bool ignoreInvincibility, bool setWorkingVelocity,
	bool knockback, float hurtTime);
void KnockbackPlayer(const Vector3D* vector, bool allowBallSwitch, bool setWorkingVelocity);
void SubtractHealth(float amount);
void AddHealth(float amount);
void StartPlayerDeath(bool playDeathAnim);
void SubtractBallTime(float amount);
void DrainBallTime();                      // per frame in ball form
void UpdateInvincibility();                // per frame: timer and sparkles
void StopInvincibilityEffects();           // sound and sparkle groups forgotten
void TracePlayerState();                   // the `player` trace line every PLAYER_TRACE_INTERVAL frames

// The player's hurt timer (seconds during which hits are ignored).
float& PlayerHurtTimer(ObjNode* player);
