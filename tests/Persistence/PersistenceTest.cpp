// Preferences, saved games and high scores: file layouts, defaults, validation, and that a failed write
// never costs the player the previous file.
#include "Persistence/HighScores.h"
#include "support/FileBytes.h"
#include "Persistence/UserFilesFixture.h"
#include "Persistence/Prefs.h"
#include "Persistence/SavedGames.h"
#include "Persistence/UserFiles.h"
#include "System/Alerts.h"
#include "System/GameFlow.h"
#include "Player/Player.h"
#include "Toolbox/ToolboxLayer.h"
#include "Objects/ObjectNodes.h"
#include "QD3D/MeshEffects.h"
#include "QD3D/ModelGroups.h"
#include "QD3D/Renderer.h"
#include "QD3D/View.h"
#include "System/DebugOverlay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace Mirel;
namespace fs = std::filesystem;

using TestFiles::Bytes;
using TestFiles::ReadFileBytes;
using TestFiles::WriteFileBytes;

namespace {


// Builds a valid prefs file image of PREFS_FILE_SIZE bytes from the given record, so the tests can
// write exactly what a save would produce and then damage parts of it.
Bytes PrefsFile(const PrefsType& prefs)
{
	Bytes bytes(PREFS_FILE_SIZE);
	EncodePrefsFile(prefs, bytes.data());
	return bytes;
}

// Compares the raw bytes of both records, padding included, so a difference in any field fails the
// comparison.
bool SamePrefs(const PrefsType& a, const PrefsType& b) { return std::memcmp(&a, &b, sizeof(PrefsType)) == 0; }

// Adds a sorted listing of everything under the test's config folder, used to check which files
// and folders a call created or left behind.
class UserFiles : public UserFilesFixture
{
protected:
	std::vector<std::string> FolderContents() const
	{
		std::vector<std::string> names;
		// Paths are listed relative to mConfig, so the game folder shows as "Verdil" and its files
		// as "Verdil/<name>". Recursion picks up both.
		for (const auto& e : fs::recursive_directory_iterator(mConfig))
			names.push_back(fs::relative(e.path(), mConfig).string());
		// Sorting removes any dependence on directory iteration order, so the list can be compared
		// with an exact expected vector.
		std::sort(names.begin(), names.end());
		return names;
	}
};

}

//----------------------------------------------------------------------------------------------------
// Preferences
//----------------------------------------------------------------------------------------------------

TEST_F(UserFiles, FirstRunUsesDefaultsAndCreatesNothingUntilAWrite)
{
	// Setting a non-default value first proves that SetDefaultPrefs really overwrites gPrefs when
	// there is no prefs file.
	gPrefs.fullscreen = 0;
	SetDefaultPrefs();
	EXPECT_TRUE(SamePrefs(gPrefs, DefaultPrefs()));
	EXPECT_EQ(gPrefs.fullscreen, 1);
	EXPECT_EQ(gPrefs.mouseSensitivity, 2);
	EXPECT_EQ(gPrefs.bottomBar, 1);

	// With no save file yet, reading a slot's header and loading a slot both report fnfErr.
	// Deleting a missing slot does nothing, and none of the three calls creates the folder.
	SaveGameType record;
	EXPECT_EQ(ReadSaveGameHeader(0, &record), fnfErr);
	EXPECT_EQ(LoadSavedGame(2), fnfErr);
	DeleteSaveGame(1);
	EXPECT_TRUE(FolderContents().empty());

	// The first successful write creates the game folder with the Prefs file inside it and nothing
	// else.
	EXPECT_EQ(SavePrefs(), noErr);
	EXPECT_EQ(FolderContents(), (std::vector<std::string>{"Verdil", "Verdil/Prefs"}));
}

TEST_F(UserFiles, PrefsFileIsTheHeaderAndNineBytesAndReadsBack)
{
	// Nine values. In the file they follow the 16-byte header in the same order and unchanged,
	// giving 25 bytes in all.
	PrefsType custom = {1, 1, 0, 1, 4, 0, 1, 3, 2};
	gPrefs = custom;
	ASSERT_EQ(SavePrefs(), noErr);

	const Bytes file = ReadFileBytes(mGameFolder / "Prefs");
	Bytes expected = {'N', 'e', 'w', 'V', 'e', 'r', 'd', 'i', 'l', 'P', 'r', 'e', 'f', 's', '0', '5',
		1, 1, 0, 1, 4, 0, 1, 3, 2};
	EXPECT_EQ(file, expected);

	// Resetting to the defaults before loading shows that LoadPrefs, and not leftover state,
	// brings the custom values back.
	gPrefs = DefaultPrefs();
	EXPECT_EQ(LoadPrefs(), noErr);
	EXPECT_TRUE(SamePrefs(gPrefs, custom));
	EXPECT_EQ(gPrefs.fullscreen, 0);	// starts windowed
}

TEST_F(UserFiles, WrongSizeOrHeaderIsIgnored)
{
	PrefsType windowed = DefaultPrefs();
	windowed.fullscreen = 0;
	const Bytes good = PrefsFile(windowed);

	// The bad images are: one byte too long, one byte short, empty, and the good image with a
	// single header byte XORed with 0x20.
	std::vector<Bytes> bad;
	Bytes longer = good;
	longer.push_back(0);
	bad.push_back(longer);
	bad.push_back(Bytes(good.begin(), good.end() - 1));
	bad.push_back(Bytes());
	// Each header position is damaged on its own, so a correct size alone is not enough to be
	// accepted.
	for (int i = 0; i < PREFS_HEADER_LENGTH; i++)
	{
		Bytes b = good;
		b[size_t(i)] ^= 0x20;
		bad.push_back(b);
	}
	for (const Bytes& b : bad)
	{
		WriteFileBytes(mGameFolder / "Prefs", b);
		SetDefaultPrefs();
		// Streaming the size labels which image failed; every header case has the full size.
		EXPECT_TRUE(SamePrefs(gPrefs, DefaultPrefs())) << b.size();
		EXPECT_EQ(gPrefs.fullscreen, 1);
	}

	// The undamaged image is accepted, so the rejections above come from the damage alone. Its
	// fullscreen value of 0 differs from the default 1.
	WriteFileBytes(mGameFolder / "Prefs", good);
	SetDefaultPrefs();
	EXPECT_EQ(gPrefs.fullscreen, 0);
}

TEST_F(UserFiles, OutOfRangeMouseSensitivityFallsBackToTheDefault)
{
	// Out-of-range levels, up to the largest uint8_t, must each print the warning and reset only
	// mouseSensitivity.
	for (uint8_t level : {uint8_t(5), uint8_t(200), uint8_t(255)})
	{
		PrefsType stored = DefaultPrefs();
		stored.mouseSensitivity = level;
		stored.kiddieMode = 1;
		WriteFileBytes(mGameFolder / "Prefs", PrefsFile(stored));
		::testing::internal::CaptureStdout();
		SetDefaultPrefs();
		const std::string out = ::testing::internal::GetCapturedStdout();
		EXPECT_NE(out.find("Illegal mouse sensitivity level in prefs!"), std::string::npos);
		EXPECT_EQ(gPrefs.mouseSensitivity, DEFAULT_MOUSE_SENSITIVITY);
		EXPECT_EQ(gPrefs.kiddieMode, 1);	// the rest of the record is still used
	}
	// MAX_MOUSE_SENSITIVITY itself is kept, so the upper bound is inclusive.
	PrefsType top = DefaultPrefs();
	top.mouseSensitivity = MAX_MOUSE_SENSITIVITY;
	WriteFileBytes(mGameFolder / "Prefs", PrefsFile(top));
	SetDefaultPrefs();
	EXPECT_EQ(gPrefs.mouseSensitivity, MAX_MOUSE_SENSITIVITY);
}

//----------------------------------------------------------------------------------------------------
// A write that fails half-way
//----------------------------------------------------------------------------------------------------

TEST_F(UserFiles, FailedWritesLeaveThePreviousFilesIntact)
{
	// Previous files, as a earlier session left them.
	gPrefs.kiddieMode = 1;
	// These baseline files are written with no injected failure. Their bytes and the folder
	// listing are the snapshots compared after every failed write.
	ASSERT_EQ(SavePrefs(), noErr);
	gLevelIndex = 2;
	gPlayerInfo = PlayerInfo{1234, 2, 0.5f, 0.25f, 3};
	ASSERT_EQ(SaveGame(0), noErr);
	gHighScores[0].score = 999;
	// Copies eleven space-padded characters, the same shape as the names AddHighScore stores. No
	// terminator is copied.
	std::memcpy(gHighScores[0].name, "OLD NAME   ", 11);
	ASSERT_EQ(SaveHighScores(), noErr);
	const std::vector<std::string> before = FolderContents();
	const Bytes oldPrefs = ReadFileBytes(mGameFolder / "Prefs");
	const Bytes oldSave = ReadFileBytes(mGameFolder / "SaveA");
	const Bytes oldScores = ReadFileBytes(mGameFolder / "HighScores");

	// All three states are changed, so each save would write different bytes. An unchanged file
	// then proves that the failed write did not replace it.
	gPrefs = DefaultPrefs();
	gLevelIndex = 6;
	gHighScores[0].score = 5;
	// Every check is repeated for each failAfter count given to the injection hook. The value -1,
	// used below and in the fixture, turns injection off.
	for (SInt32 failAfter : {0, 1, 12, 24})
	{
		// Tags any failure with the failAfter value in effect at the time.
		SCOPED_TRACE(failAfter);
		SetUserFileWriteFailureForTesting(failAfter);

		// Prefs: the write failure stays a fatal assertion, but the old file survives it.
		::testing::internal::CaptureStdout();
		// Unlike the other two saves, SavePrefs reports a write failure through a fatal assertion,
		// which shows up here as a QuitRequest exception.
		EXPECT_THROW(SavePrefs(), QuitRequest);
		EXPECT_NE(::testing::internal::GetCapturedStdout().find("Assertion failed! SavePrefs:"), std::string::npos);

		::testing::internal::CaptureStdout();
		// Saved games and high scores instead return ioErr and print a message.
		EXPECT_EQ(SaveGame(0), ioErr);
		EXPECT_NE(::testing::internal::GetCapturedStdout().find("Error writing save file"), std::string::npos);

		::testing::internal::CaptureStdout();
		EXPECT_EQ(SaveHighScores(), ioErr);
		EXPECT_NE(::testing::internal::GetCapturedStdout().find("Unable to Save High Scores file!"), std::string::npos);

		EXPECT_EQ(ReadFileBytes(mGameFolder / "Prefs"), oldPrefs);
		EXPECT_EQ(ReadFileBytes(mGameFolder / "SaveA"), oldSave);
		EXPECT_EQ(ReadFileBytes(mGameFolder / "HighScores"), oldScores);
		// An equal listing shows that no temporary or partial file is left beside the originals
		// after a failure.
		EXPECT_EQ(FolderContents(), before);	// no temporary file left behind
	}

	// With injection off the same save succeeds and replaces the file. The listing is still
	// unchanged, so a successful write leaves no extra file either.
	SetUserFileWriteFailureForTesting(-1);
	EXPECT_EQ(SaveHighScores(), noErr);
	EXPECT_NE(ReadFileBytes(mGameFolder / "HighScores"), oldScores);
	EXPECT_EQ(FolderContents(), before);
}

//----------------------------------------------------------------------------------------------------
// Saved games
//----------------------------------------------------------------------------------------------------

TEST_F(UserFiles, SaveAfterForestRestoresAtHiveAttack)
{
	// Index 3 at save time is stored as level 4: the record holds the next level to play.
	gLevelIndex = 3;	// "Forest" completed
	// Four distinct bytes in the score make its byte order in the file visible.
	const PlayerInfo saved{0x01020304, 7, 0.75f, 0.5f, 9};
	gPlayerInfo = saved;
	ASSERT_EQ(SaveGame(1), noErr);

	const Bytes file = ReadFileBytes(mGameFolder / "SaveB");
	ASSERT_EQ(file.size(), SAVE_GAME_FILE_SIZE);
	// Offsets 0–3 begin with the version byte 0x20; offsets 4–7 hold the score 0x01020304 in
	// little-endian order.
	EXPECT_EQ(Bytes(file.begin(), file.begin() + 8), (Bytes{0x20, 0x01, 0, 0, 0x04, 0x03, 0x02, 0x01}));
	int64_t time = 0;
	// Offsets 8–15 hold the save time as a 64-bit value, which must be within 5 seconds of now.
	std::memcpy(&time, file.data() + 8, 8);
	EXPECT_LE(std::llabs(time - int64_t(std::time(nullptr))), 5);
	float health, ballTime;
	// Offsets 16 and 20 hold health and ballTime as 4-byte floats. Exact equality is usable
	// because 0.75 and 0.5 are exactly representable.
	std::memcpy(&health, file.data() + 16, 4);
	std::memcpy(&ballTime, file.data() + 20, 4);
	EXPECT_EQ(health, 0.75f);
	EXPECT_EQ(ballTime, 0.5f);
	// Offsets 24–31 hold level 4, lives 7, collectibleB 9 and five zero bytes, which completes the
	// 32-byte record.
	EXPECT_EQ(Bytes(file.begin() + 24, file.end()), (Bytes{4, 7, 9, 0, 0, 0, 0, 0}));

	SaveGameType header;
	ASSERT_EQ(ReadSaveGameHeader(1, &header), noErr);
	EXPECT_EQ(header.level, 4);

	// State is overwritten before loading, to prove that LoadSavedGame sets every field checked
	// below.
	gLevelIndex = 0;
	gPlayerInfo = PlayerInfo{0, 3, 1.0f, 1.0f, 0};
	ASSERT_EQ(LoadSavedGame(1), noErr);
	const PlayerInfo restored = gPlayerInfo;
	EXPECT_EQ(gLevelIndex, 4);	// "Hive Attack"
	EXPECT_TRUE(gWarpToLevel);
	EXPECT_EQ(gCurrentSaveSlot, 1);
	EXPECT_EQ(restored.score, saved.score);
	EXPECT_EQ(restored.lives, saved.lives);
	EXPECT_EQ(restored.health, saved.health);
	EXPECT_EQ(restored.ballTime, saved.ballTime);
	EXPECT_EQ(restored.collectibleB, saved.collectibleB);

	// Slot 1 maps to SaveB; slots 0 and 2 map to SaveA and SaveC.
	DeleteSaveGame(1);
	EXPECT_FALSE(fs::exists(mGameFolder / "SaveB"));
}

TEST_F(UserFiles, UnusableSaveFilesFailTheRestoreAndChangeNothing)
{
	gLevelIndex = 0;
	gPlayerInfo = PlayerInfo{0, 3, 1.0f, 1.0f, 0};
	ASSERT_EQ(SaveGame(2), noErr);
	const Bytes good = ReadFileBytes(mGameFolder / "SaveC");

	// Returns a copy of the good file with one byte overwritten.
	auto with = [&](size_t at, uint8_t value) { Bytes b = good; b[at] = value; return b; };
	const float nan = std::nanf("");
	Bytes nanHealth = good;
	std::memcpy(nanHealth.data() + 16, &nan, 4);
	Bytes tooMuchBall = good;
	const float two = 2.0f;
	std::memcpy(tooMuchBall.data() + 20, &two, 4);

	struct Case { const char* what; Bytes file; OSErr expected; };
	// Each case breaks one thing: the length, the version byte at offset 0, the level byte at
	// offset 24, or a float outside the accepted values.
	const std::vector<Case> cases = {
		{"short", Bytes(good.begin(), good.end() - 1), kBadSaveFileErr},
		{"empty", Bytes(), kBadSaveFileErr},
		{"version", with(0, 0x21), kBadSaveFileErr},
		{"level past the last", with(24, 10), kBadSaveFileErr},
		{"health not a number", nanHealth, kBadSaveFileErr},
		{"ball time above full", tooMuchBall, kBadSaveFileErr},
	};
	for (const Case& c : cases)
	{
		WriteFileBytes(mGameFolder / "SaveC", c.file);
		// These sentinel values are set before every load. Finding them unchanged afterwards shows
		// that a rejected file alters no game state.
		gLevelIndex = 7;
		gWarpToLevel = false;
		gCurrentSaveSlot = -1;
		gPlayerInfo = PlayerInfo{42, 1, 0.1f, 0.2f, 3};
		EXPECT_EQ(LoadSavedGame(2), c.expected) << c.what;
		EXPECT_EQ(gLevelIndex, 7) << c.what;
		EXPECT_FALSE(gWarpToLevel) << c.what;
		EXPECT_EQ(gCurrentSaveSlot, -1) << c.what;
		EXPECT_EQ(gPlayerInfo.score, 42) << c.what;
		SaveGameType header;
		// ReadSaveGameHeader applies the same checks and returns the same error.
		EXPECT_EQ(ReadSaveGameHeader(2, &header), c.expected) << c.what;
	}

	// A longer file still holds a good record in its first 32 bytes.
	Bytes longer = good;
	longer.push_back(0xEE);
	WriteFileBytes(mGameFolder / "SaveC", longer);
	// Bytes after the 32-byte record are ignored.
	EXPECT_EQ(LoadSavedGame(2), noErr);
}

TEST_F(UserFiles, SaveSlotOutsideTheThreeIsFatal)
{
	for (int slot : {-1, 3})
	{
		::testing::internal::CaptureStdout();
		EXPECT_THROW(MakeSaveGameFSSpec(slot), QuitRequest);
		const std::string out = ::testing::internal::GetCapturedStdout();
		EXPECT_NE(out.find(slot < 0 ? "Assertion failed! MakeSaveGameFSSpec:" : "Assertion failed! MakeSaveGameFSSpec:"),
			std::string::npos);
		// The failed condition's text shows which bound was broken: slot >= 0 for -1, and slot <
		// NUM_SAVE_FILES for 3.
		EXPECT_NE(out.find(slot < 0 ? "slot >= 0" : "slot < NUM_SAVE_FILES"), std::string::npos);
	}
}

//----------------------------------------------------------------------------------------------------
// High scores
//----------------------------------------------------------------------------------------------------

TEST_F(UserFiles, FirstLoadCreatesABlankTable)
{
	// With no file present, LoadHighScores writes a blank table of HIGH_SCORE_FILE_SIZE bytes.
	LoadHighScores();
	const Bytes file = ReadFileBytes(mGameFolder / "HighScores");
	ASSERT_EQ(file.size(), HIGH_SCORE_FILE_SIZE);
	for (int i = 0; i < NUM_HIGH_SCORES; i++)
	{
		// A blank entry is 11 spaces of name followed by five zero bytes. Those five include the
		// 4-byte score at offsets 12–15, which the 5000 check below reads.
		const uint8_t* e = file.data() + i * HIGH_SCORE_ENTRY_SIZE;
		EXPECT_EQ(std::string(e, e + 11), std::string(11, ' '));
		EXPECT_EQ(Bytes(e + 11, e + 16), Bytes(5, 0));
	}
}

TEST_F(UserFiles, ScoresRankUnsignedAndTiesStayBelow)
{
	for (int i = 0; i < NUM_HIGH_SCORES; i++)
		gHighScores[i].score = 1000 - 100 * i;	// 1000 ... 100
	// A score equal to the lowest entry is not entered; one point more takes tenth place.
	EXPECT_EQ(AddHighScore(100, "TIE"), -1);	// equal to the tenth: not entered
	EXPECT_EQ(AddHighScore(101, "ONE MORE"), 9);
	EXPECT_EQ(gHighScores[9].score, 101);
	EXPECT_STREQ(gHighScores[9].name, "ONE MORE   ");

	// Inserting at index 1 shifts the list down: 900 moves to index 2 and 101, which had just
	// taken tenth place, drops out, leaving 200 last.
	EXPECT_EQ(AddHighScore(1000, "SECOND"), 1);	// a tie ranks below the existing score
	EXPECT_EQ(gHighScores[0].score, 1000);
	EXPECT_EQ(gHighScores[2].score, 900);
	EXPECT_EQ(gHighScores[9].score, 200);		// the old tenth dropped out

	// As unsigned, -1 is the largest value, so it ranks first.
	EXPECT_EQ(HighScoreRank(-1), 0);			// compared as unsigned: above everything
	// The tab and DEL become spaces and the name is cut to 11 characters. The literal is split so
	// that \x7F does not swallow the following C as one more hex digit.
	EXPECT_EQ(AddHighScore(5000, "A\tB\x7F" "CDEFGHIJKLMNOP"), 0);
	EXPECT_STREQ(gHighScores[0].name, "A B CDEFGHI");

	// The table on disk reads back the same.
	HighScoreType saved[NUM_HIGH_SCORES];
	// Nothing here calls SaveHighScores, so matching values after clearing and reloading prove
	// that AddHighScore already wrote the file.
	std::memcpy(saved, gHighScores, sizeof(saved));
	ClearHighScores();
	LoadHighScores();
	for (int i = 0; i < NUM_HIGH_SCORES; i++)
	{
		EXPECT_STREQ(gHighScores[i].name, saved[i].name);
		EXPECT_EQ(gHighScores[i].score, saved[i].score);
	}
	const Bytes file = ReadFileBytes(mGameFolder / "HighScores");
	// 5000 is 0x1388, stored at offsets 12–15 as 88 13 00 00.
	EXPECT_EQ(Bytes(file.begin() + 12, file.begin() + 16), (Bytes{0x88, 0x13, 0, 0}));	// 5000 little-endian
}

TEST_F(UserFiles, DamagedHighScoreFilesAreReadSafely)
{
	// Short: what was read is kept and the file goes, to be recreated blank next time.
	Bytes shortFile(40, 'Q');
	// The 40-byte file is shorter than a full table, and the zero at offset 11 ends entry 0's
	// name.
	shortFile[11] = 0;
	WriteFileBytes(mGameFolder / "HighScores", shortFile);
	LoadHighScores();
	EXPECT_STREQ(gHighScores[0].name, "QQQQQQQQQQQ");
	// Entry 0's score bytes 12–15 are all 'Q' (0x51), giving 0x51515151.
	EXPECT_EQ(gHighScores[0].score, 0x51515151);
	EXPECT_STREQ(gHighScores[1].name, "QQQQQQQQQQQ");
	// Entry 2 starts at byte 32, so only 8 of its name bytes were read. Spaces fill the rest of
	// the name.
	EXPECT_STREQ(gHighScores[2].name, "QQQQQQQQ   ");
	EXPECT_FALSE(fs::exists(mGameFolder / "HighScores"));
	LoadHighScores();
	EXPECT_EQ(ReadFileBytes(mGameFolder / "HighScores").size(), HIGH_SCORE_FILE_SIZE);

	// Unprintable names and a missing terminator never reach the screens as such.
	Bytes garbage(HIGH_SCORE_FILE_SIZE + 7);
	// i*37+3 truncated to a byte spreads values over the whole 0–255 range, control and high bytes
	// included, in a file 7 bytes longer than a full table.
	for (size_t i = 0; i < garbage.size(); i++)
		garbage[i] = uint8_t(i * 37 + 3);
	WriteFileBytes(mGameFolder / "HighScores", garbage);
	LoadHighScores();
	for (const HighScoreType& e : gHighScores)
	{
		// Every name must come out exactly HIGH_SCORE_NAME_LENGTH printable ASCII characters long,
		// with a terminator.
		EXPECT_EQ(std::strlen(e.name), size_t(HIGH_SCORE_NAME_LENGTH));
		for (int i = 0; i < HIGH_SCORE_NAME_LENGTH; i++)
			EXPECT_TRUE(e.name[i] >= 0x20 && e.name[i] <= 0x7E);
	}
	EXPECT_TRUE(fs::exists(mGameFolder / "HighScores"));	// read completely: kept
}
