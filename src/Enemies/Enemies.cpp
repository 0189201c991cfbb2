// Enemy framework: counters and limits, creation and deletion, leaving a spline, collision, damage and
// kills, the nearest-enemy query, and the routines several enemy kinds share (buzz, falling dead,
// knock-down). Invariants are listed in Enemies.h.
#include "Enemies/Enemies.h"
#include "Enemies/AntKing.h"

#include "Audio/Sound.h"
#include "Items/Particles.h"
#include "Objects/Collision.h"
#include "Objects/ObjectNodes.h"
#include "Player/Buddy.h"
#include "Player/Player.h"
#include "Player/PlayerMove.h"
#include "Skeleton/SkeletonAnim.h"
#include "System/Alerts.h"
#include "System/GameFlow.h"
#include "System/Trace.h"
#include "QD3D/View.h"
#include "Terrain/Fences.h"
#include "Terrain/Splines.h"
#include "Terrain/Terrain.h"
#include "Terrain/TerrainQueries.h"

#include <cmath>

// Live count per enemy kind, indexed by Variant. CountEnemy raises it, and DeleteEnemy lowers it
// and clamps it at 0.
int16_t gEnemyCountByKind[MAX_ENEMY_KINDS];
// Total of counted enemies. Fireflies are counted per kind but left out here, so this can be
// smaller than the sum of gEnemyCountByKind.
int16_t gEnemyCount;

namespace {

// A skeleton enemy's sort slot is this base plus its skeleton type; for example, skeleton type 5
// gets slot 215.
constexpr uint16_t kEnemySortKeyBase = 210;
// Enemies push out of fences by their whole cull-sphere radius.
constexpr float kEnemyFenceFactor = 1.0f;
// Damage taken in each frame that a particle flagged PFLAG_HURTENEMY touches the enemy.
constexpr float kParticleHurtDamage = 0.3f;
// With requireFar set, EnemyFallDead deletes a culled body only when the player is more than this
// 2D distance away.
constexpr float kFallDeadFarDistance = 600.0f;

// Kick and stomp reactions take the player's hook signatures; the ant and the critter keep their own.
void KickAntHook(ObjNode* ant, const Vector3D* velocity, float damage)
{
	KnockAnt(ant, velocity, damage);
}

void KickRoachHook(ObjNode* roach, const Vector3D* velocity, float damage)
{
	KnockRoach(roach, velocity, damage);
}

// A kicked larva dies outright, whatever the kick.
void KickLarvaHook(ObjNode* larva, const Vector3D*, float)
{
	KillLarva(larva);
}

void KickSpiderHook(ObjNode* spider, const Vector3D* velocity, float damage)
{
	KnockSpider(spider, velocity, damage);
}

// The queen bee's kick routine takes only the horizontal components, so the kick's vertical
// velocity is dropped.
void KickQueenBeeHook(ObjNode* queen, const Vector3D* velocity, float damage)
{
	KickQueenBee(queen, velocity->x, velocity->z, damage);
}

bool CountsInTotal(int kind)
{
	return kind != ENEMY_KIND_FIREFLY;
}

} // namespace

// Indexed by Variant. DamageEnemy calls the entry once Health reaches 0 or below and passes its
// result back; true makes CollideEnemy stop at once. A null entry leaves the enemy alive with
// non-positive Health.
EnemyKillRoutine gEnemyKillRoutines[MAX_ENEMY_KINDS] = {
	KillBoxerFlyByDamage,   // 0
	nullptr,        // 1  slug: cannot be killed
	KillAnt,        // 2
	KillFireAnt,    // 3
	nullptr,        // 4  pond fish: cannot be killed
	KillMosquitoByDamage,   // 5
	KillSpider,     // 6
	nullptr,        // 7  caterpillar: cannot be killed
	KillLarva,      // 8
	KillFlyingBee,  // 9
	KillWorkerBee,  // 10
	KillQueenBee,   // 11
	KillRoach,      // 12
	KillSkippy,     // 13
	KillAntKing,    // 14
	KillCritter,    // 15
	KillFireFly,    // 16
};

//============================================================================
// Counters and hooks
//============================================================================

void InstallEnemyHooks()
{
	// Ball, stomp and contact hooks are indexed by enemy kind, while kick hooks are indexed by
	// skeleton type.
	gPlayerMoveHooks.ballHitEnemy[ENEMY_KIND_ANT] = BallHitAnt;
	gPlayerMoveHooks.ballHitEnemy[ENEMY_KIND_FIREANT] = BallHitFireAnt;
	gPlayerMoveHooks.kickEnemy[SKELETON_TYPE_ANT] = KickAntHook;
	gPlayerMoveHooks.stompEnemy[ENEMY_KIND_CRITTER] = SquashCritter;
	gPlayerMoveHooks.stompEnemy[ENEMY_KIND_LARVA] = SquashLarva;
	gPlayerMoveHooks.kickEnemy[SKELETON_TYPE_LARVA] = KickLarvaHook;
	gPlayerMoveHooks.ballHitEnemy[ENEMY_KIND_ROACH] = BallHitRoach;
	gPlayerMoveHooks.kickEnemy[SKELETON_TYPE_ROACH] = KickRoachHook;
	gPlayerMoveHooks.ballHitEnemy[ENEMY_KIND_BOXERFLY] = BallHitBoxerFly;
	gPlayerMoveHooks.kickEnemy[SKELETON_TYPE_BOXERFLY] = KickBoxerFly;
	gPlayerMoveHooks.ballHitEnemy[ENEMY_KIND_MOSQUITO] = BallHitMosquito;
	gPlayerMoveHooks.kickEnemy[SKELETON_TYPE_MOSQUITO] = KickMosquito;
	gPlayerMoveHooks.ballHitEnemy[ENEMY_KIND_FLYINGBEE] = BallHitFlyingBee;
	gPlayerMoveHooks.contactEnemy[ENEMY_KIND_FLYINGBEE] = FlyingBeeContact;
	gPlayerMoveHooks.ballHitEnemy[ENEMY_KIND_SPIDER] = BallHitSpider;
	gPlayerMoveHooks.kickEnemy[SKELETON_TYPE_SPIDER] = KickSpiderHook;
	gPlayerMoveHooks.ballHitEnemy[ENEMY_KIND_KINGANT] = BallHitAntKing;
	gPlayerMoveHooks.kickEnemy[SKELETON_TYPE_ANTKING] = KickAntKingHook;
	gPlayerMoveHooks.ballHitEnemy[ENEMY_KIND_WORKERBEE] = BallHitWorkerBee;
	gPlayerMoveHooks.ballHitEnemy[ENEMY_KIND_QUEENBEE] = BallHitQueenBee;
	gPlayerMoveHooks.kickEnemy[SKELETON_TYPE_QUEENBEE] = KickQueenBeeHook;
	// The buddy's hits go through DamageEnemy too, so its kills use the same kill table.
	gBuddyDamageEnemy = DamageEnemy;
}

void ResetEnemyCounts()
{
	// Level start zeroes every counter and clears the per-level firefly, roach gas, ant king and
	// queen bee state before reinstalling the hooks.
	for (int16_t& count : gEnemyCountByKind)
		count = 0;
	gEnemyCount = 0;
	ForgetFireFlies();
	gRoachGasFireGroup = -1;
	ForgetAntKing();
	ForgetQueenBee();
	InstallEnemyHooks();
}

void CountEnemy(int kind)
{
	// Any kind outside the table fails the assertion.
	GAME_ASSERT(kind >= 0 && kind < MAX_ENEMY_KINDS);
	gEnemyCountByKind[kind]++;
	if (CountsInTotal(kind))
		gEnemyCount++;
}

//============================================================================
// Creation, deletion, splines
//============================================================================

ObjNode* MakeEnemySkeleton(int skeletonType, float x, float z, float scale)
{
	NewObjectParams& def = gNewObjectDefinition;
	def = NewObjectParams{};
	def.ModelType = uint8_t(skeletonType);
	def.StartAnim = 0;
	// The enemy is placed on the floor; callers that hover add their own height afterwards.
	def.Coord = {x, TerrainHeightAt(x, z, TERRAIN_LAYER_FLOOR), z};
	def.Flags = gDistanceFadeStatusBits;
	def.Slot = uint16_t(kEnemySortKeyBase + skeletonType);
	// There is no move routine yet; each caller assigns MoveFunc, or SplineMoveFunc for spline
	// enemies.
	def.MoveCall = nullptr;
	def.Rot = 0;
	def.Scale = scale;
	ObjNode* newObj = MakeNewSkeletonObject(&def);
	GAME_ASSERT(newObj);

	// This is the base collision type; callers OR in extra bits such as kickable or jump target.
	newObj->CollisionType = COLLTYPE_ENEMY | COLLTYPE_CAMERABLOCK;
	newObj->CollisionSides = SIDE_ALL;
	return newObj;
}

void DeleteEnemy(ObjNode* node)
{
	// Spline followers are skipped here because they are counted only when EnemyLeaveSpline runs.
	// Deleting one still on its spline must leave the counters alone.
	if (!(node->StatusBits & STATUS_BIT_FOLLOWSPLINE)) {
		const int kind = node->Variant;
		if (kind < MAX_ENEMY_KINDS) {
			gEnemyCountByKind[kind]--;
			// An underflow means a delete had no matching count; it raises an alert and clamps the
			// count to 0.
			if (gEnemyCountByKind[kind] < 0) {
				ShowAlert("DeleteEnemy: < 0");
				gEnemyCountByKind[kind] = 0;
			}
			if (CountsInTotal(kind)) {
				gEnemyCount--;
				if (gEnemyCount < 0)
					gEnemyCount = 0;
			}
		}
	}
	DeleteObject(node);
}

// This does nothing and returns false for an enemy not on a spline, so kill and knock paths call
// it unconditionally.
bool EnemyLeaveSpline(ObjNode* node, void (*moveRoutine)(ObjNode*))
{
	if (!(node->StatusBits & STATUS_BIT_FOLLOWSPLINE))
		return false;

	// Relinks the node, its chained node and its shadow, which priming unlinked, and then drops
	// the node from the spline object list.
	RelinkObject(node);
	RelinkObject(node->ChainedNode);
	RelinkObject(node->Shadow);
	DropFromSplineObjectList(node);

	// The enemy is counted now, and the point where it left the spline becomes its StartPosition.
	CountEnemy(node->Variant);
	node->StartPosition = node->Position;
	node->MoveFunc = moveRoutine;
	return true;
}

//============================================================================
// Motion and collision
//============================================================================

void StepEnemyMotion()
{
	gCurrentPosition.x += gCurrentVelocity.x * gFrameStep;
	gCurrentPosition.y += gCurrentVelocity.y * gFrameStep;
	gCurrentPosition.z += gCurrentVelocity.z * gFrameStep;
}

void FinishEnemyMove(ObjNode* node)
{
	// Speed is taken from this frame's velocity before the motion is committed to the node.
	node->Speed = Q3Vector3D_Length(&gCurrentVelocity);
	CommitObjectMotion(node);
	RebuildObjectTransform(node);
	if (node->CollisionBoxes)
		CalcObjectBoxFromNode(node);
	UpdateObjectShadow(node);
}

void ApplyEnemyFrictionXZ(float amount)
{
	// Moves a component toward 0 by amount without crossing it. With amount 50, a value of 30
	// becomes 0 and a value of -120 becomes -70.
	auto toward0 = [amount](float v) {
		if (v > 0)
			return v > amount ? v - amount : 0.0f;
		return v < -amount ? v + amount : 0.0f;
	};
	gCurrentVelocity.x = toward0(gCurrentVelocity.x);
	gCurrentVelocity.z = toward0(gCurrentVelocity.z);
}

bool CollideEnemy(ObjNode* node, uint32_t collisionMask)
{
	// Grounded is cleared up front and set again only if the terrain collision below reports
	// contact.
	node->StatusBits &= ~STATUS_BIT_GROUNDED;
	HandleCollisions(node, collisionMask);
	node->StatusBits &= ~STATUS_BIT_HIDESHADOW;

	// A damage routine below may run collision tests of its own; walk a copy of this frame's list.
	const int numCollisions = gNumCollisions;
	CollisionRec collisions[MAX_COLLISIONS];
	for (int i = 0; i < numCollisions; i++)
		collisions[i] = gCollisionList[i];

	for (int i = 0; i < numCollisions; i++) {
		ObjNode* hit = collisions[i].objectPtr;
		// Skips records whose object is null or already marked deleted.
		if (!hit || hit->CollisionType == OBJNODE_DELETED_MARKER)
			continue;
		if (hit->CollisionType & COLLTYPE_HURTSENEMY) {
			// Returning true here tells the caller the enemy was killed or handled, and the caller
			// must not finish its move.
			if (DamageEnemy(node, hit->Damage))
				return true;
		}
		if (hit->CollisionType & COLLTYPE_LIQUID)
			node->StatusBits |= STATUS_BIT_HIDESHADOW;
	}

	if (ParticleHitObject(node, PFLAG_HURTENEMY)) {
		if (DamageEnemy(node, kParticleHurtDamage))
			return true;
	}

	CollideWithFences(node, kEnemyFenceFactor);
	// The incoming velocity is copied because HandleTerrainCollision may change gCurrentVelocity
	// in place.
	const Vector3D incoming = gCurrentVelocity;
	if (HandleTerrainCollision(&gCurrentPosition, &node->OldPosition, &gCurrentVelocity, &incoming,
			-node->BoxBottom, node->BoxTop, Q3Vector3D_Length(&gCurrentVelocity)))
		node->StatusBits |= STATUS_BIT_GROUNDED | STATUS_BIT_TERRAINCONTACT;
	return false;
}

bool DamageEnemy(ObjNode* node, float damage)
{
	// Health drops even for kinds that cannot be killed; exactly 0 counts as dead.
	node->Health -= damage;
	if (node->Health > 0.0f)
		return false;
	const int kind = node->Variant;
	if (kind >= MAX_ENEMY_KINDS || !gEnemyKillRoutines[kind])
		return false;
	return gEnemyKillRoutines[kind](node);
}

ObjNode* NearestEnemy(float x, float z, float* outDistance)
{
	ObjNode* best = nullptr;
	float bestDistance = ENEMY_NO_NEAREST_DISTANCE;
	// Scans the node list from its start and stops at the first node whose SortKey reaches
	// SLOT_OF_DUMB; only nodes with COLLTYPE_ENEMY are considered.
	for (ObjNode* node = gFirstNodePtr; node && node->SortKey < SLOT_OF_DUMB; node = node->Next) {
		if (node->CollisionType == OBJNODE_DELETED_MARKER || !(node->CollisionType & COLLTYPE_ENEMY))
			continue;
		const float d = QuickDistance2D(x, z, node->Position.x, node->Position.z);
		// The strict comparison keeps the first node found when two are at equal distance.
		if (d < bestDistance) {
			bestDistance = d;
			best = node;
		}
	}
	// With no enemy found, the function returns null and reports ENEMY_NO_NEAREST_DISTANCE.
	if (outDistance)
		*outDistance = bestDistance;
	return best;
}

void ReportEnemyKill(const ObjNode* node)
{
	Trace_Printf(kTrace_Events, "EVENT kill kind=%d x=%.1f z=%.1f", int(node->Variant), node->Position.x,
		node->Position.z);
}

//============================================================================
// Shared by several kinds
//============================================================================

void UpdateFlyingEnemySound(ObjNode* node)
{
	// A channel of -1 means no buzz is playing. The first call starts one at the current position,
	// and later calls move it.
	if (node->SoundChannel == -1)
		node->SoundChannel = PlayEffect3D(EFFECT_FLYBUZZ, &gCurrentPosition);
	else
		UpdateEffectChannel3D(EFFECT_FLYBUZZ, &node->SoundChannel, &gCurrentPosition);
}

void StopFlyingEnemySound(ObjNode* node)
{
	StopEffectChannel(&node->SoundChannel);
}

// Returns true when the body was deleted or a collision killed it, and false after a normal
// finished move.
bool EnemyFallDead(ObjNode* node, bool requireFar)
{
	if (node->StatusBits & STATUS_BIT_CULLED) {
		const bool far = QuickDistance2D(node->Position.x, node->Position.z, gPlayerPosition.x, gPlayerPosition.z)
			> kFallDeadFarDistance;
		if (!requireFar || far) {
			DeleteEnemy(node);
			return true;
		}
	}
	// A grounded body slides to a stop under friction while gravity keeps pulling it down.
	if (node->StatusBits & STATUS_BIT_GROUNDED)
		ApplyEnemyFrictionXZ(ENEMY_GETUP_FRICTION);
	gCurrentVelocity.y -= ENEMY_GRAVITY * gFrameStep;
	StepEnemyMotion();
	if (CollideEnemy(node, ENEMY_MASK_DEAD_BODY))
		return true;
	FinishEnemyMove(node);
	return false;
}

bool KnockEnemyDown(ObjNode* node, void (*dispatcher)(ObjNode*), int knockedAnim, int timerSlot,
	const Vector3D* velocity, float damage)
{
	// A second knock during the knocked animation is ignored and returns false.
	if (node->Skeleton->animNum == knockedAnim)
		return false;
	// A spline enemy knocked off its spline becomes a free enemy driven by the dispatcher, and it
	// is counted at that point.
	EnemyLeaveSpline(node, dispatcher);
	node->Velocity = *velocity;
	BlendToSkeletonAnim(node->Skeleton, knockedAnim, 9);
	// The knocked state lasts 2 seconds in the given FloatVars slot; EnemyKnockedDownStep counts
	// it down.
	node->FloatVars[timerSlot] = 2;
	// node->Velocity receives the knock, while this frame's working velocity is cut to 20%.
	gCurrentVelocity.x *= 0.2f;
	gCurrentVelocity.y *= 0.2f;
	gCurrentVelocity.z *= 0.2f;
	return DamageEnemy(node, damage);
}

bool EnemyKnockedDownStep(ObjNode* node, int timerSlot, bool* outDied)
{
	if (node->StatusBits & STATUS_BIT_GROUNDED)
		ApplyEnemyFrictionXZ(ENEMY_KNOCKDOWN_FRICTION);
	gCurrentVelocity.y -= ENEMY_GRAVITY * gFrameStep;
	StepEnemyMotion();
	node->FloatVars[timerSlot] -= gFrameStep;
	// "ended" is taken before collision, so the step can report both that the timer ran out and
	// that the enemy died.
	const bool ended = node->FloatVars[timerSlot] <= 0;
	*outDied = CollideEnemy(node, ENEMY_MASK_NORMAL);
	if (!*outDied)
		FinishEnemyMove(node);
	return ended;
}

void KillEnemyCommon(ObjNode* node, void (*dispatcher)(ObjNode*))
{
	// This turns a live enemy into a dead body. It leaves the spline if needed and traces the
	// kill. It clears MapItem and makes the body a plain solid, so no enemy collision reaches it
	// again.
	EnemyLeaveSpline(node, dispatcher);
	ReportEnemyKill(node);
	node->MapItem = nullptr;
	node->CollisionType = COLLTYPE_SOLID;
}
