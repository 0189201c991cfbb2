// Crawler benchmarks: one steady level frame of the object move pass and the spline objects on
//  - a pond: 3 pond fish roaming and leaping (splashes, ripples), 6 skippies skating in strokes, 4 mosquitoes
//    (two hunting the player, two on a patrol spline) and 2 slugs crawling the same spline;
//  - a forest: 4 spiders walking at the player and spitting web balls, 3 stomping feet and 3 caterpillars on a
//    spline, and 4 flying bees.
// Game logic must stay within 2 ms a frame (counter "logic_ms") and allocate nothing (counter
// "allocations" per frame); the run fails otherwise. Needs the generated pack in ./Data.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "Audio/Sound.h"
#include "BenchAllocations.h"
#include "BenchLogicFrames.h"
#include "BenchScene.h"
#include "Enemies/Enemies.h"
#include "Items/Particles.h"
#include "Objects/ObjectNodes.h"
#include "Player/Player.h"
#include "Player/PlayerMove.h"
#include "QD3D/ModelGroups.h"
#include "QD3D/View.h"
#include "System/GameFlow.h"
#include "Terrain/Splines.h"
#include "Terrain/SuperTiles.h"
#include "Terrain/TerrainItems.h"
#include "Toolbox/Memory.h"

namespace {

constexpr int kCrawlerTiles = 60;
constexpr float kCrawlerCentre = 4800;
// The pond's map creatures fill the level's map-add limit (fish, skippies and the map mosquitoes: 11).
constexpr int kFish = 3, kSkippies = 6, kSpiders = 4, kFeet = 3;
constexpr int kSplinePoints = 600;

bool LoadCrawlerDataOnce()
{
	static bool banksLoaded = false;
	if (!BenchLoadSkeletons({SKELETON_TYPE_PONDFISH, SKELETON_TYPE_SKIPPY, SKELETON_TYPE_SPIDER, SKELETON_TYPE_FOOT}))
		return false;
	if (!banksLoaded) {
		LoadSoundBank(SOUND_BANK_MAIN);
		LoadSoundBank(SOUND_BANK_FOREST);
		banksLoaded = true;
	}
	return true;
}

// The level state both scenes share; undone by the destructor.
struct CrawlerScene
{
	BenchPlayfield playfield;
	std::vector<TerrainItemEntry> items = std::vector<TerrainItemEntry>(16);
	SplinePath spline{};

	CrawlerScene(int levelKind, float floor)
		: playfield(kCrawlerTiles, [floor](int, int) { return floor; })
	{
		gFrameStep = 1.0f / 60;
		gFrameRate = 60;
		gLevelKind = int16_t(levelKind);
		for (int g : {0, 2, 3})
			gNumObjectsInGroupList[g] = 32;
		gItemActiveArea = {-1e9f, 1e9f, -1e9f, 1e9f};
		gParticleTexturesLoaded = true;
		InitParticleGroups();
		InitObjectList();
		ResetEnemyCounts();
		ResetPlayerMoveState();
		gPlayerNode = nullptr;
		gPlayerPosition = {kCrawlerCentre, 0, kCrawlerCentre};
	}

	// A round spline of world-unit points round the centre, with every terrain cell counted as built.
	void MakeSpline(float radius)
	{
		spline.numPoints = kSplinePoints;
		spline.pointList = reinterpret_cast<SplinePoint**>(Mirel::NewHandleClear(kSplinePoints * sizeof(SplinePoint)));
		for (int i = 0; i < kSplinePoints; i++) {
			const float a = float(i) / kSplinePoints * PI2;
			(*spline.pointList)[i] = {kCrawlerCentre + radius * std::sin(a), kCrawlerCentre + radius * std::cos(a)};
		}
		gSplineTable = reinterpret_cast<SplinePath**>(Mirel::NewHandleClear(sizeof(SplinePath)));
		(*gSplineTable)[0] = spline;
		gSplineCount = 1;
		gSplinePointsInWorldUnits = true;
		for (auto& row : gSupertileCellGrid)
			for (int& cell : row)
				cell = 0;
	}

	~CrawlerScene()
	{
		FreeSplineObjects();
		DeleteAllObjNodes();
		for (auto& row : gSupertileCellGrid)
			for (int& cell : row)
				cell = EMPTY_SUPERTILE;
		if (gSplineTable) {
			Mirel::DisposeHandle(reinterpret_cast<Mirel::Handle>(spline.pointList));
			Mirel::DisposeHandle(reinterpret_cast<Mirel::Handle>(gSplineTable));
			gSplineTable = nullptr;
			gSplineCount = 0;
		}
		gParticleTexturesLoaded = false;
		FreeParticleGroups();
		for (int g : {0, 2, 3})
			gNumObjectsInGroupList[g] = 0;
		gItemActiveArea = {};
		gLevelKind = 0;
	}
};

// Steps the scene for warm-up, then times `state`'s frames; keep() runs before each frame, untimed.
template <typename Keep>
void RunCrawlerFrames(benchmark::State& state, Keep keep)
{
	for (int i = 0; i < 240; i++) {
		keep();
		MoveAllObjects();
		UpdateSplineObjects();
	}
	long frames = 0;
	double seconds = 0;
	BenchAllocations_Start();
	for (auto _ : state) {
		keep();
		const auto t0 = std::chrono::steady_clock::now();
		MoveAllObjects();
		UpdateSplineObjects();
		seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
		frames++;
	}
	const int allocations = BenchAllocations_Stop();
	ReportLogicFrames(state, frames, seconds, allocations, "the crawlers' frame");
}

void BM_CrawlerPondFrame(benchmark::State& state)
{
	// The pond's flyers hunt over the same water: two map mosquitoes near the player (chasing and diving),
	// two patrolling a spline round the pond, and two slugs crawling along the same spline.
	constexpr int kMapMosquitoes = 2, kSplineMosquitoes = 2, kSlugs = 2;
	if (!LoadCrawlerDataOnce() || !BenchLoadSkeletons({SKELETON_TYPE_MOSQUITO, SKELETON_TYPE_SLUG})) {
		state.SkipWithError("needs the generated pack in ./Data");
		return;
	}
	CrawlerScene scene(LEVEL_KIND_POND, -600);
	scene.MakeSpline(1500);
	for (int i = 0; i < kFish; i++)
		AddPondFish(&scene.items[i], int(kCrawlerCentre - 1200 + 1200 * i), int(kCrawlerCentre - 800));
	for (int i = 0; i < kSkippies; i++) {
		const float a = float(i) / kSkippies * PI2;
		AddSkippy(&scene.items[kFish + i], int(kCrawlerCentre + 900 * std::sin(a)), int(kCrawlerCentre + 900 * std::cos(a)));
	}
	for (int i = 0; i < kMapMosquitoes; i++)
		AddMosquito(&scene.items[kFish + kSkippies + i], int(kCrawlerCentre - 300 + 600 * i), int(kCrawlerCentre + 200));
	std::vector<SplineItemEntry> splineMosquitoes(kSplineMosquitoes);
	for (int i = 0; i < kSplineMosquitoes; i++) {
		splineMosquitoes[i].type = 31;
		splineMosquitoes[i].placement = float(i) / kSplineMosquitoes;
		PrimeMosquitoOnSpline(0, &splineMosquitoes[i]);
	}
	std::vector<SplineItemEntry> slugs(kSlugs);
	for (int i = 0; i < kSlugs; i++) {
		slugs[i].type = 8;
		slugs[i].placement = (float(i) + 0.25f) / kSlugs;
		if (!PrimeSlugOnSpline(0, &slugs[i])) {
			state.SkipWithError("a slug could not be put on the spline");
			return;
		}
	}
	// The skippies gather round the player: now and then they are sent back out to their ring.
	int frame = 0;
	RunCrawlerFrames(state, [&frame] {
		if (++frame % 120 != 0)
			return;
		int i = 0;
		for (ObjNode* n = gFirstNodePtr; n; n = n->Next)
			if (n->CollisionType != OBJNODE_DELETED_MARKER && n->Skeleton && n->Variant == ENEMY_KIND_SKIPPY) {
				const float a = float(i++) / kSkippies * PI2;
				n->Position = n->OldPosition = {kCrawlerCentre + 900 * std::sin(a), 6, kCrawlerCentre + 900 * std::cos(a)};
			}
	});
	// Spline creatures are not on the enemy count; the map ones must all still be there.
	if (gEnemyCount != kFish + kSkippies + kMapMosquitoes)
		state.SkipWithError("the pond's creatures did not stay");
}
BENCHMARK(BM_CrawlerPondFrame);

// The forest at its busiest: 4 spiders walking at the player and spitting web balls, 3 stomping feet and
// 3 caterpillars sharing one spline, and 4 flying bees hovering round the player and diving at it.
void BM_CrawlerForestFrame(benchmark::State& state)
{
	constexpr int kCaterpillars = 3, kBees = 4;
	if (!LoadCrawlerDataOnce() || !BenchLoadSkeletons({SKELETON_TYPE_CATERPILLAR, SKELETON_TYPE_FLYINGBEE})) {
		state.SkipWithError("needs the generated pack in ./Data");
		return;
	}
	CrawlerScene scene(LEVEL_KIND_FOREST, 0);
	scene.MakeSpline(2000);
	std::vector<SplineItemEntry> feet(kFeet), caterpillars(kCaterpillars);
	for (int i = 0; i < kFeet; i++) {
		feet[i].type = 35;
		feet[i].placement = float(i) / kFeet;
		PrimeFoot(0, &feet[i]);
	}
	for (int i = 0; i < kCaterpillars; i++) {
		caterpillars[i].type = 37;
		caterpillars[i].placement = (float(i) + 0.5f) / kCaterpillars;
		PrimeCaterpillarOnSpline(0, &caterpillars[i]);
	}
	for (int i = 0; i < kSpiders; i++) {
		const float a = float(i) / kSpiders * PI2;
		AddSpider(&scene.items[i], int(kCrawlerCentre + 450 * std::sin(a)), int(kCrawlerCentre + 450 * std::cos(a)));
	}
	for (int i = 0; i < kBees; i++) {
		const float a = (float(i) + 0.5f) / kBees * PI2;
		TerrainItemEntry& item = scene.items[kSpiders + i];
		item.parm[0] = 6;
		AddFlyingBee(&item, int(kCrawlerCentre + 900 * std::sin(a)), int(kCrawlerCentre + 900 * std::cos(a)));
	}
	RunCrawlerFrames(state, [] {});
	if (gEnemyCountByKind[ENEMY_KIND_SPIDER] != kSpiders || gEnemyCountByKind[ENEMY_KIND_FLYINGBEE] != kBees)
		state.SkipWithError("the spiders and bees did not stay");
}
BENCHMARK(BM_CrawlerForestFrame);

} // namespace
