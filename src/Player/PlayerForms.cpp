// The player's two forms and the switch between them. A switch always makes a new node and deletes the
// old one, carrying over the state that must survive it (damage, hurt time, motion, the old collision box
// so that side detection goes on smoothly, the shadow when becoming the ball).
//
// The ball is not a model of its own: it is the bug's skinned meshes frozen in the curled pose, moved
// into the ball's local space, with their ownership handed from the bug to the ball.
#include "Player/Player.h"

#include "Objects/Collision.h"
#include "Objects/ObjectNodes.h"
#include "Player/PlayerInternal.h"
#include "QD3D/TriMesh.h"
#include "Skeleton/SkeletonAnim.h"
#include "Skeleton/SkeletonDef.h"
#include "System/Alerts.h"
#include "Screens/Infobar.h"
#include "System/Trace.h"
#include "QD3D/MeshEffects.h"
#include "QD3D/ModelGroups.h"
#include "QD3D/Renderer.h"
#include "QD3D/View.h"
#include "System/DebugOverlay.h"

namespace {

// Fatal assertion naming the routine the way the game reports broken invariants.
#define PLAYER_ASSERT(routine, condition, text)                                                      \
	do {                                                                                             \
		if (!(condition))                                                                            \
			ShowFatalAlert("Assertion failed! %s:%d: %s", routine, __LINE__, text);                 \
	} while (0)

constexpr float kBoxHalfWidth = 42;
constexpr float kBugBoxTop = 180, kBugBoxBottom = 0;
constexpr float kBallBoxTop = 45, kBallBoxBottom = -50;
constexpr float kBugShadowScale = 4;

void SetPlayerCollision(ObjNode* node, float top, float bottom)
{
	node->CullSphere[3] = PLAYER_CULL_RADIUS;
	node->CollisionType = PLAYER_COLLTYPE;
	node->CollisionSides = SIDE_TOUCH;
	SetObjectBoxExtents(node, top, bottom, -kBoxHalfWidth, kBoxHalfWidth, kBoxHalfWidth, -kBoxHalfWidth);
}

}  // namespace

void Player_TraceMorph()
{
	Trace_Printf(kTrace_Events, "EVENT morph form=%s", gPlayerIsBug ? "bug" : "ball");
}

//---------------------------------------------------------------------------------------------
// InitPlayer_Bug: makes the bug, replacing oldObj (the ball, or null at the level start).
//---------------------------------------------------------------------------------------------
ObjNode* InitPlayer_Bug(ObjNode* oldObj, const Point3D* where, float rotY, int animNum)
{
	NewObjectParams& def = gNewObjectDefinition;
	def = NewObjectParams{};
	def.ModelType = SKELETON_TYPE_DOODLEBUG;
	def.StartAnim = uint8_t(animNum);
	def.Coord = *where;
	if (oldObj)
		def.Coord.y -= PLAYER_BALL_LIFT;             // the ball's origin sits above the bug's feet
	def.Slot = PLAYER_SLOT;
	def.MoveCall = Player_BugMoveRoutine();
	def.Rot = oldObj ? oldObj->Rotation.y : rotY;
	def.Flags = STATUS_BIT_NEVERCULL;
	def.Scale = PLAYER_BUG_SCALE;
	ObjNode* newObj = MakeNewSkeletonObject(&def);
	PLAYER_ASSERT("InitPlayer_Bug", newObj, "newObj");

	SetPlayerCollision(newObj, kBugBoxTop, kBugBoxBottom);

	if (oldObj)
	{
		newObj->Damage = oldObj->Damage;
		PlayerHurtTimer(newObj) = PlayerHurtTimer(oldObj);
		newObj->Velocity = oldObj->Velocity;
		newObj->Speed = oldObj->Speed;
		newObj->OldPosition = oldObj->OldPosition;
		newObj->Rotation.x = newObj->Rotation.z = 0;
		PLAYER_ASSERT("InitPlayer_Bug", newObj->NumCollisionBoxes > 0, "newObj->NumCollisionBoxes > 0");
		PLAYER_ASSERT("InitPlayer_Bug", oldObj->NumCollisionBoxes > 0, "oldObj->NumCollisionBoxes > 0");
		newObj->OldCollisionBoxes[0] = oldObj->OldCollisionBoxes[0];
		DeleteObject(oldObj);
	}

	AttachShadowToObject(newObj, kBugShadowScale, kBugShadowScale, true);
	gInfobarUpdateBits |= INFOBAR_UPDATE_FORM;

	gPlayerNode = newObj;
	gPlayerIsBug = true;
	gMaxPlayerSpeed = PLAYER_BUG_MAX_SPEED;
	Player_ForgetJointTargetAndBoost();
	if (oldObj)
		Player_TraceMorph();
	return newObj;
}

//---------------------------------------------------------------------------------------------
// InitPlayer_Ball: the curled bug becomes the ball.
//---------------------------------------------------------------------------------------------
ObjNode* InitPlayer_Ball(ObjNode* oldObj, const Point3D* where)
{
	PLAYER_ASSERT("InitPlayer_Ball", gPlayerIsBug, "To become ball, player must be bug");
	PLAYER_ASSERT("InitPlayer_Ball", oldObj, "oldObj");

	gPendingKnockback = false;

	// Skin the curled pose without the heading, so that the ball can carry the heading itself.
	const float rotY = oldObj->Rotation.y;
	oldObj->Rotation.y = 0;
	RebuildObjectTransform(oldObj);
	if (oldObj->Skeleton)
	{
		Skeleton_UpdateJoints(oldObj->Skeleton);
		UpdateSkinnedGeometry(oldObj);
	}

	NewObjectParams& def = gNewObjectDefinition;
	def = NewObjectParams{};
	def.Category = DISPLAY_GROUP_GENRE;
	def.ModelGroup = 0;
	def.ModelType = 0;
	def.Coord = {where->x, where->y + PLAYER_BALL_LIFT, where->z};
	def.Rot = rotY;
	def.Slot = PLAYER_SLOT;
	def.MoveCall = Player_BallMoveRoutine();
	def.Scale = 1;
	def.Flags = STATUS_BIT_NEVERCULL;
	ObjNode* newObj = MakeNewObject(&def);
	PLAYER_ASSERT("InitPlayer_Ball", newObj, "newObj");
	CreateBaseGroup(newObj);

	// The skinned meshes are in world space around the bug: move them to the ball's origin.
	if (oldObj->Skeleton)
		UpdateSkinnedGeometry(oldObj);
	const Point3D shift = {-oldObj->Position.x, -oldObj->Position.y - PLAYER_BALL_LIFT, -oldObj->Position.z};
	for (int m = 0; m < oldObj->NumMeshes; m++)
	{
		TriMeshData* mesh = oldObj->Meshes[m];
		for (int p = 0; p < mesh->numPoints; p++)
		{
			mesh->points[p].x += shift.x;
			mesh->points[p].y += shift.y;
			mesh->points[p].z += shift.z;
		}
		TriMesh_CalcBounds(mesh);
	}
	AttachGeometryToDisplayGroupObject(newObj, oldObj->NumMeshes, oldObj->Meshes, 0);
	PLAYER_ASSERT("InitPlayer_Ball", newObj->NumMeshes == oldObj->NumMeshes, "newObj->NumMeshes == oldObj->NumMeshes");
	for (int m = 0; m < newObj->NumMeshes; m++)
	{
		newObj->OwnsMesh[m] = oldObj->OwnsMesh[m];
		newObj->OwnsMeshTexture[m] = oldObj->OwnsMeshTexture[m];
		oldObj->OwnsMesh[m] = 0;
		oldObj->OwnsMeshTexture[m] = 0;
	}

	SetPlayerCollision(newObj, kBallBoxTop, kBallBoxBottom);

	newObj->Shadow = oldObj->Shadow;
	oldObj->Shadow = nullptr;
	UpdateObjectShadow(newObj);

	newObj->Damage = oldObj->Damage;
	PlayerHurtTimer(newObj) = PlayerHurtTimer(oldObj);
	newObj->Velocity = oldObj->Velocity;
	newObj->OldPosition = oldObj->OldPosition;
	newObj->Rotation.x = newObj->Rotation.z = 0;
	PLAYER_ASSERT("InitPlayer_Ball", newObj->NumCollisionBoxes > 0, "newObj->NumCollisionBoxes > 0");
	newObj->OldCollisionBoxes[0] = oldObj->OldCollisionBoxes[0];
	DeleteObject(oldObj);                            // frees its skeleton; its meshes now belong to the ball

	gInfobarUpdateBits |= INFOBAR_UPDATE_FORM;
	gPlayerNode = newObj;
	gPlayerIsBug = false;
	gBallBoostTimer = 0;
	gMaxPlayerSpeed = PLAYER_BALL_MAX_SPEED;
	Player_TraceMorph();
	return newObj;
}
