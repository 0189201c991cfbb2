// The game folder of the player's files and the replace-by-rename writer.
//
// Invariant: a player file is only ever changed by renaming a complete, flushed temporary file over
// it, so at every moment the file on disk is either the old contents or the new, never a mix.
#include "Persistence/UserFiles.h"

#include "Toolbox/FileRefNums.h"

#include "System/Alerts.h"

#include <cstdio>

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

	iErr = FSpReplaceFile(&temp, &spec);
	if (iErr != noErr)
	{
		FSpDelete(&temp);
		return fail(UserFileStep::Replace, iErr);
	}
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
