// Scenario-test kit for the flying enemies: the real object system and skeletons on a flat 40 × 40 tile
// playfield (with a ceiling when asked), the player bug standing still at (1600, 1600), a fixed 1/30 s
// frame step, a loop spline round a point for spline-made flyers, and frame-stepping helpers.
#pragma once

#include "Player/PlayerTestKit.h"

#include "Enemies/Enemies.h"
#include "Objects/Collision.h"
#include "Terrain/ItemDispatch.h"
#include "Terrain/Splines.h"
#include "Terrain/SuperTiles.h"
#include "Terrain/TerrainItems.h"
#include "Terrain/TerrainQueries.h"
#include "Toolbox/Memory.h"

#include <cmath>
#include <functional>

class FlyerFixture : public PlayerFixture
{
protected:
	static constexpr float kPlayerX = 1600, kPlayerZ = 1600;

	// Set before SetUp: a ceiling this far above the floor, and floor heights by vertex (row, column)
	// instead of the flat floor at 0.
	float mCeiling = 0;
	std::function<float(int, int)> mFloorHeights;

	void SetUp() override
	{
		mMap = std::make_unique<TestPlayfield>(40, 40, mCeiling > 0);
		if (mCeiling > 0) {
			const float c = mCeiling;
			mMap->SetHeights(1, [c](int, int) { return c; });
		}
		if (mFloorHeights)
			mMap->SetHeights(0, mFloorHeights);
		PlayerFixture::SetUp();
		if (IsSkipped())
			return;
		for (int type : {SKELETON_TYPE_BOXERFLY, SKELETON_TYPE_MOSQUITO, SKELETON_TYPE_FLYINGBEE})
			LoadASkeleton(type);
		LoadSoundBank(SOUND_BANK_POND);        // the mosquito's slurp
		InstallTerrainItemHooks();
		InstallSplineHooks();
		ResetEnemyCounts();
		gLevelKind = LEVEL_KIND_LAWN;
		gLevelIndex = 1;
		gItemActiveArea = {-1e9f, 1e9f, -1e9f, 1e9f};
		CreatePlayerAtLevelStart();
		gPlayerNode->MoveFunc = nullptr;       // the player stands still where it was made
		gPlayerPosition = gPlayerNode->Position;
	}

	void TearDown() override
	{
		FreeSplineObjects();
		for (auto& row : gSupertileCellGrid)
			for (int& cell : row)
				cell = EMPTY_SUPERTILE;
		DeleteAllObjNodes();
		if (gSplineTable) {
			Mirel::DisposeHandle(reinterpret_cast<Mirel::Handle>(mSpline.pointList));
			Mirel::DisposeHandle(reinterpret_cast<Mirel::Handle>(gSplineTable));
			gSplineTable = nullptr;
			gSplineCount = 0;
		}
		gLevelKind = LEVEL_KIND_LAWN;
		gLevelIndex = 0;
		gRiddenDragonFly = nullptr;
		PlayerFixture::TearDown();
	}

	static void Frames(int n)
	{
		for (int i = 0; i < n; i++) {
			MoveAllObjects();
			UpdateSplineObjects();
			if (gPlayerNode)
				gPlayerPosition = gPlayerNode->Position;
		}
	}

	// Steps until the predicate holds (true) or the frames run out (false).
	template <typename Pred>
	static bool StepUntil(int maxFrames, Pred pred)
	{
		for (int i = 0; i < maxFrames; i++) {
			if (pred())
				return true;
			Frames(1);
		}
		return pred();
	}

	static int Anim(const ObjNode* node) { return node->Skeleton->animNum; }
	static bool Alive(const ObjNode* node) { return node->CollisionType != OBJNODE_DELETED_MARKER; }
	static float DistanceToPlayer(const ObjNode* node)
	{
		return QuickDistance2D(node->Position.x, node->Position.z, gPlayerPosition.x, gPlayerPosition.z);
	}
	static float Floor(float x, float z) { return TerrainHeightAt(x, z, TERRAIN_LAYER_FLOOR); }

	// The last skeleton object of the given kind in the object list (what an add routine just made).
	static ObjNode* Newest(int kind)
	{
		ObjNode* found = nullptr;
		for (ObjNode* node = gFirstNodePtr; node; node = node->Next)
			if (Alive(node) && node->Skeleton && node->Variant == kind && node != gPlayerNode)
				found = node;
		return found;
	}

	// A map item of the given type at world (x, z), added through the item dispatch table. The kit keeps
	// its own copy of the entry for the rest of the test, as a level keeps its item list: deleting the
	// node (at the latest in TearDown) writes back to its entry, which a test's local would no longer hold.
	ObjNode* AddFromMap(const TerrainItemEntry& entry, int type, float x, float z)
	{
		if (mNumMapItems >= kMaxMapItems) {
			ADD_FAILURE() << "more than " << kMaxMapItems << " map items in one test";
			return nullptr;
		}
		TerrainItemEntry& item = mMapItems[mNumMapItems++];
		item = entry;
		item.type = uint16_t(type);
		if (!gTerrainItemAddRoutines[type](&item, int(x), int(z)))
			return nullptr;
		ObjNode* made = nullptr;
		for (ObjNode* node = gFirstNodePtr; node; node = node->Next)
			if (Alive(node) && node->MapItem == &item)
				made = node;
		return made;
	}

	// A loop of 400 points (world units), radius 1000, round (1600, 3000): from its far side a spline
	// flyer comes toward the player at (1600, 1600). Every supertile cell counts as built.
	void MakeLoopSpline()
	{
		constexpr int n = 400;
		mSpline.numPoints = n;
		mSpline.pointList = reinterpret_cast<SplinePoint**>(Mirel::NewHandleClear(n * sizeof(SplinePoint)));
		for (int i = 0; i < n; i++) {
			const float a = float(i) / n * 6.2831853f;
			(*mSpline.pointList)[i] = {1600 + 1000 * std::sin(a), 3000 + 1000 * std::cos(a)};
		}
		gSplineTable = reinterpret_cast<SplinePath**>(Mirel::NewHandleClear(sizeof(SplinePath)));
		(*gSplineTable)[0] = mSpline;
		gSplineCount = 1;
		gSplinePointsInWorldUnits = true;
		for (auto& row : gSupertileCellGrid)
			for (int& cell : row)
				cell = 0;
	}

	// The player as a ball rolling along +x at the given speed.
	ObjNode* RollingBall(float speed)
	{
		ObjNode* ball = gPlayerIsBug ? InitPlayer_Ball(gPlayerNode, &gPlayerNode->Position) : gPlayerNode;
		ball->MoveFunc = nullptr;
		ball->Speed = speed;
		ball->Velocity = {speed, 0, 0};
		gPlayerPosition = ball->Position;
		return ball;
	}

	SplinePath mSpline{};
	static constexpr int kMaxMapItems = 32;
	TerrainItemEntry mMapItems[kMaxMapItems]{};
	int mNumMapItems = 0;
};
