// Collision-box memory: objects made during play with a single box (projectiles) cost no heap allocation,
// boxes of several objects never share memory, and larger box sets still work beside them.
#include "Objects/ObjectNodes.h"
#include "System/GameFlow.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/AllocationCounting.h"

namespace {

class BoxMemory : public ::testing::Test
{
protected:
	void SetUp() override
	{
		DeleteAllObjNodes();
		InitObjectList();
	}
	void TearDown() override { DeleteAllObjNodes(); }

	static ObjNode* MakeWithBox(float x)
	{
		NewObjectParams def{};
		def.Category = EVENT_GENRE;
		def.Slot = 100;
		def.Scale = 1;
		def.Coord = {x, 0, 0};
		ObjNode* node = MakeNewObject(&def);
		SetObjectBoxExtents(node, 50, -50, -10, 10, 10, -10);
		return node;
	}
};

TEST_F(BoxMemory, SingleBoxObjectsMadeAndDeletedInPlayAllocateNothing)
{
#if !VERDIL_COUNT_ALLOCATIONS
	GTEST_SKIP() << "allocation counting is off under the address sanitizer";
#else
	for (int i = 0; i < 3; i++)
		MakeWithBox(0);             // warm the containers the object system may grow once
	DeleteAllObjNodes();
	InitObjectList();

	gAllocations = 0;
	tCounting = true;
	for (int frame = 0; frame < 20; frame++) {
		for (int i = 0; i < 10; i++)
			MakeWithBox(float(i));
		for (ObjNode* n = gFirstNodePtr; n; n = n->Next)
			if (n->CollisionType != OBJNODE_DELETED_MARKER)
				DeleteObject(n);
		MoveAllObjects();           // the deferred releases
	}
	tCounting = false;
	EXPECT_EQ(gAllocations.load(), 0);
#endif
}

TEST_F(BoxMemory, EachObjectOwnsItsBoxesAndSeveralBoxesStillWork)
{
	std::vector<ObjNode*> nodes;
	for (int i = 0; i < 4; i++)
		nodes.push_back(MakeWithBox(100.0f * float(i)));
	ObjNode* many = MakeWithBox(1000);
	AllocateCollisionBoxMemory(many, 3);            // replaces its single box
	ASSERT_EQ(many->NumCollisionBoxes, 3);
	for (int b = 0; b < 3; b++)
		many->CollisionBoxes[b] = {float(b), float(b) + 1, 1, 0, 2, 0};

	for (size_t i = 0; i < nodes.size(); i++) {
		EXPECT_EQ(nodes[i]->NumCollisionBoxes, 1);
		EXPECT_FLOAT_EQ(nodes[i]->CollisionBoxes[0].left, 100.0f * float(i) - 10);
		EXPECT_NE(nodes[i]->CollisionBoxes, nodes[i]->OldCollisionBoxes);
		for (size_t j = 0; j < i; j++)
			EXPECT_NE(nodes[i]->CollisionBoxes, nodes[j]->CollisionBoxes);
	}
	// A deleted node's slot goes to the next node made in its place, cleared.
	DeleteObject(nodes[1]);
	MoveAllObjects();
	MoveAllObjects();
	ObjNode* again = MakeWithBox(5000);
	EXPECT_FLOAT_EQ(again->CollisionBoxes[0].left, 4990);
	EXPECT_FLOAT_EQ(nodes[2]->CollisionBoxes[0].left, 190);
	EXPECT_FLOAT_EQ(many->CollisionBoxes[2].right, 3);
	AllocateCollisionBoxMemory(again, 1);           // again single: fresh, zeroed
	EXPECT_FLOAT_EQ(again->CollisionBoxes[0].left, 0);
}

// Items with a few boxes coming into range during play take fixed slots too, each node its own, cleared; when
// every slot is taken, or for more boxes than a slot holds, the boxes come from the heap and still work.
TEST_F(BoxMemory, NodesWithSeveralBoxesTakeFixedSlotsAndFallBackToTheHeap)
{
#if !VERDIL_COUNT_ALLOCATIONS
	GTEST_SKIP() << "allocation counting is off under the address sanitizer";
#else
	ObjNode* warm = MakeWithBox(0);
	AllocateCollisionBoxMemory(warm, 4);
	DeleteAllObjNodes();
	InitObjectList();

	gAllocations = 0;
	tCounting = true;
	for (int frame = 0; frame < 20; frame++) {
		ObjNode* made[8];
		for (int i = 0; i < 8; i++) {
			made[i] = MakeWithBox(float(i));
			AllocateCollisionBoxMemory(made[i], 2 + i % 7);
		}
		for (ObjNode* n : made)
			DeleteObject(n);
		MoveAllObjects();
	}
	tCounting = false;
	EXPECT_EQ(gAllocations.load(), 0);
#endif

	std::vector<ObjNode*> nodes;
	for (int i = 0; i < 80; i++) {   // more than the fixed slots
		ObjNode* node = MakeWithBox(float(i));
		AllocateCollisionBoxMemory(node, 3);
		for (int b = 0; b < 3; b++) {
			EXPECT_FLOAT_EQ(node->CollisionBoxes[b].left, 0);
			node->CollisionBoxes[b].left = float(100 * i + b);
		}
		nodes.push_back(node);
	}
	ObjNode* big = MakeWithBox(0);
	AllocateCollisionBoxMemory(big, 12);
	for (int b = 0; b < 12; b++)
		big->CollisionBoxes[b].left = float(-b);
	for (int i = 0; i < 80; i++)
		for (int b = 0; b < 3; b++)
			ASSERT_FLOAT_EQ(nodes[i]->CollisionBoxes[b].left, float(100 * i + b)) << "node " << i;
	EXPECT_FLOAT_EQ(big->CollisionBoxes[11].left, -11);
}

} // namespace
