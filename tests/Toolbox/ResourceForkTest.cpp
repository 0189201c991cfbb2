// Resource forks: map reading, the resource-file chain and loading, over forks made by the tools writer.
#include "Toolbox/ResourceFork.h"
#include "Toolbox/FileRefNums.h"
#include "Toolbox/HostFiles.h"
#include "Toolbox/Memory.h"
#include "Toolbox/ToolboxLayer.h"
#include "lib/AppleDoubleWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>

using namespace Mirel;

namespace {

ByteVector Bytes(const std::string& s) { return ByteVector(s.begin(), s.end()); }

std::string TextOf(const ByteVector& v) { return std::string(v.begin(), v.end()); }

// Writes value big-endian at v[at..at+3]; for example, 0x01020304 becomes the bytes 01 02 03 04.
void PokeBE32(ByteVector& v, size_t at, uint32_t value)
{
	v[at] = uint8_t(value >> 24);
	v[at + 1] = uint8_t(value >> 16);
	v[at + 2] = uint8_t(value >> 8);
	v[at + 3] = uint8_t(value);
}

// Reads the four bytes back in the same order PokeBE32 wrote them.
uint32_t PeekBE32(const ByteVector& v, size_t at)
{
	return (uint32_t(v[at]) << 24) | (uint32_t(v[at + 1]) << 16) | (uint32_t(v[at + 2]) << 8) | v[at + 3];
}

// Reads a map from a fork placed after some leading bytes, as it sits inside a side file.
ResourceTypeMap ReadMapAt(const ByteVector& fork, size_t leading = 0, int16_t refNum = 5)
{
	// The filler bytes come before the fork, and the stream starts at the fork, so the reader must
	// work from its start position; the data positions it reports still count from the start of
	// the whole stream.
	std::string bytes(leading, '\x55');
	bytes += TextOf(fork);
	std::istringstream stream(bytes);
	stream.seekg(std::streamoff(leading));
	return ReadResourceMap(stream, refNum);
}

// Returns the text of an exception of the expected type E; any other std::exception is returned
// with a prefix, so a wrong type fails the string comparison.
template <class E>
std::string ThrownText(const ByteVector& fork)
{
	try
	{
		ReadMapAt(fork);
	}
	catch (const E& e)
	{
		return e.what();
	}
	catch (const std::exception& e)
	{
		return std::string("wrong exception type: ") + e.what();
	}
	return "nothing thrown";
}

// Four resources over three types, including a negative ID, an empty resource, a type whose first
// byte has the high bit set, and a 255-character name.
ResourceForkBuilder SampleFork()
{
	ResourceForkBuilder b;
	b.Add(MakeResType("Hedr"), 1000, Bytes("header!"), "Skeleton Header", kResAttr_Purgeable);
	b.Add(MakeResType("Bone"), 1001, Bytes("bone one"));
	b.Add(MakeResType("Bone"), -3, Bytes(""), "", kResAttr_Locked | kResAttr_Preload);
	b.Add(MakeResType("\xC0zzz"), 7, Bytes("high type"), std::string(255, 'n'));
	return b;
}

}

TEST(ResourceMap, ReadsTypesIDsNamesAttributesAndDataPositions)
{
	const ByteVector fork = SampleFork().Build();
	const size_t leading = 82;	// as if behind an AppleDouble header
	// Types are ordered as unsigned values, so "\xC0zzz" comes last; IDs are signed, so -3 comes
	// before 1001.
	const ResourceTypeMap map = ReadMapAt(fork, leading);

	// Types in unsigned order, IDs in signed order.
	ASSERT_EQ(map.size(), 3u);
	auto it = map.begin();
	EXPECT_EQ(it->first, MakeResType("Bone"));
	EXPECT_EQ((++it)->first, MakeResType("Hedr"));
	EXPECT_EQ((++it)->first, MakeResType("\xC0zzz"));

	const ResourceIDMap& bones = map.at(MakeResType("Bone"));
	ASSERT_EQ(bones.size(), 2u);
	EXPECT_EQ(bones.begin()->first, -3);

	const ResourceForkBuilder sample = SampleFork();
	for (const ResourceForkItem& item : sample.Items())
	{
		const ResourceEntry& e = map.at(item.type).at(item.id);
		EXPECT_EQ(e.refNum, 5);
		EXPECT_EQ(e.type, item.type);
		EXPECT_EQ(e.id, item.id);
		EXPECT_EQ(e.flags, item.attributes);
		EXPECT_EQ(e.name, item.name);
		ASSERT_EQ(e.size, item.data.size());
		// dataPosition counts from the start of the stream, so leading is subtracted before
		// indexing into the fork itself.
		EXPECT_EQ(ByteVector(fork.begin() + (e.dataPosition - leading),
			fork.begin() + (e.dataPosition - leading) + e.size), item.data);
	}
}

TEST(ResourceMap, DuplicateTypeAndIDKeepsTheEntryReadLast)
{
	ResourceForkBuilder b;
	b.Add(MakeResType("Hedr"), 1, Bytes("first"));
	b.Add(MakeResType("Hedr"), 1, Bytes("second!"), "later");
	const ResourceTypeMap map = ReadMapAt(b.Build());
	const ResourceEntry& e = map.at(MakeResType("Hedr")).at(1);
	// A size of 7 (the length of "second!") and the name "later" show that the second entry
	// replaced the first.
	EXPECT_EQ(e.size, 7u);
	EXPECT_EQ(e.name, "later");
}

TEST(ResourceMap, EmptyForkHasNoTypes)
{
	EXPECT_TRUE(ReadMapAt(ResourceForkBuilder().Build()).empty());
}

TEST(ResourceMap, DamagedForksFailWithTheirTexts)
{
	ResourceForkBuilder compressed = SampleFork();
	// One compressed resource makes the whole map unreadable, not just that entry.
	compressed.Add(MakeResType("Zzzz"), 9, Bytes("x"), "", kResAttr_Compressed);
	EXPECT_EQ(ThrownText<std::runtime_error>(compressed.Build()),
		"FSpOpenResFile: Compressed resources not supported yet");

	// Each of these values in the data-offset field is refused with the same runtime_error text.
	for (uint32_t offset : {0u, 255u, 257u, 512u, 0xFFFFFFFFu})
	{
		ByteVector wrongOffset = SampleFork().Build();
		PokeBE32(wrongOffset, RESFORK_DATA_OFFSET_FIELD, offset);
		EXPECT_EQ(ThrownText<std::runtime_error>(wrongOffset), "FSpOpenResFile: Unexpected data offset") << offset;
	}

	const ByteVector good = SampleFork().Build();
	// A fork cut short at any of these lengths fails with out_of_range from the stream readers,
	// not with runtime_error.
	for (size_t keep : {size_t(0), size_t(10), size_t(255), size_t(256), good.size() - 1})
	{
		ByteVector truncated(good.begin(), good.begin() + keep);
		EXPECT_EQ(ThrownText<std::out_of_range>(truncated), "Read past end of stream!") << keep;
	}

	ByteVector mapPastEnd = good;
	// A map offset far beyond the end of the data also ends in a read past the end.
	PokeBE32(mapPastEnd, RESFORK_MAP_OFFSET_FIELD, 0x7FFFFFF0);
	EXPECT_EQ(ThrownText<std::out_of_range>(mapPastEnd), "Read past end of stream!");
}

TEST(ResourceMap, OverlappingReferenceListsAreRefusedInsteadOfLoadingForever)
{
	// 8000 types whose reference lists all claim 65536 entries at the same place: half a billion
	// references in a fork with room for some seventy thousand.
	constexpr size_t kTypes = 8000;
	constexpr size_t kRefs = 65536;
	ResourceForkBuilder b;
	b.Add(MakeResType("Hedr"), 1, Bytes("x"));
	ByteVector fork = b.Build();
	const size_t map = PeekBE32(fork, RESFORK_MAP_OFFSET_FIELD);
	// The first 28 bytes of the map are kept; after them, the type count is written big-endian as
	// count minus one, which is 7999.
	fork.resize(map + 28);
	fork.push_back(uint8_t((kTypes - 1) >> 8));
	fork.push_back(uint8_t(kTypes - 1));
	// 2 + 8 × 8000 = 64002, which still fits the 16-bit offset field of each type entry.
	const size_t refListOffset = 2 + 8 * kTypes;	// from the type list start, map + 28
	for (size_t t = 0; t < kTypes; t++)
	{
		// Each type entry is 'Hedr', a count-minus-one of 0xFFFF (so 65536 references), and the
		// shared list offset.
		const uint8_t entry[8] = {'H', 'e', 'd', 'r', 0xFF, 0xFF, uint8_t(refListOffset >> 8), uint8_t(refListOffset)};
		fork.insert(fork.end(), entry, entry + 8);
	}
	for (size_t r = 0; r < kRefs; r++)
	{
		// Each 12-byte reference has a distinct 16-bit ID, a name offset of 0xFFFF, and zeros for
		// the rest; 65536 × 12 = 786432 bytes of references in total.
		const uint8_t ref[12] = {uint8_t(r >> 8), uint8_t(r), 0xFF, 0xFF};	// no name, data offset 0
		fork.insert(fork.end(), ref, ref + 12);
	}
	// The reader must stop with a read past the end rather than walk 8000 × 65536 overlapping
	// references.
	EXPECT_EQ(ThrownText<std::out_of_range>(fork), "Read past end of stream!");
}

//----------------------------------------------------------------------------------------------------
// Files: side files written by the tools library, opened through the file layer
//----------------------------------------------------------------------------------------------------

namespace {

namespace fs = std::filesystem;

// SetUp gives each test its own empty folder, named after the test, under the build directory.
// TearDown closes every resource file the test left open.
class ResourceFiles : public ::testing::Test
{
protected:
	fs::path mFolder;
	std::vector<SInt16> mOpen;

	void SetUp() override
	{
		InitToolboxLayer();
		mFolder = fs::path(VERDIL_BUILD_DIR) / "test-resource-forks" / ::testing::UnitTest::GetInstance()->current_test_info()->name();
		// Any leftovers from an earlier run of the same test are removed first, so old side files
		// cannot be opened by mistake.
		fs::remove_all(mFolder);
		fs::create_directories(mFolder);
	}

	void TearDown() override
	{
		// Files are closed newest first, the reverse of the order in which they were opened.
		for (auto it = mOpen.rbegin(); it != mOpen.rend(); ++it)
			CloseResFile(*it);
	}

	FSSpec Spec(const std::string& name) { return ToFSSpec(mFolder / name); }

	// Writes "<name>.rsrc" and opens it as a resource file.
	SInt16 WriteAndOpen(const std::string& name, const ResourceForkBuilder& fork)
	{
		// A reference number is recorded only when it is positive, so TearDown never closes a
		// failed open.
		WriteResourceSideFile(mFolder / name, fork);
		FSSpec spec = Spec(name);
		SInt16 refNum = FSpOpenResFile(&spec, fsRdPerm);
		EXPECT_EQ(ResError(), noErr);
		EXPECT_GT(refNum, 0);
		if (refNum > 0)
			mOpen.push_back(refNum);
		return refNum;
	}

	void Close(SInt16 refNum)
	{
		CloseResFile(refNum);
		// refNum must be a number WriteAndOpen recorded; removing it from mOpen stops TearDown
		// from closing it a second time.
		mOpen.erase(std::find(mOpen.begin(), mOpen.end(), refNum));
	}

	// Opens a side file made of raw bytes and returns what was thrown.
	std::string OpenFailure(const std::string& name, const ByteVector& sideFile)
	{
		// The raw bytes go straight to the side-file path, skipping the builder; success is
		// reported as "opened", and the opened file is still recorded for TearDown.
		WriteBytesToFile(SideFilePath(mFolder / name), sideFile);
		FSSpec spec = Spec(name);
		try
		{
			SInt16 refNum = FSpOpenResFile(&spec, fsRdPerm);
			if (refNum > 0)
				mOpen.push_back(refNum);
			return "opened";
		}
		catch (const std::exception& e)
		{
			return e.what();
		}
	}
};

ByteVector HandleBytes(Handle h) { return ByteVector(*h, *h + GetHandleSize(h)); }

}

TEST_F(ResourceFiles, RoundTripKeepsTypesIDsNamesAttributesAndBytes)
{
	const ResourceForkBuilder fork = SampleFork();
	WriteAndOpen("Sample.skeleton", fork);

	for (const ResourceForkItem& item : fork.Items())
	{
		Handle h = GetResource(item.type, item.id);
		ASSERT_NE(h, nullptr);
		EXPECT_EQ(ResError(), noErr);
		EXPECT_EQ(HandleBytes(h), item.data);
		EXPECT_EQ(GetResAttrs(h), item.attributes);

		SInt16 id = 0;
		ResType type = 0;
		char name[256];
		// The buffer is filled with 'x' first, so the std::string comparison below only matches if
		// GetResInfo writes a terminated name.
		std::memset(name, 'x', sizeof(name));
		GetResInfo(h, &id, &type, name);
		EXPECT_EQ(ResError(), noErr);
		EXPECT_EQ(id, item.id);
		EXPECT_EQ(type, item.type);
		EXPECT_EQ(std::string(name), item.name);
		ReleaseResource(h);
	}

	EXPECT_EQ(Count1Types(), 3);
	EXPECT_EQ(Count1Resources(MakeResType("Bone")), 2);
	EXPECT_EQ(Count1Resources(MakeResType("None")), 0);
	ResType type = 1;
	// Get1IndType counts from 1 over types in map order (Bone, Hedr, \xC0zzz), so index 2 is Hedr;
	// index 4 is past the third type and sets the type to 0.
	Get1IndType(&type, 2);
	EXPECT_EQ(type, MakeResType("Hedr"));
	Get1IndType(&type, 4);
	EXPECT_EQ(type, 0u);

	Handle second = Get1IndResource(MakeResType("Bone"), 2);	// IDs in order: -3, 1001
	ASSERT_NE(second, nullptr);
	EXPECT_EQ(TextOf(HandleBytes(second)), "bone one");
	ReleaseResource(second);
	// An index past a known type's count returns null with resNotFound, but an unknown type below
	// throws out_of_range instead.
	EXPECT_EQ(Get1IndResource(MakeResType("Bone"), 3), nullptr);
	EXPECT_EQ(ResError(), resNotFound);
	try
	{
		Get1IndResource(MakeResType("None"), 1);
		ADD_FAILURE() << "no exception";
	}
	catch (const std::out_of_range& e)
	{
		EXPECT_STREQ(e.what(), "invalid map<K, T> key");
	}
}

TEST_F(ResourceFiles, ChainSearchesTheCurrentFileThenEarlierOnes)
{
	ResourceForkBuilder a, b;
	a.Add(MakeResType("Hedr"), 1, Bytes("from A"));
	a.Add(MakeResType("Hedr"), 2, Bytes("only A"));
	b.Add(MakeResType("Hedr"), 1, Bytes("from B"));
	b.Add(MakeResType("Hedr"), 3, Bytes("only B"));
	const SInt16 refA = WriteAndOpen("A.ter", a);
	const SInt16 refB = WriteAndOpen("B.ter", b);
	// Opening a resource file makes it the current one.
	EXPECT_EQ(CurResFile(), refB);

	auto Load = [](SInt16 id) {
		Handle h = GetResource(MakeResType("Hedr"), id);
		if (!h)
			return std::string("null");
		std::string s = TextOf(HandleBytes(h));
		ReleaseResource(h);
		return s;
	};
	// Searching starts in B, the current file, and falls back to A, which was opened earlier; that
	// is why ID 2 is still found.
	EXPECT_EQ(Load(1), "from B");
	EXPECT_EQ(Load(2), "only A");
	EXPECT_EQ(Load(3), "only B");

	UseResFile(refA);
	EXPECT_EQ(ResError(), noErr);
	EXPECT_EQ(Load(1), "from A");
	// With A current, B is not searched, because it comes later in the chain.
	EXPECT_EQ(Load(3), "null");
	EXPECT_EQ(ResError(), resNotFound);

	// Closing the last file while current makes the one before it current.
	UseResFile(refB);
	Close(refB);
	EXPECT_EQ(CurResFile(), refA);
	EXPECT_EQ(Load(1), "from A");
	Close(refA);
	// With every file closed, nothing in the chain is searched and the lookup gives null.
	EXPECT_EQ(Load(1), "null");
	EXPECT_EQ(ResError(), resNotFound);
}

TEST_F(ResourceFiles, DetachedResourcesOutliveTheirFile)
{
	ResourceForkBuilder fork;
	fork.Add(MakeResType("Hedr"), 5, Bytes("kept"), "name");
	fork.Add(MakeResType("Zero"), 0, Bytes(""));
	const SInt16 ref = WriteAndOpen("Detach.ter", fork);

	// A zero-length resource still loads as a non-null handle of size 0.
	Handle empty = GetResource(MakeResType("Zero"), 0);
	ASSERT_NE(empty, nullptr);
	EXPECT_EQ(GetHandleSize(empty), 0);
	ReleaseResource(empty);

	Handle h = GetResource(MakeResType("Hedr"), 5);
	ASSERT_NE(h, nullptr);
	// After DetachResource, the bytes survive closing the file, but the handle is no longer known
	// as a resource; GetResInfo reports resNotFound, and the handle is freed with DisposeHandle.
	DetachResource(h);
	EXPECT_EQ(ResError(), noErr);
	Close(ref);
	EXPECT_EQ(TextOf(HandleBytes(h)), "kept");
	SInt16 id = 0;
	GetResInfo(h, &id, nullptr, nullptr);
	EXPECT_EQ(ResError(), resNotFound);
	DisposeHandle(h);

	Handle plain = NewHandle(4);
	// Detaching a handle that was never a resource, or asking for info on a null handle, sets
	// resNotFound and does not throw.
	DetachResource(plain);
	EXPECT_EQ(ResError(), resNotFound);
	GetResInfo(nullptr, &id, nullptr, nullptr);
	EXPECT_EQ(ResError(), resNotFound);
	DisposeHandle(plain);
}

TEST_F(ResourceFiles, ChainMisuseThrowsItsTexts)
{
	struct Case { SInt16 refNum; bool close; const char* text; };
	// Reference number 0 and negative numbers get texts naming the call; an unknown positive
	// number gets the lowercase "illegal refNum" text from both calls.
	const Case cases[] = {
		{0, false, "UseResFile: Using the System file's resource fork is not implemented."},
		{-2, false, "UseResFile: Illegal refNum"},
		{999, false, "illegal refNum"},
		{0, true, "CloseResFile: Closing the System file's resource fork is not implemented."},
		{-2, true, "CloseResFile: Illegal refNum"},
		{999, true, "illegal refNum"},
	};
	for (const Case& c : cases)
	{
		try
		{
			if (c.close)
				CloseResFile(c.refNum);
			else
				UseResFile(c.refNum);
			ADD_FAILURE() << c.text;
		}
		catch (const std::runtime_error& e)
		{
			EXPECT_STREQ(e.what(), c.text);
		}
	}
	EXPECT_EQ(ResError(), unimpErr);	// UseResFile sets it before checking
}

TEST_F(ResourceFiles, UseResFileOfAnOpenDataForkIsRfNumErr)
{
	WriteBytesToFile(mFolder / "Plain.dat", Bytes("data"));
	FSSpec spec = Spec("Plain.dat");
	SInt16 dataRef = -1;
	// A reference number that is open only as a data fork makes UseResFile print to stderr and set
	// rfNumErr instead of throwing.
	ASSERT_EQ(FSpOpenDF(&spec, fsRdPerm, &dataRef), noErr);
	::testing::internal::CaptureStderr();
	UseResFile(dataRef);
	EXPECT_EQ(::testing::internal::GetCapturedStderr(), "no RF open with refNum " + std::to_string(dataRef) + "\n");
	EXPECT_EQ(ResError(), rfNumErr);
	FSClose(dataRef);
}

TEST_F(ResourceFiles, DamagedSideFilesFailWithTheirTextsAndHoldNoReferenceNumber)
{
	ByteVector wrongOffset = SampleFork().Build();
	// Data offset 260 is one of the values the map reader refuses, and here it is wrapped inside a
	// real side file.
	PokeBE32(wrongOffset, RESFORK_DATA_OFFSET_FIELD, 260);
	ByteVector compressed = ResourceForkBuilder().Add(MakeResType("Hedr"), 1, Bytes("z"), "", kResAttr_Compressed).Build();
	const ByteVector fork = SampleFork().Build();
	ByteVector notAppleDouble = BuildResourceSideFile(fork);
	// Flipping one bit in the fourth byte spoils the 4-byte AppleDouble magic at the start of the
	// file.
	notAppleDouble[3] ^= 1;
	ByteVector truncatedEntry = BuildResourceSideFile(fork);
	// Cutting 10 bytes off the end leaves the last entry running past the end of the file.
	truncatedEntry.resize(truncatedEntry.size() - 10);

	struct Case { const char* name; ByteVector side; const char* text; };
	const Case cases[] = {
		{"WrongOffset", BuildResourceSideFile(wrongOffset), "FSpOpenResFile: Unexpected data offset"},
		{"Compressed", BuildResourceSideFile(compressed), "FSpOpenResFile: Compressed resources not supported yet"},
		{"NoEntry2", BuildAppleDouble({{kAppleDouble_FinderInfo, ByteVector(32, 0)}, {kAppleDouble_DataFork, fork}}),
			"Didn't find entry ID=2 in ADF"},
		{"NoMagic", notAppleDouble, "No ADF magic"},
		{"Empty", ByteVector(), "Read past end of stream!"},
		{"Truncated", truncatedEntry, "Read past end of stream!"},
	};

	// A refused file must not keep a reference number: the next open gets the same number again.
	WriteResourceSideFile(mFolder / "Good.ter", SampleFork());
	FSSpec good = Spec("Good.ter");
	// The first number is taken and released again, so every later successful open should get that
	// same number back.
	const SInt16 first = FSpOpenResFile(&good, fsRdPerm);
	CloseResFile(first);
	for (const Case& c : cases)
	{
		EXPECT_EQ(OpenFailure(c.name, c.side), c.text) << c.name;
		const SInt16 again = FSpOpenResFile(&good, fsRdPerm);
		EXPECT_EQ(again, first) << c.name;
		CloseResFile(again);
	}
}

TEST_F(ResourceFiles, MissingFileAndWritePermissionAreResErrors)
{
	FSSpec missing;
	// The missing file's spec borrows the folder's parent ID from a spec made inside the folder.
	FSMakeFSSpec(0, ToFSSpec(mFolder / "x").parID, "Missing.ter", &missing);
	// A missing file is reported as -1 with fnfErr rather than an exception.
	EXPECT_EQ(FSpOpenResFile(&missing, fsRdPerm), -1);
	EXPECT_EQ(ResError(), fnfErr);

	WriteResourceSideFile(mFolder / "Write.ter", SampleFork());
	FSSpec spec = Spec("Write.ter");
	// Only read permission is supported; asking for read-write returns -1 with unimpErr.
	EXPECT_EQ(FSpOpenResFile(&spec, fsRdWrPerm), -1);
	EXPECT_EQ(ResError(), unimpErr);
}

TEST_F(ResourceFiles, ResourceRunningPastTheForkIsRefusedBeforeAllocating)
{
	ResourceForkBuilder b;
	b.Add(MakeResType("Hedr"), 1, Bytes("abcd"));
	ByteVector fork = b.Build();
	// RESFORK_HEADER_SIZE is where the first resource's data starts, so this overwrites that
	// resource's length word; the map itself stays valid and the open succeeds.
	PokeBE32(fork, RESFORK_HEADER_SIZE, 0x7FFFFFF0);	// the resource's length word
	WriteBytesToFile(SideFilePath(mFolder / "Long.ter"), BuildResourceSideFile(fork));
	FSSpec spec = Spec("Long.ter");
	const SInt16 ref = FSpOpenResFile(&spec, fsRdPerm);
	// The number is recorded without a check, because this open is expected to succeed.
	mOpen.push_back(ref);
	const SInt32 blocksBefore = GetLiveBlockCount();
	try
	{
		GetResource(MakeResType("Hedr"), 1);
		ADD_FAILURE() << "no exception";
	}
	catch (const std::out_of_range& e)
	{
		EXPECT_STREQ(e.what(), "Read past end of stream!");
	}
	// An unchanged block count shows the oversized length was refused before any handle was
	// allocated.
	EXPECT_EQ(GetLiveBlockCount(), blocksBefore);
}
