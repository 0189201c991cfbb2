// The object list: order, creation, deletion with deferred release, the move pass, culling and fading.
#include "Objects/ObjectNodes.h"
#include "QD3D/FatalAlertExpect.h"
#include "QD3D/Renderer.h"
#include "QD3D/View.h"
#include "System/GameFlow.h"
#include "Toolbox/Memory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// LogMove appends "SortKey:IntVars[0]" for each node it is called on, so the vector records which
// nodes moved and in what order; SetUp clears it before every test.
std::vector<std::string> gMoveLog;

class ObjectList : public ::testing::Test
{
protected:
	// Each test starts from an empty, freshly initialised list, an empty move log and a zero fade
	// start, so a value set by one test does not carry into the next.
	void SetUp() override
	{
		DeleteAllObjNodes();
		InitObjectList();
		gMoveLog.clear();
		gDistanceFadeStart = 0;
	}
	// ObjectDraw's SetUp sets gFrameStarted, so clearing it here and emptying the render queue
	// leaves nothing queued for the next test.
	void TearDown() override
	{
		DeleteAllObjNodes();
		Render_ClearQueue();
		gFrameStarted = false;
	}

	// The slot becomes the node's SortKey, the key the list is ordered by, as ListKeys reads back;
	// the move call and flags pass straight through to MakeNewObject.
	static ObjNode* Make(uint16_t slot, ObjNodeMoveCall move = nullptr, uint32_t flags = 0)
	{
		NewObjectParams def{};
		def.Category = EVENT_GENRE;
		def.Slot = slot;
		def.Scale = 1;
		def.MoveCall = move;
		def.Flags = flags;
		return MakeNewObject(&def);
	}

	// Walks Next pointers from gFirstNodePtr, so only linked nodes appear; unlinked or deleted
	// ones are left out.
	static std::vector<uint16_t> ListKeys()
	{
		std::vector<uint16_t> keys;
		for (ObjNode* n = gFirstNodePtr; n; n = n->Next)
			keys.push_back(n->SortKey);
		return keys;
	}
};

void LogMove(ObjNode* node)
{
	gMoveLog.push_back(std::to_string(node->SortKey) + ":" + std::to_string(node->IntVars[0]));
}

// Keys 200, 100, 200, 50 are made in that order; moving gives 50, 100, then both 200s with IntVars
// 1 before 3, so equal keys keep their creation order.
TEST_F(ObjectList, NodesMoveInSortKeyOrderAndEqualKeysInCreationOrder)
{
	Make(200, LogMove)->IntVars[0] = 1;
	Make(100, LogMove)->IntVars[0] = 2;
	Make(200, LogMove)->IntVars[0] = 3;
	Make(50, LogMove)->IntVars[0] = 4;
	MoveAllObjects();
	EXPECT_EQ(gMoveLog, (std::vector<std::string>{"50:4", "100:2", "200:1", "200:3"}));
	EXPECT_EQ(gNumObjNodes, 4);

	// The list is doubly linked both ways.
	ObjNode* last = gFirstNodePtr;
	while (last->Next)
		last = last->Next;
	std::vector<uint16_t> backwards;
	for (ObjNode* n = last; n; n = n->Previous)
		backwards.push_back(n->SortKey);
	EXPECT_EQ(backwards, (std::vector<uint16_t>{200, 200, 100, 50}));
}

// Deletes the chained node from inside this node's own move call, then clears the pointer so it is
// not used again.
void DeleteMyChainedNode(ObjNode* node)
{
	LogMove(node);
	DeleteObject(node->ChainedNode);
	node->ChainedNode = nullptr;
}

TEST_F(ObjectList, DeletingTheNextNodeInsideTheMovePassIsSafe)
{
	ObjNode* a = Make(10, DeleteMyChainedNode);
	ObjNode* b = Make(20, LogMove);
	b->IntVars[0] = 7;
	Make(30, LogMove)->IntVars[0] = 8;
	a->ChainedNode = b;
	// Node 10 deletes node 20 during the pass: "20:7" never appears, yet the pass still reaches
	// 30, so the walk continues past a node unlinked mid-pass.
	MoveAllObjects();
	EXPECT_EQ(gMoveLog, (std::vector<std::string>{"10:0", "30:8"}));
	EXPECT_EQ(ListKeys(), (std::vector<uint16_t>{10, 30}));
}

TEST_F(ObjectList, DeletedMemoryStaysReadableUntilTheNextMovePassEnds)
{
	ObjNode* node = Make(10);
	ASSERT_TRUE(IsPooledObjNode(node));
	DeleteObject(node);
	// The deleted marker and unlink bit stay readable because the memory is held, not released,
	// and this is what lets a second delete be detected below.
	EXPECT_EQ(node->CollisionType, OBJNODE_DELETED_MARKER);
	EXPECT_TRUE(node->StatusBits & STATUS_BIT_UNLINKED);
	EXPECT_EQ(gFirstNodePtr, nullptr);
	EXPECT_EQ(gNumObjNodes, 1);   // memory not yet released

	MoveAllObjects();   // end of this frame's pass: still held
	EXPECT_EQ(gNumObjNodes, 1);
	EXPECT_TRUE(FatalAssertion([&] { DeleteObject(node); },
	                           "Attempted to Double Delete an Object.  Object was already deleted!"));

	// Release takes two passes after the delete: the one in the same frame keeps the node, the
	// following one frees it.
	MoveAllObjects();   // end of the next frame's pass: released
	EXPECT_EQ(gNumObjNodes, 0);
}

TEST_F(ObjectList, DeletingANodeDeletesItsChainAndShadow)
{
	ObjNode* a = Make(10);
	ObjNode* chained = Make(11);
	ObjNode* shadow = Make(3001);
	ObjNode* chainedOfChained = Make(12);
	a->ChainedNode = chained;
	a->Shadow = shadow;
	chained->ChainedNode = chainedOfChained;
	// With a loop a→chained→chainedOfChained→a, each of the four nodes must end up marked deleted
	// once, shadow included.
	chainedOfChained->ChainedNode = a;   // a loop must not delete anything twice
	DeleteObject(a);
	EXPECT_EQ(gFirstNodePtr, nullptr);
	for (ObjNode* n : {a, chained, shadow, chainedOfChained})
		EXPECT_EQ(n->CollisionType, OBJNODE_DELETED_MARKER);
}

TEST_F(ObjectList, NodesBeyondThePoolComeFromTheHeapAndGoBackToIt)
{
	std::vector<ObjNode*> nodes;
	// Filling every pool slot makes the next node come from the heap, adding exactly one live
	// toolbox block.
	for (int i = 0; i < OBJ_NODE_POOL_SIZE; i++)
		nodes.push_back(Make(100));
	EXPECT_EQ(GetNumHeapObjNodes(), 0);
	const int blocksBefore = Mirel::GetLiveBlockCount();
	ObjNode* extra = Make(100);
	EXPECT_FALSE(IsPooledObjNode(extra));
	EXPECT_EQ(GetNumHeapObjNodes(), 1);
	EXPECT_EQ(Mirel::GetLiveBlockCount(), blocksBefore + 1);

	DeleteObject(extra);
	// Two passes, as in the deferred-release test, before the heap block goes back and the count
	// returns to its earlier value.
	MoveAllObjects();
	MoveAllObjects();
	EXPECT_EQ(GetNumHeapObjNodes(), 0);
	EXPECT_EQ(Mirel::GetLiveBlockCount(), blocksBefore);
}

TEST_F(ObjectList, AFullReleaseBufferReleasesAtOnce)
{
	std::vector<ObjNode*> nodes;
	// Five more nodes than the deferred-release buffer holds, so the later deletions find it full.
	for (int i = 0; i < OBJ_DEL_Q_SIZE + 5; i++)
		nodes.push_back(Make(100));
	for (ObjNode* n : nodes)
		DeleteObject(n);
	EXPECT_EQ(gNumObjNodes, OBJ_DEL_Q_SIZE);   // the last five went straight back
}

TEST_F(ObjectList, ScaleZeroAndUnlinkRelink)
{
	NewObjectParams def{};
	def.Slot = 5;
	def.Scale = 0;
	def.ModelGroup = 0xFF;
	ObjNode* node = MakeNewDisplayGroupObject(&def);
	// A scale of 0 is stored as 0.0001 on x and z; y is then forced to 0 so CreateBaseGroup's
	// check fires, printing its message and throwing QuitRequest.
	EXPECT_FLOAT_EQ(node->Scale.x, 0.0001f);
	EXPECT_FLOAT_EQ(node->Scale.z, 0.0001f);
	EXPECT_EQ(node->Category, DISPLAY_GROUP_GENRE);

	node->Scale.y = 0;
	::testing::internal::CaptureStdout();
	EXPECT_THROW(CreateBaseGroup(node), QuitRequest);
	EXPECT_NE(::testing::internal::GetCapturedStdout().find("CreateBaseGroup: A scale component == 0"),
	          std::string::npos);

	Make(1);
	Make(9);
	// Node 5 sits between 1 and 9; unlinking drops it from the walk and relinking puts it back in
	// key order.
	UnlinkObject(node);
	EXPECT_EQ(ListKeys(), (std::vector<uint16_t>{1, 9}));
	RelinkObject(node);
	EXPECT_EQ(ListKeys(), (std::vector<uint16_t>{1, 5, 9}));
}

TEST_F(ObjectList, FollowSplineNodesKeepTheirMoveForTheSpline)
{
	ObjNode* node = Make(10, LogMove, STATUS_BIT_FOLLOWSPLINE);
	// With STATUS_BIT_FOLLOWSPLINE the move call is stored as SplineMoveFunc and MoveFunc stays
	// null.
	EXPECT_EQ(node->MoveFunc, nullptr);
	EXPECT_EQ(node->SplineMoveFunc, &LogMove);
}

TEST_F(ObjectList, TransformIsScaleThenRotationThenTranslation)
{
	ObjNode* node = Make(10);
	node->Scale = Vector3D{2, 2, 2};
	node->Rotation = Vector3D{0, 3.14159265f / 2, 0};
	node->Position = Point3D{100, 0, 0};
	RebuildObjectTransform(node);
	const Point3D local = {1, 0, 0};
	Point3D world;
	Q3Point3D_Transform(&local, &node->Transform, &world);
	// Scaled to 2, turned a quarter about y (x goes to -z), moved to x = 100.
	EXPECT_NEAR(world.x, 100, 1e-4);
	// Only x and z are checked; y stays 0 because the turn is about y.
	EXPECT_NEAR(world.z, -2, 1e-4);
}

TEST_F(ObjectList, CollisionBoxesFollowThePosition)
{
	ObjNode* node = Make(10);
	node->Position = Point3D{10, 20, 30};
	// The extents are offsets from Position (10, 20, 30): top 50 gives 70, bottom -5 gives 15,
	// left -8 gives 2, right 8 gives 18, front 4 gives 34, back -4 gives 26.
	SetObjectBoxExtents(node, 50, -5, -8, 8, 4, -4);
	ASSERT_EQ(node->NumCollisionBoxes, 1);
	const CollisionBox& b = node->CollisionBoxes[0];
	EXPECT_FLOAT_EQ(b.left, 2);
	EXPECT_FLOAT_EQ(b.right, 18);
	EXPECT_FLOAT_EQ(b.top, 70);
	EXPECT_FLOAT_EQ(b.bottom, 15);
	EXPECT_FLOAT_EQ(b.front, 34);
	EXPECT_FLOAT_EQ(b.back, 26);
	EXPECT_FLOAT_EQ(node->OldCollisionBoxes[0].left, 2);

	gCurrentPosition = Point3D{0, 0, 0};
	// This variant uses gCurrentPosition instead of Position, so at the origin left is just the -8
	// offset.
	CalcObjectBoxFromCurrent(node);
	EXPECT_FLOAT_EQ(node->CollisionBoxes[0].left, -8);

	ObjNode* bare = Make(11);
	// A node whose box extents were never set fails the box check, and asking for zero boxes is
	// rejected.
	EXPECT_TRUE(FatalAssertion([&] { CalcObjectBoxFromNode(bare); }, "CalcObjectBox on objnode with no CollisionBoxType"));
	EXPECT_TRUE(FatalAssertion([&] { AllocateCollisionBoxMemory(bare, 0); }, "numBoxes > 0"));
}

// Culling and distance fading go through the queue without a window.
class ObjectDraw : public ObjectList
{
protected:
	// Camera at the origin looking down -z, with near and far planes at 10 and 5000.
	ViewSetup view{};
	TriMeshData* mesh = nullptr;

	void SetUp() override
	{
		ObjectList::SetUp();
		view.cameraFrom = Point3D{0, 0, 0};
		view.cameraTo = Point3D{0, 0, -1};
		view.cameraUp = Vector3D{0, 1, 0};
		view.fov = 0.9f;
		view.hither = 10;
		view.yon = 5000;
		view.aspectRatio = 1;
		QD3D_CalcCameraMatrices(&view);
		// One 10 by 10 quad, shared by every node Model makes and freed in TearDown.
		mesh = NewCenteredQuads(1, 10, 10);
		Render_ClearQueue();
		gFrameStarted = true;
	}
	void TearDown() override
	{
		// The base TearDown deletes the nodes before the mesh they were given is freed.
		ObjectList::TearDown();
		TriMesh_Free(mesh);
	}

	ObjNode* Model(Point3D where, uint32_t flags = 0)
	{
		NewObjectParams def{};
		def.Slot = 100;
		def.Scale = 1;
		def.ModelGroup = 0xFF;
		def.Coord = where;
		def.Flags = flags;
		ObjNode* node = MakeNewDisplayGroupObject(&def);
		AttachGeometryToDisplayGroupObject(node, 1, &mesh, 0);
		// The transform is rebuilt so the draw pass sees the node at its given position.
		RebuildObjectTransform(node);
		return node;
	}
};

TEST_F(ObjectDraw, CullPassHidesNodesOutsideTheView)
{
	ObjNode* ahead = Model({0, 0, -500});
	ObjNode* behind = Model({0, 0, 500});
	ObjNode* neverCulled = Model({0, 0, 500}, STATUS_BIT_NEVERCULL);
	ObjNode* hidden = Model({0, 0, -500}, STATUS_BIT_HIDDEN);
	DrawAllObjects(&view);
	EXPECT_FALSE(ahead->StatusBits & STATUS_BIT_CULLED);
	EXPECT_TRUE(behind->StatusBits & STATUS_BIT_CULLED);
	EXPECT_FALSE(neverCulled->StatusBits & STATUS_BIT_CULLED);
	EXPECT_TRUE(hidden->StatusBits & STATUS_BIT_CULLED);
	// The camera faces -z, so z = -500 is in view and +500 is behind; NEVERCULL keeps the node
	// behind unculled, HIDDEN marks an in-view node culled, and only ahead and neverCulled are
	// queued.
	EXPECT_EQ(gMeshQueueSize, 2);
}

TEST_F(ObjectDraw, DistantNodesFadeOutOverFiveHundredUnits)
{
	// The fade band runs from 2900 to 3400: 1000 is before it (factor 1, opaque), 3150 is 250 of
	// 500 units in (factor 0.5, transparent), 3400 is at its end and is not drawn.
	gDistanceFadeStart = 2900;
	struct Case
	{
		float distance;
		bool drawn;
		float factor;
	};
	for (const Case c : {Case{1000, true, 1.0f}, Case{3150, true, 0.5f}, Case{3400, false, 0}}) {
		// Each case starts from an empty list and queue, so the queue size counts only that case's
		// node.
		DeleteAllObjNodes();
		Render_ClearQueue();
		ObjNode* node = Model({0, 0, -c.distance}, STATUS_BIT_DISTANCEFADE);
		DrawAllObjects(&view);
		EXPECT_EQ(gMeshQueueSize, c.drawn ? 1 : 0) << c.distance;
		if (c.drawn) {
			EXPECT_NEAR(node->DrawMods.autoFadeFactor, c.factor, 1e-4) << c.distance;
			EXPECT_TRUE(Render_GetQueuedEntry(0)->isTransparent == (c.factor < 1)) << c.distance;
		}
	}
	gDistanceFadeStart = 0;
}

}  // namespace
