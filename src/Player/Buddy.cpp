// The buddy: following the player, the launch, the attack flight and the burst.
#include "Player/Buddy.h"

#include "Audio/Sound.h"
#include "Enemies/Enemies.h"
#include "Items/Particles.h"
#include "Input/Input.h"
#include "Objects/Collision.h"
#include "Objects/ObjectNodes.h"
#include "Player/Player.h"
#include "QD3D/View.h"
#include "Screens/Infobar.h"
#include "Skeleton/SkeletonAnim.h"
#include "Skeleton/SkeletonDef.h"
#include "System/Alerts.h"
#include "System/GameFlow.h"
#include "Items/Particles.h"
#include "Terrain/TerrainItems.h"
#include "Terrain/TerrainQueries.h"
#include "QD3D/MeshEffects.h"
#include "QD3D/ModelGroups.h"
#include "QD3D/Renderer.h"
#include "System/DebugOverlay.h"

#include <algorithm>
#include <cmath>

// Drives the buddy through two states with one move routine. While following, it chases a point
// beside the player and hovers above the player's feet and any nearby obstacle, kept between floor
// and ceiling. A new press of the buddy-attack key, when the player can control, switches it to
// attack and detaches it from gBuddyNode. While attacking, it flies at a fixed speed toward the
// nearest enemy. It bursts on terrain, a solid object or the first enemy it hits, which it damages
// through gBuddyDamageEnemy (DamageEnemy by default). Each frame works on gCurrentPosition and
// gCurrentVelocity between FetchObjectMotion and CommitObjectMotion.
BuddyDamageEnemyRoutine gBuddyDamageEnemy = DamageEnemy;

namespace {

constexpr float kBuddyStartHeight = 30;          // above the floor where it appears
constexpr float kBuddyBox = 40;
constexpr float kFollowMaxStep = 500;            // per-axis clamp of the distance it chases
constexpr float kFollowRate = 4;                 // of the remaining distance per second
constexpr float kClimbPerDistance = 0.3f;        // higher as the player gets farther
constexpr float kClimbFreeDistance = 50;
constexpr float kAboveObstacle = 100;
constexpr float kObstacleReach = 100;
constexpr uint32_t kObstacleTypes = 0x1A;
constexpr float kBelowCeiling = 30;
constexpr float kAboveFloor = 50;
constexpr float kFollowTurnRate = 3;
constexpr float kAttackTurnRate = 4;
constexpr float kAttackClimbAccel = 400;

void MoveMyBuddy(ObjNode* buddy);

// Restarts the buzz when UpdateEffectChannel3D returns true, then commits this frame's motion and
// refreshes the transform, box and shadow; it must not run on a deleted buddy.
void FinishBuddyMove(ObjNode* buddy)
{
	if (UpdateEffectChannel3D(EFFECT_FLYBUZZ, &buddy->SoundChannel, &gCurrentPosition))
		buddy->SoundChannel = PlayEffect3D(EFFECT_FLYBUZZ, &gCurrentPosition);
	CommitObjectMotion(buddy);
	RebuildObjectTransform(buddy);
	CalcObjectBoxFromNode(buddy);
	UpdateObjectShadow(buddy);
}

void FollowPlayer(ObjNode* buddy)
{
	const ObjNode* player = gPlayerNode;
	if (!player)
		return;
	const float dt = gFrameStep;
	Point3D& pos = gCurrentPosition;

	// The point 120 units from the player on the buddy's side.
	const float dx = pos.x - gPlayerPosition.x;
	const float dz = pos.z - gPlayerPosition.z;
	const float dist = std::sqrt(dx * dx + dz * dz);
	// When the buddy is straight above the player, dist is 0 and has no direction, so the target
	// falls back to 120 units along +z.
	float tx = gPlayerPosition.x, tz = gPlayerPosition.z + BUDDY_FOLLOW_DISTANCE;
	if (dist > 0)
	{
		tx = gPlayerPosition.x + dx / dist * BUDDY_FOLLOW_DISTANCE;
		tz = gPlayerPosition.z + dz / dist * BUDDY_FOLLOW_DISTANCE;
	}
	// The speed is four times the remaining distance per second, with each axis clamped to 500
	// first: 300 units away gives 1200 units/s, and anything past 500 is capped at 2000 units/s.
	const float vx = std::clamp(tx - pos.x, -kFollowMaxStep, kFollowMaxStep) * kFollowRate;
	const float vz = std::clamp(tz - pos.z, -kFollowMaxStep, kFollowMaxStep) * kFollowRate;
	pos.x += vx * dt;
	pos.z += vz * dt;

	const float feet = gPlayerPosition.y + player->BoxBottom;
	// The hover rises with distance beyond 50: at a distance of 250 the target is 160 + 0.3 × 200
	// = 220 above the player's feet.
	float targetY = feet + BUDDY_HOVER_HEIGHT + kClimbPerDistance * std::max(0.0f, dist - kClimbFreeDistance);
	// Something to fly over near the target point: stay 100 above its top.
	const float floorAtTarget = TerrainHeightAt(tx, tz, 0);
	// Searches a 200 × 200 area around the target point, between the floor there and targetY; each
	// object found raises targetY to 100 above its hit box top.
	const int n = TestBoxAgainstObjects(targetY, floorAtTarget, tx - kObstacleReach, tx + kObstacleReach,
		tz + kObstacleReach, tz - kObstacleReach, kObstacleTypes);
	for (int i = 0; i < n; i++)
	{
		const CollisionRec& c = gCollisionList[i];
		targetY = std::max(targetY, c.objectPtr->CollisionBoxes[c.targetBox].top + kAboveObstacle);
	}

	const float vy = (targetY - pos.y) * kFollowRate;
	pos.y += vy * dt;
	// The ceiling clamp runs before the floor clamp, so where the two are less than 80 apart the
	// buddy ends up 50 above the floor.
	const float ceiling = TerrainHeightAt(pos.x, pos.z, 1);
	if (pos.y > ceiling - kBelowCeiling)
		pos.y = ceiling - kBelowCeiling;
	const float floorY = TerrainHeightAt(pos.x, pos.z, 0);
	if (pos.y < floorY + kAboveFloor)
		pos.y = floorY + kAboveFloor;
	gCurrentVelocity = {vx, vy, vz};

	TurnObjectTowardPoint(buddy, &pos, gPlayerPosition.x, gPlayerPosition.z, kFollowTurnRate, false);

	// Copies only the player's hide-shadow bit, so the buddy's shadow hides and shows with the
	// player's.
	buddy->StatusBits = (buddy->StatusBits & ~STATUS_BIT_HIDESHADOW) | (player->StatusBits & STATUS_BIT_HIDESHADOW);
}

void BurstBuddy(ObjNode* buddy)
{
	const Point3D at = gCurrentPosition;
	const int32_t group = NewParticleGroup(0, 0x41, 550, 0, 35, 0.7f, 0, 1);
	if (group >= 0)
	{
		for (int i = 0; i < BUDDY_BURST_PARTICLES; i++)
		{
			const Point3D p = {at.x + (RandomUnitFloat() - 0.5f) * 80, at.y + (RandomUnitFloat() - 0.5f) * 80,
				at.z + (RandomUnitFloat() - 0.5f) * 80};
			// The y factor is offset by 0.4 instead of 0.5, so vertical speeds span -320..480 and
			// the spray leans upward.
			const Vector3D d = {(RandomUnitFloat() - 0.5f) * 800, (RandomUnitFloat() - 0.4f) * 800,
				(RandomUnitFloat() - 0.5f) * 800};
			// A true result from AddParticleToGroup ends the loop early, so fewer than 100
			// particles may be made.
			if (AddParticleToGroup(group, &p, &d, 1.0f + RandomUnitFloat(), 1.0f))
				break;
		}
	}
	PlayEffect3DWithParms(EFFECT_FIRECRACKER, &at, 48, 3);
	DeleteObject(buddy);
}

// Returns true when the buddy was deleted.
bool AttackEnemy(ObjNode* buddy)
{
	const float dt = gFrameStep;
	Point3D& pos = gCurrentPosition;
	Vector3D& v = gCurrentVelocity;

	float distance;
	// With no enemy, the heading and vertical speed are kept and the buddy flies straight on until
	// it bursts or leaves the area.
	ObjNode* enemy = NearestEnemy(pos.x, pos.z, &distance);
	if (enemy)
	{
		TurnObjectTowardPoint(buddy, &pos, enemy->Position.x, enemy->Position.z, kAttackTurnRate, false);
		float top = enemy->Position.y, bottom = enemy->Position.y;
		// The enemy's first collision box gives the height band to aim for; an enemy without boxes
		// counts as the single height of its position.
		if (enemy->CollisionBoxes && enemy->NumCollisionBoxes > 0)
		{
			top = enemy->CollisionBoxes[0].top;
			bottom = enemy->CollisionBoxes[0].bottom;
		}
		// Climbs or sinks toward the band at 400 units/s², and inside it halves v.y each frame.
		if (pos.y < bottom)
			v.y += kAttackClimbAccel * dt;
		else if (pos.y > top)
			v.y -= kAttackClimbAccel * dt;
		else
			v.y *= 0.5f;
	}
	const float r = buddy->Rotation.y;
	// Horizontal speed is always 1200 along the heading, whatever the earlier velocity.
	v.x = -std::sin(r) * BUDDY_ATTACK_SPEED;
	v.z = -std::cos(r) * BUDDY_ATTACK_SPEED;
	pos.x += v.x * dt;
	pos.y += v.y * dt;
	pos.z += v.z * dt;

	// The three ways to burst are tested in turn: leaving the space between floor and ceiling, a
	// solid object in the ±40 box, and an enemy hit.
	bool burst = pos.y < TerrainHeightAt(pos.x, pos.z, 0) || pos.y > TerrainHeightAt(pos.x, pos.z, 1);
	if (!burst)
		burst = TestBoxAgainstObjects(pos.y + kBuddyBox, pos.y - kBuddyBox, pos.x - kBuddyBox, pos.x + kBuddyBox,
			pos.z + kBuddyBox, pos.z - kBuddyBox, COLLTYPE_SOLID) > 0;
	if (!burst)
	{
		CalcObjectBoxFromCurrent(buddy);
		HandleCollisions(buddy, COLLTYPE_ENEMY);
		for (int i = 0; i < gNumCollisions; i++)
		{
			ObjNode* hit = gCollisionList[i].objectPtr;
			// Skips empty entries, deleted objects and non-enemies; only the first valid enemy is
			// damaged.
			if (!hit || hit->CollisionType == OBJNODE_DELETED_MARKER || !(hit->CollisionType & COLLTYPE_ENEMY))
				continue;
			gBuddyDamageEnemy(hit, BUDDY_HIT_DAMAGE);
			// A boss's bar shows the hit at once, as it does for the ball's and the kick's.
			if (hit == GetInfobarBoss())
				gInfobarUpdateBits |= INFOBAR_UPDATE_BOSS;
			burst = true;
			break;
		}
	}
	if (burst)
	{
		BurstBuddy(buddy);
		return true;
	}
	// Past the active area by more than 500, the buddy is removed without the burst's particles or
	// sound.
	if (PointOutsideActiveAreaMargin(pos.x, pos.z, BUDDY_LEAVE_MARGIN))
	{
		DeleteObject(buddy);
		return true;
	}
	return false;
}

void MoveMyBuddy(ObjNode* buddy)
{
	FetchObjectMotion(buddy);
	if (buddy->State == BUDDY_STATE_FOLLOW)
	{
		FollowPlayer(buddy);
		if (gPlayerCanControl && GetNewKeyState(kKey_BuddyAttack))
		{
			// Clears gBuddyNode only while it still points at this buddy.
			if (gBuddyNode == buddy)
				gBuddyNode = nullptr;
			buddy->State = BUDDY_STATE_ATTACK;
			// Starts the attack with no vertical speed; x and z come from the heading on the next
			// attack frame.
			gCurrentVelocity = {0, 0, 0};
			PlayEffect3D(EFFECT_BUDDYLAUNCH, &gCurrentPosition);
		}
	}
	else if (AttackEnemy(buddy))
		return;
	// Reached while following, and on an attack frame that did not delete the buddy.
	FinishBuddyMove(buddy);
}

}  // namespace

ObjNode* CreateMyBuddy(float x, float z)
{
	NewObjectParams& def = gNewObjectDefinition;
	def = NewObjectParams{};
	def.ModelType = SKELETON_TYPE_BUDDY;
	def.StartAnim = 0;
	def.Coord = {x, TerrainHeightAt(x, z, 0) + kBuddyStartHeight, z};
	def.Slot = BUDDY_SLOT;
	def.MoveCall = MoveMyBuddy;
	def.Scale = BUDDY_SCALE;
	def.Flags = gDistanceFadeStatusBits;
	ObjNode* newObj = MakeNewSkeletonObject(&def);
	if (!newObj)
		ShowFatalAlert("Assertion failed! %s:%d: %s", "CreateMyBuddy", __LINE__, "newObj");

	newObj->State = BUDDY_STATE_FOLLOW;
	SetObjectBoxExtents(newObj, kBuddyBox, -kBuddyBox, -kBuddyBox, kBuddyBox, kBuddyBox, -kBuddyBox);
	AttachShadowToObject(newObj, 1, 1, true);
	// The player's buddy from now on; only the launch in MoveMyBuddy clears this.
	gBuddyNode = newObj;
	return newObj;
}
