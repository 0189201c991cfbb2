// Checkpoints: a post with a wobbling flag; touching the flag of a higher-numbered checkpoint moves the
// player's restart point and aim there, and the flag goes.
//
// Invariants: the post always exists while its item is in the area; a flag exists only while its number is
// above gCheckpointReached at creation, and is deleted on the first touch, so a repeated trigger call in the
// same frame finds it deleted and passes. The post's ChainedNode is its flag and the flag's ChainOwner is
// the post, or both are null.
#include "Items/ItemCommon.h"
#include "Items/Items.h"

#include <cmath>

#include "Audio/Sound.h"
#include "Items/Particles.h"
#include "Objects/Collision.h"
#include "Objects/ObjectNodes.h"
#include "Player/Player.h"
#include "QD3D/View.h"
#include "System/Alerts.h"
#include "System/GameFlow.h"
#include "System/Trace.h"
#include "Terrain/Terrain.h"
#include "Terrain/TerrainItems.h"
#include "Terrain/TerrainQueries.h"

using namespace Items;

namespace {

constexpr float kPostScale = 1.5f;
constexpr uint16_t kPostSortKey = 3;
constexpr Point3D kFlagOffset = {288, 336, 0};
constexpr float kFlagOpacity = 0.6f;
constexpr uint32_t kFlagCollision = COLLTYPE_TRIGGER | COLLTYPE_PLAYERONLY | COLLTYPE_JUMPTARGET | COLLTYPE_PULLJUMPER;
constexpr float kWobbleRates[3] = {8, 9, 7};       // radians per second for x, y, z
constexpr float kWobbleBase = 1.5f;
constexpr float kWobbleAmplitude = 0.4f;
constexpr int kBurstParticles = 15;

// Vars of a flag.
constexpr int kVarNumber = 0;                       // IntVars
constexpr int kVarAim = 3;                          // FloatVars: the respawn aim

void MoveCheckpoint(ObjNode* post)
{
	if (ItemLeftActiveArea(post)) {
		DeleteObject(post);
		return;
	}
	ObjNode* flag = post->ChainedNode;
	if (!flag)
		return;
	float scale[3];
	for (int i = 0; i < 3; i++) {
		post->FloatVars[i] += kWobbleRates[i] * gFrameStep;
		scale[i] = kWobbleBase + kWobbleAmplitude * std::sin(post->FloatVars[i]);
	}
	flag->Scale = {scale[0], scale[1], scale[2]};
	RebuildObjectTransform(flag);
}

void BurstAtFlag(const Point3D& p)
{
	const int32_t group = NewParticleGroup(PARTICLE_TYPE_PLAIN, PFLAG_BOUNCE, 800, 0, 25, -1.7f, 0.9f, 5);
	if (group < 0)
		return;
	for (int i = 0; i < kBurstParticles; i++) {
		const Vector3D delta = {RandomSpread(250), RandomSpread(250), RandomSpread(250)};
		if (AddParticleToGroup(group, &p, &delta, 1 + RandomUnitFloat(), 1))
			break;
	}
}

}  // namespace

bool AddCheckpoint(TerrainItemEntry* itemPtr, int x, int z)
{
	const float fx = float(x), fz = float(z);
	const float y = TerrainHeightAt(fx, fz, 0);
	ObjNode* post = MakeItemModel(2, 7, fx, y, fz, gDistanceFadeStatusBits, kPostSortKey, MoveCheckpoint, 0, kPostScale);
	if (!post)
		return false;
	post->MapItem = itemPtr;
	post->CollisionType = COLLTYPE_SOLID | COLLTYPE_CAMERABLOCK;
	post->CollisionSides = SIDE_ALL;
	SetObjectBoxExtents(post, 300, 0, -20, 20, 20, -20);

	const int number = itemPtr->parm[0];
	if (gCheckpointReached >= number)
		return true;

	ObjNode* flag = MakeItemModel(2, 8, fx + kFlagOffset.x, y + kFlagOffset.y, fz + kFlagOffset.z,
		gDistanceFadeStatusBits | STATUS_BIT_NOZWRITE, kPostSortKey + 1, nullptr, 0, kPostScale);
	if (!flag)
		return true;
	SetObjectOpacity(flag, kFlagOpacity);
	flag->IntVars[kVarNumber] = number;
	flag->FloatVars[kVarAim] = float(itemPtr->parm[1]) * kQuarterTurn;
	flag->CollisionType = kFlagCollision;
	flag->CollisionSides = SIDE_ALL;
	flag->TriggerFaces = SIDE_ALL;
	flag->Variant = TRIGGER_KIND_CHECKPOINT;
	SetObjectBoxExtents(flag, 0, -109, -31, 31, 31, -31);
	post->ChainedNode = flag;
	flag->ChainOwner = post;
	return true;
}

bool DoTrig_Checkpoint(ObjNode* theNode, ObjNode*, uint32_t)
{
	if (IsDeleted(theNode))
		return false;

	const int number = theNode->IntVars[kVarNumber];
	if (number > gCheckpointReached) {
		gCheckpointReached = int16_t(number);
		gRestartPoint = theNode->Position;
		gRestartAngle = theNode->FloatVars[kVarAim];
		Trace_Printf(kTrace_Events, "EVENT checkpoint x=%.0f z=%.0f number=%d", gRestartPoint.x, gRestartPoint.z, number);
	}
	BurstAtFlag(theNode->Position);
	PlayEffect3D(EFFECT_CHECKPOINT, &theNode->Position);

	if (ObjNode* post = theNode->ChainOwner)
		post->ChainedNode = nullptr;
	theNode->ChainOwner = nullptr;
	DeleteObject(theNode);
	return false;
}
