// The worker bee of the hive: an upright bee that walks at the player with its stinger held under the
// abdomen. A bug standing in front of it within reach gets the stinger shot at it (and the bee dies doing
// it); a rolling ball close by gets stabbed, with a cool-down between stabs. The ball itself never hurts a
// worker; only what hurts enemies kills one. Workers come from map item 48 (on the bee hive level
// optionally gated by a detonator) and from spline item 48 (walking the spline until the player comes near).
//
// Invariants:
// - ChainedNode is the bee's stinger exactly while the bee holds it; the stinger's ChainOwner is the bee.
//   A shot stinger is a free projectile and is never placed on the bee again.
// - The stinger is only placed from a joint matrix after the bee's own transform was rebuilt this frame.
// - A shooting bee always ends in the dead animation; a dead or killed bee is COLLTYPE_SOLID.
#include "Enemies/Enemies.h"

#include "Audio/Sound.h"
#include "Items/Items.h"
#include "Items/Particles.h"
#include "Objects/Collision.h"
#include "Objects/ObjectNodes.h"
#include "Player/Player.h"
#include "QD3D/ModelGroups.h"
#include "QD3D/View.h"
#include "Skeleton/SkeletonAnim.h"
#include "System/Alerts.h"
#include "System/GameFlow.h"
#include "Terrain/Splines.h"
#include "Terrain/Terrain.h"
#include "Terrain/TerrainItems.h"
#include "Terrain/TerrainQueries.h"

#include <cmath>

namespace {

enum
{
	WORKER_ANIM_STAND = 0,
	WORKER_ANIM_WALK = 1,
	WORKER_ANIM_SHOOT = 2,
	WORKER_ANIM_DEAD = 3,
	WORKER_ANIM_STAB = 4,
	WORKER_NUM_ANIMS = 5,
};

// Slots.
constexpr int kShotHeading = 0;             // FloatVars: heading + π when the shot started
constexpr int kStabCoolDown = 1;            // FloatVars: seconds before the next stab
constexpr int kAnimEventFlag = 0;           // EventFlags: raised by the shooting and stabbing animations

constexpr float kScale = 1.5f;
constexpr float kHealth = 1.0f;
constexpr float kHeightAboveFloor = 152.0f;
constexpr int kBoxTop = 140, kBoxBottom = -152, kBoxSide = 100;
constexpr int kSplineBoxTop = 70, kSplineBoxSide = 70;
constexpr float kShadowSize = 8.0f;
constexpr float kTargetOffsetRange = 200.0f;
constexpr int kMaxWorkers = 3;              // map workers decline while more than this many exist
constexpr int kDetonatorGatedLevel = 5;
constexpr int kWorkersStayDeadExceptLevel = 6;

constexpr float kTurnRate = 2.4f;
constexpr float kWakeRange = 900.0f;
constexpr float kWalkSpeed = 600.0f;
constexpr float kWalkAnimRate = 2.4f;
constexpr float kShootRange = 300.0f;
constexpr float kShootAngle = 1.1f;
constexpr float kStabRange = 140.0f;
constexpr float kStabAngle = 1.4f;
constexpr float kStabCoolDownTime = 1.5f;
constexpr float kDeadFriction = 60.0f;
constexpr float kDeadFarDistance = 900.0f;
constexpr float kSplineSpeed = 100.0f;
constexpr float kLeaveSplineRange = 300.0f;

// The stinger model and how it sits on joint 1.
constexpr int kStingerModelType = 26;
constexpr float kStingerObjectScale = 0.9375f;
constexpr int kStingerJoint = 1;
constexpr float kStingerMountScale = 0.375f;
constexpr float kStingerMountTilt = 0.4f;
constexpr Point3D kStingerMountOffset = {0, -21, 57};

// The shot stinger.
constexpr float kShotSpeed = 1000.0f;
constexpr float kShotGravity = 300.0f;
constexpr float kShotDamage = 0.3f;
constexpr int kShotBoxTop = 40, kShotBoxBottom = -40, kShotBoxSide = 50;
constexpr float kRecoilSpeed = 800.0f;
constexpr float kRecoilUp = 300.0f;

// The stab.
constexpr int kStabJoint = 0;
constexpr Point3D kStabPoint = {0, 0, -100};
constexpr float kStabReach = 10.0f;
constexpr float kStabDamage = 0.4f;
constexpr float kStabHurtTime = 1.1f;

constexpr float kBallSoundSpeed = 500.0f;

float DistanceToPlayer(const Point3D& p)
{
	return QuickDistance2D(p.x, p.z, gPlayerPosition.x, gPlayerPosition.z);
}

float TurnToPlayer(ObjNode* bee)
{
	return TurnObjectTowardPoint(bee, &gCurrentPosition, gPlayerPosition.x, gPlayerPosition.z, kTurnRate, false);
}

bool PlayerIsStandingBug()
{
	if (!gPlayerIsBug || !gPlayerNode || !gPlayerNode->Skeleton)
		return false;
	const int anim = gPlayerNode->Skeleton->animNum;
	return anim == BUGANIM_STAND || anim == BUGANIM_WALK || anim == BUGANIM_KICK || anim == BUGANIM_LAND;
}

void Gravity()
{
	gCurrentVelocity.y -= ENEMY_GRAVITY * gFrameStep;
}

void GiveWorkerBeeStinger(ObjNode* bee)
{
	NewObjectParams& def = gNewObjectDefinition;
	def = NewObjectParams{};
	def.ModelGroup = MODEL_GROUP_LEVELSPECIFIC;
	def.ModelType = kStingerModelType;
	def.Coord = bee->Position;
	def.Flags = gDistanceFadeStatusBits;        // the bee's own status bits when it was made
	def.Slot = uint16_t(bee->SortKey + 1);
	def.MoveCall = nullptr;
	def.Rot = 0;
	def.Scale = kStingerObjectScale;
	ObjNode* stinger = MakeNewDisplayGroupObject(&def);
	GAME_ASSERT(stinger);
	bee->ChainedNode = stinger;
	stinger->ChainOwner = bee;
}

// Each frame while held: scale × (tilt about x, moved onto the mount) × joint 1's full matrix.
void UpdateWorkerBeeStinger(ObjNode* bee)
{
	ObjNode* stinger = bee->ChainedNode;
	if (!stinger)
		return;
	Matrix4x4 scale, mount, joint, scaledMount;
	Q3Matrix4x4_SetScale(&scale, kStingerMountScale, kStingerMountScale, kStingerMountScale);
	Q3Matrix4x4_SetRotate_X(&mount, kStingerMountTilt);
	mount.value[3][0] = kStingerMountOffset.x;
	mount.value[3][1] = kStingerMountOffset.y;
	mount.value[3][2] = kStingerMountOffset.z;
	FindJointFullMatrix(bee, kStingerJoint, &joint);
	MatrixMultiply(&scale, &mount, &scaledMount);
	MatrixMultiply(&scaledMount, &joint, &stinger->Transform);
	stinger->Position = {stinger->Transform.value[3][0], stinger->Transform.value[3][1],
		stinger->Transform.value[3][2]};
}

void FinishWorker(ObjNode* bee)
{
	bee->FloatVars[kStabCoolDown] -= gFrameStep;
	FinishEnemyMove(bee);
	UpdateWorkerBeeStinger(bee);
}

// In liquid a worker stops being an enemy but keeps moving. Returns true when it applied.
bool WaterRule(ObjNode* bee)
{
	if (!(bee->StatusBits & STATUS_BIT_HIDESHADOW))
		return false;
	EnemyLeaveSpline(bee, MoveWorkerBee);
	if (gLevelIndex != kWorkersStayDeadExceptLevel)
		bee->MapItem = nullptr;
	bee->CollisionType = COLLTYPE_SOLID;
	return true;
}

void Burst(const Point3D& where, int count, float speed, float size, float decay)
{
	const int32_t group = NewParticleGroup(PARTICLE_TYPE_PLAIN, PFLAG_BOUNCE, 500, 0, size, decay, 0, 7);
	if (group < 0)
		return;
	for (int i = 0; i < count; i++) {
		const Vector3D delta = {(RandomUnitFloat() - 0.5f) * 2 * speed, (RandomUnitFloat() - 0.5f) * 2 * speed,
			(RandomUnitFloat() - 0.5f) * 2 * speed};
		if (AddParticleToGroup(group, &where, &delta, 1.0f + RandomUnitFloat(), 1.0f))
			break;
	}
}

// A killed worker (or one that shot its stinger) is a solid body from now on; it keeps its map item on
// the queen's level only, where it comes back when the area scrolls in again.
void MakeWorkerBodySolid(ObjNode* bee)
{
	TerrainItemEntry* item = bee->MapItem;
	KillEnemyCommon(bee, MoveWorkerBee);
	if (gLevelIndex == kWorkersStayDeadExceptLevel)
		bee->MapItem = item;
}

// ---- Animation routines: each ends the frame itself (finished, or handled by a kill) ----

void WorkerStand(ObjNode* bee)
{
	TurnToPlayer(bee);
	if (DistanceToPlayer(gCurrentPosition) < kWakeRange)
		BlendToSkeletonAnim(bee->Skeleton, WORKER_ANIM_WALK, 8);
	Gravity();
	StepEnemyMotion();
	if (CollideEnemy(bee, ENEMY_MASK_NORMAL))
		return;
	WaterRule(bee);
	FinishWorker(bee);
}

void WorkerWalk(ObjNode* bee)
{
	const float remaining = std::fabs(TurnToPlayer(bee));
	const float heading = bee->Rotation.y;
	gCurrentVelocity.x = -std::sin(heading) * kWalkSpeed;
	gCurrentVelocity.z = -std::cos(heading) * kWalkSpeed;
	Gravity();
	StepEnemyMotion();
	bee->Skeleton->playRate = kWalkAnimRate;
	if (CollideEnemy(bee, ENEMY_MASK_NORMAL))
		return;
	if (!WaterRule(bee)) {
		const float distance = DistanceToPlayer(gCurrentPosition);
		if (PlayerIsStandingBug()) {
			if (remaining < kShootAngle && distance < kShootRange) {
				BlendToSkeletonAnim(bee->Skeleton, WORKER_ANIM_SHOOT, 2);
				bee->EventFlags[kAnimEventFlag] = 0;
				bee->FloatVars[kShotHeading] = heading + PI;
				gCurrentVelocity.x = gCurrentVelocity.z = 0;
			}
		} else if (!gPlayerIsBug && bee->FloatVars[kStabCoolDown] <= 0 && remaining < kStabAngle
			&& distance < kStabRange) {
			BlendToSkeletonAnim(bee->Skeleton, WORKER_ANIM_STAB, 5);
			gCurrentVelocity.x = gCurrentVelocity.z = 0;
			bee->EventFlags[kAnimEventFlag] = 0;
		}
	}
	FinishWorker(bee);
}

// The held stinger leaves as a projectile along the bee's heading.
void ShootStinger(ObjNode* bee)
{
	ObjNode* stinger = bee->ChainedNode;
	bee->ChainedNode = nullptr;
	stinger->ChainOwner = nullptr;
	RelinkObject(stinger);
	const float heading = bee->Rotation.y;
	stinger->MoveFunc = MoveStinger;
	stinger->Position = {stinger->Transform.value[3][0], stinger->Transform.value[3][1],
		stinger->Transform.value[3][2]};
	stinger->Velocity = {-std::sin(heading) * kShotSpeed, 0, -std::cos(heading) * kShotSpeed};
	stinger->CollisionType = COLLTYPE_HURTSPLAYER;
	stinger->CollisionSides = SIDE_TOUCH;
	stinger->Damage = kShotDamage;
	stinger->Rotation = {0, heading + PI, 0};
	SetObjectBoxExtents(stinger, kShotBoxTop, kShotBoxBottom, -kShotBoxSide, kShotBoxSide, kShotBoxSide,
		-kShotBoxSide);
	RebuildObjectTransform(stinger);
	CalcObjectBoxFromNode(stinger);
	SaveOldCollisionBoxes(stinger);
	Burst(stinger->Position, 15, 200, 15, 1.3f);
	PlayEffect3D(EFFECT_STINGERSHOOT, &stinger->Position);
}

void WorkerShoot(ObjNode* bee)
{
	TurnToPlayer(bee);
	Gravity();
	StepEnemyMotion();
	if (CollideEnemy(bee, ENEMY_MASK_NORMAL))
		return;
	if (bee->EventFlags[kAnimEventFlag]) {
		bee->EventFlags[kAnimEventFlag] = 0;
		if (bee->ChainedNode)
			ShootStinger(bee);
		// The recoil throws it backwards: a bee dies when it shoots.
		const float heading = bee->Rotation.y;
		gCurrentVelocity = {std::sin(heading) * kRecoilSpeed, kRecoilUp, std::cos(heading) * kRecoilSpeed};
		BlendToSkeletonAnim(bee->Skeleton, WORKER_ANIM_DEAD, 3);
		MakeWorkerBodySolid(bee);
	}
	FinishWorker(bee);
}

void WorkerStab(ObjNode* bee)
{
	Gravity();
	StepEnemyMotion();
	if (CollideEnemy(bee, ENEMY_MASK_NORMAL))
		return;
	if (bee->EventFlags[kAnimEventFlag]) {
		Point3D tip;
		GetPointOnJoint(bee, kStabJoint, &kStabPoint, &tip);
		if (TestBoxAgainstObjects(tip.y + kStabReach, tip.y - kStabReach, tip.x - kStabReach, tip.x + kStabReach,
				tip.z + kStabReach, tip.z - kStabReach, COLLTYPE_PLAYER) > 0)
			HurtPlayer(bee, kStabDamage, false, false, true, kStabHurtTime);
	}
	if (bee->Skeleton->stopped) {
		BlendToSkeletonAnim(bee->Skeleton, WORKER_ANIM_STAND, 6);
		bee->FloatVars[kStabCoolDown] = kStabCoolDownTime;
	}
	FinishWorker(bee);
}

void WorkerDead(ObjNode* bee)
{
	const bool far = DistanceToPlayer(bee->Position) > kDeadFarDistance;
	if (ItemLeftActiveArea(bee) || ((bee->StatusBits & STATUS_BIT_CULLED) && far)) {
		DeleteEnemy(bee);
		return;
	}
	if (bee->StatusBits & STATUS_BIT_GROUNDED)
		ApplyEnemyFrictionXZ(kDeadFriction);
	Gravity();
	StepEnemyMotion();
	if (CollideEnemy(bee, ENEMY_MASK_DEAD_BODY))
		return;
	FinishWorker(bee);
}

using WorkerAnimRoutine = void (*)(ObjNode* bee);
constexpr WorkerAnimRoutine kAnimRoutines[WORKER_NUM_ANIMS] = {
	WorkerStand,   // 0
	WorkerWalk,    // 1
	WorkerShoot,   // 2
	WorkerDead,    // 3
	WorkerStab,    // 4
};

ObjNode* MakeWorkerBee(float x, float z)
{
	ObjNode* bee = MakeEnemySkeleton(SKELETON_TYPE_WORKERBEE, x, z, kScale);
	bee->Position.y += kHeightAboveFloor;
	bee->MoveFunc = MoveWorkerBee;
	bee->Variant = ENEMY_KIND_WORKERBEE;
	bee->Health = kHealth;
	bee->Damage = 0;
	bee->CollisionType |= COLLTYPE_KICKABLE | COLLTYPE_JUMPTARGET;
	SetObjectBoxExtents(bee, kBoxTop, kBoxBottom, -kBoxSide, kBoxSide, kBoxSide, -kBoxSide);
	RandomizeTargetOffset(bee, kTargetOffsetRange);
	RebuildObjectTransform(bee);
	GiveWorkerBeeStinger(bee);
	UpdateWorkerBeeStinger(bee);
	AttachShadowToObject(bee, kShadowSize, kShadowSize, false);
	return bee;
}

} // namespace

//============================================================================
// Creation
//============================================================================

bool AddWorkerBee(TerrainItemEntry* item, int x, int z)
{
	if (gEnemyCount > MAX_ENEMIES_FOR_MAP_ADD || gEnemyCountByKind[ENEMY_KIND_WORKERBEE] > kMaxWorkers)
		return false;
	if (gLevelIndex == kDetonatorGatedLevel && (item->parm[3] & 1) && !DetonatorFired(item->parm[0]))
		return false;
	ObjNode* bee = MakeWorkerBee(float(x), float(z));
	bee->MapItem = item;
	CountEnemy(ENEMY_KIND_WORKERBEE);
	return true;
}

bool PrimeWorkerBeeOnSpline(int splineIndex, SplineItemEntry* item)
{
	GAME_ASSERT(gSplineTable && splineIndex >= 0 && splineIndex < gSplineCount);
	float x, z;
	GetCoordOnSpline(&(*gSplineTable)[splineIndex], item->placement, &x, &z);

	ObjNode* bee = MakeWorkerBee(x, z);
	bee->MoveFunc = nullptr;                    // MoveWorkerBee once it leaves the spline
	SetObjectBoxExtents(bee, kSplineBoxTop, kBoxBottom, -kSplineBoxSide, kSplineBoxSide, kSplineBoxSide,
		-kSplineBoxSide);
	bee->SplineItem = item;
	bee->SplineIndex = uint8_t(splineIndex);
	bee->SplinePos = item->placement;
	SetSkeletonAnim(bee->Skeleton, WORKER_ANIM_WALK);
	bee->SplineMoveFunc = MoveWorkerBeeOnSpline;

	AddToSplineObjectList(bee);
	UnlinkObject(bee->Shadow);
	UnlinkObject(bee->ChainedNode);
	UnlinkObject(bee);
	return true;
}

//============================================================================
// Moving
//============================================================================

void MoveWorkerBee(ObjNode* node)
{
	if (ItemLeftActiveArea(node)) {
		DeleteEnemy(node);
		return;
	}
	FetchObjectMotion(node);
	const int anim = node->Skeleton->animNum;
	if (anim < WORKER_NUM_ANIMS)
		kAnimRoutines[anim](node);
	else
		FinishWorker(node);
}

void MoveWorkerBeeOnSpline(ObjNode* node)
{
	if (!SplineObjectInView(node))
		return;
	const Point3D old = node->Position;
	AdvanceOnSpline(node, kSplineSpeed);
	float x, z;
	SplineObjectCoord(node, &x, &z);
	node->Rotation.y = YAngleTowardPoint(node->Rotation.y, old.x, old.z, x, z);
	node->Position = {x, TerrainHeightAt(x, z, TERRAIN_LAYER_FLOOR) + kHeightAboveFloor, z};
	RebuildObjectTransform(node);
	CalcObjectBoxFromNode(node);
	UpdateObjectShadow(node);
	UpdateWorkerBeeStinger(node);

	if (DistanceToPlayer(node->Position) < kLeaveSplineRange) {
		BlendToSkeletonAnim(node->Skeleton, WORKER_ANIM_WALK, 8);
		EnemyLeaveSpline(node, MoveWorkerBee);
	}
}

void MoveStinger(ObjNode* node)
{
	if (ItemLeftActiveArea(node)) {
		DeleteObject(node);
		return;
	}
	const float dt = gFrameStep;
	node->OldPosition = node->Position;
	node->Velocity.y -= kShotGravity * dt;
	node->Position.x += node->Velocity.x * dt;
	node->Position.y += node->Velocity.y * dt;
	node->Position.z += node->Velocity.z * dt;
	const Point3D& p = node->Position;
	if (p.y < TerrainHeightAt(p.x, p.z, TERRAIN_LAYER_FLOOR)
		|| (gLevelHasCeiling && p.y > TerrainHeightAt(p.x, p.z, TERRAIN_LAYER_CEILING))) {
		DeleteObject(node);
		return;
	}
	SaveOldCollisionBoxes(node);
	RebuildObjectTransform(node);
	CalcObjectBoxFromNode(node);
}

//============================================================================
// Hits and death
//============================================================================

bool BallHitWorkerBee(ObjNode* player, ObjNode* bee)
{
	bee->FloatVars[kStabCoolDown] = 0;
	if (player->Speed > kBallSoundSpeed)
		PlayEffect3DWithParms(EFFECT_POUND, &bee->Position, 62, 2);
	return false;
}

bool KillWorkerBee(ObjNode* bee)
{
	if (bee->CollisionType != COLLTYPE_SOLID)
		MakeWorkerBodySolid(bee);
	return false;
}
