// Helpers shared by the level item routines: object creation from a model on the floor, box lists that
// turn with the model by quarter turns, random spreads and the events trace.
//
// Invariants: these helpers never keep state of their own; every object they make is a plain model
// object in the sorted list, and boxes they set are in world coordinates with OldCollisionBoxes equal to
// them (a new object has not moved yet).
#pragma once

#include <cstdint>
#include <numbers>

#include "Objects/ObjNode.h"

struct TerrainItemEntry;

namespace Items {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kQuarterTurn = kPi / 2;

// A box around an object's origin, as (top, bottom, left, right, front, back).
struct LocalBox
{
	float top, bottom, left, right, front, back;
};

// The box turned by `quarters` quarter turns about y, the way the model's y rotation of quarters × π/2
// turns it (a point (x, z) goes to (z, −x) per quarter).
LocalBox TurnBox(LocalBox box, int quarters);

// Sets the node's boxes to the list, turned by `quarters` and placed around the node's position.
void SetTurnedBoxes(ObjNode* node, const LocalBox* boxes, int count, int quarters);

// A model object: gNewObjectDefinition filled with the model, position, status, sort key, move, turn and
// scale, then MakeNewDisplayGroupObject. Null when the object could not be made.
ObjNode* MakeItemModel(int group, int type, float x, float y, float z, uint32_t statusBits, uint16_t sortKey,
	ObjNodeMoveCall move, float rotY, float scale);

// An invisible event object (never drawn) at the point.
ObjNode* MakeItemEvent(float x, float y, float z, uint16_t sortKey, ObjNodeMoveCall move);

// A random value in −range … +range.
float RandomSpread(float range);

// Move routine of item objects that only leave with the item area (their chain goes with them).
void MoveItemLeavingArea(ObjNode* node);

// True once the object has been deleted (it stays readable until the end of the next move pass).
inline bool IsDeleted(const ObjNode* node)
{
	return node->CollisionType == OBJNODE_DELETED_MARKER;
}

}  // namespace Items
