// Power-up containers: the breakable box that holds one power-up, broken by a fast ball or a kick.
//
// Invariants: a container object exists only while unbroken; breaking deletes it in the same call, so a
// second trigger call in the frame finds it deleted and only blocks. A broken container that does not
// regenerate clears its MapItem first, so its item stays in use and is never offered again.
#include "Items/ItemCommon.h"
#include "Items/Items.h"

#include "Audio/Sound.h"
#include "Objects/Collision.h"
#include "Objects/ObjectNodes.h"
#include "Player/Player.h"
#include "QD3D/MeshEffects.h"
#include "System/GameFlow.h"
#include "System/Trace.h"
#include "Terrain/Terrain.h"
#include "Terrain/TerrainItems.h"
#include "Terrain/TerrainQueries.h"

using namespace Items;

namespace {

constexpr int kContainerGroup = 2;
constexpr int kContainerType = 2;
constexpr float kContainerScale = 1.7f;
constexpr uint16_t kContainerSortKey = 4;
constexpr uint32_t kContainerCollision = COLLTYPE_TRIGGER | COLLTYPE_PLAYERONLY | COLLTYPE_KICKABLE | COLLTYPE_CAMERABLOCK;
constexpr float kContainerShadowScale = 5.0f;
constexpr float kSlowDownOnSideHit = 0.2f;
constexpr int kBeeLevelIndex = 3;                // containers never regenerate on this level

// IntVars of a container.
constexpr int kVarContents = 0;
constexpr int kVarParm1 = 1;                     // the key number of a key container
constexpr int kVarRegenerates = 2;
constexpr int kVarDetonator = 3;
constexpr int kVarGated = 4;                     // shatters for good when its detonator fires (hive)

constexpr uint8_t kParm3Regenerates = 0x1;
constexpr uint8_t kParm3GatedByDetonator = 0x2;

void ShatterContainer(ObjNode* container)
{
	ExplodeObject(container, 500, 0, 1, 0.4f);
}

void MoveContainer(ObjNode* container)
{
	if (ItemLeftActiveArea(container)) {
		DeleteObject(container);
		return;
	}
	UpdateObjectShadow(container);

	if (gLevelKind == LEVEL_KIND_HIVE && container->IntVars[kVarGated] && DetonatorFired(container->IntVars[kVarDetonator])) {
		ShatterContainer(container);
		container->MapItem = nullptr;
		DeleteObject(container);
	}
}

// Breaks the container open: its power-up appears and the container is gone.
void BreakContainer(ObjNode* container)
{
	MakePowerup(container);
	ShatterContainer(container);
	if (!container->IntVars[kVarRegenerates])
		container->MapItem = nullptr;
	PlayEffect3D(EFFECT_POP, &container->Position);
	Trace_Printf(kTrace_Events, "EVENT trigger item=container contents=%d x=%.0f z=%.0f",
		int(container->IntVars[kVarContents]), container->Position.x, container->Position.z);
	DeleteObject(container);
}

}  // namespace

bool AddPowerupContainer(TerrainItemEntry* itemPtr, int x, int z)
{
	const int contents = itemPtr->parm[0];
	if (contents == POWERUP_BUDDY && gBuddyNode)
		return false;

	const bool gated = itemPtr->parm[3] & kParm3GatedByDetonator;
	if (gLevelKind == LEVEL_KIND_HIVE && gated && DetonatorFired(itemPtr->parm[2]))
		return true;

	const float fx = float(x), fz = float(z);
	ObjNode* container = MakeItemModel(kContainerGroup, kContainerType, fx, TerrainHeightAt(fx, fz, 0), fz,
		gDistanceFadeStatusBits, kContainerSortKey, MoveContainer, 0, kContainerScale);
	if (!container)
		return false;

	container->MapItem = itemPtr;
	container->IntVars[kVarContents] = contents;
	container->IntVars[kVarParm1] = itemPtr->parm[1];
	container->IntVars[kVarRegenerates] = (itemPtr->parm[3] & kParm3Regenerates) && gLevelIndex != kBeeLevelIndex;
	container->IntVars[kVarDetonator] = itemPtr->parm[2];
	container->IntVars[kVarGated] = gated;

	container->CollisionType = kContainerCollision;
	container->CollisionSides = SIDE_ALL;
	container->TriggerFaces = SIDE_ALL;
	container->Variant = TRIGGER_KIND_CONTAINER;
	SetObjectBoxExtents(container, 110, 0, -60, 60, 60, -60);
	AttachShadowToObject(container, kContainerShadowScale, kContainerShadowScale, false);
	return true;
}

bool DoTrig_PowerupContainer(ObjNode* theNode, ObjNode* whoNode, uint32_t sideBits)
{
	if (IsDeleted(theNode))
		return true;

	// Pushing against its side slows the mover down (landing on it does not).
	if (!(sideBits & SIDE_BOTTOM)) {
		gCurrentVelocity.x *= kSlowDownOnSideHit;
		gCurrentVelocity.z *= kSlowDownOnSideHit;
	}

	if (gPlayerIsBug || whoNode != gPlayerNode || !(whoNode->Speed > CONTAINER_BREAK_SPEED))
		return true;

	BreakContainer(theNode);
	return true;
}

void KickPowerupContainer(ObjNode* container)
{
	if (IsDeleted(container))
		return;
	BreakContainer(container);
}
