// Index pools: order of reuse, iteration, reset and the assertions that guard misuse.

#include <gtest/gtest.h>

#include <vector>

#include "Objects/Pool.h"
#include "QD3D/FatalAlertExpect.h"
#include "Toolbox/Memory.h"

namespace
{

// Follows Pool_Next from Pool_First until a negative index, listing used indices in allocation
// order.
std::vector<int32_t> UsedInOrder(const Pool* pool)
{
	std::vector<int32_t> order;
	for (int32_t i = Pool_First(pool); i >= 0; i = Pool_Next(pool, i))
		order.push_back(i);
	return order;
}

struct PoolFixture : ::testing::Test
{
	Pool* pool = nullptr;
	// Pool_Free accepts nullptr, as the last test shows, so a test that never creates a pool still
	// tears down.
	void TearDown() override { Pool_Free(pool); }
};

} // namespace

TEST_F(PoolFixture, AllocatesInOrderAndReusesFirstFreedFirst)
{
	pool = Pool_New(3);
	EXPECT_TRUE(Pool_IsEmpty(pool));
	EXPECT_EQ(Pool_AllocateIndex(pool), 0);
	EXPECT_EQ(Pool_AllocateIndex(pool), 1);
	EXPECT_EQ(Pool_AllocateIndex(pool), 2);
	EXPECT_EQ(Pool_AllocateIndex(pool), -1); // full is not an error

	Pool_ReleaseIndex(pool, 1);
	// Index 1 is released before 0, and they come back in that same order.
	Pool_ReleaseIndex(pool, 0);
	EXPECT_FALSE(Pool_IsUsed(pool, 1));
	EXPECT_EQ(Pool_AllocateIndex(pool), 1);
	EXPECT_EQ(Pool_AllocateIndex(pool), 0);
	Pool_TestConsistency(pool);
}

TEST_F(PoolFixture, IterationFollowsAllocationOrder)
{
	pool = Pool_New(5);
	for (int i = 0; i < 3; i++)
		Pool_AllocateIndex(pool);
	Pool_ReleaseIndex(pool, 1);
	EXPECT_EQ(UsedInOrder(pool), (std::vector<int32_t>{0, 2}));
	EXPECT_EQ(Pool_Last(pool), 2);
	EXPECT_EQ(Pool_Prev(pool, 2), 0);

	// The free list is 3, 4, 1: the released index comes back last.
	EXPECT_EQ(Pool_AllocateIndex(pool), 3);
	EXPECT_EQ(Pool_AllocateIndex(pool), 4);
	EXPECT_EQ(Pool_AllocateIndex(pool), 1);
	// A reallocated index joins the end of the used order, so 1 now comes after 4.
	EXPECT_EQ(UsedInOrder(pool), (std::vector<int32_t>{0, 2, 3, 4, 1}));

	// Releasing the current index after fetching the next one is allowed.
	for (int32_t i = Pool_First(pool), next; i >= 0; i = next)
	{
		next = Pool_Next(pool, i);
		// Releasing the even indices 0, 2 and 4 leaves 3 and 1 in their used order.
		if (i % 2 == 0)
			Pool_ReleaseIndex(pool, i);
	}
	EXPECT_EQ(UsedInOrder(pool), (std::vector<int32_t>{3, 1}));
	Pool_TestConsistency(pool);
}

TEST_F(PoolFixture, ResetFreesEverythingInAscendingOrder)
{
	pool = Pool_New(4);
	int owner[4] = {10, 11, 12, 13};
	for (int i = 0; i < 4; i++)
		Pool_AllocateIndex(pool);
	Pool_ReleaseIndex(pool, 2);
	// Reset frees everything whatever was released before, and the free order becomes ascending,
	// so 0 and 1 come first again.
	Pool_Reset(pool);
	EXPECT_TRUE(Pool_IsEmpty(pool));
	EXPECT_EQ(Pool_First(pool), -1);
	EXPECT_EQ(Pool_AllocateIndex(pool), 0);
	EXPECT_EQ(Pool_AllocateIndex(pool), 1);
	EXPECT_EQ(owner[2], 12); // the owner's array is not the pool's
}

TEST_F(PoolFixture, MisuseIsFatal)
{
	pool = Pool_New(3);
	int32_t a = Pool_AllocateIndex(pool);
	Pool_AllocateIndex(pool);
	Pool_ReleaseIndex(pool, a);

	// Index a was already released, so releasing it again trips the used check.
	EXPECT_TRUE(FatalAssertion([&] { Pool_ReleaseIndex(pool, a); }, "pool->isUsed[index]"));
	EXPECT_TRUE(FatalAssertion([&] { Pool_ReleaseIndex(pool, 3); }, "index >= 0 && index < pool->capacity"));
	EXPECT_TRUE(FatalAssertion([&] { Pool_ReleaseIndex(pool, -1); }, "index >= 0 && index < pool->capacity"));
	EXPECT_TRUE(FatalAssertion([&] { Pool_Next(pool, -1); }, "index >= 0"));
	EXPECT_TRUE(FatalAssertion([&] { Pool_Prev(pool, 3); }, "index < pool->capacity"));

	Pool_Reset(pool);
	// After Reset nothing is allocated, so any release trips the count check.
	EXPECT_TRUE(FatalAssertion([&] { Pool_ReleaseIndex(pool, 0); }, "pool->allocated > 0"));
}

TEST_F(PoolFixture, ConsistencyCheckCatchesBrokenLinks)
{
	pool = Pool_New(4);
	Pool_AllocateIndex(pool);
	// Indices 0 and 1 are used and 2 and 3 are free; each case breaks one field of this state.
	Pool_AllocateIndex(pool);

	struct Case
	{
		const char* expression;
		void (*corrupt)(Pool*);
	} cases[] = {
		{"!pool->isUsed[i]", [](Pool* p) { p->isUsed[3] = 1; }},
		{"pool->isUsed[i]", [](Pool* p) { p->isUsed[0] = 0; }},
		{"n == pool->allocated", [](Pool* p) { p->allocated = 3; }},
		{"markers[i] == 1", [](Pool* p) { p->nodes[3].prev = 0; }},
		{"markers[i] == 2", [](Pool* p) { p->nodes[1].prev = 2; }},
		{"!markers[i]", [](Pool* p) { p->nodes[3].next = 2; }},
		{"markers[i] != 0", [](Pool* p) { p->nodes[2].next = -1; p->freeList.tail = 2; }},
	};

	for (const Case& c : cases)
	{
		// Copying the Pool copies only its array pointers, so the link and used arrays are saved
		// separately and written back into the pool's own arrays.
		Pool saved = *pool;
		std::vector<PoolListNode> links(pool->nodes, pool->nodes + 4);
		std::vector<uint8_t> used(pool->isUsed, pool->isUsed + 4);

		c.corrupt(pool);
		EXPECT_TRUE(FatalAssertion([&] { Pool_TestConsistency(pool); }, c.expression)) << c.expression;

		PoolListNode* nodes = pool->nodes;
		uint8_t* isUsed = pool->isUsed;
		*pool = saved;
		std::copy(links.begin(), links.end(), nodes);
		std::copy(used.begin(), used.end(), isUsed);
		// Confirms the restore, so each case starts from a valid pool.
		Pool_TestConsistency(pool);
	}
}

TEST(PoolList, InsertAndUnlink)
{
	PoolListNode nodes[4];
	for (auto& n : nodes)
		n = {-1, -1};
	PoolList list = {-1, -1};

	// The last argument is the index to insert after, and -1 is only accepted on an empty list: 2
	// alone, then 0 after 2, then 3 after 2, giving 2, 3, 0.
	PoolList_Insert(&list, nodes, 2, -1);
	PoolList_Insert(&list, nodes, 0, 2);
	PoolList_Insert(&list, nodes, 3, 2); // in the middle: 2, 3, 0
	EXPECT_EQ(list.head, 2);
	EXPECT_EQ(list.tail, 0);
	EXPECT_EQ(nodes[2].next, 3);
	EXPECT_EQ(nodes[0].prev, 3);

	EXPECT_TRUE(FatalAssertion([&] { PoolList_Insert(&list, nodes, 1, -1); }, "list->head < 0"));

	// Unlinking the head makes 3 the head and clears the removed node's next link.
	PoolList_Unlink(&list, nodes, 2);
	EXPECT_EQ(list.head, 3);
	EXPECT_EQ(nodes[2].next, -1);
	PoolList_Unlink(&list, nodes, 0);
	EXPECT_EQ(list.tail, 3);
	PoolList_Unlink(&list, nodes, 3);
	EXPECT_EQ(list.head, -1);
	EXPECT_EQ(list.tail, -1);

	EXPECT_TRUE(FatalAssertion([&] { PoolList_Unlink(&list, nodes, -1); }, "index >= 0"));
	EXPECT_TRUE(FatalAssertion([&] { PoolList_Insert(&list, nodes, 1, 0); }, "list->head >= 0"));
}

TEST(Pool, RecordAndArraysAreToolboxBlocks)
{
	int32_t blocksBefore = Mirel::GetLiveBlockCount();
	Pool* pool = Pool_New(8);
	// Pool_New makes three toolbox blocks, the record and its arrays, and Pool_Free releases all
	// three.
	EXPECT_EQ(Mirel::GetLiveBlockCount(), blocksBefore + 3);
	Pool_Free(pool);
	Pool_Free(nullptr);
	EXPECT_EQ(Mirel::GetLiveBlockCount(), blocksBefore);
}
