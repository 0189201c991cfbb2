// The player's globals and game-long record, the level start, the respawn after a lost life, the morph
// key and the `player` trace line.
#include "Player/Player.h"

#include "Audio/Sound.h"
#include "Input/Input.h"
#include "Objects/ObjectNodes.h"
#include "Persistence/Prefs.h"
#include "Player/Buddy.h"
#include "Player/PlayerInternal.h"
#include "Skeleton/SkeletonAnim.h"
#include "System/Alerts.h"
#include "System/GameFlow.h"
#include "Screens/Infobar.h"
#include "System/Trace.h"
#include "Terrain/Terrain.h"
#include "Terrain/TerrainQueries.h"
#include "QD3D/MeshEffects.h"
#include "QD3D/ModelGroups.h"
#include "QD3D/Renderer.h"
#include "QD3D/View.h"
#include "System/DebugOverlay.h"

#include <cmath>

// ---- Globals ----
PlayerInfo gPlayerInfo = {0, 3, 1.0f, 1.0f, 0};
ObjNode* gPlayerNode = nullptr;
bool gPlayerIsBug = true;
Point3D gPlayerPosition = {0, 0, 0};
Point3D gRestartPoint = {0, 0, 0};
float gRestartAngle = 0;
float gMaxPlayerSpeed = PLAYER_BUG_MAX_SPEED;
float gInvincibleTimer = 0;
bool gPlayerCanControl = false;
float gBallBoostTimer = 0;
ObjNode* gBuddyNode = nullptr;
bool gPendingKnockback = false;
Vector3D gPendingKnockbackVector = {0, 0, 0};
int32_t gPlayerTraceFrame = 0;

static const PlayerInfo kFreshPlayerInfo = {0, 3, 1.0f, 1.0f, 0};

float& PlayerHurtTimer(ObjNode* player)
{
	return player->FloatVars[PLAYER_HURT_TIMER];
}

//---------------------------------------------------------------------------------------------
// ResetPlayerInfo: a new game starts with fresh info; a warp (debug key, restored save) keeps it.
//---------------------------------------------------------------------------------------------
void ResetPlayerInfo()
{
	if (!gWarpToLevel)
		gPlayerInfo = kFreshPlayerInfo;
}

//---------------------------------------------------------------------------------------------
// CreatePlayerAtLevelStart
//---------------------------------------------------------------------------------------------
void CreatePlayerAtLevelStart()
{
	gInvincibleTimer = 0;
	StopInvincibilityEffects();
	gBuddyNode = nullptr;
	Player_ClearMovementState(true);
	gPendingKnockback = false;
	gPlayerTraceFrame = 0;

	gPlayerPosition = {gPlayerStartX, TerrainHeightAt(gPlayerStartX, gPlayerStartZ, 0), gPlayerStartZ};
	gRestartPoint = gPlayerPosition;

	constexpr float kPi = 3.14159265358979f;
	ObjNode* bug = InitPlayer_Bug(nullptr, &gPlayerPosition, float(gPlayerStartRot) * (kPi / 4), BUGANIM_STAND);

	// A respawn faces a whole quarter turn: the start index halved, times 90 degrees.
	gRestartAngle = float(gPlayerStartRot >> 1) * (kPi / 2);
	bug->Damage = PLAYER_DAMAGE;
	PlayerHurtTimer(bug) = 0;
}

//---------------------------------------------------------------------------------------------
// RespawnPlayer: back at the restart point, whole, after the level loop took a life.
//---------------------------------------------------------------------------------------------
void RespawnPlayer()
{
	Player_ClearMovementState(false);
	gPendingKnockback = false;

	ObjNode* player = gPlayerNode;
	GAME_ASSERT_MESSAGE(player, "RespawnPlayer: no player");

	if (!gPlayerIsBug)
		player = InitPlayer_Bug(player, &gRestartPoint, gRestartAngle, BUGANIM_STAND);
	else
		SetSkeletonAnim(player->Skeleton, BUGANIM_STAND);

	// Both forms end standing on the floor at the restart point, facing the restart angle (the new bug
	// made from a ball would otherwise keep the ball's heading and start 50 units under the floor).
	player->Position = {gRestartPoint.x, TerrainHeightAt(gRestartPoint.x, gRestartPoint.z, 0), gRestartPoint.z};
	player->Rotation = {0, gRestartAngle, 0};
	RebuildObjectTransform(player);
	if (player->CollisionBoxes)
	{
		CalcObjectBoxFromNode(player);
		SaveOldCollisionBoxes(player);     // no sweep from where the player died
	}
	UpdateObjectShadow(player);

	player->FloatVars[0] = 0;
	PlayerHurtTimer(player) = PLAYER_RESPAWN_HURT_TIME;
	player->CollisionType = PLAYER_COLLTYPE;
	player->Velocity = {0, 0, 0};
	player->Speed = 0;
	gInfobarUpdateBits |= INFOBAR_UPDATE_HEALTH;

	gPlayerPosition = player->Position;
	gPlayerIsDead = false;
	gPlayerInfo.health = 1.0f;
	gInvincibleTimer = 0;
	StopInvincibilityEffects();

	if (gBuddyNode)
	{
		DeleteObject(gBuddyNode);
		gBuddyNode = nullptr;
	}

	Trace_Printf(kTrace_Events, "EVENT respawn x=%.1f z=%.1f health=%.4f", gPlayerPosition.x, gPlayerPosition.z,
		gPlayerInfo.health);
}

//---------------------------------------------------------------------------------------------
// CheckMorphKey: once per level frame, before the objects move.
//---------------------------------------------------------------------------------------------
void CheckMorphKey()
{
	TracePlayerState();

	if (!(gPlayerInfo.ballTime > 0.0f) || !GetNewKeyState(kKey_MorphIntoBall))
		return;

	ObjNode* player = gPlayerNode;
	if (!player)
		return;

	if (gPlayerIsBug)
	{
		// Only from standing, walking, curling, uncurling or kicking; the ball is made when the curl ends.
		if (!player->Skeleton || player->Skeleton->animNum > BUGANIM_KICK)
			return;
		SetSkeletonAnim(player->Skeleton, BUGANIM_CURLUP);
	}
	else
	{
		if (!HasRoomToBeBug())
			return;
		InitPlayer_Bug(player, &gPlayerPosition, player->Rotation.y, BUGANIM_UNCURL);
	}
	PlayEffect3D(EFFECT_MORPH, &gPlayerPosition);
}

//---------------------------------------------------------------------------------------------
// HasRoomToBeBug: the bug needs more than 190 units between floor and ceiling.
//---------------------------------------------------------------------------------------------
bool HasRoomToBeBug()
{
	if (!gLevelHasCeiling)
		return true;
	const float floorY = TerrainHeightAt(gPlayerPosition.x, gPlayerPosition.z, 0);
	const float ceilingY = TerrainHeightAt(gPlayerPosition.x, gPlayerPosition.z, 1);
	return ceilingY - floorY > PLAYER_ROOM_TO_STAND;
}

//---------------------------------------------------------------------------------------------
// TracePlayerState: "PLAYER <frame> pos <x> <y> <z> form <bug|ball> anim <n> flags <G|-><M|-> health <f>
// lives <n> ball <f>" every PLAYER_TRACE_INTERVAL level frames.
//---------------------------------------------------------------------------------------------
void TracePlayerState()
{
	const int32_t frame = gPlayerTraceFrame++;
	if (frame % PLAYER_TRACE_INTERVAL != 0 || !Trace_IsOn(kTrace_Player))
		return;
	const ObjNode* player = gPlayerNode;
	if (!player)
		return;
	const int anim = (gPlayerIsBug && player->Skeleton) ? player->Skeleton->animNum : -1;
	Trace_Printf(kTrace_Player, "PLAYER %d pos %.1f %.1f %.1f form %s anim %d flags %c%c health %.4f lives %d ball %.4f",
		int(frame), player->Position.x, player->Position.y, player->Position.z, gPlayerIsBug ? "bug" : "ball", anim,
		(player->StatusBits & STATUS_BIT_GROUNDED) ? 'G' : '-', player->Platform ? 'M' : '-', gPlayerInfo.health,
		int(gPlayerInfo.lives), gPlayerInfo.ballTime);
}
