// The verdict of a steady-state game-logic frame benchmark, shared by every level and creature frame: the
// counters "logic_ms" (game logic per frame) and "allocations" (heap allocations per frame, where they can
// be counted), and a failed run when a frame allocated or went over the game-logic budget.
#pragma once

#include <benchmark/benchmark.h>

constexpr double kLogicFrameBudgetMs = 2.0;

// `frames` timed frames took `seconds` of game logic and made `allocations`; `what` names the frame in the
// failure message ("the night frame").
void ReportLogicFrames(benchmark::State& state, long frames, double seconds, int allocations, const char* what);
