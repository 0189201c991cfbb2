// The game folder of the player's files and the replace-by-rename writer.
//
// Invariant: a player file is only ever changed by renaming a complete, flushed temporary file over
// it, so at every moment the file on disk is either the old contents or the new, never a mix.
#include "Persistence/UserFiles.h"

#include "System/Alerts.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <system_error>
#include <unistd.h>

using namespace Mirel;

SInt16 gPrefsFolderVRefNum = 0;
SInt32 gPrefsFolderDirID = 0;

static SInt32 gWriteFailureAfter = -1;

//----------------------------------------------------------------------------------------------------
// FindPrefsFolder
//----------------------------------------------------------------------------------------------------

OSErr FindPrefsFolder(bool createGameFolder)
{
	// Only a write creates anything: the preferences folder itself is made (with its parents) when it
	// is missing and the game is about to store a file there.
	OSErr iErr = FindFolder(kOnSystemDisk, kPreferencesFolderType, createGameFolder ? kCreateFolder : kDontCreateFolder,
		&gPrefsFolderVRefNum, &gPrefsFolderDirID);
	if (iErr != noErr)
		ShowAlert("Warning: Cannot locate the Preferences folder.");

	if (createGameFolder)
		DirCreate(gPrefsFolderVRefNum, gPrefsFolderDirID, kGameFolderName, nullptr);

	return iErr;
}

OSErr MakeUserFileSpec(const char* fileName, FSSpec* spec)
{
	char path[256];
	std::snprintf(path, sizeof(path), kUserFilePathFormat, kGameFolderName, fileName);
	return FSMakeFSSpec(gPrefsFolderVRefNum, gPrefsFolderDirID, path, spec);
}

//----------------------------------------------------------------------------------------------------
// Writing
//----------------------------------------------------------------------------------------------------

void SetUserFileWriteFailureForTesting(SInt32 bytesBeforeFailure)
{
	gWriteFailureAfter = bytesBeforeFailure;
}

// Writes through the File Manager, honouring the test hook.
static OSErr WriteAll(SInt16 refNum, const void* bytes, SInt32 count)
{
	SInt32 toWrite = count;
	bool fail = false;
	if (gWriteFailureAfter >= 0 && gWriteFailureAfter < count)
	{
		toWrite = gWriteFailureAfter;
		fail = true;
	}
	SInt32 written = toWrite;
	OSErr iErr = FSWrite(refNum, &written, bytes);
	if (iErr != noErr)
		return iErr;
	if (fail || written != count)
		return ioErr;
	return noErr;
}

// Flushes a host file (or folder) to disk; false when the system refuses.
static bool SyncHostPath(const std::filesystem::path& path, bool isDirectory)
{
	int fd = ::open(path.c_str(), isDirectory ? (O_RDONLY | O_DIRECTORY) : O_RDONLY);
	if (fd < 0)
		return false;
	bool ok = ::fsync(fd) == 0;
	::close(fd);
	return ok;
}

OSErr ReplaceUserFile(const FSSpec& spec, OSType creator, OSType fileType, const void* bytes, SInt32 count,
	UserFileStep* failedStep)
{
	auto fail = [&](UserFileStep step, OSErr err) {
		if (failedStep)
			*failedStep = step;
		return err;
	};
	if (failedStep)
		*failedStep = UserFileStep::None;

	// The temporary file sits in the same folder, so the final rename never crosses file systems.
	char tempName[256];
	if (std::snprintf(tempName, sizeof(tempName), "%s%s", spec.name, kTempFileSuffix) >= int(sizeof(tempName)))
		return fail(UserFileStep::Create, bdNamErr);
	FSSpec temp;
	OSErr iErr = FSMakeFSSpec(spec.vRefNum, spec.parID, tempName, &temp);
	if (iErr != noErr && iErr != fnfErr)
		return fail(UserFileStep::Create, iErr);

	iErr = FSpCreate(&temp, creator, fileType, 0);
	if (iErr != noErr)
		return fail(UserFileStep::Create, iErr);

	SInt16 refNum = -1;
	iErr = FSpOpenDF(&temp, fsWrPerm, &refNum);
	if (iErr != noErr)
	{
		FSpDelete(&temp);
		return fail(UserFileStep::Open, iErr);
	}

	iErr = WriteAll(refNum, bytes, count);
	OSErr closeErr = FSClose(refNum);
	if (iErr != noErr)
	{
		FSpDelete(&temp);
		return fail(UserFileStep::Write, iErr);
	}
	if (closeErr != noErr)
	{
		FSpDelete(&temp);
		return fail(UserFileStep::Close, closeErr);
	}

	const std::filesystem::path tempPath = GetPath(temp.parID, temp.name);
	const std::filesystem::path finalPath = GetPath(spec.parID, spec.name);
	if (!SyncHostPath(tempPath, false))
	{
		FSpDelete(&temp);
		return fail(UserFileStep::Close, ioErr);
	}
	std::error_code ec;
	std::filesystem::rename(tempPath, finalPath, ec);
	if (ec)
	{
		FSpDelete(&temp);
		return fail(UserFileStep::Replace, ioErr);
	}
	SyncHostPath(finalPath.parent_path(), true);	// makes the rename itself durable; best effort
	return noErr;
}

//----------------------------------------------------------------------------------------------------
// Reading
//----------------------------------------------------------------------------------------------------

OSErr ReadUserFile(const FSSpec& spec, void* bytes, SInt32* count, SInt32* fileLength, bool* opened)
{
	SInt16 refNum = -1;
	OSErr iErr = FSpOpenDF(&spec, fsRdPerm, &refNum);
	if (opened)
		*opened = (iErr == noErr);
	if (iErr != noErr)
	{
		*count = 0;
		return iErr;
	}
	if (fileLength)
	{
		*fileLength = 0;
		GetEOF(refNum, fileLength);
	}
	iErr = FSRead(refNum, count, bytes);
	FSClose(refNum);
	return iErr;
}
