// Fuzz target: structure-packing formats and the shared stream readers on arbitrary bytes. The first
// byte splits the input into a format string and a record; the rest is read as Pascal strings and
// 80-bit floats. Every failure must be one of the documented exceptions.
#include "Toolbox/MemStream.h"
#include "Toolbox/StructPack.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	if (size == 0)
		return 0;
	size_t formatLength = std::min<size_t>(data[0], size - 1);
	std::string format(reinterpret_cast<const char*>(data + 1), formatLength);
	const uint8_t* rest = data + 1 + formatLength;
	size_t restSize = size - 1 - formatLength;

	try
	{
		size_t length = Mirel::SwapStructFields(format.c_str(), nullptr);
		if (length <= restSize)
		{
			std::vector<uint8_t> record(rest, rest + restSize);
			Mirel::SwapStructArray(format.c_str(), length, length ? restSize / length : 0, record.data());
		}
	}
	catch (const std::invalid_argument&)
	{
	}

	Mirel::memstream stream(rest, restSize);
	try
	{
		for (int i = 0; i < 64; i++)
		{
			Mirel::ReadPascalString(stream, 1 + (i & 3));
			Mirel::ReadFixedPascalString(stream, i & 31);
			Mirel::ReadExtended80(stream);
		}
	}
	catch (const std::out_of_range&)
	{
	}
	return 0;
}
