// Test kit for the crawling and water enemies: the player fixture on a 40 × 40 tile playfield shaped by the
// test, the creature skeletons and the level kind's own models and sounds, a round spline, and the fixed
// 1/30 s frame step (objects, then spline objects).
#pragma once

#include "Player/PlayerTestKit.h"

#include "Enemies/Enemies.h"
#include "Objects/Collision.h"
#include "System/Trace.h"
#include "Terrain/ItemDispatch.h"
#include "Terrain/Splines.h"
#include "Terrain/SuperTiles.h"
#include "Terrain/TerrainItems.h"
#include "Terrain/TerrainQueries.h"
#include "Toolbox/Memory.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

class CreatureFixture : public PlayerFixture
{
protected:
	static constexpr float kPlayerX = 1600, kPlayerZ = 1600;

	// Call from the test's SetUp: floor height by tile vertex (row, column), the level kind, the creature
	// skeletons to load. Leaves the player standing still (no move routine) at (kPlayerX, kPlayerZ).
	void SetUpLevel(int levelKind, std::initializer_list<int> skeletons,
		const std::function<float(int, int)>& floor = nullptr)
	{
		mMap = std::make_unique<TestPlayfield>(40, 40);
		if (floor)
			mMap->SetHeights(0, floor);
		PlayerFixture::SetUp();
		if (IsSkipped())
			return;
		for (int type : skeletons)
			LoadASkeleton(type);
		static const char* const kLevelModels[] = {":Models:Lawn_Models1.3dmf", ":Models:Pond_Models.3dmf",
			":Models:Forest_Models.3dmf", ":Models:BeeHive_Models.3dmf", ":Models:Night_Models.3dmf",
			":Models:AntHill_Models.3dmf"};
		Mirel::FSSpec spec{};
		Mirel::FSMakeFSSpec(gDataFolderSpec.vRefNum, gDataFolderSpec.parID, kLevelModels[levelKind], &spec);
		LoadGrouped3DMF(&spec, MODEL_GROUP_LEVELSPECIFIC);
		static const int kLevelBanks[] = {SOUND_BANK_LAWN, SOUND_BANK_POND, SOUND_BANK_FOREST, SOUND_BANK_HIVE,
			SOUND_BANK_NIGHT, SOUND_BANK_ANTHILL};
		LoadSoundBank(kLevelBanks[levelKind]);
		InstallTerrainItemHooks();
		InstallSplineHooks();
		ResetEnemyCounts();
		gLevelKind = int16_t(levelKind);
		gItemActiveArea = {-1e9f, 1e9f, -1e9f, 1e9f};
		CreatePlayerAtLevelStart();
		mPlayerMove = gPlayerNode->MoveFunc;
		gPlayerNode->MoveFunc = nullptr;
		gPlayerPosition = gPlayerNode->Position;
		Events().clear();
		Trace_SetObserver([](TraceChannel channel, const char* line) {
			if (channel == kTrace_Events)
				Events().push_back(line);
		});
	}

	void TearDown() override
	{
		Trace_SetObserver(nullptr);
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
		gEatingFish = nullptr;
		gLevelKind = 0;
		PlayerFixture::TearDown();
	}

	// The player runs its real movement from now on.
	void LetThePlayerMove() { gPlayerNode->MoveFunc = mPlayerMove; }

	// Puts the (still) player at a point and refreshes its box.
	static void PutPlayerAt(float x, float y, float z)
	{
		gPlayerNode->Position = gPlayerNode->OldPosition = {x, y, z};
		RebuildObjectTransform(gPlayerNode);
		CalcObjectBoxFromNode(gPlayerNode);
		SaveOldCollisionBoxes(gPlayerNode);
		gPlayerPosition = gPlayerNode->Position;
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

	// The events trace lines seen since the level was set up.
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

	static int Anim(const ObjNode* node) { return node->Skeleton->animNum; }
	static bool Alive(const ObjNode* node) { return node->CollisionType != OBJNODE_DELETED_MARKER; }
	static float Floor(float x, float z) { return TerrainHeightAt(x, z, TERRAIN_LAYER_FLOOR); }

	// The first live object the predicate accepts, or null.
	template <typename Pred>
	static ObjNode* FindObject(Pred pred)
	{
		for (ObjNode* node = gFirstNodePtr; node; node = node->Next)
			if (Alive(node) && pred(node))
				return node;
		return nullptr;
	}

	// The last live enemy of the kind in the object list.
	static ObjNode* LastOfKind(int kind)
	{
		ObjNode* found = nullptr;
		for (ObjNode* node = gFirstNodePtr; node; node = node->Next)
			if (Alive(node) && node->Skeleton && node->Variant == kind)
				found = node;
		return found;
	}

	// One round spline of n points (world units) round (cx, cz), point 0 at (cx, cz + radius), with every
	// terrain cell built so that its objects are in view.
	void MakeRoundSpline(float cx, float cz, float radius, int n)
	{
		mSpline.numPoints = n;
		mSpline.pointList = reinterpret_cast<SplinePoint**>(Mirel::NewHandleClear(n * sizeof(SplinePoint)));
		for (int i = 0; i < n; i++) {
			const float a = float(i) / n * 6.2831853f;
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

	SplinePath mSpline{};
	ObjNodeMoveCall mPlayerMove = nullptr;
};
