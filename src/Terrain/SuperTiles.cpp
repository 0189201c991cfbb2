// Supertile slots: creation and release of the pool, building one supertile (mesh, baked lighting,
// texture) and its lower texture levels.
//
// Invariants:
// - gNumFreeSupertiles is the number of slots in 0 … gSupertileBudget − 1 with slotUsed 0.
// - Every slot of the budget owns, per loaded layer, one mesh of 36 points and 50 triangles and one
//   texture (memory and GL name) per level of the texture mode; they live from CreateSuperTileMemoryList to
//   FreeSuperTileMemoryList and are rewritten, never reallocated, when the slot is rebuilt.
// - A built slot's hasLOD[0] is set; a level n > 0 is current only while hasLOD[n] is set, and rebuilding
//   a slot clears them all.
#include "Terrain/SuperTiles.h"

#include "Persistence/Prefs.h"
#include "QD3D/View.h"
#include "System/Alerts.h"
#include "System/DebugOverlay.h"
#include "System/GameFlow.h"
#include "Terrain/Playfield.h"
#include "Terrain/Splines.h"
#include "Terrain/TerrainItems.h"
#include "Terrain/TerrainQueries.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

SuperTile gSuperTiles[MAX_SUPERTILES];
int gSupertileBudget = 0;
int gNumFreeSupertiles = 0;
int gSupertileCellGrid[SUPERTILE_GRID_SIZE][SUPERTILE_GRID_SIZE];
RenderModifiers gTerrainRenderMods;

namespace {

constexpr int kPointsAcross = SUPERTILE_POINTS_ACROSS;
constexpr float kTile = (float) TILE_WORLD_SIZE;
constexpr float kSuper = (float) SUPERTILE_WORLD_SIZE;
constexpr GLenum kTexelFormat = GL_BGRA;
constexpr GLenum kTexelType = GL_UNSIGNED_SHORT_1_5_5_5_REV;

float gUVTemplate[2 * SUPERTILE_NUM_POINTS];
uint8_t gDrawDelayCounter = 0;
bool gMemoryListCreated = false;

int NumLayers()
{
	return gLevelHasCeiling ? NUM_TERRAIN_LAYERS : 1;
}

bool TerrainInfo(long* slotsInUse, long* slotBudget)
{
	if (!IsTerrainLoaded() || !gMemoryListCreated)
		return false;
	*slotsInUse = gSupertileBudget - gNumFreeSupertiles;
	*slotBudget = gSupertileBudget;
	return true;
}

void UploadTexture(GLuint name, int size, const uint16_t* pixels)
{
	if (name)
		Render_ReplaceTexturePart(name, 0, 0, size, size, kTexelFormat, kTexelType, pixels, 0);
}

// Lighting of the view for a normal, times the 565 vertex colour, each channel at most 1.
struct BakeLights
{
	float ambient[3];
	int numFills;
	Vector3D fillDir[2];
	float fill[2][3];
};

BakeLights LightsOfView(const ViewSetup* view)
{
	BakeLights l = {};
	if (!view) {
		l.ambient[0] = l.ambient[1] = l.ambient[2] = 1;   // no view to light by: full brightness
		return l;
	}
	for (int c = 0; c < 3; c++)
		l.ambient[c] = view->ambientBrightness * view->ambientColor[c];
	l.numFills = std::min(view->numFillLights, 2);
	for (int i = 0; i < l.numFills; i++) {
		l.fillDir[i] = view->fillDirection[i];
		for (int c = 0; c < 3; c++)
			l.fill[i][c] = view->fillBrightness[i] * view->fillColor[i][c];
	}
	return l;
}

void BakeVertexColor(const BakeLights& l, const Vector3D& n, uint16_t rgb565, float* out)
{
	float color[3] = {l.ambient[0], l.ambient[1], l.ambient[2]};
	for (int i = 0; i < l.numFills; i++) {
		const float dot = -Q3Vector3D_Dot(&n, &l.fillDir[i]);
		if (dot > 0)
			for (int c = 0; c < 3; c++)
				color[c] += dot * l.fill[i][c];
	}
	color[0] *= (float)((rgb565 >> 11) & 31) * 0.03125f;
	color[1] *= (float)((rgb565 >> 5) & 63) * 0.015625f;
	color[2] *= (float)(rgb565 & 31) * 0.03125f;
	for (int c = 0; c < 3; c++)
		out[c] = std::min(color[c], 1.0f);
}

// Points, triangles, normals, colours and bounds of one layer of a supertile.
void BuildSuperTileMesh(SuperTile* st, int layer, int tileRow, int tileCol, const BakeLights& lights)
{
	TriMeshData* mesh = st->meshData[layer];
	const bool ceiling = layer == TERRAIN_LAYER_CEILING;

	// a. points
	float minY = HUGE_VALF, maxY = -HUGE_VALF;
	for (int r = 0; r < kPointsAcross; r++)
		for (int c = 0; c < kPointsAcross; c++) {
			const int row = tileRow + r, col = tileCol + c;
			// The map's last vertex row and column draw at 0 (the height queries still use their heights).
			const float y = (row >= gMapTilesDeep || col >= gMapTilesWide) ? 0.0f : gVertexHeights[row][col][layer];
			mesh->points[r * kPointsAcross + c] = Point3D{st->left + kTile * c, y, st->back + kTile * r};
			minY = std::min(minY, y);
			maxY = std::max(maxY, y);
		}

	// b, c. triangles and face normals, two per tile in row order
	Vector3D faceNormals[SUPERTILE_TILES][SUPERTILE_TILES][2];
	uint32_t* tri = mesh->triangles;
	for (int r = 0; r < SUPERTILE_TILES; r++)
		for (int c = 0; c < SUPERTILE_TILES; c++) {
			const uint32_t p0 = r * kPointsAcross + c, p1 = p0 + 1, p2 = p0 + 7, p3 = p0 + 6;
			const bool split1 = gTileSplitFlags[tileRow + r][tileCol + c][layer] != 0;
			const uint32_t faces[2][3] = {
				{split1 ? p3 : p0, split1 ? p0 : p2, split1 ? p1 : p3},
				{split1 ? p3 : p0, p1, p2},
			};
			for (int f = 0; f < 2; f++) {
				const uint32_t a = ceiling ? faces[f][0] : faces[f][2];
				const uint32_t b = faces[f][1];
				const uint32_t cc = ceiling ? faces[f][2] : faces[f][0];
				tri[0] = a;
				tri[1] = b;
				tri[2] = cc;
				tri += 3;
				CalcTriangleNormal(&mesh->points[a], &mesh->points[b], &mesh->points[cc], &faceNormals[r][c][f]);
			}
		}

	// d, e. vertex normals (eight face normals of the four tiles around) and baked colours
	uint16_t** colors = gVertexColors[layer];
	for (int r = 0; r < kPointsAcross; r++)
		for (int c = 0; c < kPointsAcross; c++) {
			Vector3D sum = {0, 0, 0};
			for (int tr = r - 1; tr <= r; tr++)
				for (int tc = c - 1; tc <= c; tc++) {
					Vector3D n[2];
					if (tr >= 0 && tr < SUPERTILE_TILES && tc >= 0 && tc < SUPERTILE_TILES) {
						n[0] = faceNormals[tr][tc][0];
						n[1] = faceNormals[tr][tc][1];
					} else
						GetTerrainNormals(layer, tileRow + tr, tileCol + tc, &n[0], &n[1]);
					sum.x += n[0].x + n[1].x;
					sum.y += n[0].y + n[1].y;
					sum.z += n[0].z + n[1].z;
				}
			const int i = r * kPointsAcross + c;
			NormalizeVector3D(sum.x, sum.y, sum.z, &mesh->vertexNormals[i]);
			const int row = tileRow + r, col = tileCol + c;
			const uint16_t rgb = colors ? colors[row][col] : 0xFFFF;
			BakeVertexColor(lights, mesh->vertexNormals[i], rgb, &mesh->vertexColors[4 * i]);
		}

	// h. bounds
	mesh->bounds.min = Point3D{(float) st->left, minY, (float) st->back};
	mesh->bounds.max = Point3D{st->left + kSuper, maxY, st->back + kSuper};
	mesh->bounds.isEmpty = 0;
	st->coord[layer] = Point3D{st->left + kSuper / 2, (minY + maxY) / 2, st->back + kSuper / 2};
	const float dy = maxY - minY;
	st->radius[layer] = std::sqrt(kSuper * kSuper + dy * dy + kSuper * kSuper) / 2;
}

}  // namespace

//============================================================================
// InitTerrainManager
//============================================================================
void InitTerrainManager()
{
	for (auto& row : gSupertileCellGrid)
		for (int& cell : row)
			cell = EMPTY_SUPERTILE;

	if (!gTempTextureBuffer)
		gTempTextureBuffer = static_cast<uint16_t*>(std::calloc(TEMP_TEXTURE_BUFFER_PIXELS, sizeof(uint16_t)));
	GAME_ASSERT(gTempTextureBuffer);

	Render_ResetModifiers(&gTerrainRenderMods);
	gTerrainRenderMods.statusBits |= STATUS_BIT_UNLIT;
	gTerrainRenderMods.drawOrder = -128;

	gDebugOverlaySources.terrainInfo = TerrainInfo;
	InstallTerrainQueryHooks();
	InstallTerrainItemHooks();
	InstallSplineHooks();
}

bool IsTerrainLoaded()
{
	return IsPlayfieldLoaded();
}

//============================================================================
// CreateSuperTileMemoryList / FreeSuperTileMemoryList
//============================================================================
void CreateSuperTileMemoryList()
{
	CreateSuperTileMemoryListForMode(gPrefs.lowDetail ? 0 : 3);
}

void CreateSuperTileMemoryListForMode(int textureMode)
{
	if (gMemoryListCreated)
		FreeSuperTileMemoryList();

	GAME_ASSERT_MESSAGE(gMapSupertilesWide <= SUPERTILE_GRID_SIZE && gMapSupertilesDeep <= SUPERTILE_GRID_SIZE,
		"map larger than the 80 x 80 supertile grid");

	const int range = gSuperTileRadius;
	gSupertileBudget = std::min(4 * range * range, gMapSupertilesWide * gMapSupertilesDeep);
	GAME_ASSERT(gSupertileBudget <= MAX_SUPERTILES);
	if (gSupertileBudget < 0)
		gSupertileBudget = 0;

	SetTerrainTextureMode(textureMode);
	FillSuperTileUVTemplate(gUVTemplate);

	const bool haveGL = Render_HasContext();
	gNumFreeSupertiles = gSupertileBudget;
	// The texels are 1-5-5-5 with the top bit unused. Stored as 5-5-5-1 with that bit read as opaque, each new
	// supertile's texture goes to the GL as it is; stored as RGB, the software renderer converts every texel
	// of it, which was most of the cost of building a supertile (a frame that crosses into a new row of
	// supertiles builds eight).
	const bool storeAsGiven = haveGL && Render_CanIgnoreTextureAlpha();
	const GLint internalFormat = storeAsGiven ? GL_RGB5_A1 : GL_RGB;
	const uint32_t textureFlags =
		kRenderTextureFlagClampS | kRenderTextureFlagClampT | (storeAsGiven ? kRenderTextureFlagIgnoreAlpha : 0);
	for (int i = 0; i < gSupertileBudget; i++) {
		SuperTile* st = &gSuperTiles[i];
		*st = SuperTile{};
		for (int layer = 0; layer < NumLayers(); layer++) {
			for (int lod = 0; lod < gTerrainLODCount; lod++) {
				const int size = gTextureSizePerLOD[lod];
				GAME_ASSERT_MESSAGE(size >= 0, "gTextureSizePerLOD not initialized!");
				st->textureData[layer][lod] = static_cast<uint16_t*>(std::calloc((size_t) size * size, sizeof(uint16_t)));
				GAME_ASSERT(st->textureData[layer][lod]);
				if (haveGL) {
					st->glTextureName[layer][lod] = Render_LoadTexture(internalFormat, size, size, kTexelFormat, kTexelType,
						st->textureData[layer][lod], textureFlags);
					GAME_ASSERT(st->glTextureName[layer][lod]);
				}
			}

			TriMeshData* tmd = TriMesh_New(SUPERTILE_NUM_TRIANGLES, SUPERTILE_NUM_POINTS,
				kMeshHasUVs | kMeshHasNormals | kMeshHasColors);
			GAME_ASSERT(tmd);
			std::memcpy(tmd->vertexUVs, gUVTemplate, sizeof(gUVTemplate));
			for (int p = 0; p < SUPERTILE_NUM_POINTS; p++)
				tmd->vertexColors[4 * p + 3] = 1;
			tmd->bounds.min = Point3D{0, 0, 0};
			tmd->bounds.max = Point3D{kSuper, 0, kSuper};
			tmd->bounds.isEmpty = 0;
			tmd->glTextureName = st->glTextureName[layer][0];
			tmd->textureMode = kTextureModeOpaque;
			st->meshData[layer] = tmd;
		}
	}
	gMemoryListCreated = true;
}

void FreeSuperTileMemoryList()
{
	for (int i = 0; i < gSupertileBudget; i++) {
		SuperTile* st = &gSuperTiles[i];
		for (int layer = 0; layer < NUM_TERRAIN_LAYERS; layer++) {
			for (int lod = 0; lod < MAX_TERRAIN_LODS; lod++) {
				std::free(st->textureData[layer][lod]);
				st->textureData[layer][lod] = nullptr;
				st->hasLOD[lod] = 0;
				if (st->glTextureName[layer][lod] && Render_HasContext())
					Render_DeleteTexture(st->glTextureName[layer][lod]);
				st->glTextureName[layer][lod] = 0;
			}
			TriMesh_Free(st->meshData[layer]);
			st->meshData[layer] = nullptr;
		}
	}
	gMemoryListCreated = false;
}

//============================================================================
// DisposeTerrain
//============================================================================
void DisposeTerrain()
{
	DisposePlayfieldData();
	ReleaseAllSuperTiles();
}

//============================================================================
// BuildSuperTile
//============================================================================
int BuildSuperTile(int tileCol, int tileRow)
{
	int slot = 0;
	while (slot < gSupertileBudget && gSuperTiles[slot].slotUsed)
		slot++;
	if (slot >= gSupertileBudget)
		ShowFatalAlert("No Free Supertiles!");
	gNumFreeSupertiles--;
	GAME_ASSERT(gNumFreeSupertiles >= 0);

	SuperTile* st = &gSuperTiles[slot];
	st->slotUsed = 1;
	if (gDisableDrawDelay)
		st->drawDelay = 0;
	else
		st->drawDelay = uint8_t((gDrawDelayCounter++ & 3) + 1);

	std::memset(st->hasLOD, 0, sizeof(st->hasLOD));
	st->left = tileCol * TILE_WORLD_SIZE;
	st->back = tileRow * TILE_WORLD_SIZE;
	for (Point3D& c : st->coord)
		c = Point3D{st->left + kSuper / 2, 0, st->back + kSuper / 2};

	const BakeLights lights = LightsOfView(QD3D_GetActiveView());
	for (int layer = 0; layer < NumLayers(); layer++) {
		BuildSuperTileMesh(st, layer, tileRow, tileCol, lights);
		AssembleSuperTileTexture(layer, tileRow, tileCol, st->textureData[layer][0]);
		UploadTexture(st->glTextureName[layer][0], gTextureSizePerLOD[0], st->textureData[layer][0]);
		st->meshData[layer]->glTextureName = st->glTextureName[layer][0];
	}
	st->hasLOD[0] = 1;
	return slot;
}

void ResetSuperTileDrawDelayCounter()
{
	gDrawDelayCounter = 0;
}

//============================================================================
// BuildSuperTileLOD
//============================================================================
void BuildSuperTileLOD(SuperTile* superTile, int lod)
{
	if (lod >= 0 && lod < MAX_TERRAIN_LODS && superTile->hasLOD[lod])
		return;
	if (lod == 0)
		ShowFatalAlert("Cannot use BuildSuperTileLOD for LOD 0!");
	if (lod < 0 || lod >= gTerrainLODCount)
		ShowFatalAlert("BuildSuperTileLOD: lod overflow");

	superTile->hasLOD[lod] = 1;
	for (int layer = 0; layer < NumLayers(); layer++) {
		BoxFilterTerrainTexture(superTile->textureData[layer][lod - 1], gTextureSizePerLOD[lod - 1],
			superTile->textureData[layer][lod]);
		UploadTexture(superTile->glTextureName[layer][lod], gTextureSizePerLOD[lod], superTile->textureData[layer][lod]);
	}
}

//============================================================================
// Release
//============================================================================
void ReleaseSuperTileObject(int superTileNum)
{
	GAME_ASSERT(superTileNum >= 0);
	GAME_ASSERT(superTileNum < gSupertileBudget);
	SuperTile* st = &gSuperTiles[superTileNum];
	if (st->slotUsed) {
		st->slotUsed = 0;
		gNumFreeSupertiles++;
	}
	GAME_ASSERT(gNumFreeSupertiles <= gSupertileBudget);
}

void ReleaseAllSuperTiles()
{
	for (int i = 0; i < gSupertileBudget; i++)
		ReleaseSuperTileObject(i);
	GAME_ASSERT(gNumFreeSupertiles == gSupertileBudget);
}
