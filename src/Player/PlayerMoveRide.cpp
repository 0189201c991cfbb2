// The bug's behaviours while another creature holds it: riding the water bug or the dragonfly, hanging
// from a joint, carried, being eaten. Each places the bug on the creature's joint by a transform of its
// own, so these behaviours do not rebuild the bug's transform from its position.
//
// Invariants:
// - A creature pointer that is null or marks a deleted node means the creature is gone: the bug lets go
//   (falls, jumps off, or dies when it was being eaten).
#include "Player/PlayerMove.h"
#include "Player/PlayerMoveBehaviours.h"

#include "Input/Input.h"
#include "Objects/Collision.h"
#include "Objects/ObjectNodes.h"
#include "Player/Player.h"
#include "QD3D/View.h"
#include "Skeleton/SkeletonAnim.h"
#include "System/Alerts.h"
#include "System/GameFlow.h"
#include "System/Trace.h"

namespace {

constexpr float kPlayerScale = 1.7f;                  // the bug's scale, kept while placed on a creature
constexpr float kDismountJumpSpeed = 2000.0f;
constexpr float kLetGoSpeed = 3000.0f;                // swinging off a joint
constexpr float kLetGoRise = 200.0f;
constexpr float kHangTurnPerSteer = 0.008f;
constexpr float kCarriedBelow = 180.0f;

constexpr int kWaterBugJoint = 0;
constexpr Vector3D kWaterBugSeat = {0, 30, 40};
constexpr int kWaterBugDriftState = 1;
constexpr int kWaterBugDriftAnim = 4;
constexpr int kDragonFlyJoint = 3;
constexpr Vector3D kDragonFlySeat = {0, 8, 55};

// Who eats the player, per level kind.
struct Eater
{
	ObjNode** holder;
	int joint;
	float offsetY, offsetZ;
};

bool IsGone(const ObjNode* node)
{
	return !node || node->CollisionType == OBJNODE_DELETED_MARKER;
}

// translation(offset) × scale(1.7 / creature's scale) × the creature's joint matrix.
void SeatTransform(ObjNode* creature, int joint, const Vector3D& offset, Matrix4x4* out)
{
	Matrix4x4 t, s, ts, j;
	Q3Matrix4x4_SetTranslate(&t, offset.x, offset.y, offset.z);
	const float k = kPlayerScale / creature->Scale.x;
	Q3Matrix4x4_SetScale(&s, k, k, k);
	MatrixMultiply(&t, &s, &ts);
	FindJointFullMatrix(creature, joint, &j);
	MatrixMultiply(&ts, &j, out);
}

Point3D TransformOrigin(const Matrix4x4& m)
{
	return {m.value[3][0], m.value[3][1], m.value[3][2]};
}

void HideShadow(ObjNode* theNode)
{
	if (theNode->Shadow)
		theNode->Shadow->StatusBits |= STATUS_BIT_HIDDEN;
}

void PlaceAt(ObjNode* theNode, const Point3D& where)
{
	gCurrentPosition = where;
	gPlayerPosition = where;
	theNode->Position = where;
}

void UpdateBox(ObjNode* theNode)
{
	if (theNode->CollisionBoxes && theNode->NumCollisionBoxes == 1)
		CalcObjectBoxFromNode(theNode);
}

} // namespace

//============================================================================
// Riding
//============================================================================

void MoveBug_RideWaterBug(ObjNode* theNode)
{
	gPlayerCanControl = false;
	ObjNode* waterBug = IsGone(gRiddenWaterBug) ? nullptr : gRiddenWaterBug;

	if (!waterBug) {
		// The water bug went away under the rider.
		gRiddenWaterBug = nullptr;
		gCurrentVelocity = {0, 0, 0};
		BlendToSkeletonAnim(theNode->Skeleton, BUGANIM_FALL, 5);
		MoveBug_Fall(theNode);
		return;
	}

	if (GetNewKeyState(kKey_Jump)) {
		// Jump off: the water bug drifts on alone; the bug keeps its speed over the water.
		waterBug->State = kWaterBugDriftState;
		if (waterBug->Skeleton)
			BlendToSkeletonAnim(waterBug->Skeleton, kWaterBugDriftAnim, 5);
		gRiddenWaterBug = nullptr;
		Trace_Printf(kTrace_Events, "EVENT ride action=dismount creature=waterbug");
		BlendToSkeletonAnim(theNode->Skeleton, BUGANIM_JUMP, 9);
		gCurrentVelocity = {waterBug->Velocity.x, kDismountJumpSpeed, waterBug->Velocity.z};
		Trace_Printf(kTrace_Events, "EVENT jump");
		MoveBug_Jump(theNode);
		return;
	}

	if (gPlayerMoveHooks.updateRiddenWaterBug)
		gPlayerMoveHooks.updateRiddenWaterBug(waterBug, theNode);
	if (IsGone(waterBug))
		return;
	SeatTransform(waterBug, kWaterBugJoint, kWaterBugSeat, &theNode->Transform);
	PlaceAt(theNode, TransformOrigin(theNode->Transform));
	UpdateBox(theNode);
	HideShadow(theNode);
}

void MoveBug_RideDragonFly(ObjNode* theNode)
{
	gPlayerCanControl = false;
	ObjNode* dragonFly = IsGone(gRiddenDragonFly) ? nullptr : gRiddenDragonFly;

	bool leave = !dragonFly || GetNewKeyState(kKey_Jump);
	if (!leave) {
		if (gPlayerMoveHooks.updateRiddenDragonFly)
			gPlayerMoveHooks.updateRiddenDragonFly(dragonFly, theNode);
		if (!IsGone(dragonFly)) {
			SeatTransform(dragonFly, kDragonFlyJoint, kDragonFlySeat, &theNode->Transform);
			PlaceAt(theNode, TransformOrigin(theNode->Transform));
			gCurrentVelocity = {gCurrentPosition.x - theNode->OldPosition.x,
				gCurrentPosition.y - theNode->OldPosition.y, gCurrentPosition.z - theNode->OldPosition.z};
			DoPlayerObjectCollisions();
			if (LastPlayerCollisionCount() == 0) {
				theNode->Velocity = gCurrentVelocity;
				UpdateBox(theNode);
				HideShadow(theNode);
				return;
			}
		}
		leave = true;
	}

	// Jumped off, or flew into something: the dragonfly flies on alone.
	if (!gPlayerIsDead)
		BlendToSkeletonAnim(theNode->Skeleton, BUGANIM_JUMP, 9);
	if (dragonFly && gPlayerMoveHooks.dismountDragonFly)
		gPlayerMoveHooks.dismountDragonFly();
	gRiddenDragonFly = nullptr;
	gCurrentVelocity = {0, kDismountJumpSpeed, 0};
	MoveBug_Jump(theNode);
}

//============================================================================
// Hanging and carried
//============================================================================

void MoveBug_GrabJoint(ObjNode* theNode)
{
	gPlayerCanControl = false;
	ObjNode* target = IsGone(gJointTarget) ? nullptr : gJointTarget;

	if (!target || GetNewKeyState(kKey_Jump)) {
		// Let go, flying on in the direction of the swing.
		if (!target)
			gJointTarget = nullptr;
		Vector3D u;
		NormalizeVector3D(gCurrentVelocity.x, gCurrentVelocity.y, gCurrentVelocity.z, &u);
		gCurrentVelocity = {u.x * kLetGoSpeed, kLetGoRise, u.z * kLetGoSpeed};
		BlendToSkeletonAnim(theNode->Skeleton, BUGANIM_FALL, 9);
		MoveBug_Fall(theNode);
		return;
	}

	theNode->Rotation.y += GetSteeringInput().x * kHangTurnPerSteer;

	Matrix4x4 t, r, s, tr, trs, j;
	Q3Matrix4x4_SetTranslate(&t, gJointTargetOffset.x, gJointTargetOffset.y, gJointTargetOffset.z);
	Q3Matrix4x4_SetRotate_Y(&r, theNode->Rotation.y);
	const float k = kPlayerScale / target->Scale.x;
	Q3Matrix4x4_SetScale(&s, k, k, k);
	MatrixMultiply(&t, &r, &tr);
	MatrixMultiply(&tr, &s, &trs);
	FindJointFullMatrix(target, gJointTargetJoint, &j);
	MatrixMultiply(&trs, &j, &theNode->Transform);

	Point3D hold;
	GetPointOnJoint(target, gJointTargetJoint, &gJointTargetOffset, &hold);
	PlaceAt(theNode, hold);
	gCurrentVelocity = {(hold.x - theNode->OldPosition.x) * gFrameRate, (hold.y - theNode->OldPosition.y) * gFrameRate,
		(hold.z - theNode->OldPosition.z) * gFrameRate};
	theNode->Velocity = gCurrentVelocity;
	UpdateBox(theNode);
	UpdateInvincibility();
}

void MoveBug_Carried(ObjNode* theNode)
{
	gPlayerCanControl = false;
	if (IsGone(gCarrier)) {
		gCarrier = nullptr;
		gCurrentVelocity = {0, 0, 0};
		BlendToSkeletonAnim(theNode->Skeleton, BUGANIM_FALL, 5);
		MoveBug_Fall(theNode);
		return;
	}

	gCurrentPosition = {gCarrier->Position.x, gCarrier->Position.y - kCarriedBelow, gCarrier->Position.z};
	theNode->Rotation.y = gCarrier->Rotation.y;
	gPlayerPosition = gCurrentPosition;
	CommitObjectMotion(theNode);
	UpdatePlayerObject(theNode);
	UpdateInvincibility();
}

//============================================================================
// Being eaten
//============================================================================

void MovePlayerBug_BeingEaten(ObjNode* theNode)
{
	gPlayerCanControl = false;
	if (theNode->Skeleton->animNum != BUGANIM_BEINGEATEN)
		BlendToSkeletonAnim(theNode->Skeleton, BUGANIM_BEINGEATEN, 7);

	Eater eater;
	if (gLevelKind == LEVEL_KIND_POND)
		eater = {&gEatingFish, 4, -17, -40};
	else if (gLevelKind == LEVEL_KIND_FOREST)
		eater = {&gCarryingBat, 1, -8, -20};
	else
		ShowFatalAlert("MovePlayerBug_BeingEaten: how did we get here?");

	ObjNode* who = *eater.holder;
	if (IsGone(who)) {
		StartPlayerDeath(false);
		return;
	}

	const Vector3D offset = {0, eater.offsetY * who->Scale.y, eater.offsetZ * who->Scale.z};
	SeatTransform(who, eater.joint, offset, &theNode->Transform);
	if (gLevelKind == LEVEL_KIND_FOREST) {
		PlaceAt(theNode, TransformOrigin(theNode->Transform));
		UpdateBox(theNode);
	}
}
