// The flying bee: keeps its own distance from the player, hovering higher the farther away it is, and
// dives at the player when it is above it within reach; a diving bee hurts on contact. Killed, it
// tumbles down and lies dead. Map bees come from map item 47; the queen and the forest nest release
// bees through MakeFlyingBeeAt.
//
// Invariants:
// - COLLTYPE_CONTACTHARM is set exactly while the bee dives (and on a released bee until its first fly
//   frame): only a diving bee hurts by touching.
// - A killed bee (animation FLYINGBEE_ANIM_FALLING or FLYINGBEE_ANIM_DEAD) has no collision type and no
//   buzz, and is never killed twice.
#include "Enemies/Enemies.h"

#include "Audio/Sound.h"
#include "Items/Items.h"
#include "Items/Particles.h"
#include "Objects/Collision.h"
#include "Objects/ObjectNodes.h"
#include "Player/Player.h"
#include "Player/PlayerMove.h"
#include "QD3D/View.h"
#include "Skeleton/SkeletonAnim.h"
#include "System/Alerts.h"
#include "System/GameFlow.h"
#include "Terrain/Terrain.h"
#include "Terrain/TerrainItems.h"
#include "Terrain/TerrainQueries.h"

#include <algorithm>
#include <cmath>

namespace {

enum
{
	FLYINGBEE_ANIM_FLY = 0,
	FLYINGBEE_ANIM_DIVE = 1,
	FLYINGBEE_ANIM_FALLING = 2,
	FLYINGBEE_ANIM_DEAD = 3,
	FLYINGBEE_NUM_ANIMS = 4,
};

// Slots.
constexpr int kPreferredDistance = 3;        // FloatVars: how far from the player this bee likes to hover

constexpr float kScale = 0.8f;
constexpr float kHealth = 1.0f;
constexpr float kDamage = 0.1f;
constexpr int kBoxTop = 90;
constexpr int kBoxBottom = -50;
constexpr int kBoxSide = 90;
constexpr float kShadowSize = 8.0f;

constexpr float kHiveHeight = 200.0f;            // map bees in the hive, above the floor
constexpr float kDefaultHeight = 600.0f;         // elsewhere when the item gives none (parm[0] × 100)
constexpr int kHiveLevel = 5;                    // the level with the detonator-released bees
constexpr int kReturningBeesLevel = 4;           // killed bees there keep their map item and come back
constexpr int kMaxMapBees = 7;
constexpr int kMaxHiveMapBees = 3;
constexpr int kMaxReleasedBees = 3;

constexpr float kNoticeRange = 2000.0f;
constexpr float kMinDistance = 100.0f;
constexpr float kDistanceSpread = 300.0f;
constexpr float kRidingExtraDistance = 100.0f;
constexpr float kMaxHoverStep = 300.0f;
constexpr float kHoverPull = 1.7f;
constexpr float kHeightPerDistance = 0.17f;
constexpr float kHeightOverBug = 170.0f;
constexpr float kHeightOverBall = 40.0f;
constexpr float kCeilingGap = 100.0f;
constexpr float kFloorGap = 50.0f;
constexpr float kTurnRate = 3.0f;
constexpr float kDiveTurnRate = 5.0f;

struct DiveRule
{
	float minHeight, maxHeight, range;   // above the player, and how near, for a dive to start
	float keepXZ;                        // of the hover displacement, when the dive starts
	float gravity;                       // of the dive
	float pull;                          // toward the player's x and z, per second²
	float extraDistance;                 // hovering farther off
};
constexpr DiveRule kDiveOnFoot = {200, 800, 450, 0.4f, 1100, 500, 0};
constexpr DiveRule kDiveAtRider = {50, 900, 400, 0.3f, 800, 1100, kRidingExtraDistance};

constexpr float kFallGravity = 800.0f;
constexpr float kBallKillSpeed = 1100.0f;

constexpr uint32_t kSides = SIDE_LEFT | SIDE_RIGHT | SIDE_FRONT | SIDE_BACK;

const DiveRule& Rule()
{
	return gRiddenDragonFly ? kDiveAtRider : kDiveOnFoot;
}

float DistanceToPlayer(float x, float z)
{
	return QuickDistance2D(x, z, gPlayerPosition.x, gPlayerPosition.z);
}

void UpdateLiveBee(ObjNode* bee)
{
	UpdateFlyingEnemySound(bee);
	FinishEnemyMove(bee);
}

bool IsKilled(const ObjNode* bee)
{
	const int anim = bee->Skeleton->animNum;
	return anim == FLYINGBEE_ANIM_FALLING || anim == FLYINGBEE_ANIM_DEAD;
}

// Toward the player's side at its preferred distance, and up to a height that grows with the distance.
void HoverNearPlayer(ObjNode* bee)
{
	const DiveRule& rule = Rule();
	Point3D& p = gCurrentPosition;
	float ux = p.x - gPlayerPosition.x;
	float uz = p.z - gPlayerPosition.z;
	const float len = std::sqrt(ux * ux + uz * uz);
	if (len > 0) {
		ux /= len;
		uz /= len;
	}
	const float m = bee->FloatVars[kPreferredDistance] + rule.extraDistance;
	const float stepX = std::clamp(gPlayerPosition.x + ux * m - p.x, -kMaxHoverStep, kMaxHoverStep);
	const float stepZ = std::clamp(gPlayerPosition.z + uz * m - p.z, -kMaxHoverStep, kMaxHoverStep);
	p.x += stepX * kHoverPull * gFrameStep;
	p.z += stepZ * kHoverPull * gFrameStep;

	const float w = std::max(0.0f, DistanceToPlayer(p.x, p.z) - 10.0f);
	const float playerBottom = gPlayerNode ? float(gPlayerNode->BoxBottom) : 0.0f;
	const float goalY = gPlayerPosition.y + playerBottom + kHeightPerDistance * w
		+ (gPlayerIsBug ? kHeightOverBug : kHeightOverBall);
	p.y += (goalY - p.y) * kHoverPull * gFrameStep;
	if (gLevelHasCeiling)
		p.y = std::min(p.y, TerrainHeightAt(p.x, p.z, TERRAIN_LAYER_CEILING) - kCeilingGap);
	p.y = std::max(p.y, TerrainHeightAt(p.x, p.z, TERRAIN_LAYER_FLOOR) + kFloorGap);
}

void BeeFly(ObjNode* bee)
{
	bee->CollisionType &= ~COLLTYPE_CONTACTHARM;
	if (DistanceToPlayer(gCurrentPosition.x, gCurrentPosition.z) < kNoticeRange)
		HoverNearPlayer(bee);
	TurnObjectTowardPoint(bee, &gCurrentPosition, gPlayerPosition.x, gPlayerPosition.z, kTurnRate, false);

	// The velocity is the frame's displacement, not a per-second speed: a dive starts from a fraction of it.
	gCurrentVelocity = {gCurrentPosition.x - bee->OldPosition.x, gCurrentPosition.y - bee->OldPosition.y,
		gCurrentPosition.z - bee->OldPosition.z};
	if (CollideEnemy(bee, ENEMY_MASK_NORMAL))
		return;

	const DiveRule& rule = Rule();
	const float h = gCurrentPosition.y - gPlayerPosition.y;
	if (h > rule.minHeight && h < rule.maxHeight
		&& DistanceToPlayer(gCurrentPosition.x, gCurrentPosition.z) < rule.range) {
		BlendToSkeletonAnim(bee->Skeleton, FLYINGBEE_ANIM_DIVE, 8);
		gCurrentVelocity.x *= rule.keepXZ;
		gCurrentVelocity.z *= rule.keepXZ;
	}
	UpdateLiveBee(bee);
}

void BeeDive(ObjNode* bee)
{
	const DiveRule& rule = Rule();
	bee->CollisionType |= COLLTYPE_CONTACTHARM;
	const float dt = gFrameStep;
	gCurrentVelocity.y -= dt * rule.gravity;
	gCurrentVelocity.x += (gPlayerPosition.x > gCurrentPosition.x ? rule.pull : -rule.pull) * dt;
	gCurrentVelocity.z += (gPlayerPosition.z > gCurrentPosition.z ? rule.pull : -rule.pull) * dt;
	StepEnemyMotion();
	if (CollideEnemy(bee, ENEMY_MASK_NORMAL))
		return;

	const float floor = TerrainHeightAt(gCurrentPosition.x, gCurrentPosition.z, TERRAIN_LAYER_FLOOR);
	if ((bee->StatusBits & STATUS_BIT_GROUNDED) || gCurrentPosition.y < gPlayerPosition.y
		|| gCurrentPosition.y - floor < kFloorGap) {
		BlendToSkeletonAnim(bee->Skeleton, FLYINGBEE_ANIM_FLY, 3);
		gCurrentVelocity.x *= 0.5f;
		gCurrentVelocity.y *= 0.5f;
		gCurrentVelocity.z *= 0.5f;
	}
	TurnObjectTowardPoint(bee, &bee->OldPosition, gCurrentPosition.x, gCurrentPosition.z, kDiveTurnRate, false);
	UpdateLiveBee(bee);
}

// A killed bee tumbles down fast: its velocity moves it twice per frame.
void BeeFalling(ObjNode* bee)
{
	bee->CollisionType &= ~COLLTYPE_CONTACTHARM;
	gCurrentVelocity.y -= kFallGravity * gFrameStep;
	StepEnemyMotion();
	StepEnemyMotion();
	if (CollideEnemy(bee, ENEMY_MASK_DEAD_BODY))
		return;
	if (bee->StatusBits & STATUS_BIT_GROUNDED)
		BlendToSkeletonAnim(bee->Skeleton, FLYINGBEE_ANIM_DEAD, 8);
	FinishEnemyMove(bee);
}

void BeeDead(ObjNode* bee)
{
	EnemyFallDead(bee, false);
}

// Each routine ends the frame itself: finished, or handled by a kill or a deletion.
using FlyingBeeAnimRoutine = void (*)(ObjNode* bee);
constexpr FlyingBeeAnimRoutine kAnimRoutines[FLYINGBEE_NUM_ANIMS] = {
	BeeFly,       // 0
	BeeDive,      // 1
	BeeFalling,   // 2
	BeeDead,      // 3
};

ObjNode* MakeBee(float x, float z, float y)
{
	ObjNode* bee = MakeEnemySkeleton(SKELETON_TYPE_FLYINGBEE, x, z, kScale);
	bee->Position.y = y;
	bee->MoveFunc = MoveFlyingBee;
	bee->CollisionSides = kSides;
	bee->Health = kHealth;
	bee->Damage = kDamage;
	bee->Variant = ENEMY_KIND_FLYINGBEE;
	bee->FloatVars[kPreferredDistance] = kMinDistance + kDistanceSpread * RandomUnitFloat();
	SetObjectBoxExtents(bee, kBoxTop, kBoxBottom, -kBoxSide, kBoxSide, kBoxSide, -kBoxSide);
	AttachShadowToObject(bee, kShadowSize, kShadowSize, false);
	RebuildObjectTransform(bee);
	CountEnemy(ENEMY_KIND_FLYINGBEE);
	return bee;
}

void BurstAt(const Point3D& where)
{
	const int32_t group = NewParticleGroup(PARTICLE_TYPE_PLAIN, PFLAG_BOUNCE, 400, 0, 20, 0.8f, 0, 7);
	if (group < 0)
		return;
	for (int i = 0; i < 60; i++) {
		const Vector3D delta = {(RandomUnitFloat() - 0.5f) * 1400, (RandomUnitFloat() - 0.5f) * 1400,
			(RandomUnitFloat() - 0.5f) * 1400};
		if (AddParticleToGroup(group, &where, &delta, 1.0f + RandomUnitFloat(), 1.0f))
			break;
	}
}

} // namespace

//============================================================================
// Creation
//============================================================================

bool AddFlyingBee(TerrainItemEntry* item, int x, int z)
{
	if (gLevelIndex == kHiveLevel) {
		if (gEnemyCountByKind[ENEMY_KIND_FLYINGBEE] > kMaxHiveMapBees)
			return false;
		if ((item->parm[3] & 1) && !DetonatorFired(item->parm[1]))
			return false;
	} else if (gEnemyCountByKind[ENEMY_KIND_FLYINGBEE] > kMaxMapBees) {
		return false;
	}

	const float fx = float(x), fz = float(z);
	float above = kHiveHeight;
	if (gLevelKind != LEVEL_KIND_HIVE)
		above = item->parm[0] ? float(item->parm[0]) * 100.0f : kDefaultHeight;
	ObjNode* bee = MakeBee(fx, fz, TerrainHeightAt(fx, fz, TERRAIN_LAYER_FLOOR) + above);
	bee->MapItem = item;
	return true;
}

bool MakeFlyingBeeAt(const Point3D* where)
{
	if (gEnemyCountByKind[ENEMY_KIND_FLYINGBEE] > kMaxReleasedBees)
		return false;
	ObjNode* bee = MakeBee(where->x, where->z, where->y);
	bee->CollisionType |= COLLTYPE_CONTACTHARM;
	return true;
}

//============================================================================
// Moving
//============================================================================

void MoveFlyingBee(ObjNode* node)
{
	if (ItemLeftActiveArea(node)) {
		DeleteEnemy(node);
		return;
	}
	FetchObjectMotion(node);
	const int anim = node->Skeleton->animNum;
	if (anim < FLYINGBEE_NUM_ANIMS)
		kAnimRoutines[anim](node);
	else
		FinishEnemyMove(node);
}

//============================================================================
// Hits and death
//============================================================================

bool KillFlyingBee(ObjNode* node)
{
	if (IsKilled(node))
		return false;
	StopFlyingEnemySound(node);
	ReportEnemyKill(node);
	if (gLevelIndex != kReturningBeesLevel)
		node->MapItem = nullptr;
	BlendToSkeletonAnim(node->Skeleton, FLYINGBEE_ANIM_FALLING, 5);
	node->BoxBottom = 0;
	node->CollisionType = 0;
	BurstAt(node->Position);
	return true;
}

bool BallHitFlyingBee(ObjNode* player, ObjNode* node)
{
	if (player->Speed <= kBallKillSpeed)
		return false;
	if (!KillFlyingBee(node))
		return false;
	PlayEffect3DWithParms(EFFECT_POUND, &node->Position, 62, 2);
	return true;
}

bool FlyingBeeContact(ObjNode* player, ObjNode* node)
{
	// A diving bee that touches the rolling ball has hurt the player and meets the ball's hit as well.
	if (gPlayerIsBug)
		return false;
	return BallHitFlyingBee(player, node);
}
