// Lawn and night doors: a hinged panel that blocks until the player, walking as a bug with the door's
// key, touches it; it then uses the key up and swings a quarter turn away from the player.
//
// Invariants: State 0 shut (a trigger), 1 swinging (no collision), 2 open. Only a shut door acts on a
// touch, so a repeated trigger call in one frame (or a second copy of the key) cannot use a key twice.
// The item's ITEM_FLAGS_TRIGGERED remembers an opened door when it leaves the area and comes back.
#include "Items/ItemCommon.h"
#include "Items/Items.h"

#include <cmath>

#include "Audio/Sound.h"
#include "Objects/Collision.h"
#include "Objects/ObjectNodes.h"
#include "Player/Player.h"
#include "QD3D/View.h"
#include "Screens/Infobar.h"
#include "System/Alerts.h"
#include "System/GameFlow.h"
#include "System/Trace.h"
#include "Terrain/Terrain.h"
#include "Terrain/TerrainItems.h"
#include "Terrain/TerrainQueries.h"

using namespace Items;

namespace {

constexpr float kDoorScale = 0.6f;
constexpr uint16_t kDoorSortKey = 4;
constexpr int kDoorModelBaseLawn = 1;
constexpr int kDoorModelBaseNight = 13;
constexpr uint32_t kDoorCollision = COLLTYPE_IMPASSABLE | COLLTYPE_CAMERABLOCK | COLLTYPE_PLAYERONLY | COLLTYPE_SOLID
	| COLLTYPE_TRIGGER;
constexpr float kDoorCullRadius = 600;
constexpr float kSwingRate = 1.5f;                  // radians per second

enum
{
	DOOR_STATE_SHUT = 0,
	DOOR_STATE_SWINGING = 1,
	DOOR_STATE_OPEN = 2,
};

// Vars of a door.
constexpr int kVarKey = 1;                          // IntVars
constexpr int kVarOrientation = 2;                  // IntVars
constexpr int kVarTargetAngle = 0;                  // FloatVars

// The panel (600 long, 80 thick, 700 high) from the hinge at the origin, by orientation.
constexpr LocalBox kDoorBoxes[4] = {
	{700, 0, 0, 600, 40, -40},
	{700, 0, -40, 40, 0, -600},
	{700, 0, -600, 0, 40, -40},
	{700, 0, -40, 40, 600, 0},
};

void MoveLawnDoor(ObjNode* door)
{
	if (ItemLeftActiveArea(door)) {
		DeleteObject(door);
		return;
	}
	if (door->State != DOOR_STATE_SWINGING)
		return;

	const float target = door->FloatVars[kVarTargetAngle];
	const float step = kSwingRate * gFrameStep;
	const float left = target - door->Rotation.y;
	if (std::fabs(left) <= step) {
		door->Rotation.y = target;
		door->State = DOOR_STATE_OPEN;
	} else {
		door->Rotation.y += left > 0 ? step : -step;
	}
	RebuildObjectTransform(door);
}

}  // namespace

bool AddLawnDoor(TerrainItemEntry* itemPtr, int x, int z)
{
	int modelBase;
	if (gLevelKind == LEVEL_KIND_LAWN)
		modelBase = kDoorModelBaseLawn;
	else if (gLevelKind == LEVEL_KIND_NIGHT)
		modelBase = kDoorModelBaseNight;
	else
		ShowFatalAlert("AddLawnDoor: not on this level!");

	const bool opened = itemPtr->flags & ITEM_FLAGS_TRIGGERED;
	int orientation = itemPtr->parm[1] & 3;
	if (opened)
		orientation ^= 1;

	const float fx = float(x), fz = float(z);
	ObjNode* door = MakeItemModel(0, modelBase + itemPtr->parm[0], fx, TerrainHeightAt(fx, fz, 0), fz,
		gDistanceFadeStatusBits, kDoorSortKey, MoveLawnDoor, float(orientation) * kQuarterTurn, kDoorScale);
	if (!door)
		return false;
	door->MapItem = itemPtr;
	door->IntVars[kVarKey] = itemPtr->parm[0];
	door->IntVars[kVarOrientation] = orientation;
	door->State = opened ? DOOR_STATE_OPEN : DOOR_STATE_SHUT;
	door->CollisionType = kDoorCollision;
	door->CollisionSides = SIDE_ALL;
	door->TriggerFaces = SIDE_ALL;
	door->Variant = TRIGGER_KIND_LAWN_DOOR;
	door->CullSphere[3] = kDoorCullRadius;
	const LocalBox& b = kDoorBoxes[orientation];
	SetObjectBoxExtents(door, b.top, b.bottom, b.left, b.right, b.front, b.back);
	return true;
}

bool DoTrig_LawnDoor(ObjNode* theNode, ObjNode* whoNode, uint32_t)
{
	if (IsDeleted(theNode) || theNode->State != DOOR_STATE_SHUT)
		return true;
	if (!gPlayerIsBug || whoNode != gPlayerNode)
		return true;
	const int key = theNode->IntVars[kVarKey];
	if (!HaveKey(key))
		return true;

	// A quarter turn toward +90° moves the panel toward (−sin r, −cos r); swing the other way when the
	// player stands on that side. Even orientations compare z, odd ones x.
	const int orientation = theNode->IntVars[kVarOrientation];
	const float r = theNode->Rotation.y;
	const float toward = (orientation & 1) ? -std::sin(r) * (whoNode->Position.x - theNode->Position.x)
	                                       : -std::cos(r) * (whoNode->Position.z - theNode->Position.z);
	const float swing = toward > 0 ? -kQuarterTurn : kQuarterTurn;

	theNode->State = DOOR_STATE_SWINGING;
	theNode->CollisionType = 0;
	theNode->FloatVars[kVarTargetAngle] = r + swing;
	if (theNode->MapItem)
		theNode->MapItem->flags |= ITEM_FLAGS_TRIGGERED;
	UseKey(key);
	PlayEffect3D(gLevelKind == LEVEL_KIND_NIGHT ? EFFECT_NIGHT_DOOROPEN : EFFECT_LAWN_DOOROPEN, &theNode->Position);
	Trace_Printf(kTrace_Events, "EVENT trigger item=door key=%d x=%.0f z=%.0f swing=%d", key, theNode->Position.x,
		theNode->Position.z, swing > 0 ? 1 : -1);
	return true;
}
