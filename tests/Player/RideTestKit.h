// Test kit for the rideables: the item scenario with its frame, map-list and fatal-alert helpers, plus the
// dragonfly and water bug skeletons and the forest and pond sound banks; the ride hooks are the game's own
// (the level's item reset installs them) and the bat and nest hooks record their calls.
#pragma once

#include "Enemies/NightTestKit.h"

#include <vector>

#include "Player/Rideables.h"

class RideScenario : public NightScenario
{
protected:
	struct BatCall
	{
		float x, y, z;
	};

	void SetUp() override
	{
		NightScenario::SetUp();
		if (IsSkipped())
			return;
		LoadASkeleton(SKELETON_TYPE_DRAGONFLY);
		LoadASkeleton(SKELETON_TYPE_WATERBUG);
		LoadSoundBank(SOUND_BANK_FOREST);
		LoadSoundBank(SOUND_BANK_POND);
		BatCalls().clear();
		NestHits().clear();
		mSavedRideHooks = gRideHooks;
		gRideHooks.makeBat = [](float x, float y, float z) { BatCalls().push_back({x, y, z}); };
		gRideHooks.hitNest = [](ObjNode* nest) { NestHits().push_back(nest); };
	}

	void TearDown() override
	{
		if (IsSkipped())
			return;
		gRideHooks = mSavedRideHooks;
		gRiddenDragonFly = nullptr;
		gRiddenWaterBug = nullptr;
		NightScenario::TearDown();
	}

	static std::vector<BatCall>& BatCalls()
	{
		static std::vector<BatCall> calls;
		return calls;
	}
	static std::vector<ObjNode*>& NestHits()
	{
		static std::vector<ObjNode*> hits;
		return hits;
	}

	// The bug high above (x, z), falling; the fall ends on whatever is below.
	ObjNode* DropBug(float x, float y, float z)
	{
		ObjNode* bug = MakeBug({x, y, z}, BUGANIM_FALL);
		gPlayerPosition = bug->Position;
		return bug;
	}

	static float Floor(float x, float z) { return TerrainHeightAt(x, z, TERRAIN_LAYER_FLOOR); }

	RideHooks mSavedRideHooks{};
};
