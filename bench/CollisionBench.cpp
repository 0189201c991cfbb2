// Collision benchmarks: one frame of HandleCollisions for 30 movers in a 300-node list (200 solid boxes),
// TestBoxAgainstObjects per call in the same list, and HandleTerrainCollision per call on a rolling
// floor with and without a ceiling. None may allocate (counter "allocations"; the run fails when it is not 0).
#include <benchmark/benchmark.h>

#include <cmath>

#include "BenchAllocations.h"
#include "Objects/Collision.h"
#include "Objects/ObjectNodes.h"
#include "QD3D/View.h"
#include "System/Alerts.h"
#include "Terrain/Terrain.h"

namespace {

constexpr int kSolids = 200;
constexpr int kOthers = 70;
constexpr int kMovers = 30;
constexpr float kSpacing = 200;
constexpr uint32_t kMoverMask = COLLTYPE_SOLID | COLLTYPE_TRIGGER;

ObjNode* MakeBoxNode(uint16_t slot, Point3D at, float halfWidth, float height, uint32_t cType)
{
	NewObjectParams def{};
	def.Category = EVENT_GENRE;
	def.Slot = slot;
	def.Coord = at;
	def.Scale = 1;
	ObjNode* n = MakeNewObject(&def);
	n->CollisionType = cType;
	n->CollisionSides = SIDE_ALL;
	SetObjectBoxExtents(n, height, 0, -halfWidth, halfWidth, halfWidth, -halfWidth);
	return n;
}

// 200 solid rocks on a 20 × 10 grid, 70 enemies (boxes of a type the movers don't test), 30 movers: half
// land on a rock, half walk into one's side. Every frame starts the movers from the same place.
struct CollisionWorld
{
	CollisionWorld()
	{
		savedStep = gFrameStep;
		gFrameStep = 1.0f / 60;
		DeleteAllObjNodes();
		InitObjectList();
		for (int i = 0; i < kSolids; i++)
			MakeBoxNode(10, {(i % 20) * kSpacing, 0, (i / 20) * kSpacing}, 50, 100,
				COLLTYPE_SOLID | COLLTYPE_CAMERABLOCK | COLLTYPE_SHADOWREST);
		for (int i = 0; i < kOthers; i++)
			MakeBoxNode(20, {(i % 20) * kSpacing + 100, 0, (i / 20) * kSpacing + 100}, 40, 80, COLLTYPE_ENEMY);
		for (int i = 0; i < kMovers; i++) {
			const float x = (i % 15) * kSpacing;
			const float z = (i / 15) * 2 * kSpacing;
			Mover& m = movers[i];
			if (i % 2 == 0) {   // falling onto a rock's top
				m.from = {x, 105, z};
				m.velocity = {0, -600, 0};
			} else {            // walking into a rock's left face
				m.from = {x - 65, 20, z};
				m.velocity = {600, 0, 0};
			}
			m.node = MakeBoxNode(30, m.from, 10, 20, COLLTYPE_ENEMY);
		}
	}
	~CollisionWorld()
	{
		DeleteAllObjNodes();
		gFrameStep = savedStep;
	}

	// One frame of every mover's collision handling, from its start place; returns the movers blocked.
	int Frame()
	{
		int blocked = 0;
		for (Mover& m : movers) {
			gCurrentPosition = {m.from.x + m.velocity.x * 0.0167f, m.from.y + m.velocity.y * 0.0167f,
				m.from.z + m.velocity.z * 0.0167f};
			gCurrentVelocity = m.velocity;
			if (HandleCollisions(m.node, kMoverMask))
				blocked++;
		}
		return blocked;
	}

	struct Mover
	{
		ObjNode* node;
		Point3D from;
		Vector3D velocity;
	};
	Mover movers[kMovers];
	float savedStep;
};

void ReportAllocations(benchmark::State& state, int allocations, long calls, const char* what)
{
	if (!BenchAllocations_Counting())
		return;
	state.counters["allocations"] = benchmark::Counter((double) allocations / (double) (calls ? calls : 1));
	if (allocations != 0)
		state.SkipWithError(what);
}

void BM_HandleCollisions30Movers(benchmark::State& state)
{
	CollisionWorld world;
	if (world.Frame() != kMovers) {   // warm-up; every mover must meet its rock
		state.SkipWithError("the movers missed their rocks");
		return;
	}
	long frames = 0;
	BenchAllocations_Start();
	for (auto _ : state) {
		benchmark::DoNotOptimize(world.Frame());
		frames++;
	}
	ReportAllocations(state, BenchAllocations_Stop(), frames, "collision frames allocated memory");
}
BENCHMARK(BM_HandleCollisions30Movers)->Unit(benchmark::kMicrosecond);

void BM_TestBoxAgainstObjects(benchmark::State& state)
{
	CollisionWorld world;
	long calls = 0;
	BenchAllocations_Start();
	for (auto _ : state) {
		const float x = (calls % 20) * kSpacing + 60;   // a camera-sized box touching a rock or two
		const float z = ((calls / 20) % 10) * kSpacing;
		benchmark::DoNotOptimize(
			TestBoxAgainstObjects(150, -50, x - 100, x + 100, z + 100, z - 100, COLLTYPE_CAMERABLOCK));
		calls++;
	}
	ReportAllocations(state, BenchAllocations_Stop(), calls, "TestBoxAgainstObjects allocated memory");
}
BENCHMARK(BM_TestBoxAgainstObjects)->Unit(benchmark::kNanosecond);

// A rolling 100 × 100-tile floor (and a ceiling 700 above its mean), freed by the destructor.
struct RollingTerrain
{
	static constexpr int kTiles = 100;

	explicit RollingTerrain(bool ceiling)
	{
		gLevelHasCeiling = ceiling;
		gMapTilesWide = gMapTilesDeep = gMapReadTilesWide = gMapReadTilesDeep = kTiles;
		gMapSupertilesWide = gMapSupertilesDeep = kTiles / SUPERTILE_TILES;
		gMapWorldWidth = gMapWorldDepth = kTiles * TILE_WORLD_SIZE;
		gFloorTileGrid = Alloc2DArrayOf<uint16_t>(kTiles, kTiles);
		gVertexHeights = Alloc2DArrayOf<TerrainHeightPair>(kTiles + 1, kTiles + 1);
		gTileSplitFlags = Alloc2DArrayOf<TileSplitPair>(kTiles, kTiles);
		for (int r = 0; r <= kTiles; r++)
			for (int c = 0; c <= kTiles; c++) {
				gVertexHeights[r][c][0] = 120 * std::sin(r * 0.3f) * std::cos(c * 0.2f);
				gVertexHeights[r][c][1] = 700 + 80 * std::cos(r * 0.25f);
				if (r < kTiles && c < kTiles) {
					gTileSplitFlags[r][c][0] = uint8_t((r + c) & 1);
					gTileSplitFlags[r][c][1] = uint8_t(r & 1);
				}
			}
		savedStep = gFrameStep;
		gFrameStep = 1.0f / 60;
	}
	~RollingTerrain()
	{
		Free2DArrayOf(gFloorTileGrid);
		Free2DArrayOf(gVertexHeights);
		Free2DArrayOf(gTileSplitFlags);
		gFloorTileGrid = nullptr;
		gVertexHeights = nullptr;
		gTileSplitFlags = nullptr;
		gMapTilesWide = gMapTilesDeep = gMapReadTilesWide = gMapReadTilesDeep = 0;
		gMapSupertilesWide = gMapSupertilesDeep = 0;
		gLevelHasCeiling = false;
		gFrameStep = savedStep;
	}
	float savedStep;
};

// Bodies at heights −10 … 90 over the rolling floor (±120): a mix of lifts, bounces,
// free flight and (under the ceiling) presses.
void BM_HandleTerrainCollision(benchmark::State& state)
{
	RollingTerrain terrain(state.range(0) != 0);
	long calls = 0;
	BenchAllocations_Start();
	for (auto _ : state) {
		const float x = 200 + (float) ((calls * 37) % 15000);
		const float z = 200 + (float) ((calls * 53) % 15000);
		Point3D p = {x, (float) (calls % 100) - 40 + 30, z};
		const Point3D old = {x - 10, p.y + 5, z - 10};
		Vector3D v = {600, -300, 600};
		const Vector3D incoming = v;
		benchmark::DoNotOptimize(HandleTerrainCollision(&p, &old, &v, &incoming, 30, 60, 900));
		benchmark::DoNotOptimize(p);
		calls++;
	}
	ReportAllocations(state, BenchAllocations_Stop(), calls, "HandleTerrainCollision allocated memory");
}
BENCHMARK(BM_HandleTerrainCollision)->Arg(0)->Arg(1)->Unit(benchmark::kNanosecond);

}  // namespace
