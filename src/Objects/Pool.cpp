// Index pools: constant-time allocation and release of indices, with used and free lists kept as
// index links so that the owner addresses its own array directly.

#include "Objects/Pool.h"

#include "System/Alerts.h"
#include "Toolbox/Memory.h"

using Mirel::DisposePtr;
using Mirel::NewPtr;
using Mirel::NewPtrClear;
using Mirel::Ptr;

//============================================================================
// PoolList
//============================================================================

void PoolList_Insert(PoolList* list, PoolListNode* nodes, int32_t newIndex, int32_t after)
{
	// A negative `after` is allowed only for an empty list, and the new index must be unlinked.
	// Pool_AllocateIndex and Pool_ReleaseIndex pass the list's tail, which is -1 exactly when that
	// list is empty, so both cases reach the right branch.
	if (after < 0)
	{
		// No insertion at the front of a non-empty list: only into an empty one.
		GAME_ASSERT(list->head < 0);
		GAME_ASSERT(list->tail < 0);
		GAME_ASSERT(nodes[newIndex].prev < 0);
		GAME_ASSERT(nodes[newIndex].next < 0);
		list->head = newIndex;
		list->tail = newIndex;
		return;
	}

	GAME_ASSERT(list->head >= 0);
	GAME_ASSERT(list->tail >= 0);

	// Keep after's old successor before overwriting its link. For example, inserting 7 after 3 in
	// the list 3→5 sets 3.next=7, 7.prev=3 and 7.next=5, then 5.prev=7.
	int32_t oldNext = nodes[after].next;
	nodes[after].next = newIndex;
	nodes[newIndex].prev = after;
	nodes[newIndex].next = oldNext;

	if (oldNext >= 0)
	{
		GAME_ASSERT(list->tail != after);
		nodes[oldNext].prev = newIndex;
	}

	// When `after` was the tail, it had no successor and the new index becomes the tail.
	if (list->tail == after)
	{
		GAME_ASSERT(oldNext < 0);
		list->tail = newIndex;
	}
}

// Bridges the neighbours and moves head or tail when they pointed at the index, so it works at any
// position. For a single-member list, prev and next are both -1, which leaves head and tail -1 and
// the list empty.
void PoolList_Unlink(PoolList* list, PoolListNode* nodes, int32_t index)
{
	GAME_ASSERT(index >= 0);

	int32_t prev = nodes[index].prev;
	int32_t next = nodes[index].next;

	if (next >= 0)
		nodes[next].prev = prev;
	if (prev >= 0)
		nodes[prev].next = next;
	if (list->head == index)
		list->head = next;
	if (list->tail == index)
		list->tail = prev;

	// The links must be reset, because PoolList_Insert into an empty list asserts that the new
	// index has prev and next of -1.
	nodes[index].prev = -1;
	nodes[index].next = -1;
}

//============================================================================
// Pool
//============================================================================

Pool* Pool_New(int32_t capacity)
{
	// Pool_Reset writes nodes[capacity-1], so the pool needs a capacity of at least one. The link
	// and flag arrays need no clearing, since Pool_Reset sets every entry.
	GAME_ASSERT(capacity > 0);

	auto* pool = (Pool*) NewPtrClear(sizeof(Pool));
	pool->capacity = capacity;
	pool->nodes = (PoolListNode*) NewPtr((int32_t) sizeof(PoolListNode) * capacity);
	pool->isUsed = (uint8_t*) NewPtr(capacity);
	Pool_Reset(pool);
	return pool;
}

void Pool_Free(Pool* pool)
{
	if (!pool)
		return;

	DisposePtr((Ptr) pool->nodes);
	DisposePtr((Ptr) pool->isUsed);
	DisposePtr((Ptr) pool);
}

void Pool_Reset(Pool* pool)
{
	pool->allocated = 0;

	// Chains every index into the free list in ascending order. With capacity 3 the links are
	// (-1,1), (0,2), (1,-1), the head is 0 and the tail is 2.
	for (int32_t i = 0; i < pool->capacity; i++)
	{
		pool->nodes[i].prev = i - 1;
		pool->nodes[i].next = i + 1;
		pool->isUsed[i] = 0;
	}
	pool->nodes[pool->capacity - 1].next = -1;

	pool->freeList = {0, pool->capacity - 1};
	pool->usedList = {-1, -1};

	Pool_TestConsistency(pool);
}

// Takes the free list's head, which is the longest-free index, and appends it to the used list's
// tail, so the used list stays in allocation order. A full pool returns -1 before any list is
// touched.
int32_t Pool_AllocateIndex(Pool* pool)
{
	if (pool->allocated >= pool->capacity)
		return -1;

	int32_t newIndex = pool->freeList.head;
	GAME_ASSERT(newIndex >= 0);

	PoolList_Unlink(&pool->freeList, pool->nodes, newIndex);
	PoolList_Insert(&pool->usedList, pool->nodes, newIndex, pool->usedList.tail);
	GAME_ASSERT(pool->usedList.tail == newIndex);

	GAME_ASSERT(!pool->isUsed[newIndex]);
	pool->isUsed[newIndex] = 1;
	pool->allocated++;

	return newIndex;
}

// The index goes to the back of the free list. With capacity 3, after allocating 0, 1 and 2 and
// then releasing 1 and 0, the free list is 1,0 and the next allocation returns 1.
void Pool_ReleaseIndex(Pool* pool, int32_t index)
{
	GAME_ASSERT(index >= 0 && index < pool->capacity);
	GAME_ASSERT(pool->allocated > 0);
	GAME_ASSERT(pool->isUsed[index]);

	PoolList_Unlink(&pool->usedList, pool->nodes, index);
	PoolList_Insert(&pool->freeList, pool->nodes, index, pool->freeList.tail);
	pool->isUsed[index] = 0;
	pool->allocated--;

	GAME_ASSERT(pool->freeList.tail == index);
}

bool Pool_IsUsed(const Pool* pool, int32_t index)
{
	GAME_ASSERT(index >= 0);
	GAME_ASSERT(index < pool->capacity);
	return pool->isUsed[index] != 0;
}

bool Pool_IsEmpty(const Pool* pool)
{
	return pool->allocated == 0;
}

int32_t Pool_First(const Pool* pool)
{
	return pool->usedList.head;
}

int32_t Pool_Last(const Pool* pool)
{
	return pool->usedList.tail;
}

// Both lists share one link table. A just-released index is the free list's tail, so its next is
// -1, and a loop that released before fetching next would stop early.
int32_t Pool_Next(const Pool* pool, int32_t index)
{
	GAME_ASSERT(index >= 0);
	GAME_ASSERT(index < pool->capacity);
	return pool->nodes[index].next;
}

int32_t Pool_Prev(const Pool* pool, int32_t index)
{
	GAME_ASSERT(index >= 0);
	GAME_ASSERT(index < pool->capacity);
	return pool->nodes[index].prev;
}

//============================================================================
// Consistency
//============================================================================

void Pool_TestConsistency(const Pool* pool)
{
	// Free indices are marked 1 and used ones 2. Each backward walk must meet only its own list's
	// mark, and the final loop requires every index to be in one of the two lists.
	const int32_t capacity = pool->capacity;
	auto* markers = (uint8_t*) NewPtrClear(capacity);

	// Each walk is bounded by the capacity and range-checked, so that a corrupted link ends in an
	// assertion rather than a stray read or an endless loop.
	int32_t steps = 0;
	for (int32_t i = pool->freeList.head; i >= 0; i = pool->nodes[i].next)
	{
		// The post-increment test allows exactly `capacity` visits, which is enough for a list
		// holding every index.
		GAME_ASSERT(i < capacity && steps++ < capacity);
		GAME_ASSERT(!markers[i]);
		GAME_ASSERT(!pool->isUsed[i]);
		markers[i] = 1;
	}

	steps = 0;
	for (int32_t i = pool->freeList.tail; i >= 0; i = pool->nodes[i].prev)
	{
		GAME_ASSERT(i < capacity && steps++ < capacity);
		GAME_ASSERT(markers[i] == 1);
	}

	int32_t n = 0;
	for (int32_t i = pool->usedList.head; i >= 0; i = pool->nodes[i].next)
	{
		GAME_ASSERT(i < capacity && n < capacity);
		GAME_ASSERT(!markers[i]);
		GAME_ASSERT(pool->isUsed[i]);
		markers[i] = 2;
		n++;
	}
	GAME_ASSERT(n == pool->allocated);

	n = 0;
	for (int32_t i = pool->usedList.tail; i >= 0; i = pool->nodes[i].prev)
	{
		GAME_ASSERT(i < capacity && n < capacity);
		GAME_ASSERT(markers[i] == 2);
		n++;
	}
	GAME_ASSERT(n == pool->allocated);

	for (int32_t i = 0; i < capacity; i++)
		GAME_ASSERT(markers[i] != 0);

	DisposePtr((Ptr) markers);
}
