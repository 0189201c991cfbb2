// Enemy benchmark: one steady level frame of the object move pass with 11 counted ants walking toward the
// player over a rolling floor among 200 solid rocks (skeleton animation, the ants' move routines, their
// collision with objects, particles, fences and terrain, the held spears). Game logic must stay within
// 2 ms a frame (counter "logic_ms") and allocate nothing (counter "allocations" per frame); the run fails
// otherwise. Needs the generated pack in ./Data for the ant's skeleton.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "Audio/Sound.h"
#include "BenchAllocations.h"
#include "BenchLogicFrames.h"
#include "BenchScene.h"
#include "Enemies/Enemies.h"
#include "Items/Particles.h"
#include "Objects/Collision.h"
#include "Objects/ObjectNodes.h"
#include "Persistence/Prefs.h"
#include "Player/Player.h"
#include "QD3D/ModelGroups.h"
#include "QD3D/View.h"
#include "Skeleton/SkeletonAnim.h"
#include "Skeleton/SkeletonFile.h"
#include "System/Alerts.h"
#include "System/GameFlow.h"
#include "System/StartUp.h"
#include "Terrain/SuperTiles.h"
#include "Terrain/Terrain.h"
#include "Toolbox/HostFiles.h"
#include "Toolbox/ToolboxLayer.h"

namespace {

constexpr int kEnemyTiles = 100;
constexpr int kEnemyRocks = 200;
constexpr int kAnts = 11;
constexpr float kCentreX = 8000, kCentreZ = 8000;
constexpr float kPlayerDistance = 4000;    // far enough that the ants keep walking

// A rolling floor with rocks and 11 ants in a ring, the player far off along +z; undone by the destructor.
struct AntScene
{
	BenchPlayfield playfield{kEnemyTiles, BenchRollingFloor};

	explicit AntScene(float dt)
	{

		savedStep = gFrameStep;
		savedRate = gFrameRate;
		gFrameStep = dt;
		gFrameRate = 1 / dt;
		gLevelKind = LEVEL_KIND_LAWN;
		gNumObjectsInGroupList[MODEL_GROUP_SHARED1] = 16;
		gParticleTexturesLoaded = true;
		InitParticleGroups();
		gItemActiveArea = {-1e9f, 1e9f, -1e9f, 1e9f};
		gPlayerNode = nullptr;
		gPlayerPosition = {kCentreX, 0, kCentreZ + kPlayerDistance};

		InitObjectList();
		ResetEnemyCounts();
		for (int i = 0; i < kEnemyRocks; i++) {
			NewObjectParams def{};
			def.Category = EVENT_GENRE;
			def.Slot = uint16_t(100 + i);
			def.Scale = 1;
			def.Coord = {kCentreX - 3000 + 300.0f * (i % 20), 0, kCentreZ - 3000 + 300.0f * float(i / 20)};
			ObjNode* node = MakeNewObject(&def);
			node->CollisionType = COLLTYPE_SOLID;
			node->CollisionSides = SIDE_ALL;
			SetObjectBoxExtents(node, 150, -50, -40, 40, 40, -40);
		}
		for (int i = 0; i < kAnts; i++) {
			const float a = float(i) / kAnts * PI2;
			ants[i] = MakeAntObject(kCentreX + 600 * std::sin(a), kCentreZ + 600 * std::cos(a), true, false);
			SetSkeletonAnim(ants[i]->Skeleton, 1);
			ants[i]->EventFlags[3] = 1;
			home[i] = ants[i]->Position;
		}
	}

	~AntScene()
	{
		DeleteAllObjNodes();
		gParticleTexturesLoaded = false;
		FreeParticleGroups();
		gNumObjectsInGroupList[MODEL_GROUP_SHARED1] = 0;
		gFrameStep = savedStep;
		gFrameRate = savedRate;
	}

	// Ants that wandered far are put back on the ring (they keep their animation and motion).
	void KeepNearHome()
	{
		for (int i = 0; i < kAnts; i++) {
			ObjNode* ant = ants[i];
			if (std::fabs(ant->Position.z - home[i].z) > 1500 || std::fabs(ant->Position.x - home[i].x) > 1500) {
				ant->Position = home[i];
				ant->OldPosition = home[i];
			}
		}
	}

	ObjNode* ants[kAnts];
	Point3D home[kAnts];
	float savedStep, savedRate;
};

// 11 ants walking, frame step 1/range(0) s.
void BM_EnemyFrameElevenAnts(benchmark::State& state)
{
	if (!BenchLoadSkeletons({SKELETON_TYPE_ANT})) {
		state.SkipWithError("needs the generated pack in ./Data");
		return;
	}
	AntScene scene(1.0f / (float) state.range(0));
	for (int i = 0; i < 30; i++)
		MoveAllObjects();

	long frames = 0;
	double seconds = 0;
	BenchAllocations_Start();
	for (auto _ : state) {
		scene.KeepNearHome();
		const auto t0 = std::chrono::steady_clock::now();
		MoveAllObjects();
		seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
		frames++;
	}
	const int allocations = BenchAllocations_Stop();
	if (gEnemyCount != kAnts) {
		state.SkipWithError("the ants did not stay");
		return;
	}
	ReportLogicFrames(state, frames, seconds, allocations, "the enemies' frame");
}
BENCHMARK(BM_EnemyFrameElevenAnts)->Arg(30)->Arg(60);

} // namespace
