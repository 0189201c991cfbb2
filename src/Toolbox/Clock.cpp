// The layer's clocks: microseconds and 60 Hz ticks since program start, and calendar seconds since 1904.

#include "Toolbox/Clock.h"

#include <chrono>
#include <ctime>

namespace Mirel {

namespace {

// Taken once, while static objects are constructed at program start.
const std::chrono::steady_clock::time_point gProgramStart = std::chrono::steady_clock::now();

uint64_t MicrosecondsSinceStart()
{
	auto elapsed = std::chrono::steady_clock::now() - gProgramStart;
	return uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count()) / 1000;
}

}  // namespace

void Microseconds(UnsignedWide* microTickCount)
{
	uint64_t us = MicrosecondsSinceStart();
	microTickCount->hi = UInt32(us >> 32);
	microTickCount->lo = UInt32(us);
}

UInt32 TickCount()
{
	return UInt32(MicrosecondsSinceStart() * 60 / 1000000);
}

void GetDateTime(UInt32* secs)
{
	*secs = UInt32(uint64_t(std::time(nullptr)) + MAC_EPOCH_OFFSET);
}

}  // namespace Mirel
