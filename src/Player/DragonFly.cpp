// The dragonfly of the forest levels: it hovers until the bug lands on it, then flies where the rider
// steers (it always thrusts; the rider only turns and climbs), spits fire shots on Kick, and calls for a bat
// when the rider climbs too high. Riderless it sinks with friction to the floor and waits again.
//
// Invariants:
// - A ridden dragonfly has no move routine and CollisionType 0; the rider update is its only motion.
// - The ridden dragonfly's pitch stays within ±DRAGONFLY_MAX_PITCH, its speed at most DRAGONFLY_MAX_SPEED
//   and its y at least DRAGONFLY_FLOOR_CLEARANCE above the floor after every rider update.
// - A shot's IntVars[0] / IntVars[1] are −1 or the particle groups of its trail.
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
#include "Persistence/Prefs.h"
#include "Player/Player.h"
#include "Player/PlayerMove.h"
#include "QD3D/QD3DMath.h"
#include "QD3D/View.h"
#include "Skeleton/SkeletonAnim.h"
#include "Skeleton/SkeletonDef.h"
#include "System/Alerts.h"
#include "System/GameFlow.h"
#include "System/Trace.h"
#include "Terrain/Fences.h"
#include "Terrain/Terrain.h"
#include "Terrain/TerrainItems.h"
#include "Terrain/TerrainQueries.h"

// Runs the forest dragonfly as a placed item, a ridden vehicle and the source of fire shots.
// AddDragonFly places it waiting at floor clearance. DoTrig_DragonFly mounts the bug by removing
// the move routine and collision and setting gRiddenDragonFly; from then on UpdateRiddenDragonFly
// steers, thrusts, rolls, clamps and fires each frame. DismountDragonFly hands it back to
// MoveDragonFly in the riderless state, which drops it under gravity and friction until it lands,
// idle and mountable again. Shots fly straight for a lifetime, leave particle trails and explode
// on the floor or a solid object, reporting nests through gRideHooks.hitNest.
RideHooks gRideHooks = {};

namespace {

enum
{
	DRAGONFLY_STATE_IDLE = 0,
	DRAGONFLY_STATE_RIDERLESS = 1,
};

// An item's parm[0] counts sixteenths of a full turn, so parm 4 gives a heading of π/2.
constexpr float kHeadingStep = std::numbers::pi_v<float> / 8;
constexpr float kScale = 2.0f;
constexpr uint16_t kSortKey = 200;
constexpr int kHoverAnim = 1;
constexpr int kRiddenAnim = 0;
constexpr uint8_t kTriggerKind = 2;
// While waiting it can be triggered from the top by the player and jumped onto; riderless it keeps
// only the trigger bits until it lands.
constexpr uint32_t kWaitingCollision =
	COLLTYPE_TRIGGER | COLLTYPE_PLAYERONLY | COLLTYPE_JUMPTARGET | COLLTYPE_PULLJUMPER;
constexpr uint32_t kRiderlessCollision = COLLTYPE_TRIGGER | COLLTYPE_PLAYERONLY;

// Steering: per unit of input with steering keys held, else per unit of analog input; clamp in rad/s.
constexpr float kSteerPerKeyInput = 0.0018f;
constexpr float kSteerPerAnalogInput = 0.003f;
constexpr float kSteerLimit = 2.8797934f;
constexpr float kThrust = 3000.0f;
constexpr float kRollFactor = -0.6f;
constexpr float kFenceFactor = 0.3f;

constexpr float kRiderlessGravity = 1400.0f;
constexpr float kRiderlessFriction = 20.0f;    // per frame

// The steering preference: whether the turn and the climb are negated.
struct SteerSigns
{
	float turn, climb;
};
// Indexed by gPrefs.dragonflySteering after clamping to 0..3.
constexpr SteerSigns kSteeringPreferences[4] = {
	{1, 1},    // normal
	{1, -1},   // invert Y
	{-1, 1},   // invert X
	{-1, -1},  // invert X & Y
};

// The shot.
constexpr Point3D kMouth = {0, 0, -80};
constexpr int kMouthJoint = 0;
constexpr uint16_t kShotSortKey = 500;
constexpr float kShotBox = 70.0f;
constexpr float kShotProbe = 20.0f;
constexpr float kShotDamage = 2.0f;
constexpr float kTrailInterval = 0.02f;
constexpr int kVarTrailTimer = 0;   // FloatVars
constexpr int kVarGlowGroup = 0;    // IntVars
constexpr int kVarSparkGroup = 1;   // IntVars
constexpr int kSparksPerTick = 3;
constexpr int kExplosionNote = 56;
constexpr float kExplosionVolume = 6.0f;
constexpr int kExplosionParticles = 60;

void TraceRide(const char* action)
{
	Trace_Printf(kTrace_Events, "EVENT ride action=%s creature=dragonfly", action);
}

// Adds a particle to the group in *group, making the group first when it is gone; a full group is
// dropped so the next call starts a new one.
template <typename MakeGroup>
void AddTrailParticle(int32_t* group, MakeGroup make, const Point3D& where, const Vector3D& delta, float scale)
{
	// Groups are made on demand: a missing (-1) or no longer valid group is replaced by make(),
	// and if that fails too the particle is dropped.
	if (*group < 0 || !IsParticleGroupValid(*group))
		*group = make();
	if (*group < 0)
		return;
	// A true result means the group is full; storing -1 makes the next call start a new one.
	if (AddParticleToGroup(*group, &where, &delta, scale, 1))
		*group = -1;
}

void LeaveTrail(ObjNode* shot)
{
	// Emits at most one batch per frame, every 0.02 s of flight. With the timer at 0 and a 0.05 s
	// frame, it drops to -0.05, and adding 0.02 still leaves -0.03, so it resets to 0.02 instead
	// of owing extra batches.
	shot->FloatVars[kVarTrailTimer] -= gFrameStep;
	if (shot->FloatVars[kVarTrailTimer] > 0)
		return;
	shot->FloatVars[kVarTrailTimer] += kTrailInterval;
	if (shot->FloatVars[kVarTrailTimer] < 0)
		shot->FloatVars[kVarTrailTimer] = kTrailInterval;

	const Point3D& p = shot->Position;
	const Vector3D still = {0, 0, 0};
	// Each batch is one glow particle that stays in place plus three sparks thrown at up to 450
	// units/s per axis, each kind in its own group.
	AddTrailParticle(
		&shot->IntVars[kVarGlowGroup],
		[] { return NewParticleGroup(PARTICLE_TYPE_PLAIN, PFLAG_FIRE, 0, 0, 20, -10, 2.0f, 5); }, p, still,
		1 + 2 * RandomUnitFloat());
	for (int i = 0; i < kSparksPerTick; i++) {
		const Vector3D d = {(RandomUnitFloat() - 0.5f) * 900, (RandomUnitFloat() - 0.5f) * 900,
			(RandomUnitFloat() - 0.5f) * 900};
		AddTrailParticle(
			&shot->IntVars[kVarSparkGroup],
			[] { return NewParticleGroup(PARTICLE_TYPE_PLAIN, PFLAG_FIRE, 900, 0, 15, 1.6f, 0, 4); }, p, d,
			2 + 2 * RandomUnitFloat());
	}
}

// A nest must match on display category, model group and model type together; null is never a
// nest.
bool IsNest(const ObjNode* node)
{
	return node && node->Category == DISPLAY_GROUP_GENRE && node->ModelGroup == NEST_MODEL_GROUP
		&& node->ModelType == NEST_MODEL_TYPE;
}

// Calls for a bat when the rider is too high for the level.
void WatchHeight(float floorY)
{
	const Point3D& p = gCurrentPosition;
	// Level 3 measures absolute y and level 4 height above the floor below; no other level calls
	// for a bat.
	const bool tooHigh = (gLevelIndex == 3 && p.y > DRAGONFLY_BAT_HEIGHT_LEVEL3)
		|| (gLevelIndex == 4 && p.y - floorY > DRAGONFLY_BAT_HEIGHT_LEVEL4);
	// Called on every rider update while too high, 100 units above the dragonfly; nothing happens
	// when the hook is unset.
	if (tooHigh && gRideHooks.makeBat)
		gRideHooks.makeBat(p.x, p.y + 100, p.z);
}

}  // namespace

//============================================================================
// Creation and mounting
//============================================================================

bool AddDragonFly(TerrainItemEntry* item, int x, int z)
{
	// Placing a dragonfly outside a forest level is fatal.
	if (gLevelKind != LEVEL_KIND_FOREST)
		ShowFatalAlert("AddDragonFly: wrong level");

	const float fx = float(x), fz = float(z);
	NewObjectParams& def = gNewObjectDefinition;
	def = NewObjectParams{};
	def.ModelType = SKELETON_TYPE_DRAGONFLY;
	def.StartAnim = kHoverAnim;
	def.Coord = {fx, TerrainHeightAt(fx, fz, TERRAIN_LAYER_FLOOR) + DRAGONFLY_FLOOR_CLEARANCE, fz};
	def.Flags = 0;
	def.Slot = kSortKey;
	def.MoveCall = MoveDragonFly;
	def.Rot = float(item->parm[0]) * kHeadingStep;
	def.Scale = kScale;
	ObjNode* fly = MakeNewSkeletonObject(&def);
	// When creation fails, AddDragonFly returns false and the item is left as it was.
	if (!fly)
		return false;

	fly->MapItem = item;
	fly->State = DRAGONFLY_STATE_IDLE;
	fly->Variant = kTriggerKind;
	fly->CollisionType = kWaitingCollision;
	fly->CollisionSides = SIDE_ALL;
	fly->TriggerFaces = SIDE_TOP;
	SetObjectBoxExtents(fly, 70, -40, -140, 140, 140, -140);
	// OldPosition starts at the spawn, so the first frame's motion begins where the dragonfly was
	// made.
	fly->OldPosition = fly->Position;
	AttachShadowToObject(fly, 8, 15, false);
	return true;
}

bool DoTrig_DragonFly(ObjNode* fly, ObjNode* mover, uint32_t)
{
	// Ignores anything but the live bug player, and a repeat trigger on the dragonfly already
	// ridden; the trigger returns true in every case.
	if (!gPlayerIsBug || mover != gPlayerNode || gRiddenDragonFly == fly || gPlayerIsDead)
		return true;
	// With no move routine and no collision, only UpdateRiddenDragonFly moves it while ridden.
	fly->MoveFunc = nullptr;
	fly->CollisionType = 0;
	fly->State = DRAGONFLY_STATE_IDLE;
	if (mover->Skeleton)
		BlendToSkeletonAnim(mover->Skeleton, BUGANIM_RIDEDRAGONFLY, 8);
	if (fly->Skeleton)
		BlendToSkeletonAnim(fly->Skeleton, kRiddenAnim, 5);
	gRiddenDragonFly = fly;
	TraceRide("mount");
	return true;
}

void DismountDragonFly()
{
	ObjNode* fly = gRiddenDragonFly;
	if (!fly)
		return;
	// Cleared before the deleted check, so the rider is released even when the dragonfly is gone.
	gRiddenDragonFly = nullptr;
	if (Items::IsDeleted(fly))
		return;
	fly->MoveFunc = MoveDragonFly;
	fly->State = DRAGONFLY_STATE_RIDERLESS;
	// Pitch and roll are levelled for the fall; the heading is kept.
	fly->Rotation.x = 0;
	fly->Rotation.z = 0;
	// The jump-target bits stay off until MoveDragonFly lands it.
	fly->CollisionType = kRiderlessCollision;
	TraceRide("dismount");
}

//============================================================================
// Flying
//============================================================================

DragonFlySteer DragonFlySteering(float sx, float sy, bool keysHeld, int preference, float dt)
{
	// Keys and analog input use different gains, and each result is clamped to kSteerLimit radians
	// per second times dt. An analog sx of 100 gives 0.3 rad, clamped to about 0.048 when dt is
	// 1/60.
	const float k = keysHeld ? kSteerPerKeyInput : kSteerPerAnalogInput;
	const float limit = kSteerLimit * dt;
	const SteerSigns& signs = kSteeringPreferences[std::clamp(preference, 0, 3)];
	// The climb uses -k, so a positive sy gives a negative climb, which UpdateRiddenDragonFly
	// subtracts from pitch; the preference signs then flip either axis.
	return {std::clamp(sx * k, -limit, limit) * signs.turn, std::clamp(sy * -k, -limit, limit) * signs.climb};
}

void UpdateRiddenDragonFly(ObjNode* fly, ObjNode*)
{
	const float dt = gFrameStep;
	FetchObjectMotion(fly);

	const InputVector steer = GetSteeringInput();
	const DragonFlySteer s = DragonFlySteering(steer.x, steer.y, gSteeringKeysHeld, gPrefs.dragonflySteering, dt);
	fly->Rotation.y -= s.turn;
	// The clamp on every update keeps pitch within ±DRAGONFLY_MAX_PITCH.
	fly->Rotation.x = std::clamp(fly->Rotation.x - s.climb, -DRAGONFLY_MAX_PITCH, DRAGONFLY_MAX_PITCH);

	// Thrust: the forward vector in the dragonfly's orientation.
	const float th = fly->Rotation.y, ph = fly->Rotation.x, ps = fly->Rotation.z;
	// With no pitch or roll the thrust is (-3000 sin th, 0, -3000 cos th), straight ahead along
	// the heading; pitch and roll tilt it up, down or sideways.
	const Vector3D a = {
		-kThrust * (std::sin(th) * std::cos(ph) * std::cos(ps) + std::sin(ps) * std::sin(ph)),
		-kThrust * (std::sin(th) * std::cos(ph) * std::sin(ps) - std::cos(ps) * std::sin(ph)),
		-kThrust * std::cos(th) * std::cos(ph),
	};
	Vector3D& v = gCurrentVelocity;
	v.x += a.x * dt;
	v.y += a.y * dt;
	v.z += a.z * dt;
	float speed = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
	// All three components are scaled by the same factor, so the direction is kept; fly->Speed
	// records the capped value.
	if (speed > DRAGONFLY_MAX_SPEED) {
		const float k = DRAGONFLY_MAX_SPEED / speed;
		v.x *= k;
		v.y *= k;
		v.z *= k;
		speed = DRAGONFLY_MAX_SPEED;
	}
	fly->Speed = speed;

	gCurrentPosition.x += v.x * dt;
	gCurrentPosition.y += v.y * dt;
	gCurrentPosition.z += v.z * dt;

	// The bat check uses the floor under the new position, before collisions move it.
	WatchHeight(TerrainHeightAt(gCurrentPosition.x, gCurrentPosition.z, TERRAIN_LAYER_FLOOR));

	// Roll into the turn: the sideways angle between where it goes and where it pushes.
	if (fly->Speed > 0) {
		// The cross product's z of the normalised horizontal velocity and thrust is the sine of
		// the angle between them: 0 when flying along the heading, growing as the dragonfly slides
		// sideways, giving a roll of up to 0.6 rad.
		Vector2D n, f;
		NormalizeVector2D(v.x, v.z, &n);
		NormalizeVector2D(a.x, a.z, &f);
		fly->Rotation.z = kRollFactor * (n.x * f.y - n.y * f.x);
	} else {
		fly->Rotation.z = 0;
	}

	// Solid objects and fences push the dragonfly before the floor clamp, so the clearance rule
	// still holds after them.
	HandleCollisions(fly, COLLTYPE_SOLID);
	CollideWithFences(fly, kFenceFactor);

	const float floorY = TerrainHeightAt(gCurrentPosition.x, gCurrentPosition.z, TERRAIN_LAYER_FLOOR);
	// The floor is sampled again at the position after collisions; at or below the clearance, the
	// dragonfly is lifted to it and loses its vertical speed.
	if (floorY >= gCurrentPosition.y - DRAGONFLY_FLOOR_CLEARANCE) {
		gCurrentPosition.y = floorY + DRAGONFLY_FLOOR_CLEARANCE;
		v.y = 0;
	}

	// One shot for each update in which Kick reports a new press.
	if (GetNewKeyState(kKey_Kick))
		FireDragonFlyShot(fly);

	CommitObjectMotion(fly);
	RebuildObjectTransform(fly);
	CalcObjectBoxFromNode(fly);
	UpdateObjectShadow(fly);
	// The helicopter sound plays only while ridden: it starts here when no channel is held, and
	// MoveDragonFly stops it once the dragonfly is riderless or idle.
	if (fly->SoundChannel == -1)
		fly->SoundChannel = PlayEffect3D(EFFECT_HELICOPTER, &fly->Position);
	else
		UpdateEffectChannel3D(EFFECT_HELICOPTER, &fly->SoundChannel, &fly->Position);
}

void MoveDragonFly(ObjNode* fly)
{
	// A dragonfly outside the active area is deleted in any state.
	if (ItemLeftActiveArea(fly)) {
		DeleteObject(fly);
		return;
	}
	if (fly->SoundChannel != -1)
		StopEffectChannel(&fly->SoundChannel);
	FetchObjectMotion(fly);
	// An idle dragonfly is fetched but never committed, so it stays exactly where it hovers.
	if (fly->State != DRAGONFLY_STATE_RIDERLESS)
		return;

	const float dt = gFrameStep;
	// Gravity of 1400 units/s² pulls it down while friction slows only x and z.
	gCurrentVelocity.y -= kRiderlessGravity * dt;
	ApplyFrictionXZ(kRiderlessFriction, gCurrentVelocity);
	gCurrentPosition.x += gCurrentVelocity.x * dt;
	gCurrentPosition.y += gCurrentVelocity.y * dt;
	gCurrentPosition.z += gCurrentVelocity.z * dt;

	const float floorY = TerrainHeightAt(gCurrentPosition.x, gCurrentPosition.z, TERRAIN_LAYER_FLOOR);
	if (floorY >= gCurrentPosition.y - DRAGONFLY_FLOOR_CLEARANCE) {
		gCurrentVelocity.y = 0;
		gCurrentPosition.y = floorY + DRAGONFLY_FLOOR_CLEARANCE;
		// Landing restores the jump-target bits cleared at dismount, making it mountable again,
		// and blends back to the hover animation.
		fly->CollisionType |= COLLTYPE_JUMPTARGET | COLLTYPE_PULLJUMPER;
		fly->State = DRAGONFLY_STATE_IDLE;
		if (fly->Skeleton)
			BlendToSkeletonAnim(fly->Skeleton, kHoverAnim, 3);
	}
	CommitObjectMotion(fly);
	RebuildObjectTransform(fly);
	CalcObjectBoxFromNode(fly);
	UpdateObjectShadow(fly);
}

//============================================================================
// Shots
//============================================================================

ObjNode* FireDragonFlyShot(ObjNode* fly)
{
	Point3D mouth;
	// The shot starts 80 units in front of joint 0, in the joint's space.
	GetPointOnJoint(fly, kMouthJoint, &kMouth, &mouth);
	ObjNode* shot = Items::MakeItemEvent(mouth.x, mouth.y, mouth.z, kShotSortKey, MoveDragonFlyShot);
	if (!shot)
		return nullptr;
	shot->CollisionType = COLLTYPE_HURTSENEMY;
	shot->CollisionSides = SIDE_TOUCH;
	SetObjectBoxExtents(shot, kShotBox, -kShotBox, -kShotBox, kShotBox, kShotBox, -kShotBox);
	// Health serves as the lifetime in seconds, counted down by MoveDragonFlyShot.
	shot->Health = DRAGONFLY_SHOT_LIFE;
	shot->Damage = kShotDamage;
	shot->FloatVars[kVarTrailTimer] = 0;
	// -1 means no trail group yet; LeaveTrail makes them on first use.
	shot->IntVars[kVarGlowGroup] = -1;
	shot->IntVars[kVarSparkGroup] = -1;

	// Along the flight; a dragonfly that does not move shoots straight ahead.
	Vector3D dir;
	const Vector3D& v = fly->Velocity;
	// A moving dragonfly shoots along its velocity, climb or dive included; one at rest shoots
	// level along its heading.
	if (v.x * v.x + v.y * v.y + v.z * v.z > 0)
		NormalizeVector3D(v.x, v.y, v.z, &dir);
	else
		dir = {-std::sin(fly->Rotation.y), 0, -std::cos(fly->Rotation.y)};
	shot->Velocity = {dir.x * DRAGONFLY_SHOT_SPEED, dir.y * DRAGONFLY_SHOT_SPEED, dir.z * DRAGONFLY_SHOT_SPEED};
	PlayEffect3D(EFFECT_PLASMABURST, &shot->Position);
	TraceRide("shoot");
	return shot;
}

void ExplodeDragonFlyShot(ObjNode* shot)
{
	// Copied because DeleteObject below ends the shot.
	const Point3D p = shot->Position;
	PlayEffect3DWithParms(EFFECT_EXPLOSION, &p, kExplosionNote, kExplosionVolume);
	const int32_t group = NewParticleGroup(PARTICLE_TYPE_PLAIN, PFLAG_FIRE | PFLAG_BOUNCE, 400, 0, 40, 0, 0.7f, 5);
	if (group >= 0) {
		for (int i = 0; i < kExplosionParticles; i++) {
			const Vector3D d = {(RandomUnitFloat() - 0.5f) * 1400, (RandomUnitFloat() - 0.5f) * 1400,
				(RandomUnitFloat() - 0.5f) * 1400};
			// Stops adding once AddParticleToGroup reports the group full.
			if (AddParticleToGroup(group, &p, &d, 1 + RandomUnitFloat(), 1))
				break;
		}
	}
	DeleteObject(shot);
}

void MoveDragonFlyShot(ObjNode* shot)
{
	const float dt = gFrameStep;
	// When the lifetime runs out, the shot vanishes before moving, without an explosion.
	shot->Health -= dt;
	if (shot->Health <= 0) {
		DeleteObject(shot);
		return;
	}

	FetchObjectMotion(shot);
	gCurrentPosition.x += gCurrentVelocity.x * dt;
	gCurrentPosition.y += gCurrentVelocity.y * dt;
	gCurrentPosition.z += gCurrentVelocity.z * dt;
	const Point3D& p = gCurrentPosition;

	// At or below the floor the shot explodes; committing first gives the shot this frame's
	// position, which ExplodeDragonFlyShot reads.
	if (TerrainHeightAt(p.x, p.z, TERRAIN_LAYER_FLOOR) >= p.y) {
		CommitObjectMotion(shot);
		ExplodeDragonFlyShot(shot);
		return;
	}
	if (TestBoxAgainstObjects(p.y + kShotProbe, p.y - kShotProbe, p.x - kShotProbe, p.x + kShotProbe,
			p.z + kShotProbe, p.z - kShotProbe, COLLTYPE_SOLID)
		> 0) {
		// The first collision is kept before the explosion deletes the shot, then checked for a
		// nest; any other solid hit only explodes.
		ObjNode* first = gCollisionList[0].objectPtr;
		CommitObjectMotion(shot);
		ExplodeDragonFlyShot(shot);
		if (IsNest(first) && gRideHooks.hitNest)
			gRideHooks.hitNest(first);
		return;
	}

	// In open air the shot keeps its velocity unchanged, updates its box and leaves its trail.
	CommitObjectMotion(shot);
	CalcObjectBoxFromNode(shot);
	LeaveTrail(shot);
}
