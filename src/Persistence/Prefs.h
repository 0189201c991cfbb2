// The player's preferences: the record, its defaults and the 25-byte "Prefs" file.
#pragma once

#include "Toolbox/ToolboxTypes.h"

#include <cstddef>
#include <cstdint>

// One byte per field, in file order.
struct PrefsType
{
	uint8_t kiddieMode;			// player takes half damage, ball time drains slower
	uint8_t playerRelativeKeys;	// steering keys turn and advance the player
	uint8_t fullscreen;
	uint8_t lowDetail;			// 0 high, 1 low
	uint8_t mouseSensitivity;	// 0..MAX_MOUSE_SENSITIVITY, shown as "1".."5"
	uint8_t bottomBar;			// 0 hidden, 1 visible
	uint8_t force4x3;			// 0 fit to screen, 1 4:3
	uint8_t antialiasing;		// 0 none, 1 MSAA 2x, 2 MSAA 4x, 3 MSAA 8x
	uint8_t dragonflySteering;	// 0 normal, 1 invert Y, 2 invert X, 3 invert X & Y
};
static_assert(sizeof(PrefsType) == 9, "the prefs record is nine bytes");

constexpr int PREFS_HEADER_LENGTH = 16;
constexpr char kPrefsHeader[PREFS_HEADER_LENGTH + 1] = "NewVerdilPrefs05";
constexpr size_t PREFS_FILE_SIZE = PREFS_HEADER_LENGTH + sizeof(PrefsType);	// 25
constexpr uint8_t MAX_MOUSE_SENSITIVITY = 4;
constexpr uint8_t DEFAULT_MOUSE_SENSITIVITY = 2;
constexpr Mirel::OSErr kBadPrefsFileErr = -208;	// wrong size or header

constexpr Mirel::OSType kGameCreator = Mirel::FourCC("BalZ");
constexpr Mirel::OSType kPrefsFileType = Mirel::FourCC("Pref");

extern PrefsType gPrefs;

// Fills gPrefs with the defaults, then loads the prefs file over them.
void SetDefaultPrefs();

// The default record (what a first run uses).
constexpr PrefsType DefaultPrefs()
{
	return PrefsType{0, 0, 1, 0, DEFAULT_MOUSE_SENSITIVITY, 1, 0, 0, 0};
}

// Reads the prefs file into gPrefs. A missing, short, long or wrongly headed file leaves gPrefs as it
// was and returns the error; callers may ignore it.
Mirel::OSErr LoadPrefs();

// Writes gPrefs to the prefs file, replacing the old file only once the new one is complete.
Mirel::OSErr SavePrefs();

// The file image of a record: the 16 header characters, then the 9 bytes.
void EncodePrefsFile(const PrefsType& prefs, uint8_t out[PREFS_FILE_SIZE]);

// Decodes a whole prefs file. Returns noErr and the record, or kBadPrefsFileErr when the size is not
// exactly 25 bytes or the header differs. The record is returned as stored, unvalidated.
Mirel::OSErr DecodePrefsFile(const uint8_t* bytes, size_t length, PrefsType* out);

// Makes a loaded record safe to use: a mouse sensitivity past the table is replaced by the default
// (with the alert "Illegal mouse sensitivity level in prefs!").
void ValidateLoadedPrefs(PrefsType* prefs);
