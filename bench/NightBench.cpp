// Night benchmark: one steady night-level frame of the object move pass and the particle groups with the
// night's creatures and items at work: three fire ants breathing fire at the player, three standing and
// smoking (three full magnet groups), two flying at the player, three roaches walking up to the player and
// trailing their gas, four fireflies hovering, two boulders rolling over a rolling floor and six
// firecrackers waiting for a spark. Game logic (objects and particles) must allocate nothing per frame
// (counter "allocations") and stay within 2 ms a frame ("logic_ms"); the run fails otherwise. Needs the
// generated pack in ./Data for the skeletons.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

#include "Audio/Sound.h"
#include "BenchAllocations.h"
#include "BenchLogicFrames.h"
#include "BenchScene.h"
#include "Enemies/Enemies.h"
#include "Items/Items.h"
#include "Items/Particles.h"
#include "Objects/ObjectNodes.h"
#include "Skeleton/SkeletonAnim.h"
#include "Player/Player.h"
#include "QD3D/ModelGroups.h"
#include "QD3D/View.h"
#include "System/GameFlow.h"
#include "Terrain/Terrain.h"

namespace {


constexpr int kNightTiles = 100;
constexpr float kNightPX = 8000, kNightPZ = 8000;        // the player's point
constexpr int kBreathers = 3, kSmokers = 3, kFlyers = 2, kRoaches = 3;
constexpr int kFireFlies = 4, kBoulders = 2, kFirecrackers = 6;
constexpr int kItems = kRoaches + kFireFlies + kBoulders + kFirecrackers;

struct NightScene
{
	BenchPlayfield playfield{kNightTiles, BenchRollingFloor};

	explicit NightScene(float dt)
	{
		savedStep = gFrameStep;
		savedRate = gFrameRate;
		gFrameStep = dt;
		gFrameRate = 1 / dt;
		gLevelKind = LEVEL_KIND_NIGHT;
		gNumObjectsInGroupList[MODEL_GROUP_LEVELSPECIFIC] = 16;
		gNumObjectsInGroupList[MODEL_GROUP_SHARED1] = 16;
		LoadSoundBank(SOUND_BANK_MAIN);
		LoadSoundBank(SOUND_BANK_NIGHT);
		gParticleTexturesLoaded = true;
		InitParticleGroups();
		gItemActiveArea = {-1e9f, 1e9f, -1e9f, 1e9f};
		gPlayerNode = nullptr;
		gPlayerPosition = {kNightPX, 0, kNightPZ};
		InitObjectList();
		ResetEnemyCounts();

		int n = 0;
		auto item = [&](uint16_t type, float x, float z, uint8_t p0) -> TerrainItemEntry* {
			TerrainItemEntry& e = items[n++];
			e = TerrainItemEntry{uint16_t(x / ITEM_COORD_SCALE), uint16_t(z / ITEM_COORD_SCALE), type, {p0, 0, 0, 0},
				ITEM_FLAGS_INUSE};
			return &e;
		};
		// Breathers 700 away in a fan facing the player (heading 0 faces −z); smokers beyond 900.
		for (int i = 0; i < kBreathers; i++)
			ants[i] = MakeFireAnt(kNightPX + 300.0f * float(i - 1), kNightPZ + 650);
		for (int i = 0; i < kSmokers; i++)
			ants[kBreathers + i] = MakeFireAnt(kNightPX + 600.0f * float(i - 1), kNightPZ - 1500);
		for (int i = 0; i < kFlyers; i++)
			ants[kBreathers + kSmokers + i] = MakeFireAnt(kNightPX - 300 + 600.0f * float(i), kNightPZ + 200);
		for (int i = 0; i < kRoaches; i++) {
			const float x = kRoachStartX, z = RoachStartZ(i);
			AddRoach(item(53, x, z, 0), int(x), int(z));
		}
		for (int i = 0; i < kFireFlies; i++) {
			const float x = kNightPX + 2000 + 500.0f * float(i), z = kNightPZ + 1500;
			AddFireFly(item(38, x, z, 0), int(x), int(z));
		}
		for (int i = 0; i < kBoulders; i++) {
			const float x = kNightPX - 1000, z = kNightPZ - 400 + 800.0f * float(i);
			AddRollingBoulder(item(52, x, z, 0), int(x), int(z));
		}
		for (int i = 0; i < kFirecrackers; i++) {
			const float x = kNightPX - 3000 - 500.0f * float(i), z = kNightPZ + 3000;
			AddFirecracker(item(28, x, z, uint8_t(i & 1)), int(x), int(z));
		}
		for (ObjNode* node = gFirstNodePtr; node; node = node->Next) {
			if (node->MapItem && node->MapItem->type == 52)
				boulders[numBoulders++] = node;
			if (node->MapItem && node->MapItem->type == 53)
				roaches[numRoaches++] = node;
		}
	}

	// Roaches start east of the player, off the breath's line, within waking and gas range.
	static constexpr float kRoachStartX = kNightPX + 800;
	static float RoachStartZ(int i) { return kNightPZ + 200.0f * float(i - 1); }

	// A roach that has walked a little way toward the player starts again from its place, so the roaches keep
	// walking and gassing short of the fire round the player (their gas would burn them there).
	void KeepRoachesWalking()
	{
		for (int i = 0; i < numRoaches; i++) {
			ObjNode* r = roaches[i];
			if (std::hypot(r->Position.x - kNightPX, r->Position.z - kNightPZ) < 700) {
				r->Position.x = kRoachStartX;
				r->Position.z = RoachStartZ(i);
				r->OldPosition = r->Position;
			}
		}
	}

	~NightScene()
	{
		DeleteAllObjNodes();
		gParticleTexturesLoaded = false;
		FreeParticleGroups();
		DisposeAllSoundBanks();
		gNumObjectsInGroupList[MODEL_GROUP_LEVELSPECIFIC] = 0;
		gNumObjectsInGroupList[MODEL_GROUP_SHARED1] = 0;
		gLevelKind = LEVEL_KIND_LAWN;
		gFrameStep = savedStep;
		gFrameRate = savedRate;
	}

	// Boulders that rolled past the player start again from their side (moving on as they were).
	void KeepBouldersNear()
	{
		for (int i = 0; i < numBoulders; i++) {
			ObjNode* b = boulders[i];
			if (std::fabs(b->Position.x - kNightPX) > 2500 || std::fabs(b->Position.z - kNightPZ) > 2500) {
				b->Position.x = kNightPX - 1000;
				b->Position.z = kNightPZ - 400 + 800.0f * float(i);
				b->OldPosition = b->Position;
			}
		}
	}

	TerrainItemEntry items[kItems]{};
	ObjNode* ants[kBreathers + kSmokers + kFlyers]{};
	ObjNode* boulders[kBoulders]{};
	int numBoulders = 0;
	ObjNode* roaches[kRoaches]{};
	int numRoaches = 0;
	float savedStep, savedRate;
};

void BM_NightFrame(benchmark::State& state)
{
	if (!BenchLoadSkeletons({SKELETON_TYPE_WINGEDFIREANT, SKELETON_TYPE_FIREFLY, SKELETON_TYPE_ROACH})) {
		state.SkipWithError("needs the generated pack in ./Data");
		return;
	}
	NightScene scene(1.0f / (float) state.range(0));
	// Long enough for the smoke groups to fill and the breath to be in full flow.
	for (int i = 0; i < 4 * (int) state.range(0); i++) {
		scene.KeepBouldersNear();
		scene.KeepRoachesWalking();
		MoveAllObjects();
		MoveParticleGroups();
	}

	long frames = 0;
	double seconds = 0;
	BenchAllocations_Start();
	for (auto _ : state) {
		scene.KeepBouldersNear();
		scene.KeepRoachesWalking();
		const auto t0 = std::chrono::steady_clock::now();
		MoveAllObjects();
		MoveParticleGroups();
		seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
		frames++;
	}
	const int allocations = BenchAllocations_Stop();
	if (gEnemyCountByKind[ENEMY_KIND_FIREANT] != kBreathers + kSmokers + kFlyers
		|| gEnemyCountByKind[ENEMY_KIND_FIREFLY] != kFireFlies
		|| gEnemyCountByKind[ENEMY_KIND_ROACH] != kRoaches) {
		state.SkipWithError("the night's creatures did not stay");
		return;
	}
	int breathing = 0, flying = 0;
	for (ObjNode* ant : scene.ants) {
		breathing += ant->Skeleton->animNum == 2 ? 1 : 0;
		flying += ant->Skeleton->animNum == 3 ? 1 : 0;
	}
	int walking = 0, gasClouds = 0;
	for (ObjNode* roach : scene.roaches)
		walking += roach && roach->Skeleton->animNum == 1 ? 1 : 0;
	for (ObjNode* node = gFirstNodePtr; node; node = node->Next)
		gasClouds += node->MoveFunc == MoveRoachGas ? 1 : 0;
	state.counters["breathing"] = breathing;
	state.counters["roaches_walking"] = walking;
	state.counters["gas_clouds"] = gasClouds;
	state.counters["flying"] = flying;
	ReportLogicFrames(state, frames, seconds, allocations, "the night frame");
}
BENCHMARK(BM_NightFrame)->Arg(30)->Arg(60);

}  // namespace
