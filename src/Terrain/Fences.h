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

struct ObjNode;

// Pushes gCurrentPosition (moving from the node's OldPosition) out of every fence drawn in the last frame and
// reflects gCurrentVelocity off the fence × 0.8. The radius used is factor × the node's cull-sphere radius.
// Hanging roots never block; a body whose bottom is at or above a low fence's top passes over it.
void CollideWithFences(ObjNode* node, float factor);
