// Level frame timing for the level benchmark (`--bench-frames N` with `--playroute`): the first N frames of a
// level are timed into a table made once, before the first level, and one summary line is printed per level:
//
//   BENCH level=<n> frames=<k> load_ms=.. load_cpu_ms=.. logic_median_ms=.. logic_p99_ms=.. logic_thread_cpu_median_ms=..
//     logic_thread_cpu_p99_ms=.. worst_logic_frame=.. draw_median_ms=.. draw_p99_ms=.. frame_median_ms=.. frame_p99_ms=..
//     fps_median=.. cpu_frame_median_ms=.. steady_frames=.. allocs_per_frame=..
//
// Invariants: nothing here allocates once the table is made (the level loop calls it every frame); a row is
// written only between FrameTimes_BeginFrame calls of one level; a level's line is printed once, when its N-th
// frame is over or when the level ends before that.
//
// A frame's "logic" is the level loop's move phase (input, objects, collision, splines, shards, particles,
// camera, infobar, terrain window) plus the skinning of the creatures, which runs inside the drawing (only
// what the camera sees is skinned) and is moved from "draw" to "logic". "draw" is the rest of the scene
// drawing, the buffer swap included. The logic is also timed by the main thread's own CPU clock: a frame whose
// logic took long by the wall clock but not by that one was waiting for a core (on two cores the software
// renderer's threads are still drawing the previous frame while the next one moves). "frame" is the time from
// one frame's start to the next one's; its CPU time is the whole process's (the software renderer's threads
// included), so that it stays meaningful on a busy machine. Allocations are the heap allocations of the game's own code on the main thread, counted from
// the frame FRAMETIMES_STEADY_AFTER on (the first frames of a level may still make things once).
#pragma once

#include <cstdint>

constexpr int FRAMETIMES_MAX_FRAMES = 36000;     // ten minutes of play at 60 frames a second
constexpr int FRAMETIMES_STEADY_AFTER = 60;      // frames of a level before its play counts as steady

struct FrameTimesSummary
{
	int level = 0;
	int frames = 0;
	double loadMs = 0;
	double loadCpuMs = 0;           // the process's CPU time over the load
	double logicMedianMs = 0, logicP99Ms = 0;
	double logicThreadCpuMedianMs = 0, logicThreadCpuP99Ms = 0;   // the same by the main thread's CPU clock
	int worstLogicFrame = -1;       // the frame whose logic took longest by the wall clock
	double drawMedianMs = 0, drawP99Ms = 0;
	double frameMedianMs = 0, frameP99Ms = 0;
	double fpsMedian = 0;
	double cpuFrameMedianMs = 0;
	int steadyFrames = 0;
	long steadyAllocations = 0;     // -1: allocations are not counted in this build
	double allocsPerFrame = 0;
	int worstAllocFrame = -1;       // the steady frame that allocated most (-1: none did)
	long worstAllocCount = 0;
};

// Switches the timing on for `framesPerLevel` frames a level (1 … FRAMETIMES_MAX_FRAMES) and makes the table;
// false (and nothing switched on) for a count out of range.
bool FrameTimes_Configure(int framesPerLevel);
// Switches it off and frees the table.
void FrameTimes_Shutdown();
bool FrameTimes_IsOn();

// Where the allocations are read: a running count of the main thread's allocations (null: not counted).
void FrameTimes_SetAllocationCounter(long (*readCount)());
// Whether a level's timed frames are running (from its first drawn frame to its line): the allocation
// counter counts only then.
bool FrameTimes_InLevelFrames();

// What happens once a level's N frames are timed and its line is printed: by default the process ends with
// exit code 0 (the benchmark has what it came for). Tests replace it.
void FrameTimes_SetDoneHandler(void (*handler)());

// The clock the table reads, in nanoseconds: wall time, the process's CPU time and the calling thread's CPU
// time (null: the wall time stands in). Tests replace them.
struct FrameTimesClock
{
	uint64_t (*wallNs)();
	uint64_t (*cpuNs)();
	uint64_t (*threadCpuNs)() = nullptr;
};
void FrameTimes_SetClock(const FrameTimesClock* clock);   // null: the real clocks

// The level loop's hooks. Load: from the start of the level's set-up to its first drawn frame.
void FrameTimes_BeginLoad();
void FrameTimes_EndLoad(int level);
void FrameTimes_BeginFrame();   // ends the previous frame; calls the done handler after the N-th
void FrameTimes_EndLogic();
void FrameTimes_EndDraw();
void FrameTimes_EndLevel();     // prints the level's line when it was not printed yet

// Skinning time inside this frame's drawing, in nanoseconds by the wall clock and by the thread's CPU clock.
void FrameTimes_AddSkinning(uint64_t wallNs, uint64_t threadCpuNs);
uint64_t FrameTimes_WallNow();
uint64_t FrameTimes_ThreadCpuNow();

// The summary of the level being timed (or of the last one), as its line prints it.
FrameTimesSummary FrameTimes_Summarize();
// Formats a summary as its BENCH line (no newline); returns `buffer`.
const char* FrameTimes_FormatLine(const FrameTimesSummary& summary, char* buffer, int bufferSize);

extern bool gFrameTimesOn;

// Times its scope as skinning when the level benchmark runs; costs one flag test otherwise.
class FrameTimesSkinningScope
{
public:
	FrameTimesSkinningScope()
		: start(gFrameTimesOn ? FrameTimes_WallNow() : 0), cpuStart(gFrameTimesOn ? FrameTimes_ThreadCpuNow() : 0)
	{
	}
	~FrameTimesSkinningScope()
	{
		if (start)
			FrameTimes_AddSkinning(FrameTimes_WallNow() - start, FrameTimes_ThreadCpuNow() - cpuStart);
	}
	FrameTimesSkinningScope(const FrameTimesSkinningScope&) = delete;
	FrameTimesSkinningScope& operator=(const FrameTimesSkinningScope&) = delete;

private:
	uint64_t start;
	uint64_t cpuStart;
};
