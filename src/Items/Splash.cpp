// The two ready-made water effects: a splash of drops with its sound, and a ripple ring that widens and
// fades until it deletes itself.
//
// Invariant: a ripple's Health is its opacity; it falls from the start value to below 0, then the ring goes.

#include "Items/Particles.h"

#include "Audio/Sound.h"
#include "Objects/ObjectNodes.h"
#include "QD3D/ModelGroups.h"
#include "QD3D/View.h"
#include "System/Alerts.h"

#include <climits>

namespace {

// The splash recipe.
constexpr float kSplashGravity = 800;
constexpr float kSplashParticleSize = 40;
constexpr float kSplashSizeLoss = -0.6f;   // drops grow as they fly
constexpr float kSplashAlphaLoss = 0.8f;
constexpr uint8_t kSplashImage = 2;
constexpr float kSplashDropsPerSize = 30;
constexpr float kSplashSpread = 130;
constexpr float kSplashSideSpeed = 400;
constexpr float kSplashUpSpeed = 300;
constexpr float kSplashBaseUpSpeed = 500;
constexpr int kSplashNote = 60;

// The ripple ring.
constexpr int kRippleModelType = 3;
constexpr uint32_t kRippleStatusBits = STATUS_BIT_NEVERCULL | STATUS_BIT_ADDITIVE | STATUS_BIT_NOZWRITE
	| STATUS_BIT_FOGFREE;
constexpr uint16_t kRippleSlot = 3002;
constexpr int32_t kRippleDrawOrder = 1;
constexpr float kRippleStartOpacity = 0.8f;
constexpr float kRippleFadeRate = 0.8f;    // opacity per second
constexpr float kRippleGrowRate = 6;       // scale per second

void UpdateRipple(ObjNode* node)
{
	const float dt = gFrameStep;
	node->Health -= kRippleFadeRate * dt;
	if (node->Health < 0) {
		DeleteObject(node);
		return;
	}
	SetObjectOpacity(node, node->Health);
	node->Scale.x += kRippleGrowRate * dt;
	node->Scale.y += kRippleGrowRate * dt;
	node->Scale.z += kRippleGrowRate * dt;
	RebuildObjectTransform(node);
}

// trunc(size × 30) without overflowing the conversion for absurd sizes.
int SplashDropCount(float size)
{
	const float count = size * kSplashDropsPerSize;
	if (!(count > 0))
		return 0;
	if (count >= (float) INT_MAX)
		return INT_MAX;
	return (int) count;
}

}  // namespace

void SpawnSplash(float x, float y, float z, float size, float volume)
{
	const int32_t group = NewParticleGroup(PARTICLE_TYPE_PLAIN, 0, kSplashGravity, 0, kSplashParticleSize,
		kSplashSizeLoss, kSplashAlphaLoss, kSplashImage);
	if (group != -1) {
		const int drops = SplashDropCount(size);
		for (int i = 0; i < drops; i++) {
			// Six draws per drop, in this order, whether or not the drop fits.
			const float r1 = RandomUnitFloat();
			const float r2 = RandomUnitFloat();
			const float r3 = RandomUnitFloat();
			const float r4 = RandomUnitFloat();
			const float r5 = RandomUnitFloat();
			const float r6 = RandomUnitFloat();
			const Point3D where = {x + (r1 - 0.5f) * kSplashSpread * size, y, z + (r2 - 0.5f) * kSplashSpread * size};
			const Vector3D delta = {(r3 - 0.5f) * kSplashSideSpeed * size, r4 * kSplashUpSpeed * size + kSplashBaseUpSpeed,
				(r5 - 0.5f) * kSplashSideSpeed * size};
			AddParticleToGroup(group, &where, &delta, 1.0f + r6, 1.0f);
		}
	}

	const Point3D at = {x, y, z};
	PlayEffect3DWithParms(EFFECT_SPLASH, &at, kSplashNote, volume);
}

ObjNode* SpawnRipple(float x, float y, float z, float scale)
{
	NewObjectParams& def = gNewObjectDefinition;
	def.ModelGroup = MODEL_GROUP_SHARED1;
	def.ModelType = kRippleModelType;
	def.Coord = Point3D{x, y, z};
	def.Flags = kRippleStatusBits;
	def.Slot = kRippleSlot;
	def.MoveCall = UpdateRipple;
	def.Rot = 0;
	def.Scale = scale;
	def.DrawOrder = 0;
	ObjNode* node = MakeNewDisplayGroupObject(&def);
	if (!node)
		return nullptr;

	node->DrawMods.drawOrder = kRippleDrawOrder;
	node->Health = kRippleStartOpacity;
	SetObjectOpacity(node, kRippleStartOpacity);
	return node;
}
