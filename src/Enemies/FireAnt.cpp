// The winged fire ant: stands and smokes at its post, breathes fire at a player who stands in its line
// at mid range, takes off and chases (still breathing fire) a player who comes near, lands again when
// the player gets away, and is knocked down by the fast ball. Its fire particles hurt the player and
// light what burns (night firecrackers).
//
// Invariants:
// - The move routine is chosen by the current animation; animation 1 is never set.
// - IntVars[3] is −1 or the id of the ant's current fire group; ParticleGroup is −1 or its smoke group.
//   Either id may go stale when the particle system recycles the group, so both are checked before use.
// - The buzz's channel is held only while the ant is in the fly animation.
#include "Enemies/Enemies.h"

#include "Audio/Sound.h"
#include "Items/Particles.h"
#include "Objects/Collision.h"
#include "Objects/ObjectNodes.h"
#include "Player/Player.h"
#include "QD3D/View.h"
#include "Skeleton/SkeletonAnim.h"
#include "System/Alerts.h"
#include "System/GameFlow.h"
#include "Terrain/Terrain.h"
#include "Terrain/TerrainItems.h"
#include "Terrain/TerrainQueries.h"

#include <cmath>

namespace {

// Animation numbers index kFireAntAnimRoutines, so each one picks the move routine. Number 1 has
// no routine, and MoveFireAnt only finishes the move for it. FIREANT_NUM_ANIMS is the size of that
// table.
enum
{
	FIREANT_ANIM_STAND = 0,
	FIREANT_ANIM_BREATHE = 2,
	FIREANT_ANIM_FLY = 3,
	FIREANT_ANIM_KNOCKEDDOWN = 4,
	FIREANT_ANIM_GETUP = 5,
	FIREANT_ANIM_DEAD = 6,
	FIREANT_NUM_ANIMS = 7,
};

// Slots.
constexpr int kKnockedTimer = 0;      // FloatVars
constexpr int kSmokeTimer = 1;        // FloatVars
constexpr int kBreatheTime = 2;       // FloatVars
// kFlameTimer and kFlameGroup share the number 3 but index different arrays (FloatVars and
// IntVars), so they do not overlap.
constexpr int kFlameTimer = 3;        // FloatVars
constexpr int kFlameGroup = 3;        // IntVars
constexpr int kDeadFlag = 2;          // EventFlags

constexpr float kScale = 1.2f;
constexpr float kHeight = 130.0f;     // above the floor; the box bottom reaches down to it
constexpr int kBoxTop = 70;
// With kHeight 130 the box runs from the floor up to 200 above it, and is 140 wide and deep.
constexpr int kBoxBottom = -130;
constexpr int kBoxSide = 70;
constexpr float kHealth = 1.0f;
constexpr float kDamage = 0.2f;
// AddWingedFireAnt declines only while more than 11 fire ants are counted, so a 12th can still be
// added. An item with bit 0 of parm[3] set ignores the limit.
constexpr int kMapLimit = 11;

constexpr float kTurnRate = 2.4f;
// Distances are the approximate 2D metric of QuickDistance2D. An ant takes off under 500 and lands
// only beyond 1000. The gap keeps a flying ant from landing as soon as the player moves just out
// of take-off range.
constexpr float kTakeOffRange = 500.0f;
constexpr float kBreatheRange = 900.0f;
constexpr float kLandRange = 1000.0f;
// FireAntStand starts a breath only when the value TurnToPlayer returns is below this.
constexpr float kAimTolerance = 0.03f;
constexpr float kMaxBreatheTime = 4.0f;
constexpr float kFlySpeed = 200.0f;
constexpr float kCruiseHeight = 320.0f;
constexpr float kClimbAccel = 1000.0f;

constexpr int kHeadJoint = 1;
// The timer resets to 0 after each puff, so there is at most one puff per frame. At 60 frames per
// second it gets 0.0167, then 0.0333 ≥ 0.02, so it puffs on every second frame: 4 particles each
// time.
constexpr float kFlameInterval = 0.02f;
constexpr int kFlamesPerPuff = 4;
constexpr float kFlameSpread = 0.15f;
constexpr Point3D kMouth = {0, -8, -25};
constexpr Point3D kBehindMouth = {0, 10, 0};
// Below a typical frame step, so the smoke puffs on nearly every frame it is not culled.
constexpr float kSmokeInterval = 0.01f;
constexpr Point3D kSmokePoint = {0, 30, -10};

// Speeds must be strictly above this for the ball to count. The knock's damage is half of kHealth.
constexpr float kBallKnockSpeed = 1400.0f;
constexpr float kBallKnockDamage = 0.5f;
// Used only by KillFireAnt, when the ant dies without already being knocked down.
constexpr float kKnockedTime = 2.0f;
constexpr int kBuzzNote = 58;

// A uniform offset in about −range … range. For example, Spread(25) falls between −25 and 25.
float Spread(float range)
{
	return (RandomUnitFloat() - 0.5f) * 2.0f * range;
}

int Anim(const ObjNode* ant)
{
	return ant->Skeleton->animNum;
}

bool IsDead(const ObjNode* ant)
{
	return ant->EventFlags[kDeadFlag] != 0;
}

// Reads gCurrentPosition, so it is only meaningful between FetchObjectMotion and FinishEnemyMove.
float DistanceToPlayer()
{
	return QuickDistance2D(gCurrentPosition.x, gCurrentPosition.z, gPlayerPosition.x, gPlayerPosition.z);
}

float TurnToPlayer(ObjNode* ant)
{
	// Turns the heading at kTurnRate and returns TurnObjectTowardPoint's result. FireAntStand
	// treats that result as how far the aim is off.
	return TurnObjectTowardPoint(ant, &gCurrentPosition, gPlayerPosition.x, gPlayerPosition.z, kTurnRate, false);
}

void ApplyGravity()
{
	// The fly routine never calls this, so a flying ant does not fall. Its height comes only from
	// CruiseToward.
	gCurrentVelocity.y -= ENEMY_GRAVITY * gFrameStep;
	StepEnemyMotion();
}

void TakeOff(ObjNode* ant)
{
	BlendToSkeletonAnim(ant->Skeleton, FIREANT_ANIM_FLY, 7);
	// Any fall speed is dropped, so CruiseToward's climb starts from rest.
	gCurrentVelocity.y = 0;
}

// Adds a particle to the group in *group, replacing a stale or full group by a new one once.
void EmitParticle(int32_t* group, const Point3D& where, const Vector3D& delta, float scale, uint8_t type,
	uint8_t flags, float gravity, float magnet, float size, float decay, float fade)
{
	// An id of −1 or one the particle system has recycled gets a fresh group. If none can be made,
	// the particle is dropped, and the negative id makes the next call try again.
	if (!IsParticleGroupValid(*group)) {
		*group = NewParticleGroup(type, flags, gravity, magnet, size, decay, fade, 0);
		if (*group < 0)
			return;
	}
	// A true result means the group is full. The full group keeps its particles, and its id is
	// replaced by a new group that takes this particle. If that group fails too, the particle is
	// lost.
	if (AddParticleToGroup(*group, &where, &delta, scale, 1.0f)) {
		*group = NewParticleGroup(type, flags, gravity, magnet, size, decay, fade, 0);
		if (*group >= 0)
			AddParticleToGroup(*group, &where, &delta, scale, 1.0f);
	}
}

// Every 0.02 s four fire particles from the mouth along the head's aim, each turned a little at random.
void FireAntBreatheFire(ObjNode* ant)
{
	ant->FloatVars[kFlameTimer] += gFrameStep;
	if (ant->FloatVars[kFlameTimer] < kFlameInterval)
		return;
	ant->FloatVars[kFlameTimer] = 0;

	Matrix4x4 head;
	// The head joint's full matrix carries the mouth points into world space. The aim runs from
	// the point behind the mouth to the mouth.
	FindJointFullMatrix(ant, kHeadJoint, &head);
	Point3D mouth, behind;
	Q3Point3D_Transform(&kMouth, &head, &mouth);
	Q3Point3D_Transform(&kBehindMouth, &head, &behind);
	Vector3D aim;
	NormalizeVector3D(mouth.x - behind.x, mouth.y - behind.y, mouth.z - behind.z, &aim);

	// Works on a local copy and stores it back after the loop, so a replacement group made by
	// EmitParticle is reused by the next puff.
	int32_t group = ant->IntVars[kFlameGroup];
	for (int i = 0; i < kFlamesPerPuff; i++) {
		Matrix4x4 turn;
		// Each puff particle is turned by three random angles of up to kFlameSpread before taking
		// the aim.
		Q3Matrix4x4_SetRotate_XYZ(&turn, RandomUnitFloat() * kFlameSpread, RandomUnitFloat() * kFlameSpread,
			RandomUnitFloat() * kFlameSpread);
		Vector3D dir;
		Q3Vector3D_Transform(&aim, &turn, &dir);
		// Speed 400 … 600. These particles burn, bounce and hurt the player.
		const float speed = 400.0f + 200.0f * RandomUnitFloat();
		const Vector3D delta = {dir.x * speed, dir.y * speed, dir.z * speed};
		EmitParticle(&group, mouth, delta, 1.5f, PARTICLE_TYPE_PLAIN, PFLAG_FIRE | PFLAG_HURTPLAYER | PFLAG_BOUNCE,
			400, 0, 15, -1.4f, 1.1f);
	}
	ant->IntVars[kFlameGroup] = group;
}

void EmitSmoke(ObjNode* ant)
{
	ant->FloatVars[kSmokeTimer] += gFrameStep;
	if (ant->FloatVars[kSmokeTimer] < kSmokeInterval)
		return;
	ant->FloatVars[kSmokeTimer] = 0;

	Point3D at;
	GetPointOnJoint(ant, kHeadJoint, &kSmokePoint, &at);
	at.x += Spread(25);
	at.y += Spread(15);
	at.z += Spread(25);
	const Vector3D delta = {Spread(25), 40 + Spread(15), Spread(25)};
	// The smoke uses ParticleGroup, apart from the fire group in IntVars[3], so both effects can
	// run at once.
	int32_t group = ant->ParticleGroup;
	EmitParticle(&group, at, delta, 1.7f + RandomUnitFloat(), PARTICLE_TYPE_MAGNET, PFLAG_FIRE, 0, 10000, 15, 1.0f, 0);
	ant->ParticleGroup = group;
}

void UpdateFireAnt(ObjNode* ant, bool withSmoke)
{
	// Only standing and getting-up ants ask for smoke, and never while culled.
	if (withSmoke && !(ant->StatusBits & STATUS_BIT_CULLED))
		EmitSmoke(ant);
	FinishEnemyMove(ant);
	// The buzz is started or kept only in the fly animation. Every other animation stops it, which
	// keeps the channel tied to flying. A SoundChannel of −1 means no channel.
	if (Anim(ant) == FIREANT_ANIM_FLY) {
		if (ant->SoundChannel == -1)
			ant->SoundChannel = PlayEffect3DWithParms(EFFECT_FLYBUZZ, &gCurrentPosition, kBuzzNote, 1.0f);
		else
			UpdateEffectChannel3D(EFFECT_FLYBUZZ, &ant->SoundChannel, &gCurrentPosition);
	} else {
		StopFlyingEnemySound(ant);
	}
}

//============================================================================
// Animation routines: each returns true when the ant is gone or dead and handled (no update)
//============================================================================

bool FireAntStand(ObjNode* ant)
{
	// Taking off wins over breathing when the player is within 500.
	const float remaining = TurnToPlayer(ant);
	const float d = DistanceToPlayer();
	if (d < kTakeOffRange) {
		TakeOff(ant);
	} else if (remaining < kAimTolerance && d < kBreatheRange) {
		BlendToSkeletonAnim(ant->Skeleton, FIREANT_ANIM_BREATHE, 8);
		// Each breath starts without a fire group, so its first puff makes a new one.
		ant->IntVars[kFlameGroup] = -1;
		ant->FloatVars[kBreatheTime] = 0;
		ant->FloatVars[kFlameTimer] = 0;
	}
	// Standing ants still get gravity, so they settle on the floor after landing or getting up.
	ApplyGravity();
	// True means the collision killed the ant and dealt with it, so the update is skipped. The
	// routines' results are ignored by MoveFireAnt.
	if (CollideEnemy(ant, ENEMY_MASK_NORMAL))
		return true;
	UpdateFireAnt(ant, true);
	return true;
}

bool FireAntBreathe(ObjNode* ant)
{
	TurnToPlayer(ant);
	FireAntBreatheFire(ant);
	ant->FloatVars[kBreatheTime] += gFrameStep;
	// After 4 s it blends back to standing. From there FireAntStand may begin a new breath at
	// once, with a new group, if the player is still in line and in range.
	if (ant->FloatVars[kBreatheTime] > kMaxBreatheTime)
		BlendToSkeletonAnim(ant->Skeleton, FIREANT_ANIM_STAND, 4);
	ApplyGravity();
	if (CollideEnemy(ant, ENEMY_MASK_NORMAL))
		return true;
	// This can override the blend to standing made above in the same frame.
	if (DistanceToPlayer() < kTakeOffRange)
		TakeOff(ant);
	UpdateFireAnt(ant, false);
	return true;
}

// Climbs or sinks toward the cruise height and stops exactly on it.
void CruiseToward(float cruise)
{
	// Accelerates at kClimbAccel toward the cruise height and snaps onto it when the step would
	// pass it. Example: y = cruise − 5, vy = 100, dt = 0.1: vy becomes 200 and y goes 15 past the
	// cruise height, so y = cruise and vy = 0.
	float& y = gCurrentPosition.y;
	float& vy = gCurrentVelocity.y;
	const float dt = gFrameStep;
	if (y < cruise) {
		vy += kClimbAccel * dt;
		y += vy * dt;
		if (y >= cruise) {
			y = cruise;
			vy = 0;
		}
	} else if (y > cruise) {
		vy -= kClimbAccel * dt;
		y += vy * dt;
		if (y <= cruise) {
			y = cruise;
			vy = 0;
		}
	} else {
		// Sitting exactly at height, it holds still until the floor below changes the cruise
		// height. Then it accelerates again from 0.
		vy = 0;
	}
}

bool FireAntFly(ObjNode* ant)
{
	TurnToPlayer(ant);
	const float heading = ant->Rotation.y;
	// Heading 0 flies toward −z. The horizontal move is applied here directly, not through
	// StepEnemyMotion.
	gCurrentVelocity.x = -std::sin(heading) * kFlySpeed;
	gCurrentVelocity.z = -std::cos(heading) * kFlySpeed;
	gCurrentPosition.x += gCurrentVelocity.x * gFrameStep;
	gCurrentPosition.z += gCurrentVelocity.z * gFrameStep;
	// The cruise height follows the floor under the ant's new position, 320 above it.
	CruiseToward(TerrainHeightAt(gCurrentPosition.x, gCurrentPosition.z, TERRAIN_LAYER_FLOOR) + kCruiseHeight);
	FireAntBreatheFire(ant);
	if (CollideEnemy(ant, ENEMY_MASK_NORMAL))
		return true;
	if (DistanceToPlayer() > kLandRange) {
		BlendToSkeletonAnim(ant->Skeleton, FIREANT_ANIM_STAND, 7);
		// It lands by dropping all motion. The stand routine's gravity then brings it down.
		gCurrentVelocity = {0, 0, 0};
	}
	UpdateFireAnt(ant, false);
	return true;
}

bool FireAntKnockedDown(ObjNode* ant)
{
	// Friction applies only on the ground, so a knocked ant keeps its horizontal speed through the
	// air.
	if (ant->StatusBits & STATUS_BIT_GROUNDED)
		ApplyEnemyFrictionXZ(ENEMY_KNOCKDOWN_FRICTION);
	ApplyGravity();
	// Counts down from what KnockEnemyDown or KillFireAnt set.
	ant->FloatVars[kKnockedTimer] -= gFrameStep;
	if (ant->FloatVars[kKnockedTimer] <= 0) {
		// A dead ant switches to the dead animation when the timer runs out, and skips the
		// collision this frame. A live one gets up.
		if (IsDead(ant)) {
			SetSkeletonAnim(ant->Skeleton, FIREANT_ANIM_DEAD);
			UpdateFireAnt(ant, false);
			return true;
		}
		SetSkeletonAnim(ant->Skeleton, FIREANT_ANIM_GETUP);
	}
	if (CollideEnemy(ant, ENEMY_MASK_NORMAL))
		return true;
	UpdateFireAnt(ant, false);
	return true;
}

bool FireAntGetUp(ObjNode* ant)
{
	ApplyEnemyFrictionXZ(ENEMY_GETUP_FRICTION);
	ApplyGravity();
	// When the get-up animation stops, the ant stands again, with smoke resumed.
	if (ant->Skeleton->stopped)
		SetSkeletonAnim(ant->Skeleton, FIREANT_ANIM_STAND);
	if (CollideEnemy(ant, ENEMY_MASK_NORMAL))
		return true;
	UpdateFireAnt(ant, true);
	return true;
}

bool FireAntDead(ObjNode* ant)
{
	// With requireFar the body is deleted only when culled and more than 600 from the player.
	// Otherwise the buzz is kept off while it lies there.
	if (EnemyFallDead(ant, true))
		return true;
	StopFlyingEnemySound(ant);
	return true;
}

using FireAntAnimRoutine = bool (*)(ObjNode* ant);
constexpr FireAntAnimRoutine kFireAntAnimRoutines[FIREANT_NUM_ANIMS] = {
	FireAntStand,         // 0
	nullptr,              // 1 not used
	FireAntBreathe,       // 2
	FireAntFly,           // 3
	FireAntKnockedDown,   // 4
	FireAntGetUp,         // 5
	FireAntDead,          // 6
};

// One fire burst of the ball's hit: 50 particles around the ant.
void FireBurst(const Point3D& at, float decay, uint8_t texture, bool lowSpread)
{
	// Each burst is its own group of up to 50 particles. It stops early once AddParticleToGroup
	// reports the group full.
	const int32_t group = NewParticleGroup(PARTICLE_TYPE_PLAIN, PFLAG_FIRE | PFLAG_BOUNCE, 500, 0, 20, decay, 0,
		texture);
	if (group < 0)
		return;
	for (int i = 0; i < 50; i++) {
		// A low-spread burst throws ±250 sideways and −200 … 300 upward. The other throws ±500 on
		// every axis.
		const Vector3D delta = lowSpread
			? Vector3D{Spread(250), -200 + 500 * RandomUnitFloat(), Spread(250)}
			: Vector3D{Spread(500), Spread(500), Spread(500)};
		if (AddParticleToGroup(group, &at, &delta, 1.0f + RandomUnitFloat(), 1.0f))
			break;
	}
}

} // namespace

//============================================================================
// Creation and moving
//============================================================================

ObjNode* MakeFireAnt(float x, float z)
{
	ObjNode* ant = MakeEnemySkeleton(SKELETON_TYPE_WINGEDFIREANT, x, z, kScale);
	// MakeEnemySkeleton puts the node at floor height. The home (StartPosition) is the raised
	// position.
	ant->Position.y += kHeight;
	ant->StartPosition = ant->Position;
	ant->MoveFunc = MoveFireAnt;
	ant->Variant = ENEMY_KIND_FIREANT;
	// Adds kicking and jump-targeting to the type MakeEnemySkeleton gave, and leaves top and
	// bottom out of the collision sides.
	ant->CollisionType |= COLLTYPE_KICKABLE | COLLTYPE_JUMPTARGET;
	ant->CollisionSides = SIDE_LEFT | SIDE_RIGHT | SIDE_FRONT | SIDE_BACK;
	ant->Health = kHealth;
	ant->Damage = kDamage;
	ant->FloatVars[kBreatheTime] = 0;
	ant->FloatVars[kFlameTimer] = 0;
	// These −1 values mean "none", which EmitParticle's validity check and UpdateFireAnt's channel
	// check rely on.
	ant->IntVars[kFlameGroup] = -1;
	ant->ParticleGroup = -1;
	ant->SoundChannel = -1;
	SetObjectBoxExtents(ant, kBoxTop, kBoxBottom, -kBoxSide, kBoxSide, kBoxSide, -kBoxSide);
	RandomizeTargetOffset(ant, 200);
	AttachShadowToObject(ant, 8, 8, false);
	RebuildObjectTransform(ant);
	CalcObjectBoxFromNode(ant);
	// Counted only once fully set up. DeleteEnemy undoes it.
	CountEnemy(ENEMY_KIND_FIREANT);
	return ant;
}

bool AddWingedFireAnt(TerrainItemEntry* item, int x, int z)
{
	if (!(item->parm[3] & 1) && gEnemyCountByKind[ENEMY_KIND_FIREANT] > kMapLimit)
		return false;
	ObjNode* ant = MakeFireAnt(float(x), float(z));
	// Linking the map item lets the terrain item system track it. KillEnemyCommon clears it so a
	// killed ant never comes back.
	ant->MapItem = item;
	return true;
}

void MoveFireAnt(ObjNode* node)
{
	if (ItemLeftActiveArea(node)) {
		// The buzz is stopped before deletion so no channel is left playing for a deleted node.
		StopFlyingEnemySound(node);
		DeleteEnemy(node);
		return;
	}
	FetchObjectMotion(node);
	const int anim = Anim(node);
	// Animations without a routine just finish the move with the fetched motion unchanged.
	const FireAntAnimRoutine routine = anim < FIREANT_NUM_ANIMS ? kFireAntAnimRoutines[anim] : nullptr;
	if (routine) {
		routine(node);
		return;
	}
	FinishEnemyMove(node);
}

//============================================================================
// Hits and death
//============================================================================

bool BallHitFireAnt(ObjNode* player, ObjNode* ant)
{
	if (player->Speed <= kBallKnockSpeed)
		return false;
	// Both bursts and the pound sound happen on every fast hit, even when the ant is already
	// knocked down.
	FireBurst(ant->Position, 0.9f, 1, false);
	FireBurst(ant->Position, 0.7f, 0, true);
	bool died = false;
	// An ant already knocked down is not knocked again or damaged, so the hit returns false.
	// Example: ball velocity (1500, 0, 0) gives the knock (1200, 250, 0).
	if (Anim(ant) != FIREANT_ANIM_KNOCKEDDOWN) {
		const Vector3D v = {player->Velocity.x * 0.8f, player->Velocity.y * 0.8f + 250.0f, player->Velocity.z * 0.8f};
		died = KnockEnemyDown(ant, MoveFireAnt, FIREANT_ANIM_KNOCKEDDOWN, kKnockedTimer, &v, kBallKnockDamage);
	}
	PlayEffect3DWithParms(EFFECT_POUND, &player->Position, 62, 2);
	return died;
}

bool KillFireAnt(ObjNode* ant)
{
	// A second kill does nothing.
	if (IsDead(ant))
		return false;
	KillEnemyCommon(ant, MoveFireAnt);
	ant->EventFlags[kDeadFlag] = 1;
	// An ant killed while knocked down keeps its running timer. Any other gets a fresh 2 s
	// knockdown, after which FireAntKnockedDown gives it the dead animation.
	if (Anim(ant) != FIREANT_ANIM_KNOCKEDDOWN) {
		SetSkeletonAnim(ant->Skeleton, FIREANT_ANIM_KNOCKEDDOWN);
		ant->FloatVars[kKnockedTimer] = kKnockedTime;
	}
	return false;
}
