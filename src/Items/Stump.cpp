// The stump, its bee nest and the bat. The nest is the Hive Attack level's boss: each dragonfly shot takes
// a fiftieth of its health, sets it swinging and sends out bees; when its health runs out it burns, and the
// level is won six seconds later. The bat is the forest's answer to a rider who climbs too high: it dives
// onto the player, grabs a bug and flies off with it.
//
// Invariants:
// - The stump and the nest stay for the whole level once made (the nest's health is the level's progress
//   and must not come back whole when the player flies away and returns); the stump carries the MapItem,
//   so the item is never made twice.
// - gNest / gBat are null or live nodes of this level; the bat clears gBat (and gCarryingBat when it holds
//   the player) before it deletes itself.
#include "Items/Stump.h"

#include "Audio/Sound.h"
#include "Enemies/Enemies.h"
#include "Items/ItemCommon.h"
#include "Items/Particles.h"
#include "Objects/Collision.h"
#include "Objects/ObjectNodes.h"
#include "Player/Player.h"
#include "Player/PlayerMove.h"
#include "Player/Rideables.h"
#include "QD3D/View.h"
#include "Screens/Infobar.h"
#include "Skeleton/SkeletonAnim.h"
#include "Skeleton/SkeletonDef.h"
#include "System/Alerts.h"
#include "System/GameFlow.h"
#include "System/Trace.h"
#include "Terrain/TerrainItems.h"
#include "Terrain/TerrainQueries.h"

#include <cmath>
#include <iterator>

using namespace Items;

namespace {

ObjNode* gNest = nullptr;
ObjNode* gBat = nullptr;

// ---- Stump ----
constexpr int kStumpModelType = 6;
constexpr float kStumpScale = 25.0f;
constexpr uint16_t kStumpSortKey = 200;
constexpr LocalBox kStumpBoxes[] = {
	{9650, 0, -450, 450, 450, -450},        // the trunk
	{4050, 3350, 450, 4850, 325, -325},     // the branch, reaching east to the nest
};

// ---- Nest ----
constexpr float kNestScale = 17.0f;
constexpr LocalBox kNestBoxes[] = {
	{0, -1921, -102, 102, 102, -102},       // the hanger
	{-1921, -3366, -527, 527, 527, -527},   // the nest
	{-2499, -2771, -170, 170, 697, 527},    // its opening
};
constexpr float kOpeningBelow = 2771.0f;    // the opening (bees, fire) this far below the nest's origin

// Nest slots.
constexpr int kSwingPhase = 0;              // FloatVars
constexpr int kSwingAmplitude = 1;
constexpr int kSmokeTimer = 2;
constexpr int kBurnTimer = 3;
constexpr int kBurningFlag = 0;             // EventFlags
constexpr int kSmokeGroup = 0;              // IntVars

constexpr float kSwingRate = 4.0f;          // radians of phase per second
constexpr float kSwingDecay = 0.01f;        // amplitude lost per second

constexpr float kBeeSpreadX = 200, kBeeSpreadY = 150, kBeeSpreadZ = 100, kBeeAheadZ = 340;

constexpr float kSmokeInterval = 0.01f;
constexpr int kSmokePerBurst = 8;
constexpr float kSmokeSpreadXZ = 510, kSmokeSpreadY = 595;

// ---- Bat ----
enum
{
	BAT_ANIM_FLY = 0,
	BAT_ANIM_DIVE = 1,
};
enum
{
	BAT_STATE_DIVING = 0,
	BAT_STATE_FLYING_OFF = 1,
};
constexpr float kBatScale = 8.0f;
constexpr uint16_t kBatSortKey = 300;
constexpr int kBatClawJoint = 1;
constexpr float kBatTurnRate = 0.9f;        // radians per second while flying off
constexpr float kBatLevelOff = 2500.0f;     // its fall slows by this per second until level

void PlaceBoxes(ObjNode* node, const LocalBox* boxes, int count)
{
	SetTurnedBoxes(node, boxes, count, 0);
}

//---------------------------------------------------------------------------------------------
// Nest
//---------------------------------------------------------------------------------------------
Point3D NestOpening(const ObjNode* nest)
{
	return {nest->Position.x, nest->Position.y - kOpeningBelow, nest->Position.z};
}

void ReleaseBees(const ObjNode* nest)
{
	for (int i = 0; i < NEST_BEES_PER_HIT; i++) {
		const Point3D at = {nest->Position.x + RandomSpread(kBeeSpreadX),
			nest->Position.y - kOpeningBelow + RandomSpread(kBeeSpreadY),
			nest->Position.z + kBeeAheadZ + RandomSpread(kBeeSpreadZ)};
		MakeFlyingBeeAt(&at);
	}
}

void EmitSmoke(ObjNode* nest)
{
	const Point3D opening = NestOpening(nest);
	for (int i = 0; i < kSmokePerBurst; i++) {
		int32_t& group = nest->IntVars[kSmokeGroup];
		if (!IsParticleGroupValid(group))
			group = NewParticleGroup(PARTICLE_TYPE_PLAIN, 0, -1000, 0, 40, -1, 0.3f, 0);
		if (group < 0)
			return;
		const Point3D p = {opening.x + RandomSpread(kSmokeSpreadXZ), opening.y + RandomSpread(kSmokeSpreadY),
			opening.z + RandomSpread(kSmokeSpreadXZ)};
		const Vector3D v = {RandomSpread(10), 40 + RandomSpread(15), RandomSpread(10)};
		if (AddParticleToGroup(group, &p, &v, 3 + RandomUnitFloat(), 1)) {
			// The group is full: the next particle starts a new one.
			group = -1;
		}
	}
}

void Burn(ObjNode* nest)
{
	const float dt = gFrameStep;
	const Point3D opening = NestOpening(nest);
	if (nest->SoundChannel < 0)
		nest->SoundChannel = PlayEffect3D(EFFECT_FIRECRACKLE, &opening);
	else
		UpdateEffectChannel3D(EFFECT_FIRECRACKLE, &nest->SoundChannel, &opening);

	nest->FloatVars[kSmokeTimer] += dt;
	while (nest->FloatVars[kSmokeTimer] >= kSmokeInterval) {
		nest->FloatVars[kSmokeTimer] -= kSmokeInterval;
		EmitSmoke(nest);
	}

	if (nest->FloatVars[kBurnTimer] > 0) {
		nest->FloatVars[kBurnTimer] -= dt;
		if (nest->FloatVars[kBurnTimer] <= 0) {
			gLevelCompleted = true;
			Trace_Printf(kTrace_Events, "EVENT nest-burnt");
		}
	}
}

void MoveNest(ObjNode* nest)
{
	const float dt = gFrameStep;
	float& amplitude = nest->FloatVars[kSwingAmplitude];
	nest->FloatVars[kSwingPhase] += kSwingRate * dt;
	amplitude -= kSwingDecay * dt;
	if (amplitude < 0)
		amplitude = 0;
	nest->Rotation.z = std::sin(nest->FloatVars[kSwingPhase]) * amplitude;
	RebuildObjectTransform(nest);

	if (nest->EventFlags[kBurningFlag])
		Burn(nest);
}

void StartBurning(ObjNode* nest)
{
	nest->EventFlags[kBurningFlag] = 1;
	nest->FloatVars[kBurnTimer] = NEST_BURN_SECONDS;
	nest->FloatVars[kSmokeTimer] = 0;
	Trace_Printf(kTrace_Events, "EVENT nest-burning x=%.0f z=%.0f", nest->Position.x, nest->Position.z);
}

//---------------------------------------------------------------------------------------------
// Bat
//---------------------------------------------------------------------------------------------
void DeleteBat(ObjNode* bat)
{
	if (gCarryingBat == bat)
		gCarryingBat = nullptr;
	if (gBat == bat)
		gBat = nullptr;
	DeleteObject(bat);
}

bool PlayerHeldByBat()
{
	return gPlayerNode && gPlayerIsBug && gPlayerNode->Skeleton
		&& gPlayerNode->Skeleton->animNum == BUGANIM_BEINGEATEN;
}

void GrabPlayer(ObjNode* bat)
{
	Trace_Printf(kTrace_Events, "EVENT bat action=grab x=%.0f y=%.0f z=%.0f", gPlayerPosition.x, gPlayerPosition.y,
		gPlayerPosition.z);
	gCarryingBat = bat;
	if (gPlayerNode->Skeleton->animNum == BUGANIM_RIDEDRAGONFLY) {
		if (gPlayerMoveHooks.dismountDragonFly)
			gPlayerMoveHooks.dismountDragonFly();
		gRiddenDragonFly = nullptr;
	}
	BlendToSkeletonAnim(gPlayerNode->Skeleton, BUGANIM_BEINGEATEN, 7);
	gPlayerNode->CollisionType = 0;
	StartPlayerDeath(false);

	bat->State = BAT_STATE_FLYING_OFF;
	BlendToSkeletonAnim(bat->Skeleton, BAT_ANIM_FLY, 2);
}

void BatDive()
{
	Point3D& p = gCurrentPosition;
	p.x = gPlayerPosition.x;
	p.z = gPlayerPosition.z;
	p.y -= BAT_DIVE_SPEED * gFrameStep;
	gCurrentVelocity = {0, -BAT_DIVE_SPEED, 0};
}

void BatFlyOff(ObjNode* bat)
{
	const float dt = gFrameStep;
	Vector3D& v = gCurrentVelocity;
	bat->Rotation.y += kBatTurnRate * dt;
	v.x = -std::sin(bat->Rotation.y) * BAT_FLY_SPEED;
	v.z = -std::cos(bat->Rotation.y) * BAT_FLY_SPEED;
	if (v.y < 0) {
		v.y += kBatLevelOff * dt;
		if (v.y > 0)
			v.y = 0;
	}
	gCurrentPosition.x += v.x * dt;
	gCurrentPosition.y += v.y * dt;
	gCurrentPosition.z += v.z * dt;
}

void MoveBat(ObjNode* bat)
{
	// A player taken back to the restart point is no longer held.
	if (gCarryingBat == bat && !PlayerHeldByBat())
		gCarryingBat = nullptr;

	if (bat->State == BAT_STATE_FLYING_OFF && gCarryingBat != bat
		&& ((bat->StatusBits & STATUS_BIT_CULLED) || ItemLeftActiveArea(bat))) {
		DeleteBat(bat);
		return;
	}

	FetchObjectMotion(bat);
	if (bat->State == BAT_STATE_DIVING) {
		BatDive();
		if (TerrainHeightAt(gCurrentPosition.x, gCurrentPosition.z, TERRAIN_LAYER_FLOOR) >= gCurrentPosition.y) {
			DeleteBat(bat);
			return;
		}
	} else {
		BatFlyOff(bat);
	}
	CommitObjectMotion(bat);
	RebuildObjectTransform(bat);
	CalcObjectBoxFromNode(bat);

	if (bat->State == BAT_STATE_DIVING && gPlayerNode && gPlayerIsBug && !gPlayerIsDead && !gCarryingBat) {
		Point3D claws;
		const Point3D origin = {0, 0, 0};
		GetPointOnJoint(bat, kBatClawJoint, &origin, &claws);
		if (claws.y - gPlayerPosition.y <= BAT_GRAB_HEIGHT)
			GrabPlayer(bat);
	}
}

}  // namespace

//---------------------------------------------------------------------------------------------
// Stump and nest
//---------------------------------------------------------------------------------------------
bool AddStump(TerrainItemEntry* itemPtr, int x, int z)
{
	if (gLevelKind != LEVEL_KIND_FOREST)
		ShowFatalAlert("AddStump: not on this level, Bud");

	const float fx = float(x), fz = float(z);
	const float floorY = TerrainHeightAt(fx, fz, TERRAIN_LAYER_FLOOR);
	ObjNode* stump = MakeItemModel(0, kStumpModelType, fx, floorY, fz, gDistanceFadeStatusBits, kStumpSortKey, nullptr,
		0, kStumpScale);
	if (!stump)
		return false;
	stump->CollisionType = COLLTYPE_SOLID;
	stump->CollisionSides = SIDE_ALL;
	PlaceBoxes(stump, kStumpBoxes, int(std::size(kStumpBoxes)));

	ObjNode* nest = MakeItemModel(NEST_MODEL_GROUP, NEST_MODEL_TYPE, std::trunc(fx + NEST_OFFSET_X),
		floorY + NEST_OFFSET_Y, fz, gDistanceFadeStatusBits, kStumpSortKey, MoveNest, 0, kNestScale);
	if (!nest) {
		DeleteObject(stump);
		return false;
	}
	nest->Health = NEST_FULL_HEALTH;
	nest->CollisionType = COLLTYPE_SOLID;
	nest->CollisionSides = SIDE_ALL;
	nest->IntVars[kSmokeGroup] = -1;
	PlaceBoxes(nest, kNestBoxes, int(std::size(kNestBoxes)));

	stump->ChainedNode = nest;
	nest->ChainOwner = stump;
	stump->MapItem = itemPtr;

	gNest = nest;
	SetInfobarBoss(nest);
	gInfobarUpdateBits |= INFOBAR_UPDATE_BOSS;
	return true;
}

void HitNest(ObjNode* nest)
{
	if (!nest || IsDeleted(nest))
		return;
	nest->Health -= NEST_DAMAGE_PER_HIT;
	gInfobarUpdateBits |= INFOBAR_UPDATE_BOSS;
	Trace_Printf(kTrace_Events, "EVENT boss kind=nest health=%.4f", nest->Health);

	if (nest->Health > 0) {
		nest->FloatVars[kSwingAmplitude] = NEST_HIT_SWING;
		ReleaseBees(nest);
	} else if (!nest->EventFlags[kBurningFlag]) {
		StartBurning(nest);
	}
}

ObjNode* GetLevelNest()
{
	return gNest;
}

//---------------------------------------------------------------------------------------------
// Bat
//---------------------------------------------------------------------------------------------
void MakeBat(float x, float y, float z)
{
	if (gBat)
		return;

	NewObjectParams& def = gNewObjectDefinition;
	def = NewObjectParams{};
	def.ModelType = SKELETON_TYPE_BAT;
	def.StartAnim = BAT_ANIM_DIVE;
	def.Coord = {x, y + BAT_START_ABOVE, z};
	def.Flags = STATUS_BIT_FOGFREE;
	def.Slot = kBatSortKey;
	def.MoveCall = MoveBat;
	def.Scale = kBatScale;
	ObjNode* newObj = MakeNewSkeletonObject(&def);
	GAME_ASSERT(newObj);

	newObj->State = BAT_STATE_DIVING;
	newObj->CollisionType = COLLTYPE_CAMERABLOCK;
	newObj->CollisionSides = SIDE_ALL;
	SetObjectBoxExtents(newObj, 100, -100, -200, 200, 200, -200);
	gBat = newObj;
	Trace_Printf(kTrace_Events, "EVENT bat action=dive x=%.0f y=%.0f z=%.0f", x, y, z);
}

ObjNode* GetBat()
{
	return gBat;
}

void ResetStumpState()
{
	gNest = nullptr;
	gBat = nullptr;
	gRideHooks.makeBat = MakeBat;
	gRideHooks.hitNest = HitNest;
}
