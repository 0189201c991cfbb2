// Ride benchmark: one steady Hive Attack frame of the object move pass and the particle groups while the
// player rides the dragonfly round in a climbing-free circle (turn key held) and spits a shot every fifth
// frame, the shots' trails and bursts flying, with six flying bees hovering about the glade. Game logic must
// allocate nothing per frame (counter "allocations") and stay within 2 ms a frame ("logic_ms"); the run fails
// otherwise. Needs the generated pack in ./Data for the skeletons.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <chrono>
#include <cmath>

#include "Audio/Sound.h"
#include "BenchAllocations.h"
#include "BenchLogicFrames.h"
#include "BenchScene.h"
#include "Enemies/Enemies.h"
#include "Input/Input.h"
#include "Items/Particles.h"
#include "Objects/Collision.h"
#include "Objects/ObjectNodes.h"
#include "Player/Player.h"
#include "Player/PlayerMove.h"
#include "Player/Rideables.h"
#include "QD3D/ModelGroups.h"
#include "QD3D/View.h"
#include "Skeleton/SkeletonAnim.h"
#include "System/GameFlow.h"
#include "Terrain/Terrain.h"

namespace {


constexpr int kRideTiles = 100;
constexpr float kCX = 8000, kCZ = 8000;        // the glade's middle
constexpr float kFlightY = 900;
constexpr int kBees = 6;
constexpr int kShotEvery = 5;                  // frames between Kick presses

struct RideScene
{
	BenchPlayfield playfield{kRideTiles, BenchRollingFloor};

	explicit RideScene(float dt)
	{
		savedStep = gFrameStep;
		savedRate = gFrameRate;
		gFrameStep = dt;
		gFrameRate = 1 / dt;
		gLevelKind = LEVEL_KIND_FOREST;
		gLevelIndex = 4;
		gNumObjectsInGroupList[MODEL_GROUP_LEVELSPECIFIC] = 16;
		gNumObjectsInGroupList[MODEL_GROUP_SHARED1] = 16;
		gNumObjectsInGroupList[2] = 16;
		LoadSoundBank(SOUND_BANK_MAIN);
		LoadSoundBank(SOUND_BANK_FOREST);
		gParticleTexturesLoaded = true;
		InitParticleGroups();
		gItemActiveArea = {-1e9f, 1e9f, -1e9f, 1e9f};
		gPlayerIsDead = false;
		gPlayerInfo = {0, 3, 1.0f, 1.0f, 0};
		ResetPlayerMoveState();
		ResetInputState();
		InitObjectList();
		ResetEnemyCounts();
		InstallRideableHooks();
		gRideHooks = {};

		for (int i = 0; i < kBees; i++) {
			const float a = float(i) * 6.2831853f / kBees;
			const Point3D at = {kCX + 2500 * std::sin(a), 600, kCZ + 2500 * std::cos(a)};
			MakeFlyingBeeAt(&at);
		}
		item = TerrainItemEntry{uint16_t(kCX / ITEM_COORD_SCALE), uint16_t(kCZ / ITEM_COORD_SCALE), 18, {0, 0, 0, 0},
			ITEM_FLAGS_INUSE};
		AddDragonFly(&item, int(kCX), int(kCZ));
		for (ObjNode* node = gFirstNodePtr; node; node = node->Next)
			if (node->MapItem == &item)
				dragonFly = node;
		Point3D start = {kCX, kFlightY, kCZ};
		InitPlayer_Bug(nullptr, &start, 0, BUGANIM_RIDEDRAGONFLY);
		KeepRiding();
	}

	~RideScene()
	{
		DeleteAllObjNodes();
		gPlayerNode = nullptr;
		gRiddenDragonFly = nullptr;
		gParticleTexturesLoaded = false;
		FreeParticleGroups();
		DisposeAllSoundBanks();
		gNumObjectsInGroupList[MODEL_GROUP_LEVELSPECIFIC] = 0;
		gNumObjectsInGroupList[MODEL_GROUP_SHARED1] = 0;
		gNumObjectsInGroupList[2] = 0;
		gLevelKind = LEVEL_KIND_LAWN;
		gLevelIndex = 0;
		gFrameStep = savedStep;
		gFrameRate = savedRate;
		ResetInputState();
	}

	// A rider knocked off by a bee climbs back on, up at the flight height (outside the timed frame).
	void KeepRiding()
	{
		if (gRiddenDragonFly == dragonFly)
			return;
		dragonFly->Position = {kCX, kFlightY, kCZ};
		dragonFly->OldPosition = dragonFly->Position;
		dragonFly->Rotation = {0, dragonFly->Rotation.y, 0};
		dragonFly->CollisionType = COLLTYPE_TRIGGER | COLLTYPE_PLAYERONLY | COLLTYPE_JUMPTARGET | COLLTYPE_PULLJUMPER;
		dragonFly->MoveFunc = MoveDragonFly;
		gPlayerNode->Position = {kCX, kFlightY + 100, kCZ};
		DoTrig_DragonFly(dragonFly, gPlayerNode, SIDE_BOTTOM);
		remounts++;
	}

	// The keyboard of frame n: the turn key held, Kick pressed every kShotEvery frames.
	static void Keys(long n)
	{
		static uint8_t keyboard[SDL_NUM_SCANCODES];
		keyboard[SDL_SCANCODE_LEFT] = 1;
		keyboard[SDL_SCANCODE_LCTRL] = n % kShotEvery == 0 ? 1 : 0;
		UpdateScancodeStates(keyboard, SDL_NUM_SCANCODES);
		UpdateActionStates(0, nullptr);
	}

	TerrainItemEntry item{};
	ObjNode* dragonFly = nullptr;
	int remounts = 0;
	float savedStep, savedRate;
};

int ShotsInFlight()
{
	int n = 0;
	for (ObjNode* node = gFirstNodePtr; node; node = node->Next)
		n += node->MoveFunc == MoveDragonFlyShot ? 1 : 0;
	return n;
}

void BM_HiveAttackRideFrame(benchmark::State& state)
{
	if (!BenchLoadSkeletons({SKELETON_TYPE_DOODLEBUG, SKELETON_TYPE_DRAGONFLY, SKELETON_TYPE_FLYINGBEE})) {
		state.SkipWithError("needs the generated pack in ./Data");
		return;
	}
	RideScene scene(1.0f / (float) state.range(0));
	if (!scene.dragonFly || gRiddenDragonFly != scene.dragonFly) {
		state.SkipWithError("the player is not riding the dragonfly");
		return;
	}
	long n = 0;
	// Long enough for the trails of the first shots to fill their groups.
	for (int i = 0; i < 3 * (int) state.range(0); i++, n++) {
		RideScene::Keys(n);
		scene.KeepRiding();
		MoveAllObjects();
		MoveParticleGroups();
	}

	long frames = 0;
	double seconds = 0;
	long shotsSeen = ShotsInFlight();
	BenchAllocations_Start();
	for (auto _ : state) {
		RideScene::Keys(n++);
		scene.KeepRiding();
		const auto t0 = std::chrono::steady_clock::now();
		MoveAllObjects();
		MoveParticleGroups();
		seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
		frames++;
		shotsSeen += ShotsInFlight();
	}
	const int allocations = BenchAllocations_Stop();
	state.counters["shots_in_flight"] = (double) shotsSeen / (double) (frames + 1);
	state.counters["remounts"] = scene.remounts;
	state.counters["speed"] = scene.dragonFly->Speed;
	if (shotsSeen == 0) {
		state.SkipWithError("no shot was in flight");
		return;
	}
	ReportLogicFrames(state, frames, seconds, allocations, "the ride frame");
}
BENCHMARK(BM_HiveAttackRideFrame)->Arg(30)->Arg(60);

}  // namespace
