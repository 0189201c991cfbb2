// Test kit for the supertile manager: a small playfield made directly in the terrain globals (heights,
// colours, tile words and texture tiles given by the test), freed again by the destructor, and an observer
// of the window's item strips and priming calls.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "Terrain/Playfield.h"
#include "Terrain/SuperTiles.h"
#include "Terrain/Terrain.h"
#include "System/Alerts.h"
#include "System/GameFlow.h"
#include "support/FatalAlerts.h"

#include <gtest/gtest.h>
#include <string>

struct ItemStrip
{
	int rowTop, rowBottom, colLeft, colRight;
	bool operator==(const ItemStrip&) const = default;
};

class TestPlayfield
{
public:
	// tilesWide × tilesDeep tiles (multiples of 5), flat at height 0, white colours, tile word 0, and
	// numTextureTiles tiles whose pixels are (tile << 10) + pixel index (masked to 15 bits).
	TestPlayfield(int tilesWide, int tilesDeep, bool ceiling = false, int numTextureTiles = 4)
	{
		gLevelHasCeiling = ceiling;
		gMapTilesWide = gMapReadTilesWide = tilesWide;
		gMapTilesDeep = gMapReadTilesDeep = tilesDeep;
		gMapWorldWidth = tilesWide * TILE_WORLD_SIZE;
		gMapWorldDepth = tilesDeep * TILE_WORLD_SIZE;
		gMapSupertilesWide = tilesWide / SUPERTILE_TILES;
		gMapSupertilesDeep = tilesDeep / SUPERTILE_TILES;
		gFloorTileGrid = Alloc2DArrayOf<uint16_t>(tilesDeep, tilesWide);
		gCeilingTileGrid = ceiling ? Alloc2DArrayOf<uint16_t>(tilesDeep, tilesWide) : nullptr;
		gVertexHeights = Alloc2DArrayOf<TerrainHeightPair>(tilesDeep + 1, tilesWide + 1);
		for (int layer = 0; layer < NUM_TERRAIN_LAYERS; layer++) {
			gVertexColors[layer] = (layer == 0 || ceiling) ? Alloc2DArrayOf<uint16_t>(tilesDeep + 1, tilesWide + 1) : nullptr;
			if (gVertexColors[layer])
				for (int r = 0; r <= tilesDeep; r++)
					for (int c = 0; c <= tilesWide; c++)
						gVertexColors[layer][r][c] = 0xFFFF;
		}
		gTileSplitFlags = Alloc2DArrayOf<TileSplitPair>(tilesDeep, tilesWide);
		mPixels.resize((size_t) numTextureTiles * 1024);
		for (size_t i = 0; i < mPixels.size(); i++)
			mPixels[i] = uint16_t(((i / 1024) << 10) + (i % 1024)) & 0x7FFF;
		mPixelPointer = mPixels.data();
		gTileTextures = &mPixelPointer;
		gNumTerrainTextureTiles = numTextureTiles;
	}

	~TestPlayfield()
	{
		FreeSuperTileMemoryList();
		gSupertileBudget = gNumFreeSupertiles = 0;
		Free2DArrayOf(gFloorTileGrid);
		if (gCeilingTileGrid)
			Free2DArrayOf(gCeilingTileGrid);
		Free2DArrayOf(gVertexHeights);
		for (auto& colors : gVertexColors)
			if (colors) {
				Free2DArrayOf(colors);
				colors = nullptr;
			}
		Free2DArrayOf(gTileSplitFlags);
		gFloorTileGrid = gCeilingTileGrid = nullptr;
		gVertexHeights = nullptr;
		gTileSplitFlags = nullptr;
		gTileTextures = nullptr;
		gNumTerrainTextureTiles = 0;
		gMapTilesWide = gMapTilesDeep = gMapSupertilesWide = gMapSupertilesDeep = 0;
		gLevelHasCeiling = false;
	}

	// Sets every vertex height of a layer from f(row, col) and recomputes the split flags.
	void SetHeights(int layer, const std::function<float(int, int)>& f)
	{
		for (int r = 0; r <= gMapTilesDeep; r++)
			for (int c = 0; c <= gMapTilesWide; c++)
				gVertexHeights[r][c][layer] = f(r, c);
		RecomputeSplits();
	}

	void RecomputeSplits()
	{
		for (int layer = 0; layer < (gLevelHasCeiling ? 2 : 1); layer++)
			for (int r = 0; r < gMapTilesDeep; r++)
				for (int c = 0; c < gMapTilesWide; c++)
					gTileSplitFlags[r][c][layer] = ComputeTileSplitFlag(gVertexHeights[r][c][layer],
						gVertexHeights[r][c + 1][layer], gVertexHeights[r + 1][c + 1][layer], gVertexHeights[r + 1][c][layer]);
	}

	const uint16_t* Tile(int n) const { return mPixels.data() + (size_t) n * 1024; }

private:
	std::vector<uint16_t> mPixels;
	uint16_t* mPixelPointer = nullptr;
};

// Records the window's calls into the item, spline and fence managers while alive.
class WindowObserver
{
public:
	WindowObserver()
	{
		sSelf = this;
		mSaved = gTerrainWindowHooks;
		gTerrainWindowHooks.addItemsInCellRange = [](int rt, int rb, int cl, int cr) {
			sSelf->strips.push_back({rt, rb, cl, cr});
		};
		gTerrainWindowHooks.primeSplines = [] { sSelf->splinePrimes++; };
		gTerrainWindowHooks.primeFences = [] { sSelf->fencePrimes++; };
	}
	~WindowObserver()
	{
		gTerrainWindowHooks = mSaved;
		sSelf = nullptr;
	}

	std::vector<ItemStrip> strips;
	int splinePrimes = 0;
	int fencePrimes = 0;

private:
	TerrainWindowHooks mSaved;
	static inline WindowObserver* sSelf = nullptr;
};

// The number of built cells in the grid, and whether exactly the given window's in-map cells are built.
inline int CountBuiltCells()
{
	int n = 0;
	for (auto& row : gSupertileCellGrid)
		for (int cell : row)
			n += cell != EMPTY_SUPERTILE;
	return n;
}

inline bool WindowIsExactlyBuilt(int R, int C, int W)
{
	for (int row = 0; row < SUPERTILE_GRID_SIZE; row++)
		for (int col = 0; col < SUPERTILE_GRID_SIZE; col++) {
			const bool inMap = row < gMapSupertilesDeep && col < gMapSupertilesWide;
			const bool inWindow = row >= R && row < R + W && col >= C && col < C + W;
			if ((gSupertileCellGrid[row][col] != EMPTY_SUPERTILE) != (inMap && inWindow))
				return false;
		}
	return true;
}

