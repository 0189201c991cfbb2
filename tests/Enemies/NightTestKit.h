// Test kit for the night creatures and items: the item scenario (real player, flat 20 × 20 tile playfield,
// fixed 1/30 s frames, item window hooks, night sound bank) on the night level type, with the fire ant
// and firefly skeletons, a map item list the test fills, and frame helpers.
#pragma once

#include "Items/ItemTestKit.h"

#include <functional>
#include <string>
#include <vector>

#include "Enemies/Enemies.h"
#include "Objects/Pool.h"
#include "System/Alerts.h"
#include "Terrain/Terrain.h"
#include "Toolbox/Memory.h"
#include "support/FatalAlerts.h"

class NightScenario : public ItemScenario
{
protected:
	static constexpr float kPX = 1600, kPZ = 1600;   // where the player stands

	void SetUp() override
	{
		ItemScenario::SetUp();
		if (IsSkipped())
			return;
		LoadASkeleton(SKELETON_TYPE_WINGEDFIREANT);
		LoadASkeleton(SKELETON_TYPE_FIREFLY);
		gLevelKind = LEVEL_KIND_NIGHT;
	}

	void TearDown() override
	{
		if (IsSkipped())
			return;
		DeleteAllObjNodes();
		if (gMapItemList) {
			Mirel::DisposeHandle(reinterpret_cast<Mirel::Handle>(gMapItemList));
			gMapItemList = nullptr;
			gNumMapItems = 0;
		}
		ItemScenario::TearDown();
	}

	// The bug standing still at (x, z).
	ObjNode* Player(float x = kPX, float z = kPZ)
	{
		ObjNode* bug = MakeBug({x, 0, z});
		gPlayerPosition = bug->Position;
		return bug;
	}

	// Puts the standing player somewhere else at once.
	static void MovePlayerTo(float x, float z)
	{
		gPlayerNode->Position.x = x;
		gPlayerNode->Position.z = z;
		gPlayerNode->OldPosition = gPlayerNode->Position;
		gPlayerPosition = gPlayerNode->Position;
		CalcObjectBoxFromNode(gPlayerNode);
		SaveOldCollisionBoxes(gPlayerNode);
	}

	// The playfield's map item list: these entries (the list owns copies; items point into it).
	TerrainItemEntry* UseMapItems(const std::vector<TerrainItemEntry>& entries)
	{
		Mirel::Handle h = Mirel::NewHandleClear(Mirel::Size(entries.size() * sizeof(TerrainItemEntry)));
		gMapItemList = reinterpret_cast<TerrainItemEntry**>(h);
		gNumMapItems = int(entries.size());
		for (size_t i = 0; i < entries.size(); i++)
			(*gMapItemList)[i] = entries[i];
		return *gMapItemList;
	}

	// Runs fn, which must stop the game with exactly this fatal alert text.
	static ::testing::AssertionResult Fatal(const std::function<void()>& fn, const std::string& text)
	{
		return FatalAlertText(fn, text);
	}

	static int Anim(const ObjNode* node) { return node->Skeleton->animNum; }
	static int BugAnim() { return gPlayerIsBug && gPlayerNode->Skeleton ? gPlayerNode->Skeleton->animNum : -1; }

	// Live particles of the groups that have every bit of `flags`.
	static int LiveParticles(uint8_t flags)
	{
		int n = 0;
		for (int g = Pool_First(gParticleGroupPool); g >= 0; g = Pool_Next(gParticleGroupPool, g))
			if ((gParticleGroups[g].flags & flags) == flags)
				for (int p = Pool_First(gParticleGroups[g].pool); p >= 0; p = Pool_Next(gParticleGroups[g].pool, p))
					n++;
		return n;
	}
};
