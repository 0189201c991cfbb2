// The player's files survive an interrupted save: a writer killed at any moment, a disk that fills up, and
// the temporary file a killed writer leaves behind. The real writers run (SavePrefs, SaveGame,
// SaveHighScores) in forked children, so a kill or a file-size limit hits them exactly as it would the game.
#include "Persistence/HighScores.h"
#include "support/FileBytes.h"
#include "Persistence/UserFilesFixture.h"
#include "Persistence/Prefs.h"
#include "Persistence/SavedGames.h"
#include "Persistence/UserFiles.h"
#include "Player/Player.h"
#include "System/Alerts.h"
#include "System/GameFlow.h"
#include "Toolbox/ToolboxLayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Mirel;
namespace fs = std::filesystem;

using TestFiles::Bytes;
using TestFiles::ReadFileBytes;
using TestFiles::WriteFileBytes;

namespace {


// One of the three files, with two versions of its contents: what the game's globals hold for each, the
// bytes the file must then have, and what the game's own reader makes of the file on disk.
struct PlayerFile
{
	const char* name;
	void (*select)(int version);             // puts version 0 or 1 into the game's globals
	OSErr (*save)();                          // the game's writer
	Bytes (*expected)(int version);           // the file's bytes for that version
	int (*readBack)();                        // the version the game's reader finds, -1 for neither
	size_t timestampAt = 0, timestampSize = 0;  // bytes that hold the time of the save, not compared
};

PrefsType PrefsVersion(int version)
{
	PrefsType prefs = DefaultPrefs();
	prefs.kiddieMode = uint8_t(version);
	prefs.fullscreen = uint8_t(1 - version);
	prefs.mouseSensitivity = version ? 4 : 1;
	prefs.dragonflySteering = version ? 3 : 0;
	return prefs;
}

PlayerInfo PlayerVersion(int version)
{
	return version ? PlayerInfo{987654, 5, 0.25f, 0.75f, 11} : PlayerInfo{1234, 2, 1.0f, 0.5f, 3};
}

int LevelVersion(int version) { return version ? 7 : 2; }

void ScoresVersion(int version, HighScoreType table[NUM_HIGH_SCORES])
{
	for (int i = 0; i < NUM_HIGH_SCORES; i++)
	{
		std::snprintf(table[i].name, sizeof(table[i].name), "%-11.11s", version ? "NEW SCORER" : "OLD");
		table[i].name[HIGH_SCORE_NAME_LENGTH] = '\0';
		table[i].score = (version ? 50000 : 9000) - 100 * i;
	}
}

const PlayerFile kPrefsFile = {
	"Prefs",
	[](int version) { gPrefs = PrefsVersion(version); },
	[] { return SavePrefs(); },
	[](int version) {
		Bytes bytes(PREFS_FILE_SIZE);
		EncodePrefsFile(PrefsVersion(version), bytes.data());
		return bytes;
	},
	[] {
		gPrefs = DefaultPrefs();
		if (LoadPrefs() != noErr)
			return -1;
		for (int version : {0, 1})
		{
			const PrefsType expected = PrefsVersion(version);
			if (std::memcmp(&gPrefs, &expected, sizeof(PrefsType)) == 0)
				return version;
		}
		return -1;
	},
};

const PlayerFile kSaveFile = {
	"SaveA",
	[](int version) {
		gPlayerInfo = PlayerVersion(version);
		gLevelIndex = LevelVersion(version);
	},
	[] { return SaveGame(0); },
	[](int version) {
		const PlayerInfo info = PlayerVersion(version);
		SaveGameType record{};
		record.version = SAVE_GAME_VERSION;
		record.score = info.score;
		record.playerHealth = info.health;
		record.ballTimer = info.ballTime;
		record.level = uint8_t(LevelVersion(version) + 1);
		record.lives = uint8_t(info.lives);
		record.collectibleB = uint8_t(info.collectibleB);
		Bytes bytes(SAVE_GAME_FILE_SIZE);
		EncodeSaveGame(record, bytes.data());
		return bytes;
	},
	[] {
		SaveGameType record{};
		if (ReadSaveGameHeader(0, &record) != noErr)
			return -1;
		for (int version : {0, 1})
		{
			const PlayerInfo info = PlayerVersion(version);
			if (record.score == info.score && record.lives == info.lives && record.playerHealth == info.health &&
				record.ballTimer == info.ballTime && record.collectibleB == info.collectibleB &&
				record.level == LevelVersion(version) + 1)
				return version;
		}
		return -1;
	},
	8, 8,
};

const PlayerFile kHighScoresFile = {
	"HighScores",
	[](int version) { ScoresVersion(version, gHighScores); },
	[] { return SaveHighScores(); },
	[](int version) {
		HighScoreType table[NUM_HIGH_SCORES];
		ScoresVersion(version, table);
		Bytes bytes(HIGH_SCORE_FILE_SIZE);
		EncodeHighScores(table, bytes.data());
		return bytes;
	},
	[] {
		ClearHighScores();
		LoadHighScores();
		for (int version : {0, 1})
		{
			HighScoreType table[NUM_HIGH_SCORES];
			ScoresVersion(version, table);
			bool same = true;
			for (int i = 0; i < NUM_HIGH_SCORES; i++)
				same = same && std::strcmp(table[i].name, gHighScores[i].name) == 0 && table[i].score == gHighScores[i].score;
			if (same)
				return version;
		}
		return -1;
	},
};

class InterruptedSave : public UserFilesFixture
{
protected:
	fs::path FileOf(const PlayerFile& file) const { return mGameFolder / file.name; }
	fs::path TempOf(const PlayerFile& file) const { return mGameFolder / (std::string(file.name) + kTempFileSuffix); }

	// The file holds exactly one of the two versions (the time of the save aside).
	::testing::AssertionResult HoldsAVersion(const PlayerFile& file) const
	{
		Bytes bytes = ReadFileBytes(FileOf(file));
		if (file.timestampSize && bytes.size() >= file.timestampAt + file.timestampSize)
			std::fill_n(bytes.begin() + long(file.timestampAt), file.timestampSize, uint8_t(0));
		if (bytes == file.expected(0) || bytes == file.expected(1))
			return ::testing::AssertionSuccess();
		return ::testing::AssertionFailure() << file.name << " is neither version: " << bytes.size() << " bytes";
	}
};

// Writes the two versions in turn until killed. Tells the parent through `ready` once it is about to start.
[[noreturn]] void WriteForever(const PlayerFile& file, int ready)
{
	const char go = 1;
	if (write(ready, &go, 1) != 1)
		_exit(3);
	for (int version = 1;; version ^= 1)
	{
		file.select(version);
		try
		{
			if (file.save() != noErr)
				_exit(2);
		}
		catch (...)
		{
			_exit(2);
		}
	}
}

}  // namespace

//----------------------------------------------------------------------------------------------------
// A writer killed at a random moment
//----------------------------------------------------------------------------------------------------

TEST_F(InterruptedSave, KilledWriterLeavesTheOldOrTheNewFileAndTheNextSaveCleansUp)
{
	std::mt19937 random(20261214);
	constexpr int kKillsPerFile = 60;

	for (const PlayerFile* file : {&kPrefsFile, &kSaveFile, &kHighScoresFile})
	{
		SCOPED_TRACE(file->name);

		// The old file, and how long one save takes here (the kills spread over a few of them).
		file->select(0);
		const auto start = std::chrono::steady_clock::now();
		constexpr int kTimedSaves = 5;
		for (int i = 0; i < kTimedSaves; i++)
			ASSERT_EQ(file->save(), noErr);
		const auto oneSave = (std::chrono::steady_clock::now() - start) / kTimedSaves;
		const int64_t spreadMicros = std::max<int64_t>(
			50, 3 * std::chrono::duration_cast<std::chrono::microseconds>(oneSave).count());
		std::uniform_int_distribution<int64_t> delay(0, spreadMicros);

		int leftovers = 0;
		for (int kill = 0; kill < kKillsPerFile; kill++)
		{
			int pipeEnds[2];
			ASSERT_EQ(pipe(pipeEnds), 0);
			const pid_t child = fork();
			ASSERT_GE(child, 0);
			if (child == 0)
			{
				close(pipeEnds[0]);
				WriteForever(*file, pipeEnds[1]);
			}
			close(pipeEnds[1]);
			char go = 0;
			const bool started = read(pipeEnds[0], &go, 1) == 1;
			close(pipeEnds[0]);

			std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
			::kill(child, SIGKILL);
			int status = 0;
			ASSERT_EQ(waitpid(child, &status, 0), child);
			ASSERT_TRUE(started);
			ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
				<< "the writer stopped by itself (a failed save), status " << status;

			// Never a damaged file, whether compared byte by byte or read by the game.
			ASSERT_TRUE(HoldsAVersion(*file)) << "after kill " << kill;
			const int version = file->readBack();
			ASSERT_NE(version, -1) << "the game's reader refused the file after kill " << kill;
			ASSERT_TRUE(fs::exists(FileOf(*file))) << "the reader dropped the file after kill " << kill;

			// The next run saves over a temporary file the killed writer left, and leaves none behind.
			if (fs::exists(TempOf(*file)))
			{
				leftovers++;
				file->select(1 - version);
				ASSERT_EQ(file->save(), noErr);
				EXPECT_FALSE(fs::exists(TempOf(*file)));
				EXPECT_EQ(file->readBack(), 1 - version);
			}
		}
		// Kills spread over several saves land inside one often; if none did, the test proved nothing.
		EXPECT_GT(leftovers, 0) << "no kill landed while a temporary file existed";
		RecordProperty(std::string(file->name) + "_kills_mid_write", leftovers);
	}
}

//----------------------------------------------------------------------------------------------------
// A stale temporary file, a full disk
//----------------------------------------------------------------------------------------------------

TEST_F(InterruptedSave, StaleTemporaryFilesAreNeitherReadNorKept)
{
	for (const PlayerFile* file : {&kPrefsFile, &kSaveFile, &kHighScoresFile})
	{
		SCOPED_TRACE(file->name);
		// A killed writer's temporary file, longer than the real contents and holding a valid-looking start:
		// it must neither be taken for the file nor leave its tail in the next one.
		Bytes stale = file->expected(1);
		stale.resize(4096, 0x5A);
		WriteFileBytes(TempOf(*file), stale);
		file->select(0);
		ASSERT_EQ(file->save(), noErr);
		EXPECT_FALSE(fs::exists(TempOf(*file)));
		EXPECT_TRUE(HoldsAVersion(*file));
		EXPECT_EQ(ReadFileBytes(FileOf(*file)).size(), file->expected(0).size());
		EXPECT_EQ(file->readBack(), 0);
	}
	// Only stale temporary files: the game starts as on a first run.
	fs::remove_all(mGameFolder);
	WriteFileBytes(TempOf(kPrefsFile), kPrefsFile.expected(1));
	gPrefs.fullscreen = 0;
	SetDefaultPrefs();
	EXPECT_EQ(gPrefs.fullscreen, 1);
	SaveGameType record;
	EXPECT_NE(ReadSaveGameHeader(0, &record), noErr);
}

TEST_F(InterruptedSave, FullDiskLeavesThePreviousFilesIntact)
{
	std::vector<Bytes> before;
	for (const PlayerFile* file : {&kPrefsFile, &kSaveFile, &kHighScoresFile})
	{
		file->select(0);
		ASSERT_EQ(file->save(), noErr);
		before.push_back(ReadFileBytes(FileOf(*file)));
	}

	// A child whose files may not grow past 8 bytes: the kernel refuses the rest of each write, as a full
	// disk would (the buffered bytes only reach the file when it is closed).
	const pid_t child = fork();
	ASSERT_GE(child, 0);
	if (child == 0)
	{
		signal(SIGXFSZ, SIG_IGN);
		const rlimit limit = {8, 8};
		if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
			_exit(100);
		int failed = 0;
		int bit = 1;
		for (const PlayerFile* file : {&kPrefsFile, &kSaveFile, &kHighScoresFile})
		{
			file->select(1);
			try
			{
				if (file->save() != noErr)
					failed |= bit;
			}
			catch (const QuitRequest&)
			{
				failed |= bit;	// a fatal assertion is a failure reported too
			}
			bit <<= 1;
		}
		_exit(failed);
	}
	int status = 0;
	ASSERT_EQ(waitpid(child, &status, 0), child);
	ASSERT_TRUE(WIFEXITED(status)) << status;
	ASSERT_NE(WEXITSTATUS(status), 100) << "setrlimit failed";
	EXPECT_EQ(WEXITSTATUS(status), 7) << "every writer reports the failure (bits: prefs, save, scores)";

	int i = 0;
	for (const PlayerFile* file : {&kPrefsFile, &kSaveFile, &kHighScoresFile})
	{
		SCOPED_TRACE(file->name);
		EXPECT_EQ(ReadFileBytes(FileOf(*file)), before[size_t(i++)]);
		EXPECT_FALSE(fs::exists(TempOf(*file)));
		EXPECT_EQ(file->readBack(), 0);
	}
}
