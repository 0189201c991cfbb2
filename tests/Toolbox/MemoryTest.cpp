// Guarded blocks and handles: sizes, counters, validation messages, PtrToHand.
#include "Toolbox/Memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>

using namespace Mirel;

namespace {

// Runs f and returns the what() text of any std::exception it throws, or the sentinel "(nothing
// thrown)" so a missing throw shows up as a failed string comparison; exceptions not derived from
// std::exception are not caught and escape the test.
template <typename F>
std::string ThrownMessage(F&& f)
{
	try
	{
		f();
	}
	catch (const std::exception& e)
	{
		return e.what();
	}
	return "(nothing thrown)";
}

TEST(Memory, ZeroSizedBlocksAreRealBlocks)
{
	// A zero-byte request still yields a real block: a non-null pointer, a handle with a non-null
	// master pointer, and sizes that read back as 0.
	Ptr p = NewPtr(0);
	Handle h = NewHandle(0);
	ASSERT_NE(p, nullptr);
	ASSERT_NE(h, nullptr);
	ASSERT_NE(*h, nullptr);
	EXPECT_EQ(GetPtrSize(p), 0);
	EXPECT_EQ(GetHandleSize(h), 0);
	DisposePtr(p);
	DisposeHandle(h);
}

TEST(Memory, HandleIsTheHeadersMasterPointer)
{
	Handle h = NewHandleClear(64);
	// The header sits just before the payload, so stepping back sizeof(BlockHeader) from the
	// master pointer's target reaches it.
	const BlockHeader* header = reinterpret_cast<const BlockHeader*>(*h - sizeof(BlockHeader));
	EXPECT_EQ(header->cookie, BLOCK_COOKIE_LIVE);
	EXPECT_EQ(header->size, 64u);
	// The handle is the address of the header's own masterPtr field, which is why *h lands on the
	// payload right after the header.
	EXPECT_EQ(&header->masterPtr, h);
	EXPECT_EQ(header->resourceLink, nullptr);
	for (int i = 0; i < 64; i++)
		ASSERT_EQ((*h)[i], 0);
	EXPECT_EQ(reinterpret_cast<uintptr_t>(*h) % 16, 0u) << "payload keeps the host allocator's alignment";
	DisposeHandle(h);
}

TEST(Memory, CountersFollowAllocationAndFree)
{
	SInt32 bytes = GetLiveByteCount();
	SInt32 blocks = GetLiveBlockCount();

	Ptr p = NewPtr(100);
	// Each block costs 32 bytes beyond its payload: 100 + 32 = 132 here, and 10 + 32 = 42 for the
	// handle below, whether or not it is a Sys or Clear variant.
	EXPECT_EQ(GetLiveByteCount(), bytes + 132);
	EXPECT_EQ(GetLiveBlockCount(), blocks + 1);
	Handle h = NewHandleSysClear(10);
	EXPECT_EQ(GetLiveByteCount(), bytes + 132 + 42);
	EXPECT_EQ(GetLiveBlockCount(), blocks + 2);

	DisposePtr(p);
	DisposeHandle(h);
	// Counts are compared with the values read at the start, so blocks left live by other tests do
	// not affect the result.
	EXPECT_EQ(GetLiveByteCount(), bytes);
	EXPECT_EQ(GetLiveBlockCount(), blocks);
}

TEST(Memory, NullArgumentsAreIgnoredOnDispose)
{
	SInt32 blocks = GetLiveBlockCount();
	DisposePtr(nullptr);
	DisposeHandle(nullptr);
	Ptr nothing = nullptr;
	// A handle whose master pointer is null is ignored as well, like a null handle.
	DisposeHandle(&nothing);
	EXPECT_EQ(GetLiveBlockCount(), blocks);
}

TEST(Memory, NegativeSizesAreRefusedWithTheirMessages)
{
	EXPECT_THROW(NewPtr(-1), std::invalid_argument);
	// NewPtrClear reports with NewPtr's text, and NewHandleClear with NewHandle's text.
	EXPECT_EQ(ThrownMessage([] { NewPtr(-1); }), "trying to NewPtr negative size");
	EXPECT_EQ(ThrownMessage([] { NewPtrClear(-5); }), "trying to NewPtr negative size");
	EXPECT_THROW(NewHandle(-1), std::invalid_argument);
	EXPECT_EQ(ThrownMessage([] { NewHandle(-1); }), "trying to alloc negative size handle");
	EXPECT_EQ(ThrownMessage([] { NewHandleClear(-7); }), "trying to alloc negative size handle");
}

TEST(Memory, RepeatedFreeIsCaught)
{
	SInt32 blocks = GetLiveBlockCount();
	Ptr p = NewPtr(16);
	DisposePtr(p);
	// After the first dispose the header no longer reads as live, so a second dispose and a size
	// query both throw runtime_error with the double-free text.
	EXPECT_THROW(DisposePtr(p), std::runtime_error);
	EXPECT_EQ(ThrownMessage([&] { DisposePtr(p); }), "ptr/handle double free?");
	EXPECT_EQ(ThrownMessage([&] { GetPtrSize(p); }), "ptr/handle double free?");

	Handle h = NewHandle(16);
	DisposeHandle(h);
	EXPECT_EQ(ThrownMessage([&] { DisposeHandle(h); }), "ptr/handle double free?");
	EXPECT_EQ(ThrownMessage([&] { GetHandleSize(h); }), "ptr/handle double free?");
	// No counter changes, because a refused free throws before any count is adjusted.
	EXPECT_EQ(GetLiveBlockCount(), blocks) << "failed frees change no counter";
}

TEST(Memory, ForeignPointersAreCorrupted)
{
	// A fake block whose header reads garbage, and one that imitates a live header.
	alignas(16) char fake[64] = {};
	// The first 32 bytes play the header in front of fake + 32; filled with 0x5A, the cookie is
	// neither live nor freed, so the block is reported corrupted rather than double freed.
	std::memset(fake, 0x5A, 32);
	EXPECT_EQ(ThrownMessage([&] { DisposePtr(fake + 32); }), "corrupted ptr/handle");

	// Setting a live cookie, a size and a master pointer that points back at the payload is still
	// not enough, and each call below is refused as corrupted.
	BlockHeader* imitation = reinterpret_cast<BlockHeader*>(fake);
	imitation->cookie = BLOCK_COOKIE_LIVE;
	imitation->size = 32;
	imitation->masterPtr = fake + 32;
	EXPECT_EQ(ThrownMessage([&] { GetPtrSize(fake + 32); }), "corrupted ptr/handle");
	EXPECT_EQ(ThrownMessage([&] { DisposeHandle(&imitation->masterPtr); }), "corrupted ptr/handle");

	// Sizes of null blocks are not asked for by the game; they are refused, never read.
	EXPECT_EQ(ThrownMessage([] { GetPtrSize(nullptr); }), "corrupted ptr/handle");
	// Unlike DisposeHandle, size queries refuse a null handle and a null master pointer instead of
	// ignoring them.
	EXPECT_EQ(ThrownMessage([] { GetHandleSize(nullptr); }), "corrupted ptr/handle");
	Ptr nothing = nullptr;
	EXPECT_EQ(ThrownMessage([&] { GetHandleSize(&nothing); }), "corrupted ptr/handle");
}

TEST(Memory, OverwrittenHeaderIsCorrupted)
{
	Ptr p = NewPtr(8);
	BlockHeader* header = reinterpret_cast<BlockHeader*>(p - sizeof(BlockHeader));
	// The cookie is restored before DisposePtr, so the block is still freed and the counters
	// return to their earlier values.
	header->cookie = 0x12345678;
	EXPECT_EQ(ThrownMessage([&] { GetPtrSize(p); }), "corrupted ptr/handle");
	header->cookie = BLOCK_COOKIE_LIVE;
	DisposePtr(p);
}

TEST(Memory, PtrToHand)
{
	const char bytes[] = "payload";
	Handle h = nullptr;
	// PtrToHand copies the bytes into a new handle of exactly that length and stores it through
	// the second argument.
	EXPECT_EQ(PtrToHand(bytes, &h, 7), noErr);
	ASSERT_NE(h, nullptr);
	EXPECT_EQ(GetHandleSize(h), 7);
	EXPECT_EQ(std::memcmp(*h, bytes, 7), 0);
	DisposeHandle(h);

	Handle empty = nullptr;
	// A null source is accepted when the length is 0, and it yields an empty handle.
	EXPECT_EQ(PtrToHand(nullptr, &empty, 0), noErr);
	EXPECT_EQ(GetHandleSize(empty), 0);
	DisposeHandle(empty);

	Handle untouched = nullptr;
	// A null output, a negative length, or a null source with a non-zero length each return
	// paramErr, and no handle is written.
	EXPECT_EQ(PtrToHand(bytes, nullptr, 7), paramErr);
	EXPECT_EQ(PtrToHand(bytes, &untouched, -1), paramErr);
	EXPECT_EQ(PtrToHand(nullptr, &untouched, 3), paramErr);
	EXPECT_EQ(untouched, nullptr);
}

TEST(Memory, TempNewHandleAndBlockMove)
{
	OSErr err = -1;
	Handle h = TempNewHandle(4, &err);
	EXPECT_EQ(err, noErr);
	// BlockMove takes the source first and the destination second.
	BlockMove("abcd", *h, 4);
	EXPECT_EQ(std::memcmp(*h, "abcd", 4), 0);
	DisposeHandle(h);
}

TEST(Memory, UnsupportedCallsThrow)
{
	Handle h = NewHandle(4);
	// SetHandleSize and BlockMoveData throw instead of acting, and the handle is disposed normally
	// afterwards.
	EXPECT_THROW(SetHandleSize(h, 8), std::runtime_error);
	char a[4], b[4] = {};
	EXPECT_THROW(BlockMoveData(b, a, 4), std::runtime_error);
	DisposeHandle(h);
}

TEST(Memory, ResourceLinkIsKeptInTheHeader)
{
	Handle h = NewHandle(4);
	EXPECT_EQ(GetHandleResourceLink(h), nullptr);
	// The made-up address is only stored in the header and read back; it is never dereferenced.
	auto* entry = reinterpret_cast<ResourceEntry*>(uintptr_t(0x1000));
	SetHandleResourceLink(h, entry);
	EXPECT_EQ(GetHandleResourceLink(h), entry);
	DisposeHandle(h);
}

}  // namespace
