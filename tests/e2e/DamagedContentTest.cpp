// Damaged or missing content ends the game with its own clear message, never a crash or a hang. Each case
// damages one file that only a later level loads (its playfield, a creature only it has, its song, its
// sound bank, a texture of its kind), in a copy of the data folder, and starts that level with a route:
// the game must stop while setting the level up, with the fatal alert or the top-level report it gives for
// that damage, through its normal exit path (no signal, no sanitizer report), and the route must fail.
#include "e2e/GameProcess.h"
#include "support/FileBytes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

using namespace e2e;
using testing::ContainsRegex;
using testing::HasSubstr;
using testing::Not;
namespace fs = std::filesystem;

using TestFiles::Bytes;
using TestFiles::ReadFileBytes;
using TestFiles::WriteFileBytes;

namespace {


uint32_t BigEndian(const Bytes& b, size_t at, int size)
{
	if (at + size_t(size) > b.size())
		throw std::out_of_range("past the end of the side file");
	uint32_t v = 0;
	for (int i = 0; i < size; i++)
		v = (v << 8) | b[at + size_t(i)];
	return v;
}

void PutBigEndian32(Bytes& b, size_t at, uint32_t v)
{
	for (int i = 0; i < 4; i++)
		b[at + size_t(i)] = uint8_t(v >> (24 - 8 * i));
}

// Where the data of one resource starts in an AppleDouble side file: entry 2 is the fork; the fork's map
// lists the types, each with its references, each giving its data's offset in the data area (where a 32-bit
// length precedes the bytes).
size_t ResourceDataInSideFile(const Bytes& side, const char (&type)[5], int16_t id)
{
	const uint32_t wantedType = BigEndian(Bytes(type, type + 4), 0, 4);
	size_t fork = 0;
	const uint32_t entries = BigEndian(side, 24, 2);
	for (uint32_t e = 0; e < entries; e++)
		if (BigEndian(side, 26 + 12 * e, 4) == 2)
			fork = BigEndian(side, 26 + 12 * e + 4, 4);
	if (!fork)
		throw std::runtime_error("no resource fork entry");
	const size_t data = fork + BigEndian(side, fork, 4);
	const size_t map = fork + BigEndian(side, fork + 4, 4);
	const size_t typeList = map + BigEndian(side, map + 24, 2);
	const uint32_t numTypes = BigEndian(side, typeList, 2) + 1;
	for (uint32_t t = 0; t < numTypes; t++)
	{
		const size_t entry = typeList + 2 + 8 * t;
		if (BigEndian(side, entry, 4) != wantedType)
			continue;
		const uint32_t numRefs = BigEndian(side, entry + 4, 2) + 1;
		const size_t refs = typeList + BigEndian(side, entry + 6, 2);
		for (uint32_t r = 0; r < numRefs; r++)
			if (int16_t(BigEndian(side, refs + 12 * r, 2)) == id)
				return data + BigEndian(side, refs + 12 * r + 5, 3) + 4;
	}
	throw std::runtime_error(std::string("no resource ") + type);
}

enum class Damage
{
	Remove,          // the file is missing
	TruncateHalf,    // only its first half is there
	BadSideFile,     // the AppleDouble side file holding the resource fork lost its magic number
	NarrowPlayfield, // the playfield's header says the map is two tiles wide
};

struct DamageCase
{
	const char* name;
	int level;
	const char* file;        // in the data folder
	Damage damage;
	bool fatalAlert;         // the game's fatal alert (stdout), else the top-level report of an exception (stderr)
	const char* message;     // regular expression for the alert's or the report's text
};

void PrintTo(const DamageCase& c, std::ostream* out) { *out << c.name; }

const DamageCase kCases[] = {
	{"TruncatedModel", 7, "Models/Night_Models.3dmf", Damage::TruncateHalf, false,
		"Read past end of stream!"},
	{"MissingSkeleton", 9, "Skeletons/AntKing.skeleton.rsrc", Damage::Remove, true,
		"Assertion failed! LoadSkeletonFile:[0-9]+: fRefNum != -1"},
	{"BadPlayfield", 6, "Terrain/QueenBee.ter.rsrc", Damage::NarrowPlayfield, true,
		"Assertion failed! ReadDataFromPlayfieldFile:[0-9]+: gMapReadTilesWide >= SUPERTILE_TILES && "
		"gMapReadTilesWide <= MAX_STORED_MAP_TILES"},
	{"TruncatedPlayfield", 2, "Terrain/Pond.ter.rsrc", Damage::TruncateHalf, false,
		"Read past end of stream!"},
	{"TruncatedImage", 7, "Images/Textures/1004.tga", Damage::TruncateHalf, true,
		"Assertion failed! ReadTGA:[0-9]+: readCount == pixelDataLength"},
	{"MissingSong", 8, "Audio/AntHillSong.aiff", Damage::Remove, true,
		"Error -43 when trying to open :Audio:AntHillSong.aiff"},
	{"TruncatedSound", 5, "Audio/Hive.sounds/Pump.aiff", Damage::TruncateHalf, false,
		"Read past end of stream!"},
	{"DamagedResourceFork", 5, "Skeletons/Larva.skeleton.rsrc", Damage::BadSideFile, false,
		"No ADF magic"},
};

// A copy of the data folder made of symbolic links, but for the one damaged file, which is a real file.
// The game finds it beside its executable (a link to the real one).
void MakeDamagedCopy(const fs::path& into, const DamageCase& c)
{
	const fs::path data = BuildDirectory() / "Data";
	for (const fs::directory_entry& entry : fs::recursive_directory_iterator(data))
	{
		const fs::path target = into / "Data" / fs::relative(entry.path(), data);
		if (entry.is_directory())
			fs::create_directories(target);
		else
			fs::create_symlink(entry.path(), target);
	}
	fs::create_symlink(BuildDirectory() / "verdil", into / "verdil");

	const fs::path damaged = into / "Data" / c.file;
	ASSERT_TRUE(fs::is_symlink(damaged)) << c.file << " is not in the data folder";
	Bytes bytes = ReadFileBytes(data / c.file);
	fs::remove(damaged);
	switch (c.damage)
	{
		case Damage::Remove:
			return;
		case Damage::TruncateHalf:
			bytes.resize(bytes.size() / 2);
			break;
		case Damage::BadSideFile:
			bytes.at(0) ^= 0xFF;
			break;
		case Damage::NarrowPlayfield:
		{
			const size_t header = ResourceDataInSideFile(bytes, "Hedr", 1000);
			PutBigEndian32(bytes, header + 8, 2);	// map width, after the version and the item count
			break;
		}
	}
	WriteFileBytes(damaged, bytes);
}

class DamagedContent : public testing::TestWithParam<DamageCase>
{
};

TEST_P(DamagedContent, StartingTheLevelEndsWithTheGamesMessageNotACrash)
{
	const DamageCase& c = GetParam();
	if (!HaveDisplay())
		GTEST_SKIP() << "no X display (run the tests under xvfb-run)";

	TempFolder game;
	MakeDamagedCopy(game.Path(), c);
	if (HasFatalFailure())
		return;
	std::ofstream(game.Path() / "damaged.route") << "level " << c.level << "\nwait 1\nend\n";
	TempFolder config;

	GameOptions options;
	options.executable = game.Path() / "verdil";
	options.workingDirectory = game.Path();
	options.args = {"--playroute", (game.Path() / "damaged.route").string()};
	options.env = {{"XDG_CONFIG_HOME", config.Path().string()}, {"VERDIL_TRACE", "events"}};
	const GameResult result = RunGame(options, 120s);

	// Through the normal exit: a route the game quit before its end fails with code 1.
	ASSERT_FALSE(result.timedOut) << c.name << ": the game hung";
	ASSERT_EQ(result.signal, 0) << c.name << ": the game crashed\n" << result.err;
	EXPECT_EQ(result.exitCode, 1) << result.out << result.err;
	EXPECT_THAT(result.out, HasSubstr("ROUTE FAIL line 1: the game quit before the route ended"));
	EXPECT_THAT(result.out, Not(HasSubstr("EVENT level-start"))) << "the damage went unnoticed";

	if (c.fatalAlert)
	{
		EXPECT_THAT(result.out, ContainsRegex(std::string("VERDIL FATAL ALERT: ") + c.message + "\n"));
		EXPECT_THAT(result.err, Not(HasSubstr("Uncaught exception")));
	}
	else
	{
		EXPECT_THAT(result.err, ContainsRegex(std::string("Uncaught exception: ") + c.message + "\n"));
		// The report itself does not say which file it was: the reader names it just before.
		std::string named = c.file;
		if (named.size() > 5 && named.compare(named.size() - 5, 5, ".rsrc") == 0)
			named.resize(named.size() - 5);
		EXPECT_THAT(result.err, HasSubstr("/Data/" + named + "\": ")) << "the damaged file is not named";
	}
	EXPECT_THAT(result.err, Not(HasSubstr("Sanitizer")));
	EXPECT_THAT(result.err, Not(HasSubstr("runtime error:")));
}

INSTANTIATE_TEST_SUITE_P(OneLevelFile, DamagedContent, testing::ValuesIn(kCases),
	[](const testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

}  // namespace
