// The ant king, the boss of the last level: he walks at the player and throws fireballs from his burning
// staff; only water (the king's water pipes) puts his fire out, and only while it is out do the fast ball
// and the kick hurt him. His death completes the level four seconds later.
//
// Invariants:
// - gAntKingObj is the live king of the level or null; ForgetAntKing clears it (and the boss bar's pointer
//   when it was the king) at every level start.
// - FloatVars[0] > 0 exactly while the king is doused; it never goes below 0.
// - The king's ChainedNode is his staff for his whole life; the staff has no move routine of its own and
//   is placed in his hand by the king's move every frame.
// - A dead king (animation 4) is a plain solid: no hit or kick reaches him again.
#pragma once

#include <cstdint>

#include "QD3D/QD3DMath.h"

struct ObjNode;
struct TerrainItemEntry;

enum
{
	ANTKING_ANIM_STAND = 0,
	ANTKING_ANIM_WALK = 1,
	ANTKING_ANIM_THROW = 2,
	ANTKING_ANIM_HIT = 3,
	ANTKING_ANIM_DEAD = 4,
	ANTKING_NUM_ANIMS = 5,
};

constexpr float ANTKING_HEALTH = 5.0f;
constexpr float ANTKING_DOUSE_SECONDS = 5.0f;        // each splash of water puts the fire out this long
constexpr float ANTKING_BALL_HIT_SPEED = 1400.0f;    // the ball must be faster than this to hurt him
constexpr float ANTKING_BALL_DAMAGE = 0.6f;
constexpr float ANTKING_HIT_SECONDS = 2.0f;
constexpr float ANTKING_DEATH_SECONDS = 4.0f;        // from his death to the level's completion
constexpr float ANTKING_FIREBALL_DELAY = 2.0f;       // in the throw animation before the fireball leaves
constexpr float ANTKING_FIREBALL_SPEED = 800.0f;
constexpr float ANTKING_FIREBALL_DAMAGE = 0.2f;

extern ObjNode* gAntKingObj;
extern float gAntKingFireballTimer;

// Map item 59: parm[3] ≠ 0 makes nothing (and reports true).
bool AddAntKing(TerrainItemEntry* item, int x, int z);
void MoveAntKing(ObjNode* king);
void MoveAntKingFireball(ObjNode* fireball);
// Whether the king's fire is burning (not doused).
bool AntKingBurning(const ObjNode* king);

// The rolling ball touched him: true when the hit killed him.
bool BallHitAntKing(ObjNode* player, ObjNode* king);
// A kick with the given horizontal velocity and damage: true when it killed him.
bool KickAntKing(ObjNode* king, float vx, float vz, float damage);
// The kick in the player's kick-table form.
void KickAntKingHook(ObjNode* king, const Vector3D* kickVelocity, float damage);
// The kill routine reached through DamageEnemy; true (he died).
bool KillAntKing(ObjNode* king);

// Level start: no king.
void ForgetAntKing();
