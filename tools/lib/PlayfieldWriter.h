// Writer for playfield files (".ter"): the AppleDouble side file ("name.ter.rsrc") holding every resource the
// game's playfield loader reads. Like every resource-only file of the pack, the data fork is not written.
//
// Typical use (a flat 10 × 10-tile lawn with one texture tile and a start item):
//
//   PlayfieldContent pf = MakeFlatPlayfield(10, 10);          // every required resource, heights 0
//   pf.heightScale = 80;                                      // file heights are world heights × 80 / 160
//   pf.floor.heights[PlayfieldVertexIndex(pf, 2, 3)] = 240;   // world units
//   pf.items.push_back(MapItem(800, 800, MAP_ITEM_STARTCOORD));
//   WritePlayfieldFile("Data/Terrain/Lawn.ter", pf);
//
// The content is written as given: the writer does not sort items, check limits or fix counts, so tests can
// write every kind of bad file. Header counts default to the sizes of the lists (override with the
// header* fields). Damaged files come from `edits`, applied last to the built resource list: drop a resource,
// cut or pad it to a size, or replace its bytes.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "Terrain/Terrain.h"
#include "lib/AppleDoubleWriter.h"

// Resource types of a playfield file.
constexpr uint32_t kPlayfieldRes_Hedr = MakeResType("Hedr");
constexpr uint32_t kPlayfieldRes_Timg = MakeResType("Timg");
constexpr uint32_t kPlayfieldRes_Xlat = MakeResType("Xlat");
constexpr uint32_t kPlayfieldRes_Layr = MakeResType("Layr");
constexpr uint32_t kPlayfieldRes_YCrd = MakeResType("YCrd");
constexpr uint32_t kPlayfieldRes_Vcol = MakeResType("Vcol");
constexpr uint32_t kPlayfieldRes_Splt = MakeResType("Splt");
constexpr uint32_t kPlayfieldRes_Itms = MakeResType("Itms");
constexpr uint32_t kPlayfieldRes_Spln = MakeResType("Spln");
constexpr uint32_t kPlayfieldRes_SpNb = MakeResType("SpNb");
constexpr uint32_t kPlayfieldRes_SpPt = MakeResType("SpPt");
constexpr uint32_t kPlayfieldRes_SpIt = MakeResType("SpIt");
constexpr uint32_t kPlayfieldRes_Fenc = MakeResType("Fenc");
constexpr uint32_t kPlayfieldRes_FnNb = MakeResType("FnNb");
constexpr int16_t kPlayfieldResID = 1000;          // layer 1, spline i and fence i add to it

constexpr size_t PLAYFIELD_HEADER_SIZE = 44;
constexpr size_t PLAYFIELD_SPLINE_RECORD_SIZE = 32;
constexpr size_t PLAYFIELD_FENCE_RECORD_SIZE = 16;

// One terrain layer; sizes follow the content's width and depth.
struct PlayfieldLayer
{
	std::vector<uint16_t> tiles;       // width × depth stored tile words (before Xlat), row by row
	std::vector<float> heights;        // (width+1) × (depth+1) world heights, row by row
	std::vector<uint16_t> colors;      // (width+1) × (depth+1) RGB565 vertex colours
	std::vector<uint8_t> splitFlags;   // width × depth; empty writes zeros (the loader recomputes them)
	// When not empty, written as the YCrd values verbatim instead of heights × heightScale ÷ 160.
	std::vector<float> rawHeights;
};

struct PlayfieldSpline
{
	std::vector<SplinePoint> nubs;          // map units
	std::vector<SplinePoint> points;        // stored points (the loader bakes its own)
	std::vector<SplineItemEntry> items;
	int16_t bounds[4] = {0, 0, 0, 0};       // as stored; left for the content to fill
	// Counts written in the Spln record; default to the list sizes.
	std::optional<int16_t> recordNumNubs;
	std::optional<int32_t> recordNumPoints;
	std::optional<int16_t> recordNumItems;
};

struct PlayfieldFence
{
	uint16_t type = 0;
	std::vector<FenceNub> nubs;             // map units
	// Bounds on disk (top = smallest z, left = smallest x, bottom = largest z, right = largest x); when not
	// given they are computed from the nubs.
	std::optional<std::array<int16_t, 4>> bounds;
	std::optional<int16_t> recordNumNubs;
};

enum class PlayfieldEditKind
{
	Omit,       // drop the resource
	Resize,     // cut to `size` bytes, or pad with zero bytes up to it
	Replace,    // replace the bytes with `data`
	Add,        // add a resource that the content does not make
};

struct PlayfieldResourceEdit
{
	PlayfieldEditKind kind = PlayfieldEditKind::Omit;
	uint32_t type = 0;
	int16_t id = kPlayfieldResID;
	size_t size = 0;
	ByteVector data;
};

struct PlayfieldContent
{
	uint32_t version = 1;
	int32_t width = 0;                       // tiles along x as stored (need not be a multiple of 5)
	int32_t depth = 0;                       // tiles along z
	int32_t reserved = 0;
	float heightScale = 160.0f;              // YCrd values are world heights × heightScale ÷ 160
	float unusedFloats[2] = {0, 0};

	std::vector<uint16_t> texturePixels;     // TERRAIN_TILE_PIXELS² 1-5-5-5 pixels per texture tile
	std::vector<uint16_t> xlat;              // map tile number -> texture tile; empty: identity over the tiles

	PlayfieldLayer floor;
	std::optional<PlayfieldLayer> ceiling;   // written as the 1001 resources

	std::vector<TerrainItemEntry> items;     // written in this order
	std::vector<PlayfieldSpline> splines;    // no Spln resource when empty (unless writeEmptySplineList)
	std::vector<PlayfieldFence> fences;      // no Fenc resource when empty (unless writeEmptyFenceList)
	bool writeEmptySplineList = false;
	bool writeEmptyFenceList = false;

	// Header fields that default to the list sizes.
	std::optional<int32_t> headerNumItems;
	std::optional<int32_t> headerNumTextureTiles;
	std::optional<int32_t> headerNumSplines;
	std::optional<int32_t> headerNumFences;

	std::vector<PlayfieldResourceEdit> edits;  // applied in order after building
};

// Number of texture tiles in the content's pixels.
int PlayfieldTextureTileCount(const PlayfieldContent& content);

// Index of vertex (row, col) in a layer's heights/colors, and of tile (row, col) in tiles/splitFlags.
size_t PlayfieldVertexIndex(const PlayfieldContent& content, int row, int col);
size_t PlayfieldTileIndex(const PlayfieldContent& content, int row, int col);

// A layer of the content's size: tile word 0 everywhere, heights 0, colour 0xFFFF, split flags 0.
PlayfieldLayer MakeFlatPlayfieldLayer(int width, int depth, float height = 0.0f, uint16_t color = 0xFFFF);

// A complete, loadable floor-only playfield of width × depth tiles with one plain texture tile and an
// identity Xlat; no items.
PlayfieldContent MakeFlatPlayfield(int width, int depth);

// A map item / spline item in one line.
TerrainItemEntry MapItem(uint16_t x, uint16_t z, uint16_t type, uint8_t p0 = 0, uint8_t p1 = 0, uint8_t p2 = 0,
	uint8_t p3 = 0, uint16_t flags = 0);
SplineItemEntry SplineItem(float placement, uint16_t type, uint8_t p0 = 0, uint8_t p1 = 0, uint8_t p2 = 0,
	uint8_t p3 = 0, uint16_t flags = 0);

// RGB565 from 5-, 6- and 5-bit channel values.
constexpr uint16_t PlayfieldRGB565(int red5, int green6, int blue5)
{
	return uint16_t(((red5 & 31) << 11) | ((green6 & 63) << 5) | (blue5 & 31));
}

// Every resource of the file, in the loader's reading order, with the edits applied.
ResourceForkBuilder BuildPlayfieldResources(const PlayfieldContent& content);

// Applies one edit to a built resource list (what BuildPlayfieldResources does with content.edits).
ResourceForkBuilder ApplyPlayfieldEdit(const ResourceForkBuilder& resources, const PlayfieldResourceEdit& edit);

// Writes `file`.rsrc, creating the folder. Throws std::runtime_error when a file
// cannot be written and std::length_error when the fork outgrows the format.
void WritePlayfieldFile(const std::filesystem::path& file, const PlayfieldContent& content);

// The side file's bytes alone, for in-memory use (fuzz seeds).
ByteVector BuildPlayfieldSideFile(const PlayfieldContent& content);
