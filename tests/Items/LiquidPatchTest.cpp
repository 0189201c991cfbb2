// Liquid patches with the generated textures in a real window: which kinds each level kind allows (and the
// fatal texts for the others), where a patch stands and what it collides as, the limits, the meshes of the
// three draw routines, the texture scroll, valve water rising and the surface query.
#include "Items/Liquids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "Items/Items.h"
#include "Objects/Collision.h"
#include "Objects/ObjectNodes.h"
#include "QD3D/FatalAlertExpect.h"
#include "QD3D/TriMesh.h"
#include "QD3D/View.h"
#include "System/GameFlow.h"
#include "System/StartUp.h"
#include "Terrain/ItemDispatch.h"
#include "Terrain/SuperTileTestKit.h"
#include "Terrain/TerrainItems.h"
#include "Toolbox/HostFiles.h"
#include "Toolbox/ToolboxLayer.h"
#include "support/GLTestWindow.h"

namespace {

// Fixed frame step of 1/30 s; the scroll and rise numbers below depend on it: 30 animation updates
// make one second, and a rise of 30 per second moves 1 unit per frame.
constexpr float kDt = 1.0f / 30;

// The one node the scene callback draws; Draw sets it just before each scene.
ObjNode* gDrawTarget = nullptr;

// Scene callback that runs only the target node's own draw routine, so the mesh a test reads
// afterwards was filled by that routine alone.
void DrawTargetOnly(ViewSetup*)
{
	gDrawTarget->DrawFunc(gDrawTarget);
}

class LiquidTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// Liquid setup loads its textures into GL and the tests draw scenes, so without a window
		// the test is skipped and view and savedPresent stay null.
		if (!GLTestWindow::Acquire())
			GTEST_SKIP() << "no GL window";
		Mirel::InitToolboxLayer();
		// Points the data folder at the build's Data/Images directory before any liquid is set up.
		gDataFolderSpec = Mirel::ToFSSpec(std::filesystem::path(VERDIL_BUILD_DIR) / "Data" / "Images");
		DeleteAllObjNodes();
		InitObjectList();
		InstallTerrainItemHooks();
		// Presenting is swapped for a no-op while scenes are drawn; TearDown puts the saved one
		// back.
		savedPresent = gPresentFrame;
		gPresentFrame = [] {};
		ViewDef def;
		QD3D_DefaultViewDef(&def);
		QD3D_SetupWindow(&def, &view);

		// Step and rate are set together so that each MoveAllObjects and UpdateLiquidAnimation
		// call advances exactly one 1/30 s frame.
		gFrameStep = kDt;
		gFrameRate = 1 / kDt;
		// A wide item area keeps every patch made here from being removed as out of range; the
		// mesh-return test narrows it on purpose.
		gItemActiveArea = {-1000, 100000, -1000, 100000};
		// All valves start shut, so valve water starts low until a test opens one.
		std::fill_n(gValveOpened, 255, 0);
		UseLevelKind(LEVEL_KIND_LAWN);
	}

	void TearDown() override
	{
		// Runs even when SetUp skipped; the null checks below keep a skipped run from disposing a
		// view or restoring a present hook that was never set.
		DeleteAllObjNodes();
		DisposeLiquids();
		if (view)
			QD3D_DisposeWindowSetup(&view);
		if (savedPresent)
			gPresentFrame = savedPresent;
		gLevelKind = LEVEL_KIND_LAWN;
		std::fill_n(gValveOpened, 255, 0);
	}

	void UseLevelKind(int kind)
	{
		// The level kind must be set before InitLiquids, which decides from it which liquid
		// textures to load.
		gLevelKind = int16_t(kind);
		InitLiquids();
	}

	// A map item of `type` at world (x, z) with the given parms; kept alive by the fixture.
	TerrainItemEntry* Item(int type, int x, int z, uint8_t p0 = 0, uint8_t p1 = 0, uint8_t p2 = 0, uint8_t p3 = 0)
	{
		// Each call takes the next of the 40 slots, so a test may make at most 40 items; the slots
		// outlive the objects, which keep MapItem pointers to them.
		TerrainItemEntry& item = items[numItems++];
		item = {};
		// Coordinates are stored divided by ITEM_COORD_SCALE, and Add multiplies them back, so
		// world positions are truncated to a multiple of the scale.
		item.x = uint16_t(x / ITEM_COORD_SCALE);
		item.y = uint16_t(z / ITEM_COORD_SCALE);
		item.type = uint16_t(type);
		item.parm[0] = p0;
		item.parm[1] = p1;
		item.parm[2] = p2;
		item.parm[3] = p3;
		return &item;
	}

	// Runs the item's routine from the dispatch table; returns the object it made.
	ObjNode* Add(TerrainItemEntry* item)
	{
		// Compares the last live liquid before and after the routine: a changed result is the new
		// patch, while a rejected or fatal item leaves it unchanged and yields null.
		ObjNode* before = LastLiquid();
		// Dispatches by item type through the add-routine table, passing world coordinates rebuilt
		// from the stored ones.
		const bool made = gTerrainItemAddRoutines[item->type](item, item->x * ITEM_COORD_SCALE, item->y * ITEM_COORD_SCALE);
		EXPECT_TRUE(made);
		ObjNode* after = LastLiquid();
		return after != before ? after : nullptr;
	}

	static ObjNode* LastLiquid()
	{
		ObjNode* found = nullptr;
		// Walks the whole list and keeps the last match, skipping nodes already marked deleted.
		for (ObjNode* n = gFirstNodePtr; n; n = n->Next)
			if (n->CollisionType != OBJNODE_DELETED_MARKER && (n->CollisionType & COLLTYPE_LIQUID))
				found = n;
		return found;
	}

	void Draw(ObjNode* node)
	{
		gDrawTarget = node;
		// The draw routines fill a patch's mesh, so tests call Draw before reading points, UVs or
		// triangles.
		QD3D_DrawScene(view, DrawTargetOnly);
	}

	// PatchMeshID indexes the shared mesh list; a patch leaving the area gives its slot back for
	// reuse.
	static TriMeshData* MeshOf(ObjNode* node) { return gLiquidMeshList[node->PatchMeshID]; }

	// A 20 × 20 tile playfield supplies the floor heights that patch heights are built from.
	TestPlayfield map{20, 20};
	TerrainItemEntry items[40];
	int numItems = 0;
	ViewSetup* view = nullptr;
	void (*savedPresent)() = nullptr;
};

// Item types of the four liquid kinds in the add-routine table.
constexpr int kWaterItem = 14;
constexpr int kHoneyItem = 27;
constexpr int kSlimeItem = 55;
constexpr int kLavaItem = 56;

TEST_F(LiquidTest, EachLevelKindLoadsTheTexturesOfTheKindsItAllows)
{
	const struct
	{
		int levelKind;
		bool kinds[NUM_LIQUID_KINDS];
	} cases[] = {
		{LEVEL_KIND_LAWN, {true, false, false, false}},
		{LEVEL_KIND_POND, {true, false, false, false}},
		{LEVEL_KIND_FOREST, {true, false, false, false}},
		{LEVEL_KIND_HIVE, {false, true, false, false}},
		{LEVEL_KIND_NIGHT, {false, false, true, false}},
		{LEVEL_KIND_ANTHILL, {true, false, true, true}},
	};
	// Each row lists the kinds a level kind allows, for example the ant hill takes water, slime
	// and lava but not honey. A nonzero texture name means the kind was loaded, and DisposeLiquids
	// must zero all of them.
	for (const auto& c : cases) {
		SCOPED_TRACE(testing::Message() << "level kind " << c.levelKind);
		UseLevelKind(c.levelKind);
		for (int kind = 0; kind < NUM_LIQUID_KINDS; kind++) {
			EXPECT_EQ(gLiquidTextureNames[kind] != 0, c.kinds[kind]) << "kind " << kind;
			if (c.kinds[kind]) {
				EXPECT_TRUE(glIsTexture(gLiquidTextureNames[kind]));
			}
		}
	}
	DisposeLiquids();
	for (GLuint name : gLiquidTextureNames)
		EXPECT_EQ(name, 0u);
}

TEST_F(LiquidTest, ALiquidOffItsLevelKindIsFatal)
{
	// On the lawn only water is allowed, so honey, slime and lava each hit the fatal text; on the
	// hive water itself is refused. No rejected patch may keep a mesh, so the count stays 0.
	UseLevelKind(LEVEL_KIND_LAWN);
	for (int type : {kHoneyItem, kSlimeItem, kLavaItem}) {
		TerrainItemEntry* item = Item(type, 800, 800);
		EXPECT_TRUE(FatalAssertion([&] { Add(item); }, "this kind of liquid is not activated on this level"))
			<< "item " << type;
	}
	UseLevelKind(LEVEL_KIND_HIVE);
	TerrainItemEntry* water = Item(kWaterItem, 800, 800);
	EXPECT_TRUE(FatalAssertion([&] { Add(water); }, "water not activated on this level"));
	EXPECT_EQ(gNumActiveLiquidMeshes, 0);
}

TEST_F(LiquidTest, PatchesSnapToTheTileMiddleWithTheirKindsHeightsAndVolumes)
{
	map.SetHeights(0, [](int, int) { return -300.0f; });
	UseLevelKind(LEVEL_KIND_ANTHILL);
	// Worked heights over a floor of −300. Water with parm[2] 0 takes 3 steps × 4, giving −288;
	// with 50 it gives −300 + 200 = −100. Slime with parm[2] 0 takes 4 steps × 10, giving −260;
	// with 7 it gives −230. Table rows give 950, −200 and 0.
	const struct
	{
		int type;
		uint8_t parm[4];
		float y;
		float surfaceOffset;
		uint32_t collision;
		uint32_t status;
		ObjNodeDrawCall draw;
	} cases[] = {
		// Water: floor + parm[2] × 4 (3 steps when 0); always tessellated on the ant hill.
		{kWaterItem, {0, 0, 0, 0}, -288, 75, COLLTYPE_LIQUID | COLLTYPE_CAMERABLOCK,
			STATUS_BIT_NOZWRITE | 0x8000 | STATUS_BIT_UNLIT, DrawWaterPatchTesselated},
		{kWaterItem, {2, 6, 50, 0}, -100, 75, COLLTYPE_LIQUID | COLLTYPE_CAMERABLOCK,
			STATUS_BIT_NOZWRITE | 0x8000 | STATUS_BIT_UNLIT, DrawWaterPatchTesselated},
		// Water heights by parm[2] with parm[3] bit 2.
		{kWaterItem, {0, 0, 1, 4}, 950, 75, COLLTYPE_LIQUID | COLLTYPE_CAMERABLOCK,
			STATUS_BIT_NOZWRITE | 0x8000 | STATUS_BIT_UNLIT, DrawWaterPatchTesselated},
		// Kinds 2, 3: floor + parm[2] × 10 (4 steps when 0), or the fixed table with parm[3] bit 0.
		{kSlimeItem, {0, 0, 0, 0}, -260, 60, COLLTYPE_LIQUID | COLLTYPE_CAMERABLOCK | COLLTYPE_SHADOWREST,
			STATUS_BIT_UNLIT, DrawLiquidPatch},
		{kSlimeItem, {3, 0, 7, 0}, -230, 60, COLLTYPE_LIQUID | COLLTYPE_CAMERABLOCK | COLLTYPE_SHADOWREST,
			STATUS_BIT_UNLIT, DrawLiquidPatch},
		{kSlimeItem, {0, 0, 1, 1}, -200, 60, COLLTYPE_LIQUID | COLLTYPE_CAMERABLOCK | COLLTYPE_SHADOWREST,
			STATUS_BIT_UNLIT, DrawLiquidPatch},
		{kLavaItem, {0, 0, 4, 1}, 0, 60, COLLTYPE_LIQUID | COLLTYPE_CAMERABLOCK | COLLTYPE_SHADOWREST,
			STATUS_BIT_UNLIT, DrawLiquidPatch},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(testing::Message() << "item " << c.type << " parms " << int(c.parm[0]) << " "
			<< int(c.parm[1]) << " " << int(c.parm[2]) << " " << int(c.parm[3]));
		ObjNode* node = Add(Item(c.type, 1234, 2345, c.parm[0], c.parm[1], c.parm[2], c.parm[3]));
		ASSERT_NE(node, nullptr);
		// A zero width or depth parm means 4 tiles.
		const int width = c.parm[0] ? c.parm[0] : 4, depth = c.parm[1] ? c.parm[1] : 4;
		EXPECT_EQ(node->Position.x, 1200);   // 1234 ÷ 160 × 160 + 80
		EXPECT_EQ(node->Position.z, 2320);
		EXPECT_FLOAT_EQ(node->Position.y, c.y);
		EXPECT_EQ(node->IntVars[LIQUID_VAR_WIDTH], width);
		EXPECT_EQ(node->IntVars[LIQUID_VAR_DEPTH], depth);
		EXPECT_EQ(node->CollisionType, c.collision);
		EXPECT_EQ(node->CollisionSides, SIDE_TOUCH);
		EXPECT_EQ(node->SortKey, LIQUID_SORT_KEY);
		EXPECT_EQ(node->StatusBits & ~STATUS_BIT_CULLED, c.status);
		EXPECT_EQ(node->DrawFunc, c.draw);
		// Cull radius is the mean side in tiles times 160, for example (4 + 4) / 2 × 160 = 640.
		EXPECT_EQ(node->CullSphere[3], (width + depth) / 2.0f * 160);
		const CollisionBox& b = node->CollisionBoxes[0];
		// The collision box top lies a kind-specific offset under the patch's position (75 for
		// water, 60 for the others), its bottom 2000 below, and its sides half a tile (80) per
		// tile either side of the centre.
		EXPECT_FLOAT_EQ(b.top, c.y - c.surfaceOffset);
		EXPECT_FLOAT_EQ(b.bottom, c.y - 2000);
		EXPECT_FLOAT_EQ(b.left, 1200 - width * 80.0f);
		EXPECT_FLOAT_EQ(b.right, 1200 + width * 80.0f);
		EXPECT_FLOAT_EQ(b.back, 2320 - depth * 80.0f);
		EXPECT_FLOAT_EQ(b.front, 2320 + depth * 80.0f);
		EXPECT_EQ(node->MapItem, &items[numItems - 1]);
		// Every case starts from an empty object list and fresh liquid setup.
		DeleteAllObjNodes();
		InitLiquids();
	}
}

TEST_F(LiquidTest, WaterLooksDependOnTheLevelKind)
{
	const struct
	{
		int levelKind;
		uint8_t parm3;
		float y;
		bool tessellated;
		float opacity;
	} cases[] = {
		{LEVEL_KIND_POND, 0, 0, true, 0.6f},
		{LEVEL_KIND_LAWN, 0, 12, false, 0.5f},
		{LEVEL_KIND_LAWN, 1, 12, true, 0.5f},
		{LEVEL_KIND_FOREST, 0, 12, false, 0.5f},
	};
	// The map floor is 0 here, so lawn and forest water sits at 0 + 3 × 4 = 12 while pond water
	// sits at 0. Lawn water is tessellated only with parm[3] bit 0, and pond water is always
	// tessellated and more opaque.
	for (const auto& c : cases) {
		SCOPED_TRACE(testing::Message() << "level kind " << c.levelKind << " parm[3] " << int(c.parm3));
		UseLevelKind(c.levelKind);
		ObjNode* node = Add(Item(kWaterItem, 800, 800, 0, 0, 0, c.parm3));
		ASSERT_NE(node, nullptr);
		EXPECT_FLOAT_EQ(node->Position.y, c.y);
		EXPECT_EQ(node->EventFlags[LIQUID_FLAG_TESSELLATED] != 0, c.tessellated);
		EXPECT_EQ(node->DrawFunc, c.tessellated ? DrawWaterPatchTesselated : DrawWaterPatchFlat);
		const TriMeshData* mesh = MeshOf(node);
		EXPECT_FLOAT_EQ(mesh->diffuseColor[3], c.opacity);
		EXPECT_EQ(mesh->textureMode, kTextureModeBlended);
		EXPECT_EQ(mesh->glTextureName, gLiquidTextureNames[LIQUID_WATER]);
		DeleteAllObjNodes();
	}
}

TEST_F(LiquidTest, SizeAndHeightLimitsAreFatal)
{
	UseLevelKind(LEVEL_KIND_ANTHILL);
	// Width or depth 21 exceeds the limit. parm[2] 6 is rejected both as a fixed-table index (bit
	// 0) and as a valve number (bit 1).
	EXPECT_TRUE(FatalAssertion([&] { Add(Item(kSlimeItem, 800, 800, 21, 2)); }, "width <= MAX_LIQUID_SIZE"));
	EXPECT_TRUE(FatalAssertion([&] { Add(Item(kWaterItem, 800, 800, 2, 21)); }, "depth <= MAX_LIQUID_SIZE"));
	EXPECT_TRUE(FatalAssertion([&] { Add(Item(kLavaItem, 800, 800, 2, 2, 6, 1)); }, "itemPtr->parm[2] < 6"));
	EXPECT_TRUE(FatalAssertion([&] { Add(Item(kWaterItem, 800, 800, 2, 2, 6, 2)); }, "itemPtr->parm[2] < 6"));
	// A 20 × 20 patch is the largest allowed and its drawn mesh fills the full point and triangle
	// capacity.
	ObjNode* widest = Add(Item(kSlimeItem, 1600, 1600, 20, 20));
	ASSERT_NE(widest, nullptr);
	Draw(widest);
	EXPECT_EQ(MeshOf(widest)->numPoints, LIQUID_MESH_POINTS);
	EXPECT_EQ(MeshOf(widest)->numTriangles, LIQUID_MESH_TRIANGLES);
}

TEST_F(LiquidTest, ThirtyThreePatchesAreFatalAndAPatchLeavingTheAreaReturnsItsMesh)
{
	UseLevelKind(LEVEL_KIND_NIGHT);
	ObjNode* patches[MAX_LIQUID_MESHES];
	// The patches are one-tile slime laid on an 8-column grid 160 apart, filling every mesh slot.
	for (int i = 0; i < MAX_LIQUID_MESHES; i++)
		patches[i] = Add(Item(kSlimeItem, 160 * (i % 8), 160 * (i / 8), 1, 1));
	EXPECT_EQ(gNumActiveLiquidMeshes, MAX_LIQUID_MESHES);
	TerrainItemEntry* extra = Item(kSlimeItem, 3000, 3000, 1, 1);
	EXPECT_TRUE(FatalAssertion([&] { Add(extra); }, "gNumActiveLiquidMeshes < MAX_LIQUID_MESHES"));
	EXPECT_EQ(gNumActiveLiquidMeshes, MAX_LIQUID_MESHES);
	// The 33rd patch is refused before any object is made, so the last liquid and the mesh count
	// are unchanged.
	EXPECT_EQ(LastLiquid(), patches[MAX_LIQUID_MESHES - 1]);   // no half-made patch is left behind

	// Patch 5 scrolls out of the item area: its mesh goes back and the next patch takes it.
	const int freed = patches[5]->PatchMeshID;
	TerrainItemEntry* leaving = patches[5]->MapItem;
	leaving->flags |= ITEM_FLAGS_INUSE;   // as the item window marks it
	// The narrowed area still holds the other patches, so only the moved one leaves it when
	// objects move.
	gItemActiveArea = {-1000, 10000, -1000, 10000};
	patches[5]->Position.x = 20000;
	MoveAllObjects();
	EXPECT_EQ(gNumActiveLiquidMeshes, MAX_LIQUID_MESHES - 1);
	EXPECT_EQ(leaving->flags & ITEM_FLAGS_INUSE, 0);
	EXPECT_EQ(patches[5]->CollisionType, OBJNODE_DELETED_MARKER);
	// The freed mesh slot is the one the next patch receives.
	ObjNode* next = Add(extra);
	ASSERT_NE(next, nullptr);
	EXPECT_EQ(next->PatchMeshID, freed);
	EXPECT_EQ(gNumActiveLiquidMeshes, MAX_LIQUID_MESHES);
}

TEST_F(LiquidTest, AKindPatchMeshHasAWobblingInteriorAndScrolledUVs)
{
	UseLevelKind(LEVEL_KIND_NIGHT);
	// 800 snaps to tile 5, centre 5 × 160 + 80 = 880, and y is 0 + 5 × 10 = 50.
	ObjNode* node = Add(Item(kSlimeItem, 800, 800, 2, 2, 5, 0));   // centre (880, 50, 880)
	ASSERT_NE(node, nullptr);
	for (int frame = 0; frame < 30; frame++)
		UpdateLiquidAnimation();
	const LiquidScroll scroll = gLiquidScroll[LIQUID_SLIME];
	// 30 updates make one second, so slime scrolls 0.09 in u and 0.1 in v per second.
	EXPECT_NEAR(scroll.u, 0.09f, 1e-5f);
	EXPECT_NEAR(scroll.v, 0.1f, 1e-5f);
	Draw(node);

	const TriMeshData* mesh = MeshOf(node);
	// A 2 × 2 patch gives a 3 × 3 grid of points spaced 160 apart from 880 − 160 = 720. Only the
	// interior point wobbles, by 40 × sin and cos of x·z; u grows 0.4 per column and v falls 0.4
	// per row from scroll.v + 1.
	ASSERT_EQ(mesh->numPoints, 9);
	ASSERT_EQ(mesh->numTriangles, 8);
	EXPECT_EQ(mesh->textureMode, kTextureModeOpaque);
	EXPECT_EQ(mesh->glTextureName, gLiquidTextureNames[LIQUID_SLIME]);
	EXPECT_EQ(mesh->diffuseColor[3], 1.0f);
	for (int i = 0; i < 3; i++)
		for (int k = 0; k < 3; k++) {
			SCOPED_TRACE(testing::Message() << "row " << i << " column " << k);
			const int p = 3 * i + k;
			float x = 720 + 160.0f * k, y = 50, z = 720 + 160.0f * i;
			if (i == 1 && k == 1) {
				const float xz = x * z;
				x += 40 * std::sin(xz);
				z += 40 * std::cos(-xz);
			}
			EXPECT_FLOAT_EQ(mesh->points[p].x, x);
			EXPECT_FLOAT_EQ(mesh->points[p].y, y);
			EXPECT_FLOAT_EQ(mesh->points[p].z, z);
			EXPECT_FLOAT_EQ(mesh->vertexUVs[2 * p], scroll.u + 0.4f * k);
			EXPECT_FLOAT_EQ(mesh->vertexUVs[2 * p + 1], scroll.v + 1 - 0.4f * i);
		}
	// Each quad is split along the diagonal from its first corner to the point one row down and
	// one column right.
	const uint32_t wanted[8][3] = {{0, 3, 4}, {0, 4, 1}, {1, 4, 5}, {1, 5, 2}, {3, 6, 7}, {3, 7, 4}, {4, 7, 8},
		{4, 8, 5}};
	for (int t = 0; t < 8; t++)
		for (int j = 0; j < 3; j++)
			EXPECT_EQ(mesh->triangles[3 * t + j], wanted[t][j]) << "triangle " << t;

	// Honey also lifts its interior.
	UseLevelKind(LEVEL_KIND_HIVE);
	ObjNode* honey = Add(Item(kHoneyItem, 800, 800, 2, 2, 5, 0));
	Draw(honey);
	// Honey also raises its interior point by 10 × sin(x·z), using the centre coordinates 880 ×
	// 880.
	const float xz = 880.0f * 880.0f;
	EXPECT_FLOAT_EQ(MeshOf(honey)->points[4].y, 50 + 10 * std::sin(xz));
	EXPECT_FLOAT_EQ(MeshOf(honey)->points[4].x, 880 + 40 * std::sin(xz));
}

TEST_F(LiquidTest, TessellatedWaterUsesEveryOtherTileAndRejectsOddSizesWhenDrawn)
{
	UseLevelKind(LEVEL_KIND_POND);
	ObjNode* even = Add(Item(kWaterItem, 800, 800, 4, 6));
	Draw(even);
	const TriMeshData* mesh = MeshOf(even);
	// Tessellated water uses every other tile line: a 4 × 6 patch gives (4/2 + 1) × (6/2 + 1) = 12
	// points spaced 320, and 2 × 3 quads of 2 triangles each. The corner lies half the width (320)
	// and half the depth (480) from the centre.
	ASSERT_EQ(mesh->numPoints, 3 * 4);
	EXPECT_EQ(mesh->numTriangles, 2 * 2 * 3);
	EXPECT_FLOAT_EQ(mesh->points[1].x - mesh->points[0].x, 320);
	EXPECT_FLOAT_EQ(mesh->points[3].z - mesh->points[0].z, 320);
	EXPECT_FLOAT_EQ(mesh->points[0].x, 880 - 320);
	EXPECT_FLOAT_EQ(mesh->points[0].z, 880 - 480);
	EXPECT_FLOAT_EQ(mesh->vertexUVs[1], gWaterScrollA.v + 1);

	ObjNode* odd = Add(Item(kWaterItem, 1600, 1600, 5, 4));   // made without complaint...
	ASSERT_NE(odd, nullptr);
	::testing::internal::CaptureStdout();
	// The odd size is caught only by the draw routine, which prints its message and throws
	// QuitRequest; stdout is captured to find the text.
	bool quit = false;
	try {
		odd->DrawFunc(odd);                                    // ...fatal when it is drawn
	} catch (const QuitRequest&) {
		quit = true;
	}
	const std::string out = ::testing::internal::GetCapturedStdout();
	EXPECT_TRUE(quit);
	EXPECT_NE(out.find("DrawWaterPatchTesselated: water patches cannot be odd sizes! Must be even numbers."),
		std::string::npos) << out;
}

TEST_F(LiquidTest, FlatWaterIsTwoScrollingLayers)
{
	UseLevelKind(LEVEL_KIND_LAWN);
	ObjNode* node = Add(Item(kWaterItem, 800, 800, 6, 4));
	for (int frame = 0; frame < 60; frame++)
		UpdateLiquidAnimation();
	// After 60 frames (2 s), layer A has moved (0.05, 0.1) per second and layer B (−0.12, −0.07)
	// per second.
	EXPECT_NEAR(gWaterScrollA.u, 0.1f, 1e-5f);
	EXPECT_NEAR(gWaterScrollA.v, 0.2f, 1e-5f);
	EXPECT_NEAR(gWaterScrollB.u, -0.24f, 1e-5f);
	EXPECT_NEAR(gWaterScrollB.v, -0.14f, 1e-5f);
	Draw(node);
	const TriMeshData* mesh = MeshOf(node);
	// Flat water is two stacked quads of 4 points each, one per scroll layer, both at height 12.
	ASSERT_EQ(mesh->numPoints, 8);
	ASSERT_EQ(mesh->numTriangles, 4);
	for (int q = 0; q < 2; q++) {
		const LiquidScroll& s = q == 0 ? gWaterScrollA : gWaterScrollB;
		const float uExtent = q == 0 ? 4 / 2 : 4 / 3, vExtent = q == 0 ? 6 / 2 : 6 / 3;
		const float* uv = mesh->vertexUVs + 8 * q;
		EXPECT_FLOAT_EQ(uv[0], s.u);
		EXPECT_FLOAT_EQ(uv[1], s.v);
		EXPECT_FLOAT_EQ(uv[4], s.u + uExtent);
		EXPECT_FLOAT_EQ(uv[5], s.v + vExtent);
		for (int k = 0; k < 4; k++)
			EXPECT_FLOAT_EQ(mesh->points[4 * q + k].y, 12);
	}
	// Bounds follow the 6 × 4 patch: x reaches 880 − 6 × 80 and z reaches 880 + 4 × 80.
	EXPECT_FLOAT_EQ(mesh->bounds.min.x, 880 - 480);
	EXPECT_FLOAT_EQ(mesh->bounds.max.z, 880 + 320);
}

TEST_F(LiquidTest, ValveWaterRisesTwoHundredAtThirtyPerSecondOnceItsValveOpens)
{
	UseLevelKind(LEVEL_KIND_ANTHILL);
	// parm[3] bit 1 ties the water to valve parm[2] = 4; it starts at −370 and rises 200 to −170.
	ObjNode* node = Add(Item(kWaterItem, 800, 800, 2, 2, 4, 2));
	ASSERT_NE(node, nullptr);
	EXPECT_FLOAT_EQ(node->Position.y, -370);
	EXPECT_FALSE(node->EventFlags[LIQUID_FLAG_RISEN]);
	for (int frame = 0; frame < 10; frame++)
		MoveAllObjects();
	EXPECT_FLOAT_EQ(node->Position.y, -370);   // shut valve: stays

	gValveOpened[4] = 1;
	int frames = 0;
	while (!node->EventFlags[LIQUID_FLAG_RISEN] && frames < 1000) {
		MoveAllObjects();
		frames++;
		if (frames == 100) {
			EXPECT_NEAR(node->Position.y, -370 + 100, 0.01f);
		}
	}
	// At 30 per second with 1/30 s frames it rises 1 per frame, so it stops after 200 frames and
	// the box top follows at −170 − 75.
	EXPECT_EQ(frames, 200);                      // 200 at 30 per second = 6.67 s of 1/30-s frames
	EXPECT_FLOAT_EQ(node->Position.y, -170);
	EXPECT_FLOAT_EQ(node->CollisionBoxes[0].top, -170 - 75);
	MoveAllObjects();
	EXPECT_FLOAT_EQ(node->Position.y, -170);

	// Made after its valve opened: already risen.
	ObjNode* late = Add(Item(kWaterItem, 1600, 1600, 2, 2, 4, 2));
	EXPECT_FLOAT_EQ(late->Position.y, -170);
	EXPECT_TRUE(late->EventFlags[LIQUID_FLAG_RISEN]);

	// Water not tied to a valve never rises, whatever its parm[2] says.
	gValveOpened[1] = 1;
	// With bit 2 rather than bit 1, parm[2] is a table index, so the open valve 1 has no effect
	// and the height stays 950.
	ObjNode* plain = Add(Item(kWaterItem, 2400, 2400, 2, 2, 1, 4));
	EXPECT_FLOAT_EQ(plain->Position.y, 950);
	for (int frame = 0; frame < 10; frame++)
		MoveAllObjects();
	EXPECT_FLOAT_EQ(plain->Position.y, 950);
}

TEST_F(LiquidTest, GetLiquidHeightGivesTheVisibleSurfaceOfTheFirstPatchOverThePoint)
{
	UseLevelKind(LEVEL_KIND_ANTHILL);
	float y = 12345;
	// With no patches the query reports no liquid.
	EXPECT_FALSE(GetLiquidHeight(880, 880, &y));
	Add(Item(kWaterItem, 800, 800, 2, 2, 0, 4));                 // water at 900 over x, z 720 … 1040
	Add(Item(kLavaItem, 800, 800, 4, 4, 2, 1));                  // lava at −230 over 560 … 1200
	// Both patches cover (880, 880); the water added first answers. (1150, 600) lies only over the
	// lava, edges count as inside, and x 1201 is past the lava's right edge at 1200.
	ASSERT_TRUE(GetLiquidHeight(880, 880, &y));
	EXPECT_FLOAT_EQ(y, 900);
	ASSERT_TRUE(GetLiquidHeight(1150, 600, &y));
	EXPECT_FLOAT_EQ(y, -230);
	EXPECT_TRUE(GetLiquidHeight(1040, 1040, &y));                // edges are inside
	EXPECT_FALSE(GetLiquidHeight(1201, 880, &y));
}

} // namespace
