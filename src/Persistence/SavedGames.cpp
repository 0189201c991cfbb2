// Saved games: the 32-byte record, the three slots, save, restore and delete.
#include "Persistence/SavedGames.h"

#include "Persistence/Prefs.h"
#include "Persistence/UserFiles.h"
#include "System/Alerts.h"
#include "System/GameFlow.h"
#include "Player/Player.h"
#include "Objects/ObjectNodes.h"
#include "QD3D/MeshEffects.h"
#include "QD3D/ModelGroups.h"
#include "QD3D/Renderer.h"
#include "QD3D/View.h"
#include "System/DebugOverlay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

using namespace Mirel;

// Saves and restores the player's run in three slot files through a fixed 32-byte little-endian
// image. SaveGame fills a SaveGameType from gPlayerInfo and gLevelIndex, EncodeSaveGame turns it
// into bytes and ReplaceUserFile writes them. On the way back, ReadSaveGameHeader reads the bytes
// and DecodeSaveGame checks the version, the level and the two fractions; only then does
// LoadSavedGame copy the record into the globals. SaveGame goes through MakeSaveGameFSSpec, which
// creates the game folder, while reading and deleting use SaveSlotSpec without creating anything.
// gCurrentSaveSlot starts at -1 and LoadSavedGame sets it on success.
int32_t gCurrentSaveSlot = -1;

//----------------------------------------------------------------------------------------------------
// File image (little-endian)
//----------------------------------------------------------------------------------------------------

namespace {

// Writes v least significant byte first, so 0x120 becomes 20 01 00 00.
void PutLE32(uint8_t* p, uint32_t v)
{
	for (int i = 0; i < 4; i++)
		p[i] = uint8_t(v >> (8 * i));
}

uint32_t GetLE32(const uint8_t* p)
{
	return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Copies the float's bit pattern into an integer without numeric conversion; memcpy avoids reading
// the float through a cast pointer.
uint32_t FloatBits(float f)
{
	uint32_t u;
	std::memcpy(&u, &f, 4);
	return u;
}

float BitsFloat(uint32_t u)
{
	float f;
	std::memcpy(&f, &u, 4);
	return f;
}

// Health and ball time are fractions; anything else can only come from a damaged file.
bool IsFraction(float f) { return std::isfinite(f) && f >= 0.0f && f <= 1.0f; }

}

// Zeroing first leaves bytes 27..31 as zero padding. The 64-bit timestamp is split low word first:
// 0x100000002 gives bytes 8..11 = 02 00 00 00 and 12..15 = 01 00 00 00.
void EncodeSaveGame(const SaveGameType& record, uint8_t out[SAVE_GAME_FILE_SIZE])
{
	std::memset(out, 0, SAVE_GAME_FILE_SIZE);
	PutLE32(out + 0, record.version);
	PutLE32(out + 4, uint32_t(record.score));
	PutLE32(out + 8, uint32_t(uint64_t(record.timestamp)));
	PutLE32(out + 12, uint32_t(uint64_t(record.timestamp) >> 32));
	PutLE32(out + 16, FloatBits(record.playerHealth));
	PutLE32(out + 20, FloatBits(record.ballTimer));
	out[24] = record.level;
	out[25] = record.lives;
	out[26] = record.collectibleB;
}

// Longer input is accepted and only its first 32 bytes are read. The record is built in a local
// and copied to *out only after every check passes, so *out is untouched on any error.
OSErr DecodeSaveGame(const uint8_t* bytes, size_t length, SaveGameType* out)
{
	if (length < SAVE_GAME_FILE_SIZE)
		return kBadSaveFileErr;
	SaveGameType r{};
	r.version = GetLE32(bytes + 0);
	r.score = int32_t(GetLE32(bytes + 4));
	r.timestamp = int64_t(uint64_t(GetLE32(bytes + 8)) | (uint64_t(GetLE32(bytes + 12)) << 32));
	r.playerHealth = BitsFloat(GetLE32(bytes + 16));
	r.ballTimer = BitsFloat(GetLE32(bytes + 20));
	r.level = bytes[24];
	r.lives = bytes[25];
	r.collectibleB = bytes[26];
	if (r.version != SAVE_GAME_VERSION)
		return kBadSaveFileErr;
	// The level picks a level-table entry and a level name; health and ball time drive the infobar.
	if (r.level >= NUM_LEVELS || !IsFraction(r.playerHealth) || !IsFraction(r.ballTimer))
		return kBadSaveFileErr;
	*out = r;
	return noErr;
}

//----------------------------------------------------------------------------------------------------
// Slots
//----------------------------------------------------------------------------------------------------

// Reading a slot (the file-select screen, a restore) creates nothing; only saving makes the folder.
static FSSpec SaveSlotSpec(int slot, bool createGameFolder)
{
	// Reported under the public routine's name, whichever path got here.
	if (!(slot >= 0))
		ShowFatalAlert("Assertion failed! %s:%d: %s", "MakeSaveGameFSSpec", __LINE__, "slot >= 0");
	if (!(slot < NUM_SAVE_FILES))
		ShowFatalAlert("Assertion failed! %s:%d: %s", "MakeSaveGameFSSpec", __LINE__, "slot < NUM_SAVE_FILES");

	FindPrefsFolder(createGameFolder);

	char name[8];
	// Slot 0 gives "SaveA" and slot 2 "SaveC"; eight bytes hold the five characters and the
	// terminator.
	std::snprintf(name, sizeof(name), "Save%c", 'A' + slot);
	FSSpec spec;
	MakeUserFileSpec(name, &spec);	// a missing file still gives a usable spec
	return spec;
}

FSSpec MakeSaveGameFSSpec(int slot)
{
	return SaveSlotSpec(slot, true);
}

OSErr SaveGame(int slot)
{
	const PlayerInfo& info = gPlayerInfo;
	SaveGameType record{};
	record.version = SAVE_GAME_VERSION;
	record.score = info.score;
	record.timestamp = int64_t(std::time(nullptr));
	record.playerHealth = info.health;
	record.ballTimer = info.ballTime;
	// Stores the level after the current one, so a restore resumes at the next level;
	// LoadSavedGame puts this value straight into gLevelIndex.
	record.level = uint8_t(gLevelIndex + 1);
	record.lives = uint8_t(info.lives);
	record.collectibleB = uint8_t(info.collectibleB);

	uint8_t bytes[SAVE_GAME_FILE_SIZE];
	EncodeSaveGame(record, bytes);

	const FSSpec spec = MakeSaveGameFSSpec(slot);
	UserFileStep step;
	OSErr iErr = ReplaceUserFile(spec, kGameCreator, kSaveFileType, bytes, SInt32(sizeof(bytes)), &step);
	// Only the step picks the alert: Write, Close and Replace failures all share the generic write
	// message, and the result code is returned either way.
	switch (step)
	{
		case UserFileStep::None:	break;
		case UserFileStep::Create:	ShowAlert("Error creating save file"); break;
		case UserFileStep::Open:	ShowAlert("Error opening save file for writing"); break;
		default:					ShowAlert("Error writing save file"); break;
	}
	return iErr;
}

OSErr ReadSaveGameHeader(int slot, SaveGameType* out)
{
	const FSSpec spec = SaveSlotSpec(slot, false);
	uint8_t bytes[SAVE_GAME_FILE_SIZE];
	SInt32 count = SInt32(sizeof(bytes));
	OSErr iErr = ReadUserFile(spec, bytes, &count);
	// A read that hits end of file is still accepted when all 32 bytes arrived; an end of file
	// short of that becomes kBadSaveFileErr, and any other error is passed through.
	if (iErr != noErr && !(iErr == eofErr && count == SInt32(sizeof(bytes))))
		return iErr == eofErr ? kBadSaveFileErr : iErr;
	return DecodeSaveGame(bytes, size_t(count), out);
}

OSErr LoadSavedGame(int slot)
{
	PlayerInfo* info = &gPlayerInfo;
	SaveGameType record;
	OSErr iErr = ReadSaveGameHeader(slot, &record);
	if (iErr != noErr)
		return iErr;

	// Nothing is assigned until ReadSaveGameHeader has validated the record, so a failed restore
	// leaves the run as it was.
	info->score = record.score;
	info->lives = record.lives;
	info->health = record.playerHealth;
	info->ballTime = record.ballTimer;
	info->collectibleB = record.collectibleB;
	gLevelIndex = record.level;
	// Tells the game flow to jump to gLevelIndex rather than start a new game.
	gWarpToLevel = true;
	gCurrentSaveSlot = slot;
	return noErr;
}

void DeleteSaveGame(int slot)
{
	const FSSpec spec = SaveSlotSpec(slot, false);
	// The delete's result is discarded and nothing is reported.
	FSpDelete(&spec);
}
