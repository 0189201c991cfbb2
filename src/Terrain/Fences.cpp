// Fences at run time: priming the loaded records, the textures of the level kind's fence types, one mesh per
// fence rebuilt in place while any of its nubs stands on a built supertile, and the distance fade.
#include "Terrain/Fences.h"

#include <cmath>

#include "Objects/StatusBits.h"
#include "QD3D/Renderer.h"
#include "QD3D/TextureFiles.h"
#include "QD3D/View.h"
#include "System/Alerts.h"
#include "System/GameFlow.h"
#include "System/Trace.h"
#include "Terrain/SuperTiles.h"
#include "Terrain/TerrainQueries.h"
#include "Toolbox/Memory.h"

using namespace Mirel;

// Indexed by fence type, row for row with kFenceTypeLevelKindMask in the header. uPerUnit sets how
// often the texture repeats along the bottom edge: type 0 at 1/600 spans u 0 to 1 over each 600
// world units, and type 7 at 1/1000 over each 1000.
const FenceTypeInfo kFenceTypeInfo[NUM_FENCE_TYPES] = {
	//  height   u per unit       lit    low    blocks extent
	{600.0f,  1.0f / 600.0f,  false, false, true,  kFenceExtent_FromFloor},        // 0 lawn grass
	{1000.0f, 1.0f / 500.0f,  false, true,  true,  kFenceExtent_FromFloor},        // 1 forest, low
	{1000.0f, 1.0f / 500.0f,  false, false, true,  kFenceExtent_FromFloor},        // 2 lawn and pond
	{500.0f,  1.0f / 500.0f,  false, true,  true,  kFenceExtent_FromFloor},        // 3 forest, low
	{1000.0f, 1.0f / 500.0f,  false, false, true,  kFenceExtent_FromFloor},        // 4 night
	{2000.0f, 1.0f / 500.0f,  false, false, true,  kFenceExtent_FromFloor},        // 5 pond
	{200.0f,  1.0f / 500.0f,  true,  false, false, kFenceExtent_FromCeiling},      // 6 ant hill hanging roots
	{6000.0f, 1.0f / 1000.0f, false, false, true,  kFenceExtent_Absolute},         // 7 forest tall
	{1200.0f, 1.0f / 1200.0f, false, false, true,  kFenceExtent_FloorToCeiling},   // 8 hive walls
};

GLuint gFenceTypeTextures[NUM_FENCE_TYPES] = {};
TriMeshData* gFenceMeshes[MAX_FENCES] = {};
// Written for every fence by DrawFences each frame, so it always describes the most recent draw;
// cleared when meshes are freed.
bool gFenceDrawnThisFrame[MAX_FENCES] = {};

namespace {

// One modifier set per fence, reset when its mesh is made in PrimeFences; DrawFences only ORs
// status bits in, so they stay set until the next priming.
RenderModifiers gFenceRenderMods[MAX_FENCES];
// Starts at −1 because numDrawn is never negative, so the first draw after priming always traces.
int gTracedDrawnFences = -1;     // last count reported on the trace, −1 after priming

bool TypeAllowedOnLevelKind(int type)
{
	// The gLevelKind < 31 bound keeps 1 << gLevelKind inside an int. Type 2's mask (1 << 0) | (1
	// << 1) allows it on kinds 0 and 1 only; an out-of-range type is refused.
	return type >= 0 && type < NUM_FENCE_TYPES && gLevelKind >= 0 && gLevelKind < 31 &&
	       (kFenceTypeLevelKindMask[type] & (1 << gLevelKind)) != 0;
}

// Zeroing names and nulling meshes after freeing lets PrimeFences and DisposeFences both call this
// in any order without freeing twice.
void FreeFenceTexturesAndMeshes()
{
	for (GLuint& name : gFenceTypeTextures)
	{
		if (name)
			Render_DeleteTexture(name);
		name = 0;
	}
	for (int i = 0; i < MAX_FENCES; i++)
	{
		TriMesh_Free(gFenceMeshes[i]);
		gFenceMeshes[i] = nullptr;
		gFenceDrawnThisFrame[i] = false;
	}
}

// Scales one fence to world units and fills its section directions (once per loaded fence).
void PrimeFence(FenceRecord& fence)
{
	// Exactly one nub is rejected; zero nubs passes and is treated below as an empty fence.
	GAME_ASSERT_MESSAGE(fence.numNubs != 1, "numNubs != 1");
	GAME_ASSERT_MESSAGE(fence.numNubs <= MAX_NUBS_IN_FENCE, "numNubs <= MAX_NUBS_IN_FENCE");
	// A non-null sectionVectors marks a primed fence; without this check a second PrimeFences
	// would scale the nubs and bounds by FENCE_WORLD_SCALE again.
	if (fence.sectionVectors || fence.numNubs < 2 || !fence.nubList)
		return;   // primed already, or no sections to stand on (treated as an empty fence)

	FenceNub* nubs = *fence.nubList;
	for (int i = 0; i < fence.numNubs; i++)
	{
		nubs[i].x = int32_t(float(nubs[i].x) * FENCE_WORLD_SCALE);
		nubs[i].z = int32_t(float(nubs[i].z) * FENCE_WORLD_SCALE);
	}
	fence.bBox.top *= FENCE_WORLD_SCALE;
	fence.bBox.bottom *= FENCE_WORLD_SCALE;
	fence.bBox.left *= FENCE_WORLD_SCALE;
	fence.bBox.right *= FENCE_WORLD_SCALE;

	// One direction per section, numNubs − 1 in all, owned by the fence record and freed with the
	// playfield.
	fence.sectionVectors = reinterpret_cast<Vector2D*>(NewPtr(Size(sizeof(Vector2D)) * (fence.numNubs - 1)));
	GAME_ASSERT_MESSAGE(fence.sectionVectors, "fence->sectionVectors");
	for (int i = 0; i < fence.numNubs - 1; i++)
	{
		const float dx = float(nubs[i + 1].x - nubs[i].x);
		const float dz = float(nubs[i + 1].z - nubs[i].z);
		const float length = std::sqrt(dx * dx + dz * dz);
		// A section whose two nubs coincide gets a zero vector instead of a division by zero; dx
		// 3, dz 4 gives (0.6, 0.8).
		fence.sectionVectors[i] = length > 0.0f ? Vector2D{dx / length, dz / length} : Vector2D{0.0f, 0.0f};
	}
}

TriMeshData* MakeFenceMesh(RenderModifiers* mods)
{
	// Sized for MAX_NUBS_IN_FENCE, so SubmitFence only shrinks numPoints and numTriangles and
	// never reallocates.
	TriMeshData* mesh = TriMesh_New(FENCE_MESH_TRIANGLES, FENCE_MESH_POINTS, kMeshHasUVs | kMeshHasNormals | kMeshHasColors);
	GAME_ASSERT(mesh);
	// Chosen once here, so the mode follows gDistanceFadeStart as it was at priming.
	mesh->textureMode = gDistanceFadeStart > 0 ? kTextureModeBlended : kTextureModeCutout;
	// Nub i owns vertex 2i (bottom) and 2i + 1 (top); section i is the quad of nubs i and i + 1.
	// For i = 1 the triangles are (3, 2, 5) and (5, 2, 4).
	for (int i = 0; i < MAX_NUBS_IN_FENCE - 1; i++)
	{
		uint32_t* t = &mesh->triangles[6 * i];
		const uint32_t v = uint32_t(2 * i);
		t[0] = v + 1; t[1] = v;     t[2] = v + 3;
		t[3] = v + 3; t[4] = v;     t[5] = v + 2;
	}
	// Every vertex starts opaque white; SubmitFence rewrites only the alpha channels.
	for (int i = 0; i < FENCE_MESH_POINTS; i++)
	{
		float* c = &mesh->vertexColors[4 * i];
		c[0] = c[1] = c[2] = c[3] = 1.0f;
	}
	Render_ResetModifiers(mods);
	mods->drawOrder = FENCE_DRAW_ORDER;
	return mesh;
}

// The bottom and top of a fence of this type at (x, z).
void FenceVerticalExtent(const FenceTypeInfo& info, float x, float z, float* bottom, float* top)
{
	// Example for type 0 (from floor, height 600) on a floor at 100: bottom 100 − 40 = 60, top
	// 660.
	switch (info.extent)
	{
		case kFenceExtent_FromFloor:
			*bottom = TerrainHeightAt(x, z, 0) - FENCE_SINK;
			*top = *bottom + info.height;
			break;
		case kFenceExtent_FromCeiling:
			*top = TerrainHeightAt(x, z, 1) + FENCE_SINK;
			*bottom = *top - info.height;
			break;
		case kFenceExtent_Absolute:
			*bottom = FENCE_ABSOLUTE_BOTTOM;
			*top = FENCE_ABSOLUTE_BOTTOM + info.height;
			break;
		case kFenceExtent_FloorToCeiling:
			*bottom = TerrainHeightAt(x, z, 0) - FENCE_SINK;
			*top = TerrainHeightAt(x, z, 1) + FENCE_SINK;
			break;
	}
}

}  // namespace

//---------------------------------------------------------------------------------------------
// Life cycle
//---------------------------------------------------------------------------------------------
void InitFenceManager()
{
	for (GLuint& name : gFenceTypeTextures)
		name = 0;
	for (int i = 0; i < MAX_FENCES; i++)
	{
		gFenceMeshes[i] = nullptr;
		gFenceDrawnThisFrame[i] = false;
	}
}

void PrimeFences()
{
	GAME_ASSERT_MESSAGE(gNumFences <= MAX_FENCES, "gNumFences <= MAX_FENCES");

	// Drops the previous level's textures and meshes before anything is made for this one.
	FreeFenceTexturesAndMeshes();

	for (int f = 0; gFenceList && f < gNumFences; f++)
		PrimeFence(gFenceList[f]);

	// Every type the level kind allows, whether or not the level has such a fence.
	for (int type = 0; type < NUM_FENCE_TYPES; type++)
	{
		if (!TypeAllowedOnLevelKind(type))
			continue;
		gFenceTypeTextures[type] = QD3D_LoadTextureFile(FENCE_TEXTURE_BASE + type, FENCE_TEXTURE_FLAGS);
		GAME_ASSERT_MESSAGE(gFenceTypeTextures[type], "gFenceTypeTextures[i]");
	}

	// One mesh per fence, empty fences included; their drawing is skipped later because
	// sectionVectors stays null.
	for (int f = 0; f < gNumFences; f++)
		gFenceMeshes[f] = MakeFenceMesh(&gFenceRenderMods[f]);
	gTracedDrawnFences = -1;
}

void DisposeFences()
{
	FreeFenceTexturesAndMeshes();
}

//---------------------------------------------------------------------------------------------
// Drawing
//---------------------------------------------------------------------------------------------
bool FenceHasBuiltNub(int fenceIndex)
{
	const FenceRecord& fence = gFenceList[fenceIndex];
	if (fence.numNubs <= 0 || !fence.nubList)
		return false;
	const FenceNub* nubs = *fence.nubList;
	for (int i = 0; i < fence.numNubs; i++)
	{
		// Integer division truncates toward zero, so a nub slightly left of or above the map, with
		// x between −SUPERTILE_WORLD_SIZE and 0, still maps to column 0.
		const int row = nubs[i].z / SUPERTILE_WORLD_SIZE;
		const int col = nubs[i].x / SUPERTILE_WORLD_SIZE;
		if (row < 0 || col < 0 || row >= SUPERTILE_GRID_SIZE || col >= SUPERTILE_GRID_SIZE)
			continue;
		// One nub on a built cell is enough to draw the whole fence.
		if (gSupertileCellGrid[row][col] != EMPTY_SUPERTILE)
			return true;
	}
	return false;
}

void DrawFences(ViewSetup* view)
{
	// Without a view the fade is measured from the origin.
	const float cx = view ? view->cameraFrom.x : 0.0f;
	const float cz = view ? view->cameraFrom.z : 0.0f;
	int numDrawn = 0;
	for (int f = 0; gFenceList && f < gNumFences && f < MAX_FENCES; f++)
	{
		const FenceRecord& fence = gFenceList[f];
		// The alert does not skip the fence; drawing carries on.
		if (!TypeAllowedOnLevelKind(fence.type))
			ShowAlert("DrawFences: illegal fence type for this level! (%d)", fence.type);

		gFenceDrawnThisFrame[f] = gFenceMeshes[f] && fence.sectionVectors && FenceHasBuiltNub(f);
		if (!gFenceDrawnThisFrame[f])
			continue;
		numDrawn++;

		RenderModifiers& mods = gFenceRenderMods[f];
		mods.statusBits |= STATUS_BIT_DOUBLESIDED;
		// The bound check comes before indexing kFenceTypeInfo.
		if (fence.type < NUM_FENCE_TYPES && !kFenceTypeInfo[fence.type].lit)
			mods.statusBits |= STATUS_BIT_UNLIT;
		SubmitFence(f, cx, cz);
	}
	// Traces only when the count changes, not every frame.
	if (numDrawn != gTracedDrawnFences)
	{
		gTracedDrawnFences = numDrawn;
		Trace_Printf(kTrace_Splines, "FENCES drawn %d of %d", numDrawn, gNumFences);
	}
}

void SubmitFence(int fenceIndex, float cameraX, float cameraZ)
{
	const FenceRecord& fence = gFenceList[fenceIndex];
	GAME_ASSERT_MESSAGE(fence.type < NUM_FENCE_TYPES, "illegal fence type");
	const FenceTypeInfo& info = kFenceTypeInfo[fence.type];
	TriMeshData* mesh = gFenceMeshes[fenceIndex];
	GAME_ASSERT(mesh);

	const int numNubs = fence.numNubs;
	const FenceNub* nubs = *fence.nubList;
	mesh->glTextureName = gFenceTypeTextures[fence.type];
	// Two points per nub and two triangles per section: 4 nubs give 8 points and 6 triangles.
	mesh->numPoints = 2 * numNubs;
	mesh->numTriangles = 2 * numNubs - 2;

	const bool fades = gDistanceFadeStart > 0;
	float u = 0.0f;
	float minY = 0.0f, maxY = 0.0f;
	for (int i = 0; i < numNubs; i++)
	{
		const float x = float(nubs[i].x);
		const float z = float(nubs[i].z);
		float bottom = 0.0f, top = 0.0f;
		FenceVerticalExtent(info, x, z, &bottom, &top);

		Point3D* p = &mesh->points[2 * i];
		if (i > 0)
		{
			const Point3D& prev = mesh->points[2 * i - 2];
			const float dx = x - prev.x, dy = bottom - prev.y, dz = z - prev.z;
			// u grows by the bottom edge's full 3D length, slope included: a step of 300 across
			// and 400 up at 1/500 adds 1.0.
			u += std::sqrt(dx * dx + dy * dy + dz * dz) * info.uPerUnit;
		}
		p[0] = {x, bottom, z};
		p[1] = {x, top, z};

		float* uv = &mesh->vertexUVs[4 * i];
		// v is 1 at the bottom and 0 at the top of each nub.
		uv[0] = u; uv[1] = 1.0f;
		uv[2] = u; uv[3] = 0.0f;

		float alpha = 1.0f;
		if (fades)
		{
			const float d = QuickDistance2D(cameraX, cameraZ, x, z);
			if (d >= gDistanceFadeStart)
				alpha = std::fmax(0.0f, 1.0f - (d - gDistanceFadeStart) / FENCE_FADE_RANGE);
		}
		// Colours are 4 floats per vertex and 2 vertices per nub, so 8i + 3 and 8i + 7 are the
		// alphas of nub i's bottom and top.
		mesh->vertexColors[8 * i + 3] = alpha;
		mesh->vertexColors[8 * i + 7] = alpha;

		if (i == 0 || bottom < minY) minY = bottom;
		if (i == 0 || top > maxY) maxY = top;
	}

	mesh->hasVertexNormals = info.lit;
	if (info.lit)
	{
		GAME_ASSERT_MESSAGE(mesh->vertexNormals != nullptr, "tmd->vertexNormals != NULL");
		for (int i = 0; i < 2 * numNubs; i++)
			mesh->vertexNormals[i] = {0.0f, 0.0f, 0.0f};
		// Each section adds its horizontal perpendicular to the four vertices of its two nubs, so that a nub
		// between two sections gets the mean of their facings.
		for (int k = 0; k < numNubs - 1; k++)
		{
			// The section direction turned a quarter turn in the ground plane; a section from (0,
			// 0) to (10, 0) gives (0, 0, 10), which becomes (0, 0, 1) after normalising.
			const Vector3D n = {float(nubs[k].z - nubs[k + 1].z), 0.0f, float(nubs[k + 1].x - nubs[k].x)};
			for (int v = 2 * k; v < 2 * k + 4; v++)
			{
				mesh->vertexNormals[v].x += n.x;
				mesh->vertexNormals[v].z += n.z;
			}
		}
		for (int i = 0; i < 2 * numNubs; i++)
		{
			Vector3D& n = mesh->vertexNormals[i];
			// The tiny addend turns a zero sum, such as two exactly opposite sections, into a zero
			// normal instead of a NaN.
			const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z) + 1.17549435e-38f;
			n.x /= length;
			n.y /= length;
			n.z /= length;
		}
	}

	// Horizontal bounds come from the scaled bBox (top maps to the least z); vertical bounds come
	// from the extents just computed.
	mesh->bounds.min = {fence.bBox.left, minY, fence.bBox.top};
	mesh->bounds.max = {fence.bBox.right, maxY, fence.bBox.bottom};
	mesh->bounds.isEmpty = false;

	const Point3D centre = {(fence.bBox.left + fence.bBox.right) * 0.5f, (minY + maxY) * 0.5f,
	                        (fence.bBox.top + fence.bBox.bottom) * 0.5f};
	Render_SubmitMesh(mesh, nullptr, &gFenceRenderMods[fenceIndex], &centre);
}
