// A bidirectional byte stream over a caller-owned memory range [start, start + length).
//
// Reads and writes use the range directly, never beyond it. The read and write positions are kept
// apart, as in any stream buffer: seekg moves the read position, seekp the write position, each from
// the beginning, the current position or the end; a seek outside the range fails and moves nothing.
// The stream never owns or frees the memory.
#pragma once

#include <cstddef>
#include <iostream>
#include <streambuf>

namespace Mirel {

class membuf : public std::streambuf
{
public:
	membuf(char* start, size_t length);

protected:
	pos_type seekoff(off_type offset, std::ios_base::seekdir direction, std::ios_base::openmode which) override;
	pos_type seekpos(pos_type position, std::ios_base::openmode which) override;

private:
	char* mStart;
	size_t mLength;
};

class memstream : public std::iostream
{
public:
	memstream(void* start, size_t length);
	memstream(const void* start, size_t length);   // for reading only: writes must not be attempted

private:
	membuf mBuffer;
};

}  // namespace Mirel
