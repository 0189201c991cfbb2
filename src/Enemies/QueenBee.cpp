// The queen bee, boss of the queen's chamber: she stands on one of her bases, lays one egg, rises to a
// point halfway to the next base, hovers there and flies on to land on it; then the cycle repeats. Her
// eggs grow and hatch larvae, or flying bees once she is badly hurt. Only a fast-rolling ball hurts her;
// her death completes the level four seconds later. Her Health feeds the infobar's boss bar.
//
// Invariants:
// - The bases are every map item 49 in map-list order (at most MAX_QUEEN_BASES); only the item with
//   order number 0 makes the queen, and there is at most one queen (gQueenBeeObj) per level.
// - gQueenBeeObj is null or the live queen; ForgetQueenBee clears it at every level start.
// - A queen in the hit animation takes no further hit until it ends; a dead queen has CollisionType
//   COLLTYPE_SOLID and no map item, and completes the level exactly once.
// - An egg hatches once (EventFlags[0]) and is deleted only by sinking away after its life.
#include "Enemies/Enemies.h"

#include "Audio/Sound.h"
#include "Items/Particles.h"
#include "Objects/Collision.h"
#include "Objects/ObjectNodes.h"
#include "Player/Player.h"
#include "QD3D/ModelGroups.h"
#include "QD3D/View.h"
#include "Screens/Infobar.h"
#include "Skeleton/SkeletonAnim.h"
#include "System/Alerts.h"
#include "System/GameFlow.h"
#include "System/Trace.h"
#include "Terrain/Terrain.h"
#include "Terrain/TerrainItems.h"
#include "Terrain/TerrainQueries.h"

#include <cmath>

ObjNode* gQueenBeeObj = nullptr;
int gNumQueenBases = 0;
float gQueenBaseCoord[MAX_QUEEN_BASES][2];
int gQueenBaseOrder[MAX_QUEEN_BASES];
int gQueenBaseIndex = 0;
Point3D gQueenMidPoint;
float gQueenTarget[2];

namespace {

enum
{
	QUEEN_ANIM_STAND = 0,
	QUEEN_ANIM_LAY = 1,
	QUEEN_ANIM_FLY = 2,
	QUEEN_ANIM_HIT = 3,
	QUEEN_ANIM_DEAD = 4,
	QUEEN_NUM_ANIMS = 5,
};

enum
{
	QUEEN_FLY_RISING = 0,
	QUEEN_FLY_HOVERING = 1,
	QUEEN_FLY_TO_BASE = 2,
};

// Slots.
constexpr int kStateTimer = 0;              // FloatVars
constexpr int kHitTimer = 1;                // FloatVars
constexpr int kDeathTimer = 2;              // FloatVars
constexpr int kLayEventFlag = 0;            // EventFlags: raised by the laying animation
constexpr int kEggAllowedFlag = 1;          // EventFlags: one egg per laying

constexpr uint16_t kQueenItemType = 49;
constexpr float kScale = 1.5f;
constexpr float kHealth = 7.0f;
constexpr float kHeightAboveFloor = 90.0f;
constexpr int kBoxTop = 100, kBoxBottom = -90, kBoxSide = 130;
constexpr float kShadowSize = 13.0f;

constexpr float kTurnRate = 2.0f;
constexpr float kFirstStandTime = 3.0f;
constexpr float kStandTimeAfterFlight = 1.5f;
constexpr float kLayTime = 2.0f;
constexpr float kHoverTime = 3.0f;
constexpr float kFlySpeed = 400.0f;
constexpr float kMidPointHeight = 400.0f;   // above the floor at the midpoint
constexpr float kMidPointReach = 150.0f;
constexpr float kBaseReach = 100.0f;
constexpr float kHoverFriction = 5.0f;      // per frame
constexpr float kHitFriction = 60.0f;       // per frame, on the ground
constexpr int kBuzzNote = 57;
constexpr float kBuzzVolume = 3.0f;

// Hits.
constexpr float kBallHurtSpeed = 1400.0f;
constexpr float kBallDamage = 0.7f;
constexpr float kHitLift = 600.0f;
constexpr float kHitCarry = 0.3f;           // of the player's velocity
constexpr float kPlayerSlowDown = 0.2f;
constexpr float kHitTime = 2.0f;
constexpr float kDeathTime = 4.0f;
constexpr int kPoundNote = 62;
constexpr float kPoundVolume = 2.0f;

// Eggs.
constexpr int kEggModelType = 24;
constexpr int kEggJoint = 2;
constexpr Point3D kEggPoint = {0, -25, -55};
constexpr uint16_t kEggSortKey = 550;
constexpr float kEggStartScale = 0.15f;
constexpr float kEggHatchScale = 2.2f;
constexpr float kEggGrowRate = 0.5f;
constexpr float kEggLife = 80.0f;
constexpr float kEggThrow = 500.0f;
constexpr float kEggThrowUp = 250.0f;
constexpr float kEggFriction = 5.0f;        // per frame
constexpr float kEggGravity = 800.0f;
constexpr float kEggRestHeight = 20.0f;
constexpr float kEggBounce = -0.3f;
constexpr float kEggSinkRate = 40.0f;
constexpr float kEggSinkDepth = 400.0f;
constexpr float kEggPulse = 0.2f;
constexpr int kEggBoxTop = 300, kEggBoxSide = 200;
constexpr float kEggCullRadius = 250.0f;
constexpr float kBeesBelowHealth = 3.5f;    // eggs hatch flying bees once the queen is this weak
// Egg slots.
constexpr int kEggLifeSlot = 0;             // FloatVars
constexpr int kEggPhaseA = 2, kEggPhaseB = 3, kEggPhaseC = 4;   // FloatVars
constexpr int kEggBaseScale = 5;            // FloatVars
constexpr int kEggHatchedFlag = 0;          // EventFlags

void TurnToPlayer(ObjNode* queen)
{
	TurnObjectTowardPoint(queen, &gCurrentPosition, gPlayerPosition.x, gPlayerPosition.z, kTurnRate, false);
}

void Gravity()
{
	gCurrentVelocity.y -= ENEMY_GRAVITY * gFrameStep;
}

// Horizontal velocity `speed` toward (x, z); nothing when already there.
void HeadToward(float x, float z, float speed)
{
	const float dx = x - gCurrentPosition.x, dz = z - gCurrentPosition.z;
	const float len = std::sqrt(dx * dx + dz * dz);
	if (len <= 0.0f) {
		gCurrentVelocity.x = gCurrentVelocity.z = 0;
		return;
	}
	gCurrentVelocity.x = dx / len * speed;
	gCurrentVelocity.z = dz / len * speed;
}

void UpdateQueenBee(ObjNode* queen)
{
	if (queen->Skeleton->animNum == QUEEN_ANIM_FLY) {
		if (queen->SoundChannel == -1)
			queen->SoundChannel = PlayEffect3DWithParms(EFFECT_FLYBUZZ, &gCurrentPosition, kBuzzNote, kBuzzVolume);
		else
			UpdateEffectChannel3D(EFFECT_FLYBUZZ, &queen->SoundChannel, &gCurrentPosition);
	} else {
		StopFlyingEnemySound(queen);
	}
	FinishEnemyMove(queen);
}

void Burst(const Point3D& where, int count, float gravity, float speed, float decay)
{
	const int32_t group = NewParticleGroup(PARTICLE_TYPE_PLAIN, PFLAG_BOUNCE, gravity, 0, 20, decay, 0, 7);
	if (group < 0)
		return;
	for (int i = 0; i < count; i++) {
		const Vector3D delta = {(RandomUnitFloat() - 0.5f) * 2 * speed, (RandomUnitFloat() - 0.5f) * 2 * speed,
			(RandomUnitFloat() - 0.5f) * 2 * speed};
		if (AddParticleToGroup(group, &where, &delta, 1.0f + RandomUnitFloat(), 1.0f))
			break;
	}
}

void LayEgg(ObjNode* queen)
{
	Point3D where;
	GetPointOnJoint(queen, kEggJoint, &kEggPoint, &where);

	NewObjectParams& def = gNewObjectDefinition;
	def = NewObjectParams{};
	def.ModelGroup = MODEL_GROUP_LEVELSPECIFIC;
	def.ModelType = kEggModelType;
	def.Coord = where;
	def.Flags = gDistanceFadeStatusBits;
	def.Slot = kEggSortKey;
	def.MoveCall = MoveQueenEgg;
	def.Rot = 0;
	def.Scale = kEggStartScale;
	ObjNode* egg = MakeNewDisplayGroupObject(&def);
	if (!egg)
		return;
	egg->FloatVars[kEggBaseScale] = kEggStartScale;
	egg->FloatVars[kEggLifeSlot] = kEggLife;
	egg->CollisionType = COLLTYPE_SLOWING;
	egg->CollisionSides = SIDE_TOUCH;
	SetObjectBoxExtents(egg, kEggBoxTop, 0, -kEggBoxSide, kEggBoxSide, kEggBoxSide, -kEggBoxSide);
	egg->CullSphere[3] = kEggCullRadius;
	const float heading = queen->Rotation.y;
	egg->Velocity = {-std::sin(heading) * kEggThrow, kEggThrowUp, -std::cos(heading) * kEggThrow};
	egg->EventFlags[kEggHatchedFlag] = 0;
	RebuildObjectTransform(egg);
	CalcObjectBoxFromNode(egg);
}

// The next base in order: the first base whose order number is the new index. A missing number keeps
// the current target, so she lands where she stands instead of flying off to nowhere.
void PickNextBase(ObjNode* queen)
{
	gQueenBaseIndex++;
	if (gQueenBaseIndex >= gNumQueenBases)
		gQueenBaseIndex = 0;
	for (int i = 0; i < gNumQueenBases; i++) {
		if (gQueenBaseOrder[i] == gQueenBaseIndex) {
			gQueenTarget[0] = gQueenBaseCoord[i][0];
			gQueenTarget[1] = gQueenBaseCoord[i][1];
			break;
		}
	}
	const float mx = (gQueenTarget[0] + gCurrentPosition.x) * 0.5f;
	const float mz = (gQueenTarget[1] + gCurrentPosition.z) * 0.5f;
	gQueenMidPoint = {mx, TerrainHeightAt(mx, mz, TERRAIN_LAYER_FLOOR) + kMidPointHeight, mz};
	(void)queen;
}

// ---- Animation routines: each ends the frame itself (updated, or handled by a kill) ----

void QueenStand(ObjNode* queen)
{
	TurnToPlayer(queen);
	Gravity();
	StepEnemyMotion();
	if (CollideEnemy(queen, ENEMY_MASK_NORMAL))
		return;
	queen->FloatVars[kStateTimer] -= gFrameStep;
	if (queen->FloatVars[kStateTimer] <= 0) {
		BlendToSkeletonAnim(queen->Skeleton, QUEEN_ANIM_LAY, 6);
		queen->FloatVars[kStateTimer] = kLayTime;
		queen->EventFlags[kLayEventFlag] = 0;
		queen->EventFlags[kEggAllowedFlag] = 1;
		Trace_Printf(kTrace_Events, "EVENT queen action=lay base=%d x=%.1f z=%.1f", gQueenBaseIndex,
			gCurrentPosition.x, gCurrentPosition.z);
	}
	UpdateQueenBee(queen);
}

void QueenLay(ObjNode* queen)
{
	Gravity();
	StepEnemyMotion();
	if (CollideEnemy(queen, ENEMY_MASK_NORMAL))
		return;
	if (queen->EventFlags[kLayEventFlag] && queen->EventFlags[kEggAllowedFlag]) {
		queen->EventFlags[kLayEventFlag] = 0;
		queen->EventFlags[kEggAllowedFlag] = 0;
		LayEgg(queen);
	}
	queen->FloatVars[kStateTimer] -= gFrameStep;
	if (queen->FloatVars[kStateTimer] <= 0) {
		PickNextBase(queen);
		BlendToSkeletonAnim(queen->Skeleton, QUEEN_ANIM_FLY, 6);
		queen->State = QUEEN_FLY_RISING;
	}
	UpdateQueenBee(queen);
}

void QueenFly(ObjNode* queen)
{
	TurnToPlayer(queen);
	switch (queen->State) {
		case QUEEN_FLY_RISING: {
			HeadToward(gQueenMidPoint.x, gQueenMidPoint.z, kFlySpeed);
			gCurrentVelocity.y = gCurrentPosition.y < gQueenMidPoint.y ? kFlySpeed : 0.0f;
			StepEnemyMotion();
			const float dx = gQueenMidPoint.x - gCurrentPosition.x, dy = gQueenMidPoint.y - gCurrentPosition.y;
			const float dz = gQueenMidPoint.z - gCurrentPosition.z;
			if (dx * dx + dy * dy + dz * dz < kMidPointReach * kMidPointReach) {
				queen->State = QUEEN_FLY_HOVERING;
				queen->FloatVars[kStateTimer] = kHoverTime;
			}
			break;
		}
		case QUEEN_FLY_HOVERING:
			ApplyEnemyFrictionXZ(kHoverFriction);
			StepEnemyMotion();
			queen->FloatVars[kStateTimer] -= gFrameStep;
			if (queen->FloatVars[kStateTimer] <= 0)
				queen->State = QUEEN_FLY_TO_BASE;
			break;
		default: {
			HeadToward(gQueenTarget[0], gQueenTarget[1], kFlySpeed);
			StepEnemyMotion();
			if (CalcDistance2D(gCurrentPosition.x, gCurrentPosition.z, gQueenTarget[0], gQueenTarget[1]) < kBaseReach) {
				gCurrentVelocity = {0, 0, 0};
				BlendToSkeletonAnim(queen->Skeleton, QUEEN_ANIM_STAND, 5);
				queen->FloatVars[kStateTimer] = kStandTimeAfterFlight;
				Trace_Printf(kTrace_Events, "EVENT queen action=land base=%d x=%.1f z=%.1f", gQueenBaseIndex,
					gCurrentPosition.x, gCurrentPosition.z);
			}
			break;
		}
	}

	queen->StatusBits &= ~STATUS_BIT_TERRAINCONTACT;
	if (CollideEnemy(queen, ENEMY_MASK_NORMAL))
		return;
	// Bumping into anything on the way up or while hovering sends her straight on to the base.
	const bool touched = gNumCollisions > 0 || (queen->StatusBits & STATUS_BIT_TERRAINCONTACT);
	if (touched && queen->Skeleton->animNum == QUEEN_ANIM_FLY
		&& (queen->State == QUEEN_FLY_RISING || queen->State == QUEEN_FLY_HOVERING)) {
		queen->State = QUEEN_FLY_TO_BASE;
		queen->FloatVars[kStateTimer] = 0;
	}
	UpdateQueenBee(queen);
}

void QueenHit(ObjNode* queen)
{
	if (queen->StatusBits & STATUS_BIT_GROUNDED)
		ApplyEnemyFrictionXZ(kHitFriction);
	Gravity();
	StepEnemyMotion();
	if (CollideEnemy(queen, ENEMY_MASK_NORMAL))
		return;
	queen->FloatVars[kHitTimer] -= gFrameStep;
	if (queen->FloatVars[kHitTimer] <= 0) {
		BlendToSkeletonAnim(queen->Skeleton, QUEEN_ANIM_STAND, 6);
		queen->FloatVars[kStateTimer] = 0;          // she lays again at once
	}
	UpdateQueenBee(queen);
}

void QueenDead(ObjNode* queen)
{
	if (queen->FloatVars[kDeathTimer] > 0) {
		queen->FloatVars[kDeathTimer] -= gFrameStep;
		if (queen->FloatVars[kDeathTimer] <= 0) {
			gLevelCompleted = true;
			Trace_Printf(kTrace_Events, "EVENT boss kind=queen defeated");
		}
	}
	if (queen->StatusBits & STATUS_BIT_GROUNDED)
		ApplyEnemyFrictionXZ(kHitFriction);
	Gravity();
	StepEnemyMotion();
	if (CollideEnemy(queen, ENEMY_MASK_DEAD_BODY))
		return;
	UpdateQueenBee(queen);
}

using QueenAnimRoutine = void (*)(ObjNode* queen);
constexpr QueenAnimRoutine kAnimRoutines[QUEEN_NUM_ANIMS] = {
	QueenStand,   // 0
	QueenLay,     // 1
	QueenFly,     // 2
	QueenHit,     // 3
	QueenDead,    // 4
};

// The shared part of a ball hit and a kick: true when it killed her.
bool HitQueen(ObjNode* queen, const Vector3D& velocity, float damage)
{
	BlendToSkeletonAnim(queen->Skeleton, QUEEN_ANIM_HIT, 7);
	queen->Velocity = velocity;
	queen->FloatVars[kHitTimer] = kHitTime;
	gCurrentVelocity.x *= kPlayerSlowDown;
	gCurrentVelocity.y *= kPlayerSlowDown;
	gCurrentVelocity.z *= kPlayerSlowDown;
	Burst(queen->Position, 35, 500, 500, 0.9f);
	const bool killed = DamageEnemy(queen, damage);
	Trace_Printf(kTrace_Events, "EVENT boss kind=queen health=%.7g", double(queen->Health));
	if (!killed)
		gInfobarUpdateBits |= INFOBAR_UPDATE_BOSS;
	return killed;
}

} // namespace

//============================================================================
// Bases and creation
//============================================================================

void ForgetQueenBee()
{
	if (gQueenBeeObj && GetInfobarBoss() == gQueenBeeObj)
		SetInfobarBoss(nullptr);
	gQueenBeeObj = nullptr;
	gNumQueenBases = 0;
	gQueenBaseIndex = 0;
}

void FindQueenBases()
{
	gNumQueenBases = 0;
	if (gMapItemList) {
		for (int i = 0; i < gNumMapItems && gNumQueenBases < MAX_QUEEN_BASES; i++) {
			const TerrainItemEntry& item = (*gMapItemList)[i];
			if (item.type != kQueenItemType)
				continue;
			gQueenBaseCoord[gNumQueenBases][0] = float(item.x * ITEM_COORD_SCALE);
			gQueenBaseCoord[gNumQueenBases][1] = float(item.y * ITEM_COORD_SCALE);
			gQueenBaseOrder[gNumQueenBases] = item.parm[0];
			gNumQueenBases++;
		}
	}
	GAME_ASSERT_MESSAGE(gNumQueenBases > 0, "No bases found");
}

bool AddQueenBee(TerrainItemEntry* item, int, int)
{
	if (item->parm[0] != 0)
		return true;             // one of her other bases: no object
	if (gQueenBeeObj)
		return true;             // she already lives (the item scrolled back in)
	FindQueenBases();
	gQueenBaseIndex = 0;
	gQueenTarget[0] = gQueenBaseCoord[0][0];
	gQueenTarget[1] = gQueenBaseCoord[0][1];

	ObjNode* queen = MakeEnemySkeleton(SKELETON_TYPE_QUEENBEE, gQueenBaseCoord[0][0], gQueenBaseCoord[0][1], kScale);
	queen->Position.y += kHeightAboveFloor;
	queen->MoveFunc = MoveQueenBee;
	queen->Variant = ENEMY_KIND_QUEENBEE;
	queen->Health = kHealth;
	queen->Damage = 0;
	queen->MapItem = item;
	queen->FloatVars[kStateTimer] = kFirstStandTime;
	SetObjectBoxExtents(queen, kBoxTop, kBoxBottom, -kBoxSide, kBoxSide, kBoxSide, -kBoxSide);
	AttachShadowToObject(queen, kShadowSize, kShadowSize, false);
	RebuildObjectTransform(queen);
	CalcObjectBoxFromNode(queen);
	CountEnemy(ENEMY_KIND_QUEENBEE);
	gQueenBeeObj = queen;
	SetInfobarBoss(queen);
	return true;
}

//============================================================================
// Moving
//============================================================================

// Bosses are never dropped by scrolling: no item-area test here.
void MoveQueenBee(ObjNode* node)
{
	FetchObjectMotion(node);
	const int anim = node->Skeleton->animNum;
	if (anim < QUEEN_NUM_ANIMS)
		kAnimRoutines[anim](node);
	else
		UpdateQueenBee(node);
}

void MoveQueenEgg(ObjNode* egg)
{
	const float dt = gFrameStep;
	Point3D& p = egg->Position;
	egg->OldPosition = p;
	const float floor = TerrainHeightAt(p.x, p.z, TERRAIN_LAYER_FLOOR);
	egg->FloatVars[kEggLifeSlot] -= dt;
	if (egg->FloatVars[kEggLifeSlot] < 0) {
		p.y -= kEggSinkRate * dt;
		if (p.y < floor - kEggSinkDepth) {
			DeleteObject(egg);
			return;
		}
	} else {
		Vector3D& v = egg->Velocity;
		const Vector3D saved = gCurrentVelocity;
		gCurrentVelocity = v;
		ApplyEnemyFrictionXZ(kEggFriction);
		v = gCurrentVelocity;
		gCurrentVelocity = saved;
		v.y -= kEggGravity * dt;
		p.x += v.x * dt;
		p.y += v.y * dt;
		p.z += v.z * dt;
		const float rest = TerrainHeightAt(p.x, p.z, TERRAIN_LAYER_FLOOR) + kEggRestHeight;
		if (p.y < rest) {
			p.y = rest;
			v.y *= kEggBounce;
		}
	}

	// Pulsing, and growing until it hatches.
	float& a = egg->FloatVars[kEggPhaseA];
	float& b = egg->FloatVars[kEggPhaseB];
	float& c = egg->FloatVars[kEggPhaseC];
	a += 4.5f * dt;
	b -= 5.0f * dt;
	c += 4.0f * dt;
	float& m = egg->FloatVars[kEggBaseScale];
	egg->Scale = {m + kEggPulse * m * std::sin(a), m + kEggPulse * m * std::sin(b), m + kEggPulse * m * std::cos(c)};
	if (m < kEggHatchScale) {
		m += kEggGrowRate * dt;
	} else if (!egg->EventFlags[kEggHatchedFlag]) {
		egg->EventFlags[kEggHatchedFlag] = 1;
		if (gQueenBeeObj && gQueenBeeObj->Health < kBeesBelowHealth)
			MakeFlyingBeeAt(&p);
		else
			MakeLarvaAt(p.x, p.z);
	}
	RebuildObjectTransform(egg);
	SaveOldCollisionBoxes(egg);
	CalcObjectBoxFromNode(egg);
}

//============================================================================
// Hits and death
//============================================================================

bool BallHitQueenBee(ObjNode* player, ObjNode* queen)
{
	if (player->Speed <= kBallHurtSpeed)
		return false;
	bool killed = false;
	if (queen->Skeleton->animNum != QUEEN_ANIM_HIT && queen->Skeleton->animNum != QUEEN_ANIM_DEAD) {
		const Vector3D v = {gCurrentVelocity.x * kHitCarry, kHitLift, gCurrentVelocity.z * kHitCarry};
		killed = HitQueen(queen, v, kBallDamage);
	}
	PlayEffect3DWithParms(EFFECT_POUND, &queen->Position, kPoundNote, kPoundVolume);
	return killed;
}

bool KickQueenBee(ObjNode* queen, float vx, float vz, float damage)
{
	const int anim = queen->Skeleton->animNum;
	if (anim == QUEEN_ANIM_HIT || anim == QUEEN_ANIM_DEAD)
		return false;
	return HitQueen(queen, {vx, kHitLift, vz}, damage);
}

bool KillQueenBee(ObjNode* queen)
{
	if (queen->Skeleton->animNum == QUEEN_ANIM_DEAD)
		return false;
	StopFlyingEnemySound(queen);
	ReportEnemyKill(queen);
	queen->MapItem = nullptr;
	queen->CollisionType = COLLTYPE_SOLID;
	BlendToSkeletonAnim(queen->Skeleton, QUEEN_ANIM_DEAD, 8);
	Burst(queen->Position, 60, 400, 700, 0.8f);
	queen->FloatVars[kDeathTimer] = kDeathTime;
	return true;
}
