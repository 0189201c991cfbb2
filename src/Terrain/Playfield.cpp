// Playfield loading: the ".ter" reader, the trimming to whole supertiles and the derived tables.
//
// Everything the reader allocates is stored in a terrain global as soon as it exists, so a fatal alert in the
// middle of a load leaves nothing unowned: the next load (or the terrain disposal) frees it. Resources that
// are only copied are held by a guard that releases them however the reader leaves.
#include "Terrain/Playfield.h"

#include <cmath>
#include <cstring>

#include "System/Alerts.h"
#include "Terrain/Splines.h"
#include "Terrain/SuperTiles.h"
#include "Terrain/TerrainItems.h"
#include "Toolbox/HostFiles.h"
#include "Toolbox/Memory.h"
#include "Toolbox/ResourceFork.h"
#include "Toolbox/StructPack.h"
#include "Objects/ObjectNodes.h"
#include "QD3D/MeshEffects.h"
#include "QD3D/ModelGroups.h"
#include "QD3D/Renderer.h"
#include "QD3D/View.h"
#include "System/DebugOverlay.h"

using namespace Mirel;

// ---- The loaded playfield ----
int gMapTilesWide = 0, gMapTilesDeep = 0;
int gMapReadTilesWide = 0, gMapReadTilesDeep = 0;
int gMapWorldWidth = 0, gMapWorldDepth = 0;
int gMapSupertilesWide = 0, gMapSupertilesDeep = 0;
int gNumTerrainTextureTiles = 0;
uint16_t** gTileTextures = nullptr;
uint16_t** gFloorTileGrid = nullptr;
uint16_t** gCeilingTileGrid = nullptr;
TerrainHeightPair** gVertexHeights = nullptr;
uint16_t** gVertexColors[NUM_TERRAIN_LAYERS] = {nullptr, nullptr};
TileSplitPair** gTileSplitFlags = nullptr;
TerrainItemEntry** gMapItemList = nullptr;
int16_t gNumMapItems = 0;
SplinePath** gSplineTable = nullptr;
int gSplineCount = 0;
FenceRecord* gFenceList = nullptr;
int gNumFences = 0;

//---------------------------------------------------------------------------------------------
// Split flags
//---------------------------------------------------------------------------------------------
uint8_t ComputeTileSplitFlag(float h0, float h1, float h2, float h3)
{
	if (h0 == h1 && h1 == h2 && h2 == h3)
		return 0;
	return std::fabs(h1 - h3) > std::fabs(h0 - h2) ? 0 : 1;
}

void RecomputeTileSplitFlags()
{
	if (!gTileSplitFlags || !gVertexHeights)
		return;
	const int layers = gLevelHasCeiling && gCeilingTileGrid ? 2 : 1;
	for (int layer = 0; layer < layers; layer++)
	{
		for (int row = 0; row < gMapTilesDeep; row++)
		{
			for (int col = 0; col < gMapTilesWide; col++)
			{
				gTileSplitFlags[row][col][layer] = ComputeTileSplitFlag(gVertexHeights[row][col][layer],
					gVertexHeights[row][col + 1][layer], gVertexHeights[row + 1][col + 1][layer],
					gVertexHeights[row + 1][col][layer]);
			}
		}
	}
}

//---------------------------------------------------------------------------------------------
// Release
//---------------------------------------------------------------------------------------------
template <typename T>
static void DisposeHandleOf(T**& h)
{
	if (h)
		DisposeHandle(reinterpret_cast<Handle>(h));
	h = nullptr;
}

template <typename T>
static void Free2D(T**& rows)
{
	if (rows)
		Free2DArray(reinterpret_cast<void**>(rows));
	rows = nullptr;
}

bool IsPlayfieldLoaded()
{
	return gFloorTileGrid != nullptr;
}

void DisposePlayfieldData()
{
	DisposeTerrainItemList();
	DisposeHandleOf(gTileTextures);
	DisposeHandleOf(gMapItemList);
	Free2D(gFloorTileGrid);
	Free2D(gCeilingTileGrid);
	Free2D(gVertexHeights);
	Free2D(gVertexColors[0]);
	Free2D(gVertexColors[1]);
	Free2D(gTileSplitFlags);

	if (gSplineTable)
	{
		for (int i = 0; i < gSplineCount; i++)
		{
			SplinePath& spline = (*gSplineTable)[i];
			DisposeHandleOf(spline.nubList);
			DisposeHandleOf(spline.pointList);
			DisposeHandleOf(spline.itemList);
		}
		DisposeHandleOf(gSplineTable);
	}

	if (gFenceList)
	{
		for (int i = 0; i < gNumFences; i++)
		{
			DisposeHandleOf(gFenceList[i].nubList);
			if (gFenceList[i].sectionVectors)
				DisposePtr(reinterpret_cast<Ptr>(gFenceList[i].sectionVectors));
			gFenceList[i].sectionVectors = nullptr;
		}
		DisposePtr(reinterpret_cast<Ptr>(gFenceList));
		gFenceList = nullptr;
	}

	gSplineCount = 0;
	gNumFences = 0;
	gNumMapItems = 0;
	gNumTerrainTextureTiles = 0;
	gMapTilesWide = gMapTilesDeep = 0;
	gMapReadTilesWide = gMapReadTilesDeep = 0;
	gMapWorldWidth = gMapWorldDepth = 0;
	gMapSupertilesWide = gMapSupertilesDeep = 0;
}

//---------------------------------------------------------------------------------------------
// Reading
//---------------------------------------------------------------------------------------------
namespace {

constexpr ResType kRes_Hedr = FourCC("Hedr");
constexpr ResType kRes_Timg = FourCC("Timg");
constexpr ResType kRes_Xlat = FourCC("Xlat");
constexpr ResType kRes_Layr = FourCC("Layr");
constexpr ResType kRes_YCrd = FourCC("YCrd");
constexpr ResType kRes_Vcol = FourCC("Vcol");
constexpr ResType kRes_Splt = FourCC("Splt");
constexpr ResType kRes_Itms = FourCC("Itms");
constexpr ResType kRes_Spln = FourCC("Spln");
constexpr ResType kRes_SpNb = FourCC("SpNb");
constexpr ResType kRes_SpPt = FourCC("SpPt");
constexpr ResType kRes_SpIt = FourCC("SpIt");
constexpr ResType kRes_Fenc = FourCC("Fenc");
constexpr ResType kRes_FnNb = FourCC("FnNb");
constexpr int kPlayfieldResID = 1000;

// Largest stored map size along an axis: what trims to MAX_MAP_TILES.
constexpr int MAX_STORED_MAP_TILES = MAX_MAP_TILES + SUPERTILE_TILES - 1;

// The reader's checks report under the reader's name whichever helper runs them.
#define PLAYFIELD_ASSERT(cond)                                                                        \
	do {                                                                                             \
		if (!(cond))                                                                                 \
			ShowFatalAlert("Assertion failed! %s:%d: %s", "ReadDataFromPlayfieldFile", __LINE__, #cond); \
	} while (0)
#define PLAYFIELD_ASSERT_MESSAGE(cond, message)                                                       \
	do {                                                                                             \
		if (!(cond))                                                                                 \
			ShowFatalAlert("Assertion failed! %s:%d: %s", "ReadDataFromPlayfieldFile", __LINE__, message); \
	} while (0)

// File records, before and after the in-place swap.
struct File_Hedr
{
	uint32_t version;
	int32_t numItems;
	int32_t mapWidth;
	int32_t mapDepth;
	int32_t reserved;
	int32_t numTilesInList;
	float heightScale;
	float unused[2];
	int32_t numSplines;
	int32_t numFences;
};
static_assert(sizeof(File_Hedr) == 44);

struct File_Spln
{
	int16_t numNubs;
	uint8_t pad0[2];
	int32_t nubList;
	int32_t numPoints;
	int32_t pointList;
	int16_t numItems;
	uint8_t pad1[2];
	int32_t itemList;
	int16_t bBox[4];
};
static_assert(sizeof(File_Spln) == 32);

struct File_Fenc
{
	uint16_t type;
	int16_t numNubs;
	int32_t nubList;
	int16_t bBox[4];    // top, left, bottom, right
};
static_assert(sizeof(File_Fenc) == 16);

// One resource of the current file, released when the guard goes away unless it was detached.
class PlayfieldResource
{
public:
	PlayfieldResource() = default;
	~PlayfieldResource() { Release(); }
	PlayfieldResource(const PlayfieldResource&) = delete;
	PlayfieldResource& operator=(const PlayfieldResource&) = delete;

	// A required resource: missing is fatal.
	void Load(ResType type, int id)
	{
		Release();
		mHand = GetResource(type, int16_t(id));
		PLAYFIELD_ASSERT_MESSAGE(mHand, "hand");
	}
	// An optional resource: false when missing.
	bool TryLoad(ResType type, int id)
	{
		Release();
		mHand = GetResource(type, int16_t(id));
		return mHand != nullptr;
	}
	void Release()
	{
		if (mHand)
		{
			if (mDetached)
				DisposeHandle(mHand);
			else
				ReleaseResource(mHand);
		}
		mHand = nullptr;
		mDetached = false;
	}
	// Takes the data out of the resource file; the guard still frees it until Take.
	void Detach()
	{
		DetachResource(mHand);
		mDetached = true;
	}
	// Hands a detached block to its owner.
	template <typename T>
	T** Take()
	{
		Handle h = mHand;
		mHand = nullptr;
		mDetached = false;
		return reinterpret_cast<T**>(h);
	}
	Size ByteSize() const { return GetHandleSize(mHand); }
	char* Data() const { return *mHand; }

private:
	Handle mHand = nullptr;
	bool mDetached = false;
};

// The checked swap: exactly count records of recordSize bytes, else fatal.
void CheckedSwapRecords(PlayfieldResource& res, const char* format, int recordSize, int64_t count)
{
	if (count < 0 || int64_t(res.ByteSize()) != int64_t(recordSize) * count)
		ShowFatalAlert("byteswap handle: size mismatch (%d)", int(count));
	if (count > 0)
		SwapStructArray(format, size_t(recordSize), size_t(count), res.Data());
}

void CheckedSwapInts(PlayfieldResource& res, int elementSize, int64_t count)
{
	if (count < 0 || int64_t(res.ByteSize()) != int64_t(elementSize) * count)
		ShowFatalAlert("byteswap handle: size mismatch (%d)", int(count));
	if (count > 0)
		SwapIntArray(size_t(elementSize), size_t(count), res.Data());
}

// Reads one Layr resource into a tile grid, translating map tile numbers through Xlat. A map tile number
// beyond the table becomes texture tile 0 (with its transform kept).
void ReadTileLayer(int layer, uint16_t** grid, const uint16_t* xlat, int xlatCount)
{
	PlayfieldResource res;
	res.Load(kRes_Layr, kPlayfieldResID + layer);
	CheckedSwapInts(res, 2, int64_t(gMapReadTilesWide) * gMapReadTilesDeep);
	const uint16_t* src = reinterpret_cast<const uint16_t*>(res.Data());
	for (int row = 0; row < gMapReadTilesDeep; row++)
	{
		for (int col = 0; col < gMapReadTilesWide; col++)
		{
			const uint16_t v = *src++;
			const int mapTile = v & TILE_NUMBER_MASK;
			const uint16_t texture = mapTile < xlatCount ? xlat[mapTile] : 0;
			grid[row][col] = uint16_t((v & TILE_TRANSFORM_MASK) | texture);
		}
	}
}

void ReadHeader(float* heightScaleOut, int* numSplinesOut, int* numFencesOut)
{
	PlayfieldResource res;
	res.Load(kRes_Hedr, kPlayfieldResID);
	CheckedSwapRecords(res, ">I5i3f2i", sizeof(File_Hedr), 1);
	File_Hedr header;
	std::memcpy(&header, res.Data(), sizeof header);
	res.Release();

	gNumMapItems = int16_t(header.numItems);
	gMapReadTilesWide = header.mapWidth;
	gMapReadTilesDeep = header.mapDepth;
	gNumTerrainTextureTiles = header.numTilesInList;
	*heightScaleOut = header.heightScale;
	*numSplinesOut = header.numSplines;
	*numFencesOut = header.numFences;

	PLAYFIELD_ASSERT(gNumTerrainTextureTiles <= MAX_TERRAIN_TILES);
	// The sizes that later steps index with must make a map of at least one supertile and fit the
	// supertile cell grid once trimmed.
	PLAYFIELD_ASSERT(gNumTerrainTextureTiles >= 1);
	PLAYFIELD_ASSERT(gMapReadTilesWide >= SUPERTILE_TILES && gMapReadTilesWide <= MAX_STORED_MAP_TILES);
	PLAYFIELD_ASSERT(gMapReadTilesDeep >= SUPERTILE_TILES && gMapReadTilesDeep <= MAX_STORED_MAP_TILES);
	PLAYFIELD_ASSERT(std::isfinite(header.heightScale) && header.heightScale > 0.0f);
}

void ReadSplines(int numSplines)
{
	PlayfieldResource list;
	if (!list.TryLoad(kRes_Spln, kPlayfieldResID))
		return;
	list.Detach();
	CheckedSwapRecords(list, ">hxxiiihxxi4h", sizeof(File_Spln), numSplines);

	gSplineTable = reinterpret_cast<SplinePath**>(NewHandleClear(Size(sizeof(SplinePath)) * (numSplines > 0 ? numSplines : 1)));
	PLAYFIELD_ASSERT(gSplineTable);
	gSplineCount = numSplines;
	const File_Spln* records = reinterpret_cast<const File_Spln*>(list.Data());
	for (int i = 0; i < numSplines; i++)
	{
		SplinePath& spline = (*gSplineTable)[i];
		spline.numNubs = records[i].numNubs;
		spline.numPoints = records[i].numPoints;
		spline.numItems = records[i].numItems;
		std::memcpy(spline.bBox, records[i].bBox, sizeof spline.bBox);
	}
	list.Release();

	for (int i = 0; i < numSplines; i++)
	{
		SplinePath* spline = &(*gSplineTable)[i];
		if (spline->numNubs >= 2)
		{
			if (spline->numPoints < 2)
				ShowFatalAlert("Assertion failed! %s:%d: %s", "ReadDataFromPlayfieldFile", __LINE__, "spline->numPoints >= 2");
			if (spline->numItems < 1)
				ShowFatalAlert("Assertion failed! %s:%d: %s", "ReadDataFromPlayfieldFile", __LINE__, "spline->numItems >= 1");

			PlayfieldResource res;
			res.Load(kRes_SpNb, kPlayfieldResID + i);
			res.Detach();
			CheckedSwapRecords(res, ">2f", sizeof(SplinePoint), spline->numNubs);
			spline->nubList = res.Take<SplinePoint>();

			res.Load(kRes_SpPt, kPlayfieldResID + i);
			res.Detach();
			CheckedSwapRecords(res, ">2f", sizeof(SplinePoint), spline->numPoints);
			spline->pointList = res.Take<SplinePoint>();

			res.Load(kRes_SpIt, kPlayfieldResID + i);
			res.Detach();
			CheckedSwapRecords(res, ">fH4bH", sizeof(SplineItemEntry), spline->numItems);
			spline->itemList = res.Take<SplineItemEntry>();

			PatchSplineLoop(spline);
		}
		else
		{
			if (spline->numPoints != 0)
				ShowFatalAlert("Assertion failed! %s:%d: %s", "ReadDataFromPlayfieldFile", __LINE__, "spline->numPoints == 0");
			if (spline->numItems != 0)
				ShowFatalAlert("Assertion failed! %s:%d: %s", "ReadDataFromPlayfieldFile", __LINE__, "spline->numItems == 0");
			spline->nubList = reinterpret_cast<SplinePoint**>(NewHandle(0));
			spline->pointList = reinterpret_cast<SplinePoint**>(NewHandle(0));
			spline->itemList = reinterpret_cast<SplineItemEntry**>(NewHandle(0));
		}
	}
}

void ReadFences(int numFences)
{
	PlayfieldResource list;
	if (!list.TryLoad(kRes_Fenc, kPlayfieldResID))
		return;
	// The size is checked before the table is allocated so that a damaged count never sizes an allocation.
	CheckedSwapRecords(list, ">Hhi4h", sizeof(File_Fenc), numFences);

	gFenceList = reinterpret_cast<FenceRecord*>(NewPtrClear(Size(sizeof(FenceRecord)) * (numFences > 0 ? numFences : 1)));
	if (!gFenceList)
		ShowFatalAlert("Assertion failed! %s:%d: %s", "ReadDataFromPlayfieldFile", __LINE__, "gFenceList");
	gNumFences = numFences;
	const File_Fenc* records = reinterpret_cast<const File_Fenc*>(list.Data());
	for (int i = 0; i < numFences; i++)
	{
		FenceRecord& fence = gFenceList[i];
		fence.type = records[i].type;
		fence.numNubs = records[i].numNubs;
		fence.nubList = nullptr;
		fence.bBox.top = records[i].bBox[0];
		fence.bBox.bottom = records[i].bBox[2];
		fence.bBox.left = records[i].bBox[1];
		fence.bBox.right = records[i].bBox[3];
		fence.sectionVectors = nullptr;
	}
	list.Release();

	for (int i = 0; i < numFences; i++)
	{
		PlayfieldResource res;
		res.Load(kRes_FnNb, kPlayfieldResID + i);
		res.Detach();
		CheckedSwapRecords(res, ">2i", sizeof(FenceNub), gFenceList[i].numNubs);
		gFenceList[i].nubList = res.Take<FenceNub>();
	}
}

}  // namespace

//---------------------------------------------------------------------------------------------
// ReadDataFromPlayfieldFile
//---------------------------------------------------------------------------------------------
void ReadDataFromPlayfieldFile()
{
	const int layers = gLevelHasCeiling ? 2 : 1;
	float heightScale = 160.0f;
	int numSplines = 0, numFences = 0;

	// 1. Header
	ReadHeader(&heightScale, &numSplines, &numFences);
	const int width = gMapReadTilesWide, depth = gMapReadTilesDeep;

	// 2. Texture tiles, kept for the level. Tiles are read up to the header's count, so the resource must hold
	// at least that many.
	{
		PlayfieldResource res;
		res.Load(kRes_Timg, kPlayfieldResID);
		res.Detach();
		PLAYFIELD_ASSERT_MESSAGE(int64_t(res.ByteSize()) >= int64_t(gNumTerrainTextureTiles) * TERRAIN_TILE_BYTES,
			"Timg holds fewer than gNumTerrainTextureTiles tiles");
		SwapIntArray(2, size_t(res.ByteSize() / 2), res.Data());
		gTileTextures = res.Take<uint16_t>();
	}

	// 3–4. Tile maps through the translation table.
	{
		PlayfieldResource xlat;
		xlat.Load(kRes_Xlat, kPlayfieldResID);
		xlat.Detach();
		const int xlatCount = int(xlat.ByteSize() / 2);
		SwapIntArray(2, size_t(xlatCount), xlat.Data());
		const uint16_t* table = reinterpret_cast<const uint16_t*>(xlat.Data());

		gFloorTileGrid = Alloc2DArrayOf<uint16_t>(depth, width);
		ReadTileLayer(0, gFloorTileGrid, table, xlatCount);
		if (gLevelHasCeiling)
		{
			gCeilingTileGrid = Alloc2DArrayOf<uint16_t>(depth, width);
			ReadTileLayer(1, gCeilingTileGrid, table, xlatCount);
		}
	}

	// 5. Heights, scaled to world units.
	gVertexHeights = reinterpret_cast<TerrainHeightPair**>(Alloc2DArray(sizeof(TerrainHeightPair), depth + 1, width + 1));
	const float scale = float(TILE_WORLD_SIZE) / heightScale;
	for (int layer = 0; layer < layers; layer++)
	{
		PlayfieldResource res;
		res.Load(kRes_YCrd, kPlayfieldResID + layer);
		CheckedSwapInts(res, 4, int64_t(width + 1) * (depth + 1));
		const float* src = reinterpret_cast<const float*>(res.Data());
		for (int row = 0; row <= depth; row++)
			for (int col = 0; col <= width; col++)
				gVertexHeights[row][col][layer] = *src++ * scale;
	}

	// 6. Vertex colours.
	for (int layer = 0; layer < layers; layer++)
	{
		gVertexColors[layer] = Alloc2DArrayOf<uint16_t>(depth + 1, width + 1);
		if (!gVertexColors[layer])
			ShowFatalAlert("Assertion failed! %s:%d: %s", "ReadDataFromPlayfieldFile", __LINE__, "gVertexColors[i]");
		PlayfieldResource res;
		res.Load(kRes_Vcol, kPlayfieldResID + layer);
		CheckedSwapInts(res, 2, int64_t(width + 1) * (depth + 1));
		std::memcpy(gVertexColors[layer][0], res.Data(), size_t(width + 1) * size_t(depth + 1) * 2);
	}

	// 7. Stored split flags (recomputed after loading; the resources must still be there and hold the grid).
	gTileSplitFlags = reinterpret_cast<TileSplitPair**>(Alloc2DArray(sizeof(TileSplitPair), depth, width));
	for (int layer = 0; layer < layers; layer++)
	{
		PlayfieldResource res;
		res.Load(kRes_Splt, kPlayfieldResID + layer);
		PLAYFIELD_ASSERT_MESSAGE(int64_t(res.ByteSize()) >= int64_t(width) * depth, "Splt holds fewer than width x depth bytes");
		const uint8_t* src = reinterpret_cast<const uint8_t*>(res.Data());
		for (int row = 0; row < depth; row++)
			for (int col = 0; col < width; col++)
				gTileSplitFlags[row][col][layer] = *src++;
	}

	// 8. Map items, kept for the level.
	{
		PlayfieldResource res;
		res.Load(kRes_Itms, kPlayfieldResID);
		res.Detach();
		CheckedSwapRecords(res, ">3H4bH", sizeof(TerrainItemEntry), gNumMapItems);
		gMapItemList = res.Take<TerrainItemEntry>();
	}

	// 9–10. Optional splines and fences.
	ReadSplines(numSplines);
	ReadFences(numFences);
}

//---------------------------------------------------------------------------------------------
// LoadPlayfield
//---------------------------------------------------------------------------------------------
namespace {
// Closes the playfield's resource file however the reader leaves.
struct OpenResourceFile
{
	SInt16 refNum;
	~OpenResourceFile()
	{
		try
		{
			CloseResFile(refNum);
		}
		catch (...)
		{
			// Closing runs while a fatal alert unwinds the load too; it must not end the process there.
		}
	}
};
}  // namespace

void LoadPlayfield(const FSSpec* spec)
{
	DisposePlayfieldData();

	const SInt16 fRefNum = FSpOpenResFile(spec, fsRdPerm);
	GAME_ASSERT(fRefNum != -1);
	{
		OpenResourceFile file{fRefNum};
		UseResFile(fRefNum);
		ReadDataFromPlayfieldFile();
	}

	// Only whole supertiles are used; the grids keep the stride they were read with.
	gMapTilesWide = (gMapReadTilesWide / SUPERTILE_TILES) * SUPERTILE_TILES;
	gMapTilesDeep = (gMapReadTilesDeep / SUPERTILE_TILES) * SUPERTILE_TILES;
	gMapWorldWidth = gMapTilesWide * TILE_WORLD_SIZE;
	gMapWorldDepth = gMapTilesDeep * TILE_WORLD_SIZE;
	gMapSupertilesWide = gMapTilesWide / SUPERTILE_TILES;
	gMapSupertilesDeep = gMapTilesDeep / SUPERTILE_TILES;

	RecomputeTileSplitFlags();
	BuildTerrainItemList();
	ResetTerrainWindow();
}
