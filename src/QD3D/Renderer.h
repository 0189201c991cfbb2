// Render state and mesh queue: the GL context, the cache of GL switches, the per-frame mesh queue with
// its sort and two-pass flush, texture upload, 2D projections, fog and the fade overlay.
//
// Nothing is drawn when a mesh is submitted: the queue keeps pointers to the mesh, its transform and
// its modifiers, which must therefore stay alive until the queue is flushed (the end of the frame, or
// the flush between the 3D and 2D phases of a scene).

#pragma once

#include "Objects/StatusBits.h"
#include "QD3D/QD3DMath.h"
#include "QD3D/TriMesh.h"

#include <GL/gl.h>
#include <cstdint>

struct Q3MetaFile;

//============================================================================
// Per-draw modifiers
//============================================================================

struct RenderModifiers
{
	uint32_t statusBits;      // STATUS_BIT_* (same values as ObjNode::StatusBits)
	float diffuseColor[4];    // r, g, b, a; multiplied with the mesh's own colour
	float autoFadeFactor;     // extra opacity factor, 1 = none
	int32_t drawOrder;        // primary sort key; lower draws first
};

void Render_ResetModifiers(RenderModifiers* mods);

// Mesh texture-mode bits the renderer reads: the low 16 bits are the mode; this flag turns lighting off
// for the mesh alone.
constexpr int32_t kTextureModeFlagUnlit = 0x10000;
constexpr int32_t kTextureModeMask = 0xFFFF;

// Render_LoadTexture flags.
constexpr uint32_t kRenderTextureFlagClampS = 0x01;
constexpr uint32_t kRenderTextureFlagClampT = 0x02;
// The source's alpha bits are not alpha: the texture reads as opaque whatever they hold. Only with
// Render_CanIgnoreTextureAlpha(); without it, load such a texture with an internal format that has no alpha.
constexpr uint32_t kRenderTextureFlagIgnoreAlpha = 0x04;

// Whether the context can read a texture's alpha as one (texture swizzling): a texture whose pixels carry an
// unused alpha bit can then be stored exactly as it is given, with no conversion on upload.
bool Render_CanIgnoreTextureAlpha();

//============================================================================
// The GL switch cache
//============================================================================

struct RenderGLState
{
	bool blend;
	bool alphaTest;
	bool lighting;
	bool texture2D;
	bool fog;
	bool depthTest;
	bool cullFace;
	bool normalize;
	bool colorMaterial;
	bool vertexArray;
	bool normalArray;
	bool colorArray;
	bool texCoordArray;
	bool depthMask;
	bool colorMask;
	bool blendFuncIsAdditive;
	GLuint boundTexture;
	bool fogWanted;                         // the scene has fog (Render_FogOn)
	const Matrix4x4* currentTransform;      // pushed on the model-view stack, or null
	uint32_t glSwitchCalls;                 // GL calls actually made by the cache (for tests and stats)
};

extern RenderGLState gState;

//============================================================================
// Mesh queue
//============================================================================

constexpr int MESHQUEUE_MAX_SIZE = 4096;
constexpr int RENDER_MAX_BACKUP_COLORS = 65536;

struct MeshQueueEntry
{
	const TriMeshData* mesh;
	const Matrix4x4* transform;     // multiplied onto the camera's model-view matrix, or null
	const RenderModifiers* mods;    // never null
	float depth;                    // larger is farther from the camera
	bool isTransparent;
};

struct RenderStats
{
	int trianglesQueued;
	int meshesQueued;
	int meshesDrawnTransparent;
	int drawCalls;                  // glDrawElements calls, including depth pre-passes
};

extern void* gGLContext;   // the SDL GL context (SDL_GLContext)
extern int gMeshQueueSize;
extern RenderStats gRenderStats;
extern bool gFrameStarted;
extern TriMeshData* gFullscreenQuad;
extern float gBackupVertexColors[4 * RENDER_MAX_BACKUP_COLORS];

//============================================================================
// Context and frame
//============================================================================

// Creates the GL context on the game window (gMainWindow). Fatal when it fails.
void Render_CreateContext();
void Render_DeleteContext();
bool Render_HasContext();

void Render_SetDefaultState(float clearR, float clearG, float clearB);
void Render_StartFrame();
void Render_EndFrame();

// Drawable size of the window, read at the start of every frame (and by Render_CreateContext).
int Render_GetWindowWidth();
int Render_GetWindowHeight();
void Render_UpdateWindowSize();

//============================================================================
// Submission
//============================================================================

void Render_SubmitMesh(const TriMeshData* mesh, const Matrix4x4* transform, const RenderModifiers* mods,
                       const Point3D* sortCenter);
void Render_SubmitMeshList(int numMeshes, TriMeshData* const* meshes, const Matrix4x4* transform,
                           const RenderModifiers* mods, const Point3D* sortCenter);
void Render_FlushQueue();

// Depth key of a world point under the current frame's camera (column 2 of gViewProjectionMatrix).
float Render_DepthKey(const Point3D* p);
// Whether the entry goes to the transparent pass (see the rules in Renderer.cpp).
bool Render_IsTransparent(const TriMeshData* mesh, const RenderModifiers* mods);
// Sort order of two entries: true when a draws before b.
bool Render_EntryDrawsBefore(const MeshQueueEntry* a, const MeshQueueEntry* b);
// Sorts the queued entries in place (the first step of a flush); the sorted entry i is then
// Render_GetQueuedEntry(i). Exposed for tests and benchmarks.
void Render_SortQueue();
const MeshQueueEntry* Render_GetQueuedEntry(int i);
// Empties the queue without drawing (tests and benchmarks that run without a context).
void Render_ClearQueue();

//============================================================================
// Textures
//============================================================================

GLuint Render_LoadTexture(GLint internalFormat, int width, int height, GLenum sourceFormat, GLenum sourceType,
                          const void* pixels, uint32_t flags);
void Render_ReplaceTexturePart(GLuint texture, int x, int y, int width, int height, GLenum sourceFormat,
                               GLenum sourceType, const void* pixels, int rowLength);
void Render_UseTexture(GLuint name);
void Render_DeleteTexture(GLuint name);
void Render_Load3DMFTextures(Q3MetaFile* metaFile, GLuint* outTextureNames, bool clampAll);

//============================================================================
// 2D, fog, plain state, fade
//============================================================================

void Render_Begin2D_Logical();
void Render_Begin2D_Pixels();
void Render_Begin2D_Unit(float aspect);
void Render_End2D();

void Render_FogOn(float yon, float startFraction, float endFraction, const float color[4]);
void Render_PlainState();

void Render_DrawFadeOverlay(float brightness);
void Render_FreeFadeOverlay();

// Immediate-mode lines for the debug views (plain state must be in force).
void Render_DrawLine(const Point3D* a, const Point3D* b);

//============================================================================
// Quads
//============================================================================

TriMeshData* NewQuadMesh(float left, float top, float right, float bottom, float uMin, float vMin, float uMax,
                         float vMax);
TriMeshData* NewCenteredQuads(int numQuads, float width, float height);
