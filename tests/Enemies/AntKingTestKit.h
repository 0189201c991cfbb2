// Test kit for the ant king's level: the item scenario (real player, flat 20 × 20 tile playfield, fixed
// 1/30 s frames) on the ant hill level type as the king's level (index 9), with the king's skeleton, the
// ant hill sound bank, frame helpers that also move the particles, and water put where the test wants it.
#pragma once

#include "Items/ItemTestKit.h"

#include <functional>
#include <string>
#include <vector>

#include "Enemies/AntKing.h"
#include "Items/KingWaterPipe.h"
#include "Items/Particles.h"
#include "Objects/Pool.h"
#include "Skeleton/SkeletonAnim.h"
#include "System/Alerts.h"
#include "System/Trace.h"
#include "support/FatalAlerts.h"

class AntKingScenario : public ItemScenario
{
protected:
	static constexpr float kPX = 1600, kPZ = 1600;   // where the player starts

	void SetUp() override
	{
		ItemScenario::SetUp();
		if (IsSkipped())
			return;
		LoadASkeleton(SKELETON_TYPE_ANTKING);
		LoadSoundBank(SOUND_BANK_ANTHILL);
		gLevelKind = LEVEL_KIND_ANTHILL;
		mSavedLevel = gLevelIndex;
		gLevelIndex = KING_PIPE_LEVEL;
		ResetEnemyCounts();
		gInfobarUpdateBits = 0;
		Events().clear();
		Trace_SetObserver([](TraceChannel channel, const char* line) {
			if (channel == kTrace_Events)
				Events().push_back(line);
		});
	}

	void TearDown() override
	{
		if (IsSkipped())
			return;
		Trace_SetObserver(nullptr);
		ForgetAntKing();
		gLevelIndex = mSavedLevel;
		ItemScenario::TearDown();
	}

	// The king from a map item at (x, z).
	ObjNode* King(float x, float z)
	{
		mKingItem = Item(59, x, z);
		return Add(AddAntKing, mKingItem);
	}

	// A splash of water particles at the point (a group of its own).
	static void Splash(const Point3D& at)
	{
		// Faded out by the next particle move: it splashes exactly one frame.
		const int32_t group = NewParticleGroup(PARTICLE_TYPE_PLAIN, PFLAG_WATER, 0, 0, 30, 0, 100, 2);
		ASSERT_GE(group, 0);
		const Vector3D still = {0, 0, 0};
		AddParticleToGroup(group, &at, &still, 1, 1);
	}

	static std::vector<std::string>& Events()
	{
		static std::vector<std::string> lines;
		return lines;
	}
	static int CountEvents(const std::string& prefix)
	{
		int n = 0;
		for (const std::string& line : Events())
			n += line.rfind(prefix, 0) == 0 ? 1 : 0;
		return n;
	}

	// Runs fn, which must stop the game with exactly this fatal alert text.
	static ::testing::AssertionResult Fatal(const std::function<void()>& fn, const std::string& text)
	{
		return FatalAlertText(fn, text);
	}

	static int Anim(const ObjNode* node) { return node->Skeleton->animNum; }
	static bool Doused(const ObjNode* king) { return !AntKingBurning(king); }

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

	TerrainItemEntry mKingItem{};
	int16_t mSavedLevel = 0;
};
