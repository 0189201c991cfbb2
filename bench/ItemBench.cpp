// Level item benchmark: one steady level frame of the object move pass with the items of a busy level in
// range around the standing bug — containers with their shadows, spinning power-ups (ball-time ones
// sparkling), checkpoint flags wobbling, doors swinging open, the exit and caged lady bugs animating. It
// must allocate nothing (counter "allocations" per frame) and stay within 2 ms of game logic ("logic_ms");
// the run fails otherwise. Needs the generated pack in ./Data for the bug and lady bug skeletons.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "Audio/Sound.h"
#include "BenchAllocations.h"
#include "BenchLogicFrames.h"
#include "BenchScene.h"
#include "BenchWindow.h"
#include "Input/Input.h"
#include "Items/Items.h"
#include "Items/Liquids.h"
#include "Items/Particles.h"
#include "Objects/ObjectNodes.h"
#include "Persistence/Prefs.h"
#include "Player/Player.h"
#include "Player/PlayerMove.h"
#include "QD3D/ModelGroups.h"
#include "QD3D/View.h"
#include "Screens/Infobar.h"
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

constexpr int kItemTiles = 40;
constexpr float kItemCentre = 3200;

// The bug and lady bug skeletons and the main and lawn sound banks, loaded once.
bool LoadItemDataOnce()
{
	static bool banksLoaded = false;
	if (!BenchLoadSkeletons({SKELETON_TYPE_DOODLEBUG, SKELETON_TYPE_LADYBUG}))
		return false;
	if (!banksLoaded) {
		LoadSoundBank(SOUND_BANK_MAIN);
		LoadSoundBank(SOUND_BANK_LAWN);
		banksLoaded = true;
	}
	return true;
}

struct ItemScene
{
	BenchPlayfield playfield{kItemTiles, [](int, int) { return 0.0f; }};

	ItemScene()
	{

		gFrameStep = 1.0f / 60;
		gFrameRate = 60;
		gLevelKind = LEVEL_KIND_LAWN;
		gLevelIndex = 1;
		gPlayerIsDead = false;
		gInvincibleTimer = 0;
		gPlayerInfo = {0, 3, 1.0f, 1.0f, 0};
		for (int g : {0, 2, 3})
			gNumObjectsInGroupList[g] = 32;
		gItemActiveArea = {0, float(kItemTiles * TILE_WORLD_SIZE), 0, float(kItemTiles * TILE_WORLD_SIZE)};
		gParticleTexturesLoaded = true;
		InitParticleGroups();
		ResetPlayerMoveState();
		ResetInputState();
		InitObjectList();
		InitLevelCounters();
		ResetItemState();

		// The items, spread on a ring around the player.
		items.reserve(64);
		auto add = [&](uint16_t type, float x, float z, uint8_t p0, uint8_t p1, bool (*routine)(TerrainItemEntry*, int, int)) {
			items.push_back({uint16_t(x / ITEM_COORD_SCALE), uint16_t(z / ITEM_COORD_SCALE), type, {p0, p1, 0, 0}, 1});
			routine(&items.back(), int(x), int(z));
		};
		for (int i = 0; i < 12; i++)
			add(ITEM_TYPE_POWERUP_CONTAINER, kItemCentre - 1500 + 250.0f * i, kItemCentre - 900, uint8_t(i % 10), 1, AddPowerupContainer);
		for (int i = 0; i < 6; i++)
			add(ITEM_TYPE_POWERUP_CONTAINER, kItemCentre - 1500 + 500.0f * i, kItemCentre + 900, uint8_t(i % 2 ? 0 : 2), 0,
				AddPowerupContainer);
		for (int i = 0; i < 4; i++)
			add(ITEM_TYPE_CHECKPOINT, kItemCentre - 1500 + 800.0f * i, kItemCentre - 1600, uint8_t(i), 0, AddCheckpoint);
		for (int i = 0; i < 5; i++)
			add(ITEM_TYPE_LAWN_DOOR, kItemCentre + 1200, kItemCentre - 1200 + 600.0f * i, uint8_t(i), uint8_t(i & 3), AddLawnDoor);
		add(ITEM_TYPE_LEVEL_EXIT, kItemCentre, kItemCentre + 1800, 0, 0, AddLevelExit);
		for (int i = 0; i < 3; i++)
			add(ITEM_TYPE_LADYBUG_BONUS, kItemCentre - 1200 + 700.0f * i, kItemCentre + 1400, 0, 0, AddLadyBugBonus);

		// The second row broken open: ball-time (sparkling) and money power-ups lying there.
		for (ObjNode* n = gFirstNodePtr; n; n = n->Next)
			if (n->ModelGroup == 2 && n->ModelType == 2 && n->Position.z > kItemCentre && n->CollisionType != OBJNODE_DELETED_MARKER)
				KickItem(n);
	}

	~ItemScene()
	{
		DeleteAllObjNodes();
		gPlayerNode = nullptr;
		gParticleTexturesLoaded = false;
		FreeParticleGroups();
		for (int g : {0, 2, 3})
			gNumObjectsInGroupList[g] = 0;
		gItemActiveArea = {};
		DisposeLiquids();
		ResetInputState();
	}

	std::vector<TerrainItemEntry> items;
};

void BM_ItemsInRangeFrame(benchmark::State& state)
{
	BenchWindow window;   // the level's item reset sets up the liquids, whose textures go to GL
	if (!window.ok) {
		state.SkipWithError("needs a display (run under xvfb-run)");
		return;
	}
	if (!LoadItemDataOnce()) {
		state.SkipWithError("needs the generated pack in ./Data");
		return;
	}
	ItemScene scene;
	Point3D start = {kItemCentre, 0, kItemCentre};
	InitPlayer_Bug(nullptr, &start, 0, BUGANIM_STAND);
	for (int i = 0; i < 30; i++)
		MoveAllObjects();

	long frames = 0;
	double seconds = 0;
	BenchAllocations_Start();
	for (auto _ : state) {
		// Now and then a door starts swinging again, as doors do while the player moves on.
		if (frames % 120 == 0)
			for (ObjNode* n = gFirstNodePtr; n; n = n->Next)
				if (n->Variant == TRIGGER_KIND_LAWN_DOOR && n->ModelGroup == 0 && n->State == 2) {
					n->State = 1;
					n->FloatVars[0] = n->Rotation.y + 1.5707964f;
				}
		const auto t0 = std::chrono::steady_clock::now();
		MoveAllObjects();
		seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
		frames++;
	}
	const int allocations = BenchAllocations_Stop();
	ReportLogicFrames(state, frames, seconds, allocations, "the items' frame");
}
BENCHMARK(BM_ItemsInRangeFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
