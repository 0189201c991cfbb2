// The benchmark executable's single copy of the allocation counter.
#include "BenchAllocations.h"

#include "../tests/support/AllocationCounting.h"

bool BenchAllocations_Counting()
{
	return VERDIL_COUNT_ALLOCATIONS != 0;
}

void BenchAllocations_Start()
{
#if VERDIL_COUNT_ALLOCATIONS
	gAllocations = 0;
	tCounting = true;
#endif
}

int BenchAllocations_Stop()
{
#if VERDIL_COUNT_ALLOCATIONS
	tCounting = false;
	return gAllocations.load();
#else
	return 0;
#endif
}
