// Collision detection and response between object boxes, and of bodies against the terrain.
//
// Invariants:
// - The object list is sorted by SortKey, so every scan stops at the first node from SLOT_OF_DUMB up.
// - A mover is judged by its first box only; its old box is the one saved before this frame's move.
// - HandleCollisions never clears the list between its passes: each pass appends what it detects and then
//   re-judges every entry against the mover's box at the current position, and applies the pushes to the
//   frame's start position p0. One blocking face therefore gives push, release, push over three passes.
// - Nothing here allocates; the list is a fixed table.
#include "Objects/Collision.h"

#include <algorithm>
#include <cmath>

#include "Items/Triggers.h"
#include "Objects/ObjectNodes.h"
#include "QD3D/View.h"
#include "System/Alerts.h"
#include "Player/Player.h"
#include "Terrain/Terrain.h"
#include "Terrain/TerrainQueries.h"
#include "QD3D/MeshEffects.h"
#include "QD3D/ModelGroups.h"
#include "QD3D/Renderer.h"
#include "System/DebugOverlay.h"

CollisionRec gCollisionList[MAX_COLLISIONS];
int gNumCollisions = 0;
uint8_t gCollisionSideMask = 0;

namespace {

constexpr int kMaxCollisionPasses = 3;
constexpr float kNoPush = -10000.0f;
constexpr float kNoCeilingHeight = 1000000.0f;
constexpr float kBounceFactor = -0.3f;
constexpr float kMinRescaleLength = 0.00001f;

enum Axis { kAxisX, kAxisY, kAxisZ, kNumAxes };

bool HasBoxes(const ObjNode* node)
{
	return node->CollisionBoxes && node->NumCollisionBoxes > 0;
}

// The rejections every scan shares, cheapest first (the sort-key cutoff is tested by the callers).
bool IsCandidate(const ObjNode* node, uint32_t cType)
{
	return (node->CollisionType & cType) && node->CollisionType != OBJNODE_DELETED_MARKER
		&& !(node->StatusBits & STATUS_BIT_NOTSOLID) && node->CollisionSides != 0 && HasBoxes(node);
}

// Touching faces count as overlapping.
bool BoxesOverlap(const CollisionBox& a, const CollisionBox& b)
{
	return !(a.left > b.right || b.left > a.right || a.back > b.front || b.back > a.front || b.bottom > a.top
		|| a.bottom > b.top);
}

bool BoxOverlapsBounds(const CollisionBox& o, float top, float bottom, float left, float right, float front,
	float back)
{
	return !(o.right < left || o.left > right || o.front < back || o.back > front || o.bottom > top
		|| o.top < bottom);
}

void Append(ObjNode* obj, int boxIndex, uint32_t sides)
{
	CollisionRec& rec = gCollisionList[gNumCollisions++];
	rec.baseBox = 0;
	rec.targetBox = (uint8_t) boxIndex;
	rec.sides = (uint16_t) sides;
	rec.objectPtr = obj;
}

// The mover's sides that crossed one of the object's solid faces during this motion. Side faces need the
// old boxes strictly apart; landing also accepts an old bottom resting exactly on the old top.
uint32_t CrossedSides(const CollisionBox& m, const CollisionBox& m0, const CollisionBox& o, const CollisionBox& o0,
	uint32_t faces, const Vector3D& r)
{
	uint32_t sides = 0;

	if ((faces & SIDE_BACK) && r.z > 0 && o0.back > m0.front && o.back <= m.front && m.front <= o.front)
		sides |= SIDE_FRONT;
	else if ((faces & SIDE_FRONT) && r.z < 0 && m0.back > o0.front && o.back <= m.back && m.back <= o.front)
		sides |= SIDE_BACK;

	if ((faces & SIDE_LEFT) && r.x > 0 && o0.left > m0.right && o.left <= m.right && m.right <= o.right)
		sides |= SIDE_RIGHT;
	else if ((faces & SIDE_RIGHT) && r.x < 0 && m0.left > o0.right && o.left <= m.left && m.left <= o.right)
		sides |= SIDE_LEFT;

	if ((faces & SIDE_BOTTOM) && r.y > 0 && o0.bottom > m0.top && o.bottom <= m.top && m.top <= o.top)
		sides |= SIDE_TOP;
	else if ((faces & SIDE_TOP) && r.y < 0 && m0.bottom >= o0.top && o.bottom <= m.bottom && m.bottom <= o.top)
		sides |= SIDE_BOTTOM;

	return sides;
}

// Keeps the larger of two pushes on one axis.
void OfferPush(float v, int direction, float* best, int* bestDirection)
{
	if (v > *best) {
		*best = v;
		*bestDirection = direction;
	}
}

// The trigger face that a mover side meets, in the order a trigger is asked about them.
struct SideToFace
{
	uint32_t moverSide;
	uint32_t triggerFace;
};
constexpr SideToFace kTriggerFaceOfSide[] = {
	{SIDE_BACK, SIDE_FRONT},
	{SIDE_FRONT, SIDE_BACK},
	{SIDE_LEFT, SIDE_RIGHT},
	{SIDE_RIGHT, SIDE_LEFT},
	{SIDE_TOP, SIDE_BOTTOM},
	{SIDE_BOTTOM, SIDE_TOP},
};

Vector3D ScaledTo(const Vector3D& v, float length)
{
	const float current = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
	if (current < kMinRescaleLength)
		return {0, 0, 0};
	const float k = length / current;
	return {v.x * k, v.y * k, v.z * k};
}

}  // namespace

//============================================================================
// CollisionDetect
//============================================================================
void CollisionDetect(ObjNode* baseNode, uint32_t checkType, int startNumCollisions)
{
	gNumCollisions = startNumCollisions;
	if (!HasBoxes(baseNode) || !baseNode->OldCollisionBoxes)
		return;

	const CollisionBox m = baseNode->CollisionBoxes[0];
	const CollisionBox m0 = baseNode->OldCollisionBoxes[0];

	// Only the signs of the motion matter: the working velocity at first, the displacement so far later.
	Vector3D d;
	if (startNumCollisions == 0) {
		d = gCurrentVelocity;
		if (const ObjNode* platform = baseNode->Platform) {
			d.x += platform->Velocity.x;
			d.y += platform->Velocity.y;
			d.z += platform->Velocity.z;
		}
	} else {
		d = {gCurrentPosition.x - baseNode->OldPosition.x, gCurrentPosition.y - baseNode->OldPosition.y,
			gCurrentPosition.z - baseNode->OldPosition.z};
	}

	for (ObjNode* obj = gFirstNodePtr; obj; obj = obj->Next) {
		if (obj->SortKey >= SLOT_OF_DUMB)
			break;
		if (!IsCandidate(obj, checkType) || obj == baseNode || obj == baseNode->ChainedNode)
			continue;

		const bool touchOnly = obj->CollisionSides & SIDE_TOUCH;
		const Vector3D r = {d.x - obj->Velocity.x, d.y - obj->Velocity.y, d.z - obj->Velocity.z};
		for (int i = 0; i < obj->NumCollisionBoxes; i++) {
			const CollisionBox& o = obj->CollisionBoxes[i];
			if (!BoxesOverlap(o, m))
				continue;

			uint32_t sides = 0;
			if (!touchOnly) {
				sides = CrossedSides(m, m0, o, obj->OldCollisionBoxes[i], obj->CollisionSides, r);
				if (sides == 0 && !(obj->CollisionType & COLLTYPE_IMPASSABLE))
					continue;
			}

			GAME_ASSERT_MESSAGE(gNumCollisions < MAX_COLLISIONS, "gNumCollisions <= MAX_COLLISIONS");
			Append(obj, i, sides);
			gCollisionSideMask |= (uint8_t) sides;
		}
	}
}

//============================================================================
// HandleCollisions
//============================================================================
uint32_t HandleCollisions(ObjNode* theNode, uint32_t cType)
{
	const Point3D p0 = gCurrentPosition;
	gNumCollisions = 0;
	gCollisionSideMask = 0;

	uint32_t result = 0;
	for (int pass = 0; pass < kMaxCollisionPasses; pass++) {
		CalcObjectBoxFromCurrent(theNode);
		CollisionDetect(theNode, cType, gNumCollisions);
		if (!HasBoxes(theNode))
			return 0;

		// A trigger routine may delete the mover and free its boxes: judge against a copy.
		const CollisionBox m = theNode->CollisionBoxes[0];
		float best[kNumAxes] = {kNoPush, kNoPush, kNoPush};
		int direction[kNumAxes] = {0, 0, 0};
		int pushes = 0;
		bool impassable = false;
		result = 0;

		for (int i = 0; i < gNumCollisions && !impassable; i++) {
			CollisionRec& rec = gCollisionList[i];
			result |= rec.sides;
			ObjNode* targetObj = rec.objectPtr;
			GAME_ASSERT(targetObj);
			if (targetObj->CollisionType == OBJNODE_DELETED_MARKER)
				continue;

			if (targetObj->CollisionType & cType & COLLTYPE_TRIGGER) {
				if (!DispatchTrigger(targetObj, theNode, rec.sides))
					rec.sides = 0;
				best[kAxisX] = gCurrentPosition.x - p0.x;
				best[kAxisZ] = gCurrentPosition.z - p0.z;
				// A routine that removed its own object leaves no box to push out of.
				if (targetObj->CollisionType == OBJNODE_DELETED_MARKER || !HasBoxes(targetObj))
					continue;
			}

			const uint32_t sides = rec.sides & SIDE_ALL;
			if (sides == 0)
				continue;
			pushes++;
			if (targetObj->CollisionType & COLLTYPE_IMPASSABLE) {
				impassable = true;
				std::fill(best, best + kNumAxes, kNoPush);
				std::fill(direction, direction + kNumAxes, 0);
			}

			const CollisionBox o = targetObj->CollisionBoxes[rec.targetBox];
			if (sides & SIDE_BACK)
				OfferPush(o.front - m.back + 1, 1, &best[kAxisZ], &direction[kAxisZ]);
			else if (sides & SIDE_FRONT)
				OfferPush(m.front - o.back + 1, -1, &best[kAxisZ], &direction[kAxisZ]);
			if (sides & (SIDE_BACK | SIDE_FRONT))
				gCurrentVelocity.z = 0;

			if (sides & SIDE_LEFT)
				OfferPush(o.right - m.left + 1, 1, &best[kAxisX], &direction[kAxisX]);
			else if (sides & SIDE_RIGHT)
				OfferPush(m.right - o.left + 1, -1, &best[kAxisX], &direction[kAxisX]);
			if (sides & (SIDE_LEFT | SIDE_RIGHT))
				gCurrentVelocity.x = 0;

			// Landing lifts by one frame step more than the overlap, so a resting mover keeps meeting the top.
			if (sides & SIDE_BOTTOM)
				OfferPush(o.top - m.bottom + gFrameStep, 1, &best[kAxisY], &direction[kAxisY]);
			else if (sides & SIDE_TOP)
				OfferPush(m.top - o.bottom + 1, -1, &best[kAxisY], &direction[kAxisY]);
			if (sides & (SIDE_BOTTOM | SIDE_TOP))
				gCurrentVelocity.y = 0;
		}

		if (pushes == 0)
			break;

		gCurrentPosition.x = p0.x + (float) direction[kAxisX] * best[kAxisX];
		gCurrentPosition.y = p0.y + (float) direction[kAxisY] * best[kAxisY];
		gCurrentPosition.z = p0.z + (float) direction[kAxisZ] * best[kAxisZ];
		if (result & SIDE_BOTTOM)
			theNode->StatusBits |= STATUS_BIT_GROUNDED;
		if (impassable)
			break;
	}
	return result;
}

//============================================================================
// DispatchTrigger
//============================================================================
bool DispatchTrigger(ObjNode* theNode, ObjNode* whoNode, uint32_t sideBits)
{
	if ((theNode->CollisionType & COLLTYPE_PLAYERONLY) && whoNode != gPlayerNode)
		return true;

	for (const SideToFace& s : kTriggerFaceOfSide) {
		if (!(sideBits & s.moverSide))
			continue;
		if (!(theNode->TriggerFaces & s.triggerFace))
			return true;
		GAME_ASSERT(theNode->Variant < NUM_TRIGGER_KINDS);
		const TriggerRoutine routine = gTriggerTable[theNode->Variant];
		return routine ? routine(theNode, whoNode, sideBits) : true;
	}
	return true;
}

//============================================================================
// Simple tests
//============================================================================
int TestBoxAgainstObjects(float top, float bottom, float left, float right, float front, float back,
	uint32_t cType)
{
	gNumCollisions = 0;
	for (ObjNode* obj = gFirstNodePtr; obj; obj = obj->Next) {
		if (!(obj->CollisionType & cType))
			continue;
		if (obj->SortKey >= SLOT_OF_DUMB)
			break;
		if (!IsCandidate(obj, cType))
			continue;
		for (int i = 0; i < obj->NumCollisionBoxes; i++) {
			if (!BoxOverlapsBounds(obj->CollisionBoxes[i], top, bottom, left, right, front, back))
				continue;
			Append(obj, i, 0);
			if (gNumCollisions == MAX_COLLISIONS)   // callers read the count and the first entries only
				return gNumCollisions;
		}
	}
	return gNumCollisions;
}

int TestPointAgainstObjects(const Point3D* point, uint32_t cType)
{
	return TestBoxAgainstObjects(point->y, point->y, point->x, point->x, point->z, point->z, cType);
}

bool TestBoxAgainstObject(float top, float bottom, float left, float right, float front, float back,
	ObjNode* theNode)
{
	if (!theNode || theNode->CollisionType == OBJNODE_DELETED_MARKER || !HasBoxes(theNode))
		return false;
	for (int i = 0; i < theNode->NumCollisionBoxes; i++) {
		if (!BoxOverlapsBounds(theNode->CollisionBoxes[i], top, bottom, left, right, front, back))
			continue;
		if (gNumCollisions < MAX_COLLISIONS)
			Append(theNode, i, 0);
		return true;
	}
	return false;
}

bool TestBoxAgainstPlayer(float top, float bottom, float left, float right, float front, float back)
{
	return TestBoxAgainstObject(top, bottom, left, right, front, back, gPlayerNode);
}

//============================================================================
// HandleTerrainCollision
//============================================================================
bool HandleTerrainCollision(Point3D* position, const Point3D* oldPosition, Vector3D* velocity,
	const Vector3D* incomingVelocity, float bottomDistance, float topDistance, float speed)
{
	enum { kNotPushed, kPushedUp, kPushedDown };

	const float floorY = TerrainHeightAt(position->x, position->z, TERRAIN_LAYER_FLOOR);
	const float ceilingY = gLevelHasCeiling
		? std::max(floorY, TerrainHeightAt(position->x, position->z, TERRAIN_LAYER_CEILING))
		: kNoCeilingHeight;

	int pushed = kNotPushed;
	for (bool first = true;; first = false) {
		const float headroom = ceilingY - (position->y + topDistance);
		const float depth = position->y - bottomDistance - floorY;

		if (depth <= 0) {
			if (headroom <= 0 || pushed == kPushedDown)
				break;   // stuck
			position->y = floorY + bottomDistance;
			if (position->y > oldPosition->y) {
				velocity->y = (position->y - oldPosition->y) / gFrameStep;
				*velocity = ScaledTo(*velocity, speed);
			}
			if (velocity->y < 0)
				velocity->y *= kBounceFactor;
			if (!(gLevelHasCeiling && first))
				return true;
			pushed = kPushedUp;
		} else {
			if (headroom > 0)
				return false;
			if (pushed == kPushedUp)
				break;   // stuck
			position->y += headroom;
			if (velocity->y > 0)
				velocity->y *= kBounceFactor;
			if (!first)
				return false;
			pushed = kPushedDown;
		}
	}

	// Squeezed between floor and ceiling: back to where it was, heading away from both surfaces.
	*position = *oldPosition;
	const Vector3D floorNormal = gLastTerrainNormal[TERRAIN_LAYER_FLOOR];
	const Vector3D ceilingNormal = gLastTerrainNormal[TERRAIN_LAYER_CEILING];
	Vector3D in, away, mixed;
	NormalizeVector3D(incomingVelocity->x, incomingVelocity->y, incomingVelocity->z, &in);
	NormalizeVector3D(floorNormal.x + ceilingNormal.x, floorNormal.y + ceilingNormal.y,
		floorNormal.z + ceilingNormal.z, &away);
	NormalizeVector3D(in.x + 2 * away.x, in.y + 2 * away.y, in.z + 2 * away.z, &mixed);
	*velocity = {mixed.x * speed, mixed.y * speed, mixed.z * speed};

	TerrainHeightAt(position->x, position->z, TERRAIN_LAYER_FLOOR);
	if (gLevelHasCeiling)
		TerrainHeightAt(position->x, position->z, TERRAIN_LAYER_CEILING);
	return true;
}
