// The player's preferences: defaults, the prefs file and its validation.
#include "Persistence/Prefs.h"

#include "Persistence/UserFiles.h"
#include "System/Alerts.h"

#include <cstring>

using namespace Mirel;

static constexpr const char* kPrefsFileName = "Prefs";

constinit PrefsType gPrefs = DefaultPrefs();

void SetDefaultPrefs()
{
	gPrefs = DefaultPrefs();
	LoadPrefs();
}

//----------------------------------------------------------------------------------------------------
// File image
//----------------------------------------------------------------------------------------------------

void EncodePrefsFile(const PrefsType& prefs, uint8_t out[PREFS_FILE_SIZE])
{
	std::memcpy(out, kPrefsHeader, PREFS_HEADER_LENGTH);
	std::memcpy(out + PREFS_HEADER_LENGTH, &prefs, sizeof(PrefsType));
}

OSErr DecodePrefsFile(const uint8_t* bytes, size_t length, PrefsType* out)
{
	if (length != PREFS_FILE_SIZE || std::memcmp(bytes, kPrefsHeader, PREFS_HEADER_LENGTH) != 0)
		return kBadPrefsFileErr;
	std::memcpy(out, bytes + PREFS_HEADER_LENGTH, sizeof(PrefsType));
	return noErr;
}

void ValidateLoadedPrefs(PrefsType* prefs)
{
	// The sensitivity indexes a five-entry table of the input code; anything past it falls back to
	// the default rather than to the nearest end, since such a value can only come from a damaged file.
	if (prefs->mouseSensitivity > MAX_MOUSE_SENSITIVITY)
	{
		ShowAlert("Illegal mouse sensitivity level in prefs!");
		prefs->mouseSensitivity = DEFAULT_MOUSE_SENSITIVITY;
	}
}

//----------------------------------------------------------------------------------------------------
// LoadPrefs / SavePrefs
//----------------------------------------------------------------------------------------------------

OSErr LoadPrefs()
{
	FindPrefsFolder(false);

	FSSpec spec;
	OSErr iErr = MakeUserFileSpec(kPrefsFileName, &spec);
	if (iErr != noErr)
		return iErr;

	// One byte more than a prefs file holds, so that a long file is told from a good one.
	uint8_t bytes[PREFS_FILE_SIZE + 1];
	SInt32 count = SInt32(sizeof(bytes));
	SInt32 fileLength = 0;
	iErr = ReadUserFile(spec, bytes, &count, &fileLength);
	if (iErr != noErr && iErr != eofErr)
		return iErr;

	PrefsType prefs;
	if (fileLength != SInt32(PREFS_FILE_SIZE) || DecodePrefsFile(bytes, size_t(count), &prefs) != noErr)
		return kBadPrefsFileErr;

	ValidateLoadedPrefs(&prefs);
	gPrefs = prefs;
	return noErr;
}

OSErr SavePrefs()
{
	FindPrefsFolder(true);

	FSSpec spec;
	OSErr iErr = MakeUserFileSpec(kPrefsFileName, &spec);
	if (iErr != noErr && iErr != fnfErr)
		return iErr;

	uint8_t bytes[PREFS_FILE_SIZE];
	EncodePrefsFile(gPrefs, bytes);

	UserFileStep step;
	iErr = ReplaceUserFile(spec, kGameCreator, kPrefsFileType, bytes, SInt32(sizeof(bytes)), &step);
	if (step == UserFileStep::Write)
		GAME_ASSERT(iErr == noErr);	// the old prefs file is still intact
	return iErr;
}
