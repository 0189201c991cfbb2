// The water bug of the pond: it floats at the water line until the bug lands on it, costs one money the
// first time (a notice over it says so when the bug has none), then paddles where the rider steers — it
// always paddles forward, the rider only turns it — leaving a wake. Left alone it drifts to a stop and goes
// back to its start once out of view.
//
// Invariants:
// - EventFlags[0] is set exactly when the water bug's map item carries ITEM_FLAGS_TRIGGERED (paid this
//   level), so a water bug made again from its item stays paid.
// - The water bug's ChainedNode is null or its no-money notice, whose ChainOwner is the water bug.
// - While State is 2 (ridden) only UpdateRiddenWaterBug moves it; its horizontal speed stays at most
//   WATERBUG_MAX_SPEED and it never moves onto ground higher than its water line.
#include "Player/Rideables.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Audio/Sound.h"
#include "Input/Input.h"
#include "Items/ItemCommon.h"
#include "Items/Particles.h"
#include "Objects/Collision.h"
#include "Objects/ObjectNodes.h"
#include "Player/Player.h"
#include "Player/PlayerMove.h"
#include "QD3D/QD3DMath.h"
#include "QD3D/View.h"
#include "Screens/Infobar.h"
#include "Skeleton/SkeletonAnim.h"
#include "Skeleton/SkeletonDef.h"
#include "System/Alerts.h"
#include "System/GameFlow.h"
#include "System/Trace.h"
#include "Terrain/Fences.h"
#include "Terrain/Terrain.h"
#include "Terrain/TerrainItems.h"
#include "Terrain/TerrainQueries.h"

int32_t gWakeParticleGroup = -1;
float gWakeTimer = 0.0f;

namespace {

enum
{
	WATERBUG_STATE_RESTING = 0,
	WATERBUG_STATE_DRIFTING = 1,
	WATERBUG_STATE_RIDDEN = 2,
};

constexpr float kHeadingStep = std::numbers::pi_v<float> / 8;
constexpr float kScale = 1.4f;
constexpr uint16_t kSortKey = 200;
constexpr uint8_t kTriggerKind = 1;
constexpr uint32_t kWaitingCollision =
	COLLTYPE_TRIGGER | COLLTYPE_PLAYERONLY | COLLTYPE_JUMPTARGET | COLLTYPE_PULLJUMPER;
constexpr int kVarStartHeading = 0;   // FloatVars
constexpr int kVarNoticeTime = 0;     // FloatVars of the notice
constexpr int kFlagPaid = 0;          // EventFlags

// The notice.
constexpr int kNoticeModelType = 11;   // in the level's model group
constexpr int kNoticeJoint = 5;
constexpr Point3D kNoticePoint = {0, 60, -40};

// Riding.
constexpr float kSteerPerKeyInput = 0.003f;
constexpr float kSteerPerAnalogInput = 0.004f;
constexpr float kSteerLimit = 4.7996554f;   // rad/s
constexpr float kThrust = 2000.0f;
constexpr float kRollFactor = -0.8f;
constexpr float kRollForAnim = 0.15f;
constexpr int kAnimRollLeft = 1;            // roll > kRollForAnim
constexpr int kAnimRollRight = 2;           // roll < −kRollForAnim
constexpr int kAnimStraight = 3;
constexpr float kPitchPerSpeedGain = 0.02f;
constexpr float kPitchRate = 1.5f;
constexpr float kFenceFactor = 1.0f;
constexpr float kPlayRate = 2.0f;

// Resting and drifting.
constexpr float kGravity = 2000.0f;
constexpr float kDriftFriction = 200.0f;   // per second
constexpr float kSettleRate = 3.0f;        // pitch and roll back to level, rad/s

// The wake.
constexpr float kWakeInterval = 0.02f;
constexpr int kWakeJoint = 0;
constexpr Point3D kWakePoint = {0, 0, 70};
constexpr float kWakeY = 50.0f;

float Spread(float range)
{
	return (RandomUnitFloat() - 0.5f) * range;
}

// Moves value toward goal by at most step, never past it.
float Approach(float value, float goal, float step)
{
	if (value < goal)
		return std::min(value + step, goal);
	return std::max(value - step, goal);
}

void ShowNoMoneyNotice(ObjNode* waterBug)
{
	if (ObjNode* notice = waterBug->ChainedNode) {
		notice->FloatVars[kVarNoticeTime] = NO_MONEY_SIGN_SECONDS;
		return;
	}
	Point3D p;
	GetPointOnJoint(waterBug, kNoticeJoint, &kNoticePoint, &p);
	ObjNode* notice = Items::MakeItemModel(0, kNoticeModelType, p.x, p.y, p.z, 0, uint16_t(waterBug->SortKey + 1),
		MoveNoMoneySign, 0, 1);
	if (!notice)
		return;
	waterBug->ChainedNode = notice;
	notice->ChainOwner = waterBug;
	notice->FloatVars[kVarNoticeTime] = NO_MONEY_SIGN_SECONDS;
	Trace_Printf(kTrace_Events, "EVENT ride action=no-money creature=waterbug");
}

// Ground higher than the water line: the water bug stays where it was.
void KeepOffShore(ObjNode* waterBug)
{
	if (TerrainHeightAt(gCurrentPosition.x, gCurrentPosition.z, TERRAIN_LAYER_FLOOR)
		> gCurrentPosition.y - WATERBUG_FLOAT_Y) {
		gCurrentPosition.x = waterBug->OldPosition.x;
		gCurrentPosition.z = waterBug->OldPosition.z;
	}
}

void LeaveWake(ObjNode* waterBug)
{
	gWakeTimer += gFrameStep;
	if (gWakeTimer <= kWakeInterval)
		return;
	gWakeTimer = 0;

	Point3D p;
	GetPointOnJoint(waterBug, kWakeJoint, &kWakePoint, &p);
	Vector3D d;
	NormalizeVector3D(gCurrentVelocity.x, 0, gCurrentVelocity.z, &d);
	const Point3D where = {p.x + Spread(80), kWakeY, p.z + Spread(80)};
	const Vector3D delta = {-300 * d.x + Spread(50), 500 + 100 * RandomUnitFloat(), -300 * d.z + Spread(50)};
	const float scale = 2 + RandomUnitFloat();
	auto makeGroup = [] { return NewParticleGroup(PARTICLE_TYPE_PLAIN, 0, 1400, 0, 45, -1.7f, 1.0f, 2); };

	if (gWakeParticleGroup < 0 || !IsParticleGroupValid(gWakeParticleGroup))
		gWakeParticleGroup = makeGroup();
	if (gWakeParticleGroup < 0)
		return;
	if (AddParticleToGroup(gWakeParticleGroup, &where, &delta, scale, 1)) {
		gWakeParticleGroup = makeGroup();
		if (gWakeParticleGroup >= 0)
			AddParticleToGroup(gWakeParticleGroup, &where, &delta, scale, 1);
	}
}

void FinishMove(ObjNode* waterBug)
{
	CommitObjectMotion(waterBug);
	RebuildObjectTransform(waterBug);
	CalcObjectBoxFromNode(waterBug);
}

}  // namespace

//============================================================================
// Creation and mounting
//============================================================================

bool AddWaterBug(TerrainItemEntry* item, int x, int z)
{
	if (gLevelKind != LEVEL_KIND_POND)
		ShowFatalAlert("AddWaterBug: wrong level");

	NewObjectParams& def = gNewObjectDefinition;
	def = NewObjectParams{};
	def.ModelType = SKELETON_TYPE_WATERBUG;
	def.StartAnim = 0;
	def.Coord = {float(x), WATERBUG_FLOAT_Y, float(z)};
	def.Flags = STATUS_BIT_ALTROTORDER;
	def.Slot = kSortKey;
	def.MoveCall = MoveWaterBug;
	def.Rot = float(item->parm[0]) * kHeadingStep;
	def.Scale = kScale;
	ObjNode* waterBug = MakeNewSkeletonObject(&def);
	if (!waterBug)
		return false;

	waterBug->MapItem = item;
	waterBug->State = WATERBUG_STATE_RESTING;
	waterBug->Variant = kTriggerKind;
	waterBug->FloatVars[kVarStartHeading] = def.Rot;
	waterBug->EventFlags[kFlagPaid] = (item->flags & ITEM_FLAGS_TRIGGERED) ? 1 : 0;
	waterBug->CollisionType = kWaitingCollision;
	waterBug->CollisionSides = SIDE_ALL;
	waterBug->TriggerFaces = SIDE_TOP;
	SetObjectBoxExtents(waterBug, 45, -200, -50, 50, 50, -50);
	waterBug->StartPosition = waterBug->Position;
	waterBug->OldPosition = waterBug->Position;
	return true;
}

bool DoTrig_WaterBug(ObjNode* waterBug, ObjNode* mover, uint32_t)
{
	if (!gPlayerIsBug || mover != gPlayerNode || gPlayerIsDead)
		return true;
	if (gRiddenWaterBug == waterBug && waterBug->State == WATERBUG_STATE_RIDDEN)
		return true;   // mounted already in this frame

	if (!waterBug->EventFlags[kFlagPaid]) {
		if (!HaveMoney()) {
			ShowNoMoneyNotice(waterBug);
			return true;
		}
		SpendMoney();
		if (waterBug->MapItem)
			waterBug->MapItem->flags |= ITEM_FLAGS_TRIGGERED;
		waterBug->EventFlags[kFlagPaid] = 1;
		Trace_Printf(kTrace_Events, "EVENT ride action=pay creature=waterbug");
	}

	if (mover->Skeleton)
		BlendToSkeletonAnim(mover->Skeleton, BUGANIM_RIDEWATERBUG, 7);
	gRiddenWaterBug = waterBug;
	waterBug->CollisionType &= ~(COLLTYPE_PULLJUMPER | COLLTYPE_JUMPTARGET);
	waterBug->State = WATERBUG_STATE_RIDDEN;
	gWakeTimer = 0;
	gWakeParticleGroup = -1;
	Trace_Printf(kTrace_Events, "EVENT ride action=mount creature=waterbug");
	return true;
}

void MoveNoMoneySign(ObjNode* notice)
{
	notice->FloatVars[kVarNoticeTime] -= gFrameStep;
	if (notice->FloatVars[kVarNoticeTime] <= 0) {
		if (ObjNode* owner = notice->ChainOwner) {
			if (owner->ChainedNode == notice)
				owner->ChainedNode = nullptr;
			notice->ChainOwner = nullptr;
		}
		DeleteObject(notice);
		return;
	}
	const Point3D camera = gCurrentViewSetup ? gCurrentViewSetup->cameraFrom : notice->Position;
	const Vector3D up = {0, 1, 0};
	MakeFacingMatrixAt(&notice->Transform, &up, &notice->Position, &camera);
}

//============================================================================
// Riding
//============================================================================

void UpdateRiddenWaterBug(ObjNode* waterBug, ObjNode* rider)
{
	const float dt = gFrameStep;
	FetchObjectMotion(waterBug);
	if (waterBug->Skeleton)
		waterBug->Skeleton->playRate = kPlayRate;

	const float k = gSteeringKeysHeld ? kSteerPerKeyInput : kSteerPerAnalogInput;
	const float limit = kSteerLimit * dt;
	waterBug->Rotation.y -= std::clamp(GetSteeringInput().x * k, -limit, limit);

	// Always paddling forward.
	const float speedBefore = waterBug->Speed;
	const float heading = waterBug->Rotation.y;
	const float ax = -kThrust * std::sin(heading), az = -kThrust * std::cos(heading);
	Vector3D& v = gCurrentVelocity;
	v.y = 0;
	v.x += ax * dt;
	v.z += az * dt;
	float speed = std::sqrt(v.x * v.x + v.z * v.z);
	if (speed > WATERBUG_MAX_SPEED) {
		v.x *= WATERBUG_MAX_SPEED / speed;
		v.z *= WATERBUG_MAX_SPEED / speed;
		speed = WATERBUG_MAX_SPEED;
	}
	waterBug->Speed = speed;
	gCurrentPosition.x += v.x * dt;
	gCurrentPosition.z += v.z * dt;

	// Lean into the turn, and show it.
	if (waterBug->Speed > 0) {
		Vector2D n, f;
		NormalizeVector2D(v.x, v.z, &n);
		NormalizeVector2D(ax, az, &f);
		waterBug->Rotation.z = kRollFactor * (n.x * f.y - n.y * f.x);
	} else {
		waterBug->Rotation.z = 0;
	}
	const float roll = waterBug->Rotation.z;
	const int anim = roll > kRollForAnim ? kAnimRollLeft : roll < -kRollForAnim ? kAnimRollRight : kAnimStraight;
	if (waterBug->Skeleton && waterBug->Skeleton->animNum != anim)
		BlendToSkeletonAnim(waterBug->Skeleton, anim, 5);

	// The bow lifts while it speeds up.
	const float pitchGoal = std::max(0.0f, (waterBug->Speed - speedBefore) * kPitchPerSpeedGain);
	waterBug->Rotation.x = Approach(waterBug->Rotation.x, pitchGoal, kPitchRate * dt);

	KeepOffShore(waterBug);
	HandleCollisions(waterBug, COLLTYPE_SOLID);
	CollideWithFences(waterBug, kFenceFactor);
	LeaveWake(waterBug);

	FinishMove(waterBug);
	if (rider) {
		rider->Velocity = waterBug->Velocity;
		rider->Rotation.y = waterBug->Rotation.y;
	}
	if (waterBug->SoundChannel == -1)
		waterBug->SoundChannel = PlayEffect3D(EFFECT_BOATENGINE, &waterBug->Position);
	else
		UpdateEffectChannel3D(EFFECT_BOATENGINE, &waterBug->SoundChannel, &waterBug->Position);
}

void MoveWaterBug(ObjNode* waterBug)
{
	const float dt = gFrameStep;
	switch (waterBug->State) {
		case WATERBUG_STATE_RESTING: {
			if (waterBug->SoundChannel != -1)
				StopEffectChannel(&waterBug->SoundChannel);
			FetchObjectMotion(waterBug);
			gCurrentVelocity.y -= kGravity * dt;
			gCurrentPosition.y += gCurrentVelocity.y * dt;
			const float floorY = TerrainHeightAt(gCurrentPosition.x, gCurrentPosition.z, TERRAIN_LAYER_FLOOR);
			if (floorY > gCurrentPosition.y - WATERBUG_FLOAT_Y) {
				gCurrentVelocity.y = 0;
				gCurrentPosition.y = floorY + WATERBUG_FLOAT_Y;
			}
			if (gCurrentPosition.y < WATERBUG_FLOAT_Y) {
				gCurrentPosition.y = WATERBUG_FLOAT_Y;
				gCurrentVelocity.y = 0;
			}
			FinishMove(waterBug);
			break;
		}
		case WATERBUG_STATE_DRIFTING: {
			if (waterBug->SoundChannel != -1)
				StopEffectChannel(&waterBug->SoundChannel);
			if (ItemLeftActiveArea(waterBug)) {
				DeleteObject(waterBug);
				return;
			}
			FetchObjectMotion(waterBug);
			if (waterBug->StatusBits & STATUS_BIT_CULLED) {
				// Out of view: back at its start, waiting for a rider as when it was made.
				gCurrentPosition = waterBug->StartPosition;
				gCurrentVelocity = {0, 0, 0};
				waterBug->Rotation = {0, waterBug->FloatVars[kVarStartHeading], 0};
				waterBug->State = WATERBUG_STATE_RESTING;
				waterBug->CollisionType = kWaitingCollision;
				FinishMove(waterBug);
				break;
			}
			ApplyFrictionXZ(kDriftFriction * dt, gCurrentVelocity);
			gCurrentPosition.x += gCurrentVelocity.x * dt;
			gCurrentPosition.z += gCurrentVelocity.z * dt;
			KeepOffShore(waterBug);
			waterBug->Rotation.x = Approach(waterBug->Rotation.x, 0, kSettleRate * dt);
			waterBug->Rotation.z = Approach(waterBug->Rotation.z, 0, kSettleRate * dt);
			HandleCollisions(waterBug, COLLTYPE_SOLID);
			CollideWithFences(waterBug, kFenceFactor);
			FinishMove(waterBug);
			break;
		}
		default:
			break;   // ridden: the rider update moves it
	}
}

//============================================================================
// Hooks
//============================================================================

void InstallRideableHooks()
{
	gPlayerMoveHooks.updateRiddenWaterBug = UpdateRiddenWaterBug;
	gPlayerMoveHooks.updateRiddenDragonFly = UpdateRiddenDragonFly;
	gPlayerMoveHooks.dismountDragonFly = DismountDragonFly;
	gWakeParticleGroup = -1;
	gWakeTimer = 0;
}
