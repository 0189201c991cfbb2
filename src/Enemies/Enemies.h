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

// ---- Winged fire ant ----
ObjNode* MakeFireAnt(float x, float z);
bool AddWingedFireAnt(TerrainItemEntry* item, int x, int z);
void MoveFireAnt(ObjNode* node);
bool BallHitFireAnt(ObjNode* player, ObjNode* ant);
bool KillFireAnt(ObjNode* ant);

// ---- Firefly ----
constexpr uint16_t FIREFLY_DROP_MARKER_ITEM = 42;     // map item: where a firefly lets the player go
extern ObjNode* gFollowingFireFly;                    // the one firefly following the player, or null
extern float gFireFlyTargetX, gFireFlyTargetZ;        // the carrying firefly's drop point (world units)
bool AddFireFly(TerrainItemEntry* item, int x, int z);
void MoveFireFly(ObjNode* node);
bool KillFireFly(ObjNode* node);
// Level start: no firefly follows the player.
void ForgetFireFlies();

// ---- Larva ----
bool AddLarva(TerrainItemEntry* item, int x, int z);
// The queen's brood: a larva at (x, z) with a random heading; null when 5 larvae exist.
ObjNode* MakeLarvaAt(float x, float z);
bool PrimeLarvaOnSpline(int splineIndex, SplineItemEntry* item);
void MoveLarva(ObjNode* node);
void MoveLarvaOnSpline(ObjNode* node);
bool LarvaLeaveSpline(ObjNode* larva);
bool SquashLarva(ObjNode* player, ObjNode* larva);
bool KillLarva(ObjNode* larva);

// ---- Roach ----
extern int32_t gRoachGasFireGroup;      // the particle group of gas fires, −1 when none
bool AddRoach(TerrainItemEntry* item, int x, int z);
bool PrimeRoachOnSpline(int splineIndex, SplineItemEntry* item);
void MoveRoach(ObjNode* node);
void MoveRoachOnSpline(ObjNode* node);
// Trails a gas cloud whenever its timer (restarted at 0 … 0.1 s) reaches 0.4 s: every 0.3–0.4 s.
void MakeRoachGas(ObjNode* roach);
void MoveRoachGas(ObjNode* cloud);
bool BallHitRoach(ObjNode* player, ObjNode* roach);
bool KnockRoach(ObjNode* roach, const Vector3D* velocity, float damage);
bool KillRoach(ObjNode* roach);

// ---- Slug and caterpillar (segmented crawlers on splines) ----
struct SegmentedCrawlerKind
{
	int skeletonType;
	int enemyKind;
	float baseScale;
	float startHeight;        // the node above the floor when made
	float damage;
	float splineSpeed;        // spline points per second
	float spacing;            // spline points between joints
	float heightOffset;       // segments this far below the floor height
	float boxHalfSize;
	void (*splineMove)(ObjNode*);
};
ObjNode* PrimeSegmentedCrawler(int splineIndex, SplineItemEntry* item, const SegmentedCrawlerKind& kind);
void MoveSegmentedCrawlerOnSpline(ObjNode* node, const SegmentedCrawlerKind& kind);
// Lays the joints along the spline behind the head: one box and one world matrix per joint, the bulge
// phase falling by 0.8 × dt per joint.
void UpdateSegmentedCrawler(ObjNode* node, float spacing, float heightOffset, float boxHalfSize, float baseScale,
	float* phase);
bool PrimeSlugOnSpline(int splineIndex, SplineItemEntry* item);
void MoveSlugOnSpline(ObjNode* node);
bool PrimeCaterpillarOnSpline(int splineIndex, SplineItemEntry* item);
void MoveCaterpillarOnSpline(ObjNode* node);

// ---- Boxer fly ----
bool AddBoxerFly(TerrainItemEntry* item, int x, int z);
bool PrimeBoxerFlyOnSpline(int splineIndex, SplineItemEntry* item);
void MoveBoxerFly(ObjNode* node);
void MoveBoxerFlyOnSpline(ObjNode* node);
bool BallHitBoxerFly(ObjNode* player, ObjNode* fly);
// Kills the fly with the given body velocity; false (the fly's own move goes on as a dead body).
bool KillBoxerFly(ObjNode* fly, float vx, float vy, float vz);
bool KillBoxerFlyByDamage(ObjNode* fly);                 // the kill routine reached through DamageEnemy
void KickBoxerFly(ObjNode* fly, const Vector3D* kickVelocity, float damage);

// ---- Mosquito ----
bool AddMosquito(TerrainItemEntry* item, int x, int z);
bool PrimeMosquitoOnSpline(int splineIndex, SplineItemEntry* item);
void MoveMosquito(ObjNode* node);
void MoveMosquitoOnSpline(ObjNode* node);
bool BallHitMosquito(ObjNode* player, ObjNode* mosquito);
// Kills the mosquito (letting a caught player go) with the given body velocity; false.
bool KillMosquito(ObjNode* mosquito, float vx, float vy, float vz);
bool KillMosquitoByDamage(ObjNode* mosquito);            // the kill routine reached through DamageEnemy
void KickMosquito(ObjNode* mosquito, const Vector3D* kickVelocity, float damage);

// ---- Flying bee ----
bool AddFlyingBee(TerrainItemEntry* item, int x, int z);
// A bee released at the point (queen, nest), diving-harmful from the start; false when more than 3 exist.
bool MakeFlyingBeeAt(const Point3D* where);
void MoveFlyingBee(ObjNode* node);
bool BallHitFlyingBee(ObjNode* player, ObjNode* bee);
// The contact reaction of a diving bee that hurt the player: a fast ball kills it as a ball hit does.
bool FlyingBeeContact(ObjNode* player, ObjNode* bee);
bool KillFlyingBee(ObjNode* bee);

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

// ---- Worker bee (map item 48, spline item 48; the hive) ----
bool AddWorkerBee(TerrainItemEntry* item, int x, int z);
bool PrimeWorkerBeeOnSpline(int splineIndex, SplineItemEntry* item);
void MoveWorkerBee(ObjNode* node);
void MoveWorkerBeeOnSpline(ObjNode* node);
void MoveStinger(ObjNode* node);
// The ball never hurts a worker: the bee may stab at once; false.
bool BallHitWorkerBee(ObjNode* player, ObjNode* bee);
bool KillWorkerBee(ObjNode* bee);

// ---- Queen bee (map item 49: her bases; the one with parm[0] = 0 makes her) and her eggs ----
constexpr int MAX_QUEEN_BASES = 15;
extern ObjNode* gQueenBeeObj;                         // the live queen, or null
extern int gNumQueenBases;
extern float gQueenBaseCoord[MAX_QUEEN_BASES][2];     // x, z in world units, in map-list order
extern int gQueenBaseOrder[MAX_QUEEN_BASES];          // each base's order number (parm[0])
extern int gQueenBaseIndex;                           // the order number she flies to or stands on
extern Point3D gQueenMidPoint;                        // the hover point halfway to the next base
extern float gQueenTarget[2];                         // x, z of the next base
// Level start: no queen, no bases (and the boss bar forgets her).
void ForgetQueenBee();
// Every map item 49 in list order is a base; none is the fatal assertion "No bases found".
void FindQueenBases();
bool AddQueenBee(TerrainItemEntry* item, int x, int z);
void MoveQueenBee(ObjNode* node);
void MoveQueenEgg(ObjNode* egg);
// Only a ball faster than 1400 hurts her (0.7), never while she is still reeling from a hit.
bool BallHitQueenBee(ObjNode* player, ObjNode* queen);
bool KickQueenBee(ObjNode* queen, float vx, float vz, float damage);
bool KillQueenBee(ObjNode* queen);
