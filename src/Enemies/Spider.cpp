// The spider: hangs hidden high above the ground until the player comes near, drops on its thread,
// walks at the player and spits web balls that trap the bug for a while; a walking spider pounces on a
// trapped bug. Map spiders come from map item 36 (and start hanging), spline spiders walk their spline
// until the player comes near.
//
// Invariants:
// - A hanging spider is hidden and has CollisionType 0: nothing can touch it until it starts to drop.
// - ChainedNode is the spider's thread while the spider holds it (hanging or dropping) and null after;
//   a let-go thread lives on its own until it is culled or leaves the item area.
// - A web trap exists only while the player is the bug in BUGANIM_TRAPPED; it deletes itself the first
//   frame that is no longer so, or when its time runs out (and then it sets the bug standing).
#include "Enemies/Enemies.h"

#include "Audio/Sound.h"
#include "Items/ItemCommon.h"
#include "Objects/Collision.h"
#include "Objects/ObjectNodes.h"
#include "Player/Player.h"
#include "QD3D/MeshEffects.h"
#include "QD3D/ModelGroups.h"
#include "QD3D/View.h"
#include "Skeleton/SkeletonAnim.h"
#include "System/Alerts.h"
#include "System/GameFlow.h"
#include "System/Trace.h"
#include "Terrain/Splines.h"
#include "Terrain/Terrain.h"
#include "Terrain/TerrainItems.h"
#include "Terrain/TerrainQueries.h"

#include <cmath>

namespace {

enum
{
	SPIDER_ANIM_HANG = 0,
	SPIDER_ANIM_DROP = 1,
	SPIDER_ANIM_WALK = 2,
	SPIDER_ANIM_SPIT = 3,
	SPIDER_ANIM_DEAD = 4,
	SPIDER_ANIM_KNOCKEDDOWN = 5,
	SPIDER_ANIM_GETUP = 6,
	SPIDER_ANIM_POUNCE = 7,
	SPIDER_NUM_ANIMS = 8,
};

constexpr int kSpitFlag = 0;                  // EventFlags: the spit moment of the spitting animation
constexpr int kKnockedTimer = 0;              // FloatVars
constexpr int kWebBallScale = 3;              // FloatVars of a web ball
constexpr int kTrapWobble0 = 0;               // FloatVars 0..2 of a web trap

constexpr float kSpiderScale = 0.9f;
constexpr float kHangHeight = 1000.0f;        // above the floor while hanging
constexpr float kWalkHeight = 55.0f;          // the spider's origin above the floor once down
constexpr float kThreadAbove = 100.0f;        // the thread hangs this far above the spider
constexpr uint16_t kThreadSortKey = 3000;
constexpr float kThreadScale = 0.9f;
constexpr float kSpiderHealth = 0.3f;
constexpr float kSpiderDamage = 0.2f;
constexpr int kBoxTop = 40, kBoxBottom = -55, kBoxSide = 90;
constexpr uint32_t kSpiderSides = SIDE_LEFT | SIDE_RIGHT | SIDE_FRONT | SIDE_BACK;
constexpr uint32_t kDroppedCollision = COLLTYPE_JUMPTARGET | COLLTYPE_KICKABLE | COLLTYPE_CONTACTHARM | COLLTYPE_ENEMY;
constexpr int kMaxSpidersBeforeDecline = 4;   // declines while more than this many exist

constexpr float kWakeRange = 700.0f;
constexpr float kDropSpeedPerHeight = 1.7f;
constexpr float kDropBaseSpeed = 100.0f;
constexpr float kTurnRate = 0.9f;
constexpr float kWalkSpeed = 300.0f;
constexpr float kWalkAnimRate = 1.2f;
constexpr float kAttackRange = 500.0f;
constexpr float kSpitAimTolerance = 1.0f;     // radians still to turn
constexpr float kPounceUp = 1100.0f;
constexpr float kSplineSpeed = 45.0f;         // spline points per second
constexpr float kSplineAnimRate = 0.9f;
constexpr float kLeaveSplineRange = 500.0f;
constexpr float kBallKnockSpeed = 1400.0f;
constexpr float kBallKnockDamage = 0.6f;

// Web ball.
constexpr Point3D kSpitPoint = {0, 50, -40};  // on joint 0
constexpr int kSpitJoint = 0;
constexpr uint16_t kWebBallSortKey = 4;
constexpr float kWebBallStartScale = 0.09f;
constexpr float kWebBallGrowth = 0.5f;        // scale per second
constexpr float kWebBallSpin = 2.0f;          // radians per second about z
constexpr float kWebBallLife = 1.0f;
constexpr float kWebBallSpeed = 600.0f;
constexpr int kWebBallBoxTop = 50, kWebBallBoxBottom = -100, kWebBallBoxSide = 50;

// Web trap.
constexpr uint16_t kWebTrapSortKey = 3020;
constexpr float kWebTrapScale = 1.2f;
constexpr float kWebTrapLife = 2.5f;
constexpr float kWebTrapWobble = 0.1f;
constexpr float kWebTrapWobbleRates[3] = {6, 8, 5};

// The spider's models in the level's own model group, by level kind (0: the kind has no spiders).
constexpr int kThreadModel[] = {0, 0, 3, 0, 4, 0};
constexpr int kWebBallModel[] = {0, 0, 4, 0, 5, 0};
constexpr int kWebTrapModel[] = {0, 0, 5, 0, 6, 0};

int LevelModel(const int (&table)[6])
{
	return (gLevelKind >= 0 && gLevelKind < 6) ? table[gLevelKind] : 0;
}

int Anim(const ObjNode* spider)
{
	return spider->Skeleton->animNum;
}

float DistanceToPlayer(const Point3D& p)
{
	return QuickDistance2D(p.x, p.z, gPlayerPosition.x, gPlayerPosition.z);
}

float TurnToPlayer(ObjNode* spider)
{
	return TurnObjectTowardPoint(spider, &gCurrentPosition, gPlayerPosition.x, gPlayerPosition.z, kTurnRate, false);
}

bool PlayerIsTrappedBug()
{
	return gPlayerNode && gPlayerIsBug && gPlayerNode->Skeleton
		&& gPlayerNode->Skeleton->animNum == BUGANIM_TRAPPED;
}

void ApplyGravity()
{
	gCurrentVelocity.y -= ENEMY_GRAVITY * gFrameStep;
}

// The parts shared by map and spline spiders.
void SetUpSpider(ObjNode* spider)
{
	spider->Variant = ENEMY_KIND_SPIDER;
	spider->Health = kSpiderHealth;
	spider->Damage = kSpiderDamage;
	spider->CollisionSides = kSpiderSides;
	SetObjectBoxExtents(spider, kBoxTop, kBoxBottom, -kBoxSide, kBoxSide, kBoxSide, -kBoxSide);
	AttachShadowToObject(spider, 8, 8, false);
}

// Lets go of the thread: it stays where it is and goes with the item area.
void ReleaseThread(ObjNode* spider)
{
	ObjNode* thread = spider->ChainedNode;
	if (!thread)
		return;
	spider->ChainedNode = nullptr;
	thread->ChainOwner = nullptr;
	thread->MoveFunc = MoveSpiderThread;
}

//============================================================================
// Web balls
//============================================================================

void ShootWebBall(ObjNode* spider)
{
	Point3D at;
	GetPointOnJoint(spider, kSpitJoint, &kSpitPoint, &at);
	const float heading = spider->Rotation.y;
	ObjNode* ball = Items::MakeItemModel(MODEL_GROUP_LEVELSPECIFIC, LevelModel(kWebBallModel), at.x, at.y, at.z,
		STATUS_BIT_DOUBLESIDED | STATUS_BIT_UNLIT | STATUS_BIT_ADDITIVE | STATUS_BIT_ALTROTORDER, kWebBallSortKey,
		MoveSpiderWebBall, heading + PI, kWebBallStartScale);
	if (!ball)
		return;
	ball->Health = kWebBallLife;
	ball->FloatVars[kWebBallScale] = kWebBallStartScale;
	ball->CollisionType = COLLTYPE_JUMPTARGET | COLLTYPE_PLAYERONLY | COLLTYPE_TRIGGER;
	ball->CollisionSides = SIDE_ALL;
	ball->TriggerFaces = SIDE_ALL;
	ball->Variant = TRIGGER_KIND_SPIDER_WEB;
	SetObjectBoxExtents(ball, kWebBallBoxTop, kWebBallBoxBottom, -kWebBallBoxSide, kWebBallBoxSide, kWebBallBoxSide,
		-kWebBallBoxSide);
	ball->Velocity = {-std::sin(heading) * kWebBallSpeed, 0, -std::cos(heading) * kWebBallSpeed};
}

//============================================================================
// Animation routines: each returns true when the spider was deleted or killed and handled
//============================================================================

bool SpiderDrop(ObjNode* spider);

bool SpiderHang(ObjNode* spider)
{
	if (DistanceToPlayer(gCurrentPosition) >= kWakeRange)
		return false;
	spider->StatusBits &= ~STATUS_BIT_HIDDEN;
	if (spider->ChainedNode)
		spider->ChainedNode->StatusBits &= ~STATUS_BIT_HIDDEN;
	SetSkeletonAnim(spider->Skeleton, SPIDER_ANIM_DROP);
	spider->CollisionType = kDroppedCollision;
	return SpiderDrop(spider);
}

bool SpiderDrop(ObjNode* spider)
{
	const float floor = TerrainHeightAt(gCurrentPosition.x, gCurrentPosition.z, TERRAIN_LAYER_FLOOR);
	gCurrentVelocity.y = -((gCurrentPosition.y - floor) * kDropSpeedPerHeight + kDropBaseSpeed);
	gCurrentPosition.y += gCurrentVelocity.y * gFrameStep;
	if (floor >= gCurrentPosition.y - kWalkHeight) {
		gCurrentPosition.y = floor + kWalkHeight;
		BlendToSkeletonAnim(spider->Skeleton, SPIDER_ANIM_WALK, 5);
		ReleaseThread(spider);
	}
	TurnToPlayer(spider);
	return false;
}

bool SpiderWalk(ObjNode* spider)
{
	spider->Skeleton->playRate = kWalkAnimRate;
	spider->Speed = kWalkSpeed;
	const float remaining = TurnToPlayer(spider);
	const float heading = spider->Rotation.y;
	gCurrentVelocity.x = -std::sin(heading) * kWalkSpeed;
	gCurrentVelocity.z = -std::cos(heading) * kWalkSpeed;
	ApplyGravity();
	StepEnemyMotion();
	if (CollideEnemy(spider, ENEMY_MASK_NORMAL))
		return true;

	const float distance = DistanceToPlayer(gCurrentPosition);
	if (PlayerIsTrappedBug() && distance < kAttackRange) {
		BlendToSkeletonAnim(spider->Skeleton, SPIDER_ANIM_POUNCE, 5);
		gCurrentVelocity = {gPlayerPosition.x - gCurrentPosition.x, kPounceUp, gPlayerPosition.z - gCurrentPosition.z};
	} else if (remaining < kSpitAimTolerance && distance < kAttackRange) {
		BlendToSkeletonAnim(spider->Skeleton, SPIDER_ANIM_SPIT, 2);
		spider->EventFlags[kSpitFlag] = 0;
	}
	return false;
}

bool SpiderSpit(ObjNode* spider)
{
	if (spider->EventFlags[kSpitFlag]) {
		spider->EventFlags[kSpitFlag] = 0;
		ShootWebBall(spider);
	}
	if (spider->Skeleton->stopped)
		SetSkeletonAnim(spider->Skeleton, SPIDER_ANIM_WALK);
	return CollideEnemy(spider, ENEMY_MASK_NORMAL);
}

bool SpiderDead(ObjNode* spider)
{
	EnemyFallDead(spider, true);
	return true;     // EnemyFallDead finished (or deleted) it
}

bool SpiderKnockedDown(ObjNode* spider)
{
	bool died = false;
	if (EnemyKnockedDownStep(spider, kKnockedTimer, &died) && !died)
		SetSkeletonAnim(spider->Skeleton, SPIDER_ANIM_GETUP);
	return true;     // the shared step finished the move
}

bool SpiderGetUp(ObjNode* spider)
{
	ApplyEnemyFrictionXZ(ENEMY_GETUP_FRICTION);
	ApplyGravity();
	StepEnemyMotion();
	if (spider->Skeleton->stopped)
		SetSkeletonAnim(spider->Skeleton, SPIDER_ANIM_WALK);
	return CollideEnemy(spider, ENEMY_MASK_NORMAL);
}

bool SpiderPounce(ObjNode* spider)
{
	ApplyGravity();
	StepEnemyMotion();
	if (CollideEnemy(spider, ENEMY_MASK_NORMAL))
		return true;
	if (spider->StatusBits & STATUS_BIT_GROUNDED) {
		gCurrentVelocity = {0, 0, 0};
		BlendToSkeletonAnim(spider->Skeleton, SPIDER_ANIM_WALK, 5);
	}
	return false;
}

using SpiderAnimRoutine = bool (*)(ObjNode* spider);
constexpr SpiderAnimRoutine kSpiderAnimRoutines[SPIDER_NUM_ANIMS] = {
	SpiderHang,          // 0
	SpiderDrop,          // 1
	SpiderWalk,          // 2
	SpiderSpit,          // 3
	SpiderDead,          // 4
	SpiderKnockedDown,   // 5
	SpiderGetUp,         // 6
	SpiderPounce,        // 7
};

// A thread the spider still holds hangs above it.
void PlaceHeldThread(ObjNode* spider)
{
	ObjNode* thread = spider->ChainedNode;
	if (!thread)
		return;
	thread->Position = {spider->Position.x, spider->Position.y + kThreadAbove, spider->Position.z};
	RebuildObjectTransform(thread);
}

bool KnockSpiderDown(ObjNode* spider, const Vector3D& velocity, float damage)
{
	return KnockEnemyDown(spider, MoveSpider, SPIDER_ANIM_KNOCKEDDOWN, kKnockedTimer, &velocity, damage);
}

} // namespace

//============================================================================
// Creation
//============================================================================

bool AddSpider(TerrainItemEntry* item, int x, int z)
{
	if (gEnemyCount > MAX_ENEMIES_FOR_MAP_ADD || gEnemyCountByKind[ENEMY_KIND_SPIDER] > kMaxSpidersBeforeDecline)
		return false;

	const float fx = float(x), fz = float(z);
	ObjNode* spider = MakeEnemySkeleton(SKELETON_TYPE_SPIDER, fx, fz, kSpiderScale);
	const float floor = spider->Position.y;
	spider->Position.y = floor + kHangHeight;
	spider->StatusBits |= STATUS_BIT_HIDDEN;
	spider->CollisionType = 0;
	spider->MoveFunc = MoveSpider;
	spider->MapItem = item;
	SetUpSpider(spider);
	RebuildObjectTransform(spider);

	ObjNode* thread = Items::MakeItemModel(MODEL_GROUP_LEVELSPECIFIC, LevelModel(kThreadModel), fx, floor + kThreadAbove,
		fz, gDistanceFadeStatusBits | STATUS_BIT_HIDDEN, kThreadSortKey, nullptr, 0, kThreadScale);
	GAME_ASSERT(thread);
	spider->ChainedNode = thread;
	thread->ChainOwner = spider;

	CountEnemy(ENEMY_KIND_SPIDER);
	return true;
}

bool PrimeSpiderOnSpline(int splineIndex, SplineItemEntry* item)
{
	GAME_ASSERT(gSplineTable && splineIndex >= 0 && splineIndex < gSplineCount);
	float x, z;
	GetCoordOnSpline(&(*gSplineTable)[splineIndex], item->placement, &x, &z);

	ObjNode* spider = MakeEnemySkeleton(SKELETON_TYPE_SPIDER, x, z, kSpiderScale);
	spider->Position.y += kWalkHeight;
	SetSkeletonAnim(spider->Skeleton, SPIDER_ANIM_WALK);
	spider->CollisionType |= COLLTYPE_KICKABLE | COLLTYPE_JUMPTARGET;
	SetUpSpider(spider);
	spider->SplineItem = item;
	spider->SplineIndex = uint8_t(splineIndex);
	spider->SplinePos = item->placement;
	spider->MoveFunc = nullptr;              // MoveSpider once it leaves the spline
	spider->SplineMoveFunc = MoveSpiderOnSpline;
	RebuildObjectTransform(spider);

	AddToSplineObjectList(spider);
	UnlinkObject(spider->Shadow);
	UnlinkObject(spider);
	return true;
}

//============================================================================
// Moving
//============================================================================

void MoveSpider(ObjNode* node)
{
	if (ItemLeftActiveArea(node)) {
		DeleteEnemy(node);
		return;
	}
	FetchObjectMotion(node);
	const int anim = Anim(node);
	const SpiderAnimRoutine routine = anim < SPIDER_NUM_ANIMS ? kSpiderAnimRoutines[anim] : nullptr;
	if (routine && routine(node))
		return;
	FinishEnemyMove(node);
	PlaceHeldThread(node);
}

void MoveSpiderOnSpline(ObjNode* node)
{
	if (!SplineObjectInView(node))
		return;
	node->Skeleton->playRate = kSplineAnimRate;
	const Point3D old = node->Position;
	AdvanceOnSpline(node, kSplineSpeed);
	float x, z;
	SplineObjectCoord(node, &x, &z);
	node->Rotation.y = YAngleTowardPoint(node->Rotation.y, old.x, old.z, x, z);
	node->Position = {x, TerrainHeightAt(x, z, TERRAIN_LAYER_FLOOR) + kWalkHeight, z};
	RebuildObjectTransform(node);
	CalcObjectBoxFromNode(node);
	UpdateObjectShadow(node);
	if (DistanceToPlayer(node->Position) < kLeaveSplineRange)
		EnemyLeaveSpline(node, MoveSpider);
}

void MoveSpiderThread(ObjNode* node)
{
	if ((node->StatusBits & STATUS_BIT_CULLED) || ItemLeftActiveArea(node))
		DeleteObject(node);
}

void MoveSpiderWebBall(ObjNode* node)
{
	node->Health -= gFrameStep;
	if (ItemLeftActiveArea(node) || node->Health <= 0) {
		DeleteObject(node);
		return;
	}
	const float dt = gFrameStep;
	node->Position.x += node->Velocity.x * dt;
	node->Position.y += node->Velocity.y * dt;
	node->Position.z += node->Velocity.z * dt;
	node->FloatVars[kWebBallScale] += kWebBallGrowth * dt;
	const float s = node->FloatVars[kWebBallScale];
	node->Scale = {s, s, s};
	node->Rotation.z += kWebBallSpin * dt;
	if (3 * node->Health < 1)
		SetObjectOpacity(node, 3 * node->Health);
	RebuildObjectTransform(node);
	CalcObjectBoxFromNode(node);
}

bool DoTrig_SpiderWeb(ObjNode* webBall, ObjNode*, uint32_t)
{
	if (Items::IsDeleted(webBall))
		return false;
	DeleteObject(webBall);
	if (!gPlayerNode || PlayerIsTrappedBug())
		return false;

	if (gPlayerIsBug)
		BlendToSkeletonAnim(gPlayerNode->Skeleton, BUGANIM_TRAPPED, 5);
	else
		InitPlayer_Bug(gPlayerNode, &gPlayerPosition, gPlayerNode->Rotation.y, BUGANIM_TRAPPED);

	const Point3D& at = gPlayerNode->Position;
	Trace_Printf(kTrace_Events, "EVENT trapped x=%.0f z=%.0f", at.x, at.z);
	ObjNode* trap = Items::MakeItemModel(MODEL_GROUP_LEVELSPECIFIC, LevelModel(kWebTrapModel), at.x, at.y, at.z,
		STATUS_BIT_DOUBLESIDED_2PASS | STATUS_BIT_UNLIT | STATUS_BIT_ADDITIVE, kWebTrapSortKey, MoveSpiderWebTrap, 0,
		kWebTrapScale);
	if (trap)
		trap->Health = kWebTrapLife;
	return false;
}

void MoveSpiderWebTrap(ObjNode* node)
{
	node->Health -= gFrameStep;
	if (!PlayerIsTrappedBug()) {
		ExplodeObject(node, 700, 9, 1, 0.6f);
		DeleteObject(node);
		return;
	}
	if (node->Health <= 0) {
		BlendToSkeletonAnim(gPlayerNode->Skeleton, BUGANIM_STAND, 3);
		ExplodeObject(node, 700, 9, 1, 0.6f);
		DeleteObject(node);
		return;
	}
	float wobble[3];
	for (int i = 0; i < 3; i++) {
		node->FloatVars[kTrapWobble0 + i] += kWebTrapWobbleRates[i] * gFrameStep;
		wobble[i] = node->FloatVars[kTrapWobble0 + i];
	}
	node->Scale = {kWebTrapScale + kWebTrapWobble * std::sin(wobble[0]), kWebTrapScale + kWebTrapWobble * std::cos(wobble[1]),
		kWebTrapScale + kWebTrapWobble * std::sin(wobble[2])};
	node->Position = gPlayerNode->Position;
	RebuildObjectTransform(node);
}

//============================================================================
// Hits, knocks, death
//============================================================================

bool BallHitSpider(ObjNode* player, ObjNode* spider)
{
	if (player->Speed <= kBallKnockSpeed)
		return false;
	bool died = false;
	if (Anim(spider) != SPIDER_ANIM_KNOCKEDDOWN) {
		const Vector3D v = {player->Velocity.x * 0.8f, player->Velocity.y * 0.8f + 250.0f, player->Velocity.z * 0.8f};
		died = KnockSpiderDown(spider, v, kBallKnockDamage);
	}
	PlayEffect3DWithParms(EFFECT_POUND, &player->Position, 62, 2);
	return died;
}

bool KnockSpider(ObjNode* spider, const Vector3D* velocity, float damage)
{
	if (Anim(spider) == SPIDER_ANIM_KNOCKEDDOWN)
		return false;
	return KnockSpiderDown(spider, *velocity, damage);
}

bool KillSpider(ObjNode* spider)
{
	if (Anim(spider) == SPIDER_ANIM_DEAD)
		return false;
	KillEnemyCommon(spider, MoveSpider);
	SetSkeletonAnim(spider->Skeleton, SPIDER_ANIM_DEAD);
	return false;
}
