// Fence records as loaded with the playfield (types, nubs and bounds live in Terrain.h); the fence limits and
// the per-type facts that the loader, the data tool and the fence drawing share.
#pragma once

#include "Terrain/Terrain.h"

// Level kinds (bit per kind) on which each fence type is allowed.
constexpr int kFenceTypeLevelKindMask[NUM_FENCE_TYPES] = {
	1 << 0,              // 0 lawn grass
	1 << 2,              // 1 forest, low
	(1 << 0) | (1 << 1), // 2 lawn and pond
	1 << 2,              // 3 forest, low
	1 << 4,              // 4 night
	1 << 1,              // 5 pond
	1 << 5,              // 6 ant hill hanging roots
	1 << 2,              // 7 forest tall
	1 << 3,              // 8 hive walls
};
