// The verdict of a steady-state game-logic frame benchmark (see the header).
#include "BenchLogicFrames.h"

#include "BenchAllocations.h"

#include <cstdio>

void ReportLogicFrames(benchmark::State& state, long frames, double seconds, int allocations, const char* what)
{
	// Averages the timed seconds over the frames, e.g. 0.03 s over 20 frames gives 1.5 ms; zero
	// frames yields 0, so that run cannot fail the budget.
	const double logicMs = frames ? seconds * 1000.0 / (double) frames : 0;
	state.counters["logic_ms"] = logicMs;
	static char message[160];
	// Allocations are checked first and return early, so a run that allocated reports only that
	// failure, never the budget one.
	if (BenchAllocations_Counting()) {
		state.counters["allocations"] = benchmark::Counter((double) allocations / (double) (frames ? frames : 1));
		if (allocations != 0) {
			std::snprintf(message, sizeof(message), "%s allocated memory", what);
			state.SkipWithError(message);
			return;
		}
	}
	if (logicMs > kLogicFrameBudgetMs) {
		std::snprintf(message, sizeof(message), "%s took %.2f ms of game logic (budget %.0f ms)", what, logicMs,
			kLogicFrameBudgetMs);
		state.SkipWithError(message);
	}
}
