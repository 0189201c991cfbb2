// Terrain queries: the height of the floor or ceiling at a world point and the face normals of a tile,
// answered from the playfield's height grid whatever supertiles are built.
#pragma once

#include "QD3D/QD3DMath.h"
#include "Terrain/Terrain.h"

// Returned for the ceiling of a level that has none.
constexpr float TERRAIN_NO_CEILING_HEIGHT = 10000000.0f;

// Per layer, the unit normal of the triangle found by the last in-map height query (up out of the
// floor, down out of the ceiling).
extern Vector3D gLastTerrainNormal[NUM_TERRAIN_LAYERS];

// Height of `layer` at world (x, z). No floor loaded: 0. Layer 1 without a ceiling:
// TERRAIN_NO_CEILING_HEIGHT. The tile is found by truncation toward zero, so points up to one tile before
// the map's first row or column extrapolate that tile's plane; beyond, and past the far edges: 0 (and
// gLastTerrainNormal is left alone).
float TerrainHeightAt(float x, float z, int layer);

// The two face normals of map tile (row, col) of `layer`; outside the map both are (0, 1, 0).
void GetTerrainNormals(int layer, int row, int col, Vector3D* n1, Vector3D* n2);

// Installs the terrain into the hooks of other subsystems that ask for ground heights (shards).
void InstallTerrainQueryHooks();
