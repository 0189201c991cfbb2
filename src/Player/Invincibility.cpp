// Invincibility: the timer, its looping shield sound and the two sparkle streams that circle the player.
//
// The sparkles go into particle groups from the fixed pool; a group that is full or was freed is replaced
// by a new one, so nothing is allocated per frame.
#include "Player/Player.h"
#include "Items/Particles.h"

#include "Audio/Sound.h"
#include "Objects/ObjectNodes.h"
#include "QD3D/View.h"
#include "System/Alerts.h"
#include "Items/Particles.h"
#include "QD3D/MeshEffects.h"
#include "QD3D/ModelGroups.h"
#include "QD3D/Renderer.h"
#include "System/DebugOverlay.h"

#include <cmath>

namespace {

constexpr float kSparkleInterval = 0.01f;       // seconds between two sparkles of a stream
constexpr float kSparkleTurnRate = 5;           // radians per second
constexpr float kSparkleSpeed = 250;
constexpr float kSparkleHeight = 100;           // above the bottom of the player's box
constexpr float kSecondStreamMinTime = 2;       // the second stream runs while more than this remains
constexpr int kNumSparkleStreams = 2;
constexpr uint8_t kSparkleImage[kNumSparkleStreams] = {1, 4};

int16_t gInvincibleSoundChannel = -1;
float gSparkleTimer = 0;
float gSparkleAngle = 0;
int32_t gSparkleGroup[kNumSparkleStreams] = {-1, -1};

void AddSparkle(int stream, const Point3D& where, float angle)
{
	int32_t& group = gSparkleGroup[stream];
	const Vector3D delta = {std::sin(angle) * kSparkleSpeed, 0, std::cos(angle) * kSparkleSpeed};
	const float scale = 1.5f + RandomUnitFloat();
	for (int attempt = 0; attempt < 2; attempt++)
	{
		if (group < 0 || !IsParticleGroupValid(group))
			group = NewParticleGroup(0, 0, 0, 0, 25, 1.6f, 0, kSparkleImage[stream]);
		if (group < 0)
			return;                          // the pool is exhausted: no sparkle this time
		if (!AddParticleToGroup(group, &where, &delta, scale, 1.0f))
			return;
		group = -1;                          // full: start a new group
	}
}

}  // namespace

void StopInvincibilityEffects()
{
	StopEffectChannel(&gInvincibleSoundChannel);
	gInvincibleSoundChannel = -1;
	gSparkleTimer = 0;
	gSparkleAngle = 0;
	for (int32_t& group : gSparkleGroup)
		group = -1;
}

//---------------------------------------------------------------------------------------------
// UpdateInvincibility: at the end of every player move.
//---------------------------------------------------------------------------------------------
void UpdateInvincibility()
{
	if (gInvincibleTimer <= 0.0f)
		return;

	const float dt = gFrameStep;
	gInvincibleTimer -= dt;
	if (gInvincibleTimer < 0.0f)
	{
		gInvincibleTimer = 0;
		StopInvincibilityEffects();
		return;
	}

	if (UpdateEffectChannel3D(EFFECT_SHIELD, &gInvincibleSoundChannel, &gPlayerPosition))
		gInvincibleSoundChannel = PlayEffect3D(EFFECT_SHIELD, &gPlayerPosition);

	const ObjNode* player = gPlayerNode;
	const float boxBottom = player ? float(player->BoxBottom) : 0.0f;
	const Point3D where = {gPlayerPosition.x, gPlayerPosition.y + boxBottom + kSparkleHeight, gPlayerPosition.z};

	gSparkleAngle += kSparkleTurnRate * dt;
	gSparkleTimer += dt;
	while (gSparkleTimer >= kSparkleInterval)
	{
		gSparkleTimer -= kSparkleInterval;
		AddSparkle(0, where, gSparkleAngle);
		if (gInvincibleTimer > kSecondStreamMinTime)
			AddSparkle(1, where, gSparkleAngle + 3.14159265358979f);
	}
}
