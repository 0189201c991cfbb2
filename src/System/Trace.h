// Test trace: one-line state reports on standard output, for scripted runs that read the game's state
// instead of guessing it from pixels. Nothing is printed unless a channel is switched on.
//
// VERDIL_TRACE holds a comma-separated list of channel names ("camera,items"); "all" switches every
// channel on. The older variables VERDIL_TRACE_SCREENS and VERDIL_TRACE_STATS still switch on their
// channels. The environment is read once, the first time any channel is asked about.
#pragma once

enum TraceChannel
{
	kTrace_Screens,   // "SCREEN <n> <name>" when a screen is ready
	kTrace_Stats,     // "STATS tiles: <used>/<budget>" when the overlay's tiles line changes
	kTrace_Camera,    // "CAMERA <frame> pos <x> <y> <z> target <x> <y> <z> zoom <d> floor <f>" every level frame
	kTrace_Items,     // "ITEM add|remove <type> <mapX> <mapZ>" when a map item's object is made or removed
	kTrace_Splines,   // spline objects attached and detached, the number of fences drawn
	kTrace_Player,    // the player's state every few frames
	kTrace_Events,    // level start and end, hurt, death, pickups, triggers, kills
	kTrace_Heap,      // "HEAP at=level-setup|level-teardown level=<n> bytes=<b> blocks=<k>" around each level
	kTrace_NumChannels
};

// The channel's name in VERDIL_TRACE ("screens", "stats", "camera", ...).
const char* Trace_ChannelName(TraceChannel channel);

bool Trace_IsOn(TraceChannel channel);

// Prints one line (a newline is added) when the channel is on, and flushes, so that a test reading the
// pipe sees it at once. Formats into a fixed buffer: nothing is allocated.
void Trace_Printf(TraceChannel channel, const char* format, ...) __attribute__((format(printf, 2, 3)));

// An observer sees every line of every channel, switched on or not (the route runner reads events and
// screens in-process this way). Null removes it.
using TraceObserver = void (*)(TraceChannel channel, const char* line);
void Trace_SetObserver(TraceObserver observer);
// Whether lines of this channel are wanted at all: printed or observed.
bool Trace_IsWanted(TraceChannel channel);

// The live counters of the Toolbox memory manager (the statistics overlay's "heap:" line) on the heap
// channel: "HEAP at=<where> level=<n> bytes=<b> blocks=<k>". The level flow reports them just before a
// level is set up and just after it is torn down, so that a test can check that a level gives back every
// block it took.
void Trace_HeapCounters(const char* where, int level);

// Re-reads the environment (for tests that change it).
void Trace_ReloadFromEnvironment();
