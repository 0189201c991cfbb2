// Resource forks: the map reader and the chain of open resource files.
//
// Invariants: every element of the resource-file list holds an open fork's reference number and the
// map read from it; the current index is a valid index into the list, or 0 while the list is empty
// (-1 after the last file closed). Handles loaded from a map carry a link to their entry until they
// are detached or released.
#include "Toolbox/ResourceFork.h"

#include "Toolbox/StructPack.h"

#include <istream>
#include <stdexcept>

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

}
