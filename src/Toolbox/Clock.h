// The layer's clocks: microseconds and 60 Hz ticks since program start, and calendar seconds since 1904.
#pragma once

#include "Toolbox/ToolboxTypes.h"

namespace Mirel {

// Microseconds elapsed since the program started (monotonic), as high and low 32-bit halves.
void Microseconds(UnsignedWide* microTickCount);

// 60 Hz ticks since the program started: microseconds * 60 / 1000000, truncated.
UInt32 TickCount();

// Calendar time as seconds since midnight, 1 January 1904 (wraps as an unsigned 32-bit value).
void GetDateTime(UInt32* secs);

// Seconds from 1904-01-01 to 1970-01-01.
constexpr UInt32 MAC_EPOCH_OFFSET = 2082844800u;

}  // namespace Mirel
