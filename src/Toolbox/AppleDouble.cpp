// Locating the resource fork inside an AppleDouble side file.

#include "Toolbox/AppleDouble.h"

#include "Toolbox/StructPack.h"

#include <stdexcept>

namespace Mirel {

uint32_t SeekToAppleDoubleResourceFork(std::istream& stream)
{
	if (ReadBigEndian64(stream) != APPLEDOUBLE_MAGIC_AND_VERSION)
		throw std::runtime_error("No ADF magic");

	char filler[APPLEDOUBLE_FILLER_SIZE];
	ReadExact(stream, filler, sizeof(filler));

	uint16_t numEntries = ReadBigEndian16(stream);
	for (uint16_t i = 0; i < numEntries; i++)
	{
		uint32_t entryID = ReadBigEndian32(stream);
		uint32_t offset = ReadBigEndian32(stream);
		ReadBigEndian32(stream);   // length: the fork's own map says how far to read

		if (entryID == APPLEDOUBLE_RESOURCE_FORK_ENTRY)
		{
			stream.seekg(std::streamoff(offset), std::ios::beg);
			if (!stream)
				throw std::out_of_range("Read past end of stream!");
			return offset;
		}
	}

	throw std::runtime_error("Didn't find entry ID=2 in ADF");
}

}  // namespace Mirel
