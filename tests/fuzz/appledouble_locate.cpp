// Fuzz target: locating the resource fork in an AppleDouble side file. Damaged input must end in one
// of the locator's exceptions; the stream is a memory range, so any read outside it would be caught.
#include "Toolbox/AppleDouble.h"
#include "Toolbox/MemStream.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	Mirel::memstream stream(data, size);
	try
	{
		uint32_t offset = Mirel::SeekToAppleDoubleResourceFork(stream);
		if (offset > size)
			__builtin_trap();   // the locator must never leave the stream outside the file
		char head[16];
		stream.read(head, sizeof(head));
	}
	catch (const std::runtime_error&)
	{
	}
	catch (const std::out_of_range&)
	{
	}
	return 0;
}
