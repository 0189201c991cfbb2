// Guarded memory blocks and handles on top of the host allocator, with live counters.
//
// Every block is one host allocation: a 32-byte BlockHeader immediately followed by the payload.
// A Ptr is the payload's address; a Handle is the address of the header's master-pointer field,
// so *h is the payload. Handles never move: the master pointer is written once and never changes.
#pragma once

#include "Toolbox/ToolboxTypes.h"

namespace Mirel {

struct ResourceEntry;   // a resource-map entry (resource forks); linked from handles loaded from a fork

struct BlockHeader
{
	UInt32          cookie;         // BLOCK_COOKIE_LIVE while allocated, BLOCK_COOKIE_DEAD once freed
	UInt32          size;           // payload size as asked for, header not included
	UInt64          reserved;       // never written
	Ptr             masterPtr;      // the payload's address; a Handle points here
	ResourceEntry*  resourceLink;   // entry the handle was loaded from, null for ordinary blocks
};
static_assert(sizeof(BlockHeader) == 32, "the block header is 32 bytes");

constexpr UInt32 BLOCK_COOKIE_LIVE = FourCC("LIVE");
constexpr UInt32 BLOCK_COOKIE_DEAD = FourCC("DEAD");

// ---- Pointers ----
Ptr NewPtr(Size size);            // negative size: std::invalid_argument "trying to NewPtr negative size"
Ptr NewPtrClear(Size size);
Ptr NewPtrSys(Size size);
void DisposePtr(Ptr p);           // null: nothing
Size GetPtrSize(Ptr p);

// ---- Handles ----
Handle NewHandle(Size size);      // negative size: std::invalid_argument "trying to alloc negative size handle"
Handle NewHandleClear(Size size);
Handle NewHandleSys(Size size);
Handle NewHandleSysClear(Size size);
Handle TempNewHandle(Size size, OSErr* resultCode);
void DisposeHandle(Handle h);     // null handle or null master pointer: nothing
Size GetHandleSize(Handle h);
OSErr PtrToHand(const void* srcPtr, Handle* dstHndl, Size size);

void BlockMove(const void* srcPtr, void* destPtr, Size byteCount);

// Not supported (the game never calls them): they report themselves and throw.
void SetHandleSize(Handle h, Size newSize);
void BlockMoveData(const void* srcPtr, void* destPtr, Size byteCount);

// Validation failures throw std::runtime_error: "ptr/handle double free?" for a block freed
// recently, "corrupted ptr/handle" for anything that is not a live block of this layer.

// ---- Resource link of a handle (used by the resource-fork reader) ----
ResourceEntry* GetHandleResourceLink(Handle h);             // validates; null for ordinary blocks
void SetHandleResourceLink(Handle h, ResourceEntry* entry); // validates

// ---- Statistics (shown by the debug overlay) ----
SInt32 GetLiveByteCount();   // sum of size + 32 over live blocks
SInt32 GetLiveBlockCount();  // number of live blocks

}  // namespace Mirel
