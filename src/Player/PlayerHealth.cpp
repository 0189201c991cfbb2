// Damage, knock-back, health, death and ball time. Every change marks its part of the infobar.
//
// Health and ball time are single-precision values kept in 0..1; the comparisons with 0 below are what
// decides how many hits kill (1.0 survives five hits of 0.2 and dies on the sixth).
#include "Player/Player.h"

#include "Audio/Sound.h"
#include "Objects/ObjectNodes.h"
#include "Persistence/Prefs.h"
#include "QD3D/View.h"
#include "Skeleton/SkeletonAnim.h"
#include "System/GameFlow.h"
#include "Screens/Infobar.h"
#include "System/Trace.h"
#include "QD3D/MeshEffects.h"
#include "QD3D/ModelGroups.h"
#include "QD3D/Renderer.h"
#include "System/DebugOverlay.h"

namespace {

constexpr float kKnockbackLift = 800;         // upward push of a hit with knock-back
constexpr float kKnockbackBlendSpeed = 3;
constexpr float kBallTimeDrainPerSecond = 0.04f;
constexpr float kKiddieBallTimeDrainPerSecond = 0.03f;

// The ball runs out of time: it stays a ball until there is room to stand up.
void BallTimeChanged()
{
	if (gPlayerInfo.ballTime <= 0.0f)
	{
		gPlayerInfo.ballTime = 0.0f;
		if (!gPlayerIsBug && gPlayerNode && HasRoomToBeBug())
			InitPlayer_Bug(gPlayerNode, &gPlayerPosition, gPlayerNode->Rotation.y, BUGANIM_UNCURL);
	}
	gInfobarUpdateBits |= INFOBAR_UPDATE_BALLTIME;
}

}  // namespace

//---------------------------------------------------------------------------------------------
// HurtPlayer
//---------------------------------------------------------------------------------------------
void HurtPlayer(ObjNode* attacker, float damage, bool ignoreInvincibility, bool setWorkingVelocity, bool knockback,
	float hurtTime)
{
	if (damage == 0.0f)
		return;
	if (gInvincibleTimer > 0.0f && !ignoreInvincibility)
		return;
	if (gPlayerIsDead)
		return;
	ObjNode* player = gPlayerNode;
	if (!player)
		return;
	float& hurtTimer = PlayerHurtTimer(player);
	if (hurtTimer > 0.0f)
		return;

	hurtTimer = hurtTime;
	SubtractHealth(damage);
	Trace_Printf(kTrace_Events, "EVENT hurt damage=%.4f health=%.4f", damage, gPlayerInfo.health);

	if (!gPlayerIsDead && knockback)
	{
		Vector3D push = {0, 0, 0};
		if (attacker)
			push = {attacker->Velocity.x, kKnockbackLift, attacker->Velocity.z};
		KnockbackPlayer(&push, false, setWorkingVelocity);
	}
	PlayEffect3D(EFFECT_GETHIT, &gPlayerPosition);
}

//---------------------------------------------------------------------------------------------
// KnockbackPlayer: the rolling ball keeps the push until the end of its move, which calls this again
// with the switch to the bug allowed.
//---------------------------------------------------------------------------------------------
void KnockbackPlayer(const Vector3D* vector, bool allowBallSwitch, bool setWorkingVelocity)
{
	if (!gPlayerNode)
		return;
	if (!gPlayerIsBug)
	{
		if (!allowBallSwitch)
		{
			gPendingKnockback = true;
			gPendingKnockbackVector = *vector;
			return;
		}
		InitPlayer_Bug(gPlayerNode, &gPlayerPosition, gPlayerNode->Rotation.y, BUGANIM_UNCURL);
	}
	gPendingKnockback = false;

	ObjNode* player = gPlayerNode;
	BlendToSkeletonAnim(player->Skeleton, BUGANIM_KNOCKBACK, kKnockbackBlendSpeed);
	player->Velocity = *vector;
	if (setWorkingVelocity)
		gCurrentVelocity = *vector;
	player->Accel = {0, 0};
	if (vector->x != 0.0f || vector->y != 0.0f || vector->z != 0.0f)
	{
		// Face where the push came from.
		player->Rotation.y = YAngleTowardPoint(player->Rotation.y, player->Position.x, player->Position.z,
			player->Position.x - vector->x, player->Position.z - vector->z);
	}
}

//---------------------------------------------------------------------------------------------
// Health
//---------------------------------------------------------------------------------------------
void SubtractHealth(float amount)
{
	if (gPrefs.kiddieMode)
		amount *= 0.5f;
	gPlayerInfo.health -= amount;
	if (gPlayerInfo.health <= 0.0f)
	{
		gPlayerInfo.health = 0.0f;
		StartPlayerDeath(true);
	}
	gInfobarUpdateBits |= INFOBAR_UPDATE_HEALTH;
}

void AddHealth(float amount)
{
	gPlayerInfo.health += amount;
	if (gPlayerInfo.health > 1.0f)
		gPlayerInfo.health = 1.0f;
	gInfobarUpdateBits |= INFOBAR_UPDATE_HEALTH;
}

//---------------------------------------------------------------------------------------------
// StartPlayerDeath: the level loop's countdown takes the life.
//---------------------------------------------------------------------------------------------
void StartPlayerDeath(bool playDeathAnim)
{
	if (gPlayerIsDead)
		return;
	if (playDeathAnim && gPlayerNode)
	{
		if (gPlayerIsBug)
			SetSkeletonAnim(gPlayerNode->Skeleton, BUGANIM_DEATH);
		else
			InitPlayer_Bug(gPlayerNode, &gPlayerPosition, gPlayerNode->Rotation.y, BUGANIM_DEATH);
	}
	gPlayerIsDead = true;
	Trace_Printf(kTrace_Events, "EVENT death lives=%d", int(gPlayerInfo.lives));
}

//---------------------------------------------------------------------------------------------
// Ball time
//---------------------------------------------------------------------------------------------
void SubtractBallTime(float amount)
{
	gPlayerInfo.ballTime -= amount;
	BallTimeChanged();
}

void DrainBallTime()
{
	const float rate = gPrefs.kiddieMode ? kKiddieBallTimeDrainPerSecond : kBallTimeDrainPerSecond;
	gPlayerInfo.ballTime -= rate * gFrameStep;
	BallTimeChanged();
}
