// Level kit: the data model of a designed level map and the tools its design modules use to shape it.
//
// A level module describes its map in tile units (one unit = one 160-world-unit terrain tile; x across the map,
// z down it), which keeps the designs readable: hills, plateaus, ramps, pits, tunnels; regions painted with the
// level's materials; the route from the start to the exit as waypoints; and a placement table of map items.
// The kit turns that into what a playfield file holds: vertex heights per layer, tile words, vertex colours, the
// texture tiles and their translation table, and the sorted item list.
//
// Invariants: width and depth are multiples of 5 tiles; height grids are (depth+1) x (width+1) vertices, row
// major; tile grids depth x width; heights are world units (the writer applies the header's height scale);
// everything is a pure function of the module's code (seeded hash noise only), so output is byte-identical.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Levels {

constexpr float kTileWorld = 160.0f;    // world units per terrain tile
constexpr int kSupertileTiles = 5;      // tiles per supertile side
constexpr int kMapUnitsPerTile = 32;    // map (item) coordinates per tile: 160 world units / 5
constexpr int kTilePixels = 32;         // texture tile side in pixels
constexpr int kMaxTextureTiles = 901;   // what the game accepts
constexpr int kMinSupertiles = 20, kMaxSupertiles = 80;
constexpr float kRouteClearance = 400;  // least roof height over every route on levels with a ceiling

enum LevelKind : int { kKindLawn = 0, kKindPond = 1, kKindForest = 2, kKindHive = 3, kKindNight = 4, kKindAntHill = 5 };

// The game keeps a window of 2R x 2R supertiles built round the camera's look-ahead point: R = 5 on the open
// lawn and forest levels, 4 on the rest. At the start that point is the start item.
int WindowRadius(int kind);
// Least distance in tiles from the start item to every map edge: the window's radius plus one supertile, so
// the whole window lies in the map however the look-ahead point settles round the start.
int StartEdgeMargin(int kind);

struct P2 {
	float x = 0, z = 0;  // tile units
};

// ---- vertex grids -------------------------------------------------------------------------------------------
struct VertexGrid {
	int width = 0, depth = 0;  // in tiles; the grid has (depth+1) x (width+1) values
	std::vector<float> v;

	void Init(int w, int d, float value);
	float& At(int row, int col) { return v[size_t(row) * size_t(width + 1) + size_t(col)]; }
	float At(int row, int col) const { return v[size_t(row) * size_t(width + 1) + size_t(col)]; }
	// Visits every vertex with its tile-unit position (x = column, z = row).
	void ForEach(const std::function<void(float x, float z, float& value)>& fn);
	// Bilinear value at a tile-unit position (clamped to the map).
	float Sample(float x, float z) const;
};

// ---- shaping (all positions and sizes in tiles, heights in world units) ------------------------------------
float SmoothStep(float t);                          // 0..1 eased, clamped
float DistToSegment(P2 p, P2 a, P2 b, float* along = nullptr);
float DistToPath(P2 p, const std::vector<P2>& path, float* along = nullptr);  // along = 0..1 of the whole path

// Adds a round hill (cosine profile) of the given height (negative makes a hollow).
void Hill(VertexGrid& g, P2 c, float radius, float height);
// Pulls the surface toward `height` inside a rounded rectangle (half sizes rx, rz), easing over `edge` tiles.
void Plateau(VertexGrid& g, P2 c, float rx, float rz, float height, float edge);
// A round basin or pit: pulled toward `floor` inside `radius`, easing out over `edge`.
void Basin(VertexGrid& g, P2 c, float radius, float floor, float edge);
// A ramp or road from a to b, `halfWidth` wide, pulled to heights running from ha to hb, easing over `edge`.
void Ramp(VertexGrid& g, P2 a, P2 b, float halfWidth, float ha, float hb, float edge);
// Along a path: pulls the surface toward `height` within halfWidth (a level road, a trench or a tunnel floor).
void Carve(VertexGrid& g, const std::vector<P2>& path, float halfWidth, float height, float edge);
// Gentle fractal unevenness of +-amplitude with features about `period` tiles across.
void Roughen(VertexGrid& g, float amplitude, float period, uint32_t seed);
// Raises the map's outer band (a berm or cave wall) to `height` over `band` tiles from the edge.
void RimWall(VertexGrid& g, float band, float height);
// Least and greatest value.
void Range(const VertexGrid& g, float& lo, float& hi);

// ---- regions and materials ---------------------------------------------------------------------------------
// A region map holds one material index per tile.
struct RegionMap {
	int width = 0, depth = 0;
	std::vector<uint8_t> m;
	void Init(int w, int d, int material);
	uint8_t& At(int row, int col) { return m[size_t(row) * size_t(width) + size_t(col)]; }
	uint8_t At(int row, int col) const { return m[size_t(row) * size_t(width) + size_t(col)]; }
	// Paints every tile whose centre satisfies the test.
	void PaintWhere(int material, const std::function<bool(float x, float z)>& inside);
	void PaintCircle(int material, P2 c, float radius);
	void PaintRect(int material, P2 lo, P2 hi);
	void PaintPath(int material, const std::vector<P2>& path, float halfWidth);
	// Paints tiles by the floor height at their centre.
	void PaintByHeight(int material, const VertexGrid& heights, float lo, float hi);
	// Paints tiles whose steepest corner difference exceeds `rise` world units.
	void PaintSteep(int material, const VertexGrid& heights, float rise);
};

// How a material looks; painted procedurally at 32 x 32 pixels.
enum class Pattern { Grass, Earth, Pebbles, Sand, Rock, Leaves, Honeycomb, Wax, Mud, Roots, Planks };
struct RGB8 {
	uint8_t r = 0, g = 0, b = 0;
};
struct Material {
	const char* name;
	Pattern pattern;
	RGB8 dark, light;
	int priority;  // a material's fringe is drawn onto neighbouring tiles of lower priority
};

// The textures of one level: 32 x 32 tiles of 1-5-5-5 pixels and the map-tile -> texture-tile table.
struct TextureTiles {
	std::vector<std::array<uint16_t, kTilePixels * kTilePixels>> tiles;
	std::vector<uint16_t> xlat;       // map tile number -> texture tile number (a permutation)
	std::vector<uint16_t> mapNumber;  // texture tile number -> map tile number (its inverse)
};

// Builds the texture tiles of a material list and turns a region map into tile words: every material gets a
// few fill variants, and each pair with different priorities meeting in the map gets edge and corner tiles
// whose fringe is turned toward the neighbour with the tile transforms (all 16 codes occur). Texture tiles are
// painted only when a map uses them; texture tile 0 is the first material's first fill (the game draws it
// beyond the map's edge).
class TilePainter {
public:
	TilePainter(std::vector<Material> materials, uint32_t seed);
	// Tile words for a region map: transform in bits 12-15, TEXTURE tile number in bits 0-11 (MapWords turns
	// them into map tile numbers once the translation table is fixed).
	std::vector<uint16_t> Words(const RegionMap& regions);
	// Call after the last Words(): fixes the translation table (a permutation without fixed points).
	TextureTiles Finish();
	int TileCount() const { return int(mTiles.size()); }

private:
	int FillTile(int material, int variant);
	int EdgeTile(int over, int under, int variant, bool corner);

	std::vector<Material> mMaterials;
	uint32_t mSeed;
	std::vector<std::array<uint16_t, kTilePixels * kTilePixels>> mTiles;
	std::vector<int> mFill;            // [material][fill variant] -> texture tile or -1
	std::vector<int> mEdge, mCorner;   // [over][under][variant] -> texture tile or -1
};
// Texture words -> stored words (map tile numbers through the inverse of the translation table).
void MapWords(std::vector<uint16_t>& words, const TextureTiles& textures);

// ---- vertex colours ------------------------------------------------------------------------------------------
uint16_t Rgb565(float r, float g, float b);  // 0..1 channels
// Colours every vertex: tint(x, z, height) gives the base colour, varied by gentle noise of +-variation.
std::vector<uint16_t> ColorVertices(const VertexGrid& heights,
	const std::function<std::array<float, 3>(float x, float z, float h)>& tint, float variation, uint32_t seed);

// ---- the level --------------------------------------------------------------------------------------------
struct Waypoint {
	P2 at;
	const char* note;  // what is there (for the designers who add creatures and items)
};
struct Route {
	const char* name;  // "main" is the way from the start item to the exit
	std::vector<Waypoint> points;
};

// One map item: position in tiles, type, parameters and flags as stored.
struct Placement {
	P2 at;
	int type = 0;
	std::array<int8_t, 4> parm{0, 0, 0, 0};
	uint16_t flags = 0;
	const char* what = "";
};

// Item types this kit names (the rest are placed by number in the modules).
enum ItemType : int {
	kItemStart = 0, kItemRock = 4, kItemClover = 5, kItemGrass = 6, kItemLawnScenery2 = 7, kItemLawnScenery5 = 10,
	kItemLawnScenery3 = 11, kItemLawnScenery4 = 12, kItemGlobalScenery4 = 13, kItemTree = 17, kItemCatTail = 19, kItemDuckWeed = 20, kItemLilyFlower = 21,
	kItemLilyPad = 22, kItemPondGrass = 23, kItemReed = 24, kItemDock = 34, kItemThorn = 41, kItemHoneyTube = 45, kItemStump = 51,
	kItemVerticalLeakyPipe = 57, kItemHorizontalLeakyPipe = 58, kItemFaucet = 60, kItemWoodPost = 61, kItemKingWaterPipe = 63,
};

struct Level;

// ---- splines and fences -------------------------------------------------------------------------------------
// A spline is a closed patrol loop on the ground: the creatures of its items walk it round and round. Its nubs
// are given in tiles; the kit stores them closed (the first nub again at the end), so the loader's seam check
// always holds. A fence is an open polyline of nubs that stands on the ground (or hangs from the roof).
constexpr int kMinSplineNubs = 4;                 // stored, the closing nub included
constexpr float kSplineCloseMapUnits = 20;        // first and last stored nub nearer than this
constexpr int kMinFenceNubs = 2;
constexpr float kMaxFenceSectionTiles = 10;       // a longer section can be touched where no nub's cell is built
constexpr float kFenceStepTiles = 3;              // the kit's own section length
constexpr float kFenceRouteClearance = 2;         // tiles between a blocking fence and a route, patrol or key item
constexpr float kFenceHeadroom = 300;             // least cave room under a fence on levels with a ceiling
constexpr float kSplineHeadroom = 300;            // least cave room along a patrol on levels with a ceiling

struct SplineItemPlacement {
	float placement = 0;  // 0 ... 1 along the loop
	int type = 0;
	std::array<int8_t, 4> parm{0, 0, 0, 0};
	uint16_t flags = 0;
};
struct LevelSpline {
	const char* what = "";
	std::vector<P2> nubs;  // tiles, open: the kit closes the loop
	std::vector<SplineItemPlacement> items;
};
struct LevelFence {
	int type = 0;
	std::vector<P2> nubs;  // tiles
	const char* what = "";
};

// Nubs round an ellipse (radii in tiles), starting at angle `start` (radians, 0 = +x) and going clockwise seen
// from above when rz > 0.
std::vector<P2> LoopAround(P2 c, float rx, float rz, int nubs, float start = 0);
// Points on an ellipse from angle `from` to angle `to` (radians, both included), `sections` sections.
std::vector<P2> Arc(P2 c, float rx, float rz, float from, float to, int sections);
// The closed outline of a rectangle.
std::vector<P2> RectOutline(P2 lo, P2 hi);
// A path moved `offset` tiles to its right (negative: to its left).
std::vector<P2> OffsetPath(const std::vector<P2>& path, float offset);
// A loop that goes out along a path `offset` tiles to its right and comes back `offset` to its left.
std::vector<P2> LoopAlong(const std::vector<P2>& path, float offset);
// The closed polyline of a rectangle inset `inset` tiles from the map's edges.
std::vector<P2> MapBoundary(int width, int depth, float inset);
// The stored nubs of a spline in map units, closed.
std::vector<P2> StoredSplineNubs(const LevelSpline& spline);
// The loop the game bakes from a spline at load, in tiles (through the game's own bake).
std::vector<P2> BakedSplinePath(const LevelSpline& spline);

// Fence types that stop movers (the hanging roots never do).
bool FenceBlocks(int type);
// Stands a fence of `type` along `line`: sections of at most kFenceStepTiles; where a blocking fence would come
// within kFenceRouteClearance of a route, a patrol or a key item (start, checkpoint, exit), or anywhere a cave
// leaves less than kFenceHeadroom of room, the line is broken, so routes pass through gaps. Each remaining run
// becomes fences of at most MAX_NUBS_IN_FENCE nubs. Add the level's routes, splines and key items first.
void AddFences(Level& level, int type, const std::vector<P2>& line, const char* what);
// Least distance in tiles between two segments (0 when they cross).
float SegmentDistance(P2 a, P2 b, P2 c, P2 d);

struct LevelLayer {
	VertexGrid height;             // world units
	std::vector<uint16_t> words;   // depth x width tile words
	std::vector<uint16_t> colors;  // (depth+1) x (width+1) RGB565
};

struct Level {
	std::string name;       // file name without ".ter"
	int kind = 0;
	int width = 0, depth = 0;  // tiles
	float heightScale = 160;   // header height scale (stored heights = world x heightScale / 160)
	LevelLayer floor;
	bool hasCeiling = false;
	LevelLayer ceiling;
	TextureTiles textures;
	std::vector<Route> routes;
	std::vector<Placement> items;
	std::vector<LevelSpline> splines;
	std::vector<LevelFence> fences;

	const Route* FindRoute(const char* name) const;
};

// Start item facing `parm[0]` eighths of a turn (a heading of 0 faces -z) that looks from `from` toward `to`,
// rounded to whole quarter turns so that a respawn faces the same way.
int8_t FacingEighths(P2 from, P2 to);

// Scatters `count` placements of `type` over tiles where `allowed` holds, at least `spacing` tiles apart from each
// other and from the given routes' paths by `routeClearance`, and off the level's fences and patrol loops.
// Deterministic for a seed.
std::vector<Placement> Scatter(const Level& level, int type, int count, float spacing, float routeClearance,
	const std::function<bool(float x, float z)>& allowed,
	const std::function<std::array<int8_t, 4>(int index)>& parms, uint32_t seed, const char* what);

// Least room between floor and ceiling (world units) within `radius` tiles of a point; very large on levels
// without a ceiling. For placing tall scenery in caves.
float Headroom(const Level& level, P2 at, float radius);

// Items as stored: map coordinates, sorted by x (then z, then type) as the game requires.
struct StoredItem {
	uint16_t x, z, type;
	std::array<int8_t, 4> parm;
	uint16_t flags;
};
std::vector<StoredItem> StoredItems(const Level& level);

// ---- caves (levels with a ceiling) -------------------------------------------------------------------------
// A cave starts as solid rock: floor and ceiling meet at `meet` (the ceiling 20 above it), a height between every
// opening's floor and roof, so walls are the floor rising and the ceiling sinking to that level. Chambers and
// passages only ever open: the floor takes the lower and the ceiling the higher of the old and carved surfaces,
// so a passage entering a chamber never closes the chamber.
void CaveInit(Level& level, float meet);
// An elliptical-ish chamber (rounded rectangle of half sizes rx, rz) with its floor at floorH and `clearance`.
void CaveChamber(Level& level, P2 c, float rx, float rz, float floorH, float clearance, float edge);
// A passage along a path with its floor running from hStart to hEnd (by length) and `clearance` above it.
void CavePassage(Level& level, const std::vector<P2>& path, float halfWidth, float hStart, float hEnd, float clearance,
	float edge);
// A low tunnel (a ball-only crawlway): its ceiling is pressed down to `clearance` above its floor, also where it
// enters a chamber. Used only where a low passage is intended.
void CaveLowTunnel(Level& level, const std::vector<P2>& path, float halfWidth, float floorH, float clearance, float edge);
// A pit in open floor (a gap to swing or jump across, or a pool): the floor drops to pitFloor, the ceiling stays.
void CavePit(Level& level, P2 c, float rx, float rz, float pitFloor, float edge);
// Least clearance (ceiling minus floor) over the tiles a route's segments cross: for each tile, its lowest ceiling
// corner minus its highest floor corner, so the value holds whatever diagonal either layer is split along.
float MinRouteClearance(const Level& level, const Route& route);
float MinPathClearance(const Level& level, const std::vector<P2>& path);

// Texture words -> final words for both layers, and the level's texture tiles.
void ApplyTextures(Level& level, TilePainter& painter);

// ---- common items: exits, liquids, things beside a route ------------------------------------------------------
constexpr int kItemLadyBugCage = 1, kItemContainer = 2, kItemAnt = 9, kItemWater = 14, kItemHoney = 27,
	kItemCheckpoint = 32, kItemLawnDoor = 33, kItemLevelExit = 39, kItemLiquid2 = 55, kItemLiquid3 = 56;
// Container contents (parm[0]).
enum ContainerContents : int8_t { kBallTime = 0, kKey = 1, kMoney = 2, kHealth = 3, kLife = 4, kBuddy = 5,
	kCounterA = 6, kCounterB = 7, kCounterC = 8, kShield = 9, kCritter = 10 };
constexpr int kMaxLiquidPatchTiles = 20;        // a patch's width and depth
constexpr int kMaxLiquidPatchesInRange = 32;    // the game's liquid meshes
constexpr int kMaxLiquidFixedHeight = 6;        // parm[2] of a fixed-height patch is below this

bool IsLiquidItem(int type);
// Water on these kinds is always drawn tessellated, which needs even sizes.
bool WaterAlwaysTessellated(int kind);
// A point `offset` tiles to the right of the way the route runs at waypoint `index` (negative: to its left).
P2 BesideRoute(const Route& route, int index, float offset);
// The quarter turn (parm[1] of a checkpoint) that faces from waypoint `index` toward the next one.
int8_t RouteQuarterTurns(const Route& route, int index);
// The level exit on the route's last waypoint, its passage turned along the last leg.
Placement ExitAtRouteEnd(const Route& route);
// A checkpoint whose flag hangs over waypoint `index` (the post stands beside it; both 1.2 tiles aside where the
// way runs along x), respawning facing on along the route.
Placement CheckpointOnRoute(const Route& route, int index, int number);
// Liquid patches of map item `type` over the tiles of [lo, hi) where `wet` holds at a tile's middle: strips of
// `stripDepth` tiles, each cut into patches of at most `maxWidth` round its wet tiles; every size even, parm[2]
// and parm[3] as given (parm[0], parm[1] the size).
std::vector<Placement> LiquidCover(int type, P2 lo, P2 hi, int stripDepth, int maxWidth, int8_t parm2, int8_t parm3,
	const std::function<bool(float x, float z)>& wet, const char* what);
// The game's limits on liquid patches: size, even sizes where water is tessellated, fixed heights, and how many
// can be in range at once.
void ValidateLiquids(const Level& level, const std::function<void(const std::string&)>& fail);

// ---- the ten designs ----------------------------------------------------------------------------------------
Level BuildTraining();
Level BuildLawn();
Level BuildPond();
Level BuildBeach();
Level BuildFlight();
Level BuildBeeHive();
Level BuildQueenBee();
Level BuildNight();
Level BuildAntHill();
Level BuildAntKing();

// All ten, in level order (0 Training ... 9 AntKing).
struct LevelEntry {
	const char* name;
	Level (*build)();
};
const std::vector<LevelEntry>& AllLevels();

// Checks the kit's own rules (sizes, tile counts, one start item, item bounds, splines and fences); returns the
// problems found.
std::vector<std::string> Validate(const Level& level);
// The spline and fence part of Validate: each problem goes to `fail`.
void ValidateSplinesAndFences(const Level& level, const std::function<void(const std::string&)>& fail);

}  // namespace Levels
