// The level's item state, its reset at level start, the kicked-item dispatch and the helpers every item
// routine shares (model and event objects, turned box lists, random spreads).
#include "Items/ItemCommon.h"
#include "Items/Items.h"
#include "Items/KingWaterPipe.h"
#include "Items/Liquids.h"
#include "Items/Stump.h"

#include <cstring>

#include "Enemies/Enemies.h"
#include "Objects/Collision.h"
#include "Objects/ObjectNodes.h"
#include "Player/PlayerMove.h"
#include "Player/Rideables.h"
#include "System/Alerts.h"
#include "Terrain/TerrainItems.h"

uint8_t gDetonatorFired[MAX_DETONATORS];
uint8_t gValveOpened[MAX_VALVES];
float gRootSwingPhase[NUM_ROOT_SWING_PHASES];
int16_t gCheckpointReached = -1;
int32_t gSpecialItemIndex = -1;

namespace {

constexpr float kRootSwingStartPhases[NUM_ROOT_SWING_PHASES] = {0.0f, 0.25f, 0.5f, 0.75f};

// Kickable model items by model; the player's kick finds only these (its own table says which models
// are kickable at all).
struct KickedItem
{
	uint8_t group;
	uint8_t type;
	void (*kicked)(ObjNode* item);
};

// A kicked critter dies at once (the enemies' kill routine).
void KickCritter(ObjNode* critter)
{
	KillCritter(critter);
}

constexpr KickedItem kKickedItems[] = {
	{2, 2, KickPowerupContainer},
	{2, 9, KickLadyBugCage},
	{3, 8, KickCritter},
	{0, 5, KickKingWaterPipe},   // only reachable on the king's level
};

}  // namespace

bool DetonatorFired(int number)
{
	return number >= 0 && number < MAX_DETONATORS && gDetonatorFired[number];
}

void ResetSpecialItemIndex()
{
	gSpecialItemIndex = -1;
}

void ResetItemState()
{
	std::memset(gDetonatorFired, 0, sizeof(gDetonatorFired));
	std::memset(gValveOpened, 0, sizeof(gValveOpened));
	for (int i = 0; i < NUM_ROOT_SWING_PHASES; i++)
		gRootSwingPhase[i] = kRootSwingStartPhases[i];
	gCheckpointReached = -1;
	InitLiquids();
	ResetStumpState();

	// The rideables' and the bat's pointers are the player movement's level state, reset with the player.
	gPlayerMoveHooks.itemKicked = KickItem;
	InstallRideableHooks();
}

void KickItem(ObjNode* item)
{
	if (!item || Items::IsDeleted(item))
		return;
	for (const KickedItem& k : kKickedItems)
		if (item->ModelGroup == k.group && item->ModelType == k.type) {
			k.kicked(item);
			return;
		}
}

namespace Items {

LocalBox TurnBox(LocalBox b, int quarters)
{
	for (int i = 0; i < (quarters & 3); i++)
		b = LocalBox{b.top, b.bottom, b.back, b.front, -b.left, -b.right};
	return b;
}

void SetTurnedBoxes(ObjNode* node, const LocalBox* boxes, int count, int quarters)
{
	AllocateCollisionBoxMemory(node, count);
	const Point3D& p = node->Position;
	for (int i = 0; i < count; i++) {
		const LocalBox b = TurnBox(boxes[i], quarters);
		CollisionBox& box = node->CollisionBoxes[i];
		box.left = p.x + b.left;
		box.right = p.x + b.right;
		box.front = p.z + b.front;
		box.back = p.z + b.back;
		box.top = p.y + b.top;
		box.bottom = p.y + b.bottom;
		node->OldCollisionBoxes[i] = box;
	}
	node->OldPosition = node->Position;
}

ObjNode* MakeItemModel(int group, int type, float x, float y, float z, uint32_t statusBits, uint16_t sortKey,
	ObjNodeMoveCall move, float rotY, float scale)
{
	NewObjectParams& def = gNewObjectDefinition;
	def = NewObjectParams{};
	def.ModelGroup = uint8_t(group);
	def.ModelType = uint8_t(type);
	def.Coord = {x, y, z};
	def.Flags = statusBits;
	def.Slot = sortKey;
	def.MoveCall = move;
	def.Rot = rotY;
	def.Scale = scale;
	return MakeNewDisplayGroupObject(&def);
}

ObjNode* MakeItemEvent(float x, float y, float z, uint16_t sortKey, ObjNodeMoveCall move)
{
	NewObjectParams& def = gNewObjectDefinition;
	def = NewObjectParams{};
	def.Category = EVENT_GENRE;
	def.Coord = {x, y, z};
	def.Slot = sortKey;
	def.MoveCall = move;
	def.Scale = 1;
	return MakeNewObject(&def);
}

float RandomSpread(float range)
{
	return (RandomUnitFloat() - 0.5f) * 2.0f * range;
}

void MoveItemLeavingArea(ObjNode* node)
{
	if (ItemLeftActiveArea(node))
		DeleteObject(node);
}

}  // namespace Items
