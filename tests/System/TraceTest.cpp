// Trace channels: which names switch which channels on.
#include "System/Trace.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

namespace {

// One environment setup and the exact set of channels it must switch on; every other channel must
// stay off.
struct TraceCase
{
	const char* list;        // VERDIL_TRACE, or nullptr when unset
	const char* legacy;      // an older variable that is set, or nullptr
	std::set<TraceChannel> on;
};

class TraceChannels : public testing::TestWithParam<TraceCase>
{
protected:
	// Clears all three variables and reloads, so that tests run later start with every channel
	// off.
	void TearDown() override
	{
		unsetenv("VERDIL_TRACE");
		unsetenv("VERDIL_TRACE_SCREENS");
		unsetenv("VERDIL_TRACE_STATS");
		Trace_ReloadFromEnvironment();
	}
};

TEST_P(TraceChannels, NamesSwitchOnExactlyTheirChannels)
{
	const TraceCase& c = GetParam();
	// Cleared first so that variables set outside the test run cannot add channels.
	unsetenv("VERDIL_TRACE");
	unsetenv("VERDIL_TRACE_SCREENS");
	unsetenv("VERDIL_TRACE_STATS");
	if (c.list)
		setenv("VERDIL_TRACE", c.list, 1);
	if (c.legacy)
		setenv(c.legacy, "1", 1);
	Trace_ReloadFromEnvironment();
	for (int channel = 0; channel < kTrace_NumChannels; channel++)
		EXPECT_EQ(Trace_IsOn(TraceChannel(channel)), c.on.count(TraceChannel(channel)) == 1)
			<< Trace_ChannelName(TraceChannel(channel)) << " with \"" << (c.list ? c.list : "") << "\"";
}

// Unset or empty lists switch nothing on; unknown names such as "cam" or "itemsx" and empty
// entries are skipped; "all" switches on all eight channels; an older variable adds its own
// channel to what the list names.
INSTANTIATE_TEST_SUITE_P(Lists, TraceChannels,
	testing::Values(TraceCase{nullptr, nullptr, {}}, TraceCase{"", nullptr, {}},
		TraceCase{"camera,items", nullptr, {kTrace_Camera, kTrace_Items}},
		TraceCase{"cam,itemsx,,player", nullptr, {kTrace_Player}},
		TraceCase{"all", nullptr,
			{kTrace_Screens, kTrace_Stats, kTrace_Camera, kTrace_Items, kTrace_Splines, kTrace_Player, kTrace_Events,
				kTrace_Heap}},
		TraceCase{nullptr, "VERDIL_TRACE_SCREENS", {kTrace_Screens}},
		TraceCase{"events", "VERDIL_TRACE_STATS", {kTrace_Stats, kTrace_Events}},
		TraceCase{"heap,events", nullptr, {kTrace_Heap, kTrace_Events}}));

}  // namespace
