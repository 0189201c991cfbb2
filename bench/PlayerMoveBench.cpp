// Player movement benchmarks: one steady level frame of the object move pass (skeleton animation and the
// player's move routine) with the walking bug and with the ball rolling at full speed, over a rolling floor
// among 300 collidable objects. Game logic must stay within 2 ms a frame (counter "logic_ms") and allocate
// nothing (counter "allocations" per frame); the run fails otherwise. Needs the generated pack in ./Data
// for the bug's skeleton.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include <SDL.h>

#include "Audio/Sound.h"
#include "BenchAllocations.h"
#include "BenchScene.h"
#include "Input/Input.h"
#include "Items/Particles.h"
#include "Objects/Collision.h"
#include "Objects/ObjectNodes.h"
#include "Persistence/Prefs.h"
#include "Player/Player.h"
#include "Player/PlayerMove.h"
#include "QD3D/ModelGroups.h"
#include "QD3D/View.h"
#include "Skeleton/SkeletonAnim.h"
#include "Skeleton/SkeletonFile.h"
#include "System/Alerts.h"
#include "System/GameFlow.h"
#include "System/StartUp.h"
#include "Terrain/Terrain.h"
#include "Toolbox/HostFiles.h"
#include "Toolbox/ToolboxLayer.h"

namespace {

constexpr int kPlayerMoveTiles = 100;
constexpr int kPlayerMoveRocks = 200;
constexpr int kEnemies = 100;
constexpr float kStartX = 4000, kStartZ = 8000;
constexpr double kLogicBudgetMs = 2.0;

// A rolling floor, 200 solid rocks and 100 touch-only enemies around a clear lane along +x, and the player
// at the lane's start; all undone by the destructor.
struct PlayerScene
{
	BenchPlayfield playfield{kPlayerMoveTiles, BenchRollingFloor};

	explicit PlayerScene(float dt)
	{

		savedStep = gFrameStep;
		savedRate = gFrameRate;
		gFrameStep = dt;
		gFrameRate = 1 / dt;
		gLevelKind = LEVEL_KIND_LAWN;
		gPlayerIsDead = false;
		gInvincibleTimer = 0;
		gPlayerInfo = {0, 3, 1.0f, 1.0f, 0};
		gNumObjectsInGroupList[0] = gNumObjectsInGroupList[2] = 16;
		gParticleTexturesLoaded = true;
		InitParticleGroups();
		ResetPlayerMoveState();
		ResetInputState();

		InitObjectList();
		for (int i = 0; i < kPlayerMoveRocks + kEnemies; i++) {
			NewObjectParams def{};
			def.Category = EVENT_GENRE;
			def.Slot = uint16_t(100 + i);
			def.Scale = 1;
			const float x = kStartX - 1000 + 150.0f * (i % 30);
			const float side = (i / 30) % 2 ? 1.0f : -1.0f;
			const float z = kStartZ + side * (150 + 120.0f * (float) (i / 60));
			def.Coord = {x, 0, z};
			ObjNode* node = MakeNewObject(&def);
			node->CollisionType = i < kPlayerMoveRocks ? COLLTYPE_SOLID | COLLTYPE_SHADOWREST : COLLTYPE_ENEMY;
			node->CollisionSides = i < kPlayerMoveRocks ? SIDE_ALL : SIDE_TOUCH;
			node->Variant = 1;    // an enemy kind with no ball or contact reaction: the touch itself is timed
			SetObjectBoxExtents(node, 150, -50, -40, 40, 40, -40);
		}
	}

	~PlayerScene()
	{
		DeleteAllObjNodes();
		gPlayerNode = nullptr;
		gParticleTexturesLoaded = false;
		FreeParticleGroups();
		gNumObjectsInGroupList[0] = gNumObjectsInGroupList[2] = 0;
		gFrameStep = savedStep;
		gFrameRate = savedRate;
		ResetInputState();
	}

	// The keyboard of this frame (Auto-Walk held keeps the bug walking ahead).
	static void Keys(bool autoWalk)
	{
		static uint8_t keyboard[SDL_NUM_SCANCODES];
		keyboard[SDL_SCANCODE_LSHIFT] = autoWalk ? 1 : 0;
		UpdateScancodeStates(keyboard, SDL_NUM_SCANCODES);
		UpdateActionStates(0, nullptr);
	}

	float savedStep, savedRate;
};

void ReportFrames(benchmark::State& state, int allocations, long frames, double seconds)
{
	const double ms = frames ? seconds * 1000.0 / (double) frames : 0;
	state.counters["logic_ms"] = ms;
	if (BenchAllocations_Counting()) {
		state.counters["allocations"] = benchmark::Counter((double) allocations / (double) (frames ? frames : 1));
		if (allocations != 0) {
			state.SkipWithError("the player's frame allocated memory");
			return;
		}
	}
	if (ms > kLogicBudgetMs)
		state.SkipWithError("the player's frame took more than 2 ms of game logic");
}

// The bug walking at its top speed (Auto-Walk), frame step 1/range(0) s.
void BM_PlayerMoveBugWalking(benchmark::State& state)
{
	if (!BenchLoadSkeletons({SKELETON_TYPE_DOODLEBUG})) {
		state.SkipWithError("needs the generated pack in ./Data");
		return;
	}
	PlayerScene scene(1.0f / (float) state.range(0));
	Point3D start = {kStartX, 0, kStartZ};
	ObjNode* bug = InitPlayer_Bug(nullptr, &start, -PI / 2, BUGANIM_WALK);
	for (int i = 0; i < 30; i++) {   // reach top speed
		PlayerScene::Keys(true);
		MoveAllObjects();
	}

	long frames = 0;
	double seconds = 0;
	BenchAllocations_Start();
	for (auto _ : state) {
		// Along the middle of the lane, back to its start now and then, keeping the motion.
		if (bug->Position.x > kStartX + 2000)
			bug->Position.x = kStartX;
		bug->Position.z = kStartZ;
		bug->Rotation.y = -PI / 2;
		PlayerScene::Keys(true);
		const auto t0 = std::chrono::steady_clock::now();
		MoveAllObjects();
		seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
		frames++;
	}
	const int allocations = BenchAllocations_Stop();
	if (gPlayerNode != bug || bug->Speed < 600) {
		state.SkipWithError("the bug did not keep walking");
		return;
	}
	ReportFrames(state, allocations, frames, seconds);
}
BENCHMARK(BM_PlayerMoveBugWalking)->Arg(60)->Arg(30)->Unit(benchmark::kMicrosecond);

// The ball rolling at 2800 along the lane, frame step 1/range(0) s (9: the slowest frame, 21 steps).
void BM_PlayerMoveBallRolling(benchmark::State& state)
{
	if (!BenchLoadSkeletons({SKELETON_TYPE_DOODLEBUG})) {
		state.SkipWithError("needs the generated pack in ./Data");
		return;
	}
	PlayerScene scene(1.0f / (float) state.range(0));
	Point3D start = {kStartX, 0, kStartZ};
	ObjNode* bug = InitPlayer_Bug(nullptr, &start, 0, BUGANIM_CURLUP);
	ObjNode* ball = InitPlayer_Ball(bug, &start);
	ball->Velocity = {2800, 0, 0};
	MoveAllObjects();

	long frames = 0;
	double seconds = 0;
	BenchAllocations_Start();
	for (auto _ : state) {
		if (ball->Position.x > kStartX + 2000)
			ball->Position.x = kStartX;
		ball->Position.z = kStartZ;
		ball->Velocity.x = 2800;
		ball->Velocity.z = 0;
		gPlayerInfo.ballTime = 1;
		PlayerScene::Keys(false);
		const auto t0 = std::chrono::steady_clock::now();
		MoveAllObjects();
		seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
		frames++;
	}
	const int allocations = BenchAllocations_Stop();
	if (gPlayerNode != ball) {
		state.SkipWithError("the ball did not keep rolling");
		return;
	}
	ReportFrames(state, allocations, frames, seconds);
}
BENCHMARK(BM_PlayerMoveBallRolling)->Arg(60)->Arg(30)->Arg(9)->Unit(benchmark::kMicrosecond);

} // namespace
