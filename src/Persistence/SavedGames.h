// Saved games: three slots, each a 32-byte little-endian file "SaveA".."SaveC".
#pragma once

#include "Toolbox/ToolboxTypes.h"
#include "Toolbox/HostFiles.h"

#include <cstddef>
#include <cstdint>

constexpr int NUM_SAVE_FILES = 3;
constexpr uint32_t SAVE_GAME_VERSION = 0x120;
constexpr size_t SAVE_GAME_FILE_SIZE = 32;
constexpr Mirel::OSErr kBadSaveFileErr = -208;	// short file, wrong version or impossible contents
constexpr Mirel::OSType kSaveFileType = Mirel::FourCC("BSav");

// The record as stored.
struct SaveGameType
{
	uint32_t	version;		// SAVE_GAME_VERSION
	int32_t		score;
	int64_t		timestamp;		// seconds since 1970-01-01 UTC
	float		playerHealth;
	float		ballTimer;
	uint8_t		level;			// level to resume at: the completed level + 1
	uint8_t		lives;
	uint8_t		collectibleB;	// game-long counter B of the infobar
};

// The save slot of the current run, -1 for none. Set by a successful restore or by the first save;
// the main menu resets it when it ends.
extern int32_t gCurrentSaveSlot;

// Fatal assertions "slot >= 0" and "slot < NUM_SAVE_FILES"; creates the game folder when missing.
Mirel::FSSpec MakeSaveGameFSSpec(int slot);

// Saves the player info (gPlayerInfo) and the level after gLevelIndex into the slot, replacing the old
// save only once the new one is complete. Failures are alerts ("Error creating save file", "Error
// opening save file for writing", "Error writing save file") and the game goes on; returns the
// failing result.
Mirel::OSErr SaveGame(int slot);

// Restores a slot: on success sets the player info, gLevelIndex and gWarpToLevel, remembers the slot
// as gCurrentSaveSlot and returns noErr. A missing, short, wrong-version or damaged file changes
// nothing and returns its error (kBadSaveFileErr for a readable but unusable file), so the main menu
// reports it ("Couldn't restore game: error %d") instead of starting a new game.
Mirel::OSErr LoadSavedGame(int slot);

// Reads a slot's record for the file-select screen: the open or read error, kBadSaveFileErr for a
// short, wrong-version or damaged record, else noErr and the record.
Mirel::OSErr ReadSaveGameHeader(int slot, SaveGameType* out);

void DeleteSaveGame(int slot);

// The file image of a record and its decoding. Decoding refuses (kBadSaveFileErr) anything shorter than
// 32 bytes, another version, and a level the game does not have.
void EncodeSaveGame(const SaveGameType& record, uint8_t out[SAVE_GAME_FILE_SIZE]);
Mirel::OSErr DecodeSaveGame(const uint8_t* bytes, size_t length, SaveGameType* out);
