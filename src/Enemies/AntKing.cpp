// The ant king: stand, walk, throw, hit and dead, his staff and its fire, the smoke of his burning body,
// his fireballs, the water that puts him out, and what the ball and the kick do to him. Invariants are
// listed in AntKing.h.
#include "Enemies/AntKing.h"

#include "Audio/Sound.h"
#include "Enemies/Enemies.h"
#include "Items/ItemCommon.h"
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

// Runs a skeleton boss that turns toward the player, walks, throws fireballs from a staff in its
// hand, and can only be hurt after water particles put its fire out. Each frame MoveAntKing
// fetches motion and runs the routine that the animation number picks from a table. UpdateAntKing
// then finishes the move, sets the staff on the hand joint, and handles dousing, the crackle sound
// and the smoke. Fireballs are separate item objects that fly straight and burst into particles
// that hurt the player. The ball and the kick share HitAntKing; KillAntKing starts the death
// countdown that ends the level.
ObjNode* gAntKingObj = nullptr;
float gAntKingFireballTimer = 0;

namespace {

using Items::RandomSpread;

// Slots of the king.
constexpr int kDousedTime = 0;        // FloatVars: > 0 while the fire is out
constexpr int kHitTimer = 1;          // FloatVars: the hit or death countdown
// Gathers frame time between smoke puffs and is reset to 0 at each puff.
constexpr int kSmokeTimer = 2;        // FloatVars
// Slots of the staff and the fireball.
constexpr int kFireTimer = 0;         // FloatVars
constexpr int kFlameGroup = 0;        // IntVars (fireball): its trail flames
constexpr int kSparkGroup = 1;        // IntVars (fireball): its falling sparks

constexpr float kScale = 1.5f;
constexpr float kHeight = 220.0f;     // above the floor; the box bottom reaches down to it
constexpr int kBoxTop = 100;
constexpr int kBoxBottom = -220;
constexpr int kBoxSide = 110;
constexpr float kShadowSize = 8.0f;

constexpr float kTurnRate = 2.0f;
constexpr float kWakeRange = 1600.0f;
constexpr float kThrowRange = 600.0f;
constexpr float kWalkSpeed = 500.0f;
constexpr float kFriction = 60.0f;    // per frame, as the other heavy bodies
constexpr float kHitLift = 600.0f;
constexpr float kBallCarry = 0.3f;    // of the ball's velocity given to the king
constexpr float kBallSlowdown = 0.2f; // the ball keeps this much of its velocity

// The staff in the hand: turned about z, shifted, scaled down, on joint 14.
constexpr int kStaffModelType = 6;
constexpr float kStaffScale = 0.2f;
constexpr float kStaffTilt = -0.25f;
constexpr Point3D kStaffShift = {240, -40, -130};
constexpr int kHandJoint = 14;
constexpr Point3D kStaffTip = {0, 370, 0};
// Seconds gathered between flames; a frame longer than this still emits only one flame.
constexpr float kStaffFireInterval = 0.02f;

constexpr int kSmokeJoint = 1;
constexpr Point3D kSmokePoint = {0, 100, -50};
constexpr float kSmokeInterval = 0.01f;

constexpr uint16_t kFireballSortKey = 500;
constexpr float kFireballBox = 70.0f;
// Half-size of the box a moving fireball tests against the player and solids; it is smaller than
// the 70-unit extents others collide with.
constexpr float kFireballTouch = 20.0f;
constexpr float kFireballTrailInterval = 0.03f;
// Fireballs aim this many units above the player's position.
constexpr float kAimAbovePlayer = 50.0f;

constexpr int kLaughNote = 60, kPoundNote = 58;
constexpr float kLoudVolume = 2.0f;

int Anim(const ObjNode* king)
{
	return king->Skeleton->animNum;
}

float DistanceToPlayer()
{
	// Distance in the xz plane only; it reads gCurrentPosition, so it holds only after
	// FetchObjectMotion has run for the king.
	return QuickDistance2D(gCurrentPosition.x, gCurrentPosition.z, gPlayerPosition.x, gPlayerPosition.z);
}

void TurnToPlayer(ObjNode* king)
{
	TurnObjectTowardPoint(king, &gCurrentPosition, gPlayerPosition.x, gPlayerPosition.z, kTurnRate, false);
}

void Gravity()
{
	// Works on the shared working velocity, scaled by the frame step.
	gCurrentVelocity.y -= ENEMY_GRAVITY * gFrameStep;
}

// Adds one particle to the group in *group, making the group when it is not valid and, with
// renewWhenFull, a fresh one when it is full.
void Emit(int32_t* group, const Point3D& at, const Vector3D& delta, float scale, uint8_t type, uint8_t flags,
	float gravity, float magnet, float size, float decay, float fade, uint8_t texture, bool renewWhenFull)
{
	if (!IsParticleGroupValid(*group)) {
		*group = NewParticleGroup(type, flags, gravity, magnet, size, decay, fade, texture);
		// A failed make leaves a negative id in *group, so the validity test on the next call
		// tries again.
		if (*group < 0)
			return;
	}
	// A true return from AddParticleToGroup is taken as a full group; only with renewWhenFull is
	// the id replaced, and that new group gets no particle until the next call.
	if (AddParticleToGroup(*group, &at, &delta, scale, 1.0f) && renewWhenFull)
		*group = NewParticleGroup(type, flags, gravity, magnet, size, decay, fade, texture);
}

void TraceBossHealth(const ObjNode* king)
{
	Trace_Printf(kTrace_Events, "EVENT boss kind=king health=%.4f", king->Health);
}

//============================================================================
// The staff
//============================================================================

void PlaceStaff(ObjNode* king)
{
	ObjNode* staff = king->ChainedNode;
	if (!staff)
		return;
	Matrix4x4 inHand, shrink, joint, handAndShrink;
	// The translation goes in row 3, so points are taken as row vectors.
	Q3Matrix4x4_SetRotate_Z(&inHand, kStaffTilt);
	inHand.value[3][0] = kStaffShift.x;
	inHand.value[3][1] = kStaffShift.y;
	inHand.value[3][2] = kStaffShift.z;
	// The king's scale is divided out; with kScale 1.5, s = 0.2 / 1.5 ≈ 0.133.
	const float s = kStaffScale / king->Scale.x;
	Q3Matrix4x4_SetScale(&shrink, s, s, s);
	FindJointFullMatrix(king, kHandJoint, &joint);
	// The order is inHand, then shrink, then joint, so the shift is scaled too: 240 becomes about
	// 32 in joint space before the hand joint places it.
	MatrixMultiply(&inHand, &shrink, &handAndShrink);
	MatrixMultiply(&handAndShrink, &joint, &staff->Transform);
	// Position is copied from the translation row so that fireball aiming can read the staff's
	// world spot.
	staff->Position = {staff->Transform.value[3][0], staff->Transform.value[3][1], staff->Transform.value[3][2]};
}

Point3D StaffTip(const ObjNode* staff)
{
	Point3D tip;
	// The tip is given in the staff model's space, and the staff's full matrix carries it to the
	// world.
	Q3Point3D_Transform(&kStaffTip, &staff->Transform, &tip);
	return tip;
}

// Flames climb from the staff's tip while its owner burns.
void AntKingStaffFire(ObjNode* king)
{
	ObjNode* staff = king->ChainedNode;
	if (!staff)
		return;
	if (!AntKingBurning(king)) {
		// Forgetting the id means the next burn starts a new flame group.
		staff->ParticleGroup = -1;
		return;
	}
	staff->FloatVars[kFireTimer] += gFrameStep;
	if (staff->FloatVars[kFireTimer] < kStaffFireInterval)
		return;
	staff->FloatVars[kFireTimer] = 0;
	Point3D at = StaffTip(staff);
	at.x += RandomSpread(30);
	at.y += RandomSpread(20);
	at.z += RandomSpread(30);
	// Flames rise at 40 ± 20 with a small sideways spread.
	const Vector3D delta = {RandomSpread(25), 40 + RandomSpread(20), RandomSpread(25)};
	int32_t group = staff->ParticleGroup;
	Emit(&group, at, delta, 1.7f + RandomUnitFloat(), PARTICLE_TYPE_MAGNET, PFLAG_FIRE | PFLAG_CEILING, 0, 10000, 13,
		0.6f, 0, 5, true);
	staff->ParticleGroup = group;
}

//============================================================================
// Fireballs
//============================================================================

void ExplodeAntKingFireball(ObjNode* fireball)
{
	// The burst's particles carry the hurt-player and bounce flags, so the explosion itself does
	// damage.
	const int32_t group = NewParticleGroup(PARTICLE_TYPE_PLAIN, PFLAG_FIRE | PFLAG_CEILING | PFLAG_HURTPLAYER | PFLAG_BOUNCE,
		400, 0, 40, 0, 0.7f, 5);
	if (group >= 0) {
		// Adds up to 60 particles and stops early when the group reports full.
		for (int i = 0; i < 60; i++) {
			const Vector3D delta = {RandomSpread(700), RandomSpread(700), RandomSpread(700)};
			if (AddParticleToGroup(group, &fireball->Position, &delta, 1.0f + RandomUnitFloat(), 1.0f))
				break;
		}
	}
	// The sound is played before DeleteObject because it reads the fireball's position.
	PlayEffect3D(EFFECT_ANTHILL_EXPLOSION, &fireball->Position);
	DeleteObject(fireball);
}

void LaunchAntKingFireball(ObjNode* king)
{
	ObjNode* staff = king->ChainedNode;
	if (!staff)
		return;
	const Point3D tip = StaffTip(staff);
	// The fireball is an item driven by MoveAntKingFireball.
	ObjNode* fireball = Items::MakeItemEvent(tip.x, tip.y, tip.z, kFireballSortKey, MoveAntKingFireball);
	if (!fireball)
		return;
	fireball->CollisionType = COLLTYPE_HURTSPLAYER;
	fireball->CollisionSides = SIDE_TOUCH;
	fireball->Damage = ANTKING_FIREBALL_DAMAGE;
	fireball->FloatVars[kFireTimer] = 0;
	// -1 marks "no group yet"; FireballTrail makes the groups on demand.
	fireball->IntVars[kFlameGroup] = -1;
	fireball->IntVars[kSparkGroup] = -1;
	SetObjectBoxExtents(fireball, kFireballBox, -kFireballBox, -kFireballBox, kFireballBox, kFireballBox, -kFireballBox);
	Vector3D aim;
	// Aims from the staff's position, not its tip, toward a point just above the player.
	NormalizeVector3D(gPlayerPosition.x - staff->Position.x, gPlayerPosition.y + kAimAbovePlayer - staff->Position.y,
		gPlayerPosition.z - staff->Position.z, &aim);
	// Velocity is set only here; MoveAntKingFireball adds no gravity, so the flight is a straight
	// line.
	fireball->Velocity = {aim.x * ANTKING_FIREBALL_SPEED, aim.y * ANTKING_FIREBALL_SPEED, aim.z * ANTKING_FIREBALL_SPEED};
	PlayEffect3D(EFFECT_SHOOT, &fireball->Position);
}

void FireballTrail(ObjNode* fireball)
{
	fireball->FloatVars[kFireTimer] += gFrameStep;
	if (fireball->FloatVars[kFireTimer] < kFireballTrailInterval)
		return;
	fireball->FloatVars[kFireTimer] = 0;
	const Point3D& at = fireball->Position;

	int32_t flames = fireball->IntVars[kFlameGroup];
	const Vector3D still = {0, 0, 0};
	// Trail flames sit still where the fireball passed; a full flame group is not replaced.
	Emit(&flames, at, still, 1.0f + 2.0f * RandomUnitFloat(), PARTICLE_TYPE_PLAIN, PFLAG_FIRE, 0, 0, 10, -10, 2, 5, false);
	fireball->IntVars[kFlameGroup] = flames;

	// The sparks' group is made once; a fireball that could not get one goes without sparks this time.
	if (fireball->IntVars[kSparkGroup] == -1) {
		fireball->IntVars[kSparkGroup] = NewParticleGroup(PARTICLE_TYPE_PLAIN, PFLAG_FIRE, 900, 0, 10, 1.6f, 0, 1);
		if (fireball->IntVars[kSparkGroup] < 0) {
			fireball->IntVars[kSparkGroup] = -1;
			return;
		}
	}
	// Only -1 triggers a new group, so a group that has been made and later turns invalid is never
	// remade, and sparks stop.
	if (!IsParticleGroupValid(fireball->IntVars[kSparkGroup]))
		return;
	// Up to 3 sparks each tick, stopping when the group is full.
	for (int i = 0; i < 3; i++) {
		const Vector3D delta = {RandomSpread(350), RandomSpread(350), RandomSpread(350)};
		if (AddParticleToGroup(fireball->IntVars[kSparkGroup], &at, &delta, 2.0f + 2.0f * RandomUnitFloat(), 1.0f))
			break;
	}
}

//============================================================================
// The king's update and animation routines
//============================================================================

void EmitSmoke(ObjNode* king)
{
	king->FloatVars[kSmokeTimer] += gFrameStep;
	if (king->FloatVars[kSmokeTimer] < kSmokeInterval)
		return;
	king->FloatVars[kSmokeTimer] = 0;
	Point3D at;
	// Smoke comes from a point on joint 1, jittered by ±50 across and ±20 up.
	GetPointOnJoint(king, kSmokeJoint, &kSmokePoint, &at);
	at.x += RandomSpread(50);
	at.y += RandomSpread(20);
	at.z += RandomSpread(50);
	const Vector3D delta = {RandomSpread(35), 90 + RandomSpread(20), RandomSpread(35)};
	int32_t group = king->ParticleGroup;
	Emit(&group, at, delta, 1.7f + RandomUnitFloat(), PARTICLE_TYPE_MAGNET, PFLAG_FIRE | PFLAG_CEILING, 0, 14000, 20,
		0.6f, 0, 0, false);
	king->ParticleGroup = group;
}

void UpdateAntKing(ObjNode* king)
{
	FinishEnemyMove(king);
	// The staff is placed after the move is finished, so it follows this frame's pose.
	PlaceStaff(king);
	AntKingStaffFire(king);

	// Each water hit resets the douse time to its full length, so repeated water keeps him out;
	// the sizzle plays only when the fire actually goes out.
	if (ParticleHitObject(king, PFLAG_WATER)) {
		if (AntKingBurning(king)) {
			PlayEffect3D(EFFECT_SIZZLE, &king->Position);
			Trace_Printf(kTrace_Events, "EVENT douse kind=king");
		}
		king->FloatVars[kDousedTime] = ANTKING_DOUSE_SECONDS;
	}

	// A dead king never crackles or smokes, even with the douse time at 0.
	if (AntKingBurning(king) && Anim(king) != ANTKING_ANIM_DEAD) {
		if (king->SoundChannel == -1)
			king->SoundChannel = PlayEffect3D(EFFECT_ANTHILL_FIRECRACKLE, &king->Position);
		else
			UpdateEffectChannel3D(EFFECT_ANTHILL_FIRECRACKLE, &king->SoundChannel, &king->Position);
		// Culled kings skip smoke, but the sound still follows them.
		if (!(king->StatusBits & STATUS_BIT_CULLED))
			EmitSmoke(king);
	} else {
		// The douse time counts down to 0, and at 0 AntKingBurning is true again.
		king->FloatVars[kDousedTime] -= gFrameStep;
		if (king->FloatVars[kDousedTime] < 0)
			king->FloatVars[kDousedTime] = 0;
		StopEffectChannel(&king->SoundChannel);
	}
}

void KingStand(ObjNode* king)
{
	TurnToPlayer(king);
	Gravity();
	StepEnemyMotion();
	CollideEnemy(king, ENEMY_MASK_NORMAL);
	// Wakes into walking once the player is within 1600 units.
	if (DistanceToPlayer() < kWakeRange)
		BlendToSkeletonAnim(king->Skeleton, ANTKING_ANIM_WALK, 5);
}

void KingWalk(ObjNode* king)
{
	TurnToPlayer(king);
	const float heading = king->Rotation.y;
	// Moves along the heading; a heading of 0 gives z velocity -500 and x velocity 0.
	gCurrentVelocity.x = -std::sin(heading) * kWalkSpeed;
	gCurrentVelocity.z = -std::cos(heading) * kWalkSpeed;
	Gravity();
	StepEnemyMotion();
	CollideEnemy(king, ENEMY_MASK_NORMAL);
	// Throws only while burning and within 600 units; the shared timer restarts for this throw.
	if (AntKingBurning(king) && DistanceToPlayer() < kThrowRange) {
		BlendToSkeletonAnim(king->Skeleton, ANTKING_ANIM_THROW, 5);
		gAntKingFireballTimer = 0;
	}
}

void KingThrow(ObjNode* king)
{
	TurnToPlayer(king);
	Gravity();
	// Friction bleeds off the walking speed left in the velocity.
	ApplyEnemyFrictionXZ(kFriction);
	StepEnemyMotion();
	CollideEnemy(king, ENEMY_MASK_NORMAL);
	// A king doused mid-throw goes back to walking without launching.
	if (!AntKingBurning(king)) {
		BlendToSkeletonAnim(king->Skeleton, ANTKING_ANIM_WALK, 5);
		return;
	}
	gAntKingFireballTimer += gFrameStep;
	// One fireball after the delay, then back to standing, which wakes again within range: stand,
	// walk, throw, repeat.
	if (gAntKingFireballTimer > ANTKING_FIREBALL_DELAY) {
		LaunchAntKingFireball(king);
		BlendToSkeletonAnim(king->Skeleton, ANTKING_ANIM_STAND, 3);
	}
}

void KingHit(ObjNode* king)
{
	// Friction only on the ground, so the lifted king flies freely until he lands.
	if (king->StatusBits & STATUS_BIT_GROUNDED)
		ApplyEnemyFrictionXZ(kFriction);
	Gravity();
	StepEnemyMotion();
	CollideEnemy(king, ENEMY_MASK_NORMAL);
	king->FloatVars[kHitTimer] -= gFrameStep;
	if (king->FloatVars[kHitTimer] <= 0)
		BlendToSkeletonAnim(king->Skeleton, ANTKING_ANIM_STAND, 6);
}

void KingDead(ObjNode* king)
{
	ApplyEnemyFrictionXZ(kFriction);
	Gravity();
	StepEnemyMotion();
	// The dead body collides with the dead-body mask.
	CollideEnemy(king, ENEMY_MASK_DEAD_BODY);
	king->FloatVars[kHitTimer] -= gFrameStep;
	// Once the countdown passes 0, the level is flagged complete on every later frame.
	if (king->FloatVars[kHitTimer] < 0)
		gLevelCompleted = true;
}

using KingAnimRoutine = void (*)(ObjNode* king);
// Indexed by animation number, so this order must match the ANTKING_ANIM values.
constexpr KingAnimRoutine kKingAnimRoutines[ANTKING_NUM_ANIMS] = {
	KingStand,   // 0
	KingWalk,    // 1
	KingThrow,   // 2
	KingHit,     // 3
	KingDead,    // 4
};

// The shared hit of a doused king; true when it killed him.
bool HitAntKing(ObjNode* king, const Vector3D& velocity, float damage)
{
	BlendToSkeletonAnim(king->Skeleton, ANTKING_ANIM_HIT, 8);
	// Replaces the king's velocity outright with the given one.
	king->Velocity = velocity;
	king->FloatVars[kHitTimer] = ANTKING_HIT_SECONDS;
	const bool died = DamageEnemy(king, damage);
	// A fatal hit skips the infobar bit here; KillAntKing sets it itself.
	if (!died)
		gInfobarUpdateBits |= INFOBAR_UPDATE_BOSS;
	TraceBossHealth(king);
	return died;
}

void Laugh(ObjNode* king)
{
	PlayEffect3DWithParms(EFFECT_LAUGH, &king->Position, kLaughNote, kLoudVolume);
}

} // namespace

//============================================================================
// Creation and moving
//============================================================================

bool AntKingBurning(const ObjNode* king)
{
	// Burning is the default: the douse time starts at 0 and only water raises it.
	return king->FloatVars[kDousedTime] <= 0;
}

bool AddAntKing(TerrainItemEntry* item, int x, int z)
{
	// A nonzero parm[3] makes no king but still reports success.
	if (item->parm[3] != 0)
		return true;
	ObjNode* king = MakeEnemySkeleton(SKELETON_TYPE_ANTKING, float(x), float(z), kScale);
	// Lifted by kHeight so the box bottom at -220 rests on the floor.
	king->Position.y += kHeight;
	king->StartPosition = king->Position;
	king->MoveFunc = MoveAntKing;
	king->Variant = ENEMY_KIND_KINGANT;
	king->CollisionType |= COLLTYPE_KICKABLE;
	king->Health = ANTKING_HEALTH;
	// Touching the king does no damage; only his fireballs hurt.
	king->Damage = 0;
	king->MapItem = item;
	king->ParticleGroup = -1;
	king->SoundChannel = -1;
	king->FloatVars[kDousedTime] = 0;
	king->FloatVars[kHitTimer] = 0;
	king->FloatVars[kSmokeTimer] = 0;
	SetObjectBoxExtents(king, kBoxTop, kBoxBottom, -kBoxSide, kBoxSide, kBoxSide, -kBoxSide);
	AttachShadowToObject(king, kShadowSize, kShadowSize, false);
	RebuildObjectTransform(king);
	CalcObjectBoxFromNode(king);

	ObjNode* staff = Items::MakeItemModel(MODEL_GROUP_LEVELSPECIFIC, kStaffModelType, king->Position.x, king->Position.y,
		king->Position.z, gDistanceFadeStatusBits | STATUS_BIT_NOZWRITE | STATUS_BIT_UNLIT | STATUS_BIT_ADDITIVE,
		uint16_t(king->SortKey + 1), nullptr, 0, kStaffScale);
	GAME_ASSERT_MESSAGE(staff, "AddAntKing: staff");
	staff->ParticleGroup = -1;
	staff->FloatVars[kFireTimer] = 0;
	// Chained both ways; PlaceStaff and the staff fire find the staff through ChainedNode.
	king->ChainedNode = staff;
	staff->ChainOwner = king;
	PlaceStaff(king);

	gAntKingObj = king;
	gAntKingFireballTimer = 0;
	SetInfobarBoss(king);
	CountEnemy(ENEMY_KIND_KINGANT);
	return true;
}

// Bosses are never dropped by the item window: no active-area test here.
void MoveAntKing(ObjNode* node)
{
	FetchObjectMotion(node);
	const int anim = Anim(node);
	// An animation number outside the table runs no routine, but UpdateAntKing still runs.
	if (anim >= 0 && anim < ANTKING_NUM_ANIMS)
		kKingAnimRoutines[anim](node);
	UpdateAntKing(node);
}

void MoveAntKingFireball(ObjNode* fireball)
{
	// A fireball that leaves the active area is removed without exploding.
	if (ItemLeftActiveArea(fireball)) {
		DeleteObject(fireball);
		return;
	}
	FetchObjectMotion(fireball);
	Point3D& p = gCurrentPosition;
	p.x += gCurrentVelocity.x * gFrameStep;
	p.y += gCurrentVelocity.y * gFrameStep;
	p.z += gCurrentVelocity.z * gFrameStep;
	// A hit is floor at or above the fireball, or ceiling at or below it, or any player or solid
	// inside a ±20 box.
	bool hit = TerrainHeightAt(p.x, p.z, TERRAIN_LAYER_FLOOR) >= p.y;
	if (!hit && gLevelHasCeiling)
		hit = TerrainHeightAt(p.x, p.z, TERRAIN_LAYER_CEILING) <= p.y;
	if (!hit)
		hit = TestBoxAgainstObjects(p.y + kFireballTouch, p.y - kFireballTouch, p.x - kFireballTouch,
			p.x + kFireballTouch, p.z + kFireballTouch, p.z - kFireballTouch, COLLTYPE_PLAYER | COLLTYPE_SOLID) > 0;
	if (hit) {
		// The position is copied back because CommitObjectMotion is skipped, so the burst happens
		// at the point of impact.
		fireball->Position = p;
		ExplodeAntKingFireball(fireball);
		return;
	}
	CommitObjectMotion(fireball);
	CalcObjectBoxFromNode(fireball);
	// The trail is emitted only after the move is committed, from the new position.
	FireballTrail(fireball);
}

//============================================================================
// Hits and death
//============================================================================

bool BallHitAntKing(ObjNode* player, ObjNode* king)
{
	// A burning king takes no damage from the ball and laughs instead.
	if (AntKingBurning(king)) {
		Laugh(king);
		return false;
	}
	// The ball must be strictly faster than ANTKING_BALL_HIT_SPEED to count.
	if (player->Speed <= ANTKING_BALL_HIT_SPEED)
		return false;
	bool died = false;
	// During the hit animation no damage is dealt, but the pound sound still plays.
	if (Anim(king) != ANTKING_ANIM_HIT) {
		// A ball moving at 1000 in x gives the king 300 in x, plus a fixed lift of 600.
		const Vector3D v = {player->Velocity.x * kBallCarry, kHitLift, player->Velocity.z * kBallCarry};
		// The working velocity is cut to a fifth: 1000 becomes 200.
		gCurrentVelocity.x *= kBallSlowdown;
		gCurrentVelocity.y *= kBallSlowdown;
		gCurrentVelocity.z *= kBallSlowdown;
		died = HitAntKing(king, v, ANTKING_BALL_DAMAGE);
	}
	PlayEffect3DWithParms(EFFECT_POUND, &king->Position, kPoundNote, kLoudVolume);
	return died;
}

bool KickAntKing(ObjNode* king, float vx, float vz, float damage)
{
	if (AntKingBurning(king)) {
		Laugh(king);
		return false;
	}
	// Kicks do nothing while the king is already reeling or dead.
	if (Anim(king) == ANTKING_ANIM_HIT || Anim(king) == ANTKING_ANIM_DEAD)
		return false;
	return HitAntKing(king, {vx, kHitLift, vz}, damage);
}

void KickAntKingHook(ObjNode* king, const Vector3D* kickVelocity, float damage)
{
	// The kick's y velocity is ignored; the lift is always kHitLift.
	KickAntKing(king, kickVelocity->x, kickVelocity->z, damage);
}

bool KillAntKing(ObjNode* king)
{
	// Calling this again on a dead king changes nothing and still returns true.
	if (Anim(king) == ANTKING_ANIM_DEAD)
		return true;
	StopEffectChannel(&king->SoundChannel);
	king->MapItem = nullptr;
	// Collision becomes solid only, which drops the kickable bit, so further kicks and ball hits
	// no longer find him as a target.
	king->CollisionType = COLLTYPE_SOLID;
	BlendToSkeletonAnim(king->Skeleton, ANTKING_ANIM_DEAD, 2);
	// KingDead counts this down before it completes the level.
	king->FloatVars[kHitTimer] = ANTKING_DEATH_SECONDS;
	gInfobarUpdateBits |= INFOBAR_UPDATE_BOSS;
	ReportEnemyKill(king);
	return true;
}

void ForgetAntKing()
{
	// The infobar is cleared only if it still shows this king.
	if (gAntKingObj && GetInfobarBoss() == gAntKingObj)
		SetInfobarBoss(nullptr);
	gAntKingObj = nullptr;
	gAntKingFireballTimer = 0;
}
