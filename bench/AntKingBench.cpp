// The ant king's fight: one steady frame of the object move pass and the particle groups in the heaviest
// moment of the fight: the burning king smoking and his staff flaming (two magnet groups
// filling up), his fireballs flying at the player and bursting, and a king water pipe gushing nearby (out of
// his reach, so that his fire stays lit). Game logic must allocate nothing per frame (counter
// "allocations") and stay within 2 ms a frame ("logic_ms"); the run fails otherwise. Needs the generated
// pack in ./Data for the skeletons.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

#include "Audio/Sound.h"
#include "BenchAllocations.h"
#include "BenchLogicFrames.h"
#include "BenchScene.h"
#include "Enemies/AntKing.h"
#include "Enemies/Enemies.h"
#include "Items/KingWaterPipe.h"
#include "Items/Particles.h"
#include "Objects/ObjectNodes.h"
#include "Objects/Pool.h"
#include "Player/Player.h"
#include "QD3D/ModelGroups.h"
#include "QD3D/View.h"
#include "System/GameFlow.h"
#include "Terrain/Terrain.h"

namespace {


constexpr int kAntKingTiles = 100;
constexpr float kAntKingPX = 8000, kAntKingPZ = 8000;        // the player's point

struct AntKingFight
{
	BenchPlayfield playfield{kAntKingTiles, BenchRollingFloor};

	explicit AntKingFight(float dt)
	{
		savedStep = gFrameStep;
		savedRate = gFrameRate;
		savedLevel = gLevelIndex;
		gFrameStep = dt;
		gFrameRate = 1 / dt;
		gLevelKind = LEVEL_KIND_ANTHILL;
		gLevelIndex = KING_PIPE_LEVEL;
		gNumObjectsInGroupList[MODEL_GROUP_LEVELSPECIFIC] = 16;
		gNumObjectsInGroupList[MODEL_GROUP_SHARED1] = 16;     // the shadow
		LoadSoundBank(SOUND_BANK_MAIN);
		LoadSoundBank(SOUND_BANK_ANTHILL);
		gParticleTexturesLoaded = true;
		InitParticleGroups();
		gItemActiveArea = {-1e9f, 1e9f, -1e9f, 1e9f};
		gPlayerNode = nullptr;
		gPlayerPosition = {kAntKingPX, 0, kAntKingPZ};
		InitObjectList();
		ResetEnemyCounts();

		// The king within throwing range north of the player; the pipe 1500 to the west of him.
		kingItem = TerrainItemEntry{uint16_t(kAntKingPX / ITEM_COORD_SCALE), uint16_t((kAntKingPZ - 550) / ITEM_COORD_SCALE), 59,
			{0, 0, 0, 0}, ITEM_FLAGS_INUSE};
		AddAntKing(&kingItem, int(kAntKingPX), int(kAntKingPZ - 550));
		pipeItem = TerrainItemEntry{uint16_t((kAntKingPX - 1500) / ITEM_COORD_SCALE), uint16_t(kAntKingPZ / ITEM_COORD_SCALE), 63,
			{0, 0, 0, 0}, ITEM_FLAGS_INUSE};
		AddKingWaterPipe(&pipeItem, int(kAntKingPX - 1500), int(kAntKingPZ));
		for (ObjNode* node = gFirstNodePtr; node; node = node->Next)
			if (node->MapItem == &pipeItem)
				pipe = node;
	}

	// The pipe gushes without a rest, and the king stays where he throws.
	void KeepTheFightGoing()
	{
		if (pipe && !KingWaterPipeGushing(pipe)) {
			pipe->FloatVars[2] = 0;    // its rest
			KickKingWaterPipe(pipe);
		}
		ObjNode* king = gAntKingObj;
		if (king && king->Position.z > kAntKingPZ - 450) {
			king->Position.z = kAntKingPZ - 550;
			king->OldPosition = king->Position;
		}
	}

	~AntKingFight()
	{
		DeleteAllObjNodes();
		ForgetAntKing();
		gParticleTexturesLoaded = false;
		FreeParticleGroups();
		DisposeAllSoundBanks();
		gNumObjectsInGroupList[MODEL_GROUP_LEVELSPECIFIC] = 0;
		gNumObjectsInGroupList[MODEL_GROUP_SHARED1] = 0;
		gLevelKind = LEVEL_KIND_LAWN;
		gLevelIndex = savedLevel;
		gFrameStep = savedStep;
		gFrameRate = savedRate;
	}

	TerrainItemEntry kingItem{}, pipeItem{};
	ObjNode* pipe = nullptr;
	float savedStep, savedRate;
	int16_t savedLevel;
};

int CountFireballs()
{
	int n = 0;
	for (ObjNode* node = gFirstNodePtr; node; node = node->Next)
		n += node->MoveFunc == MoveAntKingFireball ? 1 : 0;
	return n;
}

void BM_AntKingFightFrame(benchmark::State& state)
{
	if (!BenchLoadSkeletons({SKELETON_TYPE_ANTKING})) {
		state.SkipWithError("needs the generated pack in ./Data");
		return;
	}
	AntKingFight fight(1.0f / (float) state.range(0));
	// Long enough for the smoke and staff groups to fill and the first fireballs to fly.
	for (int i = 0; i < 6 * (int) state.range(0); i++) {
		fight.KeepTheFightGoing();
		MoveAllObjects();
		MoveParticleGroups();
	}

	long frames = 0, fireballFrames = 0;
	double seconds = 0;
	BenchAllocations_Start();
	for (auto _ : state) {
		fight.KeepTheFightGoing();
		const auto t0 = std::chrono::steady_clock::now();
		MoveAllObjects();
		MoveParticleGroups();
		seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
		frames++;
		fireballFrames += CountFireballs() > 0 ? 1 : 0;
	}
	const int allocations = BenchAllocations_Stop();
	if (!gAntKingObj || !AntKingBurning(gAntKingObj)) {
		state.SkipWithError("the king's fire went out");
		return;
	}
	state.counters["fireball_frames"] = benchmark::Counter((double) fireballFrames / (double) (frames ? frames : 1));
	int fire = 0, water = 0;
	for (int g = Pool_First(gParticleGroupPool); g >= 0; g = Pool_Next(gParticleGroupPool, g)) {
		fire += (gParticleGroups[g].flags & PFLAG_FIRE) ? 1 : 0;
		water += (gParticleGroups[g].flags & PFLAG_WATER) ? 1 : 0;
	}
	state.counters["fire_groups"] = fire;
	state.counters["water_groups"] = water;
	ReportLogicFrames(state, frames, seconds, allocations, "the ant king's fight frame");
}
BENCHMARK(BM_AntKingFightFrame)->Arg(30)->Arg(60);

}  // namespace
