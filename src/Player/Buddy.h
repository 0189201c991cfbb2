// The buddy: a small flying companion that follows the player until it is launched at the nearest enemy,
// where it bursts.
//
// Invariant: gBuddyNode (Player.h) points at the buddy only while it follows; a launched buddy flies on
// its own and is no longer the player's.
#pragma once

#include <cstdint>

struct ObjNode;

constexpr uint16_t BUDDY_SLOT = 201;
constexpr float BUDDY_SCALE = 0.3f;
constexpr float BUDDY_FOLLOW_DISTANCE = 120;      // from the player, toward the buddy
constexpr float BUDDY_HOVER_HEIGHT = 160;         // above the player's feet when close
constexpr float BUDDY_ATTACK_SPEED = 1200;
constexpr float BUDDY_HIT_DAMAGE = 1.1f;
constexpr float BUDDY_LEAVE_MARGIN = 500;         // beyond the active area it is deleted silently
constexpr int BUDDY_BURST_PARTICLES = 100;

enum
{
	BUDDY_STATE_FOLLOW = 0,
	BUDDY_STATE_ATTACK = 1,
};

// Makes the buddy at (x, floor + 30, z) and makes it the player's.
ObjNode* CreateMyBuddy(float x, float z);

// How a launched buddy's hit damages the enemy (the enemies' DamageEnemy); returns true when that
// killed it. Tests may watch the hits through it.
using BuddyDamageEnemyRoutine = bool (*)(ObjNode* enemy, float damage);
extern BuddyDamageEnemyRoutine gBuddyDamageEnemy;
