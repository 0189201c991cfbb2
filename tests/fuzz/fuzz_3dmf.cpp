// Fuzz target: the 3DMF reader over arbitrary bytes. Every input must end in a loaded file or a
// reported error; crashes, hangs, leaks and out-of-bounds reads are findings.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <sstream>
#include <string>

#include "QD3D/ThreeDMF.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	std::istringstream stream(std::string((const char*) data, size), std::ios::binary);
	try
	{
		Q3MetaFile* file = Load3DMFStream(stream);
		Free3DMFFile(file);
	}
	catch (const std::exception&)
	{
		// Damaged content: the reader's error is the expected outcome.
	}
	return 0;
}
