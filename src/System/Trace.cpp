// Test trace channels, switched on from the environment.
#include "System/Trace.h"

#include "Toolbox/Memory.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kChannelNames[kTrace_NumChannels] = {
	"screens", "stats", "camera", "items", "splines", "player", "events", "heap",
};

// Until set, the first Trace_IsOn call reads the environment.
bool gTraceLoaded = false;
TraceObserver gTraceObserver = nullptr;
bool gTraceOn[kTrace_NumChannels] = {};

void LoadTraceSettings()
{
	// Clears every channel first, so a reload through Trace_ReloadFromEnvironment can also switch
	// channels off.
	for (bool& on : gTraceOn)
		on = false;
	if (std::getenv("VERDIL_TRACE_SCREENS"))
		gTraceOn[kTrace_Screens] = true;
	if (std::getenv("VERDIL_TRACE_STATS"))
		gTraceOn[kTrace_Stats] = true;

	if (const char* list = std::getenv("VERDIL_TRACE"))
	{
		const char* p = list;
		while (*p)
		{
			// Each comma-separated token is compared whole against every name; unknown names and
			// empty tokens, as in "camera,,items", switch nothing on.
			const size_t length = std::strcspn(p, ",");
			for (int c = 0; c < kTrace_NumChannels; c++)
			{
				const bool all = length == 3 && std::strncmp(p, "all", 3) == 0;
				if (all || (std::strlen(kChannelNames[c]) == length && std::strncmp(p, kChannelNames[c], length) == 0))
					gTraceOn[c] = true;
			}
			p += length;
			if (*p == ',')
				p++;
		}
	}
	gTraceLoaded = true;
}

}  // namespace

const char* Trace_ChannelName(TraceChannel channel)
{
	// Out-of-range values give "" rather than reading past the name table.
	return channel >= 0 && channel < kTrace_NumChannels ? kChannelNames[channel] : "";
}

bool Trace_IsOn(TraceChannel channel)
{
	if (!gTraceLoaded)
		LoadTraceSettings();
	return channel >= 0 && channel < kTrace_NumChannels && gTraceOn[channel];
}

bool Trace_IsWanted(TraceChannel channel)
{
	return gTraceObserver || Trace_IsOn(channel);
}

void Trace_SetObserver(TraceObserver observer)
{
	gTraceObserver = observer;
}

void Trace_Printf(TraceChannel channel, const char* format, ...)
{
	if (!Trace_IsWanted(channel))
		return;
	char line[512];
	va_list args;
	va_start(args, format);
	std::vsnprintf(line, sizeof(line), format, args);
	va_end(args);
	// The observer gets the line even when the channel is off; formatting truncates it to 511
	// characters.
	if (gTraceObserver)
		gTraceObserver(channel, line);
	// Also loads the settings when Trace_IsWanted returned early because an observer is set.
	if (!Trace_IsOn(channel))
		return;
	std::fputs(line, stdout);
	std::fputc('\n', stdout);
	std::fflush(stdout);
}

void Trace_HeapCounters(const char* where, int level)
{
	// Checked first so the live counters are not read when no one wants the line.
	if (!Trace_IsWanted(kTrace_Heap))
		return;
	Trace_Printf(kTrace_Heap, "HEAP at=%s level=%d bytes=%ld blocks=%ld", where, level, long(Mirel::GetLiveByteCount()),
		long(Mirel::GetLiveBlockCount()));
}

void Trace_ReloadFromEnvironment()
{
	LoadTraceSettings();
}
