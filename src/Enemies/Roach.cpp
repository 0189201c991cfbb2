// The roach: a big crawler that walks up to the player and trails clouds of stink gas. Touching the roach
// hurts without knock-back; its gas drains the ball's time and, once a cloud has aged a little, bursts
// into fire when a fire particle touches it. The ball or a kick knocks the roach over; liquid kills it.
// Map roaches come from item 53; spline roaches (spline item 53) walk their spline harmlessly, trailing
// gas, until something knocks them off it.
//
// Invariants:
// - A map roach is counted as ENEMY_KIND_ROACH until DeleteEnemy; a spline roach once it leaves its spline.
// - gRoachGasFireGroup is −1 or the id of the group the last gas fire used; a full group is forgotten.
// - A gas cloud collides (drains ball time) only while its life is at least 1 second.
#include "Enemies/Enemies.h"

#include "Audio/Sound.h"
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

int32_t gRoachGasFireGroup = -1;

namespace {

enum
{
	ROACH_ANIM_STAND = 0,
	ROACH_ANIM_WALK = 1,
	ROACH_ANIM_KNOCKEDDOWN = 2,
	ROACH_ANIM_DEAD = 3,
};

// FloatVars slots.
constexpr int kGasTimer = 1;
constexpr int kKnockedTimer = 3;
constexpr int kGasSpin = 2;                     // of a gas cloud

constexpr float kRoachScale = 1.7f;
constexpr float kRoachHealth = 1.0f;
constexpr float kRoachDamage = 0.1f;
constexpr int kRoachBoxTop = 250;
constexpr int kRoachBoxSide = 100;
constexpr int kSplineRoachBox = 70;
constexpr int kMaxMapRoaches = 8;               // declined at this many, unless parm[3] bit 0

constexpr float kTurnRate = 2.4f;
constexpr float kWakeRange = 900.0f;
constexpr float kWakeBlend = 8.0f;
constexpr float kWalkSpeed = 300.0f;
constexpr float kWalkAnimRate = 1.2f;
constexpr float kGasRange = 1200.0f;
constexpr float kGetUpBlend = 3.0f;
constexpr float kDeadBlend = 2.0f;
constexpr float kDeadRemoveRange = 1000.0f;
constexpr float kSplineSpeed = 60.0f;           // spline points per second

constexpr float kBallKnockSpeed = 1700.0f;
constexpr float kBallKnockDamage = 0.5f;

// Gas clouds.
constexpr float kGasInterval = 0.4f;
constexpr float kGasIntervalJitter = 0.1f;
constexpr int kGasModelType = 12;
constexpr int kAntHillGasModelType = 2;
constexpr int kAntHillLevelKind = 5;
constexpr uint16_t kGasSortKey = 400;
constexpr float kGasScale = 0.6f;
constexpr float kGasMaxSpread = 2.0f;
constexpr float kGasDamage = 0.2f;              // ball time drained per second of contact
constexpr float kGasBox = 100.0f;
constexpr float kGasBoxHeight = 90.0f;
constexpr float kGasLife = 5.0f;
constexpr float kGasLifeJitter = 3.0f;
constexpr float kGasDrift = 25.0f;
constexpr float kGasFadeLife = 1.0f;            // the last second: fading, no longer colliding

// Gas fire.
constexpr int kGasFireParticles = 25;

float DistanceToPlayer(const Point3D& p)
{
	return QuickDistance2D(p.x, p.z, gPlayerPosition.x, gPlayerPosition.z);
}

float TurnToPlayer(ObjNode* roach)
{
	return TurnObjectTowardPoint(roach, &gCurrentPosition, gPlayerPosition.x, gPlayerPosition.z, kTurnRate, false);
}

float PlusMinus(float magnitude)
{
	return (RandomU32() & 1) ? magnitude : -magnitude;
}

ObjNode* MakeRoachSkeleton(float x, float z)
{
	ObjNode* roach = MakeEnemySkeleton(SKELETON_TYPE_ROACH, x, z, kRoachScale);
	roach->Variant = ENEMY_KIND_ROACH;
	roach->Health = kRoachHealth;
	roach->Damage = kRoachDamage;
	roach->CollisionType |= COLLTYPE_HURTSPLAYER | COLLTYPE_NOKNOCKBACK | COLLTYPE_KICKABLE;
	roach->CollisionSides = SIDE_LEFT | SIDE_RIGHT | SIDE_FRONT | SIDE_BACK;
	SetObjectBoxExtents(roach, kRoachBoxTop, 0, -kRoachBoxSide, kRoachBoxSide, kRoachBoxSide, -kRoachBoxSide);
	RandomizeTargetOffset(roach, 200);
	AttachShadowToObject(roach, 8, 8, false);
	roach->MoveFunc = MoveRoach;
	RebuildObjectTransform(roach);
	return roach;
}

void ExplodeRoachGas(ObjNode* cloud)
{
	if (!IsParticleGroupValid(gRoachGasFireGroup))
		gRoachGasFireGroup = NewParticleGroup(PARTICLE_TYPE_PLAIN, PFLAG_FIRE | PFLAG_HURTENEMY | PFLAG_HURTPLAYER,
			500, 0, 30, -1.5f, 1.2f, 4);
	if (gRoachGasFireGroup != -1) {
		for (int i = 0; i < kGasFireParticles; i++) {
			const Vector3D delta = {(RandomUnitFloat() - 0.5f) * 800.0f, RandomUnitFloat() * 600.0f,
				(RandomUnitFloat() - 0.5f) * 800.0f};
			if (AddParticleToGroup(gRoachGasFireGroup, &cloud->Position, &delta, 1.0f + RandomUnitFloat(), 1.0f)) {
				gRoachGasFireGroup = -1;
				break;
			}
		}
	}
	PlayEffect3DWithParms(EFFECT_FIRECRACKER, &cloud->Position, 50, 0.9f);
	DeleteObject(cloud);
}

// Knocking a roach over (ball or kick): off any spline, thrown, then it lies for two seconds.
bool KnockRoachDown(ObjNode* roach, const Vector3D& velocity, float damage)
{
	return KnockEnemyDown(roach, MoveRoach, ROACH_ANIM_KNOCKEDDOWN, kKnockedTimer, &velocity, damage);
}

// The end of a standing or walking step: collide, and drown in liquid.
bool CollideRoach(ObjNode* roach)
{
	if (CollideEnemy(roach, ENEMY_MASK_NORMAL))
		return true;
	if (roach->StatusBits & STATUS_BIT_HIDESHADOW)
		KillRoach(roach);
	return false;
}

bool RoachStand(ObjNode* roach)
{
	TurnToPlayer(roach);
	if (DistanceToPlayer(gCurrentPosition) < kWakeRange)
		BlendToSkeletonAnim(roach->Skeleton, ROACH_ANIM_WALK, kWakeBlend);
	gCurrentVelocity.y -= ENEMY_GRAVITY * gFrameStep;
	StepEnemyMotion();
	if (CollideRoach(roach))
		return true;
	FinishEnemyMove(roach);
	return false;
}

bool RoachWalk(ObjNode* roach)
{
	TurnToPlayer(roach);
	const float heading = roach->Rotation.y;
	gCurrentVelocity.x = -std::sin(heading) * kWalkSpeed;
	gCurrentVelocity.z = -std::cos(heading) * kWalkSpeed;
	gCurrentVelocity.y -= ENEMY_GRAVITY * gFrameStep;
	StepEnemyMotion();
	roach->Skeleton->playRate = kWalkAnimRate;
	if (CollideRoach(roach))
		return true;
	FinishEnemyMove(roach);
	if (roach->Skeleton->animNum != ROACH_ANIM_DEAD && DistanceToPlayer(roach->Position) < kGasRange)
		MakeRoachGas(roach);
	return false;
}

bool RoachKnockedDown(ObjNode* roach)
{
	bool died = false;
	const bool ended = EnemyKnockedDownStep(roach, kKnockedTimer, &died);
	if (!died && ended && roach->Skeleton->animNum == ROACH_ANIM_KNOCKEDDOWN)
		BlendToSkeletonAnim(roach->Skeleton, ROACH_ANIM_STAND, kGetUpBlend);
	return died;
}

// The dead body: as the shared fall-dead step, but it stays until culled and more than 1000 away.
bool RoachDead(ObjNode* roach)
{
	if ((roach->StatusBits & STATUS_BIT_CULLED) && DistanceToPlayer(roach->Position) > kDeadRemoveRange) {
		DeleteEnemy(roach);
		return true;
	}
	if (roach->StatusBits & STATUS_BIT_GROUNDED)
		ApplyEnemyFrictionXZ(ENEMY_GETUP_FRICTION);
	gCurrentVelocity.y -= ENEMY_GRAVITY * gFrameStep;
	StepEnemyMotion();
	if (CollideEnemy(roach, ENEMY_MASK_DEAD_BODY))
		return true;
	FinishEnemyMove(roach);
	return false;
}

} // namespace

//============================================================================
// Creation
//============================================================================

bool AddRoach(TerrainItemEntry* item, int x, int z)
{
	if (gEnemyCountByKind[ENEMY_KIND_ROACH] >= kMaxMapRoaches && !(item->parm[3] & 1))
		return false;
	ObjNode* roach = MakeRoachSkeleton(float(x), float(z));
	roach->MapItem = item;
	CountEnemy(ENEMY_KIND_ROACH);
	return true;
}

bool PrimeRoachOnSpline(int splineIndex, SplineItemEntry* item)
{
	GAME_ASSERT(gSplineTable && splineIndex >= 0 && splineIndex < gSplineCount);
	float x, z;
	GetCoordOnSpline(&(*gSplineTable)[splineIndex], item->placement, &x, &z);

	ObjNode* roach = MakeRoachSkeleton(x, z);
	roach->MoveFunc = nullptr;                  // MoveRoach once it is knocked off the spline
	roach->Damage = 0;                          // its touch does not hurt
	SetObjectBoxExtents(roach, kSplineRoachBox, 0, -kSplineRoachBox, kSplineRoachBox, kSplineRoachBox,
		-kSplineRoachBox);
	roach->SplineItem = item;
	roach->SplineIndex = uint8_t(splineIndex);
	roach->SplinePos = item->placement;
	SetSkeletonAnim(roach->Skeleton, ROACH_ANIM_WALK);
	roach->SplineMoveFunc = MoveRoachOnSpline;

	AddToSplineObjectList(roach);
	UnlinkObject(roach->Shadow);
	UnlinkObject(roach);
	return true;
}

//============================================================================
// Moving
//============================================================================

void MoveRoach(ObjNode* node)
{
	if (ItemLeftActiveArea(node)) {
		DeleteEnemy(node);
		return;
	}
	FetchObjectMotion(node);
	switch (node->Skeleton->animNum) {
		case ROACH_ANIM_STAND:
			RoachStand(node);
			break;
		case ROACH_ANIM_WALK:
			RoachWalk(node);
			break;
		case ROACH_ANIM_KNOCKEDDOWN:
			RoachKnockedDown(node);
			break;
		case ROACH_ANIM_DEAD:
			RoachDead(node);
			break;
		default:
			FinishEnemyMove(node);
			break;
	}
}

void MoveRoachOnSpline(ObjNode* node)
{
	if (!SplineObjectInView(node))
		return;
	FetchObjectMotion(node);
	const Point3D old = node->Position;
	AdvanceOnSpline(node, kSplineSpeed);
	float x, z;
	SplineObjectCoord(node, &x, &z);
	node->Rotation.y = YAngleTowardPoint(node->Rotation.y, old.x, old.z, x, z);
	gCurrentPosition = {x, TerrainHeightAt(x, z, TERRAIN_LAYER_FLOOR), z};
	gCurrentVelocity = {0, 0, 0};

	if (DistanceToPlayer(gCurrentPosition) < kGasRange)
		MakeRoachGas(node);
	// Only what hurts enemies touches it here: a kill takes it off the spline as a dead body.
	if (CollideEnemy(node, COLLTYPE_HURTSENEMY))
		return;
	FinishEnemyMove(node);
}

//============================================================================
// Gas
//============================================================================

void MakeRoachGas(ObjNode* roach)
{
	roach->FloatVars[kGasTimer] += gFrameStep;
	if (roach->FloatVars[kGasTimer] < kGasInterval)
		return;
	roach->FloatVars[kGasTimer] = kGasIntervalJitter * RandomUnitFloat();

	NewObjectParams& def = gNewObjectDefinition;
	def = NewObjectParams{};
	def.ModelGroup = MODEL_GROUP_LEVELSPECIFIC;
	def.ModelType = uint8_t(gLevelKind == kAntHillLevelKind ? kAntHillGasModelType : kGasModelType);
	def.Coord = {roach->Position.x, roach->Position.y + 100.0f + 120.0f * RandomUnitFloat(), roach->Position.z};
	def.Flags = gDistanceFadeStatusBits | STATUS_BIT_DOUBLESIDED | STATUS_BIT_NOZWRITE | STATUS_BIT_UNLIT
		| STATUS_BIT_ADDITIVE;
	def.Slot = kGasSortKey;
	def.MoveCall = MoveRoachGas;
	def.Rot = RandomUnitFloat() * PI2;
	def.Scale = kGasScale;
	ObjNode* cloud = MakeNewDisplayGroupObject(&def);
	if (!cloud)
		return;

	cloud->CollisionType = COLLTYPE_DRAINSBALLTIME;
	cloud->CollisionSides = SIDE_TOUCH;
	cloud->Damage = kGasDamage;
	SetObjectBoxExtents(cloud, kGasBoxHeight, -kGasBoxHeight, -kGasBox, kGasBox, kGasBox, -kGasBox);
	cloud->Health = kGasLife + kGasLifeJitter * RandomUnitFloat();
	cloud->Velocity = {PlusMinus(kGasDrift), 0, PlusMinus(kGasDrift)};
	cloud->FloatVars[kGasSpin] = PlusMinus(1.0f);
}

void MoveRoachGas(ObjNode* cloud)
{
	const float dt = gFrameStep;
	FetchObjectMotion(cloud);
	cloud->Rotation.y += cloud->FloatVars[kGasSpin] * dt;
	if (cloud->Scale.x < kGasMaxSpread) {
		cloud->Scale.x += dt;
		cloud->Scale.z = cloud->Scale.x;
	}
	gCurrentPosition.x += gCurrentVelocity.x * dt;
	gCurrentPosition.y += gCurrentVelocity.y * dt;
	gCurrentPosition.z += gCurrentVelocity.z * dt;

	cloud->Health -= dt;
	if (cloud->Health <= 0) {
		DeleteObject(cloud);
		return;
	}
	if (cloud->Health < kGasFadeLife) {
		SetObjectOpacity(cloud, cloud->Health);
		cloud->CollisionType = 0;
	}
	// A fresh cloud does not burn yet.
	if (cloud->Health < kGasLife && ParticleHitObject(cloud, PFLAG_FIRE)) {
		CommitObjectMotion(cloud);
		ExplodeRoachGas(cloud);
		return;
	}
	CommitObjectMotion(cloud);
	RebuildObjectTransform(cloud);
	CalcObjectBoxFromNode(cloud);
}

//============================================================================
// Hits, knocks, death
//============================================================================

bool BallHitRoach(ObjNode* player, ObjNode* roach)
{
	if (player->Speed <= kBallKnockSpeed)
		return false;
	const Vector3D v = {player->Velocity.x * 0.8f, player->Velocity.y * 0.8f + 250.0f, player->Velocity.z * 0.8f};
	const bool died = KnockRoachDown(roach, v, kBallKnockDamage);
	PlayEffect3DWithParms(EFFECT_POUND, &player->Position, 62, 2);
	return died;
}

bool KnockRoach(ObjNode* roach, const Vector3D* velocity, float damage)
{
	return KnockRoachDown(roach, *velocity, damage);
}

bool KillRoach(ObjNode* roach)
{
	if (roach->Skeleton->animNum == ROACH_ANIM_DEAD)
		return false;
	KillEnemyCommon(roach, MoveRoach);
	BlendToSkeletonAnim(roach->Skeleton, ROACH_ANIM_DEAD, kDeadBlend);
	return false;
}
