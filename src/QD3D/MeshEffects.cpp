// Mesh effects.
//
// Invariants: every shard index in use in gShardPool has a one-triangle mesh made once by
// QD3D_CreateShards; the flare textures and meshes are either all absent or made together by
// InitLensFlares; the environment-map array holds the coordinates of the mesh drawn last.

#include "QD3D/MeshEffects.h"

#include "Objects/ObjectNodes.h"
#include "Objects/Pool.h"
#include "QD3D/Renderer.h"
#include "QD3D/TextureFiles.h"
#include "QD3D/View.h"
#include "System/Alerts.h"
#include "System/GameFlow.h"

#include <cmath>

//============================================================================
// Lens flares
//============================================================================

static GLuint gLensFlareTextureNames[NUM_FLARE_TEXTURES];
// Loaded only on night levels; when set, SubmitLensFlare draws flare 0 with this texture at size
// 0.3 instead of the sun flare.
static GLuint gMoonFlareTextureName = 0;
// One quad per flare. A non-null first entry is the test InitLensFlares and SubmitLensFlare use
// for "flares are made".
static TriMeshData* gLensFlareMeshes[NUM_LENS_FLARES];
// Additive, without depth writes, fog or lighting, so the flares only brighten what lies under
// them.
static RenderModifiers gLensFlareMods;

// Where each flare sits on the screen line from the centre through the sun, as f = dist × (factor
// × 1.33 − 0.33). Factor 1 gives f = dist, on the sun. Factor 0.25 gives about 0, at the centre.
// Factor −0.5 gives −0.995 × dist, nearly mirrored through the centre.
static const float kFlarePositionFactor[NUM_LENS_FLARES] = {1.0f, 0.6f, 0.3f, 0.125f, -0.25f, -0.5f};
// Each flare's half-size is size × 0.67, so flare 0's quad is 1.34 wide.
static const float kFlareSize[NUM_LENS_FLARES] = {1.0f, 0.1f, 0.3f, 0.2f, 0.7f, 0.3f};
// Index into gLensFlareTextureNames for each flare; every entry must stay below
// NUM_FLARE_TEXTURES.
static const int kFlareTexture[NUM_LENS_FLARES] = {0, 1, 2, 3, 2, 1};

void InitLensFlares()
{
	// A second call while the meshes exist returns here. Otherwise the asserts below need
	// FreeLensFlares to have zeroed every name and mesh first.
	if (!gLensFlareOn || gLensFlareMeshes[0])
		return;

	Render_ResetModifiers(&gLensFlareMods);
	gLensFlareMods.statusBits |= STATUS_BIT_ADDITIVE | STATUS_BIT_NOZWRITE | STATUS_BIT_FOGFREE | STATUS_BIT_UNLIT;

	// Clamped in U and V so the texture does not wrap at the quad edges.
	const uint32_t flags = kTextureFlagClampU | kTextureFlagClampV;
	GAME_ASSERT_MESSAGE(gMoonFlareTextureName == 0, "Moon flare texture already loaded!");
	if (gLevelKind == LEVEL_KIND_NIGHT) {
		gMoonFlareTextureName = QD3D_LoadTextureFile(1004, flags);
		GAME_ASSERT(gMoonFlareTextureName);
	}

	for (int i = 0; i < NUM_FLARE_TEXTURES; i++) {
		GAME_ASSERT_MESSAGE(gLensFlareTextureNames[i] == 0, "Lens flare texture already loaded!");
		gLensFlareTextureNames[i] = QD3D_LoadTextureFile(1000 + i, flags);
		GAME_ASSERT(gLensFlareTextureNames[i]);
	}

	for (int i = 0; i < NUM_LENS_FLARES; i++) {
		GAME_ASSERT_MESSAGE(gLensFlareMeshes[i] == nullptr, "Flare mesh already allocated!");
		// The 1×1 size does not matter: SubmitLensFlare rewrites all four corners on every call.
		gLensFlareMeshes[i] = NewCenteredQuads(1, 1, 1);
		gLensFlareMeshes[i]->textureMode = kTextureModeBlended;
		gLensFlareMeshes[i]->glTextureName = gLensFlareTextureNames[kFlareTexture[i]];
	}
}

void FreeLensFlares()
{
	// Names and pointers are reset to zero and null so that InitLensFlares' asserts pass on the
	// next level.
	for (GLuint& name : gLensFlareTextureNames) {
		Render_DeleteTexture(name);
		name = 0;
	}
	Render_DeleteTexture(gMoonFlareTextureName);
	gMoonFlareTextureName = 0;
	for (TriMeshData*& mesh : gLensFlareMeshes) {
		TriMesh_Free(mesh);
		mesh = nullptr;
	}
}

void SubmitLensFlare(const ViewSetup* setup)
{
	if (!gLensFlareOn || !gLensFlareMeshes[0] || !setup)
		return;

	const Vector3D sun = setup->fillDirection[0];
	const Point3D from = setup->cameraFrom;
	const Point3D to = setup->cameraTo;
	// The sun lies opposite the fill light's direction, so the source is placed 3500 units from
	// the camera toward it.
	const Point3D source = {from.x - sun.x * 3500, from.y - sun.y * 3500, from.z - sun.z * 3500};

	Vector3D toSun, look;
	NormalizeVector3D(-sun.x, -sun.y, -sun.z, &toSun);
	NormalizeVector3D(to.x - from.x, to.y - from.y, to.z - from.z, &look);
	// The cosine between the view direction and the direction to the sun. At zero or below, the
	// sun is beside or behind the camera and nothing is drawn. Above zero it also sets the fade of
	// flares 1 to 5.
	const float dot = Q3Vector3D_Dot(&toSun, &look);
	if (dot <= 0)
		return;

	const auto& M = gViewProjectionMatrix.value;
	// Projects the source with the view-projection matrix, treating the point as a row vector. It
	// divides by w unless w is 0 or 1, giving screen coordinates about the centre. x is then
	// widened by the aspect ratio.
	float sx = source.x * M[0][0] + source.y * M[1][0] + source.z * M[2][0] + M[3][0];
	float sy = source.x * M[0][1] + source.y * M[1][1] + source.z * M[2][1] + M[3][1];
	const float w = source.x * M[0][3] + source.y * M[1][3] + source.z * M[2][3] + M[3][3];
	if (w != 0 && w != 1) {
		sx /= w;
		sy /= w;
	}
	sx *= setup->aspectRatio;
	// dist is the sun's distance from the screen centre and axis is the direction toward it. Every
	// flare is laid on this axis.
	const float dist = std::sqrt(sx * sx + sy * sy);
	Vector3D axis;
	NormalizeVector3D(sx, sy, 0, &axis);

	for (int i = 0; i < NUM_LENS_FLARES; i++) {
		TriMeshData* mesh = gLensFlareMeshes[i];
		// With dist 0.5, flare 0 lands at f = 0.5 and flare 5 at about −0.4975, on the far side of
		// the centre.
		const float f = dist * (kFlarePositionFactor[i] * 1.33f - 0.33f);
		const float cx = axis.x * f, cy = axis.y * f;
		float size = kFlareSize[i];
		GLuint texture = gLensFlareTextureNames[kFlareTexture[i]];
		if (i == 0 && gMoonFlareTextureName) {
			size = 0.3f;
			texture = gMoonFlareTextureName;
		}
		const float h = size * 0.67f;
		mesh->points[0] = Point3D{cx - h, cy - h, 0};
		mesh->points[1] = Point3D{cx + h, cy - h, 0};
		mesh->points[2] = Point3D{cx + h, cy + h, 0};
		mesh->points[3] = Point3D{cx - h, cy + h, 0};
		mesh->glTextureName = texture;
		// Flare 0 stays opaque; the others take alpha = dot, so they fade as the sun leaves the
		// line of sight.
		mesh->diffuseColor[3] = (i == 0) ? 1.0f : dot;
	}

	static const Point3D kOrigin = {0, 0, 0};
	// The quad corners are already the screen coordinates computed above, and the whole list is
	// submitted with no transform.
	Render_SubmitMeshList(NUM_LENS_FLARES, gLensFlareMeshes, nullptr, &gLensFlareMods, &kOrigin);
}

//============================================================================
// Environment map
//============================================================================

static float gEnvMapUVs[2 * ENVMAP_MAX_VERTICES_PER_MESH];

const float* EnvironmentMapTriMesh(const TriMeshData* mesh, const Matrix4x4* transform)
{
	// Untextured meshes get no coordinates, and nullptr tells the caller to keep its own.
	if ((mesh->textureMode & kTextureModeMask) == kTextureModeNone)
		return nullptr;

	GAME_ASSERT(transform);
	// The result is written into one shared array of this many points, so each call overwrites the
	// previous mesh's coordinates.
	GAME_ASSERT(mesh->numPoints <= ENVMAP_MAX_VERTICES_PER_MESH);
	if (!mesh->vertexNormals)
		return nullptr;   // nothing to reflect; the mesh keeps its own coordinates

	Matrix4x4 inverse, N;
	Q3Matrix4x4_Invert(transform, &inverse);
	// Normals are carried by the inverse transpose of the transform, which keeps them
	// perpendicular to the surface under non-uniform scale.
	Q3Matrix4x4_Transpose(&inverse, &N);

	const Point3D camera = gCurrentViewSetup ? gCurrentViewSetup->cameraFrom : Point3D{0, 0, 0};
	const auto& T = transform->value;
	const auto& n3 = N.value;

	for (int i = 0; i < mesh->numPoints; i++) {
		const Vector3D& vn = mesh->vertexNormals[i];
		Vector3D n;
		NormalizeVector3D(vn.x * n3[0][0] + vn.y * n3[1][0] + vn.z * n3[2][0],
		                  vn.x * n3[0][1] + vn.y * n3[1][1] + vn.z * n3[2][1],
		                  vn.x * n3[0][2] + vn.y * n3[1][2] + vn.z * n3[2][2], &n);

		const Point3D& p = mesh->points[i];
		const Vector3D e = {p.x * T[0][0] + p.y * T[1][0] + p.z * T[2][0] - camera.x,
		                    p.x * T[0][1] + p.y * T[1][1] + p.z * T[2][1] - camera.y,
		                    p.x * T[0][2] + p.y * T[1][2] + p.z * T[2][2] - camera.z};

		// r = 2(n·e)n − e, normalised, is e mirrored about the normal. Its x and y map from [−1,
		// 1] to [0, 1]: r = (0, 0, 1) gives UV (0.5, 0.5), and r.x = −1 gives u = 0.
		const float ne2 = 2 * (n.x * e.x + n.y * e.y + n.z * e.z);
		Vector3D r;
		NormalizeVector3D(ne2 * n.x - e.x, ne2 * n.y - e.y, ne2 * n.z - e.z, &r);
		gEnvMapUVs[2 * i + 0] = 0.5f + 0.5f * r.x;
		gEnvMapUVs[2 * i + 1] = 0.5f + 0.5f * r.y;
	}
	return gEnvMapUVs;
}

//============================================================================
// Picking
//============================================================================

ObjNode* NewPickQuad(const Point3D* position, float width, float height, int32_t pickID)
{
	// A hidden, unlit quad, width × height, whose mesh the node owns. PickObject finds it through
	// IsPickable and PickID.
	NewObjectParams def{};
	def.ModelGroup = 0xFF;
	def.Slot = 0;
	def.Coord = *position;
	def.Flags = STATUS_BIT_HIDDEN | STATUS_BIT_UNLIT | STATUS_BIT_NOZWRITE;
	def.Rot = 0;
	def.Scale = 1;
	ObjNode* node = MakeNewDisplayGroupObject(&def);
	TriMeshData* quad = NewCenteredQuads(1, width, height);
	AttachGeometryToDisplayGroupObject(node, 1, &quad, kAttachGeometry_TransferMeshOwnership);
	RebuildObjectTransform(node);
	node->IsPickable = 1;
	node->PickID = pickID;
	return node;
}

void DeletePickQuads()
{
	ObjNode* node = gFirstNodePtr;
	while (node) {
		ObjNode* next = node->Next;
		if (node->IsPickable) {
			// Deleting may also remove the successor (a chained node or shadow): restart from the top.
			DeleteObject(node);
			next = gFirstNodePtr;
		}
		node = next;
	}
}

static int Quadrant(float x, float y, float px, float py)
{
	// Quadrants are numbered counter-clockwise around (px, py): 0 upper right, 1 upper left, 2
	// lower left, 3 lower right. Coordinates equal to the point count as upper or right.
	if (x >= px)
		return y >= py ? 0 : 3;
	return y >= py ? 1 : 2;
}

// A winding-number test. Each edge adds +1 or −1 when its end moves one quadrant counter-clockwise
// or clockwise from its start. A diagonal move adds ±2, depending on which side of the point the
// edge passes. A non-zero total means inside, for either vertex order. Take (0,0), (2,0), (0,2)
// and point (0.5, 0.5): the quadrants are 2, 3 and 1, and the edges give +1, +1 and +2 (3 > 1), so
// sum = 4 and the point is inside.
bool IsPointInTriangle2D(float px, float py, float x0, float y0, float x1, float y1, float x2, float y2)
{
	// Bounding-box rejection: a point wholly left, right, above or below all three vertices cannot
	// be inside.
	if ((px < x0 && px < x1 && px < x2) || (px > x0 && px > x1 && px > x2))
		return false;
	if ((py < y0 && py < y1 && py < y2) || (py > y0 && py > y1 && py > y2))
		return false;

	const float xs[3] = {x0, x1, x2}, ys[3] = {y0, y1, y2};
	int q[3];
	for (int i = 0; i < 3; i++)
		q[i] = Quadrant(xs[i], ys[i], px, py);

	int sum = 0;
	// Edges 2→0, 0→1 and 1→2 close the walk around the triangle.
	static const int kEdges[3][2] = {{2, 0}, {0, 1}, {1, 2}};
	for (const auto& edge : kEdges) {
		const int a = edge[0], b = edge[1];
		const int delta = (q[b] - q[a] + 4) % 4;
		if (delta == 1) {
			sum += 1;
		} else if (delta == 3) {
			sum -= 1;
		} else if (delta == 2) {
			const float ax = xs[a], ay = ys[a], bx = xs[b], by = ys[b];
			if ((px - ax) * (ay - by) + (ax - bx) * ay > (ax - bx) * py)
				sum += 2;
			else
				sum -= 2;
		}
	}
	return sum != 0;
}

// Window coordinates go to clip space through gWindowToClipMatrix. Then each pickable, undeleted
// node's triangles are projected with its transform times the view-projection and tested in x and
// y only. The first hit in list order wins, with no depth comparison.
bool PickObject(int windowX, int windowY, int32_t* outPickID)
{
	const auto& C = gWindowToClipMatrix.value;
	const float x = (float)windowX, y = (float)windowY;
	float px = x * C[0][0] + y * C[1][0] + C[3][0];
	float py = x * C[0][1] + y * C[1][1] + C[3][1];
	const float w = x * C[0][3] + y * C[1][3] + C[3][3];
	if (w != 0 && w != 1) {
		px /= w;
		py /= w;
	}

	// A scratch buffer shared across calls; the assert below keeps each mesh within it.
	static Point3D transformed[MAX_TRANSFORMED_POINTS];
	for (ObjNode* node = gFirstNodePtr; node; node = node->Next) {
		if (!node->IsPickable || node->CollisionType == OBJNODE_DELETED_MARKER)
			continue;
		Matrix4x4 M;
		MatrixMultiplyFast(&node->Transform, &gViewProjectionMatrix, &M);
		for (int m = 0; m < node->NumMeshes; m++) {
			const TriMeshData* mesh = node->Meshes[m];
			GAME_ASSERT(mesh->numPoints <= MAX_TRANSFORMED_POINTS);
			Q3Point3D_To3DTransformArray(mesh->points, &M, transformed, mesh->numPoints);
			for (int t = 0; t < mesh->numTriangles; t++) {
				const uint32_t* tri = mesh->triangles + 3 * t;
				// Triangles with an index out of range are skipped, not tested.
				if (tri[0] >= (uint32_t)mesh->numPoints || tri[1] >= (uint32_t)mesh->numPoints
				    || tri[2] >= (uint32_t)mesh->numPoints)
					continue;
				const Point3D& a = transformed[tri[0]];
				const Point3D& b = transformed[tri[1]];
				const Point3D& c = transformed[tri[2]];
				if (IsPointInTriangle2D(px, py, a.x, a.y, b.x, b.y, c.x, c.y)) {
					if (outPickID)
						*outPickID = node->PickID;
					return true;
				}
			}
		}
	}
	return false;
}

//============================================================================
// Shards
//============================================================================

namespace {
// One flying triangle. Its mesh points are relative to its centre. shardMatrix, rebuilt each move,
// scales, spins and places it, and flags keeps the SHARD_MODE bits it was made with.
struct Shard
{
	Vector3D rotation;
	Vector3D spin;
	Point3D position;
	Vector3D velocity;
	float shrinkRate;
	float scale;
	uint8_t flags;
	Matrix4x4 shardMatrix;
	TriMeshData* mesh;
};
}  // namespace

// Optional ground query. When it is null or returns false, shards treat the ground as y = −100.
bool (*gShardGroundHeight)(float x, float z, float* outY) = nullptr;

static Pool* gShardPool = nullptr;
// Pool indices are indices into this array.
static Shard gShards[SHARD_POOL_SIZE];
static RenderModifiers gShardRenderMods;

// The first call makes the pool and one fixed triangle mesh per slot. Later calls only reset the
// pool, which drops every live shard but keeps the meshes.
void QD3D_CreateShards()
{
	if (gShardPool) {
		Pool_Reset(gShardPool);
	} else {
		gShardPool = Pool_New(SHARD_POOL_SIZE);
		for (Shard& s : gShards) {
			// The colour array is always there; hasVertexColors says whether a shard uses it.
			s.mesh = TriMesh_New(1, 3, kMeshHasUVs | kMeshHasNormals | kMeshHasColors);
			s.mesh->triangles[0] = 0;
			s.mesh->triangles[1] = 1;
			s.mesh->triangles[2] = 2;
		}
	}
	Render_ResetModifiers(&gShardRenderMods);
	// Double-sided, so a spinning shard shows its back face too.
	gShardRenderMods.statusBits |= STATUS_BIT_DOUBLESIDED;
}

void QD3D_FreeShards()
{
	if (!gShardPool)
		return;
	for (Shard& s : gShards) {
		TriMesh_Free(s.mesh);
		s.mesh = nullptr;
	}
	Pool_Free(gShardPool);
	gShardPool = nullptr;
}

int QD3D_NumActiveShards()
{
	return gShardPool ? gShardPool->allocated : 0;
}

static void TransformPoint(const Point3D& p, const Matrix4x4* m, Point3D* out)
{
	Q3Point3D_Transform(&p, m, out);
}

// Every density-th triangle becomes a shard; density below 1 counts as 1. With density 3, ten
// triangles give shards from 0, 3, 6 and 9. The loop stops once the pool is full, and a null
// transform means identity.
void ExplodeTriMesh(const TriMeshData* inMesh, const Matrix4x4* transform, float force, uint8_t mode, int density,
                    float shrinkRate)
{
	if (!gShardPool || !inMesh)
		return;
	if (density < 1)
		density = 1;

	Matrix4x4 identity;
	if (!transform)
		transform = Q3Matrix4x4_SetIdentity(&identity);

	for (int t = 0; t < inMesh->numTriangles; t += density) {
		const int index = Pool_AllocateIndex(gShardPool);
		if (index < 0)
			break;
		Shard& shard = gShards[index];
		TriMeshData* sm = shard.mesh;
		const uint32_t* tri = inMesh->triangles + 3 * t;
		bool bad = false;
		for (int k = 0; k < 3; k++)
			bad |= tri[k] >= (uint32_t)inMesh->numPoints;
		if (bad) {
			Pool_ReleaseIndex(gShardPool, index);
			continue;
		}

		Point3D p[3];
		for (int k = 0; k < 3; k++)
			TransformPoint(inMesh->points[tri[k]], transform, &p[k]);
		// 0.3333 approximates a third, so c is the centroid. The points are stored relative to it
		// so the shard spins about its own centre.
		const Point3D c = {(p[0].x + p[1].x + p[2].x) * 0.3333f, (p[0].y + p[1].y + p[2].y) * 0.3333f,
		                   (p[0].z + p[1].z + p[2].z) * 0.3333f};
		for (int k = 0; k < 3; k++)
			sm->points[k] = Point3D{p[k].x - c.x, p[k].y - c.y, p[k].z - c.z};
		sm->bounds.min = c;
		sm->bounds.max = c;
		sm->bounds.isEmpty = 0;

		GAME_ASSERT_MESSAGE(inMesh->hasVertexNormals, "inMesh->hasVertexNormals");
		for (int k = 0; k < 3; k++) {
			Vector3D n;
			Q3Vector3D_Transform(&inMesh->vertexNormals[tri[k]], transform, &n);
			NormalizeVector3D(n.x, n.y, n.z, &sm->vertexNormals[k]);
		}

		sm->textureMode = inMesh->textureMode;
		if ((inMesh->textureMode & kTextureModeMask) != kTextureModeNone) {
			GAME_ASSERT_MESSAGE(inMesh->vertexUVs, "inMesh->vertexUVs");
			for (int k = 0; k < 3; k++) {
				sm->vertexUVs[2 * k] = inMesh->vertexUVs[2 * tri[k]];
				sm->vertexUVs[2 * k + 1] = inMesh->vertexUVs[2 * tri[k] + 1];
			}
			sm->glTextureName = inMesh->glTextureName;
			sm->textureIndex = inMesh->textureIndex;
		}
		for (int i = 0; i < 4; i++)
			sm->diffuseColor[i] = inMesh->diffuseColor[i];
		sm->hasVertexColors = inMesh->hasVertexColors && inMesh->vertexColors;
		if (sm->hasVertexColors)
			for (int k = 0; k < 3; k++)
				for (int i = 0; i < 4; i++)
					sm->vertexColors[4 * k + i] = inMesh->vertexColors[4 * tri[k] + i];

		shard.position = c;
		shard.rotation = Vector3D{0, 0, 0};
		shard.scale = 1;
		// Each axis gets (RandomUnitFloat() − 0.5) × force. SHARD_MODE_UPTHRUST adds 1.5 × force
		// upward, so force 600 adds 900.
		shard.velocity = Vector3D{(RandomUnitFloat() - 0.5f) * force, (RandomUnitFloat() - 0.5f) * force,
		                          (RandomUnitFloat() - 0.5f) * force};
		if (mode & SHARD_MODE_UPTHRUST)
			shard.velocity.y += force * 1.5f;
		shard.spin = Vector3D{(RandomUnitFloat() - 0.5f) * 4, (RandomUnitFloat() - 0.5f) * 4,
		                      (RandomUnitFloat() - 0.5f) * 4};
		shard.flags = mode;
		shard.shrinkRate = shrinkRate;
		// A shard submitted before its first move is still drawn at its centroid.
		Q3Matrix4x4_SetTranslate(&shard.shardMatrix, c.x, c.y, c.z);
	}
}

void ExplodeObject(ObjNode* node, float force, uint8_t mode, int density, float shrinkRate)
{
	Matrix4x4 identity;
	Q3Matrix4x4_SetIdentity(&identity);
	// Skeleton-genre nodes are exploded with the identity, all others with their own Transform.
	const Matrix4x4* m = node->Category == SKELETON_GENRE ? &identity : &node->Transform;
	for (int i = 0; i < node->NumMeshes; i++)
		ExplodeTriMesh(node->Meshes[i], m, force, mode, density, shrinkRate);
}

void QD3D_MoveShards()
{
	if (!gShardPool)
		return;
	const float fps = gFrameStep;

	int i = Pool_First(gShardPool);
	while (i >= 0) {
		// The successor is fetched before any release, so the walk survives removing the current
		// shard.
		const int next = Pool_Next(gShardPool, i);
		GAME_ASSERT(Pool_IsUsed(gShardPool, i));
		Shard& s = gShards[i];

		s.rotation.x += s.spin.x * fps;
		s.rotation.y += s.spin.y * fps;
		s.rotation.z += s.spin.z * fps;
		// Downward acceleration is 1700 × 0.5 = 850 with SHARD_MODE_HEAVYGRAVITY and 1700 / 3 ≈
		// 567 without.
		s.velocity.y -= fps * 1700.0f * ((s.flags & SHARD_MODE_HEAVYGRAVITY) ? 0.5f : (1.0f / 3.0f));
		s.position.x += s.velocity.x * fps;
		s.position.y += s.velocity.y * fps;
		s.position.z += s.velocity.z * fps;

		float ground = -100;
		if (gShardGroundHeight) {
			float y;
			if (gShardGroundHeight(s.position.x, s.position.z, &y))
				ground = y;
		}
		// Without SHARD_MODE_BOUNCE, touching the ground removes the shard. With it, vertical
		// speed is reversed and halved (−400 becomes 200), horizontal speed keeps 90%, and the
		// shard is set on the ground.
		if (ground >= s.position.y) {
			if (!(s.flags & SHARD_MODE_BOUNCE)) {
				Pool_ReleaseIndex(gShardPool, i);
				i = next;
				continue;
			}
			s.velocity.y *= -0.5f;
			s.velocity.x *= 0.9f;
			s.velocity.z *= 0.9f;
			s.position.y = ground;
		}

		// With shrinkRate 0 only the ground ends a non-bouncing shard; otherwise it is removed
		// once its scale reaches zero.
		s.scale -= s.shrinkRate * fps;
		if (s.scale <= 0) {
			Pool_ReleaseIndex(gShardPool, i);
			i = next;
			continue;
		}

		Matrix4x4 scale, rot, tmp, trans;
		// The matrix combines scale, rotation and translation, in that order.
		Q3Matrix4x4_SetScale(&scale, s.scale, s.scale, s.scale);
		Q3Matrix4x4_SetRotate_XYZ(&rot, s.rotation.x, s.rotation.y, s.rotation.z);
		MatrixMultiplyFast(&scale, &rot, &tmp);
		Q3Matrix4x4_SetTranslate(&trans, s.position.x, s.position.y, s.position.z);
		MatrixMultiplyFast(&tmp, &trans, &s.shardMatrix);

		i = next;
	}
}

void QD3D_SubmitShards()
{
	if (!gShardPool)
		return;
	for (int i = Pool_First(gShardPool); i >= 0; i = Pool_Next(gShardPool, i))
		Render_SubmitMesh(gShards[i].mesh, &gShards[i].shardMatrix, &gShardRenderMods, &gShards[i].position);
}

//============================================================================
// Mirroring and UV scrolling
//============================================================================

void QD3D_MirrorMeshesZ(ObjNode* theNode)
{
	const int numOriginalMeshes = theNode->NumMeshes;
	// Clones are appended, so the node ends with its originals followed by their mirrored copies.
	AttachGeometryToDisplayGroupObject(theNode, numOriginalMeshes, theNode->Meshes, kAttachGeometry_CloneMeshes);
	GAME_ASSERT(theNode->NumMeshes == numOriginalMeshes * 2);

	for (int i = numOriginalMeshes; i < theNode->NumMeshes; i++) {
		TriMeshData* mesh = theNode->Meshes[i];
		for (int p = 0; p < mesh->numPoints; p++)
			mesh->points[p].z = -mesh->points[p].z;
		if (mesh->vertexNormals)
			for (int p = 0; p < mesh->numPoints; p++)
				mesh->vertexNormals[p].z = -mesh->vertexNormals[p].z;
		for (int t = 0; t < mesh->numTriangles; t++)
			std::swap(mesh->triangles[3 * t], mesh->triangles[3 * t + 2]);
		if (!mesh->bounds.isEmpty) {
			// The z bounds are negated and swapped: min 2 and max 10 become min −10 and max −2.
			const float minZ = -mesh->bounds.max.z, maxZ = -mesh->bounds.min.z;
			mesh->bounds.min.z = minZ;
			mesh->bounds.max.z = maxZ;
		}
	}
}

void QD3D_ScrollUVs(TriMeshData* mesh, float du, float dv)
{
	GAME_ASSERT(mesh->vertexUVs);
	// Offsets are added without wrapping, so UVs keep growing as scrolling continues.
	for (int i = 0; i < mesh->numPoints; i++) {
		mesh->vertexUVs[2 * i] += du;
		mesh->vertexUVs[2 * i + 1] += dv;
	}
}
