// File reference numbers and open forks: the data fork of a host file, or its resource fork inside
// the AppleDouble side file "name.rsrc", with the File Manager's byte-level calls.
#pragma once

#include "Toolbox/HostFiles.h"
#include "Toolbox/ToolboxTypes.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <vector>

namespace Mirel {

// An open fork.
class ForkHandle
{
public:
	ForkHandle(int forkKind, SInt8 permission, const FSSpec& spec)
		: forkKind(forkKind), permission(permission), spec(spec) {}
	virtual std::iostream& GetStream() = 0;
	virtual ~ForkHandle() = default;

	const int       forkKind;      // FORK_KIND_DATA or FORK_KIND_RESOURCE
	const SInt8     permission;    // fsRdPerm, fsWrPerm or fsRdWrPerm
	const FSSpec    spec;          // the file it was opened from
};

// A fork kept in a host file (the resource fork's stream is the whole side file, positioned at the fork).
class HostForkHandle : public ForkHandle
{
public:
	HostForkHandle(int forkKind, SInt8 permission, const FSSpec& spec, const std::filesystem::path& path);
	std::iostream& GetStream() override { return mStream; }

	// Flushes pending writes and closes the host file; false when the host reports a failure.
	bool Close();

private:
	std::fstream mStream;
};

// Reference numbers index a table of slots; an allocated slot holds an open fork or nothing.
// Slot 0 is allocated at start-up with no fork: it stands for the System file.
// Valid: non-negative, below the slot count and allocated. Open: valid and holding a fork.
constexpr int MAX_REFNUMS = 0x7FFF;

class RefNumTable
{
public:
	// Throws std::length_error "too many items allocated" when MAX_REFNUMS are allocated. Reuses the
	// most recently freed number, else appends a slot.
	SInt16 Allocate();

	// Throws std::invalid_argument "id isn't allocated". Trailing free slots are dropped.
	void Free(SInt16 refNum);

	bool IsValid(SInt16 refNum) const;
	ForkHandle* GetFork(SInt16 refNum) const;                        // null when not valid or not open
	void SetFork(SInt16 refNum, std::unique_ptr<ForkHandle> fork);    // destroys the slot's previous fork
	std::unique_ptr<ForkHandle> TakeFork(SInt16 refNum);

	int GetSlotCount() const { return int(mSlots.size()); }
	int GetAllocatedCount() const { return mAllocatedCount; }
	int GetMaxAllocatedCount() const { return mMaxAllocatedCount; }

private:
	std::vector<std::unique_ptr<ForkHandle>>  mSlots;
	std::vector<bool>                         mAllocated;
	std::vector<SInt16>                       mFreeStack;
	int                                       mAllocatedCount = 0;
	int                                       mMaxAllocatedCount = 0;
};

// The process's table.
RefNumTable& GetRefNumTable();
SInt16 AllocateRefNum();
void FreeRefNum(SInt16 refNum);

// ---- Opening and the File Manager calls ----

OSErr FSpOpenDF(const FSSpec* spec, SInt8 permission, SInt16* refNum);
OSErr FSpOpenRF(const FSSpec* spec, SInt8 permission, SInt16* refNum);
OSErr FSOpen(const char* fileName, SInt16 vRefNum, SInt16* refNum);
OSErr FSRead(SInt16 refNum, SInt32* count, void* buffer);
OSErr FSWrite(SInt16 refNum, SInt32* count, const void* buffer);
OSErr FSClose(SInt16 refNum);
OSErr GetEOF(SInt16 refNum, SInt32* logEOF);
OSErr GetFPos(SInt16 refNum, SInt32* filePos);
OSErr SetFPos(SInt16 refNum, SInt16 posMode, SInt32 posOff);

// ---- Lookups used inside the layer (an invalid number throws std::runtime_error "illegal refNum") ----

bool IsRefNumValid(SInt16 refNum);
bool IsRefNumOpen(SInt16 refNum);
std::iostream& GetStream(SInt16 refNum);       // not open: std::runtime_error "GetStream: fork not open"
const FSSpec& GetForkSpec(SInt16 refNum);      // not open: std::runtime_error "GetForkSpec: fork not open"

// Names the file a reader gave up on, on standard error: `Damaged data file "<host path>": <reason>`. The
// readers' own errors carry fixed texts that do not say which file was damaged; the caller rethrows its
// error unchanged after this. Never throws.
void ReportDamagedFile(const FSSpec& spec, const char* reason) noexcept;

}  // namespace Mirel
