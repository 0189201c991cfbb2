// Render state and mesh queue.
//
// Invariants:
// - gState holds the last value given to every cached GL switch; a switch is only ever changed through
//   the cache, so the cache and GL agree at all times after Render_SetDefaultState.
// - Between Render_StartFrame and Render_EndFrame gFrameStarted is set; entries 0..gMeshQueueSize-1 of
//   gMeshQueuePtrs point into gMeshQueueEntries, each entry exactly once. Nothing is drawn at submission.
// - Outside a flush no model-view transform is pushed (gState.currentTransform is null).
// - Nothing here allocates per frame: the queue, the pointer array and the colour backup are fixed.

#include "QD3D/Renderer.h"

#include "Persistence/Prefs.h"
#include "QD3D/MeshEffects.h"
#include "QD3D/TextureFiles.h"
#include "QD3D/ThreeDMF.h"
#include "Toolbox/HostFiles.h"
#include "Toolbox/Memory.h"
#include "QD3D/TriMesh.h"
#include "QD3D/View.h"
#include "System/Alerts.h"
#include "System/DebugOverlay.h"
#include "System/StartUp.h"
#include "Objects/ObjectNodes.h"
#include "QD3D/ModelGroups.h"

#include <SDL.h>
#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>
#endif
#include <GL/gl.h>
#include <GL/glext.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

// SetCap and the other setters compare against this cache before calling GL; glSwitchCalls counts
// only the GL calls that were really made.
RenderGLState gState;
int gMeshQueueSize = 0;
RenderStats gRenderStats;
bool gFrameStarted = false;
TriMeshData* gFullscreenQuad = nullptr;
// Scratch RGBA colours, four floats per point, overwritten by PrepareAlphaShading for each blended
// mesh that has vertex colours; a mesh with more than RENDER_MAX_BACKUP_COLORS points trips its
// assert.
float gBackupVertexColors[4 * RENDER_MAX_BACKUP_COLORS];

void* gGLContext = nullptr;

// Entries are filled in submission order and never move during a frame, so their addresses give
// the sort its tie-break.
static MeshQueueEntry gMeshQueueEntries[MESHQUEUE_MAX_SIZE];
// The array that is sorted and walked at flush; FlushDrawOrderGroup overwrites part of it, which
// is harmless because the queue is emptied right after.
static MeshQueueEntry* gMeshQueuePtrs[MESHQUEUE_MAX_SIZE];

// Fallback size, kept until Render_UpdateWindowSize reads a positive drawable size.
static int gRenderWindowWidth = 640;
static int gRenderWindowHeight = 480;

// Used when a submitter passes null mods. Entries keep a pointer to their mods, so any mods passed
// in must stay valid until the flush.
static RenderModifiers gDefaultRenderModifiers = {0, {1, 1, 1, 1}, 1, 0};

static const RenderModifiers kFadeOverlayModifiers = {
	STATUS_BIT_UNLIT | STATUS_BIT_NOZWRITE | STATUS_BIT_FOGFREE, {1, 1, 1, 1}, 1, 4};

//============================================================================
// Modifiers
//============================================================================

void Render_ResetModifiers(RenderModifiers* mods)
{
	*mods = RenderModifiers{0, {1, 1, 1, 1}, 1, 0};
}

//============================================================================
// GL switch cache
//============================================================================

static inline void SetCap(bool& cached, GLenum cap, bool on)
{
	// GL is only touched when the wanted value differs from the cached one; a repeat call costs
	// nothing.
	if (cached != on) {
		cached = on;
		if (on)
			glEnable(cap);
		else
			glDisable(cap);
		gState.glSwitchCalls++;
	}
}

static inline void SetClientArray(bool& cached, GLenum array, bool on)
{
	if (cached != on) {
		cached = on;
		if (on)
			glEnableClientState(array);
		else
			glDisableClientState(array);
		gState.glSwitchCalls++;
	}
}

static inline void SetDepthMask(bool on)
{
	if (gState.depthMask != on) {
		gState.depthMask = on;
		glDepthMask(on ? GL_TRUE : GL_FALSE);
		gState.glSwitchCalls++;
	}
}

static inline void SetColorMask(bool on)
{
	if (gState.colorMask != on) {
		gState.colorMask = on;
		const GLboolean b = on ? GL_TRUE : GL_FALSE;
		glColorMask(b, b, b, b);
		gState.glSwitchCalls++;
	}
}

// Additive uses (src alpha, one), so colour only adds light; otherwise (src alpha, 1 - src alpha)
// is ordinary alpha blending.
static inline void SetBlendAdditive(bool additive)
{
	if (gState.blendFuncIsAdditive != additive) {
		gState.blendFuncIsAdditive = additive;
		glBlendFunc(GL_SRC_ALPHA, additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
		gState.glSwitchCalls++;
	}
}

void Render_UseTexture(GLuint name)
{
	// Texture 0 unbinds; GL is only touched when the name differs from the cached binding.
	if (gState.boundTexture != name) {
		gState.boundTexture = name;
		glBindTexture(GL_TEXTURE_2D, name);
		gState.glSwitchCalls++;
	}
}

//============================================================================
// Context and frame
//============================================================================

bool Render_HasContext()
{
	return gGLContext != nullptr;
}

void Render_UpdateWindowSize()
{
	// A missing window or a zero drawable size keeps the previous size, so Render_Begin2D_Logical
	// never divides by a zero height.
	if (!gMainWindow)
		return;
	int w = 0, h = 0;
	SDL_GL_GetDrawableSize(gMainWindow, &w, &h);
	if (w > 0 && h > 0) {
		gRenderWindowWidth = w;
		gRenderWindowHeight = h;
	}
}

int Render_GetWindowWidth()
{
	return gRenderWindowWidth;
}

int Render_GetWindowHeight()
{
	return gRenderWindowHeight;
}

#if defined(__SANITIZE_ADDRESS__)
// The leak checker runs at exit, after the GL driver's module has been unloaded with the context: whatever
// the driver keeps for the life of the process is then reported from an unknown module and cannot be told
// apart from a leak of ours. Under the sanitizer the driver modules loaded for the context stay mapped,
// so such reports name the driver.
static int PinDriverModule(struct dl_phdr_info* info, size_t, void*)
{
	// RTLD_NOLOAD only returns a handle for a module that is already loaded, and RTLD_NODELETE
	// keeps it mapped after its last close; returning 0 lets dl_iterate_phdr go on to the next
	// module.
	const char* path = info->dlpi_name;
	if (path && std::strstr(path, "_dri.so"))
		dlopen(path, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
	return 0;
}
#endif

void Render_CreateContext()
{
	// Calling it again with a live context does nothing. The attributes below must be set before
	// SDL_GL_CreateContext to take effect.
	if (gGLContext)
		return;
	// Fixed-function drawing needs a compatibility context; 2.0 is all it uses.
	SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
	SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
	SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
	// Without a main window the context stays null and the assert below fails.
	gGLContext = gMainWindow ? SDL_GL_CreateContext(gMainWindow) : nullptr;
	GAME_ASSERT(gGLContext);
#if defined(__SANITIZE_ADDRESS__)
	dl_iterate_phdr(PinDriverModule, nullptr);
#endif
	// The drawable size can differ from the window size on high-DPI displays, so it is read once
	// the context exists.
	Render_UpdateWindowSize();
}

void Render_DeleteContext()
{
	if (gGLContext) {
		SDL_GL_DeleteContext(gGLContext);
		gGLContext = nullptr;
	}
}

// Call once a context is current, before the first frame; until then the cache may disagree with
// GL.
void Render_SetDefaultState(float clearR, float clearG, float clearB)
{
	// Every cached switch is set unconditionally here so that cache and GL agree from now on.
	gState.vertexArray = true;
	glEnableClientState(GL_VERTEX_ARRAY);
	gState.normalArray = false;
	glDisableClientState(GL_NORMAL_ARRAY);
	gState.colorArray = false;
	glDisableClientState(GL_COLOR_ARRAY);
	gState.texCoordArray = false;
	glDisableClientState(GL_TEXTURE_COORD_ARRAY);

	gState.normalize = true;
	glEnable(GL_NORMALIZE);
	gState.cullFace = true;
	glEnable(GL_CULL_FACE);
	gState.alphaTest = true;
	glEnable(GL_ALPHA_TEST);
	gState.depthTest = true;
	glEnable(GL_DEPTH_TEST);
	gState.colorMaterial = true;
	glEnable(GL_COLOR_MATERIAL);
	gState.texture2D = false;
	glDisable(GL_TEXTURE_2D);
	gState.blend = false;
	glDisable(GL_BLEND);
	gState.lighting = true;
	glEnable(GL_LIGHTING);
	gState.fog = false;
	glDisable(GL_FOG);

	gState.blendFuncIsAdditive = false;
	glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
	gState.depthMask = true;
	glDepthMask(GL_TRUE);
	gState.colorMask = true;
	glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
	glColor4f(1, 1, 1, 1);
	gState.boundTexture = 0;
	glBindTexture(GL_TEXTURE_2D, 0);
	gState.fogWanted = false;
	gState.currentTransform = nullptr;

	glClearColor(clearR, clearG, clearB, 1.0f);
	// With alpha testing on, only texels whose alpha is above about one half are drawn; the rest
	// are cut away.
	glAlphaFunc(GL_GREATER, 0.4999f);
	glFrontFace(GL_CCW);
	glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
	glCullFace(GL_BACK);
	glDepthFunc(GL_LESS);

	// Entries queued before this point are dropped without being drawn.
	gMeshQueueSize = 0;
	std::fill(std::begin(gMeshQueuePtrs), std::end(gMeshQueuePtrs), nullptr);

	// Created once, in the 640x480 logical space that Render_Begin2D_Logical sets up.
	if (!gFullscreenQuad)
		gFullscreenQuad = NewQuadMesh(0, 0, 640, 480, 0, 0, 1, 1);

	glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void Render_StartFrame()
{
	// A failure to make the context current is fatal, since every later GL call would go to the
	// wrong context or to none.
	if (SDL_GL_MakeCurrent(gMainWindow, gGLContext) != 0)
		ShowFatalAlert("Assertion failed! %s:%d: %s", __func__, __LINE__, SDL_GetError());

	Render_UpdateWindowSize();

	gMeshQueueSize = 0;
	gRenderStats = RenderStats{};

	// glClear obeys the depth write mask; if the last frame ended with depth writes off, the depth
	// buffer would not be cleared.
	SetDepthMask(true);
	glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

	// Both asserts catch a frame that was started twice or never ended.
	GAME_ASSERT_MESSAGE(gState.currentTransform == nullptr, "gState.currentTransform == NULL");
	GAME_ASSERT(!gFrameStarted);
	gFrameStarted = true;
}

void Render_EndFrame()
{
	// Render_FlushQueue also asserts gFrameStarted, so the flag is cleared only after the flush.
	GAME_ASSERT(gFrameStarted);
	Render_FlushQueue();
	gFrameStarted = false;
}

//============================================================================
// Submission
//============================================================================

float Render_DepthKey(const Point3D* p)
{
	// The key is the clip-space z of p with W[3][2] left out; that term is the same for every
	// point, so the order is unchanged. Example: W[0][2] = W[1][2] = 0, W[2][2] = -1 and p.z = -10
	// give 10. No perspective divide is done.
	const auto& W = gViewProjectionMatrix.value;
	const float key = p->x * W[0][2] + p->y * W[1][2] + p->z * W[2][2];
	// A NaN key would break the sort's ordering; such a mesh goes to the far end instead.
	return std::isnan(key) ? 3.0e38f : key;
}

bool Render_IsTransparent(const TriMeshData* mesh, const RenderModifiers* mods)
{
	// The 0.999 thresholds count nearly opaque colours as opaque: a diffuse alpha of 0.9995 stays
	// in the opaque pass.
	return mesh->textureMode == kTextureModeBlended
	    || mesh->diffuseColor[3] < 0.999f
	    || mods->diffuseColor[3] < 0.999f
	    || mods->autoFadeFactor < 0.999f
	    || (mods->statusBits & STATUS_BIT_ADDITIVE);
}

static Point3D BoundsCenter(const TriMeshData* mesh)
{
	// Midpoint of mesh->bounds as stored; no transform is applied.
	return Point3D{0.5f * (mesh->bounds.min.x + mesh->bounds.max.x),
	               0.5f * (mesh->bounds.min.y + mesh->bounds.max.y),
	               0.5f * (mesh->bounds.min.z + mesh->bounds.max.z)};
}

// No capacity check here; both callers assert room first. Transparency is fixed now, while colour
// and fade are read from mods again at flush.
static MeshQueueEntry* AppendEntry(const TriMeshData* mesh, const Matrix4x4* transform, const RenderModifiers* mods,
                                   float depth)
{
	MeshQueueEntry* entry = &gMeshQueueEntries[gMeshQueueSize];
	gMeshQueuePtrs[gMeshQueueSize] = entry;
	gMeshQueueSize++;

	entry->mesh = mesh;
	entry->transform = transform;
	entry->mods = mods;
	entry->depth = depth;
	entry->isTransparent = Render_IsTransparent(mesh, mods);

	gRenderStats.meshesQueued++;
	gRenderStats.trianglesQueued += mesh->numTriangles;
	return entry;
}

void Render_SubmitMesh(const TriMeshData* mesh, const Matrix4x4* transform, const RenderModifiers* mods,
                       const Point3D* sortCenter)
{
	GAME_ASSERT(gFrameStarted);
	GAME_ASSERT(gMeshQueueSize < MESHQUEUE_MAX_SIZE);
	GAME_ASSERT(mesh);

	if (!mods)
		mods = &gDefaultRenderModifiers;

	// Example: bounds from (0,0,0) to (2,4,6) give the sort center (1,2,3).
	const Point3D center = sortCenter ? *sortCenter : BoundsCenter(mesh);
	MeshQueueEntry* entry = AppendEntry(mesh, transform, mods, Render_DepthKey(&center));

	GAME_ASSERT(!(entry->mods->statusBits & STATUS_BIT_HIDDEN));
}

void Render_SubmitMeshList(int numMeshes, TriMeshData* const* meshes, const Matrix4x4* transform,
                           const RenderModifiers* mods, const Point3D* sortCenter)
{
	GAME_ASSERT(gFrameStarted);

	// Nothing is queued for an empty or negative count.
	if (numMeshes <= 0) {
		std::printf("not drawing this!\n");
		return;
	}

	GAME_ASSERT(gMeshQueueSize + numMeshes <= MESHQUEUE_MAX_SIZE);

	if (!mods)
		mods = &gDefaultRenderModifiers;

	// All meshes of the list share one depth key, the mean of their box centers, so they sort as
	// one group. Example: centers (0,0,0) and (2,4,6) give (1,2,3).
	Point3D center;
	if (sortCenter) {
		center = *sortCenter;
	} else {
		center = Point3D{0, 0, 0};
		for (int i = 0; i < numMeshes; i++) {
			const Point3D c = BoundsCenter(meshes[i]);
			center.x += c.x;
			center.y += c.y;
			center.z += c.z;
		}
		const float inv = 1.0f / numMeshes;
		center.x *= inv;
		center.y *= inv;
		center.z *= inv;
	}
	const float depth = Render_DepthKey(&center);

	for (int i = 0; i < numMeshes; i++) {
		GAME_ASSERT(meshes[i]);
		MeshQueueEntry* entry = AppendEntry(meshes[i], transform, mods, depth);
		GAME_ASSERT(!(entry->mods->statusBits & STATUS_BIT_HIDDEN));
	}
}

//============================================================================
// Sort
//============================================================================

bool Render_EntryDrawsBefore(const MeshQueueEntry* a, const MeshQueueEntry* b)
{
	// Draw order ranks first, then opaque before transparent, then depth in the direction each
	// pass needs.
	if (a->mods->drawOrder != b->mods->drawOrder)
		return a->mods->drawOrder < b->mods->drawOrder;
	if (a->isTransparent != b->isTransparent)
		return !a->isTransparent;
	if (a->isTransparent)
		return a->depth > b->depth;   // far to near
	return a->depth < b->depth;       // near to far
}

void Render_SortQueue()
{
	// The pointer array is sorted, not the entries: entries never move during a frame. Equal entries
	// keep their submission order (entries are stored in submission order, so their addresses break
	// ties), which keeps the picture steady from frame to frame without a sort that needs memory.
	std::sort(gMeshQueuePtrs, gMeshQueuePtrs + gMeshQueueSize, [](const MeshQueueEntry* a, const MeshQueueEntry* b) {
		// Equal under Render_EntryDrawsBefore means neither entry comes first; the address then
		// decides, so the comparator stays a strict weak order.
		if (Render_EntryDrawsBefore(a, b))
			return true;
		if (Render_EntryDrawsBefore(b, a))
			return false;
		return a < b;
	});
}

// The index follows the sorted order only after Render_SortQueue has run.
const MeshQueueEntry* Render_GetQueuedEntry(int i)
{
	GAME_ASSERT(i >= 0 && i < gMeshQueueSize);
	return gMeshQueuePtrs[i];
}

void Render_ClearQueue()
{
	// The entries are dropped without drawing, and the pushed transform state is left alone.
	gMeshQueueSize = 0;
}

//============================================================================
// Drawing
//============================================================================

static inline int TextureModePart(const TriMeshData* mesh)
{
	// Strips the flag bits, such as kTextureModeFlagUnlit, leaving only the texture kind.
	return mesh->textureMode & kTextureModeMask;
}

static inline bool TexturesDisabledByDebugMode()
{
	// When gDebugMode equals 5, both passes draw untextured.
	return gDebugMode == 5;
}

// Writes depth only: colour writes are off, so lighting, fog and colour arrays are switched off.
// Must not be called for an entry with STATUS_BIT_NOZWRITE.
static void BeginDepthPass(const MeshQueueEntry* entry)
{
	const TriMeshData* mesh = entry->mesh;
	GAME_ASSERT(!(entry->mods->statusBits & STATUS_BIT_NOZWRITE));

	SetColorMask(false);
	SetDepthMask(true);
	glColor4f(1, 1, 1, 1);
	SetClientArray(gState.colorArray, GL_COLOR_ARRAY, false);
	SetClientArray(gState.normalArray, GL_NORMAL_ARRAY, false);
	SetCap(gState.depthTest, GL_DEPTH_TEST, true);
	SetCap(gState.lighting, GL_LIGHTING, false);
	SetCap(gState.fog, GL_FOG, false);

	if (TextureModePart(mesh) != kTextureModeNone && !TexturesDisabledByDebugMode()) {
		GAME_ASSERT(mesh->vertexUVs);
		// Cut-out texels must not write depth either.
		SetCap(gState.alphaTest, GL_ALPHA_TEST, true);
		SetCap(gState.texture2D, GL_TEXTURE_2D, true);
		SetClientArray(gState.texCoordArray, GL_TEXTURE_COORD_ARRAY, true);
		glTexCoordPointer(2, GL_FLOAT, 0, mesh->vertexUVs);
		Render_UseTexture(mesh->glTextureName);
	} else {
		SetCap(gState.alphaTest, GL_ALPHA_TEST, false);
		SetCap(gState.texture2D, GL_TEXTURE_2D, false);
		SetClientArray(gState.texCoordArray, GL_TEXTURE_COORD_ARRAY, false);
	}
}

// Turns colour writes on and sets lighting, fog, texture and normal state; the depth mask, alpha
// test, blending and colours are left to the caller.
static void BeginShadingPass(const MeshQueueEntry* entry)
{
	const TriMeshData* mesh = entry->mesh;
	const uint32_t bits = entry->mods->statusBits;

	SetColorMask(true);

	const float* envMapUVs = nullptr;
	// Environment-mapped UVs replace the mesh's own UVs in the texture coordinate pointer below.
	if (bits & STATUS_BIT_ENVMAP)
		envMapUVs = EnvironmentMapTriMesh(mesh, entry->transform);

	const bool unlit = (bits & STATUS_BIT_UNLIT) || (mesh->textureMode & kTextureModeFlagUnlit);
	SetCap(gState.lighting, GL_LIGHTING, !unlit);
	// Fog is used only after Render_FogOn has set fogWanted, and never for STATUS_BIT_FOGFREE
	// entries.
	SetCap(gState.fog, GL_FOG, gState.fogWanted && !(bits & STATUS_BIT_FOGFREE));

	if (TextureModePart(mesh) != kTextureModeNone && !TexturesDisabledByDebugMode()) {
		SetCap(gState.texture2D, GL_TEXTURE_2D, true);
		SetClientArray(gState.texCoordArray, GL_TEXTURE_COORD_ARRAY, true);
		Render_UseTexture(mesh->glTextureName);
		const float* uvs = envMapUVs ? envMapUVs : mesh->vertexUVs;
		GAME_ASSERT(uvs);
		glTexCoordPointer(2, GL_FLOAT, 0, uvs);
	} else {
		SetCap(gState.texture2D, GL_TEXTURE_2D, false);
		SetClientArray(gState.texCoordArray, GL_TEXTURE_COORD_ARRAY, false);
	}

	// Normals are supplied only when the status bits ask for lighting; the texture mode's unlit
	// flag does not affect this test.
	if (mesh->hasVertexNormals && mesh->vertexNormals && !(bits & STATUS_BIT_UNLIT)) {
		SetClientArray(gState.normalArray, GL_NORMAL_ARRAY, true);
		glNormalPointer(GL_FLOAT, 0, mesh->vertexNormals);
	} else {
		SetClientArray(gState.normalArray, GL_NORMAL_ARRAY, false);
	}
}

static void DrawEntry(const MeshQueueEntry* entry)
{
	const TriMeshData* mesh = entry->mesh;
	const uint32_t bits = entry->mods->statusBits;

	// STATUS_BIT_DOUBLESIDED turns culling off. The two-pass mode keeps culling on and draws back
	// faces first (culling fronts), then front faces.
	SetCap(gState.cullFace, GL_CULL_FACE, !(bits & STATUS_BIT_DOUBLESIDED));
	const bool twoPass = bits & STATUS_BIT_DOUBLESIDED_2PASS;
	if (twoPass)
		glCullFace(GL_FRONT);

	glVertexPointer(3, GL_FLOAT, 0, mesh->points);

	// Transforms are compared by pointer, so consecutive entries sharing one matrix push it once.
	// A null transform draws with the model-view as it stood before the flush.
	if (entry->transform != gState.currentTransform) {
		if (gState.currentTransform)
			glPopMatrix();
		if (entry->transform) {
			glPushMatrix();
			// A row-major matrix for row vectors has the same memory layout as GL's column-major
			// matrix for column vectors, so no transpose is needed.
			glMultMatrixf(&entry->transform->value[0][0]);
		}
		gState.currentTransform = entry->transform;
	}

	if (mesh->numTriangles > 0) {
		glDrawElements(GL_TRIANGLES, 3 * mesh->numTriangles, GL_UNSIGNED_INT, mesh->triangles);
		gRenderStats.drawCalls++;
		if (twoPass) {
			glCullFace(GL_BACK);
			glDrawElements(GL_TRIANGLES, 3 * mesh->numTriangles, GL_UNSIGNED_INT, mesh->triangles);
			gRenderStats.drawCalls++;
		}
	} else if (twoPass) {
		glCullFace(GL_BACK);
	}
}

static const float* PrepareAlphaShading(const TriMeshData* mesh, float autoFadeFactor)
{
	GAME_ASSERT(4 * mesh->numPoints <= (int)(sizeof(gBackupVertexColors) / sizeof(gBackupVertexColors[0])));
	const float* src = mesh->vertexColors;
	for (int i = 0; i < mesh->numPoints; i++) {
		gBackupVertexColors[4 * i + 0] = src[4 * i + 0];
		gBackupVertexColors[4 * i + 1] = src[4 * i + 1];
		gBackupVertexColors[4 * i + 2] = src[4 * i + 2];
		gBackupVertexColors[4 * i + 3] = src[4 * i + 3] * autoFadeFactor;
	}
	return gBackupVertexColors;
}

// Draws the sorted entries [begin, end), which share one draw order: the opaque ones (with the depth
// pre-pass of each transparent one at its sorted place), then the transparent ones blended.
static void FlushDrawOrderGroup(int begin, int end)
{
	// The previous group may have ended with blending on and GL_LEQUAL, so the opaque phase resets
	// both.
	glDepthFunc(GL_LESS);
	SetCap(gState.blend, GL_BLEND, false);

	// Transparent entries are moved, in order, to the front of the group's part of the pointer array.
	int numDeferredColorMeshes = 0;
	for (int i = begin; i < end; i++) {
		MeshQueueEntry* entry = gMeshQueuePtrs[i];
		const TriMeshData* mesh = entry->mesh;
		const RenderModifiers* mods = entry->mods;

		if (entry->isTransparent) {
			// The write index never passes the read index, so no unread pointer is overwritten.
			// Example: [O, T1, O, T2] leaves T1, T2 in the first two slots.
			GAME_ASSERT(numDeferredColorMeshes <= i - begin);
			gMeshQueuePtrs[begin + numDeferredColorMeshes++] = entry;
			// The depth pre-pass runs at the entry's sorted place among the opaque meshes, so
			// later opaque meshes are depth-tested against it.
			if (!(mods->statusBits & STATUS_BIT_NOZWRITE)) {
				BeginDepthPass(entry);
				DrawEntry(entry);
			}
			continue;
		}

		BeginShadingPass(entry);
		// Opaque entries with STATUS_BIT_NOZWRITE are drawn without adding to the depth buffer.
		SetDepthMask(!(mods->statusBits & STATUS_BIT_NOZWRITE));
		// Only cut-out textures need the alpha test in the opaque phase.
		SetCap(gState.alphaTest, GL_ALPHA_TEST, TextureModePart(mesh) == kTextureModeCutout);
		if (mesh->hasVertexColors && mesh->vertexColors) {
			SetClientArray(gState.colorArray, GL_COLOR_ARRAY, true);
			glColorPointer(4, GL_FLOAT, 0, mesh->vertexColors);
		} else {
			SetClientArray(gState.colorArray, GL_COLOR_ARRAY, false);
			// Alpha is forced to 1 here, since this phase does not blend.
			glColor4f(mods->diffuseColor[0] * mesh->diffuseColor[0], mods->diffuseColor[1] * mesh->diffuseColor[1],
			          mods->diffuseColor[2] * mesh->diffuseColor[2], 1.0f);
		}
		DrawEntry(entry);
	}

	gRenderStats.meshesDrawnTransparent += numDeferredColorMeshes;
	if (numDeferredColorMeshes == 0)
		return;

	// With depth writes off, blended meshes do not hide one another. GL_LEQUAL lets each colour
	// pass land on the depth that its own pre-pass wrote.
	SetCap(gState.blend, GL_BLEND, true);
	SetCap(gState.alphaTest, GL_ALPHA_TEST, false);
	SetDepthMask(false);
	glDepthFunc(GL_LEQUAL);

	for (int i = begin; i < begin + numDeferredColorMeshes; i++) {
		const MeshQueueEntry* entry = gMeshQueuePtrs[i];
		const TriMeshData* mesh = entry->mesh;
		const RenderModifiers* mods = entry->mods;

		BeginShadingPass(entry);
		// Chosen per entry, so additive and ordinary blended meshes can alternate within one
		// group.
		SetBlendAdditive(mods->statusBits & STATUS_BIT_ADDITIVE);
		if (mesh->hasVertexColors && mesh->vertexColors) {
			SetClientArray(gState.colorArray, GL_COLOR_ARRAY, true);
			glColorPointer(4, GL_FLOAT, 0, PrepareAlphaShading(mesh, mods->autoFadeFactor));
		} else {
			SetClientArray(gState.colorArray, GL_COLOR_ARRAY, false);
			// Example: mods alpha 0.5, mesh alpha 0.8 and fade 1 give a final alpha of 0.4.
			glColor4f(mods->diffuseColor[0] * mesh->diffuseColor[0], mods->diffuseColor[1] * mesh->diffuseColor[1],
			          mods->diffuseColor[2] * mesh->diffuseColor[2],
			          mods->diffuseColor[3] * mesh->diffuseColor[3] * mods->autoFadeFactor);
		}
		DrawEntry(entry);
	}
}

void Render_FlushQueue()
{
	GAME_ASSERT(gFrameStarted);
	if (gMeshQueueSize == 0)
		return;

	Render_SortQueue();

	// Each draw order is drawn whole (opaque, then transparent) before the next one starts, so that a
	// later draw order really lies on top of everything before it, transparent meshes included.
	int begin = 0;
	// The sort puts equal draw orders next to each other, so each group is one contiguous run.
	// Example: draw orders [0, 0, 4] give the runs [0,2) and [2,3).
	while (begin < gMeshQueueSize) {
		const int32_t order = gMeshQueuePtrs[begin]->mods->drawOrder;
		int end = begin + 1;
		while (end < gMeshQueueSize && gMeshQueuePtrs[end]->mods->drawOrder == order)
			end++;
		FlushDrawOrderGroup(begin, end);
		begin = end;
	}

	gMeshQueueSize = 0;
	// Pops the last pushed transform, restoring the rule that no transform stays pushed outside a
	// flush.
	if (gState.currentTransform) {
		glPopMatrix();
		gState.currentTransform = nullptr;
	}
}

//============================================================================
// Textures
//============================================================================

bool Render_CanIgnoreTextureAlpha()
{
	GAME_ASSERT(gGLContext);
	// The swizzle these extensions provide is what kRenderTextureFlagIgnoreAlpha relies on in
	// SetTextureParameters.
	return SDL_GL_ExtensionSupported("GL_ARB_texture_swizzle") || SDL_GL_ExtensionSupported("GL_EXT_texture_swizzle");
}

static void SetTextureParameters(uint32_t flags)
{
	// The min filter is always set to a mipmap-free value; GL's default min filter needs mipmaps,
	// and a single-level texture would otherwise be incomplete.
	const GLint filter = gPrefs.lowDetail ? GL_NEAREST : GL_LINEAR;
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
	// Without a clamp flag the wrap mode stays at GL's default, repeat.
	if (flags & kRenderTextureFlagClampS)
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
	if (flags & kRenderTextureFlagClampT)
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
	if (flags & kRenderTextureFlagIgnoreAlpha)
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
}

GLuint Render_LoadTexture(GLint internalFormat, int width, int height, GLenum sourceFormat, GLenum sourceType,
                          const void* pixels, uint32_t flags)
{
	GAME_ASSERT(gGLContext);

	GLuint name = 0;
	glGenTextures(1, &name);
	// Binding through the cache keeps gState.boundTexture correct; the new texture stays bound
	// afterwards.
	Render_UseTexture(name);
	SetTextureParameters(flags);
	glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, sourceFormat, sourceType, pixels);
	return name;
}

void Render_ReplaceTexturePart(GLuint texture, int x, int y, int width, int height, GLenum sourceFormat,
                               GLenum sourceType, const void* pixels, int rowLength)
{
	Render_UseTexture(texture);

	GLint oldRowLength = 0;
	// A positive rowLength is the full row width of the source image, so a sub-rectangle of a
	// larger image can be sent. Example: rowLength 256 with width 64 skips 256 pixels per source
	// row. The old value is restored afterwards.
	if (rowLength > 0) {
		glGetIntegerv(GL_UNPACK_ROW_LENGTH, &oldRowLength);
		glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
	}
	glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, sourceFormat, sourceType, pixels);
	if (rowLength > 0)
		glPixelStorei(GL_UNPACK_ROW_LENGTH, oldRowLength);
}

void Render_DeleteTexture(GLuint name)
{
	// Name 0 is GL's default texture and is never deleted.
	if (name == 0)
		return;
	if (gState.boundTexture == name)
		gState.boundTexture = 0;   // GL rebinds 0 when a bound texture is deleted
	glDeleteTextures(1, &name);
}

namespace {
struct PixelTypeFormat
{
	GLint internalFormat;
	GLenum sourceFormat;
	GLenum sourceType;
	int32_t textureMode;
};

// Indexed by kQ3PixelType; a zero internal format marks a type that cannot be uploaded.
const PixelTypeFormat kPixelTypeFormats[] = {
	/* 0 RGB32     */ {GL_RGB, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, kTextureModeOpaque},
	/* 1 ARGB32    */ {GL_RGBA, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, kTextureModeBlended},
	/* 2 RGB16     */ {GL_RGB, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, kTextureModeOpaque},
	/* 3 ARGB16    */ {GL_RGBA, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, kTextureModeCutout},
	/* 4 RGB16_565 */ {0, 0, 0, 0},
	/* 5 RGB24     */ {GL_RGB, GL_BGR, GL_UNSIGNED_BYTE, kTextureModeOpaque},
};
}  // namespace

void Render_Load3DMFTextures(Q3MetaFile* metaFile, GLuint* outTextureNames, bool clampAll)
{
	for (int i = 0; i < metaFile->numTextures; i++) {
		const MetaTexture* textureShader = &metaFile->textures[i];
		outTextureNames[i] = 0;
		GAME_ASSERT(textureShader->pixmap);
		const Pixmap* pixmap = textureShader->pixmap;

		const uint32_t type = pixmap->pixelType;
		// Out-of-range types and types marked with a zero internal format are skipped: their name
		// stays 0 and their meshes keep their texture mode.
		if (type >= std::size(kPixelTypeFormats) || kPixelTypeFormats[type].internalFormat == 0) {
			ShowAlert("3DMF texture: Unsupported kQ3PixelType");
			continue;
		}
		const PixelTypeFormat& f = kPixelTypeFormats[type];

		uint32_t flags = 0;
		// clampAll clamps both directions, whatever wrap mode the file gives.
		if (textureShader->wrapModeU == kQ3ShaderUVBoundaryClamp || clampAll)
			flags |= kRenderTextureFlagClampS;
		if (textureShader->wrapModeV == kQ3ShaderUVBoundaryClamp || clampAll)
			flags |= kRenderTextureFlagClampT;

		const GLuint name = Render_LoadTexture(f.internalFormat, (int)pixmap->width, (int)pixmap->height,
		                                       f.sourceFormat, f.sourceType, pixmap->image, flags);
		outTextureNames[i] = name;

		// Every mesh of the file is checked against each texture index; outTextureNames must have
		// numTextures slots.
		for (int m = 0; m < metaFile->numMeshes; m++) {
			TriMeshData* mesh = metaFile->meshes[m];
			if (mesh->textureIndex == i) {
				mesh->glTextureName = name;
				mesh->textureMode = f.textureMode;
			}
		}
	}
}

//============================================================================
// 2D projections
//============================================================================

static void PushOrtho(double left, double right, double bottom, double top)
{
	// Pushes both matrices and leaves GL_MODELVIEW current; each call must be paired with
	// Render_End2D.
	glMatrixMode(GL_PROJECTION);
	glPushMatrix();
	glLoadIdentity();
	glOrtho(left, right, bottom, top, 0, 1000);
	glMatrixMode(GL_MODELVIEW);
	glPushMatrix();
	glLoadIdentity();
}

// With force4x3 the viewport is the largest centred 4:3 rectangle. Example: 1920x1080 has ratio
// 1.78 ≥ 1.33, so w = 1440, h = 1080, x = 240. The viewport is not restored by Render_End2D.
void Render_Begin2D_Logical()
{
	const int W = gRenderWindowWidth, H = gRenderWindowHeight;
	if (gPrefs.force4x3) {
		float w, h;
		if ((float)W / (float)H >= 4.0f / 3.0f) {
			w = H * 4.0f / 3.0f;
			h = (float)H;
		} else {
			w = (float)W;
			h = W / (4.0f / 3.0f);
		}
		glViewport((int)((W - w) / 2), (int)((H - h) / 2), (int)std::ceil(w), (int)std::ceil(h));
	} else {
		glViewport(0, 0, W, H);
	}
	// Passing bottom 480 and top 0 makes y grow downward, so logical (0,0) is the top-left corner.
	PushOrtho(0, 640, 480, 0);
}

void Render_Begin2D_Pixels()
{
	PushOrtho(0, gRenderWindowWidth, gRenderWindowHeight, 0);
}

void Render_Begin2D_Unit(float aspect)
{
	// x runs from -aspect to aspect and y from -1 at the bottom to 1 at the top.
	PushOrtho(-aspect, aspect, -1, 1);
}

void Render_End2D()
{
	// Pops in the order PushOrtho pushed and leaves GL_MODELVIEW current.
	glMatrixMode(GL_PROJECTION);
	glPopMatrix();
	glMatrixMode(GL_MODELVIEW);
	glPopMatrix();
}

//============================================================================
// Fog and plain state
//============================================================================

void Render_FogOn(float yon, float startFraction, float endFraction, const float color[4])
{
	// Distances are fractions of yon: yon 1000 with 0.5 and 1 fogs from 500 to 1000. Fog itself is
	// switched on per entry in BeginShadingPass.
	glHint(GL_FOG_HINT, GL_NICEST);
	glFogi(GL_FOG_MODE, GL_LINEAR);
	glFogf(GL_FOG_START, startFraction * yon);
	glFogf(GL_FOG_END, endFraction * yon);
	glFogfv(GL_FOG_COLOR, color);
	gState.fogWanted = true;
}

void Render_PlainState()
{
	// Prepares the cache for untextured, unlit immediate drawing such as Render_DrawLine; depth
	// test and culling are left unchanged.
	SetCap(gState.blend, GL_BLEND, false);
	SetCap(gState.alphaTest, GL_ALPHA_TEST, false);
	SetCap(gState.lighting, GL_LIGHTING, false);
	SetCap(gState.texture2D, GL_TEXTURE_2D, false);
	SetClientArray(gState.normalArray, GL_NORMAL_ARRAY, false);
	SetClientArray(gState.colorArray, GL_COLOR_ARRAY, false);
	glColor4f(1, 1, 1, 1);
}

void Render_DrawLine(const Point3D* a, const Point3D* b)
{
	glBegin(GL_LINES);
	glVertex3f(a->x, a->y, a->z);
	glVertex3f(b->x, b->y, b->z);
	glEnd();
}

//============================================================================
// Fade overlay
//============================================================================

void Render_DrawFadeOverlay(float brightness)
{
	GAME_ASSERT(gFullscreenQuad);
	// The shared quad is changed in place and the queue keeps only its pointer, so its colour is
	// read at flush. Example: brightness 0.25 gives black at alpha 0.75; any alpha below 0.999
	// puts it in the blended pass.
	gFullscreenQuad->textureMode = kTextureModeNone;
	gFullscreenQuad->diffuseColor[0] = 0;
	gFullscreenQuad->diffuseColor[1] = 0;
	gFullscreenQuad->diffuseColor[2] = 0;
	gFullscreenQuad->diffuseColor[3] = 1.0f - brightness;
	static const Point3D kOrigin = {0, 0, 0};
	Render_SubmitMesh(gFullscreenQuad, nullptr, &kFadeOverlayModifiers, &kOrigin);
}

void Render_FreeFadeOverlay()
{
	if (gFullscreenQuad) {
		TriMesh_Free(gFullscreenQuad);
		gFullscreenQuad = nullptr;
	}
}

//============================================================================
// Quads
//============================================================================

static void SetBoundsFromPoints(TriMeshData* mesh)
{
	Q3BoundingBox_SetFromPoints3D(&mesh->bounds, mesh->points, mesh->numPoints, sizeof(Point3D));
}

TriMeshData* NewQuadMesh(float left, float top, float right, float bottom, float uMin, float vMin, float uMax,
                         float vMax)
{
	// Two triangles and four points, with room for UVs.
	TriMeshData* mesh = TriMesh_New(2, 4, kMeshHasUVs);
	mesh->textureMode = kTextureModeNone;

	static const uint32_t kTris[6] = {0, 1, 2, 0, 2, 3};
	std::copy(std::begin(kTris), std::end(kTris), mesh->triangles);

	// Points go left-bottom, right-bottom, right-top, left-top. The triangles are
	// counter-clockwise, matching GL_CCW, whenever bottom shows below top, as with the fullscreen
	// quad under Render_Begin2D_Logical.
	mesh->points[0] = Point3D{left, bottom, 0};
	mesh->points[1] = Point3D{right, bottom, 0};
	mesh->points[2] = Point3D{right, top, 0};
	mesh->points[3] = Point3D{left, top, 0};

	// Bottom points get vMax and top points vMin, so the image shows upright when bottom is drawn
	// below top.
	const float uvs[8] = {uMin, vMax, uMax, vMax, uMax, vMin, uMin, vMin};
	std::copy(std::begin(uvs), std::end(uvs), mesh->vertexUVs);

	SetBoundsFromPoints(mesh);
	return mesh;
}

TriMeshData* NewCenteredQuads(int numQuads, float width, float height)
{
	GAME_ASSERT(numQuads > 0);
	// All quads are identical, centred on the origin in the z = 0 plane; each keeps its own four
	// points so they can be moved apart later.
	TriMeshData* mesh = TriMesh_New(2 * numQuads, 4 * numQuads, kMeshHasUVs);
	mesh->textureMode = kTextureModeNone;

	const float hw = width * 0.5f, hh = height * 0.5f;
	static const float kUVs[8] = {0, 1, 1, 1, 1, 0, 0, 0};
	for (int q = 0; q < numQuads; q++) {
		const uint32_t p = 4 * q;
		mesh->points[p + 0] = Point3D{-hw, -hh, 0};
		mesh->points[p + 1] = Point3D{hw, -hh, 0};
		mesh->points[p + 2] = Point3D{hw, hh, 0};
		mesh->points[p + 3] = Point3D{-hw, hh, 0};
		std::copy(std::begin(kUVs), std::end(kUVs), mesh->vertexUVs + 2 * p);
		// Example: quad 2 uses points 8 to 11, UVs from float 16 and triangle indices 12 to 17,
		// namely {8, 9, 10, 8, 10, 11}.
		uint32_t* t = mesh->triangles + 6 * q;
		t[0] = p;
		t[1] = p + 1;
		t[2] = p + 2;
		t[3] = p;
		t[4] = p + 2;
		t[5] = p + 3;
	}
	SetBoundsFromPoints(mesh);
	return mesh;
}
