// Level frame timing for the level benchmark: the fixed table of frame rows and the per-level summary line.
#include "System/FrameTimes.h"

#include "System/StartUp.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

// Set by FrameTimes_Configure and cleared by FrameTimes_Shutdown. Every hook tests it first, and
// the skinning scope in the header reads it directly, so timing that is off costs one flag test.
bool gFrameTimesOn = false;

namespace {

struct FrameRow
{
	// Wall time from the frame's start to the end of its logic, plus the skinning that CloseFrame
	// moves out of the draw part.
	uint32_t logicNs;
	uint32_t logicThreadCpuNs;
	uint32_t drawNs;
	uint32_t frameNs;
	uint32_t cpuFrameNs;
	int32_t allocations;
};

// Monotonic wall time. Only differences between two readings are used, so the epoch does not
// matter.
uint64_t RealWallNs()
{
	return uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
		std::chrono::steady_clock::now().time_since_epoch()).count());
}

// Process CPU time from std::clock, scaled by the whole nanoseconds per tick; with CLOCKS_PER_SEC
// at one million, each tick is 1000 ns.
uint64_t RealCpuNs()
{
	return uint64_t(std::clock()) * (1000000000ull / CLOCKS_PER_SEC);
}

uint64_t RealThreadCpuNs()
{
	timespec now{};
	clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
	return uint64_t(now.tv_sec) * 1000000000ull + uint64_t(now.tv_nsec);
}

// The default done handler. It flushes stdout first so that the BENCH line is written out before
// the process exits with the value ShutdownAfterRun returns.
void ExitAfterBenchmark()
{
	std::fflush(stdout);
	std::exit(ShutdownAfterRun(0, nullptr));
}

constexpr FrameTimesClock kRealClock = {RealWallNs, RealCpuNs, RealThreadCpuNs};

// The single timing state. FrameTimes_Configure allocates rows and scratch once with
// framesPerLevel entries each. numRows counts the rows written for the current level and never
// exceeds framesPerLevel.
struct FrameTable
{
	int framesPerLevel = 0;
	FrameRow* rows = nullptr;
	uint32_t* scratch = nullptr;    // sorting room for the medians
	int numRows = 0;

	// clock, readAllocations and done are the replaceable hooks; FrameTimes_Shutdown carries them
	// over when it resets the rest of the table.
	FrameTimesClock clock = kRealClock;
	long (*readAllocations)() = nullptr;
	void (*done)() = ExitAfterBenchmark;

	// The level being timed.
	bool levelActive = false;
	// Set once the level's line is printed. BeginFrame ignores frames from then on, until EndLoad
	// clears the flag for the next level.
	bool printed = false;
	int level = 0;
	uint64_t loadStart = 0, loadCpuStart = 0;
	double loadMs = 0, loadCpuMs = 0;

	// The open frame.
	bool frameOpen = false;
	// Stamps of the open frame. A zero logicEnd or drawEnd means that phase was not reached, and
	// CloseFrame fills it in. skinningNs adds up every AddSkinning call of the frame.
	uint64_t frameStart = 0, cpuStart = 0, logicEnd = 0, drawEnd = 0, skinningNs = 0;
	uint64_t threadCpuStart = 0, logicThreadCpuEnd = 0, skinningThreadCpuNs = 0;
	long allocationsAtStart = 0;
};

FrameTable gTable;

// Saturates instead of wrapping, so 5e9 ns becomes UINT32_MAX rather than about 0.7e9.
uint32_t Clamp32(uint64_t ns)
{
	return ns > UINT32_MAX ? UINT32_MAX : uint32_t(ns);
}

// Falls back to the wall clock when the installed clock has no thread CPU reader, so the thread
// CPU figures then equal the wall figures.
uint64_t ThreadCpuNow()
{
	return gTable.clock.threadCpuNs ? gTable.clock.threadCpuNs() : gTable.clock.wallNs();
}

// Without a counter this is zero, so every row's allocations is zero; Summarize reports n/a in
// that case instead.
long ReadAllocations()
{
	return gTable.readAllocations ? gTable.readAllocations() : 0;
}

// Writes the open frame's row, ending it at now. Nothing is written when no frame is open or when
// the table is full.
void CloseFrame(uint64_t now)
{
	FrameTable& t = gTable;
	if (!t.frameOpen || t.numRows >= t.framesPerLevel)
		return;
	t.frameOpen = false;
	// A frame that broke off before drawing (the level ended) has no draw part.
	const uint64_t logicEnd = t.logicEnd ? t.logicEnd : now;
	const uint64_t drawEnd = t.drawEnd ? t.drawEnd : logicEnd;
	// The skinning is capped at the draw span so that the draw time cannot go negative. Example:
	// logic ends 10 ms after the start, drawing ends at 16 ms and skinning took 2 ms, which gives
	// 12 ms of logic and 4 ms of drawing.
	const uint64_t skinning = std::min(t.skinningNs, drawEnd - logicEnd);
	// Without an EndLogic stamp the thread CPU clock is read now, the same way the wall fallback
	// above uses now.
	const uint64_t logicThreadCpuEnd = t.logicThreadCpuEnd ? t.logicThreadCpuEnd : ThreadCpuNow();
	FrameRow& row = t.rows[t.numRows++];
	row.logicNs = Clamp32(logicEnd - t.frameStart + skinning);
	row.logicThreadCpuNs = Clamp32(logicThreadCpuEnd - t.threadCpuStart + t.skinningThreadCpuNs);
	row.drawNs = Clamp32(drawEnd - logicEnd - skinning);
	row.frameNs = Clamp32(now - t.frameStart);
	row.cpuFrameNs = Clamp32(t.clock.cpuNs() - t.cpuStart);
	row.allocations = int32_t(ReadAllocations() - t.allocationsAtStart);
}

// Summarizes and prints the current level's rows. The printed flag keeps BeginFrame and EndLevel
// from printing the line a second time.
void PrintLevelLine()
{
	char line[512];
	std::printf("%s\n", FrameTimes_FormatLine(FrameTimes_Summarize(), line, sizeof(line)));
	std::fflush(stdout);
	gTable.printed = true;
}

// The value at the given fraction of the sorted column (nearest rank), in milliseconds.
template <typename Field>
void Percentiles(Field field, double* medianMs, double* p99Ms)
{
	const FrameTable& t = gTable;
	const int n = t.numRows;
	if (n == 0) {
		*medianMs = *p99Ms = 0;
		return;
	}
	// The column is copied into scratch so that sorting never reorders the rows, whose indices are
	// reported as the worst frames.
	for (int i = 0; i < n; i++)
		t.scratch[i] = field(t.rows[i]);
	// The median is the lower middle, so n=4 gives rank 1. The p99 rank is ceil(0.99n)-1, so n=100
	// gives 98 and n=1 gives 0. nth_element only places the requested rank, so the second call
	// still works on the reordered scratch.
	const int medianRank = (n - 1) / 2;
	const int p99Rank = std::max(0, (99 * n + 99) / 100 - 1);
	std::nth_element(t.scratch, t.scratch + medianRank, t.scratch + n);
	*medianMs = t.scratch[medianRank] / 1e6;
	std::nth_element(t.scratch, t.scratch + p99Rank, t.scratch + n);
	*p99Ms = t.scratch[p99Rank] / 1e6;
}

}  // namespace

//---------------------------------------------------------------------------------------------
// Set-up
//---------------------------------------------------------------------------------------------
bool FrameTimes_Configure(int framesPerLevel)
{
	// The range check comes first, so a bad count leaves any existing table and the on flag
	// untouched.
	if (framesPerLevel < 1 || framesPerLevel > FRAMETIMES_MAX_FRAMES)
		return false;
	// Frees the table of an earlier call before the new one is made.
	FrameTimes_Shutdown();
	gTable.framesPerLevel = framesPerLevel;
	// Value-initialised, so both arrays start zeroed.
	gTable.rows = new FrameRow[size_t(framesPerLevel)]();
	gTable.scratch = new uint32_t[size_t(framesPerLevel)]();
	gFrameTimesOn = true;
	return true;
}

void FrameTimes_Shutdown()
{
	delete[] gTable.rows;
	delete[] gTable.scratch;
	// A test can install its clock and handlers before it configures, and they survive this reset.
	const FrameTimesClock clock = gTable.clock;
	long (*readAllocations)() = gTable.readAllocations;
	void (*done)() = gTable.done;
	gTable = FrameTable{};
	gTable.clock = clock;
	gTable.readAllocations = readAllocations;
	gTable.done = done;
	gFrameTimesOn = false;
}

bool FrameTimes_IsOn()
{
	return gFrameTimesOn;
}

void FrameTimes_SetAllocationCounter(long (*readCount)())
{
	gTable.readAllocations = readCount;
}

bool FrameTimes_InLevelFrames()
{
	return gFrameTimesOn && gTable.levelActive;
}

void FrameTimes_SetDoneHandler(void (*handler)())
{
	// Null restores the default that exits the process.
	gTable.done = handler ? handler : ExitAfterBenchmark;
}

void FrameTimes_SetClock(const FrameTimesClock* clock)
{
	// The clock is copied by value, so the caller's struct need not outlive the call.
	gTable.clock = clock ? *clock : kRealClock;
}

uint64_t FrameTimes_WallNow()
{
	return gTable.clock.wallNs();
}

//---------------------------------------------------------------------------------------------
// The level loop's hooks
//---------------------------------------------------------------------------------------------
void FrameTimes_BeginLoad()
{
	if (gFrameTimesOn) {
		gTable.loadStart = gTable.clock.wallNs();
		gTable.loadCpuStart = gTable.clock.cpuNs();
	}
}

// Load time runs from BeginLoad to here. Resetting numRows, printed and frameOpen starts a fresh
// table, so the first BeginFrame does not close a frame left from the previous level.
void FrameTimes_EndLoad(int level)
{
	if (!gFrameTimesOn)
		return;
	FrameTable& t = gTable;
	t.loadMs = (t.clock.wallNs() - t.loadStart) / 1e6;
	t.loadCpuMs = (t.clock.cpuNs() - t.loadCpuStart) / 1e6;
	t.level = level;
	t.numRows = 0;
	t.levelActive = true;
	t.printed = false;
	t.frameOpen = false;
}

void FrameTimes_BeginFrame()
{
	FrameTable& t = gTable;
	// Frames outside a level, or after its line is printed, are not timed.
	if (!gFrameTimesOn || !t.levelActive || t.printed)
		return;
	const uint64_t now = t.clock.wallNs();
	// One frame's end is the next one's start, so the frame time covers everything between the two
	// calls, including the event pumping.
	CloseFrame(now);
	// With N=300, the 301st call finds 300 rows, then prints the line, ends the level's timing and
	// calls the done handler.
	if (t.numRows >= t.framesPerLevel) {
		PrintLevelLine();
		t.levelActive = false;
		t.done();
		return;
	}
	t.frameOpen = true;
	t.frameStart = now;
	t.cpuStart = t.clock.cpuNs();
	t.threadCpuStart = ThreadCpuNow();
	t.allocationsAtStart = ReadAllocations();
	// Zero marks each phase as not yet reached, for CloseFrame.
	t.logicEnd = t.drawEnd = t.skinningNs = 0;
	t.logicThreadCpuEnd = t.skinningThreadCpuNs = 0;
}

void FrameTimes_EndLogic()
{
	if (gFrameTimesOn && gTable.frameOpen) {
		gTable.logicEnd = gTable.clock.wallNs();
		gTable.logicThreadCpuEnd = ThreadCpuNow();
	}
}

void FrameTimes_EndDraw()
{
	// The draw end is stamped only after a logic stamp, so a frame never has a draw part without a
	// logic part.
	if (gFrameTimesOn && gTable.frameOpen && gTable.logicEnd)
		gTable.drawEnd = gTable.clock.wallNs();
}

// There is no on-flag test here, because Shutdown resets frameOpen to false whenever timing is
// switched off.
void FrameTimes_AddSkinning(uint64_t wallNs, uint64_t threadCpuNs)
{
	if (gTable.frameOpen) {
		gTable.skinningNs += wallNs;
		gTable.skinningThreadCpuNs += threadCpuNs;
	}
}

uint64_t FrameTimes_ThreadCpuNow()
{
	return ThreadCpuNow();
}

void FrameTimes_EndLevel()
{
	FrameTable& t = gTable;
	if (!gFrameTimesOn || !t.levelActive)
		return;
	// A level that ends before N frames closes its partial frame and prints its line with fewer
	// rows.
	CloseFrame(t.clock.wallNs());
	if (!t.printed)
		PrintLevelLine();
	t.levelActive = false;
}

//---------------------------------------------------------------------------------------------
// Summary
//---------------------------------------------------------------------------------------------
FrameTimesSummary FrameTimes_Summarize()
{
	const FrameTable& t = gTable;
	FrameTimesSummary s;
	s.level = t.level;
	s.frames = t.numRows;
	s.loadMs = t.loadMs;
	s.loadCpuMs = t.loadCpuMs;
	Percentiles([](const FrameRow& r) { return r.logicNs; }, &s.logicMedianMs, &s.logicP99Ms);
	Percentiles([](const FrameRow& r) { return r.logicThreadCpuNs; }, &s.logicThreadCpuMedianMs, &s.logicThreadCpuP99Ms);
	// The comparison is strict, so among equal logic times the earliest row is reported.
	for (int i = 0; i < t.numRows; i++)
		if (s.worstLogicFrame < 0 || t.rows[i].logicNs > t.rows[s.worstLogicFrame].logicNs)
			s.worstLogicFrame = i;
	Percentiles([](const FrameRow& r) { return r.drawNs; }, &s.drawMedianMs, &s.drawP99Ms);
	Percentiles([](const FrameRow& r) { return r.frameNs; }, &s.frameMedianMs, &s.frameP99Ms);
	double cpuP99 = 0;
	// The p99 of the process CPU time is computed but not reported; only the median goes into the
	// summary.
	Percentiles([](const FrameRow& r) { return r.cpuFrameNs; }, &s.cpuFrameMedianMs, &cpuP99);
	// Example: a median of 16.667 ms gives 60 fps; with no rows the median is 0, and so is the
	// rate.
	s.fpsMedian = s.frameMedianMs > 0 ? 1000.0 / s.frameMedianMs : 0;

	// Rows before FRAMETIMES_STEADY_AFTER are left out: 160 rows give 100 steady frames, and fewer
	// than 60 rows give 0.
	s.steadyFrames = std::max(0, t.numRows - FRAMETIMES_STEADY_AFTER);
	if (!t.readAllocations)
		s.steadyAllocations = -1;
	for (int i = FRAMETIMES_STEADY_AFTER; i < t.numRows && t.readAllocations; i++) {
		const long a = t.rows[i].allocations;
		s.steadyAllocations += a;
		// The worst frame is replaced only by a strictly larger count, starting from 0, so it
		// stays -1 when no steady frame allocated.
		if (a > s.worstAllocCount) {
			s.worstAllocCount = a;
			s.worstAllocFrame = i;
		}
	}
	// Example: 50 allocations over 100 steady frames gives 0.5.
	s.allocsPerFrame = s.steadyFrames > 0 && s.steadyAllocations > 0 ? double(s.steadyAllocations) / s.steadyFrames : 0;
	return s;
}

const char* FrameTimes_FormatLine(const FrameTimesSummary& s, char* buffer, int bufferSize)
{
	char allocations[96];
	if (s.steadyAllocations < 0)
		std::snprintf(allocations, sizeof(allocations), "allocs_per_frame=n/a");
	else
		std::snprintf(allocations, sizeof(allocations), "allocs_per_frame=%.3f steady_allocs=%ld worst_alloc_frame=%d",
			s.allocsPerFrame, s.steadyAllocations, s.worstAllocFrame);
	// snprintf truncates to bufferSize and always terminates the string, so a short buffer gives a
	// cut-off line instead of an overrun.
	std::snprintf(buffer, size_t(bufferSize),
		"BENCH level=%d frames=%d load_ms=%.1f load_cpu_ms=%.1f logic_median_ms=%.3f logic_p99_ms=%.3f "
		"logic_thread_cpu_median_ms=%.3f logic_thread_cpu_p99_ms=%.3f worst_logic_frame=%d draw_median_ms=%.3f "
		"draw_p99_ms=%.3f frame_median_ms=%.3f frame_p99_ms=%.3f fps_median=%.1f cpu_frame_median_ms=%.3f "
		"steady_frames=%d %s",
		s.level, s.frames, s.loadMs, s.loadCpuMs, s.logicMedianMs, s.logicP99Ms, s.logicThreadCpuMedianMs,
		s.logicThreadCpuP99Ms, s.worstLogicFrame, s.drawMedianMs, s.drawP99Ms, s.frameMedianMs,
		s.frameP99Ms, s.fpsMedian, s.cpuFrameMedianMs, s.steadyFrames, allocations);
	return buffer;
}
