// The ant hill's water works: valves, the flame jets their water quenches, leaky pipes, and the hanging
// roots a jumping bug grabs (their shared swing phases advance here once per frame).
//
// Invariants (see AntHillWorks.h): a valve opens once; a flame jet runs its afterburn once it sees its
// valve open and then goes for the level; a leaky pipe that has started leaking leaks until it leaves the
// area; a swing grabs the bug only while the bug jumps or falls in bug form and not within
// ROOT_SWING_REGRAB_DELAY after the bug jumped off that same swing.
#include "Items/AntHillWorks.h"

#include <cmath>

#include "Audio/Sound.h"
#include "Items/ItemCommon.h"
#include "Items/Items.h"
#include "Items/Particles.h"
#include "Objects/Collision.h"
#include "Objects/ObjectNodes.h"
#include "Player/Player.h"
#include "Player/PlayerMove.h"
#include "QD3D/View.h"
#include "Skeleton/SkeletonAnim.h"
#include "System/Alerts.h"
#include "System/GameFlow.h"
#include "System/Trace.h"
#include "Terrain/Terrain.h"
#include "Terrain/TerrainItems.h"
#include "Terrain/TerrainQueries.h"

using namespace Items;

namespace {

// ---- Valves ----
constexpr int kValveModelType = 0;
constexpr int kHandleModelType = 1;
constexpr float kValveScale = 0.25f;
constexpr uint16_t kValveSortKey = 4;
constexpr float kHandleRise = 100;
constexpr uint32_t kValveOpenCollision = COLLTYPE_SOLID | COLLTYPE_CAMERABLOCK;
constexpr uint32_t kValveShutCollision =
	COLLTYPE_TRIGGER | COLLTYPE_PLAYERONLY | COLLTYPE_JUMPTARGET | COLLTYPE_CAMERABLOCK | COLLTYPE_PULLJUMPER;
constexpr LocalBox kValveBox = {100, 0, -30, 30, 30, -30};
constexpr int kVarValve = 0;                   // IntVars of a valve, a jet and a pipe

// ---- Flame jets ----
constexpr uint16_t kEventSortKey = 3000;
constexpr int kVarJetTiles = 1;                // IntVars
constexpr int kVarJetGroup = 2;                // IntVars: the particle group in use
constexpr int kFlagJetDirection = 2;           // EventFlags
constexpr int kFlagJetQuenching = 0;           // EventFlags: the valve has been seen open
constexpr int kVarJetEmitTimer = 0;            // FloatVars
constexpr int kVarJetAfterburn = 1;            // FloatVars: seconds left once quenching
constexpr int kJetParticlesPerTile = 3;
constexpr float kJetLineSpread = 25;
constexpr float kJetHeightSpread = 15;
constexpr float kJetRise = 100;
constexpr float kJetRiseSpread = 40;
constexpr float kJetSideSpeed = 25;

// ---- Leaky pipes ----
constexpr int kVerticalPipeModel = 3;
constexpr int kHorizontalPipeModel = 4;
constexpr float kVerticalPipeScale = 1.0f;
constexpr float kHorizontalPipeScale = 0.5f;
constexpr uint16_t kPipeSortKey = 100;
constexpr LocalBox kVerticalPipeBox = {300, 0, -50, 50, 50, -50};
constexpr LocalBox kHorizontalPipeBox = {300, 0, -500, 500, 100, -100};
// Where the crack is, before the pipe's turn: the vertical pipe's on its side, the horizontal one's on top.
constexpr Point3D kVerticalLeak = {0, 155, -47};
constexpr Point3D kHorizontalLeak = {0, 290, 0};
constexpr int kFlagPipeLeaking = 0;            // EventFlags
constexpr int kFlagPipeLinked = 1;             // EventFlags: starts leaking when its valve opens
constexpr int kVarPipeGroup = 1;               // IntVars
constexpr int kVarDripTimer = 0;               // FloatVars
constexpr float kDripInterval = 0.05f;
constexpr int kDripsPerInterval = 3;
constexpr float kDripSpread = 75;

// ---- Root swings ----
constexpr float kSwingBaseScale = 1.4f;
constexpr float kSwingScalePerStep = 0.3f;
constexpr float kEighthTurn = kPi / 4;
// The root poses itself before the player moves, so a hanging bug is placed on this frame's joint.
constexpr uint16_t kSwingSortKey = PLAYER_SLOT - 50;
constexpr int kVarSyncGroup = 0;               // IntVars of the swing's event
constexpr int kFlagHolding = 0;                // EventFlags of the event: the bug hangs from this swing
constexpr int kVarRegrabDelay = 0;             // FloatVars of the event
constexpr float kJointHalfWidth = 10;
constexpr float kJointHalfHeight = 15;

void TraceItemEvent(const char* what, int valve, const Point3D& at)
{
	Trace_Printf(kTrace_Events, "EVENT %s valve=%d x=%.0f z=%.0f", what, valve, at.x, at.z);
}

bool ValveOpen(int valve)
{
	return valve >= 0 && valve < MAX_VALVES && gValveOpened[valve];
}

// Adds one particle to the group held in `groupVar`, starting a new group when the old one is full or gone.
// Returns false when no group can be had.
template <typename MakeGroup>
bool AddToOwnGroup(int32_t& groupVar, MakeGroup makeGroup, const Point3D& where, const Vector3D& delta, float scale)
{
	if (!IsParticleGroupValid(groupVar))
		groupVar = makeGroup();
	if (groupVar < 0)
		return false;
	if (!AddParticleToGroup(groupVar, &where, &delta, scale, 1.0f))
		return true;
	groupVar = makeGroup();
	return groupVar >= 0 && !AddParticleToGroup(groupVar, &where, &delta, scale, 1.0f);
}

//============================================================================
// Valves
//============================================================================

void MoveWaterValve(ObjNode* valve)
{
	MoveItemLeavingArea(valve);
}

//============================================================================
// Flame jets
//============================================================================

int32_t NewFlameGroup()
{
	return NewParticleGroup(PARTICLE_TYPE_PLAIN, PFLAG_FIRE | PFLAG_BURNPLAYER | PFLAG_HURTPLAYER, -100, 9000, 25, 0.1f,
		0.7f, 0);
}

Vector3D JetDirection(uint8_t direction)
{
	switch (direction) {
	case FLAME_JET_ALONG_Z: return {0, 0, 1};
	case FLAME_JET_DIAGONAL: return {std::numbers::sqrt2_v<float> / 2, 0, std::numbers::sqrt2_v<float> / 2};
	default: return {1, 0, 0};
	}
}

void SprayFlames(ObjNode* jet)
{
	const int tiles = jet->IntVars[kVarJetTiles];
	const Vector3D dir = JetDirection(jet->EventFlags[kFlagJetDirection]);
	const float length = float(tiles) * TILE_WORLD_SIZE;
	for (int i = 0; i < kJetParticlesPerTile * tiles; i++) {
		const float along = RandomUnitFloat() * length;
		const float x = jet->Position.x + dir.x * along + RandomSpread(kJetLineSpread);
		const float z = jet->Position.z + dir.z * along + RandomSpread(kJetLineSpread);
		const Point3D where = {x, TerrainHeightAt(x, z, TERRAIN_LAYER_FLOOR) + RandomSpread(kJetHeightSpread), z};
		const Vector3D delta = {RandomSpread(kJetSideSpeed), kJetRise + RandomSpread(kJetRiseSpread),
			RandomSpread(kJetSideSpeed)};
		if (!AddToOwnGroup(jet->IntVars[kVarJetGroup], NewFlameGroup, where, delta, 1 + RandomUnitFloat()))
			return;
	}
}

void MoveFlameJet(ObjNode* jet)
{
	if (ItemLeftActiveArea(jet)) {
		DeleteObject(jet);
		return;
	}
	if (!jet->EventFlags[kFlagJetQuenching] && ValveOpen(jet->IntVars[kVarValve])) {
		jet->EventFlags[kFlagJetQuenching] = 1;
		jet->FloatVars[kVarJetAfterburn] = FLAME_JET_AFTERBURN;
	}
	if (jet->EventFlags[kFlagJetQuenching]) {
		jet->FloatVars[kVarJetAfterburn] -= gFrameStep;
		// A little slack for the float sum of frame steps: 3 s of 1/30 s frames ends on the 90th frame.
		if (jet->FloatVars[kVarJetAfterburn] <= 1e-4f) {
			TraceItemEvent("flamejet-out", jet->IntVars[kVarValve], jet->Position);
			jet->MapItem = nullptr;
			DeleteObject(jet);
			return;
		}
	}
	jet->FloatVars[kVarJetEmitTimer] += gFrameStep;
	if (jet->FloatVars[kVarJetEmitTimer] < FLAME_JET_EMIT_INTERVAL)
		return;
	jet->FloatVars[kVarJetEmitTimer] = 0;
	SprayFlames(jet);
}

//============================================================================
// Leaky pipes
//============================================================================

int32_t NewDripGroup()
{
	return NewParticleGroup(PARTICLE_TYPE_PLAIN, PFLAG_BOUNCE, 700, 0, 25, -1.2f, 0.6f, 2);
}

void MoveLeakyPipe(ObjNode* pipe)
{
	if (ItemLeftActiveArea(pipe)) {
		DeleteObject(pipe);
		return;
	}
	if (!pipe->EventFlags[kFlagPipeLeaking]) {
		if (!pipe->EventFlags[kFlagPipeLinked] || !ValveOpen(pipe->IntVars[kVarValve]))
			return;
		pipe->EventFlags[kFlagPipeLeaking] = 1;
		TraceItemEvent("leak", pipe->IntVars[kVarValve], pipe->Position);
	}

	// The leak point turns with the pipe.
	const Point3D& crack = pipe->ModelType == kVerticalPipeModel ? kVerticalLeak : kHorizontalLeak;
	const float s = pipe->Scale.x, r = pipe->Rotation.y;
	const float lx = crack.x * s, lz = crack.z * s;
	const Point3D leak = {pipe->Position.x + lx * std::cos(r) + lz * std::sin(r), pipe->Position.y + crack.y * s,
		pipe->Position.z - lx * std::sin(r) + lz * std::cos(r)};

	if (pipe->SoundChannel < 0)
		pipe->SoundChannel = PlayEffect3D(EFFECT_WATERLEAK, &leak);
	else
		UpdateEffectChannel3D(EFFECT_WATERLEAK, &pipe->SoundChannel, &leak);

	pipe->FloatVars[kVarDripTimer] += gFrameStep;
	if (pipe->FloatVars[kVarDripTimer] < kDripInterval)
		return;
	pipe->FloatVars[kVarDripTimer] = 0;
	for (int i = 0; i < kDripsPerInterval; i++) {
		const Point3D where = {leak.x + RandomSpread(kDripSpread), leak.y + RandomSpread(kDripSpread),
			leak.z + RandomSpread(kDripSpread)};
		const Vector3D still = {0, 0, 0};
		if (!AddToOwnGroup(pipe->IntVars[kVarPipeGroup], NewDripGroup, where, still, 1))
			return;
	}
}

bool AddLeakyPipe(TerrainItemEntry* itemPtr, int x, int z, bool horizontal)
{
	const float fx = float(x), fz = float(z);
	float y = TerrainHeightAt(fx, fz, TERRAIN_LAYER_FLOOR);
	if (horizontal)
		y += float(itemPtr->parm[1]) * 10;
	const int quarters = itemPtr->parm[0] & 3;
	ObjNode* pipe = MakeItemModel(0, horizontal ? kHorizontalPipeModel : kVerticalPipeModel, fx, y, fz,
		gDistanceFadeStatusBits, kPipeSortKey, MoveLeakyPipe, float(quarters) * kQuarterTurn,
		horizontal ? kHorizontalPipeScale : kVerticalPipeScale);
	if (!pipe)
		return false;
	pipe->MapItem = itemPtr;
	pipe->IntVars[kVarValve] = horizontal ? itemPtr->parm[2] : itemPtr->parm[1];
	pipe->IntVars[kVarPipeGroup] = -1;
	pipe->EventFlags[kFlagPipeLinked] = itemPtr->parm[3] & 1;
	pipe->EventFlags[kFlagPipeLeaking] = (itemPtr->parm[3] & 2) != 0;
	pipe->CollisionType = COLLTYPE_SOLID | COLLTYPE_CAMERABLOCK;
	pipe->CollisionSides = SIDE_ALL;
	const LocalBox& box = horizontal ? kHorizontalPipeBox : kVerticalPipeBox;
	SetTurnedBoxes(pipe, &box, 1, quarters);
	return true;
}

//============================================================================
// Root swings
//============================================================================

void MoveRootSwing(ObjNode* swing)
{
	if (ItemLeftActiveArea(swing)) {
		DeleteObject(swing);
		return;
	}
	// The pose follows the sync group's phase; the skeleton's own clock never runs.
	const ObjNode* event = swing->ChainedNode;
	const int group = event ? event->IntVars[kVarSyncGroup] : 0;
	SkeletonObj* skeleton = swing->Skeleton;
	skeleton->playRate = 0;
	skeleton->animClock = gRootSwingPhase[group] * skeleton->animLength;
	Skeleton_UpdateJoints(skeleton);
}

bool JointTouchesBox(const Point3D& j, const CollisionBox& b)
{
	return j.x + kJointHalfWidth >= b.left && j.x - kJointHalfWidth <= b.right && j.z + kJointHalfWidth >= b.back &&
		j.z - kJointHalfWidth <= b.front && j.y + kJointHalfHeight >= b.bottom && j.y - kJointHalfHeight <= b.top;
}

void GrabPlayer(ObjNode* swing, ObjNode* event, int joint)
{
	ObjNode* player = gPlayerNode;
	gJointTarget = swing;
	gJointTargetJoint = int16_t(joint == ROOT_SWING_LAST_GRAB_JOINT ? ROOT_SWING_LAST_GRAB_JOINT - 1 : joint);
	gJointTargetOffset = {0, 0, 0};
	player->Rotation.y += swing->Rotation.y;
	SetSkeletonAnim(player->Skeleton, BUGANIM_GRABJOINT);
	event->EventFlags[kFlagHolding] = 1;
	Trace_Printf(kTrace_Events, "EVENT grab what=rootswing joint=%d x=%.0f z=%.0f", gJointTargetJoint,
		swing->Position.x, swing->Position.z);
}

// After everything has moved: the bug let go, or a jumping bug touches one of the grab joints.
void MoveRootSwingGrab(ObjNode* event)
{
	ObjNode* swing = event->ChainOwner;
	if (!swing || IsDeleted(swing))
		return;
	ObjNode* player = gPlayerNode;
	const bool bug = player && gPlayerIsBug && player->Skeleton;
	const int anim = bug ? player->Skeleton->animNum : -1;

	if (event->EventFlags[kFlagHolding] && (anim != BUGANIM_GRABJOINT || gJointTarget != swing)) {
		event->EventFlags[kFlagHolding] = 0;
		event->FloatVars[kVarRegrabDelay] = ROOT_SWING_REGRAB_DELAY;
	}
	if (event->FloatVars[kVarRegrabDelay] > 0) {
		event->FloatVars[kVarRegrabDelay] -= gFrameStep;
		return;
	}
	if (!bug || gPlayerIsDead || (anim != BUGANIM_JUMP && anim != BUGANIM_FALL) || player->NumCollisionBoxes == 0)
		return;

	const CollisionBox& box = player->CollisionBoxes[0];
	for (int j = ROOT_SWING_FIRST_GRAB_JOINT; j <= ROOT_SWING_LAST_GRAB_JOINT; j++) {
		Point3D p;
		GetJointWorldPosition(swing, j, &p);
		if (JointTouchesBox(p, box)) {
			GrabPlayer(swing, event, j);
			return;
		}
	}
}

}  // namespace

//============================================================================
// Public routines
//============================================================================

bool AddWaterValve(TerrainItemEntry* itemPtr, int x, int z)
{
	if (gLevelKind != LEVEL_KIND_ANTHILL)
		ShowFatalAlert("AddWaterValve: not on this level!");
	const bool opened = itemPtr->flags & ITEM_FLAGS_TRIGGERED;
	const float fx = float(x), fz = float(z);
	const float y = TerrainHeightAt(fx, fz, TERRAIN_LAYER_FLOOR);
	ObjNode* valve = MakeItemModel(0, kValveModelType, fx, y, fz, gDistanceFadeStatusBits, kValveSortKey,
		MoveWaterValve, 0, kValveScale);
	if (!valve)
		return false;
	valve->MapItem = itemPtr;
	valve->IntVars[kVarValve] = itemPtr->parm[0];
	valve->CollisionType = opened ? kValveOpenCollision : kValveShutCollision;
	valve->CollisionSides = SIDE_ALL;
	valve->TriggerFaces = SIDE_ALL;
	valve->Variant = TRIGGER_KIND_WATER_VALVE;
	SetObjectBoxExtents(valve, kValveBox.top, kValveBox.bottom, kValveBox.left, kValveBox.right, kValveBox.front,
		kValveBox.back);

	ObjNode* handle = MakeItemModel(0, kHandleModelType, fx, y + kHandleRise, fz, gDistanceFadeStatusBits,
		kValveSortKey, nullptr, opened ? kQuarterTurn : 0, kValveScale);
	if (handle) {
		valve->ChainedNode = handle;
		handle->ChainOwner = valve;
	}
	return true;
}

bool DoTrig_WaterValve(ObjNode* theNode, ObjNode*, uint32_t)
{
	if (IsDeleted(theNode) || !(theNode->CollisionType & COLLTYPE_TRIGGER))
		return true;
	theNode->CollisionType = COLLTYPE_SOLID;
	if (theNode->MapItem)
		theNode->MapItem->flags |= ITEM_FLAGS_TRIGGERED;
	const int valve = theNode->IntVars[kVarValve];
	if (valve >= 0 && valve < MAX_VALVES)
		gValveOpened[valve] = 1;
	if (ObjNode* handle = theNode->ChainedNode) {
		handle->Rotation.y += kQuarterTurn;
		RebuildObjectTransform(handle);
	}
	PlayEffect3D(EFFECT_VALVEOPEN, &theNode->Position);
	Trace_Printf(kTrace_Events, "EVENT valve number=%d x=%.0f z=%.0f", valve, theNode->Position.x,
		theNode->Position.z);
	return true;
}

bool AddFlameJet(TerrainItemEntry* itemPtr, int x, int z)
{
	const float fx = float(x), fz = float(z);
	ObjNode* jet = MakeItemEvent(fx, TerrainHeightAt(fx, fz, TERRAIN_LAYER_FLOOR), fz, kEventSortKey, MoveFlameJet);
	if (!jet)
		return false;
	jet->MapItem = itemPtr;
	jet->IntVars[kVarJetTiles] = itemPtr->parm[1] ? itemPtr->parm[1] : FLAME_JET_DEFAULT_TILES;
	jet->EventFlags[kFlagJetDirection] = itemPtr->parm[2];
	jet->IntVars[kVarValve] = itemPtr->parm[0];
	jet->IntVars[kVarJetGroup] = -1;
	return true;
}

bool AddVerticalLeakyPipe(TerrainItemEntry* itemPtr, int x, int z)
{
	return AddLeakyPipe(itemPtr, x, z, false);
}

bool AddHorizontalLeakyPipe(TerrainItemEntry* itemPtr, int x, int z)
{
	return AddLeakyPipe(itemPtr, x, z, true);
}

bool LeakyPipeIsLeaking(const ObjNode* pipe)
{
	return pipe && pipe->EventFlags[kFlagPipeLeaking];
}

bool AddRootSwing(TerrainItemEntry* itemPtr, int x, int z)
{
	if (gLevelKind != LEVEL_KIND_ANTHILL)
		ShowFatalAlert("AddRootSwing: not on this level!");
	const int group = itemPtr->parm[1];
	if (group >= NUM_ROOT_SWING_PHASES)
		ShowFatalAlert("AddRootSwing: illegal Root Sync value");

	const float fx = float(x), fz = float(z);
	NewObjectParams& def = gNewObjectDefinition;
	def = NewObjectParams{};
	def.ModelType = SKELETON_TYPE_ROOTSWING;
	def.StartAnim = 0;
	def.Coord = {fx, TerrainHeightAt(fx, fz, TERRAIN_LAYER_CEILING), fz};
	def.Flags = gDistanceFadeStatusBits;
	def.Slot = kSwingSortKey;
	def.MoveCall = MoveRootSwing;
	def.Rot = float(itemPtr->parm[0]) * kEighthTurn;
	def.Scale = kSwingBaseScale + kSwingScalePerStep * float(itemPtr->parm[2]);
	ObjNode* swing = MakeNewSkeletonObject(&def);
	if (!swing)
		ShowFatalAlert("AddRootSwing: MakeNewSkeletonObject failed!");
	swing->MapItem = itemPtr;

	ObjNode* event = MakeItemEvent(fx, swing->Position.y, fz, kEventSortKey, MoveRootSwingGrab);
	if (event) {
		event->IntVars[kVarSyncGroup] = group;
		swing->ChainedNode = event;
		event->ChainOwner = swing;
	}
	// Show the group's pose from the first frame.
	swing->Skeleton->playRate = 0;
	swing->Skeleton->animClock = gRootSwingPhase[group] * swing->Skeleton->animLength;
	Skeleton_UpdateJoints(swing->Skeleton);
	return true;
}

void UpdateRootSwingPhases()
{
	if (gLevelKind != LEVEL_KIND_ANTHILL)
		return;
	for (float& phase : gRootSwingPhase) {
		phase += ROOT_SWING_PHASE_RATE * gFrameStep;
		phase -= std::floor(phase);
	}
}
