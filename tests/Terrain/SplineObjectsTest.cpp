// Splines at run time: priming (scaled once, items dispatched), coordinates and motion along a baked loop,
// the object list with its limits, attach/detach as cells are built and released, and level teardown.
#include "PlayfieldTestKit.h"
#include "SuperTileTestKit.h"

#include "Objects/ObjectNodes.h"
#include "QD3D/FatalAlertExpect.h"
#include "QD3D/View.h"
#include "System/Trace.h"
#include "Terrain/Splines.h"
#include "Terrain/SuperTiles.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr uint16_t kTestType = 9;        // the fixture's routine goes in this slot

// Map units: the approximate distance the bake counts points with.
float ApproxDistance(const SplinePoint& a, const SplinePoint& b)
{
	const float dx = std::fabs(b.x - a.x), dz = std::fabs(b.z - a.z);
	return dx > dz ? dx + dz * 0.375f : dz + dx * 0.375f;
}

class SplineObjects : public PlayfieldFixture
{
protected:
	void SetUp() override
	{
		PlayfieldFixture::SetUp();
		sSelf = this;
		mSavedHooks = gObjectSystemHooks;
		std::copy(std::begin(gSplineItemAddRoutines), std::end(gSplineItemAddRoutines), mSavedRoutines);
		DeleteAllObjNodes();
		InitObjectList();
		InstallSplineHooks();
		gSplineItemAddRoutines[kTestType] = AddWalker;
		ClearGrid();
		mSavedFrameStep = gFrameStep;
		gFrameStep = 1.0f / 50.0f;
	}
	void TearDown() override
	{
		FreeSplineObjects();
		DeleteAllObjNodes();
		std::copy(std::begin(mSavedRoutines), std::end(mSavedRoutines), gSplineItemAddRoutines);
		gObjectSystemHooks = mSavedHooks;
		ClearGrid();
		gFrameStep = mSavedFrameStep;
		sSelf = nullptr;
		PlayfieldFixture::TearDown();
	}

	static void ClearGrid()
	{
		for (auto& row : gSupertileCellGrid)
			for (int& cell : row)
				cell = EMPTY_SUPERTILE;
	}

	// A 20 × 20 supertile map with the given splines.
	void LoadSplines(const std::vector<PlayfieldSpline>& splines)
	{
		PlayfieldContent c = StartedPlayfield(100, 100);
		c.splines = splines;
		WriteAndLoad(c);
	}

	// The test's spline routine: a walker that advances 100 points per second and follows its loop, with a
	// shadow-like chained node so that detaching has to carry both.
	static bool AddWalker(int splineIndex, SplineItemEntry* item)
	{
		sSelf->offered++;
		if (sSelf->declineAll)
			return false;
		NewObjectParams def{};
		def.Slot = 100;
		def.Scale = 1;
		ObjNode* node = MakeNewObject(&def);
		node->SplineIndex = uint8_t(splineIndex);
		node->SplineItem = item;
		node->SplinePos = item->placement;
		node->SplineMoveFunc = MoveWalker;
		SplineObjectCoord(node, &node->Position.x, &node->Position.z);
		ObjNode* chained = MakeNewObject(&def);
		node->ChainedNode = chained;
		chained->ChainOwner = node;
		AddToSplineObjectList(node);
		return true;
	}

	static void MoveWalker(ObjNode* node)
	{
		SplineObjectInView(node);
		AdvanceOnSpline(node, 100.0f);
		SplineObjectCoord(node, &node->Position.x, &node->Position.z);
	}

	// A bare listed node on spline 0 for the motion tests.
	ObjNode* BareNode(float placement)
	{
		NewObjectParams def{};
		def.Slot = 100;
		ObjNode* node = MakeNewObject(&def);
		node->SplineIndex = 0;
		node->SplinePos = placement;
		return node;
	}

	static int CountLinked()
	{
		int n = 0;
		for (ObjNode* node = gFirstNodePtr; node; node = node->Next)
			n++;
		return n;
	}

	int offered = 0;
	bool declineAll = false;

private:
	static inline SplineObjects* sSelf = nullptr;
	ObjectSystemHooks mSavedHooks{};
	SplineItemAddRoutine mSavedRoutines[NUM_SPLINE_ITEM_TYPES]{};
	float mSavedFrameStep = 0;
};

TEST_F(SplineObjects, BakedLoopPassesThroughEveryNubAndClosesWithoutAKink)
{
	PlayfieldSpline s;
	s.nubs = {{100, 100}, {260, 80}, {400, 180}, {380, 330}, {220, 400}, {90, 260}, {103, 96}};
	s.points = {{0, 0}, {1, 1}};
	s.items = {SplineItem(0, 1)};
	LoadSplines({s});

	const SplinePath& spline = (*gSplineTable)[0];
	const SplinePoint* nubs = *spline.nubList;   // the seam nubs are merged by now
	const SplinePoint* p = *spline.pointList;
	int index = 0;
	for (int i = 0; i < spline.numNubs - 1; i++)
	{
		EXPECT_NEAR(p[index].x, nubs[i].x, 1e-2) << "nub " << i;
		EXPECT_NEAR(p[index].z, nubs[i].z, 1e-2) << "nub " << i;
		// Points per span are counted on the nubs as loaded, before the seam nubs merge.
		index += int(std::trunc(ApproxDistance(s.nubs[i], s.nubs[i + 1]) * 1.5f));
	}
	ASSERT_EQ(spline.numPoints, index + 1);
	EXPECT_FLOAT_EQ(p[index].x, p[0].x);
	EXPECT_FLOAT_EQ(p[index].z, p[0].z);

	// The step across the seam (last-but-one → first → second) matches its neighbours' steps.
	const int n = spline.numPoints;
	const float stepBefore = std::hypot(p[n - 2].x - p[n - 3].x, p[n - 2].z - p[n - 3].z);
	const float stepIn = std::hypot(p[0].x - p[n - 2].x, p[0].z - p[n - 2].z);
	const float stepAfter = std::hypot(p[1].x - p[0].x, p[1].z - p[0].z);
	EXPECT_NEAR(stepIn, stepBefore, 0.05f);
	EXPECT_NEAR(stepIn, stepAfter, 0.05f);
	// And its direction: the first differences on each side of the seam agree to a small fraction of a step.
	EXPECT_NEAR(p[0].x - p[n - 2].x, p[n - 2].x - p[n - 3].x, 0.03f);
	EXPECT_NEAR(p[0].z - p[n - 2].z, p[n - 2].z - p[n - 3].z, 0.03f);
	EXPECT_NEAR(p[0].x - p[n - 2].x, p[1].x - p[0].x, 0.03f);
	EXPECT_NEAR(p[0].z - p[n - 2].z, p[1].z - p[0].z, 0.03f);
}

TEST_F(SplineObjects, PrimingScalesThePointsOnceAndDispatchesEveryItem)
{
	PlayfieldSpline s = SquareSpline(100, 100, 200);
	s.items = {SplineItem(0.25f, kTestType), SplineItem(0.5f, 4), SplineItem(0.75f, kTestType)};
	LoadSplines({s});
	const SplinePath& spline = (*gSplineTable)[0];
	const SplinePoint first = (*spline.pointList)[0];
	const SplinePoint nub = (*spline.nubList)[1];

	PrimeSplines();
	EXPECT_FLOAT_EQ((*spline.pointList)[0].x, first.x * 5);
	EXPECT_FLOAT_EQ((*spline.pointList)[0].z, first.z * 5);
	EXPECT_FLOAT_EQ((*spline.nubList)[1].x, nub.x);   // nubs stay in map units
	EXPECT_EQ(gNumSplineObjects, 2);
	EXPECT_EQ(offered, 2);
	const SplineItemEntry* items = *spline.itemList;
	EXPECT_EQ(items[0].flags & ITEM_FLAGS_INUSE, ITEM_FLAGS_INUSE);
	EXPECT_EQ(items[1].flags & ITEM_FLAGS_INUSE, 0);     // type 4 has no routine: nothing made
	EXPECT_EQ(items[2].flags & ITEM_FLAGS_INUSE, ITEM_FLAGS_INUSE);

	// A second priming of the same playfield (a lost life) must not scale again.
	FreeSplineObjects();
	declineAll = true;
	PrimeSplines();
	EXPECT_FLOAT_EQ((*spline.pointList)[0].x, first.x * 5);
	EXPECT_EQ(gNumSplineObjects, 0);

	// A newly loaded playfield is scaled again.
	DisposePlayfieldData();
	LoadSplines({s});
	PrimeSplines();
	EXPECT_FLOAT_EQ((*(*gSplineTable)[0].pointList)[0].x, first.x * 5);
}

TEST_F(SplineObjects, ItemTypeAboveTheLimitAndThe101stObjectAreFatal)
{
	PlayfieldSpline s = SquareSpline(100, 100, 200);
	s.items = {SplineItem(0.5f, MAX_SPLINE_ITEM_NUM + 1)};
	LoadSplines({s});
	EXPECT_TRUE(FatalAssertion([] { PrimeSplines(); }, "type <= MAX_SPLINE_ITEM_NUM"));

	std::vector<ObjNode*> nodes;
	for (int i = 0; i < MAX_SPLINE_OBJECTS; i++)
	{
		nodes.push_back(BareNode(0));
		AddToSplineObjectList(nodes.back());
	}
	EXPECT_EQ(gNumSplineObjects, MAX_SPLINE_OBJECTS);
	ObjNode* extra = BareNode(0);
	EXPECT_TRUE(FatalAssertion([&] { AddToSplineObjectList(extra); }, "Too many spline objects"));

	// A dropped object's slot is taken by the next one.
	EXPECT_TRUE(DropFromSplineObjectList(nodes[37]));
	EXPECT_FALSE(DropFromSplineObjectList(nodes[37]));
	EXPECT_EQ(nodes[37]->StatusBits & STATUS_BIT_FOLLOWSPLINE, 0u);
	AddToSplineObjectList(extra);
	EXPECT_EQ(extra->SplineListSlot, 37);
	EXPECT_EQ(gSplineObjectList[37], extra);
}

TEST_F(SplineObjects, CoordinatesInterpolateAndWrapAtTheSeam)
{
	LoadSplines({SquareSpline(100, 100, 200)});
	PrimeSplines();
	const SplinePath* spline = &(*gSplineTable)[0];
	const SplinePoint* p = *spline->pointList;
	const int n = spline->numPoints;

	float x, z;
	GetCoordOnSpline(spline, 0.0f, &x, &z);
	EXPECT_FLOAT_EQ(x, p[0].x);
	// Placement 0.99999 lies between the last point and the first.
	GetCoordOnSpline(spline, 0.99999f, &x, &z);
	const float t = n * 0.99999f - float(n - 1);
	EXPECT_NEAR(x, (1 - t) * p[n - 1].x + t * p[0].x, 1e-2);
	EXPECT_NEAR(z, (1 - t) * p[n - 1].z + t * p[0].z, 1e-2);
	// Out-of-range placements are clamped.
	float cx, cz;
	GetCoordOnSpline(spline, 7.0f, &cx, &cz);
	EXPECT_FLOAT_EQ(cx, x);
	GetCoordOnSpline(spline, -3.0f, &cx, &cz);
	EXPECT_FLOAT_EQ(cx, p[0].x);
	// Half-way between two points.
	GetCoordOnSpline(spline, 10.5f / float(n), &x, &z);
	EXPECT_NEAR(x, (p[10].x + p[11].x) / 2, 1e-2);
}

TEST_F(SplineObjects, AWholeLoopReturnsToItsStartAndZigZagTurnsAtBothEnds)
{
	LoadSplines({SquareSpline(100, 100, 200)});
	PrimeSplines();
	const int n = (*gSplineTable)[0].numPoints;

	// Speed numPoints per second for one second of frames: once round the loop.
	for (float start : {0.0f, 0.3f, 0.95f})
	{
		ObjNode* node = BareNode(start);
		for (int frame = 0; frame < 50; frame++)
		{
			AdvanceOnSpline(node, float(n));
			ASSERT_GE(node->SplinePos, 0.0f);
			ASSERT_LE(node->SplinePos, SPLINE_MAX_PLACEMENT);
		}
		EXPECT_NEAR(node->SplinePos, start, 1e-3) << start;
		// Backwards as well.
		for (int frame = 0; frame < 50; frame++)
			AdvanceOnSpline(node, -float(n));
		EXPECT_NEAR(node->SplinePos, start, 1e-3) << start;
	}

	ObjNode* zig = BareNode(0.9f);
	bool reachedEnd = false, reachedStart = false;
	float last = zig->SplinePos;
	for (int frame = 0; frame < 200 && !(reachedEnd && reachedStart); frame++)
	{
		AdvanceOnSplineZigZag(zig, float(n));   // 1/50 of the loop per frame
		const bool reversing = (zig->StatusBits & STATUS_BIT_SPLINE_REVERSE) != 0;
		if (zig->SplinePos == SPLINE_MAX_PLACEMENT)
		{
			EXPECT_TRUE(reversing);
			reachedEnd = true;
		}
		else if (zig->SplinePos == 0.0f)
		{
			EXPECT_FALSE(reversing);
			reachedStart = true;
		}
		else
			EXPECT_EQ(zig->SplinePos < last, reversing);
		last = zig->SplinePos;
	}
	EXPECT_TRUE(reachedEnd);
	EXPECT_TRUE(reachedStart);
}

TEST_F(SplineObjects, ObjectsDetachOverUnbuiltCellsKeepAdvancingAndReattach)
{
	// A loop over supertile cells (0..1, 0..1) in world units (map 40..280 → world 200..1400).
	LoadSplines({SquareSpline(40, 40, 240)});
	setenv("VERDIL_TRACE", "splines", 1);
	Trace_ReloadFromEnvironment();
	PrimeSplines();
	ASSERT_EQ(gNumSplineObjects, 1);
	ObjNode* walker = gSplineObjectList[0];
	ObjNode* chained = walker->ChainedNode;
	const int linked = CountLinked();

	// Nothing built: the walker and its chained node leave the object list but keep moving.
	testing::internal::CaptureStdout();
	const float before = walker->SplinePos;
	UpdateSplineObjects();
	UpdateSplineObjects();
	std::string out = testing::internal::GetCapturedStdout();
	EXPECT_EQ(CountLinked(), linked - 2);
	EXPECT_NE(walker->StatusBits & STATUS_BIT_UNLINKED, 0u);
	EXPECT_NE(chained->StatusBits & STATUS_BIT_UNLINKED, 0u);
	EXPECT_GT(walker->SplinePos, before);
	EXPECT_NE(out.find("SPLINE detach slot 0 spline 0 pos "), std::string::npos) << out;
	EXPECT_EQ(out.find("SPLINE attach"), std::string::npos) << out;   // reported once per change

	// Its cells built: back in the list.
	for (int row = 0; row < 2; row++)
		for (int col = 0; col < 2; col++)
			gSupertileCellGrid[row][col] = 0;
	testing::internal::CaptureStdout();
	UpdateSplineObjects();
	out = testing::internal::GetCapturedStdout();
	EXPECT_EQ(CountLinked(), linked);
	EXPECT_EQ(walker->StatusBits & STATUS_BIT_UNLINKED, 0u);
	EXPECT_NE(out.find("SPLINE attach slot 0 spline 0 pos "), std::string::npos) << out;

	// Cells off the grid count as not built.
	walker->Position = {-50.0f, 0, 1e6f};
	EXPECT_FALSE(SplineObjectInView(walker));
	unsetenv("VERDIL_TRACE");
	Trace_ReloadFromEnvironment();
}

TEST_F(SplineObjects, TeardownDeletesAttachedAndDetachedObjectsOnce)
{
	PlayfieldSpline near = SquareSpline(40, 40, 240);
	near.items = {SplineItem(0.1f, kTestType), SplineItem(0.6f, kTestType)};
	PlayfieldSpline far = SquareSpline(2000, 2000, 240);
	far.items = {SplineItem(0.2f, kTestType)};
	LoadSplines({near, far});
	for (int row = 0; row < 2; row++)
		for (int col = 0; col < 2; col++)
			gSupertileCellGrid[row][col] = 0;
	PrimeSplines();
	UpdateSplineObjects();   // the far walker detaches, the near ones stay
	ASSERT_EQ(gNumSplineObjects, 3);
	const int nodesBefore = gNumObjNodes;
	EXPECT_EQ(nodesBefore, 6);

	// A listed object deleted by the game leaves the list through the object system's hook.
	ObjNode* first = gSplineObjectList[0];
	DeleteObject(first);
	EXPECT_EQ(gSplineObjectList[0], nullptr);
	EXPECT_EQ(gNumSplineObjects, 2);

	// The level ends: every listed object goes, linked or not, then the rest of the list (ASan checks for
	// leaks and double deletes).
	FreeSplineObjects();
	EXPECT_EQ(gNumSplineObjects, 0);
	for (ObjNode* slot : gSplineObjectList)
		EXPECT_EQ(slot, nullptr);
	DeleteAllObjNodes();
	EXPECT_EQ(gNumObjNodes, 0);
}

}  // namespace
