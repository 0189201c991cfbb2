// Index pools: fixed-capacity allocators of the indices 0 .. capacity-1 into an array the owner keeps.
//
// Invariants (checked by Pool_TestConsistency): every index is in exactly one of the two lists; the
// free list holds exactly the indices whose isUsed is 0 and the used list those whose isUsed is 1;
// walking either list backwards from its tail visits the same indices as walking it forwards from its
// head; the used list has exactly `allocated` members. The used list is in allocation order and a
// released index goes to the back of the free list, so indices are reused first-freed, first-reused.

#pragma once

#include <cstdint>

// A list of indices threaded through a link table; -1 means none, and both are -1 when empty.
struct PoolList
{
	int32_t head;
	int32_t tail;
};

struct PoolListNode
{
	int32_t prev;
	int32_t next;
};

struct Pool
{
	int32_t capacity;
	int32_t allocated;
	PoolList freeList;
	PoolList usedList;      // oldest allocation first
	PoolListNode* nodes;    // capacity links, shared by both lists
	uint8_t* isUsed;        // capacity flags
};

Pool* Pool_New(int32_t capacity);
void Pool_Free(Pool* pool);                 // null is ignored
void Pool_Reset(Pool* pool);                // every index free, in ascending order

// A free index, or -1 when the pool is full (not an error).
int32_t Pool_AllocateIndex(Pool* pool);
void Pool_ReleaseIndex(Pool* pool, int32_t index);

bool Pool_IsUsed(const Pool* pool, int32_t index);
bool Pool_IsEmpty(const Pool* pool);

// Iteration over the used indices in allocation order:
//   for (int i = Pool_First(pool); i >= 0; i = Pool_Next(pool, i))
// The current index may be released only after the next one has been fetched.
int32_t Pool_First(const Pool* pool);
int32_t Pool_Last(const Pool* pool);
int32_t Pool_Next(const Pool* pool, int32_t index);
int32_t Pool_Prev(const Pool* pool, int32_t index);

// Returns only if every invariant holds; otherwise a fatal assertion.
void Pool_TestConsistency(const Pool* pool);

// Links newIndex into list behind `after` (-1: into an empty list).
void PoolList_Insert(PoolList* list, PoolListNode* nodes, int32_t newIndex, int32_t after);
void PoolList_Unlink(PoolList* list, PoolListNode* nodes, int32_t index);
