// Resource forks: the map reader and the chain of open resource files.
//
// Invariants: every element of the resource-file list holds an open fork's reference number and the
// map read from it; the current index is a valid index into the list, or 0 while the list is empty
// (-1 after the last file closed). Handles loaded from a map carry a link to their entry until they
// are detached or released.
#include "Toolbox/ResourceFork.h"

#include "Toolbox/StructPack.h"

#include "Toolbox/FileRefNums.h"
#include "Toolbox/HostFiles.h"
#include "Toolbox/Memory.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace Mirel {

//----------------------------------------------------------------------------------------------------
// Map reading
//----------------------------------------------------------------------------------------------------

namespace {

[[noreturn]] void ThrowPastEnd()
{
	throw std::out_of_range("Read past end of stream!");
}

// Seeks to an absolute position; positions past the end of the stream are refused here rather than
// left for the next read, because not every stream reports such a seek the same way.
void SeekTo(std::istream& stream, int64_t position, int64_t streamEnd)
{
	if (position < 0 || position > streamEnd)
		ThrowPastEnd();
	stream.seekg(std::streamoff(position), std::ios::beg);
	if (!stream)
		ThrowPastEnd();
}

void Skip(std::istream& stream, int64_t n, int64_t streamEnd)
{
	SeekTo(stream, int64_t(stream.tellg()) + n, streamEnd);
}

int64_t StreamEnd(std::istream& stream)
{
	std::streampos here = stream.tellg();
	stream.seekg(0, std::ios::end);
	int64_t end = int64_t(stream.tellg());
	stream.seekg(here);
	if (!stream || end < 0)
		ThrowPastEnd();
	return end;
}

}

ResourceTypeMap ReadResourceMap(std::istream& stream, int16_t refNum)
{
	const int64_t base = int64_t(stream.tellg());
	if (!stream || base < 0)
		ThrowPastEnd();
	const int64_t streamEnd = StreamEnd(stream);

	// Header
	const uint32_t dataOffset = ReadBigEndian32(stream);
	const uint32_t mapOffset = ReadBigEndian32(stream);
	ReadBigEndian32(stream);	// data length
	ReadBigEndian32(stream);	// map length
	Skip(stream, RESFORK_HEADER_RESERVED, streamEnd);
	const int64_t dataStart = base + int64_t(dataOffset);
	if (int64_t(stream.tellg()) != dataStart)
		throw std::runtime_error("FSpOpenResFile: Unexpected data offset");

	// Map header
	const int64_t mapStart = base + int64_t(mapOffset);
	SeekTo(stream, mapStart, streamEnd);
	Skip(stream, 22 + 2, streamEnd);
	const uint16_t typeListOffset = ReadBigEndian16(stream);
	const uint16_t nameListOffset = ReadBigEndian16(stream);
	// The stored count is one less than the number of types; 0xFFFF is the empty map.
	const uint32_t numTypes = uint32_t(uint16_t(ReadBigEndian16(stream) + 1));
	const int64_t typeListStart = mapStart + typeListOffset;
	const int64_t nameListStart = mapStart + nameListOffset;

	const int64_t maxReferences = (streamEnd - base) / RESMAP_REFERENCE_SIZE;
	int64_t referencesRead = 0;

	ResourceTypeMap map;
	for (uint32_t t = 0; t < numTypes; t++)
	{
		const uint32_t type = ReadBigEndian32(stream);
		const uint32_t numRefs = uint32_t(ReadBigEndian16(stream)) + 1;
		const uint16_t refListOffset = ReadBigEndian16(stream);
		const int64_t nextType = int64_t(stream.tellg());

		referencesRead += numRefs;
		if (referencesRead > maxReferences)
			ThrowPastEnd();

		ResourceIDMap& ids = map[type];
		SeekTo(stream, typeListStart + refListOffset, streamEnd);
		for (uint32_t r = 0; r < numRefs; r++)
		{
			ResourceEntry entry;
			entry.refNum = refNum;
			entry.type = type;
			entry.id = int16_t(ReadBigEndian16(stream));
			const uint16_t nameOffset = ReadBigEndian16(stream);
			const uint32_t attrAndOffset = ReadBigEndian32(stream);
			Skip(stream, 4, streamEnd);
			entry.flags = uint8_t(attrAndOffset >> 24);
			if (entry.flags & RESATTR_COMPRESSED)
				throw std::runtime_error("FSpOpenResFile: Compressed resources not supported yet");

			const int64_t nextRef = int64_t(stream.tellg());
			if (nameOffset != 0xFFFF)
			{
				SeekTo(stream, nameListStart + nameOffset, streamEnd);
				entry.name = ReadPascalString(stream, 1);
			}

			SeekTo(stream, dataStart + int64_t(attrAndOffset & 0xFFFFFF), streamEnd);
			entry.size = ReadBigEndian32(stream);
			entry.dataPosition = int64_t(stream.tellg());

			ids[entry.id] = std::move(entry);
			SeekTo(stream, nextRef, streamEnd);
		}
		SeekTo(stream, nextType, streamEnd);
	}
	return map;
}

//----------------------------------------------------------------------------------------------------
// The resource-file chain
//----------------------------------------------------------------------------------------------------

namespace {

struct ResourceFile
{
	SInt16			refNum;
	int64_t			forkEnd;	// stream position just past the fork's last byte
	ResourceTypeMap	map;
};

std::vector<ResourceFile> gResourceFileList;	// in the order the files were opened
int gCurrentResFile = 0;
OSErr gLastResError = noErr;

ResourceFile* CurrentFile()
{
	if (gCurrentResFile < 0 || size_t(gCurrentResFile) >= gResourceFileList.size())
		return nullptr;
	return &gResourceFileList[size_t(gCurrentResFile)];
}

// The checks UseResFile and CloseResFile share, each with its own wording.
void CheckChainRefNum(SInt16 refNum, const char* routine, const char* systemMessage)
{
	if (refNum == 0)
		throw std::runtime_error(systemMessage);
	if (refNum < 0)
		throw std::runtime_error(std::string(routine) + ": Illegal refNum");
	if (!IsRefNumValid(refNum))
		throw std::runtime_error("illegal refNum");
	if (!IsRefNumOpen(refNum))
		throw std::runtime_error(std::string(routine) + ": Resource stream not open");
}

Handle LoadResource(const ResourceFile& file, ResourceEntry& entry)
{
	std::istream& stream = GetStream(file.refNum);
	// A length running past the fork can only come from a damaged map; it is refused before anything
	// is allocated, as the read itself would fail.
	if (entry.dataPosition + int64_t(entry.size) > file.forkEnd || entry.size > uint32_t(INT32_MAX))
	{
		ReportDamagedFile(GetForkSpec(file.refNum), "Read past end of stream!");
		ThrowPastEnd();
	}
	Handle h = NewHandle(Size(entry.size));
	try
	{
		stream.clear();
		stream.seekg(std::streamoff(entry.dataPosition), std::ios::beg);
		ReadExact(stream, *h, entry.size);
	}
	catch (const std::exception& error)
	{
		DisposeHandle(h);
		ReportDamagedFile(GetForkSpec(file.refNum), error.what());
		throw;
	}
	catch (...)
	{
		DisposeHandle(h);
		throw;
	}
	SetHandleResourceLink(h, &entry);
	return h;
}

}

SInt16 FSpOpenResFile(const FSSpec* spec, SInt8 permission)
{
	SInt16 refNum = -1;
	gLastResError = FSpOpenRF(spec, permission, &refNum);
	if (gLastResError != noErr)
		return -1;

	try
	{
		std::istream& stream = GetStream(refNum);
		ResourceFile file{refNum, 0, {}};
		file.map = ReadResourceMap(stream, refNum);
		stream.clear();
		stream.seekg(0, std::ios::end);
		file.forkEnd = int64_t(stream.tellg());
		gResourceFileList.push_back(std::move(file));
		gCurrentResFile = int(gResourceFileList.size()) - 1;
	}
	catch (const std::exception& error)
	{
		// The fork is of no use without its map: close it so a refused file holds no reference number.
		ReportDamagedFile(*spec, error.what());
		FSClose(refNum);
		throw;
	}
	catch (...)
	{
		FSClose(refNum);
		throw;
	}
	return refNum;
}

SInt16 OpenResFile(const char* name)
{
	FSSpec spec;
	FSMakeFSSpec(0, 0, name, &spec);
	return FSpOpenResFile(&spec, fsRdPerm);
}

void UseResFile(SInt16 refNum)
{
	gLastResError = unimpErr;
	CheckChainRefNum(refNum, "UseResFile", "UseResFile: Using the System file's resource fork is not implemented.");

	for (size_t i = 0; i < gResourceFileList.size(); i++)
	{
		if (gResourceFileList[i].refNum == refNum)
		{
			gCurrentResFile = int(i);
			gLastResError = noErr;
			return;
		}
	}
	std::cerr << "no RF open with refNum " << refNum << "\n";
	gLastResError = rfNumErr;
}

SInt16 CurResFile()
{
	const ResourceFile* file = CurrentFile();
	return file ? file->refNum : 0;
}

void CloseResFile(SInt16 refNum)
{
	CheckChainRefNum(refNum, "CloseResFile", "CloseResFile: Closing the System file's resource fork is not implemented.");

	FSClose(refNum);
	for (size_t i = 0; i < gResourceFileList.size(); i++)
	{
		if (gResourceFileList[i].refNum == refNum)
		{
			gResourceFileList.erase(gResourceFileList.begin() + std::ptrdiff_t(i));
			break;
		}
	}
	gCurrentResFile = std::min(gCurrentResFile, int(gResourceFileList.size()) - 1);
}

Handle GetResource(ResType type, SInt16 id)
{
	gLastResError = noErr;
	// The current file first, then every file opened before it.
	for (int i = gCurrentResFile; i >= 0 && size_t(i) < gResourceFileList.size(); i--)
	{
		ResourceFile& file = gResourceFileList[size_t(i)];
		auto typeIt = file.map.find(type);
		if (typeIt == file.map.end())
			continue;
		auto idIt = typeIt->second.find(id);
		if (idIt == typeIt->second.end())
			continue;
		return LoadResource(file, idIt->second);
	}
	gLastResError = resNotFound;
	return nullptr;
}

void ReleaseResource(Handle resource)
{
	DisposeHandle(resource);
}

void DetachResource(Handle resource)
{
	gLastResError = noErr;
	if (GetHandleResourceLink(resource) == nullptr)
		gLastResError = resNotFound;
	SetHandleResourceLink(resource, nullptr);
}

OSErr ResError()
{
	return gLastResError;
}

SInt16 Count1Resources(ResType type)
{
	gLastResError = noErr;
	const ResourceFile* file = CurrentFile();
	if (!file)
		return 0;
	auto it = file->map.find(type);
	return it == file->map.end() ? 0 : SInt16(it->second.size());
}

SInt16 Count1Types()
{
	const ResourceFile* file = CurrentFile();
	return file ? SInt16(file->map.size()) : 0;
}

void Get1IndType(ResType* type, SInt16 index)
{
	*type = 0;
	const ResourceFile* file = CurrentFile();
	if (!file || index < 1 || size_t(index) > file->map.size())
		return;
	auto it = file->map.begin();
	std::advance(it, index - 1);
	*type = it->first;
}

Handle Get1IndResource(ResType type, SInt16 index)
{
	ResourceFile* file = CurrentFile();
	if (!file)
	{
		gLastResError = resNotFound;
		return nullptr;
	}
	auto typeIt = file->map.find(type);
	if (typeIt == file->map.end())
		throw std::out_of_range("invalid map<K, T> key");
	const ResourceIDMap& ids = typeIt->second;
	if (index < 1 || size_t(index) > ids.size())
	{
		gLastResError = resNotFound;
		return nullptr;
	}
	auto it = ids.begin();
	std::advance(it, index - 1);
	return GetResource(type, it->first);
}

void GetResInfo(Handle resource, SInt16* id, ResType* type, char* name)
{
	gLastResError = noErr;
	const ResourceEntry* entry = resource ? GetHandleResourceLink(resource) : nullptr;
	if (!entry)
	{
		gLastResError = resNotFound;
		return;
	}
	if (id)
		*id = entry->id;
	if (type)
		*type = entry->type;
	if (name)
	{
		const size_t n = std::min<size_t>(entry->name.size(), 255);
		std::memcpy(name, entry->name.data(), n);
		name[n] = '\0';
	}
}

SInt16 GetResAttrs(Handle resource)
{
	gLastResError = noErr;
	const ResourceEntry* entry = resource ? GetHandleResourceLink(resource) : nullptr;
	if (!entry)
	{
		gLastResError = resNotFound;
		return 0;
	}
	return entry->flags;
}

}
