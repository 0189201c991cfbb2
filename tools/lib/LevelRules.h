// Content rules of a level kind that the game only enforces by stopping (or by creating nothing): which map
// items, spline items and fence types each kind may hold, and how many spline objects a level can list. Shared
// by the level designs' own checks and `verdil-data check`, so both hold a level to the same table.
//
// Invariant: indexed by level kind 0 (lawn) ... 5 (ant hill); fence types come from the game's own table.
#pragma once

#include <set>

#include "Terrain/Fences.h"

namespace LevelRules {

constexpr int kLevelKinds = 6;

// Map item types each level kind may hold (the ant king and his water pipes only on his own level).
inline const std::set<int> kAllowedMapItems[kLevelKinds] = {
	{0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 32, 33, 39, 50, 60},
	{0, 1, 2, 13, 14, 16, 19, 20, 21, 22, 23, 24, 25, 31, 32, 34, 39, 50, 54},
	{0, 1, 2, 4, 6, 9, 13, 14, 17, 18, 32, 36, 39, 41, 47, 50, 51, 61},
	{0, 1, 2, 13, 26, 27, 28, 29, 30, 32, 39, 45, 46, 47, 48, 49, 50, 62},
	{0, 1, 2, 4, 6, 9, 13, 15, 28, 32, 33, 38, 39, 42, 50, 52, 53, 55},
	{0, 1, 2, 9, 13, 14, 15, 32, 39, 40, 43, 44, 50, 53, 55, 56, 57, 58, 59, 63},
};
constexpr int kAntKingLevel = 9;
inline const std::set<int> kAntKingLevelOnlyItems = {59, 63};

// Spline item types whose creature's skeleton, models and sounds each level kind loads.
inline const std::set<int> kAllowedSplineItems[kLevelKinds] = {
	{3, 8, 9}, {8, 31, 54}, {9, 35, 36, 37}, {26, 46, 48}, {8, 9, 37, 53}, {8, 9, 53},
};
// Spline item types that make an object (and so take a place on the spline-object list).
inline const std::set<int> kSplineItemsWithObjects = {3, 8, 9, 26, 31, 35, 36, 37, 46, 48, 53, 54};
constexpr int MAX_SPLINE_OBJECTS = 100;
constexpr int kSkippySplineItem = 54;  // swims: its whole loop must lie over water (floor below 0)

// A fence is drawn and solid only while one of its nubs lies on a built supertile; a section longer than two
// supertiles can be touched where neither of its nubs' cells is built.
constexpr int kMaxFenceSectionMapUnits = 320;

inline bool FenceTypeAllowed(int type, int kind)
{
	return type >= 0 && type < NUM_FENCE_TYPES && kind >= 0 && kind < kLevelKinds &&
		(kFenceTypeLevelKindMask[type] & (1 << kind)) != 0;
}

}  // namespace LevelRules
