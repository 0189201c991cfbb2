// Particle groups: the fixed pool of groups, their motion with every behaviour flag and the magnet pull,
// and the one mesh per group drawn each frame.
//
// Invariants: see Particles.h. In addition, every group mesh keeps its fixed triangles, UVs and vertex
// colour RGB from InitParticleGroups on; drawing rewrites only points, alphas, counts and bounds.

#include "Items/Particles.h"

#include "Objects/Collision.h"
#include "Objects/ObjectNodes.h"
#include "Objects/Pool.h"
#include "Player/Player.h"
#include "Player/PlayerMove.h"
#include "QD3D/TextureFiles.h"
#include "QD3D/View.h"
#include "System/Alerts.h"
#include "System/GameFlow.h"
#include "Terrain/TerrainQueries.h"

#include <algorithm>
#include <cmath>

// Runs a fixed pool of particle groups, each with its own pool of particle slots and one
// preallocated quad mesh. InitParticleGroups builds the records, meshes and textures once.
// NewParticleGroup hands out an id with the slot index in the low 8 bits and a generation above,
// so FindGroup rejects ids of slots that have been reused. MoveParticleGroups applies gravity,
// magnet pull, floor and ceiling contact, player hurt and fading, and releases a group on the
// first call that finds it empty. DrawParticleGroup refills each live group's mesh with
// camera-facing quads and submits it, and ParticleHitObject tests live particles against one
// object.
Pool* gParticleGroupPool = nullptr;
ParticleGroupRecord gParticleGroups[PARTICLE_GROUP_POOL];
int32_t gParticleGroupGeneration = 0;
GLuint gParticleTextureNames[NUM_PARTICLE_TEXTURES];
RenderModifiers gParticleRenderMods;
// The entry [p][q] with p < q holds the capped pull of that pair, written while computing p's
// pull; computing q's pull reads it back instead of recomputing, so it gets whatever was last
// stored for the pair.
float gParticleMagnetCache[PARTICLES_PER_GROUP][PARTICLES_PER_GROUP];
bool gParticleGroupsInitialized = false;
bool gParticleTexturesLoaded = false;
// HurtPlayerFromParticle calls through this pointer, which starts as HurtPlayer.
ParticleHurtPlayerCall gParticleHurtPlayer = HurtPlayer;

namespace {

// Each particle is one quad: four points and two triangles, so a group mesh holds
// PARTICLES_PER_GROUP quads.
constexpr int kPointsPerGroup = 4 * PARTICLES_PER_GROUP;
constexpr int kTrianglesPerGroup = 2 * PARTICLES_PER_GROUP;
constexpr uint32_t kParticleStatusBits = STATUS_BIT_ADDITIVE | STATUS_BIT_UNLIT | STATUS_BIT_NOZWRITE
	| STATUS_BIT_FOGFREE;
constexpr int32_t kParticleDrawOrder = 2;
constexpr uint32_t kParticleTextureFlags = kTextureFlagClampU | kTextureFlagClampV;

// Floor and ceiling contact.
constexpr float kFloorClearance = 10;
// A landing particle's vertical speed is reversed and scaled: vy of -100 becomes 40.
constexpr float kBounceDamping = -0.4f;
// The floor normal's horizontal parts times 300 are added to vx and vz, so a particle landing on a
// slope is pushed along the slope's horizontal tilt.
constexpr float kFloorNormalPush = 300;
constexpr float kCeilingNormalPush = 1000;

// Touching the player: half-size of the box around a particle, and the two kinds of hurt.
constexpr float kPlayerTouchRange = 30;
constexpr float kBurnDamage = 1.0f;
constexpr float kBurnHurtTime = 0.5f;
constexpr float kBugDamage = 0.15f;
// HurtPlayerFromParticle picks kBugDamage or kBallDamage by gPlayerIsBug; both use kPlainHurtTime.
constexpr float kBallDamage = 0.1f;
constexpr float kPlainHurtTime = 1.2f;

// ParticleHitObject: half-size of the box around a particle, and the faintest particle that counts.
constexpr float kObjectHitRange = 40;
// ParticleHitObject skips particles with opacity below 0.4.
constexpr float kHitMinOpacity = 0.4f;

// Corner offsets of a quad in the particle's facing frame, in point order 4q .. 4q + 3.
constexpr float kCornerSigns[4][2] = {{1, 1}, {1, -1}, {-1, -1}, {-1, 1}};
constexpr float kCornerUVs[4][2] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};

// Quad q uses points 4q to 4q+3 and triangles (4q, 4q+1, 4q+2) and (4q, 4q+2, 4q+3); for q = 2
// that is points 8 to 11 and triangle indices 12 to 17. UVs and white RGBA are set here once;
// drawing later changes only alpha.
TriMeshData* NewGroupMesh()
{
	TriMeshData* mesh = TriMesh_New(kTrianglesPerGroup, kPointsPerGroup, kMeshHasUVs | kMeshHasColors);
	for (int q = 0; q < PARTICLES_PER_GROUP; q++) {
		const uint32_t base = 4 * q;
		uint32_t* tri = mesh->triangles + 6 * q;
		tri[0] = base;
		tri[1] = base + 1;
		tri[2] = base + 2;
		tri[3] = base;
		tri[4] = base + 2;
		tri[5] = base + 3;
		for (int k = 0; k < 4; k++) {
			mesh->vertexUVs[2 * (base + k)] = kCornerUVs[k][0];
			mesh->vertexUVs[2 * (base + k) + 1] = kCornerUVs[k][1];
			float* color = mesh->vertexColors + 4 * (base + k);
			color[0] = color[1] = color[2] = color[3] = 1;
		}
	}
	mesh->hasVertexColors = true;
	mesh->textureMode = kTextureModeBlended;
	mesh->glTextureName = 0;
	return mesh;
}

// The record of a valid id, or null.
ParticleGroupRecord* FindGroup(int32_t groupID)
{
	if (groupID < 0 || !gParticleGroupPool)
		return nullptr;
	// Example: index 5 with generation 3 gives the id 5 | (3 << 8) = 773; 773 & 0xFF is 5 and 773
	// >> 8 is 3. Negative ids, such as the -1 from a failed NewParticleGroup, return null above.
	const int32_t index = groupID & 0xFF;
	if (index >= PARTICLE_GROUP_POOL || !Pool_IsUsed(gParticleGroupPool, index))
		return nullptr;
	ParticleGroupRecord* pg = &gParticleGroups[index];
	// A generation mismatch means the slot was released and handed out again after this id was
	// issued.
	return pg->generation == (groupID >> 8) ? pg : nullptr;
}

// MoveParticleGroups skips CollideParticle entirely while either terrain grid is missing.
bool TerrainIsLoaded()
{
	return gFloorTileGrid && gVertexHeights;
}

// The magnet pull of every other live particle on p, added to p's velocity.
void ApplyMagnetPull(ParticleGroupRecord* pg, int p, float dt)
{
	// The pull 1/d² is capped at 1/size², so particles closer than particleSize pull no harder
	// than at that distance; size 20 gives a cap of 1/400.
	const float maxPull = 1.0f / (pg->particleSize * pg->particleSize);
	const Point3D& pp = pg->pos[p];
	Vector3D& vel = pg->vel[p];
	for (int q = Pool_Last(pg->pool); q >= 0; q = Pool_Prev(pg->pool, q)) {
		GAME_ASSERT(Pool_IsUsed(pg->pool, q));
		if (q == p)
			continue;
		const Point3D& qp = pg->pos[q];
		float a;
		if (q > p) {
			const float dx = qp.x - pp.x, dy = qp.y - pp.y, dz = qp.z - pp.z;
			const float d2 = dx * dx + dy * dy + dz * dz;
			// Coincident particles get zero pull, and the skip below then keeps NormalizeVector3D
			// away from a zero vector.
			const float e = d2 == 0 ? 0 : 1.0f / d2;
			a = std::min(e, maxPull);
			gParticleMagnetCache[p][q] = a;
		} else {
			a = gParticleMagnetCache[q][p];
		}
		if (a == 0)
			continue;
		Vector3D u;
		NormalizeVector3D(qp.x - pp.x, qp.y - pp.y, qp.z - pp.z, &u);
		// The pull is added along the unit direction from p toward q, scaled by a, the group's
		// magnetPull and the frame time.
		const float f = a * pg->magnetPull * dt;
		vel.x += u.x * f;
		vel.y += u.y * f;
		vel.z += u.z * f;
	}
}

void HurtPlayerFromParticle(const ParticleGroupRecord* pg)
{
	// Burning does 1.0 damage with hurt time 0.5, and if that kills the player, gPlayerBurning is
	// set.
	if (pg->flags & PFLAG_BURNPLAYER) {
		gParticleHurtPlayer(nullptr, kBurnDamage, false, false, false, kBurnHurtTime);
		if (gPlayerIsDead)
			gPlayerBurning = true;
	} else {
		gParticleHurtPlayer(nullptr, gPlayerIsBug ? kBugDamage : kBallDamage, false, false, false, kPlainHurtTime);
	}
}

// Floor bounce, hurting the player and the ceiling stop for one particle that has just moved.
void CollideParticle(ParticleGroupRecord* pg, int p)
{
	Point3D& pos = pg->pos[p];
	Vector3D& vel = pg->vel[p];

	// Only falling particles are tested. Example: floor 100 and pos.y 105 give h = 110, so y snaps
	// to 110 and vy -50 becomes 20.
	if ((pg->flags & PFLAG_BOUNCE) && vel.y < 0) {
		const float h = TerrainHeightAt(pos.x, pos.z, TERRAIN_LAYER_FLOOR) + kFloorClearance;
		if (pos.y < h) {
			const Vector3D& n = gLastTerrainNormal[TERRAIN_LAYER_FLOOR];
			pos.y = h;
			vel.y *= kBounceDamping;
			vel.x += kFloorNormalPush * n.x;
			vel.z += kFloorNormalPush * n.z;
		}
	}

	// A box of ±30 around the particle; every touching particle calls the hurt on every frame it
	// touches.
	if ((pg->flags & PFLAG_HURTPLAYER)
	    && TestBoxAgainstPlayer(pos.y + kPlayerTouchRange, pos.y - kPlayerTouchRange, pos.x - kPlayerTouchRange,
	                            pos.x + kPlayerTouchRange, pos.z + kPlayerTouchRange, pos.z - kPlayerTouchRange))
		HurtPlayerFromParticle(pg);

	// Only rising particles on levels with a ceiling are tested. They are clamped 10 below it, and
	// only their horizontal speed changes, with a stronger push of 1000.
	if (gLevelHasCeiling && (pg->flags & PFLAG_CEILING) && vel.y > 0) {
		const float h = TerrainHeightAt(pos.x, pos.z, TERRAIN_LAYER_CEILING) - kFloorClearance;
		if (pos.y > h) {
			const Vector3D& n = gLastTerrainNormal[TERRAIN_LAYER_CEILING];
			pos.y = h;
			vel.x += kCeilingNormalPush * n.x;
			vel.z += kCeilingNormalPush * n.z;
		}
	}
}

}  // namespace

//============================================================================
// Set-up and tear-down
//============================================================================

void InitParticleGroups()
{
	// Records, pools and meshes are built on the first call only and kept until
	// FreeParticleGroups; the render modifiers below are reset on every call.
	if (!gParticleGroupsInitialized) {
		for (ParticleGroupRecord& pg : gParticleGroups) {
			pg = ParticleGroupRecord{};
			pg.pool = Pool_New(PARTICLES_PER_GROUP);
			pg.mesh = NewGroupMesh();
		}
		gParticleGroupPool = Pool_New(PARTICLE_GROUP_POOL);
		gParticleGroupGeneration = 0;
		gParticleGroupsInitialized = true;
	}

	if (!gParticleTexturesLoaded) {
		for (int i = 0; i < NUM_PARTICLE_TEXTURES; i++)
			gParticleTextureNames[i] = QD3D_LoadTextureFile(PARTICLE_FIRST_TEXTURE + i, kParticleTextureFlags);
		gParticleTexturesLoaded = true;
	}

	Render_ResetModifiers(&gParticleRenderMods);
	gParticleRenderMods.statusBits |= kParticleStatusBits;
	gParticleRenderMods.drawOrder = kParticleDrawOrder;
}

void FreeParticleGroups()
{
	// Each half is guarded by its own flag, so a second call, or a call before InitParticleGroups,
	// does nothing.
	if (gParticleGroupsInitialized) {
		for (ParticleGroupRecord& pg : gParticleGroups) {
			TriMesh_Free(pg.mesh);
			pg.mesh = nullptr;
			Pool_Free(pg.pool);
			pg.pool = nullptr;
		}
		Pool_Free(gParticleGroupPool);
		gParticleGroupPool = nullptr;
		gParticleGroupsInitialized = false;
	}

	if (gParticleTexturesLoaded) {
		for (GLuint& name : gParticleTextureNames) {
			Render_DeleteTexture(name);
			name = 0;
		}
		gParticleTexturesLoaded = false;
	}
}

//============================================================================
// Groups and particles
//============================================================================

int32_t NewParticleGroup(uint8_t type, uint8_t flags, float gravityPull, float magnetPull, float particleSize,
	float sizeLoss, float alphaLoss, uint8_t imageIndex)
{
	GAME_ASSERT(gParticleGroupsInitialized);
	GAME_ASSERT(imageIndex < NUM_PARTICLE_TEXTURES);

	const int32_t index = Pool_AllocateIndex(gParticleGroupPool);
	// With no free group the caller gets -1, which AddParticleToGroup asserts against, so callers
	// must check it.
	if (index < 0)
		return -1;

	ParticleGroupRecord* pg = &gParticleGroups[index];
	pg->type = type;
	pg->flags = flags;
	pg->gravityPull = gravityPull;
	pg->magnetPull = magnetPull;
	pg->particleSize = particleSize;
	pg->sizeLoss = sizeLoss;
	pg->alphaLoss = alphaLoss;
	pg->imageIndex = imageIndex;
	pg->generation = gParticleGroupGeneration;
	pg->mesh->textureMode = kTextureModeBlended;
	pg->mesh->glTextureName = gParticleTextureNames[imageIndex];

	// The global generation wraps to 0 after PARTICLE_MAX_GENERATION, so an id stays unique only
	// until that many groups have been made.
	gParticleGroupGeneration = gParticleGroupGeneration >= PARTICLE_MAX_GENERATION ? 0 : gParticleGroupGeneration + 1;

	return index | (pg->generation << 8);
}

// Returns true when no particle was added, either because the group is stale or because it is
// full, and false on success.
bool AddParticleToGroup(int32_t groupID, const Point3D* where, const Vector3D* delta, float scale, float alpha)
{
	GAME_ASSERT(groupID >= 0);

	ParticleGroupRecord* pg = FindGroup(groupID);
	if (!pg)
		return true;

	const int32_t p = Pool_AllocateIndex(pg->pool);
	if (p < 0)
		return true;

	pg->opacity[p] = alpha;
	pg->sizeFactor[p] = scale;
	pg->pos[p] = *where;
	pg->vel[p] = *delta;
	return false;
}

bool IsParticleGroupValid(int32_t groupID)
{
	return FindGroup(groupID) != nullptr;
}

//============================================================================
// Motion
//============================================================================

void MoveParticleGroups()
{
	if (!gParticleGroupsInitialized)
		return;

	const float dt = gFrameStep;
	const bool hasFloor = TerrainIsLoaded();

	int g = Pool_First(gParticleGroupPool);
	while (g >= 0) {
		// The next index is taken before the current one may be released, so releasing never
		// breaks the walk.
		const int nextG = Pool_Next(gParticleGroupPool, g);
		GAME_ASSERT(Pool_IsUsed(gParticleGroupPool, g));
		ParticleGroupRecord* pg = &gParticleGroups[g];

		// A group whose last particle died last frame goes back to the pool now.
		if (Pool_IsEmpty(pg->pool)) {
			Pool_ReleaseIndex(gParticleGroupPool, g);
			g = nextG;
			continue;
		}

		int p = Pool_First(pg->pool);
		while (p >= 0) {
			const int nextP = Pool_Next(pg->pool, p);
			GAME_ASSERT(Pool_IsUsed(pg->pool, p));

			Vector3D& vel = pg->vel[p];
			// Gravity changes the velocity of every type, but only plain and magnet particles move
			// by it; other types keep their place except where collision snaps y.
			vel.y -= pg->gravityPull * dt;

			bool moves = true;
			if (pg->type == PARTICLE_TYPE_MAGNET)
				ApplyMagnetPull(pg, p, dt);
			else if (pg->type != PARTICLE_TYPE_PLAIN)
				moves = false;
			if (moves) {
				Point3D& pos = pg->pos[p];
				pos.x += vel.x * dt;
				pos.y += vel.y * dt;
				pos.z += vel.z * dt;
			}

			if (hasFloor)
				CollideParticle(pg, p);

			// Scale is checked before alpha: a particle that shrinks away keeps its last opacity.
			pg->sizeFactor[p] -= pg->sizeLoss * dt;
			if (pg->sizeFactor[p] <= 0) {
				Pool_ReleaseIndex(pg->pool, p);
			} else {
				pg->opacity[p] -= pg->alphaLoss * dt;
				if (pg->opacity[p] <= 0)
					Pool_ReleaseIndex(pg->pool, p);
			}
			p = nextP;
		}
		g = nextG;
	}
}

//============================================================================
// Drawing
//============================================================================

void DrawParticleGroup()
{
	if (!gParticleGroupsInitialized)
		return;

	// Without a view setup, quads face the origin.
	const Point3D camera = gCurrentViewSetup ? gCurrentViewSetup->cameraFrom : Point3D{0, 0, 0};
	const Vector3D up = {0, 1, 0};

	for (int g = Pool_First(gParticleGroupPool); g >= 0; g = Pool_Next(gParticleGroupPool, g)) {
		GAME_ASSERT(Pool_IsUsed(gParticleGroupPool, g));
		ParticleGroupRecord* pg = &gParticleGroups[g];
		TriMeshData* mesh = pg->mesh;
		Point3D* points = mesh->points;
		float* colors = mesh->vertexColors;

		int n = 0;
		// The bounds start at ±1e9, so the first corner sets both.
		Point3D lo = {1e9f, 1e9f, 1e9f};
		Point3D hi = {-1e9f, -1e9f, -1e9f};

		for (int p = Pool_First(pg->pool); p >= 0; p = Pool_Next(pg->pool, p)) {
			GAME_ASSERT(Pool_IsUsed(pg->pool, p));
			Matrix4x4 m;
			MakeFacingMatrixAt(&m, &up, &pg->pos[p], &camera);
			// The visibility radius is the group's base size, not the particle's.
			if (!IsSphereVisible(&pg->pos[p], pg->particleSize))
				continue;

			// Example: particleSize 20 and sizeFactor 0.5 give corners ±10 along the matrix's
			// first two rows, offset by its translation row.
			const float s = pg->particleSize * pg->sizeFactor[p];
			for (int k = 0; k < 4; k++) {
				const float a = kCornerSigns[k][0] * s, b = kCornerSigns[k][1] * s;
				Point3D& out = points[4 * n + k];
				out.x = a * m.value[0][0] + b * m.value[1][0] + m.value[3][0];
				out.y = a * m.value[0][1] + b * m.value[1][1] + m.value[3][1];
				out.z = a * m.value[0][2] + b * m.value[1][2] + m.value[3][2];
				lo.x = std::min(lo.x, out.x);
				lo.y = std::min(lo.y, out.y);
				lo.z = std::min(lo.z, out.z);
				hi.x = std::max(hi.x, out.x);
				hi.y = std::max(hi.y, out.y);
				hi.z = std::max(hi.z, out.z);
				// Only alpha is rewritten. n counts visible particles only, so quads are packed
				// from slot 0 whatever the particle indices are.
				colors[4 * (4 * n + k) + 3] = pg->opacity[p];
			}
			n++;
		}

		// Counts and bounds cover only the n visible quads. A group with none visible is not
		// submitted, and its mesh keeps the previous frame's values.
		if (n > 0) {
			mesh->numTriangles = 2 * n;
			mesh->numPoints = 4 * n;
			mesh->bounds.min = lo;
			mesh->bounds.max = hi;
			mesh->bounds.isEmpty = 0;
			Render_SubmitMesh(mesh, nullptr, &gParticleRenderMods, nullptr);
		}
	}
}

//============================================================================
// Hits
//============================================================================

bool ParticleHitObject(ObjNode* node, uint16_t flagMask)
{
	if (!gParticleGroupsInitialized || !node)
		return false;

	for (int g = Pool_First(gParticleGroupPool); g >= 0; g = Pool_Next(gParticleGroupPool, g)) {
		GAME_ASSERT(Pool_IsUsed(gParticleGroupPool, g));
		const ParticleGroupRecord* pg = &gParticleGroups[g];
		// A zero mask matches every group; otherwise a group needs at least one flag in common
		// with the mask.
		if (flagMask != 0 && (flagMask & pg->flags) == 0)
			continue;

		for (int p = Pool_First(pg->pool); p >= 0; p = Pool_Next(pg->pool, p)) {
			GAME_ASSERT(Pool_IsUsed(pg->pool, p));
			if (pg->opacity[p] < kHitMinOpacity)
				continue;
			const Point3D& c = pg->pos[p];
			// A box of ±40 around each particle of enough opacity; the first hit ends the search.
			if (TestBoxAgainstObject(c.y + kObjectHitRange, c.y - kObjectHitRange, c.x - kObjectHitRange,
			                         c.x + kObjectHitRange, c.z + kObjectHitRange, c.z - kObjectHitRange, node))
				return true;
		}
	}
	return false;
}
