// Test kit for the level items: the player movement kit (real bug skeleton, main sound bank, flat 20 × 20
// tile playfield, fixed 1/30 s frames) plus the lady bug and buddy skeletons, the lawn sound bank, model
// counts for the item groups (objects without meshes), an item area covering the map, the item window's
// hooks, fresh level counters and item state.
#pragma once

#include "Player/PlayerMoveTestKit.h"

#include <cmath>

#include "Enemies/Enemies.h"
#include "Items/Items.h"
#include "Items/Liquids.h"
#include "Items/Particles.h"
#include "Items/Triggers.h"
#include "Player/Buddy.h"
#include "Screens/Infobar.h"
#include "Terrain/SuperTiles.h"
#include "Terrain/TerrainItems.h"
#include "Terrain/TerrainQueries.h"
#include "support/GLTestWindow.h"

class ItemScenario : public PlayerMoveTest
{
protected:
	void SetUp() override
	{
		// The level's item reset also sets up the liquids, which load their textures into GL.
		if (!GLTestWindow::Acquire())
			GTEST_SKIP() << "no GL window";
		PlayerMoveTest::SetUp();
		mSavedHooks = gObjectSystemHooks;
		InstallTerrainItemHooks();
		LoadASkeleton(SKELETON_TYPE_LADYBUG);
		LoadASkeleton(SKELETON_TYPE_BUDDY);
		LoadSoundBank(SOUND_BANK_LAWN);
		LoadSoundBank(SOUND_BANK_NIGHT);
		gNumObjectsInGroupList[0] = 32;   // the night doors and keys reach type 22
		gNumObjectsInGroupList[3] = 16;
		gItemActiveArea = {0, 3200, 0, 3200};
		gDistanceFadeStatusBits = 0;
		gBuddyNode = nullptr;
		gLevelCompleted = false;
		InitLevelCounters();
		ResetEnemyCounts();
		ResetItemState();
	}

	void TearDown() override
	{
		if (IsSkipped())
			return;
		DeleteAllObjNodes();
		DisposeLiquids();
		gBuddyNode = nullptr;
		gNumObjectsInGroupList[3] = 0;
		gItemActiveArea = {};
		gObjectSystemHooks = mSavedHooks;
		gLevelCompleted = false;
		gLevelKind = LEVEL_KIND_LAWN;
		PlayerMoveTest::TearDown();
	}

	// A map item of the type at world (x, z) with its parameters, marked in use as the item window does.
	static TerrainItemEntry Item(uint16_t type, float x, float z, uint8_t p0 = 0, uint8_t p1 = 0, uint8_t p2 = 0,
		uint8_t p3 = 0)
	{
		return TerrainItemEntry{uint16_t(x / ITEM_COORD_SCALE), uint16_t(z / ITEM_COORD_SCALE), type, {p0, p1, p2, p3},
			ITEM_FLAGS_INUSE};
	}

	// A copy of the entry that lives as long as the test's objects (they point at their item until the
	// fixture deletes them).
	TerrainItemEntry& Keep(const TerrainItemEntry& entry)
	{
		EXPECT_LT(mNumKept, kMaxKept);
		mKept[mNumKept] = entry;
		return mKept[mNumKept++];
	}

	// Runs the item's Add routine as the item window does and returns the object that keeps the item.
	static ObjNode* Add(bool (*add)(TerrainItemEntry*, int, int), TerrainItemEntry& item)
	{
		EXPECT_TRUE(add(&item, item.x * ITEM_COORD_SCALE, item.y * ITEM_COORD_SCALE));
		for (ObjNode* n = gFirstNodePtr; n; n = n->Next)
			if (n->MapItem == &item && n->CollisionType != OBJNODE_DELETED_MARKER)
				return n;
		return nullptr;
	}

	// The first live object with the trigger kind and a live collision type, or null.
	static ObjNode* FindTrigger(uint8_t kind)
	{
		for (ObjNode* n = gFirstNodePtr; n; n = n->Next)
			if (n->Variant == kind && (n->CollisionType & COLLTYPE_TRIGGER) && n->CollisionType != OBJNODE_DELETED_MARKER)
				return n;
		return nullptr;
	}

	static bool IsLive(const ObjNode* node) { return node && node->CollisionType != OBJNODE_DELETED_MARKER; }

	// Whole frames of play: the objects, then the particles; the player's position follows its node.
	void Frames(int n)
	{
		for (int i = 0; i < n; i++) {
			Frame();
			MoveParticleGroups();
			if (gPlayerNode)
				gPlayerPosition = gPlayerNode->Position;
		}
	}

	// Steps until the predicate holds (true) or the frames run out (false); *frames gets the frames stepped.
	template <typename Pred>
	bool StepUntil(int maxFrames, Pred pred, int* frames = nullptr)
	{
		int i = 0;
		for (; i < maxFrames && !pred(); i++)
			Frames(1);
		if (frames)
			*frames = i;
		return pred();
	}

	// Rolls the ball (made at `from`) at the speed along +x for up to `frames` frames, keeping the speed up,
	// until `until` holds.
	template <typename Until>
	void RollBall(Point3D from, float speed, int frames, Until until)
	{
		ObjNode* ball = MakeBall(from);
		for (int i = 0; i < frames && !until(); i++) {
			ball = gPlayerNode;
			ball->Velocity = {speed, 0, 0};
			Frame();
		}
	}

	// Walks the player (already made) along the velocity for the frames, keeping its velocity up.
	void Push(Vector3D velocity, int frames)
	{
		for (int i = 0; i < frames; i++) {
			gPlayerNode->Velocity = {velocity.x, gPlayerNode->Velocity.y, velocity.z};
			Frame();
		}
	}

	ObjectSystemHooks mSavedHooks{};
	static constexpr int kMaxKept = 32;
	TerrainItemEntry mKept[kMaxKept]{};
	int mNumKept = 0;
};
