// The works of the hive: detonators and their plungers, the hive doors they break open, honeycomb
// platforms (solid, falling, respawning, moving on splines), floor spikes and honey tubes.
//
// Invariants:
// - A detonator base carries MapItem and chains its plunger; the plunger is the trigger (kind 4) and keeps
//   the detonator number too. Only an unpushed plunger is a trigger; DoTrig_Detonator makes it solid
//   first, so a repeated call in the same frame finds nothing left to do.
// - A hive door whose detonator has fired is replaced by its broken door, which takes over MapItem; the
//   whole door is never made again in this level.
// - A falling platform is a trigger only while it stands still at its start height; falling and rising
//   it is plain solid ground, and a respawning one is a trigger again only once back at its start.
#include "Items/HiveWorks.h"

#include <cmath>

#include "Audio/Sound.h"
#include "Items/ItemCommon.h"
#include "Items/Items.h"
#include "Objects/Collision.h"
#include "Objects/ObjectNodes.h"
#include "Player/Player.h"
#include "QD3D/MeshEffects.h"
#include "QD3D/ModelGroups.h"
#include "QD3D/View.h"
#include "System/Alerts.h"
#include "System/GameFlow.h"
#include "System/Trace.h"
#include "Terrain/Splines.h"
#include "Terrain/Terrain.h"
#include "Terrain/TerrainItems.h"
#include "Terrain/TerrainQueries.h"

using namespace Items;

namespace {

// Every Add function in this file uses this as a fatal-error check, while
// UpdateHoneyTubeTextureAnimation uses it only to return early on other levels.
bool InTheHive()
{
	return gLevelKind == LEVEL_KIND_HIVE;
}

//============================================================================
// Detonators
//============================================================================

constexpr int kDetonatorBaseType = 4;             // + parm[1], the base's look
// A parm[1] of 5 or more falls back to look 0, so the base model stays within types 4 to 8 and
// never reaches kPlungerType 9.
constexpr int kNumDetonatorLooks = 5;
constexpr int kPlungerType = 9;
constexpr float kDetonatorScale = 1.1f;
constexpr uint16_t kDetonatorSortKey = 3;
constexpr uint32_t kDetonatorSolid = COLLTYPE_SOLID | COLLTYPE_CAMERABLOCK;
// This set applies only while the plunger is unpushed; DoTrig_Detonator overwrites it with plain
// COLLTYPE_SOLID, and a detonator rebuilt after being pushed gets kDetonatorSolid straight away.
constexpr uint32_t kPlungerTrigger = COLLTYPE_TRIGGER | COLLTYPE_PLAYERONLY | COLLTYPE_JUMPTARGET | COLLTYPE_CAMERABLOCK
	| COLLTYPE_PULLJUMPER;
constexpr LocalBox kDetonatorBaseBox = {44, 0, -30, 30, 30, -30};
constexpr LocalBox kPlungerBox = {203, 0, -30, 30, 30, -30};

// Vars of a detonator (base and plunger).
constexpr int kVarNumber = 0;                     // IntVars: the detonator number
// DoTrig_Detonator sets this flag and MoveDetonator clears it when the plunger bottoms out. The
// plunger is made with no move call, so the base's move call is the only thing that animates it.
constexpr int kVarPlungerMoving = 1;              // IntVars of the plunger

// The base drives its chained plunger downward at DETONATOR_PLUNGER_SPEED per second. The plunger
// stops at DETONATOR_PLUNGER_DOWN below the base's y, and the detonator's fired flag is set only
// at that moment, not when the plunger is struck.
void MoveDetonator(ObjNode* base)
{
	if (ItemLeftActiveArea(base)) {
		DeleteObject(base);
		return;
	}
	ObjNode* plunger = base->ChainedNode;
	if (!plunger || !plunger->IntVars[kVarPlungerMoving])
		return;

	const float bottom = base->Position.y - DETONATOR_PLUNGER_DOWN;
	plunger->Position.y -= DETONATOR_PLUNGER_SPEED * gFrameStep;
	// Clamping keeps a long frame from pushing the plunger past its rest depth. Clearing the
	// moving flag here means gDetonatorFired and the event are set once per push.
	if (plunger->Position.y <= bottom) {
		plunger->Position.y = bottom;
		plunger->IntVars[kVarPlungerMoving] = 0;
		const int number = base->IntVars[kVarNumber];
		// The number comes straight from a map byte, so this check keeps gDetonatorFired in range.
		// An out-of-range number still logs the event but fires nothing.
		if (number >= 0 && number < MAX_DETONATORS)
			gDetonatorFired[number] = 1;
		Trace_Printf(kTrace_Events, "EVENT detonator number=%d", number);
	}
	// The transform and collision box are rebuilt every frame of the descent, so the plunger's
	// solid box follows the model down.
	RebuildObjectTransform(plunger);
	CalcObjectBoxFromNode(plunger);
}

//============================================================================
// Hive doors
//============================================================================

constexpr int kDoorType = 10;                     // + parm[2], the door's look
// Broken doors follow the same five looks as whole doors, so whole doors use types 10 to 14 and
// broken doors 15 to 19.
constexpr int kBrokenDoorType = 15;
constexpr int kNumDoorLooks = 5;
constexpr float kDoorScale = 7.0f;
constexpr uint16_t kDoorSortKey = 500;
constexpr uint16_t kBrokenDoorSortKey = 200;
constexpr uint32_t kDoorCollision = COLLTYPE_IMPASSABLE | COLLTYPE_SOLID;
// Along the door x, across it z (no turn).
constexpr LocalBox kDoorBox = {952, 0, -1022, 1022, 140, -140};
// Round the opening of the broken door: left jamb, lintel, right jamb, sill.
constexpr LocalBox kBrokenDoorBoxes[4] = {
	{952, 0, -1022, -224, 210, -210},
	{952, 427, -224, 224, 210, -210},
	{952, 0, 224, 1022, 210, -210},
	{42, 0, -224, 224, 210, -210},
};

// Vars of a door.
constexpr int kVarDoorDetonator = 0;              // IntVars
// Turns and look are kept on the node so MoveHiveDoor can build the matching broken door without
// reading the map item again.
constexpr int kVarDoorTurns = 1;
constexpr int kVarDoorLook = 2;

// A parm[2] of 5 or more falls back to look 0, which keeps both door type ranges inside their five
// models.
int DoorLook(const TerrainItemEntry* item)
{
	return item->parm[2] < kNumDoorLooks ? item->parm[2] : 0;
}

// The broken door is placed at the given spot with the same scale and turn as the whole door. Its
// four boxes (both jambs, lintel and sill) are turned with it, leaving the opening passable. It
// moves only to be removed on leaving the area, and callers must handle a null return.
ObjNode* MakeBrokenDoor(TerrainItemEntry* itemPtr, float x, float z, int turns, int look)
{
	ObjNode* door = MakeItemModel(0, kBrokenDoorType + look, x, TerrainHeightAt(x, z, TERRAIN_LAYER_FLOOR), z,
		gDistanceFadeStatusBits, kBrokenDoorSortKey, MoveItemLeavingArea, float(turns) * kQuarterTurn, kDoorScale);
	if (!door)
		return nullptr;
	door->MapItem = itemPtr;
	door->CollisionType = COLLTYPE_SOLID;
	door->CollisionSides = SIDE_ALL;
	SetTurnedBoxes(door, kBrokenDoorBoxes, 4, turns);
	return door;
}

// Each frame this polls the door's detonator. Once it has fired, the whole door explodes and is
// swapped for the broken door in the same spot.
void MoveHiveDoor(ObjNode* door)
{
	if (ItemLeftActiveArea(door)) {
		DeleteObject(door);
		return;
	}
	const int number = door->IntVars[kVarDoorDetonator];
	if (!DetonatorFired(number))
		return;

	// The blast leaves a hole in the door: the broken door takes the whole one's place and its item.
	TerrainItemEntry* item = door->MapItem;
	// Position, item, turns and look are all copied before DeleteObject, because the rest of this
	// function uses them after the node is gone.
	const Point3D at = door->Position;
	ExplodeObject(door, 1200, 0, 2, 0.5f);
	// MapItem is cleared before deletion so the item passes to the broken door and is not released
	// along with the whole door.
	door->MapItem = nullptr;
	Trace_Printf(kTrace_Events, "EVENT hive-door number=%d x=%.0f z=%.0f", number, at.x, at.z);
	const int turns = door->IntVars[kVarDoorTurns];
	const int look = door->IntVars[kVarDoorLook];
	DeleteObject(door);
	// If the broken door cannot be made, the item is released. Because the detonator has already
	// fired, AddHiveDoor then builds the broken door directly the next time the item is added.
	if (!MakeBrokenDoor(item, at.x, at.z, turns, look) && item)
		item->flags &= uint16_t(~ITEM_FLAGS_INUSE);   // offered again when the item next comes into the area
}

//============================================================================
// Honeycomb platforms
//============================================================================

constexpr int kFallingPlatformType = 0;
constexpr int kSolidPlatformType = 1;
constexpr int kMovingPlatformType = 2;
// For example, parm[1] = 4 gives y = -200, and parm[1] = 0 uses the default 11 steps, giving -550.
// This is an absolute height, not an offset from the terrain.
constexpr float kPlatformHeightStep = -50.0f;     // y = step × parm[1]
constexpr int kDefaultPlatformSteps = 11;
constexpr float kSmallPlatformScale = 1.3f;
constexpr float kLargePlatformScale = 2.0f;
constexpr uint16_t kPlatformSortKey = 4;
// Solid platforms are plain ground: they are neither triggers nor camera blockers, unlike the
// falling and moving kinds.
constexpr uint32_t kSolidPlatformCollision = COLLTYPE_IMPASSABLE | COLLTYPE_NOSNAPBACK | COLLTYPE_SOLID
	| COLLTYPE_SHADOWREST;                                                      // 0xC0030
constexpr uint32_t kFallingPlatformCollision = COLLTYPE_IMPASSABLE | COLLTYPE_NOSNAPBACK | COLLTYPE_CAMERABLOCK
	| COLLTYPE_PLAYERONLY | COLLTYPE_SHADOWREST | COLLTYPE_SOLID | COLLTYPE_TRIGGER;   // 0xC8238
constexpr uint32_t kMovingPlatformCollision = COLLTYPE_IMPASSABLE | COLLTYPE_NOSNAPBACK | COLLTYPE_CAMERABLOCK
	| COLLTYPE_PLATFORM | COLLTYPE_SHADOWREST | COLLTYPE_SOLID;                 // 0xC8070
// The box reaches well below the model's origin (a bottom of -390), so the platform is solid
// through a tall column under its top.
constexpr LocalBox kSmallPlatformBox = {84, -390, -260, 260, 260, -260};
constexpr LocalBox kLargePlatformBox = {130, -600, -400, 400, 400, -400};

// Bit 0 of parm[0] picks a solid platform over a falling one.
constexpr uint8_t kParm0Solid = 0x1;
// The bits of parm[3] are independent: respawn after falling, small rather than large size and
// box, and reversed direction along the spline.
constexpr uint8_t kParm3Respawns = 0x1;
constexpr uint8_t kParm3Small = 0x2;
constexpr uint8_t kParm3Backwards = 0x4;

// Vars of a platform.
constexpr int kVarRespawns = 0;                   // IntVars
// The sign comes from kParm3Backwards, and AdvanceOnSpline receives the value as-is.
constexpr int kVarSplineSpeed = 1;                // FloatVars: signed, points per second

float PlatformHeight(uint8_t steps)
{
	return kPlatformHeightStep * float(steps ? steps : kDefaultPlatformSteps);
}

const LocalBox& PlatformBox(uint8_t parm3)
{
	return (parm3 & kParm3Small) ? kSmallPlatformBox : kLargePlatformBox;
}

void SetPlatformBox(ObjNode* platform, uint8_t parm3)
{
	const LocalBox& b = PlatformBox(parm3);
	SetObjectBoxExtents(platform, b.top, b.bottom, b.left, b.right, b.front, b.back);
}

// A still platform returns through the default case with no rebuild. A falling one accelerates
// downward until it drops HONEYCOMB_DROP_BELOW_FLOOR under the floor. There it is either deleted
// or, if it respawns, rises at the constant HONEYCOMB_RISE_SPEED back to StartPosition.y.
void MoveFallingPlatform(ObjNode* platform)
{
	if (ItemLeftActiveArea(platform)) {
		DeleteObject(platform);
		return;
	}
	Point3D& p = platform->Position;
	Vector3D& v = platform->Velocity;
	switch (platform->State) {
		case HONEYCOMB_FALLING:
			v.y -= HONEYCOMB_FALL_ACCEL * gFrameStep;
			p.y += v.y * gFrameStep;
			// The floor is sampled under the platform's current x and z each frame, so the drop
			// depth follows the terrain below it.
			if (p.y < TerrainHeightAt(p.x, p.z, TERRAIN_LAYER_FLOOR) - HONEYCOMB_DROP_BELOW_FLOOR) {
				if (!platform->IntVars[kVarRespawns]) {
					DeleteObject(platform);
					return;
				}
				platform->State = HONEYCOMB_RISING;
				v.y = HONEYCOMB_RISE_SPEED;
			}
			break;
		case HONEYCOMB_RISING:
			p.y += v.y * gFrameStep;
			// Clamping to the start height keeps the box and shadow from overshooting. Only at
			// this point is the trigger bit restored, the same bit DoTrig_HoneycombPlatform
			// cleared.
			if (p.y >= platform->StartPosition.y) {
				p.y = platform->StartPosition.y;
				v.y = 0;
				platform->State = HONEYCOMB_STILL;
				platform->CollisionType |= COLLTYPE_TRIGGER;
			}
			break;
		default:
			return;
	}
	RebuildObjectTransform(platform);
	CalcObjectBoxFromNode(platform);
	// The shadow is updated here only, since only vertical motion changes it; a still platform
	// never reaches this line.
	UpdateObjectShadow(platform);
}

//============================================================================
// Floor spikes
//============================================================================

constexpr int kSpikeType = 25;
constexpr uint16_t kSpikeSortKey = 444;
constexpr float kSpikeDamage = 0.2f;
constexpr uint32_t kSpikeCollision = COLLTYPE_HURTSPLAYER | COLLTYPE_SOLID;
// The box lies entirely below the spike's origin, from 0 down to -200, because the spike rises
// from under the floor.
constexpr LocalBox kSpikeBox = {0, -200, -20, 20, 20, -20};

// The spike cycles from waiting to rising to sinking and back to waiting. It rises to
// FLOOR_SPIKE_REACH above the floor and sinks to FLOOR_SPIKE_REST below it, and it rises again as
// long as the player stays within FLOOR_SPIKE_RANGE.
void MoveFloorSpike(ObjNode* spike)
{
	if (ItemLeftActiveArea(spike)) {
		DeleteObject(spike);
		return;
	}
	Point3D& p = spike->Position;
	const float floor = TerrainHeightAt(p.x, p.z, TERRAIN_LAYER_FLOOR);
	switch (spike->State) {
		case FLOOR_SPIKE_WAITING:
			// The gPlayerNode check prevents reacting to gPlayerPosition when no player exists.
			// While waiting, the function returns without rebuilding, so a resting spike costs no
			// transform work.
			if (gPlayerNode && QuickDistance2D(p.x, p.z, gPlayerPosition.x, gPlayerPosition.z) < FLOOR_SPIKE_RANGE)
				spike->State = FLOOR_SPIKE_RISING;
			return;
		case FLOOR_SPIKE_RISING:
			p.y += FLOOR_SPIKE_SPEED * gFrameStep;
			if (p.y >= floor + FLOOR_SPIKE_REACH) {
				p.y = floor + FLOOR_SPIKE_REACH;
				spike->State = FLOOR_SPIKE_SINKING;
			}
			break;
		case FLOOR_SPIKE_SINKING:
			p.y -= FLOOR_SPIKE_SPEED * gFrameStep;
			if (p.y <= floor - FLOOR_SPIKE_REST) {
				p.y = floor - FLOOR_SPIKE_REST;
				spike->State = FLOOR_SPIKE_WAITING;
			}
			break;
		default:
			// Any unknown state is reset to waiting rather than left to move the spike.
			spike->State = FLOOR_SPIKE_WAITING;
			return;
	}
	RebuildObjectTransform(spike);
	CalcObjectBoxFromNode(spike);
}

//============================================================================
// Honey tubes
//============================================================================

constexpr int kTubeTypes[] = {20, 21, 22};
constexpr int kNumTubeMeshes = 2;
constexpr int kTubeHoneyMesh = 1;                 // the second mesh holds the flowing honey
constexpr uint16_t kTubeSortKey = 550;
static_assert(kTubeTypes[0] == 20 && kTubeTypes[2] == 22,
	"Did Beehive tube object types get shuffled around in the enum?");

// For example, parm[0] = 0 gives type 20, parm[0] = 1 gives 22, and any value above 2 gives the
// plain type 20.
int TubeType(uint8_t parm0)
{
	if (parm0 == 1)
		return kTubeTypes[2];
	return parm0 <= 2 ? kTubeTypes[0] + parm0 : kTubeTypes[0];   // a bad map byte gets the plain tube
}

}  // namespace

//============================================================================
// Detonators
//============================================================================

bool AddDetonator(TerrainItemEntry* itemPtr, int x, int z)
{
	if (!InTheHive())
		ShowFatalAlert("AddDetonator: not on this level!");
	// DoTrig_Detonator sets this flag, so a detonator that leaves the area and returns is rebuilt
	// with the plunger down and solid instead of as a trigger.
	const bool pushed = itemPtr->flags & ITEM_FLAGS_TRIGGERED;
	const int look = itemPtr->parm[1] < kNumDetonatorLooks ? itemPtr->parm[1] : 0;
	const float fx = float(x), fz = float(z);
	const float y = TerrainHeightAt(fx, fz, TERRAIN_LAYER_FLOOR);

	ObjNode* base = MakeItemModel(0, kDetonatorBaseType + look, fx, y, fz, gDistanceFadeStatusBits, kDetonatorSortKey,
		MoveDetonator, 0, kDetonatorScale);
	if (!base)
		return false;
	base->MapItem = itemPtr;
	base->IntVars[kVarNumber] = itemPtr->parm[0];
	base->CollisionType = kDetonatorSolid;
	base->CollisionSides = SIDE_ALL;
	const LocalBox& b = kDetonatorBaseBox;
	SetObjectBoxExtents(base, b.top, b.bottom, b.left, b.right, b.front, b.back);

	// The plunger uses the next sort key after its base and has no move call of its own;
	// MoveDetonator moves it through the chain link set below.
	ObjNode* plunger = MakeItemModel(0, kPlungerType, fx, y - (pushed ? DETONATOR_PLUNGER_DOWN : DETONATOR_PLUNGER_UP), fz,
		gDistanceFadeStatusBits, kDetonatorSortKey + 1, nullptr, 0, kDetonatorScale);
	if (!plunger) {
		base->MapItem = nullptr;
		DeleteObject(base);
		return false;
	}
	plunger->IntVars[kVarNumber] = itemPtr->parm[0];
	plunger->CollisionType = pushed ? kDetonatorSolid : kPlungerTrigger;
	plunger->CollisionSides = SIDE_ALL;
	// Only the top face triggers, so the player has to land on the plunger rather than walk into
	// its side.
	plunger->TriggerFaces = SIDE_TOP;
	plunger->Variant = TRIGGER_KIND_DETONATOR;
	const LocalBox& pb = kPlungerBox;
	SetObjectBoxExtents(plunger, pb.top, pb.bottom, pb.left, pb.right, pb.front, pb.back);
	// The link runs both ways: MoveDetonator reaches the plunger through ChainedNode, and
	// DoTrig_Detonator reaches the base's MapItem through ChainOwner.
	base->ChainedNode = plunger;
	plunger->ChainOwner = base;
	return true;
}

bool DoTrig_Detonator(ObjNode* theNode, ObjNode*, uint32_t)
{
	// Losing the trigger bit is the guard here: after the first call the plunger is solid, so any
	// later call in the same frame returns immediately.
	if (IsDeleted(theNode) || !(theNode->CollisionType & COLLTYPE_TRIGGER))
		return true;
	// Assigning the whole value, rather than clearing one bit, also removes PLAYERONLY,
	// JUMPTARGET, CAMERABLOCK and PULLJUMPER, leaving a plain solid plunger.
	theNode->CollisionType = COLLTYPE_SOLID;
	theNode->IntVars[kVarPlungerMoving] = 1;
	// Marking the base's item makes AddDetonator rebuild the detonator as pushed. The detonator
	// itself fires only when MoveDetonator brings the plunger to the bottom.
	if (ObjNode* base = theNode->ChainOwner; base && base->MapItem)
		base->MapItem->flags |= ITEM_FLAGS_TRIGGERED;
	PlayEffect3D(EFFECT_PLUNGER, &theNode->Position);
	Trace_Printf(kTrace_Events, "EVENT trigger item=detonator number=%d x=%.0f z=%.0f", int(theNode->IntVars[kVarNumber]),
		theNode->Position.x, theNode->Position.z);
	return true;
}

//============================================================================
// Hive doors
//============================================================================

bool AddHiveDoor(TerrainItemEntry* itemPtr, int x, int z)
{
	if (!InTheHive())
		ShowFatalAlert("AddHiveDoor: not on this level!");
	const int number = itemPtr->parm[0];
	// Masking to the low two bits keeps turns from 0 to 3, which is the range SetTurnedBoxes and
	// the yaw calculation receive.
	const int turns = itemPtr->parm[1] & 3;
	const int look = DoorLook(itemPtr);
	const float fx = float(x), fz = float(z);
	// A door whose detonator fired earlier in the level comes back already broken, without an
	// explosion.
	if (DetonatorFired(number))
		return MakeBrokenDoor(itemPtr, fx, fz, turns, look) != nullptr;

	ObjNode* door = MakeItemModel(0, kDoorType + look, fx, TerrainHeightAt(fx, fz, TERRAIN_LAYER_FLOOR), fz,
		gDistanceFadeStatusBits, kDoorSortKey, MoveHiveDoor, float(turns) * kQuarterTurn, kDoorScale);
	if (!door)
		return false;
	door->MapItem = itemPtr;
	door->IntVars[kVarDoorDetonator] = number;
	door->IntVars[kVarDoorTurns] = turns;
	door->IntVars[kVarDoorLook] = look;
	door->CollisionType = kDoorCollision;
	door->CollisionSides = SIDE_ALL;
	SetTurnedBoxes(door, &kDoorBox, 1, turns);
	return true;
}

//============================================================================
// Honeycomb platforms
//============================================================================

bool AddHoneycombPlatform(TerrainItemEntry* itemPtr, int x, int z)
{
	if (!InTheHive())
		ShowFatalAlert("AddHoneycombPlatform: not on this level!");
	// The platform's height comes from parm[1] through PlatformHeight, not from the terrain under
	// it.
	const bool solid = itemPtr->parm[0] & kParm0Solid;
	const uint8_t parm3 = itemPtr->parm[3];
	const float scale = (parm3 & kParm3Small) ? kSmallPlatformScale : kLargePlatformScale;
	ObjNode* platform = MakeItemModel(0, solid ? kSolidPlatformType : kFallingPlatformType, float(x),
		PlatformHeight(itemPtr->parm[1]), float(z), gDistanceFadeStatusBits, kPlatformSortKey,
		solid ? MoveStationaryObject : MoveFallingPlatform, 0, scale);
	if (!platform)
		return false;
	platform->MapItem = itemPtr;
	// Both kinds start still. A solid platform never leaves this state, and a falling one leaves
	// it only through DoTrig_HoneycombPlatform.
	platform->State = HONEYCOMB_STILL;
	platform->CollisionSides = SIDE_ALL;
	if (solid) {
		platform->CollisionType = kSolidPlatformCollision;
	} else {
		platform->CollisionType = kFallingPlatformCollision;
		platform->TriggerFaces = SIDE_TOP;
		platform->Variant = TRIGGER_KIND_HONEYCOMB_PLATFORM;
		// This stores 0 or 1, which MoveFallingPlatform reads when the platform drops below the
		// floor.
		platform->IntVars[kVarRespawns] = parm3 & kParm3Respawns;
	}
	SetPlatformBox(platform, parm3);
	return true;
}

bool DoTrig_HoneycombPlatform(ObjNode* theNode, ObjNode*, uint32_t)
{
	// Falling and rising platforms are ignored, so repeated touches cannot restart a fall that is
	// already underway.
	if (IsDeleted(theNode) || theNode->State != HONEYCOMB_STILL)
		return true;
	theNode->CollisionType &= ~COLLTYPE_TRIGGER;
	theNode->State = HONEYCOMB_FALLING;
	// Zeroing the velocity starts each fall from rest, which gives the same acceleration curve on
	// every trigger.
	theNode->Velocity = {0, 0, 0};
	Trace_Printf(kTrace_Events, "EVENT trigger item=honeycomb x=%.0f z=%.0f", theNode->Position.x, theNode->Position.z);
	return true;
}

// The platform starts at the spline point given by item->placement and gets no per-frame move
// call. It is placed on the spline object list and unlinked, so the spline system runs
// MovePlatformOnSpline instead. A false return means the model could not be made.
bool PrimeMovingPlatform(int splineIndex, SplineItemEntry* item)
{
	if (!InTheHive())
		ShowFatalAlert("PrimeMovingPlatform: not on this level!");
	GAME_ASSERT(gSplineTable && splineIndex >= 0 && splineIndex < gSplineCount);
	float x, z;
	GetCoordOnSpline(&(*gSplineTable)[splineIndex], item->placement, &x, &z);
	const uint8_t parm3 = item->parm[3];
	const float scale = (parm3 & kParm3Small) ? kSmallPlatformScale : kLargePlatformScale;
	ObjNode* platform = MakeItemModel(0, kMovingPlatformType, x, PlatformHeight(item->parm[1]), z, gDistanceFadeStatusBits,
		kPlatformSortKey, nullptr, 0, scale);
	if (!platform)
		return false;
	platform->SplineItem = item;
	platform->SplineIndex = uint8_t(splineIndex);
	platform->SplinePos = item->placement;
	platform->SplineMoveFunc = MovePlatformOnSpline;
	platform->FloatVars[kVarSplineSpeed] = (parm3 & kParm3Backwards) ? -HONEYCOMB_SPLINE_SPEED : HONEYCOMB_SPLINE_SPEED;
	platform->CollisionType = kMovingPlatformCollision;
	platform->CollisionSides = SIDE_ALL;
	SetPlatformBox(platform, parm3);
	AddToSplineObjectList(platform);
	UnlinkObject(platform);
	return true;
}

// OldPosition is saved before advancing so this frame's displacement can be measured. For example,
// moving 5 units in x at a gFrameRate of 60 gives an x velocity of 300.
void MovePlatformOnSpline(ObjNode* platform)
{
	if (!SplineObjectInView(platform)) {
		// Velocity is zeroed while the platform is out of view, so riders are not carried along by
		// a stale value from the last frame it moved.
		platform->Velocity = {0, 0, 0};
		return;
	}
	platform->OldPosition = platform->Position;
	AdvanceOnSpline(platform, platform->FloatVars[kVarSplineSpeed]);
	float x, z;
	SplineObjectCoord(platform, &x, &z);
	platform->Position.x = x;
	platform->Position.z = z;
	// Riders move with the platform by its per-second displacement.
	platform->Velocity = {(x - platform->OldPosition.x) * gFrameRate, 0, (z - platform->OldPosition.z) * gFrameRate};
	RebuildObjectTransform(platform);
	CalcObjectBoxFromNode(platform);
}

//============================================================================
// Floor spikes
//============================================================================

bool AddFloorSpike(TerrainItemEntry* itemPtr, int x, int z)
{
	if (!InTheHive())
		ShowFatalAlert("AddFloorSpike: not on this level!");
	const float fx = float(x), fz = float(z);
	// The spike starts at the same depth where MoveFloorSpike ends a sink, which matches its
	// starting waiting state.
	ObjNode* spike = MakeItemModel(0, kSpikeType, fx, TerrainHeightAt(fx, fz, TERRAIN_LAYER_FLOOR) - FLOOR_SPIKE_REST, fz,
		gDistanceFadeStatusBits, kSpikeSortKey, MoveFloorSpike, 0, 1);
	if (!spike)
		return false;
	spike->MapItem = itemPtr;
	spike->State = FLOOR_SPIKE_WAITING;
	// The collision set includes COLLTYPE_HURTSPLAYER, so this Damage applies to the player
	// whenever the spike's box is touched, whether it is raised or sunk.
	spike->Damage = kSpikeDamage;
	spike->CollisionType = kSpikeCollision;
	spike->CollisionSides = SIDE_ALL;
	const LocalBox& b = kSpikeBox;
	SetObjectBoxExtents(spike, b.top, b.bottom, b.left, b.right, b.front, b.back);
	return true;
}

//============================================================================
// Honey tubes
//============================================================================

bool AddHoneyTube(TerrainItemEntry* itemPtr, int x, int z)
{
	if (!InTheHive())
		ShowFatalAlert("AddHoneyTube: not on this level!");
	// For example, parm[2] = 2 gives a size of 2.0, so the model scale is 6 and the box is 800
	// high and 280 across.
	const float size = 1.0f + 0.5f * float(itemPtr->parm[2]);
	const float fx = float(x), fz = float(z);
	ObjNode* tube = MakeItemModel(0, TubeType(itemPtr->parm[0]), fx, TerrainHeightAt(fx, fz, TERRAIN_LAYER_FLOOR), fz,
		gDistanceFadeStatusBits | STATUS_BIT_DOUBLESIDED, kTubeSortKey, MoveItemLeavingArea,
		float(itemPtr->parm[1] & 3) * kQuarterTurn, 3 * size);
	if (!tube)
		return false;
	tube->MapItem = itemPtr;
	tube->CollisionType = COLLTYPE_SOLID;
	tube->CollisionSides = SIDE_ALL;
	SetObjectBoxExtents(tube, 400 * size, 0, -70 * size, 70 * size, 70 * size, -70 * size);
	return true;
}

// This scrolls the UVs of the shared model's honey mesh, so every tube of a type flows together
// whether or not any tube is in the area. Multiplying by gFrameStep ties the scroll speed to time
// rather than frame count.
void UpdateHoneyTubeTextureAnimation()
{
	if (!InTheHive())
		return;
	const float dv = HONEY_TUBE_SCROLL_RATE * gFrameStep;
	for (int type : kTubeTypes) {
		const MeshList& model = gObjectGroupList[MODEL_GROUP_LEVELSPECIFIC][type];
		// The assertion guarantees that mesh index kTubeHoneyMesh exists before its UVs are
		// scrolled.
		GAME_ASSERT_MESSAGE(model.numMeshes == kNumTubeMeshes,
			"gObjectGroupList[MODEL_GROUP_LEVELSPECIFIC][type].numMeshes == 2");
		QD3D_ScrollUVs(model.meshes[kTubeHoneyMesh], 0, dv);
	}
}
