// Liquid patches: the per-kind rules, the preallocated mesh pool with its free-id stack, the patch objects
// made from map items, their per-frame mesh building and the texture scroll.
//
// Invariants: see Liquids.h. In addition, every pool mesh keeps the UV and triangle arrays sized for the
// largest patch; drawing only rewrites points, UVs, triangles, counts and bounds.
#include "Items/Liquids.h"

#include <algorithm>
#include <cmath>

#include "Items/Items.h"
#include "Objects/Collision.h"
#include "Objects/ObjectNodes.h"
#include "QD3D/Renderer.h"
#include "QD3D/TextureFiles.h"
#include "QD3D/TriMesh.h"
#include "QD3D/View.h"
#include "System/Alerts.h"
#include "System/GameFlow.h"
#include "Terrain/Terrain.h"
#include "Terrain/TerrainItems.h"
#include "Terrain/TerrainQueries.h"

// Pool of preallocated patch meshes, indexed by a patch object's PatchMeshID; InitLiquids makes
// every mesh at the largest size.
TriMeshData* gLiquidMeshList[MAX_LIQUID_MESHES] = {};
// Number of mesh ids handed out; it is also the top of the free-id stack.
int gNumActiveLiquidMeshes = 0;
// One texture per liquid kind; an entry stays 0 for kinds not allowed on the level's kind, and the
// Add routines assert it is nonzero.
GLuint gLiquidTextureNames[NUM_LIQUID_KINDS] = {};
// Water scroll offsets: tessellated water uses A only, and flat water draws one layer with A and
// one with B.
LiquidScroll gWaterScrollA = {0, 0};
LiquidScroll gWaterScrollB = {0, 0};
// Per-kind scroll offsets; UpdateLiquidAnimation advances the entries from LIQUID_HONEY up.
LiquidScroll gLiquidScroll[NUM_LIQUID_KINDS] = {};

namespace {

// The wobble of an interior vertex: with s = sin(x·z) and c = cos(−x·z) of its resting position,
// x += xz·s, y += y·s, z += xz·c.
struct LiquidWobble
{
	// Horizontal wobble amplitude, applied to x along with the sine and to z along with the
	// cosine.
	float xz;
	// Vertical wobble amplitude; water's row uses 0, so water vertices move only sideways.
	float y;
};

// The fixed rules of one liquid kind; kLiquidKinds is indexed by a patch object's Variant.
struct LiquidKindRule
{
	int textureNumber;                 // file number of the kind's texture
	int textureNumberOnPond;           // the same on the pond level kind
	float surfaceOffset;               // the visible surface above the volume's top
	// LiquidAllowedOnLevelKind and InitLiquids read this mask, so a kind whose bit is clear has no
	// texture and cannot be added.
	uint8_t levelKindMask;             // bit k: allowed on level kind k
	LiquidWobble wobble;
	float fixedHeights[NUM_LIQUID_FIXED_HEIGHTS];   // parm[3] bit 0 (kinds 1–3) / bit 2 (water)
};

// Bit of a level kind in levelKindMask.
constexpr uint8_t KindBit(int levelKind)
{
	return uint8_t(1u << levelKind);
}

// The water row, for example, uses texture 128 (129 on the pond), a surface 75 above the volume's
// box top, and a wobble of 60 sideways and 0 up.
constexpr LiquidKindRule kLiquidKinds[NUM_LIQUID_KINDS] = {
	{128, 129, 75, KindBit(LEVEL_KIND_LAWN) | KindBit(LEVEL_KIND_POND) | KindBit(LEVEL_KIND_FOREST)
			| KindBit(LEVEL_KIND_ANTHILL),
		{60, 0}, {900, 950, 0, 0, 0, 0}},
	{200, 200, 70, KindBit(LEVEL_KIND_HIVE), {40, 10}, {-620, -580, -550, -600, 0, 0}},
	{201, 201, 60, KindBit(LEVEL_KIND_NIGHT) | KindBit(LEVEL_KIND_ANTHILL), {40, 0}, {0, -200, 0, 0, 0, 0}},
	{202, 202, 60, KindBit(LEVEL_KIND_ANTHILL), {30, 0}, {-230, -230, -230, 0, 0, 0}},
};

// The water of a valve, by valve number; it rises kValveRise once the valve is open.
constexpr float kValveWaterHeights[NUM_LIQUID_FIXED_HEIGHTS] = {-540, -540, -540, -540, -370, -540};
// An opened valve's water climbs 200 units at 30 per second, which takes about 6.7 seconds.
constexpr float kValveRise = 200;
constexpr float kValveRiseSpeed = 30;        // units per second

constexpr int kTileSize = TILE_WORLD_SIZE;
constexpr float kHalfTile = TILE_WORLD_SIZE / 2.0f;
constexpr int kDefaultPatchSize = 4;         // tiles, when parm[0] / parm[1] is 0
// For example, parm[2] of 0 puts a non-water liquid 4 × 10 = 40 above the floor, and water 3 × 4 =
// 12 above it.
constexpr float kLiquidHeightStep = 10;      // kinds 1–3: parm[2] × this above the floor
constexpr int kLiquidDefaultHeightSteps = 4;
constexpr float kWaterHeightStep = 4;        // water: parm[2] × this above the floor
constexpr int kWaterDefaultHeightSteps = 3;
// The liquid volume reaches from the patch far below its surface, so a mover sunk deep in it is
// still inside the box.
constexpr float kVolumeBottom = -2000;
constexpr float kTileVertexSpacing = TILE_WORLD_SIZE;          // kinds 1–3: one vertex per tile
constexpr float kWaterVertexSpacing = 2 * TILE_WORLD_SIZE;     // tessellated water: one per two tiles
constexpr float kUVPerVertex = 0.4f;

constexpr float kWaterOpacityPondTessellated = 0.6f;
constexpr float kWaterOpacityPondFlat = 0.7f;
constexpr float kWaterOpacityElsewhere = 0.5f;
// Water carries this status bit beside NOZWRITE and UNLIT; nothing in the renderer reads it.
constexpr uint32_t kWaterExtraStatusBit = 0x8000;

// Scroll rates, per second.
constexpr LiquidScroll kWaterScrollRateA = {0.05f, 0.1f};
constexpr LiquidScroll kWaterScrollRateB = {-0.12f, -0.07f};
constexpr LiquidScroll kLiquidScrollRate = {0.09f, 0.1f};

// Free mesh ids; the top of the stack is at gNumActiveLiquidMeshes.
int gFreeLiquidMeshIDs[MAX_LIQUID_MESHES];

// Only the non-water kinds carry COLLTYPE_SHADOWREST; water is marked as liquid and
// camera-blocking.
constexpr uint32_t kCollisionLiquid = COLLTYPE_LIQUID | COLLTYPE_CAMERABLOCK | COLLTYPE_SHADOWREST;
constexpr uint32_t kCollisionWater = COLLTYPE_LIQUID | COLLTYPE_CAMERABLOCK;

// The middle of the tile holding (x, z).
Point3D TileCentre(int x, int z)
{
	// Integer division snaps to the tile corner before half a tile is added. A coordinate of 2.7
	// tiles gives 2 tiles + half a tile; this holds for non-negative coordinates.
	return {float(x / kTileSize * kTileSize) + kHalfTile, 0, float(z / kTileSize * kTileSize) + kHalfTile};
}

// Width and depth from parm[0] and parm[1] (kDefaultPatchSize when 0), both at most MAX_LIQUID_SIZE.
void PatchSize(const TerrainItemEntry* itemPtr, int* width, int* depth)
{
	*width = itemPtr->parm[0] ? itemPtr->parm[0] : kDefaultPatchSize;
	*depth = itemPtr->parm[1] ? itemPtr->parm[1] : kDefaultPatchSize;
	// The pool meshes are allocated for the largest patch, so a larger size is refused here.
	GAME_ASSERT_MESSAGE(*width <= MAX_LIQUID_SIZE, "width <= MAX_LIQUID_SIZE");
	GAME_ASSERT_MESSAGE(*depth <= MAX_LIQUID_SIZE, "depth <= MAX_LIQUID_SIZE");
}

float FixedHeight(const TerrainItemEntry* itemPtr, const float (&table)[NUM_LIQUID_FIXED_HEIGHTS])
{
	// parm[2] indexes the six-entry height table.
	GAME_ASSERT_MESSAGE(itemPtr->parm[2] < NUM_LIQUID_FIXED_HEIGHTS, "itemPtr->parm[2] < 6");
	return table[itemPtr->parm[2]];
}

// The patch object, its liquid volume and its mesh; common to water and the other kinds.
ObjNode* MakePatchObject(TerrainItemEntry* itemPtr, const Point3D& where, int width, int depth, uint8_t kind,
	uint32_t statusBits, ObjNodeDrawCall drawFunc, uint32_t collisionType)
{
	NewObjectParams& def = gNewObjectDefinition;
	def = NewObjectParams{};
	def.Coord = where;
	def.Flags = statusBits;
	def.Slot = LIQUID_SORT_KEY;
	def.MoveCall = MoveLiquidPatch;
	def.Rot = 0;
	def.Scale = 1;
	// The cull radius is half the tile sum: a 4 × 4 patch gives 4 tiles, which covers the patch's
	// half-diagonal.
	const float cullSphere[4] = {0, 0, 0, float(width + depth) / 2.0f * kTileSize};
	// The mesh id is taken before the object is made. If the object fails, the id is pushed back
	// onto the same stack slot it was popped from.
	const int meshID = AllocLiquidMesh();
	ObjNode* node = MakeNewDrawHookObject(&def, cullSphere, drawFunc);
	if (!node) {
		gFreeLiquidMeshIDs[--gNumActiveLiquidMeshes] = meshID;
		return nullptr;
	}

	node->MapItem = itemPtr;
	node->Variant = kind;
	// The draw routines rebuild the mesh from these sizes every frame.
	node->IntVars[LIQUID_VAR_WIDTH] = width;
	node->IntVars[LIQUID_VAR_DEPTH] = depth;
	node->PatchMeshID = meshID;

	node->CollisionType = collisionType;
	node->CollisionSides = SIDE_TOUCH;
	const float halfX = float(width) * kHalfTile, halfZ = float(depth) * kHalfTile;
	// The box top lies surfaceOffset below the object's y and the box bottom far below it, across
	// the whole patch. GetLiquidHeight adds the offset back to recover the surface.
	SetObjectBoxExtents(node, -kLiquidKinds[kind].surfaceOffset, kVolumeBottom, -halfX, halfX, halfZ, -halfZ);
	return node;
}

TriMeshData* PatchMesh(const ObjNode* theNode)
{
	// After DisposeLiquidMesh the id is -1, so a patch must not be drawn after its mesh id is
	// returned.
	const int id = theNode->PatchMeshID;
	GAME_ASSERT_MESSAGE(id >= 0 && id < MAX_LIQUID_MESHES,
		"theNode->PatchMeshID >= 0 && theNode->PatchMeshID < MAX_LIQUID_MESHES");
	return gLiquidMeshList[id];
}

// Fills the mesh with a (cols × rows) vertex grid `spacing` apart centred on the node at its height; the
// interior vertices wobble; UVs advance kUVPerVertex per vertex from the scroll offsets.
void BuildGrid(TriMeshData* mesh, const ObjNode* theNode, int cols, int rows, float spacing,
	const LiquidWobble& wobble, const LiquidScroll& scroll)
{
	// The grid is centred on the object. Five columns one tile apart start two tiles left of it.
	const float x0 = theNode->Position.x - float(cols - 1) * spacing * 0.5f;
	const float z0 = theNode->Position.z - float(rows - 1) * spacing * 0.5f;
	const float y = theNode->Position.y;

	Point3D lo = {x0, y, z0}, hi = {x0, y, z0};
	int p = 0;
	for (int i = 0; i < rows; i++) {
		for (int k = 0; k < cols; k++, p++) {
			float px = x0 + float(k) * spacing, py = y, pz = z0 + float(i) * spacing;
			// Border vertices stay on the rectangle so neighbouring patches meet. The wobble
			// depends only on each vertex's resting world position, so the shape does not change
			// from frame to frame; only the UV scroll animates.
			const bool interior = i > 0 && i < rows - 1 && k > 0 && k < cols - 1;
			if (interior) {
				const float xz = px * pz;
				const float s = std::sin(xz);
				px += wobble.xz * s;
				py += wobble.y * s;
				pz += wobble.xz * std::cos(-xz);
			}
			mesh->points[p] = {px, py, pz};
			// u grows by 0.4 per column and v falls from 1 by 0.4 per row; both are shifted by the
			// kind's scroll offset.
			mesh->vertexUVs[2 * p] = scroll.u + kUVPerVertex * float(k);
			mesh->vertexUVs[2 * p + 1] = scroll.v + 1.0f - kUVPerVertex * float(i);
			// The bounds take the wobbled positions into account.
			lo = {std::min(lo.x, px), std::min(lo.y, py), std::min(lo.z, pz)};
			hi = {std::max(hi.x, px), std::max(hi.y, py), std::max(hi.z, pz)};
		}
	}
	mesh->numPoints = p;

	uint32_t* t = mesh->triangles;
	for (int r = 0; r < rows - 1; r++) {
		for (int c = 0; c < cols - 1; c++) {
			// a is the vertex in row r and column c, and b is the one below it; each cell becomes
			// triangles (a, b, b+1) and (a, b+1, a+1).
			const uint32_t a = uint32_t(cols * r + c), b = uint32_t(cols * (r + 1) + c);
			*t++ = a;
			*t++ = b;
			*t++ = b + 1;
			*t++ = a;
			*t++ = b + 1;
			*t++ = a + 1;
		}
	}
	// For a 5 × 5 vertex grid, 2 × 4 × 4 = 32 triangles.
	mesh->numTriangles = 2 * (rows - 1) * (cols - 1);
	mesh->bounds.min = lo;
	mesh->bounds.max = hi;
	mesh->bounds.isEmpty = 0;
}

void SubmitPatch(const TriMeshData* mesh, ObjNode* theNode)
{
	Render_SubmitMesh(mesh, nullptr, &theNode->DrawMods, &theNode->Position);
}

void FreeLiquidTextures()
{
	// Only nonzero names are deleted, and every entry ends at 0, so calling this twice is
	// harmless.
	for (GLuint& name : gLiquidTextureNames) {
		if (name)
			Render_DeleteTexture(name);
		name = 0;
	}
}

void FreeLiquidMeshes()
{
	for (TriMeshData*& mesh : gLiquidMeshList) {
		TriMesh_Free(mesh);
		mesh = nullptr;
	}
	// Every id becomes free again; InitLiquids then refills the free-id stack.
	gNumActiveLiquidMeshes = 0;
}

} // namespace

//============================================================================
// Kind rules
//============================================================================

float LiquidSurfaceOffset(uint8_t kind)
{
	// Kinds out of range have no offset.
	return kind < NUM_LIQUID_KINDS ? kLiquidKinds[kind].surfaceOffset : 0.0f;
}

bool LiquidAllowedOnLevelKind(uint8_t kind, int levelKind)
{
	return kind < NUM_LIQUID_KINDS && levelKind >= 0 && levelKind < NUM_LEVEL_KINDS
		&& (kLiquidKinds[kind].levelKindMask & KindBit(levelKind));
}

//============================================================================
// Level start and end
//============================================================================

void InitLiquids()
{
	// The previous level's pool is freed before all MAX_LIQUID_MESHES meshes are remade at full
	// size.
	FreeLiquidMeshes();
	for (TriMeshData*& mesh : gLiquidMeshList) {
		mesh = TriMesh_New(LIQUID_MESH_TRIANGLES, LIQUID_MESH_POINTS, kMeshHasUVs);
		mesh->numPoints = 0;
		mesh->numTriangles = 0;
	}
	// The stack starts in order, so the first allocation gets id 0.
	for (int i = 0; i < MAX_LIQUID_MESHES; i++)
		gFreeLiquidMeshIDs[i] = i;
	gNumActiveLiquidMeshes = 0;

	gWaterScrollA = gWaterScrollB = {0, 0};
	for (LiquidScroll& s : gLiquidScroll)
		s = {0, 0};

	FreeLiquidTextures();
	for (int kind = 0; kind < NUM_LIQUID_KINDS; kind++) {
		if (!LiquidAllowedOnLevelKind(uint8_t(kind), gLevelKind))
			continue;
		const LiquidKindRule& rule = kLiquidKinds[kind];
		// On the pond the kind's pond texture number is loaded instead of the usual one.
		const int number = gLevelKind == LEVEL_KIND_POND ? rule.textureNumberOnPond : rule.textureNumber;
		gLiquidTextureNames[kind] = QD3D_LoadTextureFile(number, 0);
	}
}

void DisposeLiquids()
{
	FreeLiquidMeshes();
	FreeLiquidTextures();
}

//============================================================================
// Mesh ids
//============================================================================

int AllocLiquidMesh()
{
	// Pop: the id at the stack top is read, then the top moves up. DisposeLiquidMesh moves the top
	// down, then writes the id, so the last id freed is the next one handed out.
	GAME_ASSERT(gNumActiveLiquidMeshes < MAX_LIQUID_MESHES);
	const int newLiquidMeshID = gFreeLiquidMeshIDs[gNumActiveLiquidMeshes++];
	GAME_ASSERT(newLiquidMeshID >= 0);
	GAME_ASSERT(newLiquidMeshID < MAX_LIQUID_MESHES);
	return newLiquidMeshID;
}

void DisposeLiquidMesh(ObjNode* theNode)
{
	gNumActiveLiquidMeshes--;
	GAME_ASSERT(gNumActiveLiquidMeshes >= 0);
	GAME_ASSERT(theNode->PatchMeshID >= 0 && theNode->PatchMeshID < MAX_LIQUID_MESHES);
	gFreeLiquidMeshIDs[gNumActiveLiquidMeshes] = theNode->PatchMeshID;
	// The node no longer names a pool mesh, so PatchMesh's assert catches any later use.
	theNode->PatchMeshID = -1;
}

//============================================================================
// Map items
//============================================================================

bool AddLiquidPatch(TerrainItemEntry* itemPtr, int x, int z, uint8_t kind)
{
	// Only non-water kinds come here; water goes through AddWaterPatch.
	GAME_ASSERT(kind > LIQUID_WATER && kind < NUM_LIQUID_KINDS);
	GAME_ASSERT_MESSAGE(gLiquidTextureNames[kind] != 0, "this kind of liquid is not activated on this level");
	const LiquidKindRule& rule = kLiquidKinds[kind];

	Point3D where = TileCentre(x, z);
	// With parm[3] bit 0 set, the height comes from the kind's table row parm[2]. For example,
	// hive honey with parm[2] = 1 sits at -580.
	if (itemPtr->parm[3] & 1) {
		where.y = FixedHeight(itemPtr, rule.fixedHeights);
	} else {
		const int steps = itemPtr->parm[2] ? itemPtr->parm[2] : kLiquidDefaultHeightSteps;
		where.y = TerrainHeightAt(where.x, where.z, TERRAIN_LAYER_FLOOR) + float(steps) * kLiquidHeightStep;
	}

	int width, depth;
	PatchSize(itemPtr, &width, &depth);

	ObjNode* node = MakePatchObject(itemPtr, where, width, depth, kind, STATUS_BIT_UNLIT, DrawLiquidPatch,
		kCollisionLiquid);
	if (!node)
		return false;

	TriMeshData* mesh = PatchMesh(node);
	// Non-water liquids draw opaque at full alpha.
	mesh->diffuseColor[3] = 1;
	mesh->textureMode = kTextureModeOpaque;
	mesh->glTextureName = gLiquidTextureNames[kind];
	return true;
}

bool AddLiquidPatchKind1(TerrainItemEntry* itemPtr, int x, int z)
{
	return AddLiquidPatch(itemPtr, x, z, LIQUID_HONEY);
}

bool AddLiquidPatchKind2(TerrainItemEntry* itemPtr, int x, int z)
{
	return AddLiquidPatch(itemPtr, x, z, LIQUID_SLIME);
}

bool AddLiquidPatchKind3(TerrainItemEntry* itemPtr, int x, int z)
{
	return AddLiquidPatch(itemPtr, x, z, LIQUID_LAVA);
}

bool AddWaterPatch(TerrainItemEntry* itemPtr, int x, int z)
{
	GAME_ASSERT_MESSAGE(gLiquidTextureNames[LIQUID_WATER] != 0, "water not activated on this level");

	Point3D where = TileCentre(x, z);
	const bool onPond = gLevelKind == LEVEL_KIND_POND;
	bool tessellated;
	bool valveLinked = false;
	bool risen = true;          // only water tied to a valve ever rises
	int valve = 0;
	// On the pond, water is always tessellated and sits at y 0; the height bits of parm[3] are not
	// read.
	if (onPond) {
		tessellated = true;
		where.y = 0;
	} else {
		// On the ant hill water is always tessellated; elsewhere parm[3] bit 0 chooses it.
		tessellated = gLevelKind == LEVEL_KIND_ANTHILL || (itemPtr->parm[3] & 1);
		// With bit 1 set, parm[2] is both the valve number and the row of kValveWaterHeights.
		// Valve 4 gives -370 while shut and -170 if it was already open when the patch was made.
		if (itemPtr->parm[3] & 2) {
			valve = itemPtr->parm[2];
			valveLinked = true;
			where.y = FixedHeight(itemPtr, kValveWaterHeights);
			risen = gValveOpened[valve] != 0;
			if (risen)
				where.y += kValveRise;
		} else if (itemPtr->parm[3] & 4) {
			where.y = FixedHeight(itemPtr, kLiquidKinds[LIQUID_WATER].fixedHeights);
		} else {
			const int steps = itemPtr->parm[2] ? itemPtr->parm[2] : kWaterDefaultHeightSteps;
			where.y = TerrainHeightAt(where.x, where.z, TERRAIN_LAYER_FLOOR) + float(steps) * kWaterHeightStep;
		}
	}

	int width, depth;
	PatchSize(itemPtr, &width, &depth);

	ObjNode* node = MakePatchObject(itemPtr, where, width, depth, LIQUID_WATER,
		STATUS_BIT_NOZWRITE | kWaterExtraStatusBit | STATUS_BIT_UNLIT,
		tessellated ? DrawWaterPatchTesselated : DrawWaterPatchFlat, kCollisionWater);
	if (!node)
		return false;
	// -1 marks water with no valve, and MoveLiquidPatch checks for it.
	node->IntVars[LIQUID_VAR_VALVE] = valveLinked ? valve : -1;
	node->EventFlags[LIQUID_FLAG_TESSELLATED] = tessellated;
	node->EventFlags[LIQUID_FLAG_RISEN] = risen;

	TriMeshData* mesh = PatchMesh(node);
	mesh->textureMode = kTextureModeBlended;
	mesh->glTextureName = gLiquidTextureNames[LIQUID_WATER];
	if (onPond)
		mesh->diffuseColor[3] = tessellated ? kWaterOpacityPondTessellated : kWaterOpacityPondFlat;
	else
		mesh->diffuseColor[3] = kWaterOpacityElsewhere;
	return true;
}

//============================================================================
// Move
//============================================================================

void MoveLiquidPatch(ObjNode* theNode)
{
	// The mesh id goes back to the pool before the object is deleted; otherwise the pool would run
	// out as patches leave and return.
	if (ItemLeftActiveArea(theNode)) {
		DisposeLiquidMesh(theNode);
		DeleteObject(theNode);
		return;
	}

	// Valve water on the ant hill rises once its valve is open.
	const int valve = theNode->IntVars[LIQUID_VAR_VALVE];
	// Only unrisen ant-hill water with an open valve climbs. It stops 200 above StartPosition.y
	// and is then marked risen, so it never moves again.
	if (gLevelKind == LEVEL_KIND_ANTHILL && theNode->Variant == LIQUID_WATER
			&& !theNode->EventFlags[LIQUID_FLAG_RISEN] && valve >= 0 && gValveOpened[valve]) {
		const float top = theNode->StartPosition.y + kValveRise;
		theNode->Position.y += kValveRiseSpeed * gFrameStep;
		if (theNode->Position.y >= top) {
			theNode->Position.y = top;
			theNode->EventFlags[LIQUID_FLAG_RISEN] = true;
		}
		// The collision box follows the rising surface, so GetLiquidHeight stays in step.
		CalcObjectBoxFromNode(theNode);
	}
}

//============================================================================
// Draw
//============================================================================

void DrawLiquidPatch(ObjNode* theNode)
{
	TriMeshData* mesh = PatchMesh(theNode);
	// An out-of-range Variant draws with the honey rules.
	const uint8_t kind = theNode->Variant < NUM_LIQUID_KINDS ? theNode->Variant : uint8_t(LIQUID_HONEY);
	BuildGrid(mesh, theNode, theNode->IntVars[LIQUID_VAR_WIDTH] + 1, theNode->IntVars[LIQUID_VAR_DEPTH] + 1,
		kTileVertexSpacing, kLiquidKinds[kind].wobble, gLiquidScroll[kind]);
	SubmitPatch(mesh, theNode);
}

void DrawWaterPatchTesselated(ObjNode* theNode)
{
	// Tessellated water puts one vertex every two tiles, so a size of 4 gives 3 vertices spanning
	// 4 tiles; an odd size could not end on the edge.
	const int width = theNode->IntVars[LIQUID_VAR_WIDTH], depth = theNode->IntVars[LIQUID_VAR_DEPTH];
	if ((width & 1) || (depth & 1))
		ShowFatalAlert("DrawWaterPatchTesselated: water patches cannot be odd sizes! Must be even numbers.");
	TriMeshData* mesh = PatchMesh(theNode);
	BuildGrid(mesh, theNode, width / 2 + 1, depth / 2 + 1, kWaterVertexSpacing,
		kLiquidKinds[LIQUID_WATER].wobble, gWaterScrollA);
	SubmitPatch(mesh, theNode);
}

void DrawWaterPatchFlat(ObjNode* theNode)
{
	const int width = theNode->IntVars[LIQUID_VAR_WIDTH], depth = theNode->IntVars[LIQUID_VAR_DEPTH];
	TriMeshData* mesh = PatchMesh(theNode);
	const float halfX = float(width) * kHalfTile, halfZ = float(depth) * kHalfTile;
	const Point3D& c = theNode->Position;
	const float left = c.x - halfX, right = c.x + halfX, back = c.z - halfZ, front = c.z + halfZ;

	// Two quads over the whole patch: u runs along z over the depth, v along x over the width.
	struct Layer
	{
		const LiquidScroll& scroll;
		float uExtent, vExtent;
	};
	// Integer division sets the texture repeats: a width of 4 gives 2 repeats on layer A and 1 on
	// layer B.
	const Layer layers[2] = {
		{gWaterScrollA, float(depth / 2), float(width / 2)},
		{gWaterScrollB, float(depth / 3), float(width / 3)},
	};
	for (int q = 0; q < 2; q++) {
		const Layer& l = layers[q];
		// Quad q uses its own 4 points, 8 UV floats and 6 indices, so both layers share one mesh.
		Point3D* p = mesh->points + 4 * q;
		float* uv = mesh->vertexUVs + 8 * q;
		p[0] = {left, c.y, back};
		p[1] = {left, c.y, front};
		p[2] = {right, c.y, front};
		p[3] = {right, c.y, back};
		const float u0 = l.scroll.u, v0 = l.scroll.v;
		const float corners[4][2] = {{u0, v0}, {u0 + l.uExtent, v0}, {u0 + l.uExtent, v0 + l.vExtent},
			{u0, v0 + l.vExtent}};
		for (int k = 0; k < 4; k++) {
			uv[2 * k] = corners[k][0];
			uv[2 * k + 1] = corners[k][1];
		}
		uint32_t* t = mesh->triangles + 6 * q;
		const uint32_t base = uint32_t(4 * q);
		t[0] = base;
		t[1] = base + 1;
		t[2] = base + 2;
		t[3] = base;
		t[4] = base + 2;
		t[5] = base + 3;
	}
	mesh->numPoints = 8;
	mesh->numTriangles = 4;
	mesh->bounds.min = {left, c.y, back};
	mesh->bounds.max = {right, c.y, front};
	mesh->bounds.isEmpty = 0;
	SubmitPatch(mesh, theNode);
}

//============================================================================
// Animation and queries
//============================================================================

void UpdateLiquidAnimation()
{
	const float dt = gFrameStep;
	// Offsets grow without limit at the per-second rates times the frame step.
	gWaterScrollA.u += kWaterScrollRateA.u * dt;
	gWaterScrollA.v += kWaterScrollRateA.v * dt;
	gWaterScrollB.u += kWaterScrollRateB.u * dt;
	gWaterScrollB.v += kWaterScrollRateB.v * dt;
	for (int kind = LIQUID_HONEY; kind < NUM_LIQUID_KINDS; kind++) {
		gLiquidScroll[kind].u += kLiquidScrollRate.u * dt;
		gLiquidScroll[kind].v += kLiquidScrollRate.v * dt;
	}
}

bool GetLiquidHeight(float x, float z, float* outSurfaceY)
{
	// Every object is scanned in list order, and the first live liquid whose first box covers (x,
	// z) gives the answer. Box top plus the kind's offset is the surface y.
	for (const ObjNode* node = gFirstNodePtr; node; node = node->Next) {
		if (node->CollisionType == OBJNODE_DELETED_MARKER || !(node->CollisionType & COLLTYPE_LIQUID)
				|| !node->CollisionBoxes || node->NumCollisionBoxes == 0)
			continue;
		const CollisionBox& b = node->CollisionBoxes[0];
		if (x >= b.left && x <= b.right && z >= b.back && z <= b.front) {
			*outSurfaceY = b.top + LiquidSurfaceOffset(node->Variant);
			return true;
		}
	}
	return false;
}
