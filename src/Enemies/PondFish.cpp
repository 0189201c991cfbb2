// The pond fish: swims under the surface of deep water, leaps out now and then, hunts a swimming player
// and leaps at it, and swallows the bug it catches in its mouth; a swallowed player dies after a few
// seconds, or at once when the fish leaves the item area. It cannot be hurt.
//
// Invariants:
// - A swimming fish keeps y at kSwimDepth; it never moves into water shallower than kMinWaterDepth (the
//   move is undone in x and z).
// - gEatingFish is null or the fish that swallowed the player; that fish clears it once the player is no
//   longer being eaten (respawned), or when it leaves the item area.
// - The fish has CollisionType 0: nothing collides with it; it finds the player with its own box test.
#include "Enemies/Enemies.h"

#include "Items/Particles.h"
#include "Objects/Collision.h"
#include "Objects/ObjectNodes.h"
#include "Player/Player.h"
#include "Player/PlayerMove.h"
#include "QD3D/View.h"
#include "Skeleton/SkeletonAnim.h"
#include "System/Alerts.h"
#include "System/GameFlow.h"
#include "System/Trace.h"
#include "Terrain/Terrain.h"
#include "Terrain/TerrainItems.h"
#include "Terrain/TerrainQueries.h"

#include <cmath>

namespace {

enum
{
	FISH_ANIM_SWIM = 0,
	FISH_ANIM_LEAP = 1,
	FISH_ANIM_SWIM2 = 2,
};

enum
{
	FISH_STATE_ROAMING = 0,
	FISH_STATE_HUNTING = 1,
};

constexpr int kLeapEventFlag = 0;      // EventFlags: the leap moment of the leaping animation
constexpr int kInAirFlag = 1;
constexpr int kHoldsPlayerFlag = 2;
constexpr int kAimedLeapFlag = 3;
constexpr int kRippleTimer = 0;        // FloatVars
constexpr int kLeapCoolDown = 1;
constexpr int kRandomLeapTimer = 2;
constexpr int kSwallowTimer = 3;

constexpr float kBaseScale = 2.0f;
constexpr float kScaleSpread = 0.3f;
constexpr float kFishHealth = 1.0f;
constexpr float kFishDamage = 0.04f;
constexpr int kMaxFishBeforeDecline = 2;      // declines while more than this many exist
constexpr float kTargetOffsetRange = 120.0f;

constexpr float kSwimDepth = -240.0f;         // the pond's surface is at 0
constexpr float kMinWaterDepth = 350.0f;
constexpr float kTurnRate = 1.8f;
constexpr float kSwimSpeed = 700.0f;
constexpr float kHuntRange = 1900.0f;
constexpr float kLeapRange = 400.0f;
constexpr float kLeapAimTolerance = 0.8f;
constexpr float kLeapSpeed = 2400.0f;
constexpr float kLeapGravity = 3400.0f;
constexpr float kAimSteer = 15.0f;
constexpr float kPreLeapFriction = 100.0f;
constexpr float kRandomLeapMin = 2.0f, kRandomLeapSpread = 2.0f;
constexpr float kCoolDownMin = 2.0f, kCoolDownSpread = 2.0f;
constexpr float kSwallowTime = 3.0f;
constexpr float kRippleInterval = 0.2f;

constexpr int kMouthJoint = 4;
constexpr Point3D kMouthPoint = {0, -17, -40};
constexpr float kMouthBox = 15.0f;

bool IsBeingEatenBug()
{
	return gPlayerNode && gPlayerIsBug && gPlayerNode->Skeleton
		&& gPlayerNode->Skeleton->animNum == BUGANIM_BEINGEATEN;
}

bool PlayerInWater()
{
	return gPlayerNode && (gPlayerNode->StatusBits & STATUS_BIT_HIDESHADOW) && !gEatingFish;
}

float DistanceToPlayer()
{
	return QuickDistance2D(gCurrentPosition.x, gCurrentPosition.z, gPlayerPosition.x, gPlayerPosition.z);
}

// After a move: water shallower than kMinWaterDepth sends the fish back in x and z.
void KeepToDeepWater(ObjNode* fish)
{
	if (TerrainHeightAt(gCurrentPosition.x, gCurrentPosition.z, TERRAIN_LAYER_FLOOR) + kMinWaterDepth > 0) {
		gCurrentPosition.x = fish->OldPosition.x;
		gCurrentPosition.z = fish->OldPosition.z;
	}
}

void StartLeap(ObjNode* fish, bool aimed)
{
	fish->EventFlags[kAimedLeapFlag] = aimed;
	BlendToSkeletonAnim(fish->Skeleton, FISH_ANIM_LEAP, 6);
	fish->EventFlags[kLeapEventFlag] = 0;
	fish->EventFlags[kInAirFlag] = 0;
}

void MouthPoint(ObjNode* fish, Point3D* out)
{
	GetPointOnJoint(fish, kMouthJoint, &kMouthPoint, out);
}

// A fish that holds nobody swallows the bug its mouth touches; the holder counts down and then kills.
void SwallowOrDigest(ObjNode* fish)
{
	if (fish->EventFlags[kHoldsPlayerFlag]) {
		fish->FloatVars[kSwallowTimer] -= gFrameStep;
		if (fish->FloatVars[kSwallowTimer] < 0) {
			fish->EventFlags[kHoldsPlayerFlag] = 0;
			StartPlayerDeath(false);
		}
		return;
	}
	if (gEatingFish || !gPlayerNode || !gPlayerIsBug || gPlayerIsDead)
		return;

	Point3D mouth;
	MouthPoint(fish, &mouth);
	const int n = TestBoxAgainstObjects(mouth.y + kMouthBox, mouth.y - kMouthBox, mouth.x - kMouthBox,
		mouth.x + kMouthBox, mouth.z + kMouthBox, mouth.z - kMouthBox, COLLTYPE_PLAYER);
	bool touches = false;
	for (int i = 0; i < n; i++)
		touches |= gCollisionList[i].objectPtr == gPlayerNode;
	if (!touches)
		return;

	gEatingFish = fish;
	BlendToSkeletonAnim(gPlayerNode->Skeleton, BUGANIM_BEINGEATEN, 7);
	gPlayerNode->CollisionType = 0;
	fish->FloatVars[kSwallowTimer] = kSwallowTime;
	fish->EventFlags[kHoldsPlayerFlag] = 1;
	Trace_Printf(kTrace_Events, "EVENT swallowed x=%.0f z=%.0f", gPlayerPosition.x, gPlayerPosition.z);
}

void Splash(const Point3D& p, float splashY)
{
	SpawnSplash(p.x, splashY, p.z, 1, 4);
	SpawnRipple(p.x, 0, p.z, 7);
	SpawnRipple(p.x, 0, p.z, 5);
}

void FishSwim(ObjNode* fish)
{
	const bool inWater = PlayerInWater();
	if (fish->State == FISH_STATE_HUNTING) {
		const float remaining = TurnObjectTowardPoint(fish, &gCurrentPosition, gPlayerPosition.x, gPlayerPosition.z,
			kTurnRate, true);
		const float heading = fish->Rotation.y;
		gCurrentVelocity = {-std::sin(heading) * kSwimSpeed, 0, -std::cos(heading) * kSwimSpeed};
		StepEnemyMotion();
		KeepToDeepWater(fish);
		if (inWater) {
			const float distance = DistanceToPlayer();
			if (distance > kHuntRange)
				fish->State = FISH_STATE_ROAMING;
			else if (distance < kLeapRange && remaining < kLeapAimTolerance && fish->FloatVars[kLeapCoolDown] < 0)
				StartLeap(fish, true);
		}
	} else {
		TurnObjectTowardPoint(fish, &gCurrentPosition, gPlayerPosition.x, gPlayerPosition.z, kTurnRate, false);
		fish->FloatVars[kRandomLeapTimer] -= gFrameStep;
		if (fish->FloatVars[kRandomLeapTimer] < 0) {
			fish->FloatVars[kRandomLeapTimer] = kRandomLeapMin + kRandomLeapSpread * RandomUnitFloat();
			StartLeap(fish, false);
		} else if (inWater && DistanceToPlayer() < kHuntRange) {
			fish->State = FISH_STATE_HUNTING;
		}
	}
	SwallowOrDigest(fish);
}

void FishLeap(ObjNode* fish)
{
	TurnObjectTowardPoint(fish, &gCurrentPosition, gPlayerPosition.x, gPlayerPosition.z, kTurnRate, false);
	if (fish->EventFlags[kLeapEventFlag]) {
		fish->EventFlags[kLeapEventFlag] = 0;
		fish->EventFlags[kInAirFlag] = 1;
		gCurrentVelocity = {0, kLeapSpeed, 0};
		StepEnemyMotion();
		Splash(gCurrentPosition, -50);
	}

	if (fish->EventFlags[kInAirFlag]) {
		if (fish->EventFlags[kAimedLeapFlag] && gPlayerNode) {
			Point3D target = gPlayerNode->Position;
			if (gPlayerNode->Skeleton)
				GetJointWorldPosition(gPlayerNode, 0, &target);
			Point3D mouth;
			MouthPoint(fish, &mouth);
			gCurrentVelocity.x = kAimSteer * (target.x - mouth.x);
			gCurrentVelocity.z = kAimSteer * (target.z - mouth.z);
		}
		gCurrentVelocity.y -= kLeapGravity * gFrameStep;
		StepEnemyMotion();
		KeepToDeepWater(fish);
		if (gCurrentPosition.y < kSwimDepth) {
			gCurrentPosition.y = kSwimDepth;
			gCurrentVelocity = {0, 0, 0};
			BlendToSkeletonAnim(fish->Skeleton, fish->EventFlags[kHoldsPlayerFlag] ? FISH_ANIM_SWIM2 : FISH_ANIM_SWIM, 4);
			fish->EventFlags[kInAirFlag] = 0;
			SpawnSplash(gCurrentPosition.x, -100, gCurrentPosition.z, 1, 4);
			SpawnRipple(gCurrentPosition.x, 0, gCurrentPosition.z, 7);
			SpawnRipple(gCurrentPosition.x, 0, gCurrentPosition.z, 5);
			fish->FloatVars[kLeapCoolDown] = kCoolDownMin + kCoolDownSpread * RandomUnitFloat();
		}
	} else {
		ApplyEnemyFrictionXZ(kPreLeapFriction);
		StepEnemyMotion();
	}
	SwallowOrDigest(fish);
}

} // namespace

bool AddPondFish(TerrainItemEntry* item, int x, int z)
{
	if (gEnemyCount > MAX_ENEMIES_FOR_MAP_ADD || gEnemyCountByKind[ENEMY_KIND_PONDFISH] > kMaxFishBeforeDecline)
		return false;
	ObjNode* fish = MakeEnemySkeleton(SKELETON_TYPE_PONDFISH, float(x), float(z),
		kBaseScale + kScaleSpread * RandomUnitFloat());
	fish->Position.y = kSwimDepth;
	fish->CollisionType = 0;
	fish->Variant = ENEMY_KIND_PONDFISH;
	fish->Health = kFishHealth;
	fish->Damage = kFishDamage;
	fish->MoveFunc = MovePondFish;
	fish->MapItem = item;
	fish->State = FISH_STATE_ROAMING;
	// The first random leap comes after the usual wait, not on the fish's first frame.
	fish->FloatVars[kRandomLeapTimer] = kRandomLeapMin + kRandomLeapSpread * RandomUnitFloat();
	RandomizeTargetOffset(fish, kTargetOffsetRange);
	RebuildObjectTransform(fish);
	CountEnemy(ENEMY_KIND_PONDFISH);
	return true;
}

void MovePondFish(ObjNode* node)
{
	if (ItemLeftActiveArea(node)) {
		if (gEatingFish == node) {
			gEatingFish = nullptr;
			StartPlayerDeath(false);
		}
		DeleteEnemy(node);
		return;
	}
	FetchObjectMotion(node);
	node->FloatVars[kLeapCoolDown] -= gFrameStep;

	// The player was respawned out of this fish's mouth: the fish lets go so that fish can hunt again.
	if (gEatingFish == node && !node->EventFlags[kHoldsPlayerFlag] && !IsBeingEatenBug())
		gEatingFish = nullptr;
	if (gEatingFish && gEatingFish != node)
		node->State = FISH_STATE_ROAMING;

	if (node->Skeleton->animNum == FISH_ANIM_LEAP)
		FishLeap(node);
	else
		FishSwim(node);

	if (node->State != FISH_STATE_ROAMING && !node->EventFlags[kInAirFlag]) {
		node->FloatVars[kRippleTimer] += gFrameStep;
		if (node->FloatVars[kRippleTimer] > kRippleInterval) {
			node->FloatVars[kRippleTimer] = 0;
			SpawnRipple(gCurrentPosition.x, 0, gCurrentPosition.z, 2);
		}
	}
	FinishEnemyMove(node);
}
