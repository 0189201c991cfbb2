// Playfield loading: reads a ".ter" resource fork into the terrain globals (Terrain.h) and derives the sizes,
// split flags, item list, baked splines and fence records that the rest of the terrain works from.
#pragma once

#include <cstdint>

#include "Terrain/Terrain.h"

namespace Mirel { struct FSSpec; }

// Opens the playfield's resource fork, reads it (ReadDataFromPlayfieldFile), trims the map to whole
// supertiles, recomputes the split flags, builds the item list and sets the supertile window from the start.
// Any previously loaded playfield is released first. Every failure is a fatal alert.
void LoadPlayfield(const Mirel::FSSpec* spec);

// Reads every resource of the current resource file into the terrain globals, in the file's order.
void ReadDataFromPlayfieldFile();

// The split flag of one tile from its corner heights h0 (row, col), h1 (row, col+1), h2 (row+1, col+1),
// h3 (row+1, col): 0 = cut along h0–h2, 1 = along h1–h3; a flat tile is 0 and ties choose 1.
uint8_t ComputeTileSplitFlag(float h0, float h1, float h2, float h3);

// Recomputes gTileSplitFlags over the used map size for every loaded layer.
void RecomputeTileSplitFlags();

// Frees everything the playfield loader made (texture tiles, tile grids, heights, colours, split flags, the
// item list and its lookup table, splines with their lists, fences with their nubs and section vectors) and
// clears the globals. Safe to call when nothing is loaded. Called by the terrain disposal at level end.
void DisposePlayfieldData();

// True while a playfield is loaded.
bool IsPlayfieldLoaded();
