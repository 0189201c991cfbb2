// Microseconds, ticks and calendar time.
#include "Toolbox/Clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <thread>

using namespace Mirel;

namespace {

uint64_t Combine(const UnsignedWide& w)
{
	return (uint64_t(w.hi) << 32) | w.lo;
}

TEST(Clock, MicrosecondsAndTicksAdvanceWithWallTime)
{
	UnsignedWide before, after;
	Microseconds(&before);
	UInt32 ticksBefore = TickCount();
	std::this_thread::sleep_for(std::chrono::milliseconds(250));
	Microseconds(&after);
	UInt32 ticksAfter = TickCount();

	uint64_t elapsed = Combine(after) - Combine(before);
	EXPECT_GE(elapsed, 250000u);
	EXPECT_LT(elapsed, 5000000u);
	// 250 ms is 15 ticks at 60 Hz; truncation can lose one.
	EXPECT_GE(ticksAfter - ticksBefore, 14u);
	// Ticks are derived from the same count: ticks * 1e6 / 60 never exceeds the microseconds.
	UnsignedWide now;
	UInt32 ticks = TickCount();
	Microseconds(&now);
	EXPECT_LE(uint64_t(ticks) * 1000000 / 60, Combine(now));
}

TEST(Clock, DateTimeCountsFrom1904)
{
	UInt32 secs = 0;
	GetDateTime(&secs);
	UInt32 expected = UInt32(uint64_t(std::time(nullptr)) + 2082844800u);
	EXPECT_LE(expected - secs, 2u);
}

}  // namespace
