// Power-ups: what a broken container releases, its spin and sparkles while it lies there, the pick-up that
// applies its contents, and the picked-up power-up rising and fading away.
//
// Invariants: a power-up is a trigger only while it lies there; the first pick-up sets its CollisionType to
// 0 and its move routine to the rise, so a repeated trigger call passes without applying it again. A
// power-up never holds contents 5 (the buddy): a buddy container whose buddy already exists makes contents
// 6 and stores 6.
#include "Items/ItemCommon.h"
#include "Items/Items.h"

#include <cmath>

#include "Audio/Sound.h"
#include "Enemies/Enemies.h"
#include "Items/Particles.h"
#include "Objects/Collision.h"
#include "Objects/ObjectNodes.h"
#include "Player/Buddy.h"
#include "Player/Player.h"
#include "QD3D/View.h"
#include "Screens/Infobar.h"
#include "System/Alerts.h"
#include "System/GameFlow.h"
#include "System/Trace.h"
#include "Terrain/TerrainItems.h"

using namespace Items;

namespace {

constexpr float kPowerupScale = 0.5f;
constexpr uint16_t kPowerupSortKey = 4;
constexpr uint32_t kPowerupCollision = COLLTYPE_TRIGGER | COLLTYPE_PLAYERONLY | COLLTYPE_CAMERABLOCK;
constexpr float kSpinRate = 4.0f;                    // radians per second
constexpr float kLeaveMargin = 500.0f;
constexpr float kRiseAcceleration = 600.0f;

constexpr float kSparkleInterval = 0.05f;
constexpr int kSparklesPerBurst = 3;

// Key models: group 0, key base of the level kind + key number.
constexpr int kKeyBaseLawn = 6;
constexpr int kKeyBaseNight = 18;

// IntVars / FloatVars of a power-up.
constexpr int kVarContents = 0;
constexpr int kVarKey = 1;
constexpr int kVarSparkleTimer = 0;

struct PowerupKind
{
	const char* name;          // in the events trace
	int8_t group, type;        // −1: no model of its own (or the key's level model)
	bool leavesWithArea;       // deleted when it leaves the area (margin 500); the others stay
};

constexpr PowerupKind kPowerupKinds[NUM_POWERUP_CONTENTS] = {
	{"balltime", 3, 2, true},
	{"key", 0, -1, false},
	{"money", 0, 9, false},
	{"health", 3, 0, true},
	{"life", 3, 3, true},
	{"buddy", -1, -1, false},
	{"collectible-a", 3, 6, true},
	{"collectible-b", 3, 5, false},
	{"collectible-c", 3, 7, false},
	{"shield", 3, 4, true},
	{"critter", -1, -1, false},
};

int KeyModelBase()
{
	switch (gLevelKind) {
		case LEVEL_KIND_LAWN: return kKeyBaseLawn;
		case LEVEL_KIND_NIGHT: return kKeyBaseNight;
		default: return 0;
	}
}

void Spin(ObjNode* node)
{
	node->Rotation.y += kSpinRate * gFrameStep;
}

void EmitSparkles(ObjNode* powerup)
{
	float& timer = powerup->FloatVars[kVarSparkleTimer];
	timer += gFrameStep;
	if (timer < kSparkleInterval)
		return;
	timer -= kSparkleInterval;

	if (!IsParticleGroupValid(powerup->ParticleGroup)) {
		powerup->ParticleGroup = NewParticleGroup(PARTICLE_TYPE_MAGNET, 0, 0, 8000, 5, 0.9f, 0, 6);
		if (powerup->ParticleGroup < 0)
			return;
	}
	const Point3D& p = powerup->Position;
	for (int i = 0; i < kSparklesPerBurst; i++) {
		const Point3D where = {p.x + RandomSpread(50), p.y + 100 + RandomSpread(15), p.z + RandomSpread(50)};
		const Vector3D delta = {RandomSpread(20), 30 + RandomSpread(15), RandomSpread(20)};
		if (AddParticleToGroup(powerup->ParticleGroup, &where, &delta, 1 + RandomUnitFloat(), 1)) {
			powerup->ParticleGroup = -1;
			break;
		}
	}
}

void MovePowerup(ObjNode* powerup)
{
	const int contents = powerup->IntVars[kVarContents];
	if (kPowerupKinds[contents].leavesWithArea && ItemLeftActiveAreaMargin(powerup, kLeaveMargin)) {
		DeleteObject(powerup);
		return;
	}
	Spin(powerup);
	if (contents == POWERUP_BALLTIME)
		EmitSparkles(powerup);
	RebuildObjectTransform(powerup);
}

void MovePickedUpPowerup(ObjNode* powerup)
{
	const float dt = gFrameStep;
	powerup->Velocity.y += kRiseAcceleration * dt;
	powerup->Position.y += powerup->Velocity.y * dt;
	powerup->Health -= dt;
	if (powerup->Health <= 0) {
		DeleteObject(powerup);
		return;
	}
	if (powerup->Health < 1)
		SetObjectOpacity(powerup, powerup->Health);
	Spin(powerup);
	RebuildObjectTransform(powerup);
}

// The contents' effect on the player and the level counters.
void ApplyPowerup(int contents, int key)
{
	switch (contents) {
		case POWERUP_BALLTIME:
			gPlayerInfo.ballTime += 1.0f;
			if (gPlayerInfo.ballTime > 1.0f)
				gPlayerInfo.ballTime = 1.0f;
			gInfobarUpdateBits |= INFOBAR_UPDATE_BALLTIME;
			break;
		case POWERUP_KEY: GetKey(key); break;
		case POWERUP_MONEY: AddMoney(); break;
		case POWERUP_HEALTH: AddHealth(POWERUP_HEALTH_GAIN); break;
		case POWERUP_LIFE:
			gPlayerInfo.lives++;
			gInfobarUpdateBits |= INFOBAR_UPDATE_LIVES;
			break;
		case POWERUP_COLLECTIBLE_A: AddCollectibleA(); break;
		case POWERUP_COLLECTIBLE_B: AddCollectibleB(); break;
		case POWERUP_COLLECTIBLE_C: AddCollectibleC(); break;
		case POWERUP_SHIELD: gInvincibleTimer = POWERUP_SHIELD_SECONDS; break;
		default: ShowFatalAlert("DoTrig_Powerup: powerup type not implemented yet");
	}
}

}  // namespace

void MakePowerup(ObjNode* container)
{
	int contents = container->IntVars[0];
	const int key = container->IntVars[1];
	const Point3D& p = container->Position;

	if (contents < 0 || contents >= NUM_POWERUP_CONTENTS)
		ShowFatalAlert("MakePowerup: this type not supported yet");

	if (contents == POWERUP_BUDDY) {
		if (!gBuddyNode) {
			CreateMyBuddy(p.x, p.z);
			Trace_Printf(kTrace_Events, "EVENT pickup kind=buddy x=%.0f z=%.0f", p.x, p.z);
			return;
		}
		contents = POWERUP_COLLECTIBLE_A;   // the player has a buddy: what it holds is stored as counter A
	}
	if (contents == POWERUP_CRITTER) {
		MakeCritter(&p);
		return;
	}

	const PowerupKind& kind = kPowerupKinds[contents];
	const int type = contents == POWERUP_KEY ? KeyModelBase() + key : kind.type;
	ObjNode* powerup = MakeItemModel(kind.group, type, p.x, p.y, p.z, gDistanceFadeStatusBits, kPowerupSortKey,
		MovePowerup, 0, kPowerupScale);
	if (!powerup)
		return;
	powerup->IntVars[kVarContents] = contents;
	powerup->IntVars[kVarKey] = key;
	powerup->ParticleGroup = -1;
	powerup->CollisionType = kPowerupCollision;
	powerup->CollisionSides = SIDE_ALL;
	powerup->TriggerFaces = SIDE_ALL;
	powerup->Variant = TRIGGER_KIND_POWERUP;
	SetObjectBoxExtents(powerup, 50, 0, -25, 25, 25, -25);
}

bool DoTrig_Powerup(ObjNode* theNode, ObjNode*, uint32_t)
{
	if (IsDeleted(theNode) || theNode->CollisionType == 0)
		return false;

	const int contents = theNode->IntVars[kVarContents];
	if (contents < 0 || contents >= NUM_POWERUP_CONTENTS || contents == POWERUP_BUDDY || contents == POWERUP_CRITTER)
		ShowFatalAlert("DoTrig_Powerup: powerup type not implemented yet");
	ApplyPowerup(contents, theNode->IntVars[kVarKey]);
	if (contents == POWERUP_KEY)
		Trace_Printf(kTrace_Events, "EVENT pickup kind=key key=%d x=%.0f z=%.0f", int(theNode->IntVars[kVarKey]),
			theNode->Position.x, theNode->Position.z);
	else
		Trace_Printf(kTrace_Events, "EVENT pickup kind=%s x=%.0f z=%.0f", kPowerupKinds[contents].name,
			theNode->Position.x, theNode->Position.z);

	PlayEffect3D(EFFECT_GETPOW, &theNode->Position);
	theNode->StatusBits |= STATUS_BIT_ADDITIVE | STATUS_BIT_NOZWRITE;
	theNode->CollisionType = 0;
	theNode->Health = PICKED_UP_POWERUP_SECONDS;
	theNode->MoveFunc = MovePickedUpPowerup;
	return false;
}
