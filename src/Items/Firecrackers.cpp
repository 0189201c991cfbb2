// Firecrackers: in the hive they go off when their detonator fires; at night when a fire particle (the
// fire ant's breath, another firecracker's sparks) touches them, and then they leave a short-lived fire
// that grows, fades and hurts the player and enemies inside it.
//
// Invariants:
// - An exploded firecracker's MapItem is cleared before it is deleted, so its item stays in use and the
//   firecracker never comes back in this level; a hive firecracker whose detonator has already fired is
//   reported present without an object.
// - A fire's Health is its remaining life in seconds and its opacity; the fire is deleted when it runs out.
#include "Items/Items.h"

#include "Audio/Sound.h"
#include "Items/ItemCommon.h"
#include "Items/Particles.h"
#include "Objects/Collision.h"
#include "Objects/ObjectNodes.h"
#include "QD3D/MeshEffects.h"
#include "QD3D/View.h"
#include "System/Alerts.h"
#include "System/GameFlow.h"
#include "System/Trace.h"
#include "Terrain/TerrainItems.h"
#include "Terrain/TerrainQueries.h"

using namespace Items;

namespace {

constexpr int kVarNumber = 0;                 // IntVars: parm[0], the detonator (hive) or the model (night)
constexpr uint16_t kSortKey = 250;
constexpr int kHiveModelType = 3;
constexpr float kHiveScale = 0.3f;
constexpr int kNightModelBase = 7;
constexpr float kNightScale = 0.6f;
constexpr uint32_t kCollision = COLLTYPE_SOLID | COLLTYPE_CAMERABLOCK;
constexpr LocalBox kBigNightBox = {200, 0, -160, 160, 160, -160};
constexpr LocalBox kSmallBox = {60, 0, -70, 70, 30, -30};

constexpr float kFireSizeFromFirecracker = 300.0f;
constexpr int kFireModelGroup = 2;
constexpr int kFireModelType = 1;
constexpr uint16_t kFireSortKey = 2999;
constexpr float kFireDamage = 0.25f;
constexpr float kFireLife = 0.6f;
constexpr float kFireGrowth = 600.0f;        // size per second

constexpr int kKablamNote = 60;
constexpr float kKablamVolume = 15.0f;

// One spray of the explosion: particles spread around the firecracker, `up` high.
void ExplosionSpray(const Point3D& at, int count, float size, float decay, float fade, uint8_t texture, float spread,
	float up)
{
	const int32_t group = NewParticleGroup(PARTICLE_TYPE_PLAIN, PFLAG_FIRE | PFLAG_BOUNCE, 400, 0, size, decay, fade,
		texture);
	if (group < 0)
		return;
	const Vector3D still = {0, 0, 0};
	for (int i = 0; i < count; i++) {
		const Point3D p = {at.x + RandomSpread(spread), at.y + up * RandomUnitFloat(), at.z + RandomSpread(spread)};
		if (AddParticleToGroup(group, &p, &still, 1.0f + RandomUnitFloat(), 1.0f))
			break;
	}
}

void MoveFirecracker(ObjNode* node)
{
	if (ItemLeftActiveArea(node)) {
		DeleteObject(node);
		return;
	}
	if (gLevelKind == LEVEL_KIND_HIVE) {
		if (DetonatorFired(node->IntVars[kVarNumber]))
			ExplodeFirecracker(node, false);
	} else if (ParticleHitObject(node, PFLAG_FIRE)) {
		ExplodeFirecracker(node, true);
	}
}

void SetFireSize(ObjNode* fire, float size)
{
	fire->Scale = {size, size, size};
	fire->BoxTop = int16_t(size);
	fire->BoxBottom = 0;
	fire->BoxLeft = int16_t(-size);
	fire->BoxRight = int16_t(size);
	fire->BoxFront = int16_t(size);
	fire->BoxBack = int16_t(-size);
}

void MoveFire(ObjNode* fire)
{
	fire->Health -= gFrameStep;
	if (fire->Health <= 0) {
		DeleteObject(fire);
		return;
	}
	SetFireSize(fire, fire->Scale.x + kFireGrowth * gFrameStep);
	RebuildObjectTransform(fire);
	CalcObjectBoxFromNode(fire);
	SetObjectOpacity(fire, fire->Health);
}

}  // namespace

bool AddFirecracker(TerrainItemEntry* itemPtr, int x, int z)
{
	const bool hive = gLevelKind == LEVEL_KIND_HIVE;
	if (!hive && gLevelKind != LEVEL_KIND_NIGHT)
		ShowFatalAlert("AddFirecracker: not on this level!");
	const int number = itemPtr->parm[0];
	if (hive && DetonatorFired(number))
		return true;

	const float fx = float(x), fz = float(z);
	ObjNode* node = MakeItemModel(0, hive ? kHiveModelType : kNightModelBase + number, fx,
		TerrainHeightAt(fx, fz, TERRAIN_LAYER_FLOOR), fz, gDistanceFadeStatusBits, kSortKey, MoveFirecracker, 0,
		hive ? kHiveScale : kNightScale);
	if (!node)
		return false;
	node->MapItem = itemPtr;
	node->IntVars[kVarNumber] = number;
	node->CollisionType = kCollision;
	node->CollisionSides = SIDE_ALL;
	const LocalBox& b = (!hive && number == 0) ? kBigNightBox : kSmallBox;
	SetObjectBoxExtents(node, b.top, b.bottom, b.left, b.right, b.front, b.back);
	return true;
}

void ExplodeFirecracker(ObjNode* firecracker, bool setOffByFire)
{
	const Point3D at = firecracker->Position;
	Trace_Printf(kTrace_Events, "EVENT firecracker x=%.1f z=%.1f fire=%d", at.x, at.z, setOffByFire ? 1 : 0);
	firecracker->MapItem = nullptr;
	ExplodeObject(firecracker, 2000, 1, 1, 0.6f);
	DeleteObject(firecracker);

	ExplosionSpray(at, 40, 35, 1.5f, 0, 1, 600, 1100);
	ExplosionSpray(at, 50, 30, -2.1f, 2.5f, 0, 500, 800);
	PlayEffect3DWithParms(EFFECT_KABLAM, &at, kKablamNote, kKablamVolume);
	if (setOffByFire)
		MakeFire(at.x, at.z, kFireSizeFromFirecracker);
}

ObjNode* MakeFire(float x, float z, float size)
{
	ObjNode* fire = MakeItemModel(kFireModelGroup, kFireModelType, x, TerrainHeightAt(x, z, TERRAIN_LAYER_FLOOR), z,
		STATUS_BIT_NOZWRITE | STATUS_BIT_DOUBLESIDED_2PASS, kFireSortKey, MoveFire, 0, size);
	if (!fire)
		return nullptr;
	fire->CollisionType = COLLTYPE_HURTSPLAYER | COLLTYPE_HURTSENEMY;
	fire->CollisionSides = SIDE_TOUCH;
	fire->Damage = kFireDamage;
	fire->Health = kFireLife;
	SetObjectBoxExtents(fire, size, 0, -size, size, size, -size);
	SetObjectOpacity(fire, fire->Health);
	return fire;
}
