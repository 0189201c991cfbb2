// The firefly of the night level: it hovers about its home on a spring, follows a player who walks under
// it, lifts the player when it is right above, carries the player to its drop marker (map item 42 with
// the firefly's target number) and lets go there, then flies up and away. Its glow is a flickering,
// camera-facing model chained to it.
//
// Invariants:
// - gFollowingFireFly is null or the one live firefly in State 1 or 2; gCarrier is this module's only
//   while that firefly is in State 2. A firefly clears both before it is deleted.
// - The carrying speed lives in Speed only while State is 2 (elsewhere Speed is the motion's length).
#include "Enemies/Enemies.h"

#include "Audio/Sound.h"
#include "Objects/Collision.h"
#include "Objects/ObjectNodes.h"
#include "Player/Player.h"
#include "Player/PlayerMove.h"
#include "QD3D/ModelGroups.h"
#include "QD3D/View.h"
#include "Skeleton/SkeletonAnim.h"
#include "System/Alerts.h"
#include "System/GameFlow.h"
#include "System/Trace.h"
#include "Terrain/Terrain.h"
#include "Terrain/TerrainItems.h"
#include "Terrain/TerrainQueries.h"

#include <algorithm>
#include <cmath>

// Set when a hovering firefly notices the player, and cleared on drop or deletion. Only one
// firefly may follow at a time.
ObjNode* gFollowingFireFly = nullptr;
// Set by LiftPlayer from the drop marker, in world units.
float gFireFlyTargetX = 0;
float gFireFlyTargetZ = 0;

namespace {

// States are kept in State. MoveFireFly's default branch handles FIREFLY_STATE_LEAVE and any other
// value alike.
enum
{
	FIREFLY_STATE_HOVER = 0,
	FIREFLY_STATE_FOLLOW = 1,
	FIREFLY_STATE_CARRY = 2,
	FIREFLY_STATE_LEAVE = 3,
};

// Copied from the map item's parm[0]. It is matched against the markers' parm[0].
constexpr int kTargetNumber = 0;          // IntVars: which drop marker it flies to

constexpr float kScale = 0.6f;
constexpr uint16_t kSortKey = 199;
// Added to the floor height, along with a random ±150.
constexpr float kHoverHeight = 400.0f;
constexpr float kBox = 100.0f;
constexpr float kWanderSpeed = 250.0f;

constexpr int kGlowModelType = 1;         // in the level's model group
constexpr uint16_t kGlowSortKey = 3030;
constexpr float kGlowScale = 2.2f;
constexpr float kGlowFlicker = 0.3f;

constexpr float kTurnRate = 4.0f;
// The spring adds 200000 × dt / max(40, d) toward home each frame. For d = 400 and dt = 0.02 that
// is 10. Under 40 it is capped at 100, so the pull is weaker the farther away the fly is.
constexpr float kSpringStrength = 200000.0f;
constexpr float kSpringMinDistance = 40.0f;
constexpr float kNoticeRange = 200.0f;
// The fly heads for 300 above the player. It lifts when it is 0 … 320 above and within 40 on both
// x and z.
constexpr float kAbovePlayer = 300.0f;
constexpr float kPickUpHeight = 320.0f;
constexpr float kPickUpReach = 40.0f;

constexpr float kDropRange = 200.0f;
constexpr float kCarryTurnRate = 6.0f;
constexpr float kCarryAccel = 500.0f;
constexpr float kCarryMaxSpeed = 1000.0f;
// The carrying band is measured from the floor. Below 250 the fly is put back at 250. From there
// up to 1000 it keeps climbing at kCarryClimb. Above 1000 an upward speed over 1 is halved, and
// otherwise it sinks at kCarrySink.
constexpr float kCarryLowest = 250.0f;
constexpr float kCarryHighest = 1000.0f;
constexpr float kCarryClimb = 2000.0f;
constexpr float kCarrySink = 1500.0f;
// A probe point this far below the fly. If it lies in liquid, the fly is raised to the liquid
// box's top plus this.
constexpr float kLiquidProbe = 100.0f;
constexpr float kLeaveClimb = 800.0f;

constexpr int kBuzzNote = 63;
constexpr float kBuzzVolume = 0.3f;

float Spread(float range)
{
	return (RandomUnitFloat() - 0.5f) * 2.0f * range;
}

// Clears each global only if it points at this fly, so another firefly's hold is left alone.
void ForgetFireFly(ObjNode* fly)
{
	if (gFollowingFireFly == fly)
		gFollowingFireFly = nullptr;
	if (gCarrier == fly)
		gCarrier = nullptr;
}

// Only a bug that is dying, already carried or knocked back is refused. A ball can be lifted,
// since LiftPlayer turns it into a bug. A missing node or skeleton counts as liftable, so the
// caller checks gPlayerNode first.
bool PlayerCannotBeLifted()
{
	if (!gPlayerIsBug || !gPlayerNode || !gPlayerNode->Skeleton)
		return false;
	const int anim = gPlayerNode->Skeleton->animNum;
	return anim == BUGANIM_DEATH || anim == BUGANIM_CARRIED || anim == BUGANIM_KNOCKBACK;
}

// The drop marker of the firefly's target number, else the first marker of all.
const TerrainItemEntry* FindDropMarker(int targetNumber)
{
	// Scans every map item. The first marker whose parm[0] matches wins; otherwise the first
	// marker of all. Example: markers with parm 2 then 1, target 1, gives the second marker;
	// target 5 gives the first.
	if (!gMapItemList)
		return nullptr;
	const TerrainItemEntry* first = nullptr;
	for (int i = 0; i < gNumMapItems; i++) {
		const TerrainItemEntry& item = (*gMapItemList)[i];
		if (item.type != FIREFLY_DROP_MARKER_ITEM)
			continue;
		if (item.parm[0] == targetNumber)
			return &item;
		if (!first)
			first = &item;
	}
	return first;
}

void LiftPlayer(ObjNode* fly)
{
	fly->State = FIREFLY_STATE_CARRY;
	if (gPlayerIsBug) {
		BlendToSkeletonAnim(gPlayerNode->Skeleton, BUGANIM_CARRIED, 7);
	} else {
		// A ball becomes the bug at its own position and heading, already in the carried
		// animation.
		ObjNode* ball = gPlayerNode;
		InitPlayer_Bug(ball, &ball->Position, ball->Rotation.y, BUGANIM_CARRIED);
	}
	gCarrier = fly;

	const TerrainItemEntry* marker = FindDropMarker(fly->IntVars[kTargetNumber]);
	// A level with no marker at all is a fatal alert.
	if (!marker)
		ShowFatalAlert("FindFireFlyTarget: no targets found!");
	// Map item x and y are scaled by ITEM_COORD_SCALE to the world x and z.
	gFireFlyTargetX = float(marker->x) * ITEM_COORD_SCALE;
	gFireFlyTargetZ = float(marker->y) * ITEM_COORD_SCALE;
	Trace_Printf(kTrace_Events, "EVENT firefly action=lift x=%.1f z=%.1f to-x=%.1f to-z=%.1f", gCurrentPosition.x,
		gCurrentPosition.z, gFireFlyTargetX, gFireFlyTargetZ);
}

void HoverAtHome(ObjNode* fly)
{
	TurnObjectTowardPoint(fly, &gCurrentPosition, gPlayerPosition.x, gPlayerPosition.z, kTurnRate, false);
	const Point3D& home = fly->StartPosition;
	const float dx = home.x - gCurrentPosition.x, dy = home.y - gCurrentPosition.y, dz = home.z - gCurrentPosition.z;
	Vector3D u;
	NormalizeVector3D(dx, dy, dz, &u);
	const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
	// See kSpringStrength. The pull is along the unit vector toward home.
	const float k = 1.0f / std::max(kSpringMinDistance, d) * gFrameStep * kSpringStrength;
	gCurrentVelocity.x += u.x * k;
	gCurrentVelocity.y += u.y * k;
	gCurrentVelocity.z += u.z * k;
	StepEnemyMotion();
	// Collides only with solid objects, not through CollideEnemy, so nothing here can kill the
	// fly.
	HandleCollisions(fly, COLLTYPE_SOLID);

	// While another firefly follows, every other one keeps hovering.
	if (!gFollowingFireFly && QuickDistance2D(gCurrentPosition.x, gCurrentPosition.z, gPlayerPosition.x,
			gPlayerPosition.z) < kNoticeRange) {
		fly->State = FIREFLY_STATE_FOLLOW;
		gFollowingFireFly = fly;
	}
}

// One axis of the pull toward the point above the player; an overshoot stops on the goal.
void PullAxis(float& p, float& v, float goal, float s)
{
	// Adds (goal − p) × s to the velocity, then moves. If the step crosses the goal, it stops on
	// it. Example: p = 99, v = 200, goal = 100, dt = 0.02: p ends past 100, so p = 100 and v = 0.
	const float before = goal - p;
	v += before * s;
	p += v * gFrameStep;
	const float after = goal - p;
	if ((before > 0 && after < 0) || (before < 0 && after > 0)) {
		p = goal;
		v = 0;
	}
}

void FindFireFlyTarget(ObjNode* fly)
{
	const Point3D goal = {gPlayerPosition.x, gPlayerPosition.y + kAbovePlayer, gPlayerPosition.z};
	const float dx = goal.x - gCurrentPosition.x, dy = goal.y - gCurrentPosition.y, dz = goal.z - gCurrentPosition.z;
	// The gain grows with the 3D distance. With 500 to go along x and dt = 0.02, s = 0.1, and v.x
	// gains 50.
	const float s = gFrameStep * 0.01f * std::sqrt(dx * dx + dy * dy + dz * dz);
	PullAxis(gCurrentPosition.x, gCurrentVelocity.x, goal.x, s);
	PullAxis(gCurrentPosition.y, gCurrentVelocity.y, goal.y, s);
	PullAxis(gCurrentPosition.z, gCurrentVelocity.z, goal.z, s);
	HandleCollisions(fly, COLLTYPE_SOLID);

	if (!gPlayerNode || PlayerCannotBeLifted())
		return;
	const float above = gCurrentPosition.y - gPlayerPosition.y;
	// The gCarrier check keeps a second firefly from lifting a player who is already carried.
	if (!gCarrier && above > 0 && above < kPickUpHeight && std::fabs(gCurrentPosition.x - gPlayerPosition.x) < kPickUpReach
		&& std::fabs(gCurrentPosition.z - gPlayerPosition.z) < kPickUpReach)
		LiftPlayer(fly);
}

void CarryPlayer(ObjNode* fly)
{
	// The drop only changes the state and globals. This frame still steers and climbs as a carry,
	// and the leave climb starts next frame.
	if (QuickDistance2D(gCurrentPosition.x, gCurrentPosition.z, gFireFlyTargetX, gFireFlyTargetZ) < kDropRange) {
		gCarrier = nullptr;
		gFollowingFireFly = nullptr;
		fly->State = FIREFLY_STATE_LEAVE;
		Trace_Printf(kTrace_Events, "EVENT firefly action=drop x=%.1f z=%.1f", gCurrentPosition.x, gCurrentPosition.z);
	}
	TurnObjectTowardPoint(fly, &gCurrentPosition, gFireFlyTargetX, gFireFlyTargetZ, kCarryTurnRate, false);
	// Speed starts from the fly's motion speed at lift time, since UpdateFireFly keeps it only in
	// State 2. It grows by 500 per second up to 1000.
	fly->Speed = std::min(fly->Speed + kCarryAccel * gFrameStep, kCarryMaxSpeed);
	const float heading = fly->Rotation.y;
	gCurrentVelocity.x = -std::sin(heading) * fly->Speed;
	gCurrentVelocity.z = -std::cos(heading) * fly->Speed;

	const float floor = TerrainHeightAt(gCurrentPosition.x, gCurrentPosition.z, TERRAIN_LAYER_FLOOR);
	float& vy = gCurrentVelocity.y;
	if (gCurrentPosition.y < floor + kCarryHighest) {
		if (gCurrentPosition.y < floor + kCarryLowest) {
			gCurrentPosition.y = floor + kCarryLowest;
			vy = 0;
		} else {
			vy += kCarryClimb * gFrameStep;
		}
	} else if (vy > 1) {
		vy *= 0.5f;
	} else {
		vy -= kCarrySink * gFrameStep;
	}
	StepEnemyMotion();

	const Point3D probe = {gCurrentPosition.x, gCurrentPosition.y - kLiquidProbe, gCurrentPosition.z};
	// A positive result means the probe hit liquid. The first hit's box gives the surface.
	if (TestPointAgainstObjects(&probe, COLLTYPE_LIQUID) > 0) {
		const CollisionRec& hit = gCollisionList[0];
		gCurrentPosition.y = hit.objectPtr->CollisionBoxes[hit.targetBox].top + kLiquidProbe;
	}
}

void UpdateFireFly(ObjNode* fly)
{
	// FinishEnemyMove rewrites Speed, so the carrying speed is saved and put back while State is
	// 2.
	const float carrySpeed = fly->Speed;
	FinishEnemyMove(fly);
	if (fly->State == FIREFLY_STATE_CARRY)
		fly->Speed = carrySpeed;

	// Each frame the glow faces the camera from the fly's position, at a scale of 2.2 … 2.5 for
	// the flicker. Without a view setup it faces the origin.
	if (ObjNode* glow = fly->ChainedNode) {
		const Point3D camera = gCurrentViewSetup ? gCurrentViewSetup->cameraFrom : Point3D{0, 0, 0};
		const Vector3D up = {0, 1, 0};
		const float s = kGlowScale + kGlowFlicker * RandomUnitFloat();
		Matrix4x4 scale, facing;
		Q3Matrix4x4_SetScale(&scale, s, s, s);
		MakeFacingMatrixAt(&facing, &up, &fly->Position, &camera);
		MatrixMultiply(&scale, &facing, &glow->Transform);
		glow->Position = fly->Position;
	}

	// The buzz plays in every state, at volume 0.3.
	if (fly->SoundChannel == -1)
		fly->SoundChannel = PlayEffect3DWithParms(EFFECT_FLYBUZZ, &gCurrentPosition, kBuzzNote, kBuzzVolume);
	else
		UpdateEffectChannel3D(EFFECT_FLYBUZZ, &fly->SoundChannel, &gCurrentPosition);
}

} // namespace

bool AddFireFly(TerrainItemEntry* item, int x, int z)
{
	// Only the night level may hold fireflies. Elsewhere this is a fatal alert.
	if (gLevelKind != LEVEL_KIND_NIGHT)
		ShowFatalAlert("AddFireFly: not on this level, bud!");

	const float fx = float(x), fz = float(z);
	NewObjectParams& def = gNewObjectDefinition;
	// The shared definition is cleared so no field is left from an earlier object.
	def = NewObjectParams{};
	def.ModelType = SKELETON_TYPE_FIREFLY;
	def.StartAnim = 0;
	// Placed within ±200 of the item on x and z, at 400 ± 150 above the floor under the item.
	def.Coord = {fx + Spread(200), TerrainHeightAt(fx, fz, TERRAIN_LAYER_FLOOR) + kHoverHeight + Spread(150),
		fz + Spread(200)};
	def.Flags = gDistanceFadeStatusBits;
	def.Slot = kSortKey;
	def.MoveCall = MoveFireFly;
	def.Rot = 0;
	def.Scale = kScale;
	ObjNode* newObj = MakeNewSkeletonObject(&def);
	GAME_ASSERT(newObj);

	newObj->MapItem = item;
	newObj->Variant = ENEMY_KIND_FIREFLY;
	newObj->State = FIREFLY_STATE_HOVER;
	// This start position is the home the hover spring pulls toward.
	newObj->StartPosition = newObj->Position;
	newObj->CollisionType = COLLTYPE_ENEMY;
	newObj->CollisionSides = SIDE_TOUCH;
	SetObjectBoxExtents(newObj, kBox, -kBox, -kBox, kBox, kBox, -kBox);
	// The first wander is ±250 sideways, which the spring then pulls back.
	newObj->Velocity = {Spread(kWanderSpeed), 0, Spread(kWanderSpeed)};
	newObj->IntVars[kTargetNumber] = item->parm[0];
	AttachShadowToObject(newObj, 11, 11, false);

	def = NewObjectParams{};
	def.ModelGroup = MODEL_GROUP_LEVELSPECIFIC;
	def.ModelType = kGlowModelType;
	def.Coord = newObj->Position;
	// The glow is additive and unlit, and writes no depth. It has no move routine of its own;
	// UpdateFireFly places it.
	def.Flags = STATUS_BIT_DOUBLESIDED | STATUS_BIT_FOGFREE | STATUS_BIT_NOZWRITE | STATUS_BIT_UNLIT
		| STATUS_BIT_ADDITIVE;
	def.Slot = kGlowSortKey;
	def.MoveCall = nullptr;
	def.Scale = kGlowScale;
	ObjNode* glow = MakeNewDisplayGroupObject(&def);
	// If the glow cannot be made, the firefly works without one.
	if (glow) {
		newObj->ChainedNode = glow;
		glow->ChainOwner = newObj;
	}

	// Counted by kind only. Fireflies stay out of gEnemyCount.
	CountEnemy(ENEMY_KIND_FIREFLY);
	return true;
}

void MoveFireFly(ObjNode* node)
{
	if (ItemLeftActiveArea(node)) {
		// Forgotten before deletion so neither global is left pointing at a deleted node.
		ForgetFireFly(node);
		DeleteEnemy(node);
		return;
	}
	FetchObjectMotion(node);
	switch (node->State) {
		case FIREFLY_STATE_HOVER:
			HoverAtHome(node);
			break;
		case FIREFLY_STATE_FOLLOW:
			FindFireFlyTarget(node);
			break;
		case FIREFLY_STATE_CARRY:
			CarryPlayer(node);
			break;
		default:
			gCurrentVelocity.y += kLeaveClimb * gFrameStep;
			StepEnemyMotion();
			break;
	}
	// Every state ends here, so the glow, the buzz and the carry speed are kept each frame.
	UpdateFireFly(node);
}

bool KillFireFly(ObjNode* node)
{
	// Returns true without deleting twice.
	if (node->CollisionType == OBJNODE_DELETED_MARKER)   // a second hit in the frame it died
		return true;
	ForgetFireFly(node);
	DeleteEnemy(node);
	return true;
}

void ForgetFireFlies()
{
	// Clears the follower and the drop point only; gCarrier is not touched here.
	gFollowingFireFly = nullptr;
	gFireFlyTargetX = 0;
	gFireFlyTargetZ = 0;
}
