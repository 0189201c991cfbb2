// Allocation counting for the steady-state benchmarks of the one benchmark executable: the shared counter
// (tests/support/AllocationCounting.h) replaces the allocator and so lives in exactly one source file,
// BenchAllocations.cpp; every benchmark counts through these calls.
#pragma once

// False where the allocator cannot be counted (sanitizer builds); the count is then always 0.
bool BenchAllocations_Counting();
// Starts counting this thread's allocations from 0.
void BenchAllocations_Start();
// Stops counting and returns the allocations made since BenchAllocations_Start.
int BenchAllocations_Stop();
