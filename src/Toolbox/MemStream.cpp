// A bidirectional byte stream over a caller-owned memory range.

#include "Toolbox/MemStream.h"

#include <climits>

namespace Mirel {

membuf::membuf(char* start, size_t length)
	: mStart(start), mLength(length)
{
	// Both the read area and the write area cover the whole range and start at its first byte.
	setg(start, start, start + length);
	setp(start, start + length);
}

membuf::pos_type membuf::seekoff(off_type offset, std::ios_base::seekdir direction, std::ios_base::openmode which)
{
	off_type base;
	if (direction == std::ios_base::beg)
		base = 0;
	else if (direction == std::ios_base::end)
		base = off_type(mLength);
	else if (which & std::ios_base::in)
		base = gptr() - eback();
	else
		base = pptr() - pbase();

	off_type target = base + offset;
	// The end itself is a valid target. For example, with length 10, a read position of 4 and an
	// offset of +7, the target is 11, so the seek fails and neither position moves.
	if (target < 0 || target > off_type(mLength))
		return pos_type(off_type(-1));

	if (which & std::ios_base::in)
		setg(mStart, mStart + target, mStart + mLength);
	if (which & std::ios_base::out)
	{
		// setp puts the write position back at the start, so the loop below then advances it by
		// the full target in steps that fit an int.
		setp(mStart, mStart + mLength);
		for (off_type left = target; left > 0;)   // pbump takes an int
		{
			int step = left > INT_MAX ? INT_MAX : int(left);
			pbump(step);
			left -= step;
		}
	}
	return pos_type(target);
}

membuf::pos_type membuf::seekpos(pos_type position, std::ios_base::openmode which)
{
	return seekoff(off_type(position), std::ios_base::beg, which);
}

memstream::memstream(void* start, size_t length)
	: std::iostream(nullptr), mBuffer(static_cast<char*>(start), length)
{
	// The buffer is attached only here, because the base stream is built before the mBuffer member
	// exists.
	rdbuf(&mBuffer);
}

memstream::memstream(const void* start, size_t length)
	: memstream(const_cast<void*>(start), length)
{
}

}  // namespace Mirel
