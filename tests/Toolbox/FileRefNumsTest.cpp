// Reference numbers, opening forks (data files and AppleDouble side files) and the byte-level calls.
#include "Toolbox/AppleDouble.h"
#include "Toolbox/FileRefNums.h"
#include "Toolbox/MemStream.h"
#include "Toolbox/ToolboxLayer.h"

#include "Toolbox/ScratchFolder.h"
#include "lib/AppleDoubleWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>

using namespace Mirel;
namespace fs = std::filesystem;

namespace {

// Turns bytes into the string form that ScratchFolder::WriteFile takes.
std::string AsString(const ByteVector& bytes)
{
	return std::string(bytes.begin(), bytes.end());
}

// Each test gets its own scratch folder registered as a directory of volume 0. TearDown compares
// the reference-number count with the one taken in SetUp, so any fork left open fails the test.
class FileRefNums : public testing::Test
{
protected:
	void SetUp() override
	{
		InitToolboxLayer();
		dirID = GetHostVolume().GetDirectoryID(scratch.Path());
		allocatedBefore = GetRefNumTable().GetAllocatedCount();
	}

	void TearDown() override
	{
		EXPECT_EQ(GetRefNumTable().GetAllocatedCount(), allocatedBefore) << "every test closes what it opens";
	}

	// Ignores FSMakeFSSpec's result, so a name that doesn't exist yet still yields a filled spec
	// for FSpCreate or an expected-failure check.
	FSSpec Spec(const char* name)
	{
		FSSpec spec{};
		FSMakeFSSpec(0, dirID, name, &spec);
		return spec;
	}

	// Returns what() of any std::exception the call throws, or a fixed text when nothing is
	// thrown. That way an absent throw shows up as a readable mismatch.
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

	ScratchFolder scratch;
	SInt32 dirID = -1;
	int allocatedBefore = 0;
};

TEST_F(FileRefNums, WriteThenReadTheDataFork)
{
	FSSpec spec = Spec(":Save");
	ASSERT_EQ(FSpCreate(&spec, 0, 0, 0), noErr);

	SInt16 out = -1;
	ASSERT_EQ(FSpOpenDF(&spec, fsWrPerm, &out), noErr);
	// Data forks get numbers above 0; number 0 stands for the System file.
	EXPECT_GT(out, 0);
	SInt32 count = 10;
	EXPECT_EQ(FSWrite(out, &count, "0123456789"), noErr);
	EXPECT_EQ(count, 10);
	EXPECT_EQ(FSClose(out), noErr);
	EXPECT_EQ(scratch.ReadFile("Save"), "0123456789");

	SInt16 in = -1;
	ASSERT_EQ(FSpOpenDF(&spec, fsRdPerm, &in), noErr);
	SInt32 length = 0, position = -1;
	EXPECT_EQ(GetEOF(in, &length), noErr);
	EXPECT_EQ(length, 10);

	char buffer[16] = {};
	count = 4;
	EXPECT_EQ(FSRead(in, &count, buffer), noErr);
	EXPECT_EQ(std::string(buffer, 4), "0123");
	EXPECT_EQ(GetFPos(in, &position), noErr);
	EXPECT_EQ(position, 4);
	EXPECT_EQ(GetEOF(in, &length), noErr);
	EXPECT_EQ(GetFPos(in, &position), noErr);
	EXPECT_EQ(position, 4) << "GetEOF keeps the position";

	// Only six bytes remain after the mark at 4. The read returns eofErr, sets count to the six
	// bytes it did read, and leaves the mark at 10.
	count = 16;
	EXPECT_EQ(FSRead(in, &count, buffer), eofErr);
	EXPECT_EQ(count, 6);
	EXPECT_EQ(std::string(buffer, 6), "456789");

	// Positioning works after the end was reached.
	EXPECT_EQ(SetFPos(in, fsFromStart, 2), noErr);
	// fsFromMark is relative to the current mark, so 2 + 3 = 5. Below, fsFromLEOF with −1 lands on
	// byte 9.
	EXPECT_EQ(SetFPos(in, fsFromMark, 3), noErr);
	EXPECT_EQ(GetFPos(in, &position), noErr);
	EXPECT_EQ(position, 5);
	EXPECT_EQ(SetFPos(in, fsFromLEOF, -1), noErr);
	count = 1;
	EXPECT_EQ(FSRead(in, &count, buffer), noErr);
	EXPECT_EQ(buffer[0], '9');

	// The mark was 10 after reading the last byte, and the refused seek doesn't move it.
	EXPECT_EQ(SetFPos(in, fsFromStart, -5), ioErr) << "before the start";
	EXPECT_EQ(GetFPos(in, &position), noErr);
	EXPECT_EQ(position, 10) << "a refused position leaves the mark alone";

	// Position modes 0 and 4 are not supported. They throw std::invalid_argument rather than
	// returning an error code.
	EXPECT_EQ(ThrownMessage([&] { SetFPos(in, 0, 0); }), "SetFPos: unsupported posMode");
	EXPECT_THROW(SetFPos(in, 4, 0), std::invalid_argument);
	EXPECT_EQ(FSClose(in), noErr);
	// The first close freed the number, so closing it again is an unknown-number error.
	EXPECT_EQ(FSClose(in), rfNumErr);
}

TEST_F(FileRefNums, WritingAloneTruncatesReadWriteDoesNot)
{
	scratch.WriteFile("Data", "abcdef");
	FSSpec spec = Spec(":Data");
	SInt16 refNum = -1;

	// Read-write access overwrites in place from position 0. Only the first two bytes change.
	ASSERT_EQ(FSpOpenDF(&spec, fsRdWrPerm, &refNum), noErr);
	SInt32 count = 2;
	EXPECT_EQ(FSWrite(refNum, &count, "XY"), noErr);
	EXPECT_EQ(FSClose(refNum), noErr);
	EXPECT_EQ(scratch.ReadFile("Data"), "XYcdef");

	// Write-only access truncates the file when it opens, even if nothing is written.
	ASSERT_EQ(FSpOpenDF(&spec, fsWrPerm, &refNum), noErr);
	EXPECT_EQ(FSClose(refNum), noErr);
	EXPECT_EQ(scratch.ReadFile("Data"), "");
}

TEST_F(FileRefNums, PermissionsAndArgumentChecks)
{
	scratch.WriteFile("File", "abc");
	scratch.WriteFile("File.rsrc", AsString(BuildResourceSideFile(ByteVector(8, 0))));
	FSSpec spec = Spec(":File");

	struct Case { bool resourceFork; SInt8 permission; };
	// fsCurPerm is refused for both forks, and the resource fork opens only for reading. Each
	// refusal returns unimpErr and sets the number to −1.
	const Case refused[] = {{false, fsCurPerm}, {true, fsCurPerm}, {true, fsWrPerm}, {true, fsRdWrPerm}};
	for (const Case& c : refused)
	{
		SInt16 refNum = 99;
		OSErr err = c.resourceFork ? FSpOpenRF(&spec, c.permission, &refNum) : FSpOpenDF(&spec, c.permission, &refNum);
		EXPECT_EQ(err, unimpErr);
		EXPECT_EQ(refNum, -1);
	}

	SInt16 writer = -1, reader = -1;
	ASSERT_EQ(FSpOpenDF(&spec, fsWrPerm, &writer), noErr);
	ASSERT_EQ(FSpOpenDF(&spec, fsRdPerm, &reader), noErr);
	char buffer[4];
	SInt32 count = 1;
	// A write-only fork can't be read (ioErr) and a read-only one can't be written (wrPermErr). A
	// negative count is rejected with paramErr before either check.
	EXPECT_EQ(FSRead(writer, &count, buffer), ioErr);
	EXPECT_EQ(FSWrite(reader, &count, "z"), wrPermErr);
	count = -1;
	EXPECT_EQ(FSRead(reader, &count, buffer), paramErr);
	EXPECT_EQ(FSWrite(writer, &count, "z"), paramErr);
	EXPECT_EQ(FSClose(writer), noErr);
	EXPECT_EQ(FSClose(reader), noErr);

	// Reference number 0 is the System file: valid, never open.
	count = 1;
	EXPECT_EQ(FSClose(0), fnOpnErr);
	EXPECT_EQ(FSRead(0, &count, buffer), fnOpnErr);
	EXPECT_EQ(FSWrite(0, &count, "z"), fnOpnErr);
	SInt32 value;
	EXPECT_EQ(GetEOF(0, &value), fnOpnErr);
	EXPECT_EQ(GetFPos(0, &value), fnOpnErr);
	EXPECT_EQ(SetFPos(0, fsFromStart, 0), fnOpnErr);
	// −1 and 5000 lie outside the table. These calls return rfNumErr, and the C++ accessors throw
	// instead.
	for (SInt16 bad : {SInt16(-1), SInt16(5000)})
	{
		EXPECT_EQ(FSClose(bad), rfNumErr);
		EXPECT_EQ(FSRead(bad, &count, buffer), rfNumErr);
		EXPECT_EQ(FSWrite(bad, &count, "z"), rfNumErr);
		EXPECT_EQ(GetEOF(bad, &value), rfNumErr);
		EXPECT_EQ(SetFPos(bad, fsFromStart, 0), rfNumErr);
		EXPECT_EQ(ThrownMessage([&] { GetStream(bad); }), "illegal refNum");
		EXPECT_EQ(ThrownMessage([&] { GetForkSpec(bad); }), "illegal refNum");
	}

	FSSpec elsewhere = spec;
	// Only volume 0 exists, so any other vRefNum is nsvErr and the out number is still reset to
	// −1.
	elsewhere.vRefNum = 2;
	SInt16 refNum = 99;
	EXPECT_EQ(FSpOpenDF(&elsewhere, fsRdPerm, &refNum), nsvErr);
	EXPECT_EQ(refNum, -1);
}

TEST_F(FileRefNums, ResourceForkLivesInTheSideFile)
{
	// A side file with a Finder-info entry first and the fork after it; no data file at all.
	ByteVector fork = {'F', 'O', 'R', 'K', 1, 2, 3};
	// The Finder-info entry comes first, so the fork doesn't start right after the header. Opening
	// it has to read the entry table to find the offset.
	ByteVector side = BuildAppleDouble({{kAppleDouble_FinderInfo, ByteVector(32, 0xEE)}, {kAppleDouble_ResourceFork, fork}});
	scratch.WriteFile("Terrain/Lawn.ter.rsrc", AsString(side));

	FSSpec spec{};
	// The name resolves even without a data file because a side file named "<name>.rsrc" sits next
	// to it.
	ASSERT_EQ(FSMakeFSSpec(0, dirID, ":Terrain:Lawn.ter", &spec), noErr);
	SInt16 refNum = 99;
	EXPECT_EQ(FSpOpenDF(&spec, fsRdPerm, &refNum), fnfErr);
	EXPECT_EQ(refNum, -1);

	ASSERT_EQ(FSpOpenRF(&spec, fsRdPerm, &refNum), noErr);
	// The fork keeps the data file's name, without the ".rsrc" suffix.
	EXPECT_STREQ(GetForkSpec(refNum).name, "Lawn.ter");
	EXPECT_TRUE(IsRefNumOpen(refNum));
	// The stream starts at the fork's first byte, not at the side file's header.
	std::iostream& stream = GetStream(refNum);
	char head[4];
	stream.read(head, 4);
	EXPECT_EQ(std::string(head, 4), "FORK");
	EXPECT_EQ(FSClose(refNum), noErr);
	EXPECT_FALSE(IsRefNumOpen(refNum));

	FSSpec noSide{};
	FSMakeFSSpec(0, dirID, ":Terrain:Pond.ter", &noSide);
	EXPECT_EQ(FSpOpenRF(&noSide, fsRdPerm, &refNum), fnfErr);
}

TEST_F(FileRefNums, DamagedSideFilesFailWithTheirTexts)
{
	ByteVector good = BuildAppleDouble({{kAppleDouble_ResourceFork, ByteVector(4, 0)}});
	ByteVector badMagic = good;
	// The first four bytes are the magic number. Flipping one bit of them, or changing a version
	// byte, gives the same "No ADF magic" text.
	badMagic[3] ^= 1;
	ByteVector badVersion = good;
	badVersion[5] = 1;
	ByteVector noEntry2 = BuildAppleDouble({{kAppleDouble_FinderInfo, ByteVector(32, 0)}});
	// The 26-byte header is followed by 12-byte entries. Cutting at 30 stops inside the first
	// entry, while the 7-byte case stops inside the header.
	ByteVector truncatedTable = ByteVector(good.begin(), good.begin() + 30);
	ByteVector forkBeyondEnd = good;
	// Byte 30 is the high byte of the first entry's big-endian offset, so the offset becomes at
	// least 0x7F000000.
	forkBeyondEnd[26 + 4] = 0x7F;   // offset of entry 2 far past the end: reading there fails later

	struct Case { const char* name; ByteVector bytes; const char* message; };
	const Case cases[] = {
		{"Magic", badMagic, "No ADF magic"},
		{"Version", badVersion, "No ADF magic"},
		{"Empty", ByteVector(), "Read past end of stream!"},
		{"Short", ByteVector(good.begin(), good.begin() + 7), "Read past end of stream!"},
		{"NoEntry", noEntry2, "Didn't find entry ID=2 in ADF"},
		{"Truncated", truncatedTable, "Read past end of stream!"},
	};
	for (const Case& c : cases)
	{
		scratch.WriteFile(std::string(c.name) + ".rsrc", AsString(c.bytes));
		FSSpec spec = Spec(c.name);
		SInt16 refNum = 99;
		// A failed open throws, yet the out number still ends at −1, and TearDown confirms no
		// number stays allocated.
		EXPECT_EQ(ThrownMessage([&] { FSpOpenRF(&spec, fsRdPerm, &refNum); }), c.message) << c.name;
		EXPECT_EQ(refNum, -1) << c.name;
	}

	// Past the end of a host file the seek itself succeeds; the first read then fails.
	scratch.WriteFile("Far.rsrc", AsString(forkBeyondEnd));
	FSSpec far = Spec("Far");
	SInt16 refNum = -1;
	ASSERT_EQ(FSpOpenRF(&far, fsRdPerm, &refNum), noErr);
	char byte;
	SInt32 count = 1;
	// The read hits the end at once: eofErr with zero bytes.
	EXPECT_EQ(FSRead(refNum, &count, &byte), eofErr);
	EXPECT_EQ(count, 0);
	EXPECT_EQ(FSClose(refNum), noErr);
}

TEST_F(FileRefNums, LocatorStaysInsideAMemoryStream)
{
	ByteVector side = BuildAppleDouble({{kAppleDouble_ResourceFork, ByteVector(4, 7)}});
	memstream stream(side.data(), side.size());
	// On a memory stream the locator returns the fork's offset, here the last four bytes, and
	// leaves the stream there.
	EXPECT_EQ(SeekToAppleDoubleResourceFork(stream), uint32_t(side.size() - 4));
	EXPECT_EQ(stream.get(), 7);

	side[26 + 4] = 0x7F;
	memstream far(side.data(), side.size());
	// Unlike a host file, seeking past a memory stream's end throws right away.
	EXPECT_EQ(ThrownMessage([&] { SeekToAppleDoubleResourceFork(far); }), "Read past end of stream!");
}

TEST_F(FileRefNums, NumbersAreReusedAndTheTableShrinks)
{
	FSSpec specs[3];
	SInt16 refNums[3];
	for (int i = 0; i < 3; i++)
	{
		std::string name = "F" + std::to_string(i);
		scratch.WriteFile(name, "x");
		specs[i] = Spec(name.c_str());
		ASSERT_EQ(FSpOpenDF(&specs[i], fsRdPerm, &refNums[i]), noErr);
	}
	// Fresh numbers come out consecutively.
	EXPECT_EQ(refNums[1], refNums[0] + 1);
	EXPECT_EQ(refNums[2], refNums[0] + 2);
	int slots = GetRefNumTable().GetSlotCount();

	EXPECT_EQ(FSClose(refNums[0]), noErr);
	// Closing a number below the highest one keeps the table's size, and the next open reuses it.
	EXPECT_EQ(GetRefNumTable().GetSlotCount(), slots);
	SInt16 reused = -1;
	ASSERT_EQ(FSpOpenDF(&specs[0], fsRdPerm, &reused), noErr);
	EXPECT_EQ(reused, refNums[0]);

	EXPECT_EQ(FSClose(refNums[2]), noErr);
	EXPECT_EQ(GetRefNumTable().GetSlotCount(), slots - 1);
	EXPECT_EQ(FSClose(refNums[1]), noErr);
	EXPECT_EQ(FSClose(reused), noErr);
	// Closing the highest number drops its slot along with any free slots directly beneath it.
	// After all three close, the table is three slots shorter.
	EXPECT_EQ(GetRefNumTable().GetSlotCount(), slots - 3);
}

TEST(RefNumTable, AllocationOrderAndLimits)
{
	// Ids start at 0. Freed ids come back last-freed-first, and GetMaxAllocatedCount keeps the
	// highest count ever reached.
	RefNumTable table;
	EXPECT_EQ(table.Allocate(), 0);
	EXPECT_EQ(table.Allocate(), 1);
	EXPECT_EQ(table.Allocate(), 2);
	EXPECT_EQ(table.Allocate(), 3);

	table.Free(1);
	table.Free(2);
	EXPECT_EQ(table.GetSlotCount(), 4);
	EXPECT_EQ(table.Allocate(), 2) << "the most recently freed number comes back first";
	EXPECT_EQ(table.Allocate(), 1);

	table.Free(2);
	// Freeing id 3 trims the top slot and the free slot 2 below it, leaving slots 0 and 1.
	table.Free(3);   // the last slot goes, and 2 under it
	EXPECT_EQ(table.GetSlotCount(), 2);
	EXPECT_EQ(table.GetAllocatedCount(), 2);
	EXPECT_EQ(table.GetMaxAllocatedCount(), 4);

	try
	{
		table.Free(3);
		ADD_FAILURE() << "no exception";
	}
	catch (const std::invalid_argument& e)
	{
		EXPECT_STREQ(e.what(), "id isn't allocated");
	}
	EXPECT_THROW(table.Free(-1), std::invalid_argument);

	// Allocation stays dense up to MAX_REFNUMS slots, and one more throws std::length_error.
	while (table.GetAllocatedCount() < MAX_REFNUMS)
		table.Allocate();
	EXPECT_EQ(table.GetSlotCount(), MAX_REFNUMS);
	try
	{
		table.Allocate();
		ADD_FAILURE() << "no exception";
	}
	catch (const std::length_error& e)
	{
		EXPECT_STREQ(e.what(), "too many items allocated");
	}
	table.Free(MAX_REFNUMS - 1);
	EXPECT_EQ(table.Allocate(), MAX_REFNUMS - 1);
}

TEST_F(FileRefNums, FSOpenReadsByNameFromTheWorkingDirectory)
{
	// Directory 0 is the working directory; FSOpen opens for reading only.
	scratch.WriteFile("Named", "hello");
	// The name is the scratch file's path relative to the current directory, prefixed with a
	// colon, because directory 0 stands for the working directory.
	std::string name = ":" + fs::relative(scratch / "Named", fs::current_path()).string();
	SInt16 refNum = -1;
	ASSERT_EQ(FSOpen(name.c_str(), 0, &refNum), noErr);
	char buffer[5];
	SInt32 count = 5;
	EXPECT_EQ(FSRead(refNum, &count, buffer), noErr);
	EXPECT_EQ(std::string(buffer, 5), "hello");
	// FSOpen opens read-only, so writing is refused.
	EXPECT_EQ(FSWrite(refNum, &count, buffer), wrPermErr);
	EXPECT_EQ(FSClose(refNum), noErr);

	EXPECT_EQ(FSOpen(":NoSuchFileHere", 0, &refNum), fnfErr);
	EXPECT_EQ(refNum, -1);
}

}  // namespace
