// The spline item dispatch table: spline item type → the routine that puts its creature or platform on the
// spline. Types whose makers are not in the game yet are null and stay unflagged; each line names the
// routine that will take its place.
#include "Terrain/Splines.h"

#include "Enemies/Enemies.h"
#include "Items/HiveWorks.h"

SplineItemAddRoutine gSplineItemAddRoutines[NUM_SPLINE_ITEM_TYPES] = {
	nullptr,   // 0
	nullptr,   // 1
	nullptr,   // 2
	PrimeBoxerFlyOnSpline,   // 3
	nullptr,   // 4
	nullptr,   // 5
	nullptr,   // 6
	nullptr,   // 7
	PrimeSlugOnSpline,   // 8
	PrimeAntOnSpline,   // 9
	nullptr,   // 10
	nullptr,   // 11
	nullptr,   // 12
	nullptr,   // 13
	nullptr,   // 14
	nullptr,   // 15
	nullptr,   // 16
	nullptr,   // 17
	nullptr,   // 18
	nullptr,   // 19
	nullptr,   // 20
	nullptr,   // 21
	nullptr,   // 22
	nullptr,   // 23
	nullptr,   // 24
	nullptr,   // 25
	PrimeMovingPlatform,   // 26
	nullptr,   // 27
	nullptr,   // 28
	nullptr,   // 29
	nullptr,   // 30
	PrimeMosquitoOnSpline,   // 31
	nullptr,   // 32
	nullptr,   // 33
	nullptr,   // 34
	PrimeFoot,   // 35
	PrimeSpiderOnSpline,   // 36
	PrimeCaterpillarOnSpline,   // 37
	nullptr,   // 38
	nullptr,   // 39
	nullptr,   // 40
	nullptr,   // 41
	nullptr,   // 42
	nullptr,   // 43
	nullptr,   // 44
	nullptr,   // 45
	PrimeLarvaOnSpline,   // 46
	nullptr,   // 47
	PrimeWorkerBeeOnSpline,   // 48
	nullptr,   // 49
	nullptr,   // 50
	nullptr,   // 51
	nullptr,   // 52
	PrimeRoachOnSpline,   // 53
	PrimeSkippyOnSpline,   // 54
};
