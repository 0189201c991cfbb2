// Collision detection and response: box-against-box tests of a mover's first box against the object
// list, the push-out of HandleCollisions, trigger dispatch, the simple overlap tests and the body-against-
// terrain response.
//
// Invariants:
// - 0 ≤ gNumCollisions ≤ MAX_COLLISIONS; entries [0, gNumCollisions) are valid until the next call that
//   resets the list (HandleCollisions, TestBoxAgainstObjects, TestPointAgainstObjects). Nobody may keep
//   the list across a frame: every mover and the camera reuse it.
// - Every entry's objectPtr was a candidate when it was recorded; a trigger routine may delete it later
//   in the same call, so readers skip entries whose object carries the deleted marker.
#pragma once

#include <cstdint>

#include "Objects/ObjNode.h"

// ---- Side bits: faces of an object's box, and the mover's sides that hit something ----
constexpr uint32_t SIDE_TOP = 0x1;      // top face / the mover's top hit (pushed down)
constexpr uint32_t SIDE_BOTTOM = 0x2;   // bottom face / the mover landed (pushed up)
constexpr uint32_t SIDE_LEFT = 0x4;     // min-x face / the mover's left side hit (pushed +x)
constexpr uint32_t SIDE_RIGHT = 0x8;    // max-x face / the mover's right side hit (pushed −x)
constexpr uint32_t SIDE_FRONT = 0x10;   // max-z face / the mover's front hit (pushed −z)
constexpr uint32_t SIDE_BACK = 0x20;    // min-z face / the mover's back hit (pushed +z)
constexpr uint32_t SIDE_TOUCH = 0x40;   // record any overlap, without faces or pushing
constexpr uint32_t SIDE_ALL = 0x3F;

// ---- Collision types: what a node is to the movers that test against it ----
constexpr uint32_t COLLTYPE_PLAYER = 0x1;
constexpr uint32_t COLLTYPE_ENEMY = 0x2;
constexpr uint32_t COLLTYPE_SLOWING = 0x4;
constexpr uint32_t COLLTYPE_TRIGGER = 0x8;            // DispatchTrigger decides whether it blocks
constexpr uint32_t COLLTYPE_SOLID = 0x10;
constexpr uint32_t COLLTYPE_SHADOWREST = 0x20;        // shadows rest on its top
constexpr uint32_t COLLTYPE_PLATFORM = 0x40;
constexpr uint32_t COLLTYPE_HURTSPLAYER = 0x80;
constexpr uint32_t COLLTYPE_HURTSENEMY = 0x100;
constexpr uint32_t COLLTYPE_PLAYERONLY = 0x200;       // its trigger fires for the player only; blocks others
constexpr uint32_t COLLTYPE_CONTACTHARM = 0x400;
constexpr uint32_t COLLTYPE_KICKABLE = 0x800;
constexpr uint32_t COLLTYPE_JUMPTARGET = 0x1000;
constexpr uint32_t COLLTYPE_LIQUID = 0x2000;
constexpr uint32_t COLLTYPE_STOMPABLE = 0x4000;
constexpr uint32_t COLLTYPE_CAMERABLOCK = 0x8000;
constexpr uint32_t COLLTYPE_DRAINSBALLTIME = 0x10000;
constexpr uint32_t COLLTYPE_NOKNOCKBACK = 0x20000;
constexpr uint32_t COLLTYPE_IMPASSABLE = 0x40000;     // recorded without a crossed face; its push wins
constexpr uint32_t COLLTYPE_NOSNAPBACK = 0x80000;
constexpr uint32_t COLLTYPE_PULLJUMPER = 0x100000;

// ---- The collision list ----
constexpr int MAX_COLLISIONS = 60;

struct CollisionRec
{
	uint8_t baseBox;      // the mover's box (always 0)
	uint8_t targetBox;    // index into objectPtr->CollisionBoxes
	uint16_t sides;       // SIDE_* of the mover that hit; 0 for touch, impassable-only and simple tests
	ObjNode* objectPtr;
};

extern CollisionRec gCollisionList[MAX_COLLISIONS];
extern int gNumCollisions;
extern uint8_t gCollisionSideMask;   // OR of the sides recorded since HandleCollisions last cleared it

// Appends to the list, from entry `startNumCollisions` on, every box of every candidate object that the
// mover's first box overlaps and whose crossed face (judged from old and new boxes and the relative
// motion) is solid. More than MAX_COLLISIONS entries is a fatal assertion.
void CollisionDetect(ObjNode* baseNode, uint32_t checkType, int startNumCollisions);

// Pushes gCurrentPosition out of the blocking objects and zeroes gCurrentVelocity along the blocked axes,
// in up to three passes; sets STATUS_BIT_GROUNDED on landing. Returns the sides handled in the last pass.
uint32_t HandleCollisions(ObjNode* theNode, uint32_t cType);

// Whether the trigger blocks the mover like a solid; runs the trigger's routine when the face it was hit
// on is one of its TriggerFaces. A routine may run several times for one mover in one frame.
bool DispatchTrigger(ObjNode* theNode, ObjNode* whoNode, uint32_t sideBits);

// Resets the list and records every candidate box overlapping the box (bounds inclusive); returns the
// count. The scan stops once the list is full.
int TestBoxAgainstObjects(float top, float bottom, float left, float right, float front, float back,
	uint32_t cType);
// Resets the list and records every candidate box that contains the point (bounds inclusive).
int TestPointAgainstObjects(const Point3D* point, uint32_t cType);
// Whether one of the object's boxes overlaps the box; the first such box is appended to the list when
// there is room (earlier entries are kept).
bool TestBoxAgainstObject(float top, float bottom, float left, float right, float front, float back,
	ObjNode* theNode);
// TestBoxAgainstObject against the player object; false while there is none.
bool TestBoxAgainstPlayer(float top, float bottom, float left, float right, float front, float back);

// Keeps a body between the terrain floor and ceiling: lifts it out of the floor (bending the velocity up
// along the slope, bouncing a downward one), presses it under the ceiling, and when it is squeezed
// between both puts it back at oldPosition with its velocity turned away from the two surfaces.
// Returns true when the floor was hit or the body was stuck.
bool HandleTerrainCollision(Point3D* position, const Point3D* oldPosition, Vector3D* velocity,
	const Vector3D* incomingVelocity, float bottomDistance, float topDistance, float speed);
