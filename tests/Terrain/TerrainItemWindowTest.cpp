// The item window: which items a strip scan offers, declines and unknown types, the active area tests,
// and an item's life through its object (in-use bit cleared on deletion, triggered bit kept).
#include "PlayfieldTestKit.h"

#include "Objects/ObjectNodes.h"
#include "System/Trace.h"
#include "Terrain/ItemDispatch.h"
#include "Terrain/SuperTiles.h"
#include "Terrain/TerrainItems.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr uint16_t kMarkerType = 5;    // the fixture puts its own routine in this slot
constexpr uint16_t kDeclinerType = 9;  // and a routine that declines a set number of times in this one

struct Offer
{
	int index;       // item index in gMapItemList
	int x, z;        // world coordinates given to the routine
	uint16_t flags;  // the item's flags when offered
};

class ItemWindow : public PlayfieldFixture
{
protected:
	void SetUp() override
	{
		PlayfieldFixture::SetUp();
		sSelf = this;
		mSavedHooks = gObjectSystemHooks;
		std::copy(std::begin(gTerrainItemAddRoutines), std::end(gTerrainItemAddRoutines), mSavedRoutines);
		DeleteAllObjNodes();
		InitObjectList();
		InstallTerrainItemHooks();
		gTerrainItemAddRoutines[kMarkerType] = AddMarker;
		gTerrainItemAddRoutines[kDeclinerType] = AddAfterDeclines;
		gItemActiveArea = {-1e9f, 1e9f, -1e9f, 1e9f};
	}
	void TearDown() override
	{
		DeleteAllObjNodes();   // before the item list goes: deletion writes to the items
		std::copy(std::begin(mSavedRoutines), std::end(mSavedRoutines), gTerrainItemAddRoutines);
		gObjectSystemHooks = mSavedHooks;
		sSelf = nullptr;
		PlayfieldFixture::TearDown();
	}

	// Loads a flat map of the given size in supertiles with exactly these items (no start item: its
	// alert is swallowed).
	void LoadItems(int supertilesWide, int supertilesDeep, const std::vector<TerrainItemEntry>& items)
	{
		PlayfieldContent c = MakeFlatPlayfield(supertilesWide * SUPERTILE_TILES, supertilesDeep * SUPERTILE_TILES);
		c.items = items;
		Write(c);
		testing::internal::CaptureStdout();
		Load();
		testing::internal::GetCapturedStdout();
	}

	TerrainItemEntry& Item(int i) { return (*gMapItemList)[i]; }
	int Index(const TerrainItemEntry* item) { return int(item - *gMapItemList); }

	std::vector<int> OfferedIndices() const
	{
		std::vector<int> indices;
		for (const Offer& o : offers)
			indices.push_back(o.index);
		return indices;
	}

	// A still object for the item, deleted by the object system when it leaves the active area.
	static bool AddMarker(TerrainItemEntry* item, int x, int z)
	{
		sSelf->offers.push_back({sSelf->Index(item), x, z, item->flags});
		NewObjectParams def{};
		def.Slot = 100;
		def.Scale = 1;
		def.Coord = {(float) x, 0, (float) z};
		def.MoveCall = MoveStationaryObject;
		ObjNode* node = MakeNewObject(&def);
		node->MapItem = item;
		node->State = (item->flags & ITEM_FLAGS_TRIGGERED) ? 1 : 0;   // a triggered item is made open
		return true;
	}

	static bool AddAfterDeclines(TerrainItemEntry* item, int x, int z)
	{
		if (sSelf->declinesLeft > 0) {
			sSelf->declinesLeft--;
			sSelf->offers.push_back({sSelf->Index(item), x, z, item->flags});
			return false;
		}
		return AddMarker(item, x, z);
	}

	static int CountNodes()
	{
		int n = 0;
		for (ObjNode* node = gFirstNodePtr; node; node = node->Next)
			n++;
		return n;
	}

	static ObjNode* NodeOf(const TerrainItemEntry* item)
	{
		for (ObjNode* node = gFirstNodePtr; node; node = node->Next)
			if (node->MapItem == item)
				return node;
		return nullptr;
	}

	std::vector<Offer> offers;
	int declinesLeft = 0;

private:
	static inline ItemWindow* sSelf = nullptr;
	ObjectSystemHooks mSavedHooks{};
	TerrainItemAddRoutine mSavedRoutines[NUM_MAP_ITEM_TYPES]{};
};

// Map x of an item in supertile column `col`.
uint16_t Col(int col, int within = 40)
{
	return uint16_t(col * TILE_WORLD_SIZE + within);
}

TEST_F(ItemWindow, LookupTableSendsEachScanToItsFirstColumnAndTheScanStopsAtTheStripsEnd)
{
	// Items in columns {0, 0, 2, 5} on a seven-column map.
	LoadItems(7, 4, {MapItem(Col(0), 100, kMarkerType), MapItem(Col(0, 120), 100, kMarkerType),
		MapItem(Col(2), 100, kMarkerType), MapItem(Col(5), 100, kMarkerType)});
	const int expected[7] = {0, 2, 2, 3, 3, 3, 3};
	for (int c = 0; c < 7; c++)
		EXPECT_EQ(gTerrainItemLookupTableX[c], &Item(expected[c])) << "column " << c;

	AddItemsInCellRange(0, 3, 1, 1);   // column 1 is empty: its entry's item lies beyond it
	AddItemsInCellRange(0, 3, 6, 6);   // past every item: the tail entry's item lies before it
	EXPECT_TRUE(offers.empty());

	AddItemsInCellRange(0, 3, 0, 2);
	EXPECT_EQ(OfferedIndices(), (std::vector<int>{0, 1, 2}));
	ASSERT_EQ(offers.size(), 3u);
	EXPECT_EQ(offers[2].x, Col(2) * 5);
	EXPECT_EQ(offers[2].z, 500);
}

TEST_F(ItemWindow, RowsOutsideTheStripArePassedOverButTheFirstItemPastItsColumnsEndsTheScan)
{
	// Sorted wrongly: item 2 (column 1) comes after an item of column 3. The loader reports it; the scan
	// of columns 0 … 1 stops at the column-3 item and never reaches it.
	LoadItems(5, 5, {MapItem(Col(0), 100, kMarkerType), MapItem(Col(0, 60), 400, kMarkerType),
		MapItem(Col(1), 159, kMarkerType), MapItem(Col(3), 100, kMarkerType), MapItem(Col(1), 100, kMarkerType)});

	AddItemsInCellRange(0, 0, 0, 1);   // row 0 is map z 0 … 159
	EXPECT_EQ(OfferedIndices(), (std::vector<int>{0, 2}));

	offers.clear();
	AddItemsInCellRange(2, 2, 0, 1);   // row 2: map z 320 … 479
	EXPECT_EQ(OfferedIndices(), (std::vector<int>{1}));
}

TEST_F(ItemWindow, ItemsWithoutARoutineOrAlreadyPresentNeverGetAnObject)
{
	TerrainItemEntry stored = MapItem(Col(1), 100, kMarkerType);
	stored.flags = ITEM_FLAGS_INUSE;
	LoadItems(3, 3, {MapItem(Col(0), 100, MAP_ITEM_STARTCOORD), MapItem(Col(0), 110, 8), MapItem(Col(0), 120, 35),
		MapItem(Col(0), 130, 37), MapItem(Col(0), 140, 42), MapItem(Col(0), 150, 50), stored});

	for (int scan = 0; scan < 2; scan++)
		AddItemsInCellRange(0, 2, 0, 2);

	EXPECT_TRUE(offers.empty());   // the stored-present item is never offered
	EXPECT_EQ(CountNodes(), 0);
	for (int i = 0; i < 5; i++)
		EXPECT_EQ(Item(i).flags & ITEM_FLAGS_INUSE, 0) << "type " << Item(i).type;
	EXPECT_EQ(Item(5).flags & ITEM_FLAGS_INUSE, ITEM_FLAGS_INUSE);   // type 50 counts as present
}

TEST_F(ItemWindow, ADeclinedItemIsOfferedAgainOnTheNextScanOfItsStrip)
{
	LoadItems(3, 3, {MapItem(Col(1), 100, kDeclinerType)});
	declinesLeft = 2;
	for (int scan = 0; scan < 4; scan++)
		AddItemsInCellRange(0, 2, 0, 2);

	// Two declines, then the object, then nothing more: it is present.
	EXPECT_EQ(OfferedIndices(), (std::vector<int>{0, 0, 0}));
	EXPECT_EQ(Item(0).flags & ITEM_FLAGS_INUSE, ITEM_FLAGS_INUSE);
	EXPECT_EQ(CountNodes(), 1);
}

TEST_F(ItemWindow, UnknownTypesAreReportedOnEveryScanAndSkipped)
{
	LoadItems(3, 3, {MapItem(Col(0), 100, 64), MapItem(Col(0), 110, 500), MapItem(Col(0), 120, kMarkerType)});

	testing::internal::CaptureStdout();
	AddItemsInCellRange(0, 2, 0, 2);
	AddItemsInCellRange(0, 2, 0, 2);
	const std::string out = testing::internal::GetCapturedStdout();

	auto count = [&](const std::string& text) {
		int n = 0;
		for (size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + 1))
			n++;
		return n;
	};
	EXPECT_EQ(count("VERDIL ALERT: Illegal Map Item Type! (64)\n"), 2) << out;
	EXPECT_EQ(count("VERDIL ALERT: Illegal Map Item Type! (500)\n"), 2) << out;
	EXPECT_EQ(OfferedIndices(), (std::vector<int>{2}));   // the scan goes on past them
	EXPECT_EQ(Item(0).flags, 0);
}

TEST_F(ItemWindow, ActiveAreaTestsAreStrictAndTheMarginWidensXButNarrowsZ)
{
	gItemActiveArea = {0, 1000, 0, 1000};
	struct Case
	{
		float x, z;
		bool outside, outsideWithMargin100;
	};
	const Case cases[] = {
		{-50, 500, true, false},    // within the widened x
		{500, 50, false, true},     // inside the narrowed z's back
		{500, 950, false, true},    // … and front
		{0, 0, false, true},        // on the corner: strict tests keep it in
		{1000, 1000, false, true},
		{-100, 500, true, false},
		{-100.5f, 500, true, true},
		{1100.5f, 500, true, true},
		{500, 100, false, false},
		{500, 900, false, false},
		{500, -0.5f, true, true},
		{500, 1000.5f, true, true},
	};
	ObjNode node{};
	for (const Case& c : cases) {
		node.Position = {c.x, 123, c.z};
		EXPECT_EQ(PointOutsideActiveArea(c.x, c.z), c.outside) << c.x << ", " << c.z;
		EXPECT_EQ(ItemLeftActiveArea(&node), c.outside) << c.x << ", " << c.z;
		EXPECT_EQ(PointOutsideActiveAreaMargin(c.x, c.z, 100), c.outsideWithMargin100) << c.x << ", " << c.z;
		EXPECT_EQ(ItemLeftActiveAreaMargin(&node, 100), c.outsideWithMargin100) << c.x << ", " << c.z;
	}
}

TEST_F(ItemWindow, AnObjectLeavingTheAreaFreesItsItemWhichComesBackTriggeredOnTheNextScan)
{
	LoadItems(5, 5, {MapItem(Col(1), 100, kMarkerType), MapItem(Col(3), 100, kMarkerType)});
	AddItemsInCellRange(0, 4, 0, 4);
	ASSERT_EQ(CountNodes(), 2);
	ObjNode* first = NodeOf(&Item(0));
	ASSERT_NE(first, nullptr);

	// A trigger marks the first item; then the window moves on and both objects fall outside the area.
	Item(0).flags |= ITEM_FLAGS_TRIGGERED;
	gItemActiveArea = {2000, 4000, 0, 4000};   // x of item 0 is 1000, item 1 is 2600
	MoveAllObjects();
	EXPECT_EQ(CountNodes(), 1);
	EXPECT_EQ(Item(0).flags, ITEM_FLAGS_TRIGGERED);   // in-use cleared, triggered kept
	EXPECT_EQ(Item(1).flags, ITEM_FLAGS_INUSE);

	// Scanning again before the strip returns to it is harmless for the present item, and the freed
	// item is made again in its triggered state.
	offers.clear();
	AddItemsInCellRange(0, 4, 0, 4);
	EXPECT_EQ(OfferedIndices(), (std::vector<int>{0}));
	ASSERT_EQ(offers.size(), 1u);
	EXPECT_EQ(offers[0].flags, ITEM_FLAGS_TRIGGERED);
	ObjNode* again = NodeOf(&Item(0));
	ASSERT_NE(again, nullptr);
	EXPECT_EQ(again->State, 1);
	EXPECT_EQ(Item(0).flags, ITEM_FLAGS_TRIGGERED | ITEM_FLAGS_INUSE);
}

TEST_F(ItemWindow, AnObjectThatLetsGoOfItsItemMakesItDisappearForTheLevel)
{
	LoadItems(3, 3, {MapItem(Col(1), 100, kMarkerType)});
	AddItemsInCellRange(0, 2, 0, 2);
	ObjNode* node = NodeOf(&Item(0));
	ASSERT_NE(node, nullptr);
	node->MapItem = nullptr;   // e.g. a collected pickup
	DeleteObject(node);
	AddItemsInCellRange(0, 2, 0, 2);
	EXPECT_EQ(offers.size(), 1u);
	EXPECT_EQ(CountNodes(), 0);
}

TEST_F(ItemWindow, ItemsChannelReportsEachObjectMadeAndRemoved)
{
	setenv("VERDIL_TRACE", "items", 1);
	Trace_ReloadFromEnvironment();
	LoadItems(3, 3, {MapItem(Col(1), 100, kMarkerType), MapItem(Col(1), 120, 8)});

	testing::internal::CaptureStdout();
	AddItemsInCellRange(0, 2, 0, 2);
	DeleteObject(NodeOf(&Item(0)));
	const std::string out = testing::internal::GetCapturedStdout();
	unsetenv("VERDIL_TRACE");
	Trace_ReloadFromEnvironment();

	EXPECT_EQ(out, "ITEM add 5 200 100\nITEM remove 5 200 100\n");
}

}  // namespace
