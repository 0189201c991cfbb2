// The level exit: a gate of two posts and a lintel, and an invisible trigger inside its opening that
// completes the level when the player passes through.
//
// Invariants: the gate's three boxes and the trigger's box turn with the gate by whole quarter turns; the
// trigger is chained to the gate and goes with it; it only sets gLevelCompleted (idempotent) and lets the mover pass.
#include "Items/ItemCommon.h"
#include "Items/Items.h"

#include "Objects/Collision.h"
#include "Objects/ObjectNodes.h"
#include "System/GameFlow.h"
#include "System/Trace.h"
#include "Terrain/Terrain.h"
#include "Terrain/TerrainItems.h"
#include "Terrain/TerrainQueries.h"

using namespace Items;

namespace {

constexpr float kExitScale = 6.0f;
constexpr uint16_t kExitSortKey = 4;
constexpr uint16_t kExitTriggerSortKey = 5;

// Unturned: posts at x ±180 … ±378 and the lintel over x ±180, all from z −408 to +624.
constexpr LocalBox kGateBoxes[3] = {
	{540, 0, -378, -180, 624, -408},
	{540, 0, 180, 378, 624, -408},
	{540, 336, -180, 180, 624, -408},
};
// The trigger inside the opening: 336 high, 360 wide, from 144 to 480 in front.
constexpr LocalBox kTriggerBox = {336, 0, -180, 180, 480, 144};

}  // namespace

bool AddLevelExit(TerrainItemEntry* itemPtr, int x, int z)
{
	const int quarters = itemPtr->parm[0] & 3;
	const float fx = float(x), fz = float(z);
	const float y = TerrainHeightAt(fx, fz, 0);
	ObjNode* gate = MakeItemModel(3, 1, fx, y, fz, gDistanceFadeStatusBits, kExitSortKey, MoveItemLeavingArea,
		float(quarters) * kQuarterTurn, kExitScale);
	if (!gate)
		return false;
	gate->MapItem = itemPtr;
	gate->CollisionType = COLLTYPE_IMPASSABLE | COLLTYPE_CAMERABLOCK | COLLTYPE_SOLID;
	gate->CollisionSides = SIDE_ALL;
	SetTurnedBoxes(gate, kGateBoxes, 3, quarters);

	ObjNode* trigger = MakeItemEvent(fx, y, fz, kExitTriggerSortKey, nullptr);
	if (!trigger)
		return true;
	trigger->CollisionType = COLLTYPE_TRIGGER | COLLTYPE_PLAYERONLY;
	trigger->CollisionSides = SIDE_ALL;
	trigger->TriggerFaces = SIDE_ALL;
	trigger->Variant = TRIGGER_KIND_LEVEL_EXIT;
	SetTurnedBoxes(trigger, &kTriggerBox, 1, quarters);
	gate->ChainedNode = trigger;   // leaves the area with the gate
	trigger->ChainOwner = gate;
	return true;
}

bool DoTrig_LevelExit(ObjNode* theNode, ObjNode*, uint32_t)
{
	if (!gLevelCompleted)
		Trace_Printf(kTrace_Events, "EVENT trigger item=exit x=%.0f z=%.0f", theNode->Position.x, theNode->Position.z);
	gLevelCompleted = true;
	return false;
}
