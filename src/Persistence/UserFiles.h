// The folder of the player's files ("Verdil" in the preferences folder) and the safe way to replace a
// file there: the new contents go to a temporary file beside it, which is renamed over the old file
// only once it is complete, so a failed or interrupted write never costs the player the old file.
#pragma once

#include "Toolbox/ToolboxTypes.h"
#include "Toolbox/HostFiles.h"

#include <cstddef>
#include <cstdint>

constexpr const char* kGameFolderName = "Verdil";
constexpr const char* kUserFilePathFormat = ":%s:%s";	// game folder, file name
constexpr const char* kTempFileSuffix = ".tmp";

// The preferences folder as found by the last FindPrefsFolder.
extern Mirel::SInt16 gPrefsFolderVRefNum;
extern Mirel::SInt32 gPrefsFolderDirID;

// Finds the preferences folder (alert "Warning: Cannot locate the Preferences folder." when it can't
// be found; the lookup goes on relative to what was returned). With createGameFolder, the preferences
// folder and its "Verdil" folder are created when missing. Returns the lookup's result.
Mirel::OSErr FindPrefsFolder(bool createGameFolder);

// Spec of a file of the game folder, relative to the last FindPrefsFolder. Missing files still give a
// usable spec; the lookup's result is returned.
Mirel::OSErr MakeUserFileSpec(const char* fileName, Mirel::FSSpec* spec);

// Replaces the file `spec` with `count` bytes, in one piece. The bytes go to a temporary file beside
// it (the name plus ".tmp"), which then takes the old file's place in one step (FSpReplaceFile). On any
// failure the temporary file is removed, the old file is left exactly as it was, and the failing step
// is reported: the result code, and the step in *failedStep when given.
enum class UserFileStep { None, Create, Open, Write, Close, Replace };
Mirel::OSErr ReplaceUserFile(const Mirel::FSSpec& spec, Mirel::OSType creator, Mirel::OSType fileType,
	const void* bytes, Mirel::SInt32 count, UserFileStep* failedStep = nullptr);

// Reads up to `count` bytes of a file's data fork from its start. Returns the open error (with *opened
// false), or noErr / eofErr / another read error with the number of bytes read in *count; *fileLength
// gets the fork's length.
Mirel::OSErr ReadUserFile(const Mirel::FSSpec& spec, void* bytes, Mirel::SInt32* count,
	Mirel::SInt32* fileLength = nullptr, bool* opened = nullptr);

// Test hook: the next writes of ReplaceUserFile fail with ioErr once this many bytes have been written
// (the bytes before the failure really reach the temporary file, as on a full disk). -1 turns it off.
void SetUserFileWriteFailureForTesting(Mirel::SInt32 bytesBeforeFailure);
