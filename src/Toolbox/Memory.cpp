// Guarded memory blocks and handles on top of the host allocator, with live counters.
//
// Invariants:
// - Every live block is in gLiveBlocks and its header reads BLOCK_COOKIE_LIVE with the size asked for;
//   gLiveBlockCount is the number of live blocks and gLiveByteCount the sum of size + 32 over them.
// - A freed block's header is stamped BLOCK_COOKIE_DEAD before its memory goes back to the host, and
//   its address is remembered in a small ring, so that a repeated free is recognised without reading
//   memory that is no longer ours. A pointer that is neither live nor remembered is never read.

#include "Toolbox/Memory.h"

#include "Toolbox/ToolboxLayer.h"

#include <cstddef>
#include <cstring>
#include <new>
#include <stdexcept>
#include <unordered_set>

namespace Mirel {

namespace {

constexpr int MAX_REMEMBERED_FREES = 1024;   // freed blocks recognised as such by a repeated free

std::unordered_set<const BlockHeader*> gLiveBlocks;
const BlockHeader* gRecentlyFreed[MAX_REMEMBERED_FREES];
int gRecentlyFreedNext = 0;

int64_t gLiveBlockCount = 0;
int64_t gLiveByteCount = 0;

// Address arithmetic is done on integers: the pointer may not come from this layer at all.
BlockHeader* HeaderOf(const void* payload)
{
	return reinterpret_cast<BlockHeader*>(reinterpret_cast<uintptr_t>(payload) - sizeof(BlockHeader));
}

BlockHeader* HeaderOfHandle(Handle h)
{
	return reinterpret_cast<BlockHeader*>(reinterpret_cast<uintptr_t>(h) - offsetof(BlockHeader, masterPtr));
}

bool WasRecentlyFreed(const BlockHeader* header)
{
	for (const BlockHeader* freed : gRecentlyFreed)
		if (freed == header)
			return true;
	return false;
}

//
// ValidateBlock: the header in front of a payload must read 'LIVE'.
//
BlockHeader* ValidateBlock(const void* payload)
{
	BlockHeader* header = HeaderOf(payload);
	if (gLiveBlocks.count(header))
	{
		if (header->cookie == BLOCK_COOKIE_LIVE)
			return header;
		if (header->cookie == BLOCK_COOKIE_DEAD)
			throw std::runtime_error("ptr/handle double free?");
		throw std::runtime_error("corrupted ptr/handle");
	}
	if (WasRecentlyFreed(header))
		throw std::runtime_error("ptr/handle double free?");
	throw std::runtime_error("corrupted ptr/handle");
}

//
// AllocateBlock: one host allocation of header + payload; the host's failure propagates as std::bad_alloc.
//
BlockHeader* AllocateBlock(Size size, bool clear, const char* negativeSizeMessage)
{
	if (size < 0)
		throw std::invalid_argument(negativeSizeMessage);

	void* memory = ::operator new(size_t(size) + sizeof(BlockHeader));
	BlockHeader* header = static_cast<BlockHeader*>(memory);
	Ptr payload = static_cast<char*>(memory) + sizeof(BlockHeader);

	try
	{
		gLiveBlocks.insert(header);
	}
	catch (...)
	{
		::operator delete(memory);
		throw;
	}

	header->cookie = BLOCK_COOKIE_LIVE;
	header->size = UInt32(size);
	header->masterPtr = payload;
	header->resourceLink = nullptr;
	if (clear)
		std::memset(payload, 0, size_t(size));

	gLiveBlockCount += 1;
	gLiveByteCount += int64_t(size) + int64_t(sizeof(BlockHeader));
	return header;
}

//
// FreeBlock
//
void FreeBlock(const void* payload)
{
	BlockHeader* header = ValidateBlock(payload);

	gLiveBlockCount -= 1;
	gLiveByteCount -= int64_t(header->size) + int64_t(sizeof(BlockHeader));

	header->cookie = BLOCK_COOKIE_DEAD;
	header->size = 0;
	header->masterPtr = nullptr;
	header->resourceLink = nullptr;

	gLiveBlocks.erase(header);
	gRecentlyFreed[gRecentlyFreedNext] = header;
	gRecentlyFreedNext = (gRecentlyFreedNext + 1) % MAX_REMEMBERED_FREES;

	::operator delete(header);
}

//
// ValidateHandle: a handle of a freed block is recognised before its master pointer (freed memory)
// would be read.
//
BlockHeader* ValidateHandle(Handle h)
{
	if (!h)
		throw std::runtime_error("corrupted ptr/handle");
	BlockHeader* header = HeaderOfHandle(h);
	if (!gLiveBlocks.count(header) && WasRecentlyFreed(header))
		throw std::runtime_error("ptr/handle double free?");
	return ValidateBlock(*h);
}

Handle HandleOf(BlockHeader* header)
{
	return &header->masterPtr;
}

}  // namespace

// ---- Pointers ----

Ptr NewPtr(Size size)
{
	return AllocateBlock(size, false, "trying to NewPtr negative size")->masterPtr;
}

Ptr NewPtrClear(Size size)
{
	return AllocateBlock(size, true, "trying to NewPtr negative size")->masterPtr;
}

Ptr NewPtrSys(Size size)
{
	return NewPtr(size);
}

void DisposePtr(Ptr p)
{
	if (p)
		FreeBlock(p);
}

Size GetPtrSize(Ptr p)
{
	return Size(ValidateBlock(p)->size);
}

// ---- Handles ----

Handle NewHandle(Size size)
{
	return HandleOf(AllocateBlock(size, false, "trying to alloc negative size handle"));
}

Handle NewHandleClear(Size size)
{
	return HandleOf(AllocateBlock(size, true, "trying to alloc negative size handle"));
}

Handle NewHandleSys(Size size)
{
	return NewHandle(size);
}

Handle NewHandleSysClear(Size size)
{
	return NewHandleClear(size);
}

Handle TempNewHandle(Size size, OSErr* resultCode)
{
	Handle h = NewHandle(size);
	if (resultCode)
		*resultCode = noErr;
	return h;
}

void DisposeHandle(Handle h)
{
	if (!h)
		return;
	BlockHeader* header = HeaderOfHandle(h);
	if (!gLiveBlocks.count(header) && WasRecentlyFreed(header))
		throw std::runtime_error("ptr/handle double free?");
	if (*h)
		FreeBlock(*h);
}

Size GetHandleSize(Handle h)
{
	return Size(ValidateHandle(h)->size);
}

OSErr PtrToHand(const void* srcPtr, Handle* dstHndl, Size size)
{
	if (!dstHndl || size < 0 || (!srcPtr && size > 0))
		return paramErr;
	Handle h = NewHandle(size);
	if (size > 0)
		std::memcpy(*h, srcPtr, size_t(size));
	*dstHndl = h;
	return noErr;
}

// Overlapping ranges are copied correctly too: memmove costs nothing more here and never misbehaves.
void BlockMove(const void* srcPtr, void* destPtr, Size byteCount)
{
	if (byteCount > 0)
		std::memmove(destPtr, srcPtr, size_t(byteCount));
}

void SetHandleSize(Handle, Size)
{
	ReportUnimplemented("SetHandleSize", "", 2);
}

void BlockMoveData(const void*, void*, Size)
{
	ReportUnimplemented("BlockMoveData", "", 2);
}

// ---- Resource link ----

ResourceEntry* GetHandleResourceLink(Handle h)
{
	return ValidateHandle(h)->resourceLink;
}

void SetHandleResourceLink(Handle h, ResourceEntry* entry)
{
	ValidateHandle(h)->resourceLink = entry;
}

// ---- Statistics ----

SInt32 GetLiveByteCount()
{
	return SInt32(gLiveByteCount);
}

SInt32 GetLiveBlockCount()
{
	return SInt32(gLiveBlockCount);
}

}  // namespace Mirel
