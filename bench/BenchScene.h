// Shared set-up of the benchmarks that run game objects on a synthetic level: the generated game data made
// ready once per run, and a square playfield in the terrain globals that lives as long as the benchmark.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <type_traits>

#include "Audio/Sound.h"
#include "Persistence/Prefs.h"
#include "Skeleton/SkeletonAnim.h"
#include "Skeleton/SkeletonFile.h"
#include "System/Alerts.h"
#include "System/StartUp.h"
#include "Terrain/SuperTiles.h"
#include "Terrain/Terrain.h"
#include "Toolbox/HostFiles.h"
#include "Toolbox/ToolboxLayer.h"

// Makes the toolbox, default preferences, skeletons and sound channels ready (once per run, with dialogs
// off and silent skeletons) and loads each given skeleton type that is not loaded yet. False when the
// generated pack is not in ./Data: the benchmark then skips itself.
inline bool BenchLoadSkeletons(std::initializer_list<int> skeletonTypes)
{
	static int ready = 0;   // 0 not tried, 1 ready, -1 impossible
	if (ready == 0) {
		ready = -1;
		setenv("VERDIL_NO_DIALOGS", "1", 1);
		setenv("SDL_AUDIODRIVER", "dummy", 0);   // nothing is heard; a machine without audio still runs
		const std::filesystem::path data = std::filesystem::absolute("Data");
		if (!std::filesystem::exists(data / "Skeletons" / "DoodleBug.skeleton.rsrc"))
			return false;
		Mirel::InitToolboxLayer();
		gDataFolderSpec = Mirel::ToFSSpec(data / "Skeletons");
		SetDefaultPrefs();
		InitSkeletons();
		InitSoundChannels();
		gMuteSkeletonSounds = true;
		ready = 1;
	}
	if (ready < 0)
		return false;
	for (int type : skeletonTypes)
		if (!gSkeletonTypes[type])
			LoadASkeleton(type);
	return true;
}

// A square map of `tiles` × `tiles` tiles, floor heights from floorHeight(row, column) and, when given, a
// ceiling at ceilingHeight(row, column); triangles split in a checkerboard. The destructor frees the grids and
// clears the map size.
struct BenchPlayfield
{
	template <typename FloorHeight>
	BenchPlayfield(int tiles, FloorHeight floorHeight) : BenchPlayfield(tiles, floorHeight, nullptr)
	{
	}

	template <typename FloorHeight, typename CeilingHeight>
	BenchPlayfield(int tiles, FloorHeight floorHeight, CeilingHeight ceilingHeight)
	{
		constexpr bool kCeiling = !std::is_null_pointer_v<CeilingHeight>;
		mCeiling = kCeiling;
		gLevelHasCeiling = kCeiling;
		gMapTilesWide = gMapTilesDeep = gMapReadTilesWide = gMapReadTilesDeep = tiles;
		gMapSupertilesWide = gMapSupertilesDeep = tiles / SUPERTILE_TILES;
		gMapWorldWidth = gMapWorldDepth = tiles * TILE_WORLD_SIZE;
		gFloorTileGrid = Alloc2DArrayOf<uint16_t>(tiles, tiles);
		if constexpr (kCeiling)
			gCeilingTileGrid = Alloc2DArrayOf<uint16_t>(tiles, tiles);
		gVertexHeights = Alloc2DArrayOf<TerrainHeightPair>(tiles + 1, tiles + 1);
		gTileSplitFlags = Alloc2DArrayOf<TileSplitPair>(tiles, tiles);
		for (int r = 0; r <= tiles; r++)
			for (int c = 0; c <= tiles; c++) {
				gVertexHeights[r][c][0] = floorHeight(r, c);
				if constexpr (kCeiling)
					gVertexHeights[r][c][1] = ceilingHeight(r, c);
				else
					gVertexHeights[r][c][1] = 0;
				if (r < tiles && c < tiles)
					gTileSplitFlags[r][c][0] = gTileSplitFlags[r][c][1] = uint8_t((r + c) & 1);
			}
	}

	~BenchPlayfield()
	{
		Free2DArrayOf(gFloorTileGrid);
		if (mCeiling) {
			Free2DArrayOf(gCeilingTileGrid);
			gCeilingTileGrid = nullptr;
		}
		Free2DArrayOf(gVertexHeights);
		Free2DArrayOf(gTileSplitFlags);
		gFloorTileGrid = nullptr;
		gVertexHeights = nullptr;
		gTileSplitFlags = nullptr;
		gMapTilesWide = gMapTilesDeep = gMapReadTilesWide = gMapReadTilesDeep = 0;
		gMapSupertilesWide = gMapSupertilesDeep = 0;
		gLevelHasCeiling = false;
	}

	BenchPlayfield(const BenchPlayfield&) = delete;
	BenchPlayfield& operator=(const BenchPlayfield&) = delete;

private:
	bool mCeiling = false;
};

// The gentle rolling floor the object benchmarks run on.
inline float BenchRollingFloor(int row, int column)
{
	return 60 * std::sin(row * 0.3f) * std::cos(column * 0.2f);
}
