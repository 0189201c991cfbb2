// The queen bee's fight: one level frame of the object move pass at the heaviest moment of the fight.
//  - BM_QueenFightFrame: the queen's chamber - the queen flying between her bases, four eggs pulsing on the
//    floor, five larvae crawling at the player, four flying bees hovering and diving, two worker bees
//    walking at the player and stabbing, and the particles of her hits.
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
#include "Skeleton/SkeletonAnim.h"
#include "System/GameFlow.h"
#include "Terrain/Terrain.h"
#include "Terrain/TerrainItems.h"
#include "Toolbox/Memory.h"

namespace {

constexpr int kQueenBeeTiles = 60;
constexpr float kQueenBeeCentre = 4800;

// Steps the scene for warm-up (long enough for the queen's eggs to hatch), then times `state`'s frames; keep() runs before each frame, untimed.
template <typename Keep>
void RunBossFrames(benchmark::State& state, Keep keep, const char* what)
{
	for (int i = 0; i < 360; i++) {
		keep();
		MoveAllObjects();
		MoveParticleGroups();
	}
	long frames = 0;
	double seconds = 0;
	BenchAllocations_Start();
	for (auto _ : state) {
		keep();
		const auto t0 = std::chrono::steady_clock::now();
		MoveAllObjects();
		MoveParticleGroups();
		seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
		frames++;
	}
	const int allocations = BenchAllocations_Stop();
	ReportLogicFrames(state, frames, seconds, allocations, what);
}

int CountMoving(void (*move)(ObjNode*))
{
	int n = 0;
	for (ObjNode* node = gFirstNodePtr; node; node = node->Next)
		n += node->CollisionType != OBJNODE_DELETED_MARKER && node->MoveFunc == move;
	return n;
}

void BM_QueenFightFrame(benchmark::State& state)
{
	constexpr int kEggs = 4, kWorkers = 2;
	if (!BenchLoadSkeletons({SKELETON_TYPE_QUEENBEE, SKELETON_TYPE_WORKERBEE, SKELETON_TYPE_LARVA,
			SKELETON_TYPE_FLYINGBEE})) {
		state.SkipWithError("needs the generated pack in ./Data");
		return;
	}
	static bool bankLoaded = false;
	if (!bankLoaded) {
		LoadSoundBank(SOUND_BANK_MAIN);
		LoadSoundBank(SOUND_BANK_HIVE);
		bankLoaded = true;
	}

	BenchPlayfield playfield(kQueenBeeTiles, BenchRollingFloor);
	gFrameStep = 1.0f / 60;
	gFrameRate = 60;
	gLevelKind = LEVEL_KIND_HIVE;
	gLevelIndex = 6;
	for (int g : {0, 2, 3})
		gNumObjectsInGroupList[g] = 32;
	gItemActiveArea = {-1e9f, 1e9f, -1e9f, 1e9f};
	gParticleTexturesLoaded = true;
	InitParticleGroups();
	InitObjectList();
	ResetEnemyCounts();
	ResetPlayerMoveState();
	gPlayerNode = nullptr;
	gPlayerIsBug = false;                 // the rolling ball: the workers come to stab it
	gPlayerPosition = {kQueenBeeCentre, 0, kQueenBeeCentre};

	// Three bases round the player, 3000 apart, in the map list.
	const float baseX[] = {kQueenBeeCentre - 1500, kQueenBeeCentre + 1500, kQueenBeeCentre};
	const float baseZ[] = {kQueenBeeCentre - 900, kQueenBeeCentre - 900, kQueenBeeCentre + 1700};
	gMapItemList = reinterpret_cast<TerrainItemEntry**>(Mirel::NewHandleClear(3 * sizeof(TerrainItemEntry)));
	gNumMapItems = 3;
	for (int i = 0; i < 3; i++) {
		TerrainItemEntry& item = (*gMapItemList)[i];
		item.type = 49;
		item.x = uint16_t(baseX[i] / ITEM_COORD_SCALE);
		item.y = uint16_t(baseZ[i] / ITEM_COORD_SCALE);
		item.parm[0] = uint8_t(i);
	}
	AddQueenBee(&(*gMapItemList)[0], int(baseX[0]), int(baseZ[0]));
	ObjNode* queen = gQueenBeeObj;
	std::vector<TerrainItemEntry> workers(kWorkers);
	for (int i = 0; i < kWorkers; i++)
		AddWorkerBee(&workers[i], int(kQueenBeeCentre - 400 + 800 * i), int(kQueenBeeCentre + 700));

	// Badly hurt, so her eggs hatch bees as well as the larvae: four eggs laid, then she flies.
	queen->Health = 3.0f;
	for (int i = 0; i < kEggs; i++) {
		SetSkeletonAnim(queen->Skeleton, 1);
		queen->FloatVars[0] = 2;
		queen->EventFlags[0] = queen->EventFlags[1] = 1;
		MoveAllObjects();
		queen->Rotation.y += PI2 / kEggs;
	}
	for (int i = 0; i < 5; i++)
		MakeLarvaAt(kQueenBeeCentre + 600 * std::sin(i * 1.3f), kQueenBeeCentre + 600 * std::cos(i * 1.3f));

	// Keep her on the wing, the eggs from ever sinking, and the diving bees and larvae round the player.
	int frame = 0;
	RunBossFrames(state, [&] {
		if (queen->Skeleton->animNum == 0 || queen->Skeleton->animNum == 1) {
			queen->FloatVars[0] = 0;
			queen->EventFlags[1] = 0;
		}
		if (++frame % 240 == 0) {
			for (ObjNode* n = gFirstNodePtr; n; n = n->Next)
				if (n->CollisionType != OBJNODE_DELETED_MARKER && n->MoveFunc == MoveQueenEgg)
					n->FloatVars[0] = 80;
		}
		if (frame % 600 == 0 && gEnemyCountByKind[ENEMY_KIND_FLYINGBEE] < 4)
			MakeFlyingBeeAt(&gPlayerPosition);
	}, "the queen's fight frame");

	if (CountMoving(MoveQueenEgg) != kEggs || gEnemyCountByKind[ENEMY_KIND_LARVA] < 5
		|| gEnemyCountByKind[ENEMY_KIND_FLYINGBEE] < 1 || queen->Skeleton->animNum != 2)
		state.SkipWithError("the fight did not keep its eggs, brood and flying queen");

	DeleteAllObjNodes();
	Mirel::DisposeHandle(reinterpret_cast<Mirel::Handle>(gMapItemList));
	gMapItemList = nullptr;
	gNumMapItems = 0;
	ForgetQueenBee();
	gParticleTexturesLoaded = false;
	FreeParticleGroups();
	for (int g : {0, 2, 3})
		gNumObjectsInGroupList[g] = 0;
	gItemActiveArea = {};
	gLevelKind = 0;
	gLevelIndex = 0;
}
BENCHMARK(BM_QueenFightFrame);

} // namespace
