// File reference numbers and open forks.
//
// Invariants of the table:
// - mSlots, mAllocated have the same length; mAllocatedCount is the number of true flags and never
//   exceeds MAX_REFNUMS.
// - Every free slot below the last one is on mFreeStack (possibly under other entries); the last
//   slot is always allocated (trailing free slots are dropped at once).
// - Only allocated slots hold forks.

#include "Toolbox/FileRefNums.h"

#include "Toolbox/AppleDouble.h"

#include <cstring>
#include <iostream>
#include <limits>
#include <stdexcept>

namespace fs = std::filesystem;

namespace Mirel {

namespace {

// The one table behind every reference number in the process; GetRefNumTable, AllocateRefNum and
// FreeRefNum all hand out or change this same object.
RefNumTable gRefNums;

// Builds the fstream mode from the permission bits. With both the read and write bits the mode is
// in|out, which keeps the file's contents and fails if the file does not exist.
std::ios::openmode OpenModeFor(SInt8 permission)
{
	std::ios::openmode mode = std::ios::binary;
	if (permission & fsRdPerm)
		mode |= std::ios::in;
	if (permission & fsWrPerm)
		mode |= std::ios::out;   // without `in`, opening truncates
	return mode;
}

// A missing path counts as "not a regular file" rather than an error. Any other failure to stat
// throws filesystem_error.
bool IsRegularFile(const fs::path& path)
{
	std::error_code error;
	fs::file_status status = fs::status(path, error);
	if (error && status.type() != fs::file_type::not_found)
		throw fs::filesystem_error("status", path, error);
	return fs::is_regular_file(status);
}

// Common checks of the byte-level calls: rfNumErr for an invalid number, fnOpnErr for no fork.
OSErr LookUpFork(SInt16 refNum, ForkHandle** fork)
{
	// Tells apart a number that was never allocated (rfNumErr) from an allocated slot holding no
	// fork (fnOpnErr), such as slot 0.
	if (!gRefNums.IsValid(refNum))
		return rfNumErr;
	*fork = gRefNums.GetFork(refNum);
	return *fork ? noErr : fnOpnErr;
}

//
// OpenForkOnVolume: the open procedure shared by both forks.
//
OSErr OpenForkOnVolume(const FSSpec* spec, int forkKind, SInt8 permission, SInt16* refNum)
{
	// *refNum is set to -1 before any other check, so every later failure leaves -1 behind.
	if (!spec || !refNum)
		return paramErr;
	*refNum = -1;

	// Tested before Allocate so that a full table gives tmfoErr rather than Allocate's
	// length_error. For example, count 32767 > 32766 gives tmfoErr.
	if (gRefNums.GetAllocatedCount() > MAX_REFNUMS - 1)
		return tmfoErr;
	Volume* volume = GetVolume(spec->vRefNum);
	if (!volume)
		return nsvErr;

	// The number is taken before the volume opens the file, because OpenFork stores its fork with
	// SetFork, which needs an allocated slot. Every path below except success frees it again.
	SInt16 newRefNum = gRefNums.Allocate();
	OSErr err;
	try
	{
		err = volume->OpenFork(spec, forkKind, permission, newRefNum);
	}
	catch (const std::exception& error)
	{
		// A damaged side file must not leak its number.
		gRefNums.Free(newRefNum);
		// ReportDamagedFile is noexcept, so the rethrow below always runs with the original
		// exception.
		ReportDamagedFile(*spec, error.what());
		throw;
	}
	catch (...)
	{
		gRefNums.Free(newRefNum);
		throw;
	}

	if (err != noErr)
	{
		gRefNums.Free(newRefNum);
		return err;
	}
	*refNum = newRefNum;
	return noErr;
}

}  // namespace

//---------------------------------------------------------------------------------------------
// HostForkHandle
//---------------------------------------------------------------------------------------------

HostForkHandle::HostForkHandle(int forkKind, SInt8 permission, const FSSpec& spec, const fs::path& path)
	: ForkHandle(forkKind, permission, spec)
	, mStream(path, OpenModeFor(permission))
{
}

// Only writable forks are flushed. A failed flush or a failed close both give false, but the file
// is closed either way.
bool HostForkHandle::Close()
{
	bool ok = true;
	if (permission & fsWrPerm)
		ok = bool(mStream.flush());
	mStream.close();
	return ok && !mStream.fail();
}

//---------------------------------------------------------------------------------------------
// HostVolume::OpenFork
//---------------------------------------------------------------------------------------------

OSErr HostVolume::OpenFork(const FSSpec* spec, int forkKind, SInt8 permission, SInt16 refNum)
{
	// Opening with fsCurPerm, or opening the resource fork for writing, is refused before any file
	// is touched.
	if (permission == fsCurPerm || (forkKind == FORK_KIND_RESOURCE && (permission & fsWrPerm)))
		return unimpErr;

	// The name field may fill its array without a terminator, so strnlen bounds the copy.
	fs::path path = GetPath(spec->parID, std::string(spec->name, strnlen(spec->name, sizeof(spec->name))).c_str());
	if (forkKind == FORK_KIND_RESOURCE)
		path += RESOURCE_FORK_SIDE_FILE_SUFFIX;

	// Folders and missing files give fnfErr here. For the resource fork, it is the side file that
	// must exist.
	if (!IsRegularFile(path))
		return fnfErr;

	auto fork = std::make_unique<HostForkHandle>(forkKind, permission, *spec, path);
	// Returning here destroys the unique_ptr and so closes the stream; the caller frees the
	// number.
	if (!fork->GetStream().good())
		return ioErr;

	// Throws on a bad or truncated header; OpenForkOnVolume then frees the number and names the
	// file. On success the stream sits at the fork's first byte, where the first FSRead starts.
	if (forkKind == FORK_KIND_RESOURCE)
		SeekToAppleDoubleResourceFork(fork->GetStream());

	gRefNums.SetFork(refNum, std::move(fork));
	return noErr;
}

//---------------------------------------------------------------------------------------------
// RefNumTable
//---------------------------------------------------------------------------------------------

SInt16 RefNumTable::Allocate()
{
	// The count check keeps the number of allocated slots within the range an SInt16 can return.
	if (mAllocatedCount >= MAX_REFNUMS)
		throw std::length_error("too many items allocated");

	mAllocatedCount++;
	if (mAllocatedCount > mMaxAllocatedCount)
		mMaxAllocatedCount = mAllocatedCount;

	// With no freed numbers, a slot is appended. For example, with slots 0 to 2 in use, the call
	// returns 3.
	if (mFreeStack.empty())
	{
		mSlots.emplace_back();
		mAllocated.push_back(true);
		return SInt16(mSlots.size() - 1);
	}

	// Freed numbers are reused last-in first-out. With slots 0 to 3, freeing 1 and then 2 leaves
	// the stack as [1,2], and the next Allocate returns 2.
	SInt16 refNum = mFreeStack.back();
	mFreeStack.pop_back();
	mAllocated[size_t(refNum)] = true;
	return refNum;
}

void RefNumTable::Free(SInt16 refNum)
{
	if (!IsValid(refNum))
		throw std::invalid_argument("id isn't allocated");

	mAllocatedCount--;
	mFreeStack.push_back(refNum);
	mAllocated[size_t(refNum)] = false;

	// Only the top of the stack is compared with the last slot. With slots 0 to 3 and stack [2],
	// freeing 3 pops 3 and then 2, leaving two slots.
	while (!mFreeStack.empty() && size_t(mFreeStack.back()) == mSlots.size() - 1)
	{
		mFreeStack.pop_back();
		mSlots.pop_back();   // destroys its fork, if any
		mAllocated.pop_back();
	}
}

bool RefNumTable::IsValid(SInt16 refNum) const
{
	// The sign test comes first, so a negative number is never converted to a huge size_t index.
	return refNum >= 0 && size_t(refNum) < mSlots.size() && mAllocated[size_t(refNum)];
}

ForkHandle* RefNumTable::GetFork(SInt16 refNum) const
{
	return IsValid(refNum) ? mSlots[size_t(refNum)].get() : nullptr;
}

void RefNumTable::SetFork(SInt16 refNum, std::unique_ptr<ForkHandle> fork)
{
	if (!IsValid(refNum))
		throw std::runtime_error("illegal refNum");
	mSlots[size_t(refNum)] = std::move(fork);
}

std::unique_ptr<ForkHandle> RefNumTable::TakeFork(SInt16 refNum)
{
	if (!IsValid(refNum))
		throw std::runtime_error("illegal refNum");
	// Leaves the slot allocated but empty. The caller must still Free the number.
	return std::move(mSlots[size_t(refNum)]);
}

RefNumTable& GetRefNumTable()
{
	return gRefNums;
}

SInt16 AllocateRefNum()
{
	return gRefNums.Allocate();
}

void FreeRefNum(SInt16 refNum)
{
	gRefNums.Free(refNum);
}

//---------------------------------------------------------------------------------------------
// File Manager calls
//---------------------------------------------------------------------------------------------

OSErr FSpOpenDF(const FSSpec* spec, SInt8 permission, SInt16* refNum)
{
	return OpenForkOnVolume(spec, FORK_KIND_DATA, permission, refNum);
}

OSErr FSpOpenRF(const FSSpec* spec, SInt8 permission, SInt16* refNum)
{
	return OpenForkOnVolume(spec, FORK_KIND_RESOURCE, permission, refNum);
}

// dirID 0 is the first directory the host volume registers, the working directory. The file is
// opened read-only.
OSErr FSOpen(const char* fileName, SInt16 vRefNum, SInt16* refNum)
{
	FSSpec spec;
	OSErr err = FSMakeFSSpec(vRefNum, 0, fileName, &spec);
	if (err != noErr)
	{
		if (refNum)
			*refNum = -1;
		return err;
	}
	return FSpOpenDF(&spec, fsRdPerm, refNum);
}

//
// FSRead: up to *count bytes; *count becomes the number read.
//
OSErr FSRead(SInt16 refNum, SInt32* count, void* buffer)
{
	// A count of 0 with a null buffer is allowed and reads nothing.
	if (!count || *count < 0)
		return paramErr;
	ForkHandle* fork;
	if (OSErr err = LookUpFork(refNum, &fork); err != noErr)
		return err;
	if (!(fork->permission & fsRdPerm))
		return ioErr;
	if (*count > 0 && !buffer)
		return paramErr;

	std::iostream& stream = fork->GetStream();
	std::streamsize wanted = *count;
	stream.read(static_cast<char*>(buffer), wanted);
	std::streamsize got = stream.gcount();
	*count = SInt32(got);

	// A short read reports how much arrived. For example, with 10 bytes left and *count 100,
	// *count becomes 10 and the call returns eofErr; a bad stream gives ioErr instead.
	if (got < wanted)
	{
		bool atEnd = stream.eof() && !stream.bad();
		stream.clear();   // later calls may seek and read again
		return atEnd ? eofErr : ioErr;
	}
	return noErr;
}

//
// FSWrite: all *count bytes or a failure. The host's refusal is reported, never passed off as written.
//
OSErr FSWrite(SInt16 refNum, SInt32* count, const void* buffer)
{
	if (!count || *count < 0)
		return paramErr;
	ForkHandle* fork;
	if (OSErr err = LookUpFork(refNum, &fork); err != noErr)
		return err;
	if (!(fork->permission & fsWrPerm))
		return wrPermErr;
	if (*count > 0 && !buffer)
		return paramErr;

	std::iostream& stream = fork->GetStream();
	stream.write(static_cast<const char*>(buffer), *count);
	// On failure *count becomes 0, however many bytes the stream may already have taken.
	if (!stream)
	{
		stream.clear();
		*count = 0;
		return ioErr;
	}
	return noErr;
}

//
// FSClose: closes the host file and frees the number. Pending writes that the host refuses make it
// return ioErr (the number is freed all the same).
//
OSErr FSClose(SInt16 refNum)
{
	ForkHandle* fork;
	if (OSErr err = LookUpFork(refNum, &fork); err != noErr)
		return err;

	// The fork is taken out of its slot before it is closed, so the slot never points at a closed
	// stream.
	std::unique_ptr<ForkHandle> closing = gRefNums.TakeFork(refNum);
	bool ok = true;
	// Forks of any other ForkHandle type are only destroyed, and count as closed without error.
	if (auto* hostFork = dynamic_cast<HostForkHandle*>(closing.get()))
		ok = hostFork->Close();
	closing.reset();
	gRefNums.Free(refNum);
	return ok ? noErr : ioErr;
}

OSErr GetEOF(SInt16 refNum, SInt32* logEOF)
{
	ForkHandle* fork;
	if (OSErr err = LookUpFork(refNum, &fork); err != noErr)
		return err;
	if (!logEOF)
		return paramErr;

	std::iostream& stream = fork->GetStream();
	// The read position is saved and restored so that measuring the end does not move the mark. A
	// size above SInt32's maximum is clamped to that maximum.
	std::streampos previous = stream.tellg();
	stream.seekg(0, std::ios::end);
	std::streampos end = stream.tellg();
	stream.seekg(previous);
	if (previous == std::streampos(-1) || end == std::streampos(-1) || !stream)
	{
		stream.clear();
		return ioErr;
	}
	*logEOF = SInt32(std::min<std::streamoff>(end, std::numeric_limits<SInt32>::max()));
	return noErr;
}

OSErr GetFPos(SInt16 refNum, SInt32* filePos)
{
	ForkHandle* fork;
	if (OSErr err = LookUpFork(refNum, &fork); err != noErr)
		return err;
	if (!filePos)
		return paramErr;

	// A stream with failbit set reports -1 here, which becomes ioErr after the flags are cleared.
	std::streampos position = fork->GetStream().tellg();
	if (position == std::streampos(-1))
	{
		fork->GetStream().clear();
		return ioErr;
	}
	*filePos = SInt32(std::min<std::streamoff>(position, std::numeric_limits<SInt32>::max()));
	return noErr;
}

OSErr SetFPos(SInt16 refNum, SInt16 posMode, SInt32 posOff)
{
	ForkHandle* fork;
	if (OSErr err = LookUpFork(refNum, &fork); err != noErr)
		return err;

	std::ios::seekdir direction;
	switch (posMode)
	{
		case fsFromStart: direction = std::ios::beg; break;
		case fsFromLEOF:  direction = std::ios::end; break;
		case fsFromMark:  direction = std::ios::cur; break;
		default:
			// An unknown mode throws instead of returning an OSErr.
			throw std::invalid_argument("SetFPos: unsupported posMode");
	}

	std::iostream& stream = fork->GetStream();
	stream.clear();   // a read that ended at the end of the fork leaves eofbit set
	std::streampos previous = stream.tellg();
	stream.seekg(posOff, direction);
	if (!stream)
	{
		// A position before the start of the fork: stay where we were.
		stream.clear();
		// Seeks back to the position saved before the failed seek, so the mark is unchanged.
		stream.seekg(previous);
		return ioErr;
	}
	return noErr;
}

//---------------------------------------------------------------------------------------------
// Lookups
//---------------------------------------------------------------------------------------------

bool IsRefNumValid(SInt16 refNum)
{
	return gRefNums.IsValid(refNum);
}

bool IsRefNumOpen(SInt16 refNum)
{
	// Also false for an invalid number, since GetFork returns null then.
	return gRefNums.GetFork(refNum) != nullptr;
}

std::iostream& GetStream(SInt16 refNum)
{
	if (!gRefNums.IsValid(refNum))
		throw std::runtime_error("illegal refNum");
	ForkHandle* fork = gRefNums.GetFork(refNum);
	if (!fork)
		throw std::runtime_error("GetStream: fork not open");
	return fork->GetStream();
}

const FSSpec& GetForkSpec(SInt16 refNum)
{
	if (!gRefNums.IsValid(refNum))
		throw std::runtime_error("illegal refNum");
	ForkHandle* fork = gRefNums.GetFork(refNum);
	if (!fork)
		throw std::runtime_error("GetForkSpec: fork not open");
	return fork->spec;
}

void ReportDamagedFile(const FSSpec& spec, const char* reason) noexcept
{
	try
	{
		// GetPath throws for an unknown volume or an unregistered directory. The catch then prints
		// the bare name, so the report is still written.
		std::string path = GetPath(&spec).string();
		std::cerr << "Damaged data file \"" << path << "\": " << (reason ? reason : "") << "\n";
	}
	catch (...)
	{
		std::cerr << "Damaged data file \"" << std::string(spec.name, strnlen(spec.name, sizeof(spec.name))) << "\": "
			<< (reason ? reason : "") << "\n";
	}
}

}  // namespace Mirel
