// Test kit for the crawling enemies: the player kit's world on a 40 × 40 tile flat playfield, the crawlers'
// skeletons, the night level's models (the roach's gas cloud), a loop spline with every terrain cell built,
// and a fixed 1/30 s frame step. The player stands still at (1600, 1600) unless a test moves it.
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

class CrawlerFixture : public PlayerFixture
{
protected:
	static constexpr float kPlayerX = 1600, kPlayerZ = 1600;

	void SetUp() override
	{
		mMap = std::make_unique<TestPlayfield>(40, 40);
		PlayerFixture::SetUp();
		if (IsSkipped())
			return;
		for (int type : {SKELETON_TYPE_LARVA, SKELETON_TYPE_ROACH, SKELETON_TYPE_SLUG, SKELETON_TYPE_CATERPILLAR})
			LoadASkeleton(type);
		Mirel::FSSpec spec{};
		Mirel::FSMakeFSSpec(gDataFolderSpec.vRefNum, gDataFolderSpec.parID, ":Models:Night_Models.3dmf", &spec);
		LoadGrouped3DMF(&spec, MODEL_GROUP_LEVELSPECIFIC);
		InstallTerrainItemHooks();
		InstallSplineHooks();
		ResetEnemyCounts();
		gLevelKind = 4;
		gItemActiveArea = {-1e9f, 1e9f, -1e9f, 1e9f};
		CreatePlayerAtLevelStart();
		gPlayerNode->MoveFunc = nullptr;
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
		gLevelKind = 0;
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

	// The last live object made with the move routine (the newest is at the end of its sort-key run).
	static ObjNode* FindByMove(void (*move)(ObjNode*))
	{
		ObjNode* found = nullptr;
		for (ObjNode* node = gFirstNodePtr; node; node = node->Next)
			if (Alive(node) && node->MoveFunc == move)
				found = node;
		return found;
	}

	static int CountByMove(void (*move)(ObjNode*))
	{
		int n = 0;
		for (ObjNode* node = gFirstNodePtr; node; node = node->Next)
			if (Alive(node) && node->MoveFunc == move)
				n++;
		return n;
	}

	// A rolling ball at the given speed along +x.
	ObjNode* FastBall(float speed)
	{
		ObjNode* ball = gPlayerNode;
		ball->Speed = speed;
		ball->Velocity = {speed, 0, 0};
		return ball;
	}

	// A touch-only box object of the given collision type around a point (liquid, something that hurts).
	static ObjNode* MakeBoxObject(const Point3D& at, uint32_t collisionType, float half, float damage = 0)
	{
		NewObjectParams def{};
		def.Category = EVENT_GENRE;
		def.Slot = 100;
		def.Scale = 1;
		def.Coord = at;
		ObjNode* box = MakeNewObject(&def);
		box->CollisionType = collisionType;
		box->CollisionSides = SIDE_TOUCH;
		box->Damage = damage;
		SetObjectBoxExtents(box, half, -half, -half, half, half, -half);
		return box;
	}

	// One loop spline of numPoints world-unit points round (cx, cz): point k at angle 2πk/n, point 0 at
	// (cx, cz + radius). Every terrain cell counts as built, so spline objects are in view.
	void MakeLoopSpline(float cx, float cz, float radius, int numPoints)
	{
		mSpline.numPoints = numPoints;
		mSpline.pointList =
			reinterpret_cast<SplinePoint**>(Mirel::NewHandleClear(numPoints * sizeof(SplinePoint)));
		for (int i = 0; i < numPoints; i++) {
			const float a = float(i) / float(numPoints) * 6.2831853f;
			(*mSpline.pointList)[i] = {cx + radius * std::sin(a), cz + radius * std::cos(a)};
		}
		gSplineTable = reinterpret_cast<SplinePath**>(Mirel::NewHandleClear(sizeof(SplinePath)));
		(*gSplineTable)[0] = mSpline;
		gSplineCount = 1;
		gSplinePointsInWorldUnits = true;
		for (auto& row : gSupertileCellGrid)
			for (int& cell : row)
				cell = 0;
	}

	// Makes the object of a spline item of the type at the placement on spline 0; the listed node.
	ObjNode* PrimeOnSpline(int type, float placement)
	{
		mItems[mNumItems] = SplineItemEntry{};
		SplineItemEntry& item = mItems[mNumItems++];
		item.type = uint16_t(type);
		item.placement = placement;
		EXPECT_NE(gSplineItemAddRoutines[type], nullptr) << "spline item " << type;
		if (!gSplineItemAddRoutines[type] || !gSplineItemAddRoutines[type](0, &item))
			return nullptr;
		for (ObjNode* node : gSplineObjectList)
			if (node && node->SplineItem == &item)
				return node;
		return nullptr;
	}

	SplinePath mSpline{};
	SplineItemEntry mItems[8]{};
	int mNumItems = 0;
};
