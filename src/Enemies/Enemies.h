// Enemy framework: kinds, per-kind counters and the limits checked when an enemy is added from the map,
// creation, collision, damage and death, leaving a spline, the nearest-enemy query and the work that
// the player's movement hands to enemies (ball hits, kicks, stomps). The ant and the container critter
// live in Ant.cpp and Critter.cpp; later kinds plug into the same tables.
//
// Invariants:
// - gEnemyCountByKind[k] counts the live enemies of kind k that are not on a spline; gEnemyCount counts
//   the same over every kind except ENEMY_KIND_FIREFLY. DeleteEnemy is the only way a counted enemy
//   leaves, and never drives a counter below 0.
// - An enemy on a spline (STATUS_BIT_FOLLOWSPLINE) is counted when EnemyLeaveSpline takes it off.
// - Every enemy move routine works on gCurrentPosition / gCurrentVelocity between FetchObjectMotion and
//   FinishEnemyMove (or a deletion).
#pragma once

#include <cstdint>

#include "QD3D/QD3DMath.h"
#include "Skeleton/SkeletonDef.h"

struct ObjNode;
struct TerrainItemEntry;
struct SplineItemEntry;

// ---- Kinds (ObjNode::Variant) ----
enum
{
	ENEMY_KIND_BOXERFLY = 0,
	ENEMY_KIND_SLUG = 1,
	ENEMY_KIND_ANT = 2,
	ENEMY_KIND_FIREANT = 3,
	ENEMY_KIND_PONDFISH = 4,
	ENEMY_KIND_MOSQUITO = 5,
	ENEMY_KIND_SPIDER = 6,
	ENEMY_KIND_CATERPILLAR = 7,
	ENEMY_KIND_LARVA = 8,
	ENEMY_KIND_FLYINGBEE = 9,
	ENEMY_KIND_WORKERBEE = 10,
	ENEMY_KIND_QUEENBEE = 11,
	ENEMY_KIND_ROACH = 12,
	ENEMY_KIND_SKIPPY = 13,
	ENEMY_KIND_KINGANT = 14,
	ENEMY_KIND_CRITTER = 15,
	ENEMY_KIND_FIREFLY = 16,
};
constexpr int MAX_ENEMY_KINDS = 20;                   // size of the per-kind counter table
constexpr int MAX_ENEMIES_FOR_MAP_ADD = 10;           // "all enemies ≤ 10": decline while gEnemyCount > this
constexpr float ENEMY_NO_NEAREST_DISTANCE = 10000000.0f;

// Collision masks shared by the enemy kinds.
constexpr uint32_t ENEMY_MASK_NORMAL = 0x2112;        // LIQUID | HURTSENEMY | SOLID | ENEMY
constexpr uint32_t ENEMY_MASK_DEAD_BODY = 0x12;       // SOLID | ENEMY

// Per-frame (not time-scaled) frictions of knocked-down, getting-up and dead bodies.
constexpr float ENEMY_KNOCKDOWN_FRICTION = 140.0f;
constexpr float ENEMY_GETUP_FRICTION = 60.0f;
constexpr float ENEMY_GRAVITY = 2000.0f;

// ---- Counters ----
extern int16_t gEnemyCountByKind[MAX_ENEMY_KINDS];
extern int16_t gEnemyCount;

// Level start: both counters to 0, the level's boss pointers cleared, and the enemies' reactions put into
// the player's movement hooks and the buddy.
void ResetEnemyCounts();
// Puts the enemies' reactions into gPlayerMoveHooks and the buddy (idempotent).
void InstallEnemyHooks();

// Counts one more enemy of the kind (and in gEnemyCount, except fireflies).
void CountEnemy(int kind);

// ---- Creation, deletion, splines ----
// A skeleton enemy at (x, floor height, z); fatal assertion "newObj" when no object can be made.
ObjNode* MakeEnemySkeleton(int skeletonType, float x, float z, float scale);
void DeleteEnemy(ObjNode* node);
// Takes a spline enemy (with its chained object and shadow) off its spline into the object list and
// counts it; false when it was not on a spline.
bool EnemyLeaveSpline(ObjNode* node, void (*moveRoutine)(ObjNode*));

// ---- Motion and collision ----
void StepEnemyMotion();
void FinishEnemyMove(ObjNode* node);
// Moves each horizontal velocity component of gCurrentVelocity toward 0 by `amount` (never past 0).
void ApplyEnemyFrictionXZ(float amount);
// Collides the enemy at gCurrentPosition; true when that killed it (and it was handled).
bool CollideEnemy(ObjNode* node, uint32_t collisionMask);
// Health −= damage; runs the kind's kill routine at Health ≤ 0 and returns its result.
bool DamageEnemy(ObjNode* node, float damage);
// Kill routine of a kind (null: the kind cannot be killed). Later kinds register theirs here.
using EnemyKillRoutine = bool (*)(ObjNode* node);
extern EnemyKillRoutine gEnemyKillRoutines[MAX_ENEMY_KINDS];

// The COLLTYPE_ENEMY node nearest to (x, z) in the approximate metric, over the objects before the first
// with sort key SLOT_OF_DUMB; null and ENEMY_NO_NEAREST_DISTANCE when there is none.
ObjNode* NearestEnemy(float x, float z, float* outDistance);

// The buzz of flying kinds (effect "FlyBuzz" looping on the node's SoundChannel) and stopping it.
void UpdateFlyingEnemySound(ObjNode* node);
void StopFlyingEnemySound(ObjNode* node);
// The shared dead-body step of flying and crawling kinds: deleted when culled (and, with
// requireFar, more than 600 from the player); otherwise falls with friction and collides as a body.
// Returns true when the body was deleted.
bool EnemyFallDead(ObjNode* node, bool requireFar);
// Knocking a creature down and the knocked-down step, shared by crawling kinds: see Enemies.cpp.
// knockedAnim is the kind's knocked-down animation; timer is the FloatVars slot of its knocked timer.
bool KnockEnemyDown(ObjNode* node, void (*dispatcher)(ObjNode*), int knockedAnim, int timerSlot,
		const Vector3D* velocity, float damage);
// One knocked-down step; returns true when the timer ran out this frame (the kind decides what's next),
// and sets *outDied when the collision killed it.
bool EnemyKnockedDownStep(ObjNode* node, int timerSlot, bool* outDied);
// The shared kill: off any spline, never returns (MapItem cleared), solid. The caller sets the dead
// animation and returns false.
void KillEnemyCommon(ObjNode* node, void (*dispatcher)(ObjNode*));

// The events trace line of an enemy's death.
void ReportEnemyKill(const ObjNode* node);

// ---- Ants ----
ObjNode* MakeAntObject(float x, float z, bool withShadow, bool throwsRocks);
bool AddAnt(TerrainItemEntry* item, int x, int z);
bool PrimeAntOnSpline(int splineIndex, SplineItemEntry* item);
void MoveAnt(ObjNode* node);
void MoveAntOnSpline(ObjNode* node);
bool BallHitAnt(ObjNode* player, ObjNode* ant);
bool KnockAnt(ObjNode* ant, const Vector3D* velocity, float damage);
bool KillAnt(ObjNode* ant);

// ---- Critter (from a power-up container) ----
ObjNode* MakeCritter(const Point3D* where);
void MoveCritter(ObjNode* node);
bool SquashCritter(ObjNode* player, ObjNode* critter);
bool KillCritter(ObjNode* critter);

// ---- Spider (map item 36, spline item 36) and its web ----
constexpr uint8_t TRIGGER_KIND_SPIDER_WEB = 7;        // a web ball's trigger kind (Variant)
bool AddSpider(TerrainItemEntry* item, int x, int z);
bool PrimeSpiderOnSpline(int splineIndex, SplineItemEntry* item);
void MoveSpider(ObjNode* node);
void MoveSpiderOnSpline(ObjNode* node);
void MoveSpiderThread(ObjNode* node);
void MoveSpiderWebBall(ObjNode* node);
void MoveSpiderWebTrap(ObjNode* node);
// The web ball touched the player: the bug is trapped (a ball becomes the trapped bug) under a web that
// holds it for a while. Never blocks.
bool DoTrig_SpiderWeb(ObjNode* webBall, ObjNode* who, uint32_t sideBits);
bool BallHitSpider(ObjNode* player, ObjNode* spider);
bool KnockSpider(ObjNode* spider, const Vector3D* velocity, float damage);
bool KillSpider(ObjNode* spider);

// ---- Pond fish (map item 25) ----
bool AddPondFish(TerrainItemEntry* item, int x, int z);
void MovePondFish(ObjNode* node);

// ---- Skippy (map item 54, spline item 54) ----
bool AddSkippy(TerrainItemEntry* item, int x, int z);
bool PrimeSkippyOnSpline(int splineIndex, SplineItemEntry* item);
void MoveSkippy(ObjNode* node);
void MoveSkippyOnSpline(ObjNode* node);
bool KillSkippy(ObjNode* skippy);

// ---- Stomping foot (spline item 35; a hazard, not a counted enemy) ----
enum
{
	FOOT_STATE_LIFTING = 0,
	FOOT_STATE_STAMPING = 1,
	FOOT_STATE_PLANTED = 2,
};
constexpr int FOOT_NUM_BOXES = 3;                     // two foot boxes and the leg
bool PrimeFoot(int splineIndex, SplineItemEntry* item);
void MoveFoot(ObjNode* node);
// The three boxes from the foot's position and heading.
void CalcFootBoxes(ObjNode* foot);
