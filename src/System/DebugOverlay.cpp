// Debug overlay.
//
// Invariant: gDebugTextMesh, when it exists, was made once with room for DEBUG_TEXT_MAX_CHARS quads and
// is refilled in place, so the overlay allocates nothing per frame.

#include "System/DebugOverlay.h"
#include "System/Trace.h"

#include "Input/Input.h"
#include "Objects/ObjectNodes.h"
#include "Player/PlayerMove.h"
#include "QD3D/Renderer.h"
#include "QD3D/TextMesh.h"
#include "QD3D/View.h"
#include "System/GameVersion.h"
#include "Player/Player.h"
#include "Toolbox/Memory.h"
#include "QD3D/MeshEffects.h"
#include "QD3D/ModelGroups.h"

#include <GL/gl.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

int32_t gDebugMode = 0;
// Null while no text is shown; SetDebugText creates it on demand and frees it on empty text.
TriMeshData* gDebugTextMesh = nullptr;
DebugOverlaySources gDebugOverlaySources;

// One quad per character: two triangles and four points.
static constexpr int kDebugTextTriangles = 2 * DEBUG_TEXT_MAX_CHARS;
static constexpr int kDebugTextPoints = 4 * DEBUG_TEXT_MAX_CHARS;

// Indexed by mode. Only the collisions and splines modes add words to the stats text; the others
// print an empty line.
static const char* const kModeLines[DEBUG_MODE_COUNT] = {"", "", "show collisions", "show splines", "", ""};

//============================================================================
// Text
//============================================================================

void SetDebugText(const char* text)
{
	// Null or empty text frees the mesh, so the next non-empty call allocates it afresh.
	if (!text || !*text) {
		if (gDebugTextMesh) {
			TriMesh_Free(gDebugTextMesh);
			gDebugTextMesh = nullptr;
		}
		return;
	}

	if (!gDebugTextMesh)
		gDebugTextMesh = TriMesh_New(kDebugTextTriangles, kDebugTextPoints, kMeshHasUVs);
	// The counts are set back to the mesh's full capacity before TextMesh_SetMesh refills it in
	// place.
	gDebugTextMesh->numTriangles = kDebugTextTriangles;
	gDebugTextMesh->numPoints = kDebugTextPoints;
	TextMesh_SetMesh(nullptr, text, gDebugTextMesh);
}

static const char* GLString(GLenum name)
{
	// Without a GL context, glGetString is not called. A null result also becomes "", so snprintf
	// never gets a null string.
	if (!Render_HasContext())
		return "";
	const GLubyte* s = glGetString(name);
	return s ? reinterpret_cast<const char*>(s) : "";
}

int DebugOverlay_FormatStats(char* buffer, size_t size)
{
	long tilesUsed = 0, tilesBudget = 0;
	const bool hasTerrain =
		gDebugOverlaySources.terrainInfo && gDebugOverlaySources.terrainInfo(&tilesUsed, &tilesBudget);
	// The counts are zeroed after a false return too, so whatever the callback wrote is not shown.
	if (!hasTerrain)
		tilesUsed = tilesBudget = 0;

	const ObjNode* player = gPlayerNode;
	const int px = player ? (int)player->Position.x : 0;
	const int pz = player ? (int)player->Position.z : 0;
	const float py = player ? player->Position.y : 0.0f;
	const char* grounded = player && (player->StatusBits & STATUS_BIT_GROUNDED) ? "G" : "";
	const char* onPlatform = player && player->Platform ? "M" : "";

	const bool liquidCheat = gLiquidCheat;
	const int mode = (gDebugMode >= 0 && gDebugMode < DEBUG_MODE_COUNT) ? gDebugMode : 0;

	const int width = gWindowWidth, height = gWindowHeight;

	// Rounds to the nearest whole number: 59.6 fps shows as 60.
	const int fps = (int)(gFrameRate + 0.5f);
	const int n = std::snprintf(
		buffer, size,
		"fps: %d\ntris: %d\nmeshes: %d+%d\ntiles: %ld/%ld%s\nnodes: %d\nheap: %dK, %dp\n\nx: %d\nz: %d\ny: %.3f "
		"%s%s\n%s\n%s\n\n\n\n\n\n\n\n\nVerdil %s\nOpenGL %s, %s @ %dx%d",
		fps, gRenderStats.trianglesQueued, gRenderStats.meshesQueued, gRenderStats.meshesDrawnTransparent,
		tilesUsed, tilesBudget, hasTerrain ? "" : " (no terrain)", gNumObjNodes,
		(int)(Mirel::GetLiveByteCount() / 1024), (int)Mirel::GetLiveBlockCount(), px, pz, py, grounded, onPlatform,
		kModeLines[mode], liquidCheat ? "Liquid cheat ON" : "", VERDIL_VERSION, GLString(GL_VERSION),
		GLString(GL_RENDERER), width, height);
	if (n < 0)
		return 0;
	// snprintf returns the length it would have written. On truncation this is clamped to what the
	// buffer holds: size 1024 with 1500 needed returns 1023.
	return n < (int)size ? n : (int)size - 1;
}

// With the trace channel "stats" on, the overlay's tiles line goes to stdout ("STATS tiles: …") whenever it
// changes, so that scripted runs can read it without reading the screen.
static void TraceTilesLine(const char* text)
{
	// Static, so it keeps the last traced tiles line between frames; it starts empty, so the first
	// line found is always printed.
	static char last[64] = "";
	if (!Trace_IsOn(kTrace_Stats))
		return;
	const char* line = std::strstr(text, "tiles: ");
	if (!line)
		return;
	const size_t length = std::strcspn(line, "\n");
	// Lines of 64 characters or more are never traced. Equality requires `last` to end exactly at
	// `length`, so "tiles: 1/9" after "tiles: 1/90" still counts as a change.
	if (length >= sizeof(last) || (std::strncmp(last, line, length) == 0 && last[length] == 0))
		return;
	std::memcpy(last, line, length);
	last[length] = 0;
	Trace_Printf(kTrace_Stats, "STATS %s", last);
}

void UpdateDebugOverlay()
{
	// Only modes 1 to 3 rebuild the text; in the other modes, the text cleared by
	// DebugOverlay_NextMode stays off.
	if (gDebugMode < kDebugMode_Stats || gDebugMode > kDebugMode_Splines)
		return;
	if (!gFontTexture)   // no view (and so no font) yet
		return;
	char text[DEBUG_TEXT_BUFFER_SIZE];
	DebugOverlay_FormatStats(text, sizeof(text));
	SetDebugText(text);
	TraceTilesLine(text);
}

void DebugOverlay_NextMode()
{
	// Cycles 0 to 5 and back to 0. A negative value stays negative after %, as -3 becomes -2, and
	// the check below resets it to 0.
	gDebugMode = (gDebugMode + 1) % DEBUG_MODE_COUNT;
	if (gDebugMode < 0)
		gDebugMode = 0;
	// Clears the old text so modes without stats stop showing it; UpdateDebugOverlay rebuilds it
	// next frame for modes 1 to 3.
	SetDebugText(nullptr);
	if (Render_HasContext())
		glPolygonMode(GL_FRONT_AND_BACK, gDebugMode == kDebugMode_Wireframe ? GL_LINE : GL_FILL);
}

//============================================================================
// Level debug drawing
//============================================================================

void DrawCollisionBoxes(const ObjNode* node)
{
	if (!node->CollisionBoxes || node->NumCollisionBoxes == 0)
		return;

	for (int i = 0; i < node->NumCollisionBoxes; i++) {
		const CollisionBox& b = node->CollisionBoxes[i];
		// The top and bottom rectangles are each drawn as a closed five-vertex strip. The GL_LINES
		// block then adds the four vertical edges.
		for (const float y : {b.top, b.bottom}) {
			glBegin(GL_LINE_STRIP);
			glVertex3f(b.left, y, b.back);
			glVertex3f(b.left, y, b.front);
			glVertex3f(b.right, y, b.front);
			glVertex3f(b.right, y, b.back);
			glVertex3f(b.left, y, b.back);
			glEnd();
		}
		glBegin(GL_LINES);
		glVertex3f(b.left, b.top, b.back);
		glVertex3f(b.left, b.bottom, b.back);
		glVertex3f(b.left, b.top, b.front);
		glVertex3f(b.left, b.bottom, b.front);
		glVertex3f(b.right, b.top, b.front);
		glVertex3f(b.right, b.bottom, b.front);
		glVertex3f(b.right, b.top, b.back);
		glVertex3f(b.right, b.bottom, b.back);
		glEnd();
	}
}

void DebugOverlay_DrawLevelDebug(const ViewSetup* setup)
{
	if (gDebugMode == kDebugMode_Collisions) {
		Render_PlainState();
		// Walks the whole object list; nodes without boxes return at once.
		for (const ObjNode* node = gFirstNodePtr; node; node = node->Next)
			DrawCollisionBoxes(node);
		// With a null setup the boxes are still drawn, but the debug line is skipped.
		if (setup)
			QD3D_DrawDebugLine(setup);
	} else if (gDebugMode == kDebugMode_Splines) {
		Render_PlainState();
		if (gDebugOverlaySources.drawSplines)
			gDebugOverlaySources.drawSplines();
	}
}
