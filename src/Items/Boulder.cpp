// The rolling boulder of the night level: it waits until the player comes within range, then rolls at
// the player, bouncing on the floor, speeding up down slopes and slowing by friction. It hurts the player
// and enemies only while it rolls fast enough.
//
// Invariants:
// - State 0 idle (sitting on the floor), 1 rolling; a boulder never stops rolling once it has started.
// - Damage = min(speed / 2700, 0.4) while rolling; the hurting bits and the touch-only sides are set
//   exactly while Damage ≥ 0.1, so a slow boulder is a plain solid the player can stand against.
#include "Items/Items.h"

#include "Audio/Sound.h"
#include "Items/ItemCommon.h"
#include "Objects/Collision.h"
#include "Objects/ObjectNodes.h"
#include "Player/Player.h"
#include "QD3D/View.h"
#include "System/Alerts.h"
#include "System/GameFlow.h"
#include "Terrain/TerrainItems.h"
#include "Terrain/TerrainQueries.h"

#include <algorithm>
#include <cmath>

using namespace Items;

namespace {

enum
{
	BOULDER_STATE_IDLE = 0,
	BOULDER_STATE_ROLLING = 1,
};

constexpr int kModelGroup = 2;
constexpr int kModelType = 6;
constexpr float kScale = 3.0f;
constexpr float kStartHeight = 90.0f;
constexpr float kRadius = 105.0f;             // box half-size; it rests this far above the floor
constexpr uint16_t kSortKey = 50;
constexpr float kStartDamage = 0.3f;
constexpr uint32_t kCollision = COLLTYPE_CAMERABLOCK | COLLTYPE_SOLID | COLLTYPE_SHADOWREST;   // 0x8030
constexpr uint32_t kHurting = COLLTYPE_HURTSPLAYER | COLLTYPE_HURTSENEMY;

constexpr float kWakeRange = 1200.0f;
constexpr float kStartSpeed = 200.0f;
constexpr float kGravity = 1400.0f;
constexpr float kFriction = 30.0f;            // per second, along the horizontal motion
constexpr float kBounce = -0.8f;
constexpr float kBounceStop = 1.0f;
constexpr float kBounceMax = 400.0f;
constexpr float kSlamSpeed = 150.0f;
constexpr float kSlopeNormalY = 0.95f;
constexpr float kSlopeAccel = 900.0f;
constexpr float kTurnFactor = 0.5f;
constexpr float kRollFactor = 0.01f;
constexpr float kDamagePerSpeed = 1.0f / 2700.0f;
constexpr float kMaxDamage = 0.4f;
constexpr float kHurtDamage = 0.1f;

void SlowDown(Vector3D& v, float amount)
{
	const float speed = std::sqrt(v.x * v.x + v.z * v.z);
	if (speed <= amount) {
		v.x = v.z = 0;
		return;
	}
	const float k = (speed - amount) / speed;
	v.x *= k;
	v.z *= k;
}

void StartRolling(ObjNode* boulder, Point3D& p, Vector3D& v)
{
	boulder->State = BOULDER_STATE_ROLLING;
	Vector3D toward;
	NormalizeVector3D(gPlayerPosition.x - p.x, 0, gPlayerPosition.z - p.z, &toward);
	v = {toward.x * kStartSpeed, 0, toward.z * kStartSpeed};
}

void Roll(ObjNode* boulder, Point3D& p, Vector3D& v)
{
	const float dt = gFrameStep;
	const Point3D old = p;
	v.y -= kGravity * dt;
	SlowDown(v, kFriction * dt);
	p.x += v.x * dt;
	p.y += v.y * dt;
	p.z += v.z * dt;

	const float floor = TerrainHeightAt(p.x, p.z, TERRAIN_LAYER_FLOOR);
	const Vector3D normal = gLastTerrainNormal[TERRAIN_LAYER_FLOOR];
	if (p.y - kRadius <= floor) {
		p.y = floor + kRadius;
		if (v.y < 0) {
			v.y = std::min(v.y * kBounce, kBounceMax);
			if (v.y < kBounceStop)
				v.y = 0;
			else if (v.y > kSlamSpeed)
				PlayEffect3D(EFFECT_ROCKSLAM, &p);
		}
	}
	// Downhill pull of the floor under it, whether it touches the floor this frame or hops.
	if (normal.y < kSlopeNormalY) {
		v.x += normal.x * kSlopeAccel * dt;
		v.z += normal.z * kSlopeAccel * dt;
	}

	const float speed = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
	TurnObjectTowardPoint(boulder, &p, old.x, old.z, speed * dt * kTurnFactor, false);
	boulder->Rotation.x += speed * dt * kRollFactor;

	boulder->Damage = std::min(speed * kDamagePerSpeed, kMaxDamage);
	if (boulder->Damage >= kHurtDamage) {
		boulder->CollisionType = kCollision | kHurting;
		boulder->CollisionSides = SIDE_TOUCH;
	} else {
		boulder->CollisionType = kCollision;
		boulder->CollisionSides = SIDE_ALL;
	}
}

void MoveRollingBoulder(ObjNode* boulder)
{
	if (ItemLeftActiveArea(boulder)) {
		DeleteObject(boulder);
		return;
	}
	FetchObjectMotion(boulder);
	Point3D& p = gCurrentPosition;
	Vector3D& v = gCurrentVelocity;
	if (boulder->State == BOULDER_STATE_IDLE) {
		p.y = TerrainHeightAt(p.x, p.z, TERRAIN_LAYER_FLOOR) + kRadius;
		if (QuickDistance2D(p.x, p.z, gPlayerPosition.x, gPlayerPosition.z) < kWakeRange)
			StartRolling(boulder, p, v);
	} else {
		Roll(boulder, p, v);
		HandleCollisions(boulder, COLLTYPE_SOLID);
	}
	boulder->Speed = Q3Vector3D_Length(&v);
	CommitObjectMotion(boulder);
	RebuildObjectTransform(boulder);
	CalcObjectBoxFromNode(boulder);
	UpdateObjectShadow(boulder);
}

}  // namespace

bool AddRollingBoulder(TerrainItemEntry* itemPtr, int x, int z)
{
	// Its bounce sound lives in the night's sound bank only.
	if (gLevelKind != LEVEL_KIND_NIGHT)
		ShowFatalAlert("AddRollingBoulder: not on this level!");
	const float fx = float(x), fz = float(z);
	ObjNode* boulder = MakeItemModel(kModelGroup, kModelType, fx, TerrainHeightAt(fx, fz, TERRAIN_LAYER_FLOOR) + kStartHeight,
		fz, gDistanceFadeStatusBits, kSortKey, MoveRollingBoulder, RandomUnitFloat() * 2 * kPi, kScale);
	if (!boulder)
		return false;
	boulder->MapItem = itemPtr;
	boulder->State = BOULDER_STATE_IDLE;
	boulder->Damage = kStartDamage;
	boulder->CollisionType = kCollision;
	boulder->CollisionSides = SIDE_ALL;
	SetObjectBoxExtents(boulder, kRadius, -kRadius, -kRadius, kRadius, kRadius, -kRadius);
	return true;
}
