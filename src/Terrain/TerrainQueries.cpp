// Terrain height and normal queries over the playfield's height grid.
//
// Tile (row, col) has corners p0 (row, col), p1 (row, col+1), p2 (row+1, col+1), p3 (row+1, col); its
// split flag says which diagonal cuts it. The floor's triangles wind so that their normals face up, the
// ceiling's so that theirs face down.
#include "Terrain/TerrainQueries.h"

#include "QD3D/MeshEffects.h"

Vector3D gLastTerrainNormal[NUM_TERRAIN_LAYERS] = {{0, 1, 0}, {0, -1, 0}};

namespace {

constexpr float kTile = (float) TILE_WORLD_SIZE;
constexpr float kInvTile = 0.00625f;

struct TileCorners
{
	Point3D p[4];
};

// Corners relative to (originX, originZ) of tile (row, col), heights from the grid.
TileCorners CornersOf(int layer, int row, int col, float originX, float originZ)
{
	TileCorners t;
	t.p[0] = {originX, gVertexHeights[row][col][layer], originZ};
	t.p[1] = {originX + kTile, gVertexHeights[row][col + 1][layer], originZ};
	t.p[2] = {originX + kTile, gVertexHeights[row + 1][col + 1][layer], originZ + kTile};
	t.p[3] = {originX, gVertexHeights[row + 1][col][layer], originZ + kTile};
	return t;
}

bool HasLayer(int layer)
{
	return layer == TERRAIN_LAYER_FLOOR || (layer == TERRAIN_LAYER_CEILING && gLevelHasCeiling);
}

// Corner indices of the two faces of a tile by [split][layer]; face normal = unit (P − R) × (Q − R).
constexpr int kNormalFaces[2][2][2][3] = {
	{{{0, 3, 2}, {0, 2, 1}}, {{2, 3, 0}, {1, 2, 0}}},   // split 0: floor, ceiling
	{{{0, 3, 1}, {1, 3, 2}}, {{1, 3, 0}, {2, 3, 1}}},   // split 1
};

bool ShardGroundHeight(float x, float z, float* outY)
{
	if (!gFloorTileGrid || !gVertexHeights)
		return false;
	*outY = TerrainHeightAt(x, z, TERRAIN_LAYER_FLOOR);
	return true;
}

}  // namespace

//============================================================================
// TerrainHeightAt
//============================================================================
float TerrainHeightAt(float x, float z, int layer)
{
	if (!gFloorTileGrid || !gVertexHeights)
		return 0;
	if (layer != TERRAIN_LAYER_FLOOR && !(layer == TERRAIN_LAYER_CEILING && gLevelHasCeiling))
		return TERRAIN_NO_CEILING_HEIGHT;

	const int col = (int)(x * kInvTile);   // toward zero
	const int row = (int)(z * kInvTile);
	if (col < 0 || col >= gMapTilesWide || row < 0 || row >= gMapTilesDeep)
		return 0;

	const TileCorners t = CornersOf(layer, row, col, col * kTile, row * kTile);
	const float dx = x - col * kTile;
	const float dz = z - row * kTile;
	const bool ceiling = layer == TERRAIN_LAYER_CEILING;
	const Point3D *a, *b, *c;

	if (gTileSplitFlags[row][col][layer] == 0) {
		if (dz > dx) {
			a = ceiling ? &t.p[3] : &t.p[0];
			b = &t.p[2];
			c = ceiling ? &t.p[0] : &t.p[3];
		} else {
			a = ceiling ? &t.p[2] : &t.p[0];
			b = &t.p[1];
			c = ceiling ? &t.p[0] : &t.p[2];
		}
	} else {
		if (kTile - dx > dz) {
			a = ceiling ? &t.p[3] : &t.p[0];
			b = &t.p[1];
			c = ceiling ? &t.p[0] : &t.p[3];
		} else {
			a = ceiling ? &t.p[3] : &t.p[1];
			b = &t.p[2];
			c = ceiling ? &t.p[1] : &t.p[3];
		}
	}

	PlaneEquation plane;
	CalcTrianglePlane(&plane, a, b, c);
	gLastTerrainNormal[layer] = plane.normal;
	return (plane.constant - plane.normal.x * x - plane.normal.z * z) / plane.normal.y;
}

//============================================================================
// GetTerrainNormals
//============================================================================
void GetTerrainNormals(int layer, int row, int col, Vector3D* n1, Vector3D* n2)
{
	if (!gVertexHeights || !HasLayer(layer) || row < 0 || col < 0 || row >= gMapTilesDeep
	    || col >= gMapTilesWide) {
		*n1 = *n2 = Vector3D{0, 1, 0};
		return;
	}

	const TileCorners t = CornersOf(layer, row, col, 0, 0);
	const int split = gTileSplitFlags[row][col][layer] ? 1 : 0;
	const auto& faces = kNormalFaces[split][layer];
	CalcTriangleNormal(&t.p[faces[0][0]], &t.p[faces[0][1]], &t.p[faces[0][2]], n1);
	CalcTriangleNormal(&t.p[faces[1][0]], &t.p[faces[1][1]], &t.p[faces[1][2]], n2);
}

void InstallTerrainQueryHooks()
{
	gShardGroundHeight = ShardGroundHeight;
}
