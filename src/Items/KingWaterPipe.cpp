// The king's water pipes: the ball's or the kick's clang, the four-second gush of water round the spout
// and the rest after it. Invariants are listed in KingWaterPipe.h.
#include "Items/KingWaterPipe.h"

#include "Audio/Sound.h"
#include "Items/ItemCommon.h"
#include "Items/Particles.h"
#include "Objects/Collision.h"
#include "Objects/ObjectNodes.h"
#include "Player/Player.h"
#include "QD3D/ModelGroups.h"
#include "QD3D/View.h"
#include "System/Alerts.h"
#include "System/GameFlow.h"
#include "System/Trace.h"
#include "Terrain/TerrainItems.h"
#include "Terrain/TerrainQueries.h"

using namespace Items;

namespace {

constexpr int kModelType = 5;
constexpr float kScale = 4.0f;
constexpr uint16_t kSortKey = 4;
// Solid, impassable and player-only; COLLTYPE_KICKABLE lets the player's kick reach the pipe, and
// COLLTYPE_TRIGGER routes contacts to the routine chosen by Variant.
constexpr uint32_t kCollision = COLLTYPE_IMPASSABLE | COLLTYPE_JUMPTARGET | COLLTYPE_KICKABLE | COLLTYPE_PLAYERONLY |
	COLLTYPE_SOLID | COLLTYPE_TRIGGER;
constexpr float kBoxTop = 900, kBoxSide = 120;

// Slots.
constexpr int kGushTime = 0;          // FloatVars
// Time gathered since the last burst of drops; a burst fires once it reaches kSprayInterval.
constexpr int kSprayTimer = 1;        // FloatVars
// Seconds of rest left after a gush; while above 0 no new gush can start.
constexpr int kRestTime = 2;          // FloatVars
constexpr int kNumber = 0;            // IntVars

// With a frame step of about 0.0167 s, the timer reads 0.0167 and then 0.0333, so a burst of
// kDropsPerSpray drops comes every second frame.
constexpr float kSprayInterval = 0.03f;
constexpr int kDropsPerSpray = 8;
constexpr float kSprayAboveSpout = 30;
constexpr int kLeakNote = 57;
constexpr float kLeakVolume = 1.5f;

Point3D Spout(const ObjNode* pipe)
{
	return {pipe->Position.x, pipe->Position.y + KING_PIPE_SPOUT_HEIGHT, pipe->Position.z};
}

// A rested pipe that is not gushing starts its gush; anything else leaves it as it is.
void StartGush(ObjNode* pipe)
{
	// The guard blocks a second hit during a gush or a rest, so repeated trigger calls in one
	// frame start at most one gush, and a hit never lengthens a running gush.
	if (pipe->FloatVars[kGushTime] > 0 || pipe->FloatVars[kRestTime] > 0)
		return;
	pipe->FloatVars[kGushTime] = KING_PIPE_GUSH_SECONDS;
	// Starting at the interval makes the first Spray call burst at once, because any frame step
	// takes the timer past it.
	pipe->FloatVars[kSprayTimer] = kSprayInterval;   // the first drops at once
	PlayEffect3D(EFFECT_PIPECLANG, &pipe->Position);
	Trace_Printf(kTrace_Events, "EVENT pipe number=%d", int(pipe->IntVars[kNumber]));
}

void Spray(ObjNode* pipe)
{
	pipe->FloatVars[kSprayTimer] += gFrameStep;
	if (pipe->FloatVars[kSprayTimer] < kSprayInterval)
		return;
	// The timer is set back to 0 rather than reduced by the interval, so any time beyond the
	// interval is dropped.
	pipe->FloatVars[kSprayTimer] = 0;
	const Point3D spout = Spout(pipe);
	// The pipe's particle group is reused across bursts. A group that is no longer valid is
	// replaced, and if no new group can be made the rest of this burst is skipped.
	int32_t group = pipe->ParticleGroup;
	for (int i = 0; i < kDropsPerSpray; i++) {
		if (!IsParticleGroupValid(group)) {
			group = NewParticleGroup(PARTICLE_TYPE_PLAIN, PFLAG_WATER | PFLAG_BOUNCE, 300, 0, 30, -1.3f, 0.8f, 2);
			if (group < 0)
				break;
		}
		// Each drop starts at rest, 30 units above the spout and up to 475 units off it in x and
		// in z.
		const Point3D at = {spout.x + RandomSpread(KING_PIPE_SPRAY_REACH), spout.y + kSprayAboveSpout,
			spout.z + RandomSpread(KING_PIPE_SPRAY_REACH)};
		const Vector3D still = {0, 0, 0};
		if (AddParticleToGroup(group, &at, &still, 1.0f, 1.0f))
			group = -1;   // full: the next drop starts a fresh group
	}
	// The group is stored back; it may be -1 after a full group, and the next burst then makes a
	// fresh one.
	pipe->ParticleGroup = group;
}

}  // namespace

bool AddKingWaterPipe(TerrainItemEntry* item, int x, int z)
{
	if (gLevelIndex != KING_PIPE_LEVEL)
		ShowFatalAlert("AddKingWaterPipe: not on this level!");
	const float fx = float(x), fz = float(z);
	ObjNode* pipe = MakeItemModel(MODEL_GROUP_LEVELSPECIFIC, kModelType, fx, TerrainHeightAt(fx, fz, TERRAIN_LAYER_FLOOR),
		fz, 0, kSortKey, MoveKingWaterPipe, 0, kScale);
	if (!pipe)
		return false;
	pipe->MapItem = item;
	pipe->CollisionType = kCollision;
	pipe->CollisionSides = SIDE_ALL;
	pipe->TriggerFaces = SIDE_ALL;
	pipe->Variant = TRIGGER_KIND_KING_WATER_PIPE;
	pipe->IntVars[kNumber] = item->parm[0];
	pipe->FloatVars[kGushTime] = 0;
	pipe->FloatVars[kRestTime] = 0;
	// Both -1 values are sentinels: Spray makes a new particle group, and MoveKingWaterPipe starts
	// the looping sound on the first gushing frame.
	pipe->ParticleGroup = -1;
	pipe->SoundChannel = -1;
	SetObjectBoxExtents(pipe, kBoxTop, 0, -kBoxSide, kBoxSide, kBoxSide, -kBoxSide);
	return true;
}

bool DoTrig_KingWaterPipe(ObjNode* pipe, ObjNode* who, uint32_t)
{
	// The pipe blocks in every case; only a non-bug mover at KING_PIPE_HIT_SPEED or more starts a
	// gush.
	if (gPlayerIsBug || who->Speed < KING_PIPE_HIT_SPEED)
		return true;
	StartGush(pipe);
	return true;
}

void KickKingWaterPipe(ObjNode* pipe)
{
	StartGush(pipe);
}

bool KingWaterPipeGushing(const ObjNode* pipe)
{
	return pipe->FloatVars[kGushTime] > 0;
}

// The pipes stand round the king's arena for the whole level: no active-area test.
void MoveKingWaterPipe(ObjNode* pipe)
{
	// The rest counts down before anything else, so a resting pipe neither sprays nor plays sound.
	if (pipe->FloatVars[kRestTime] > 0) {
		pipe->FloatVars[kRestTime] -= gFrameStep;
		return;
	}
	if (pipe->FloatVars[kGushTime] <= 0)
		return;
	const Point3D spout = Spout(pipe);
	if (pipe->SoundChannel == -1)
		pipe->SoundChannel = PlayEffect3DWithParms(EFFECT_WATERLEAK, &spout, kLeakNote, kLeakVolume);
	else
		UpdateEffectChannel3D(EFFECT_WATERLEAK, &pipe->SoundChannel, &spout);
	Spray(pipe);
	pipe->FloatVars[kGushTime] -= gFrameStep;
	// When the gush ends, the gush time is clamped to 0 and the rest begins, and the sound stops.
	// The pipe can gush at most once every 4 + 5 = 9 seconds.
	if (pipe->FloatVars[kGushTime] <= 0) {
		pipe->FloatVars[kGushTime] = 0;
		pipe->FloatVars[kRestTime] = KING_PIPE_REST_SECONDS;
		StopEffectChannel(&pipe->SoundChannel);
	}
}
