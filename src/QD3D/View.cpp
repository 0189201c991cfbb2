// View setup, camera, lights and frame.
//
// Invariants: at most one ViewSetup is live (gCurrentViewSetup); the GL lights, fog and switch cache
// belong to it. The camera matrices and frustum planes describe the frame being drawn and are
// recomputed at the start of every QD3D_DrawScene.

#include "QD3D/View.h"

#include "Audio/Sound.h"
#include "Objects/ObjectNodes.h"
#include "Persistence/Prefs.h"
#include "QD3D/Renderer.h"
#include "QD3D/TextMesh.h"
#include "QD3D/TriMesh.h"
#include "Screens/Infobar.h"
#include "System/Alerts.h"
#include "System/DebugOverlay.h"
#include "System/GameFlow.h"
#include "System/StartUp.h"
#include "QD3D/MeshEffects.h"
#include "QD3D/ModelGroups.h"

#include <SDL.h>
#include <GL/gl.h>
#include <cfloat>
#include <cmath>

// Rewritten by each QD3D_CalcCameraMatrices. In these row-vector matrices the translation sits in
// row 3 (value[3][0..2]).
Matrix4x4 gViewMatrix;
Matrix4x4 gProjectionMatrix;
Matrix4x4 gViewProjectionMatrix;
Matrix4x4 gWindowToClipMatrix;
Matrix4x4 gWindowToClipAspectMatrix;
// Inward-facing planes, in this order: 0 x<=w, 1 x>=-w, 2 y<=w, 3 y>=-w, 4 z<=w, 5 z>=-w. They are
// built in QD3D_CalcCameraMatrices, and IsSphereVisibleXZ picks four of them by index.
PlaneEquation gFrustumPlanes[6];

// Starts at the minimum rate, so the first step is the longest one allowed: 1/9 s.
float gFrameRate = 9.0f;
float gFrameStep = 1.0f / 9.0f;

ViewSetup* gCurrentViewSetup = nullptr;


// Does nothing while there is no main window.
static void SwapGameWindow()
{
	if (gMainWindow)
		SDL_GL_SwapWindow(gMainWindow);
}
// QD3D_DrawScene calls it once at the end of each drawn frame. Skipped scenes never call it.
void (*gPresentFrame)() = SwapGameWindow;

ViewSetup* QD3D_GetActiveView()
{
	return gCurrentViewSetup;
}

// QD3D_DisposeWindowSetup frees it. Width and height record the window size its points were last
// built for, so the geometry is rebuilt only when the window changes.
static TriMeshData* g4x3BarsMesh = nullptr;
static int g4x3BarsWidth = 0, g4x3BarsHeight = 0;

// UpdateFrameTiming clamps gFrameRate to this range.
static constexpr float kMinFrameRate = 9.0f;
static constexpr float kMaxFrameRate = 500.0f;

//============================================================================
// Defaults and setup
//============================================================================

void QD3D_DefaultViewDef(ViewDef* def)
{
	*def = ViewDef{};
	def->clearColor[0] = def->clearColor[1] = def->clearColor[2] = 0;
	def->clearColor[3] = 1;
	def->cameraFrom = Point3D{0, 40, 200};
	def->cameraTo = Point3D{0, 0, 0};
	def->cameraUp = Vector3D{0, 1, 0};
	def->hither = 10;
	def->yon = 3000;
	def->fov = 0.9f;
	def->useFog = true;
	def->fogStart = 0.8f;
	def->fogEnd = 1.0f;
	def->fogDensity = 1.0f;
	def->fogMode = 4;
	def->useCustomFogColor = false;
	def->fogColor[3] = 1;
	def->ambientBrightness = 0.1f;
	def->ambientColor[0] = 1;
	def->ambientColor[1] = 1;
	def->ambientColor[2] = 0.8f;
	def->numFillLights = 2;
	// Reciprocal lengths of the two default directions: 2.09 = 1 + 1 + 0.09 is the squared length
	// of (1, -1, 0.3), and 1.32 = 0.64 + 0.64 + 0.04 that of (-0.8, 0.8, -0.2). FLT_MIN keeps the
	// divisor nonzero.
	const float s0 = 1.0f / (std::sqrt(2.09f) + FLT_MIN);
	const float s1 = 1.0f / (std::sqrt(1.32f) + FLT_MIN);
	def->fillDirection[0] = Vector3D{1 * s0, -1 * s0, 0.3f * s0};
	def->fillDirection[1] = Vector3D{-0.8f * s1, 0.8f * s1, -0.2f * s1};
	for (int i = 0; i < 2; i++) {
		def->fillColor[i][0] = 1;
		def->fillColor[i][1] = 1;
		def->fillColor[i][2] = 0.8f;
	}
	def->fillBrightness[0] = 0.9f;
	def->fillBrightness[1] = 0.2f;
}

// The sound listener follows the camera.
static void NotifyCameraMoved(const ViewSetup* setup)
{
	UpdateEarPosition(setup->cameraFrom, setup->cameraTo);
}

static void SetFillLightPositions(const ViewSetup* setup)
{
	for (int i = 0; i < setup->numFillLights; i++) {
		const Vector3D& d = setup->fillDirection[i];
		// w = 0 makes a directional GL light. The direction is negated because fillDirection is
		// where the light travels, while GL wants the direction toward the light.
		const GLfloat pos[4] = {-d.x, -d.y, -d.z, 0};
		glLightfv(GL_LIGHT0 + i, GL_POSITION, pos);
	}
}

void QD3D_SetupWindow(ViewDef* def, ViewSetup** outSetup)
{
	GAME_ASSERT_MESSAGE(outSetup, "outputPtr");
	GAME_ASSERT_MESSAGE(def, "def");

	// The value-initialized record starts all-zero, so fields not copied below, such as
	// debugLineOrigin, begin at zero.
	ViewSetup* setup = new ViewSetup{};
	setup->aspectRatio = 1;
	bool anyInset = false;
	for (int i = 0; i < 4; i++) {
		setup->paneInsets[i] = def->paneInsets[i];
		// Any nonzero inset turns on the pane viewport in QD3D_DrawScene.
		anyInset |= def->paneInsets[i] != 0;
	}
	setup->usePane = anyInset;

	// This writes back into the caller's def. For example, 7 fill lights become 4 and -1 becomes
	// 0, and the directions below are normalized in place.
	def->numFillLights = std::max(0, std::min(def->numFillLights, (int32_t)MAX_FILL_LIGHTS));
	for (int i = 0; i < def->numFillLights; i++) {
		const Vector3D d = def->fillDirection[i];
		NormalizeVector3D(d.x, d.y, d.z, &def->fillDirection[i]);
	}

	setup->cameraFrom = def->cameraFrom;
	setup->cameraTo = def->cameraTo;
	setup->cameraUp = def->cameraUp;
	setup->fov = def->fov;
	setup->hither = def->hither;
	setup->yon = def->yon;
	for (int i = 0; i < 4; i++) {
		setup->clearColor[i] = def->clearColor[i];
		setup->fogColor[i] = def->fogColor[i];
	}
	setup->useFog = def->useFog;
	setup->fogStart = def->fogStart;
	setup->fogEnd = def->fogEnd;
	setup->fogDensity = def->fogDensity;
	setup->fogMode = def->fogMode;
	setup->useCustomFogColor = def->useCustomFogColor;
	setup->ambientBrightness = def->ambientBrightness;
	for (int i = 0; i < 3; i++)
		setup->ambientColor[i] = def->ambientColor[i];
	setup->numFillLights = def->numFillLights;
	// All MAX_FILL_LIGHTS slots are copied, including those past numFillLights.
	for (int i = 0; i < MAX_FILL_LIGHTS; i++) {
		setup->fillDirection[i] = def->fillDirection[i];
		for (int c = 0; c < 3; c++)
			setup->fillColor[i][c] = def->fillColor[i][c];
		setup->fillBrightness[i] = def->fillBrightness[i];
	}
	setup->debugLineDirection = Vector3D{0, 1, 0};
	setup->isActive = true;

	*outSetup = setup;
	// The new setup becomes current without disposing any earlier one.
	gCurrentViewSetup = setup;
	NotifyCameraMoved(setup);

	SDL_GL_SetSwapInterval(gLaunchOptions.vsyncMode);

	// With zero brightness the GL light-model ambient is left as it was.
	if (def->ambientBrightness != 0) {
		const float b = def->ambientBrightness;
		const GLfloat ambient[4] = {b * def->ambientColor[0], b * def->ambientColor[1], b * def->ambientColor[2], 1};
		glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
	}

	for (int i = 0; i < def->numFillLights; i++) {
		const GLenum light = GL_LIGHT0 + i;
		const Vector3D& d = def->fillDirection[i];
		const GLfloat pos[4] = {-d.x, -d.y, -d.z, 0};
		const GLfloat ambient[4] = {0, 0, 0, 1};
		const float b = def->fillBrightness[i];
		// For default light 0 this gives 0.9 * (1, 1, 0.8) = (0.9, 0.9, 0.72).
		const GLfloat diffuse[4] = {b * def->fillColor[i][0], b * def->fillColor[i][1], b * def->fillColor[i][2], 1};
		glLightfv(light, GL_POSITION, pos);
		glLightfv(light, GL_AMBIENT, ambient);
		glLightfv(light, GL_DIFFUSE, diffuse);
		glEnable(light);
	}
	// Turns off lights an earlier view may have enabled beyond this view's count.
	for (int i = def->numFillLights; i < MAX_FILL_LIGHTS; i++)
		glDisable(GL_LIGHT0 + i);

	Render_SetDefaultState(def->clearColor[0], def->clearColor[1], def->clearColor[2]);

	// Only yon, start, end and a colour reach the renderer. The colour is the custom fog colour or
	// the clear colour; fogDensity and fogMode are not passed.
	if (def->useFog)
		Render_FogOn(def->yon, def->fogStart, def->fogEnd, def->useCustomFogColor ? def->fogColor : def->clearColor);

	// Paired with TextMesh_Dispose in QD3D_DisposeWindowSetup.
	TextMesh_Init();
}

void QD3D_SetupDefaultWindow(ViewSetup** outSetup)
{
	ViewDef def;
	QD3D_DefaultViewDef(&def);
	QD3D_SetupWindow(&def, outSetup);
}

void QD3D_DisposeWindowSetup(ViewSetup** setupPtr)
{
	GAME_ASSERT_MESSAGE(setupPtr && *setupPtr, "data");
	ViewSetup* data = *setupPtr;

	SetDebugText(nullptr);
	if (g4x3BarsMesh) {
		TriMesh_Free(g4x3BarsMesh);
		g4x3BarsMesh = nullptr;
	}
	TextMesh_Dispose();
	data->isActive = false;
	Render_FreeFadeOverlay();

	// Another view that has since become current stays current.
	if (gCurrentViewSetup == data)
		gCurrentViewSetup = nullptr;
	delete data;
	*setupPtr = nullptr;
}

//============================================================================
// Camera
//============================================================================

void QD3D_SetCameraPosition(ViewSetup* setup, const Point3D* from)
{
	setup->cameraFrom = *from;
	NotifyCameraMoved(setup);
}

void QD3D_SetCameraPositionAndTarget(ViewSetup* setup, const Point3D* from, const Point3D* to)
{
	setup->cameraFrom = *from;
	setup->cameraTo = *to;
	NotifyCameraMoved(setup);
}

void QD3D_OffsetCamera(ViewSetup* setup, const Vector3D* fromDelta, const Vector3D* toDelta)
{
	setup->cameraFrom.x += fromDelta->x;
	setup->cameraFrom.y += fromDelta->y;
	setup->cameraFrom.z += fromDelta->z;
	setup->cameraTo.x += toDelta->x;
	setup->cameraTo.y += toDelta->y;
	setup->cameraTo.z += toDelta->z;
	NotifyCameraMoved(setup);
}

void QD3D_SetDebugLine(ViewSetup* setup, const Point3D* origin, const Vector3D* direction)
{
	setup->debugLineOrigin = *origin;
	setup->debugLineDirection = *direction;
}

void QD3D_DrawDebugLine(const ViewSetup* setup)
{
	const Point3D a = setup->debugLineOrigin;
	const Vector3D d = setup->debugLineDirection;
	// The segment is 400 times the direction's length; a unit direction draws a 400-unit line.
	const Point3D b = {a.x + 400 * d.x, a.y + 400 * d.y, a.z + 400 * d.z};
	Render_DrawLine(&a, &b);
}

//============================================================================
// Window rectangles
//============================================================================

WindowRect Render_PaneToWindowRect(const int16_t paneInsets[4], int logicalWidth, int logicalHeight)
{
	// Uses the real window size; see Render_PaneToWindowRectIn.
	return Render_PaneToWindowRectIn(paneInsets, logicalWidth, logicalHeight, Render_GetWindowWidth(),
	                                 Render_GetWindowHeight());
}

WindowRect Render_PaneToWindowRectIn(const int16_t paneInsets[4], int logicalWidth, int logicalHeight,
                                     int windowWidth, int windowHeight)
{
	const float W = (float)windowWidth;
	const float H = (float)windowHeight;
	float fw = W, fh = H, offX = 0, offY = 0;
	// When force4x3 is set, the logical screen is fitted and centered in the window. For a 960x720
	// fit in a 1280x720 window, offX = 160 and offY = 0.
	if (gPrefs.force4x3) {
		const auto fit = FitRectKeepingAspect(logicalWidth, logicalHeight, W, H);
		fw = fit.first;
		fh = fit.second;
		offX = (W - fw) / 2;
		offY = (H - fh) / 2;
	}
	const float top = paneInsets[0], left = paneInsets[1], bottom = paneInsets[2], right = paneInsets[3];
	WindowRect r;
	// Left and top round down and right and bottom round up, so the rect covers every partly
	// covered pixel. With a 1920-wide window and no insets, right = ceil(640 * 1920 / 640) = 1920.
	r.left = std::floor(left * fw / logicalWidth + offX);
	r.top = std::floor(top * fh / logicalHeight + offY);
	r.right = std::ceil((logicalWidth - right) * fw / logicalWidth + offX);
	r.bottom = std::ceil((logicalHeight - bottom) * fh / logicalHeight + offY);
	return r;
}

//============================================================================
// Camera matrices
//============================================================================

static void NormalizePlane(PlaneEquation* plane, float x, float y, float z, float w)
{
	const float len = std::sqrt(x * x + y * y + z * z);
	// A zero normal gives an all-zero plane, which InsidePlane accepts for any positive radius.
	const float inv = len > 0 ? 1.0f / len : 0.0f;
	plane->normal = Vector3D{x * inv, y * inv, z * inv};
	plane->constant = w * inv;
}

void QD3D_ComputeCameraMatrices(ViewSetup* setup)
{
	QD3D_CalcCameraMatrices(setup);
	glMatrixMode(GL_PROJECTION);
	glLoadMatrixf(&gProjectionMatrix.value[0][0]);
	glMatrixMode(GL_MODELVIEW);
	glLoadMatrixf(&gViewMatrix.value[0][0]);
	// GL keeps light positions in eye space: set them again under the camera so that the lights stay
	// fixed in the world.
	SetFillLightPositions(setup);
}

// Everything here is derived from the setup's own fields; QD3D_DrawScene must set aspectRatio
// first.
void QD3D_CalcCameraMatrices(ViewSetup* setup)
{
	// Projection
	const float t = std::tan(setup->fov * 0.5f);
	const float hither = setup->hither, yon = setup->yon;
	Matrix4x4& P = gProjectionMatrix;
	P = Matrix4x4{};
	// With fov 0.9, t = tan(0.45) ≈ 0.483, so [1][1] ≈ 2.07. With hither 10 and yon 3000, [2][2] =
	// 3010 / -2990 ≈ -1.007 and [3][2] = 60000 / -2990 ≈ -20.07.
	P.value[0][0] = (1.0f / t) / setup->aspectRatio;
	P.value[1][1] = 1.0f / t;
	P.value[2][2] = (hither + yon) / (hither - yon);
	P.value[2][3] = -1;
	P.value[3][2] = 2 * hither * yon / (hither - yon);

	// View
	const Point3D& from = setup->cameraFrom;
	const Point3D& to = setup->cameraTo;
	const Vector3D& up = setup->cameraUp;
	Vector3D z, x, y;
	// z points from the target back to the camera, so the camera looks down -z. x = up × z is
	// normalized, and y = z × x is already unit because z and x are orthonormal.
	NormalizeVector3D(from.x - to.x, from.y - to.y, from.z - to.z, &z);
	NormalizeVector3D(up.y * z.z - up.z * z.y, up.z * z.x - up.x * z.z, up.x * z.y - up.y * z.x, &x);
	y = Vector3D{z.y * x.z - z.z * x.y, z.z * x.x - z.x * x.z, z.x * x.y - z.y * x.x};
	Matrix4x4& V = gViewMatrix;
	V = Matrix4x4{};
	// The basis vectors fill the columns. Row 3 holds each axis dotted with the camera position,
	// negated, which moves the camera to the origin.
	V.value[0][0] = x.x;
	V.value[1][0] = x.y;
	V.value[2][0] = x.z;
	V.value[0][1] = y.x;
	V.value[1][1] = y.y;
	V.value[2][1] = y.z;
	V.value[0][2] = z.x;
	V.value[1][2] = z.y;
	V.value[2][2] = z.z;
	V.value[3][0] = -(x.x * from.x + x.y * from.y + x.z * from.z);
	V.value[3][1] = -(y.x * from.x + y.y * from.y + y.z * from.z);
	V.value[3][2] = -(z.x * from.x + z.y * from.y + z.z * from.z);
	V.value[3][3] = 1;

	MatrixMultiplyFast(&gViewMatrix, &gProjectionMatrix, &gViewProjectionMatrix);

	// Frustum planes from the columns of the view-projection matrix.
	const auto& M = gViewProjectionMatrix.value;
	// For row vectors, clip coordinate c is the dot product of the point with column c. Plane p
	// keeps w + sign * coordinate(axis) >= 0.
	auto col = [&](int c, int r) { return M[r][c]; };
	for (int p = 0; p < 6; p++) {
		const int axis = p / 2;
		const float sign = (p % 2 == 0) ? -1.0f : 1.0f;
		NormalizePlane(&gFrustumPlanes[p], col(3, 0) + sign * col(axis, 0), col(3, 1) + sign * col(axis, 1),
		               col(3, 2) + sign * col(axis, 2), col(3, 3) + sign * col(axis, 3));
	}

	// Window pixel to clip space, over the pane.
	const WindowRect r = Render_PaneToWindowRect(setup->paneInsets, 640, 480);
	// The 0.001 floor keeps an empty pane from dividing by zero.
	const float w = std::max(0.001f, r.right - r.left);
	const float h = std::max(0.001f, r.bottom - r.top);
	Matrix4x4 translate, scale;
	Q3Matrix4x4_SetTranslate(&translate, -r.left - w / 2, -r.top - h / 2, 0);
	Q3Matrix4x4_SetScale(&scale, 2 / w, -2 / h, 0);
	scale.value[3][3] = 1;
	MatrixMultiplyFast(&translate, &scale, &gWindowToClipMatrix);
	Matrix4x4 aspect;
	Q3Matrix4x4_SetScale(&aspect, setup->aspectRatio, 1, 1);
	MatrixMultiplyFast(&gWindowToClipMatrix, &aspect, &gWindowToClipAspectMatrix);
}

//============================================================================
// Visibility
//============================================================================

static inline bool InsidePlane(const PlaneEquation& p, const Point3D* c, float radius)
{
	// Passes when any part of the sphere lies on the inner side. For example, radius 5 at signed
	// distance -3 is inside.
	return p.normal.x * c->x + p.normal.y * c->y + p.normal.z * c->z + p.constant > -radius;
}

bool IsSphereVisible(const Point3D* center, float radius)
{
	for (const PlaneEquation& p : gFrustumPlanes)
		if (!InsidePlane(p, center, radius))
			return false;
	return true;
}

bool IsSphereVisibleXZ(const Point3D* center, float radius)
{
	// Skips planes 2 and 3, the y bounds, so only side and depth limits count.
	static const int kPlanes[] = {0, 1, 4, 5};
	for (int i : kPlanes)
		if (!InsidePlane(gFrustumPlanes[i], center, radius))
			return false;
	return true;
}

//============================================================================
// Scene drawing
//============================================================================

static const uint32_t kOverlayStatusBits =
	STATUS_BIT_DOUBLESIDED | STATUS_BIT_FOGFREE | STATUS_BIT_NOZWRITE | STATUS_BIT_UNLIT | STATUS_BIT_NEVERCULL;

// Black bars covering the window outside the 4:3 area. The 8 points and 4 triangles form two
// quads.
static void Draw4x3Bars()
{
	const int W = Render_GetWindowWidth(), H = Render_GetWindowHeight();
	if (!g4x3BarsMesh)
		g4x3BarsMesh = TriMesh_New(4, 8, 0);

	if (W != g4x3BarsWidth || H != g4x3BarsHeight) {
		g4x3BarsWidth = W;
		g4x3BarsHeight = H;
		const auto fit = FitRectKeepingAspect(640, 480, (float)W, (float)H);
		float quads[2][4];   // left, top, right, bottom
		// A window wider than the fit gets side bars; otherwise it gets top and bottom bars. For a
		// 1440-wide fit in a 1920 window, bw = 240, giving bars 0..240 and 1680..1920.
		if (W > fit.first) {
			const float bw = std::ceil((W - fit.first) / 2);
			const float a[2][4] = {{0, 0, bw, (float)H}, {W - bw, 0, (float)W, (float)H}};
			std::copy(&a[0][0], &a[0][0] + 8, &quads[0][0]);
		} else {
			const float bh = std::ceil((H - fit.second) / 2);
			const float a[2][4] = {{0, 0, (float)W, bh}, {0, H - bh, (float)W, (float)H}};
			std::copy(&a[0][0], &a[0][0] + 8, &quads[0][0]);
		}
		for (int q = 0; q < 2; q++) {
			const float l = quads[q][0], t = quads[q][1], r = quads[q][2], b = quads[q][3];
			Point3D* p = g4x3BarsMesh->points + 4 * q;
			// y grows downward in pixel 2D, so (l,t)->(r,t)->(r,b) winds counter-clockwise on screen.
			p[0] = Point3D{l, b, 0};
			p[1] = Point3D{r, b, 0};
			p[2] = Point3D{r, t, 0};
			p[3] = Point3D{l, t, 0};
			uint32_t* tri = g4x3BarsMesh->triangles + 6 * q;
			// Quad q uses points 4q..4q+3 and triangles (n, n+1, n+2) and (n, n+2, n+3).
			const uint32_t n = 4 * q;
			tri[0] = n;
			tri[1] = n + 1;
			tri[2] = n + 2;
			tri[3] = n;
			tri[4] = n + 2;
			tri[5] = n + 3;
		}
		g4x3BarsMesh->diffuseColor[0] = g4x3BarsMesh->diffuseColor[1] = g4x3BarsMesh->diffuseColor[2] = 0;
		g4x3BarsMesh->diffuseColor[3] = 1;
		TriMesh_CalcBounds(g4x3BarsMesh);
	}

	static const RenderModifiers kBarMods = {kOverlayStatusBits, {1, 1, 1, 1}, 1, 5};
	// A full-window viewport, since the bars lie outside the pane viewport set for the 3D phase.
	glViewport(0, 0, W, H);
	Render_Begin2D_Pixels();
	Render_SubmitMesh(g4x3BarsMesh, nullptr, &kBarMods, nullptr);
	Render_FlushQueue();
	Render_End2D();
}

static int gDrawInterval = 1;
static uint32_t gScenesSinceDraw = 0;

void QD3D_SetDrawInterval(int n)
{
	// Values below 1 become 1. Resetting the counter makes the next scene draw.
	gDrawInterval = n < 1 ? 1 : n;
	gScenesSinceDraw = 0;
}

bool QD3D_DrawScene(ViewSetup* setupInfo, ViewDrawRoutine drawRoutine)
{
	GAME_ASSERT(setupInfo);
	GAME_ASSERT(setupInfo->isActive);

	// The counter advances only while the interval is above 1. With interval 3, counts 0 and 3
	// draw while counts 1 and 2 skip.
	if (gDrawInterval > 1 && (gScenesSinceDraw++ % uint32_t(gDrawInterval)) != 0) {
		// Not shown, but the camera and frustum of this frame are what the next frame's logic tests against.
		if (setupInfo->usePane || gPrefs.force4x3) {
			const WindowRect r = Render_PaneToWindowRect(setupInfo->paneInsets, 640, 480);
			// Same aspect as the drawn path. The + 0.001 keeps a zero height from dividing by
			// zero.
			setupInfo->aspectRatio = (float)(int)(r.right - r.left) / ((int)(r.bottom - r.top) + 0.001f);
		} else {
			setupInfo->aspectRatio = Render_GetWindowWidth() / (Render_GetWindowHeight() + 0.001f);
		}
		QD3D_CalcCameraMatrices(setupInfo);
		return false;
	}

	Render_StartFrame();

	const int W = Render_GetWindowWidth(), H = Render_GetWindowHeight();
	if (setupInfo->usePane || gPrefs.force4x3) {
		const WindowRect r = Render_PaneToWindowRect(setupInfo->paneInsets, 640, 480);
		const int width = (int)(r.right - r.left);
		const int height = (int)(r.bottom - r.top);
		setupInfo->aspectRatio = width / (height + 0.001f);
		// GL counts viewport y from the bottom. With H = 1080 and a pane bottom of 1000, y = 80.
		glViewport((int)r.left, (int)(H - r.bottom), width, height);
	} else {
		setupInfo->aspectRatio = W / (H + 0.001f);
		glViewport(0, 0, W, H);
	}

	// Must come after aspectRatio is set, because the projection reads it.
	QD3D_ComputeCameraMatrices(setupInfo);

	if (drawRoutine)
		drawRoutine(setupInfo);
	// Flushes the 3D queue before the 2D projection replaces it.
	Render_FlushQueue();

	// 2D phase
	Render_Begin2D_Logical();
	SubmitInfobar();
	// The fade overlay is submitted only while the fade is below full, after the infobar.
	if (gFadeFactor < 1.0f)
		Render_DrawFadeOverlay(gFadeFactor);
	if (gDebugTextMesh) {
		static Matrix4x4 debugTextTransform;
		static const RenderModifiers kDebugTextMods = {kOverlayStatusBits, {1, 1, 1, 1}, 1, 5};
		// The x scale follows H / W; for 1920x1080 it is 0.43989 * 0.5625 ≈ 0.247.
		Q3Matrix4x4_SetScale(&debugTextTransform, 0.43989f * H / W, -0.33f, 1);
		debugTextTransform.value[3][0] = 2;
		debugTextTransform.value[3][1] = 72;
		debugTextTransform.value[3][2] = 0;
		Render_SubmitMesh(gDebugTextMesh, &debugTextTransform, &kDebugTextMods, nullptr);
	}
	Render_FlushQueue();
	Render_End2D();

	// Bars are drawn only when the window's aspect is off 4:3 by more than 0.0015625. 1920x1080
	// differs by about 0.444 and gets bars; 1024x768 gets none. They are drawn after the 2D phase,
	// on top of it.
	if (gPrefs.force4x3 && std::fabs((float)W / (float)H - 4.0f / 3.0f) > 0.0015625f)
		Draw4x3Bars();

	Render_EndFrame();
	gPresentFrame();
	return true;
}

//============================================================================
// Frame timing
//============================================================================

static uint64_t SDLNow()
{
	return SDL_GetPerformanceCounter();
}

static uint64_t SDLFrequency()
{
	return SDL_GetPerformanceFrequency();
}

static void SDLSleep(uint32_t ms)
{
	SDL_Delay(ms);
}

// The default clock, which QD3D_SetFrameClock(nullptr) restores.
static const FrameClock kSDLFrameClock = {SDLNow, SDLFrequency, SDLSleep};
static FrameClock gFrameClock = kSDLFrameClock;
// Zero means no previous frame. The next measurement then spans the whole counter value, giving a
// rate below 9 that is clamped to 9.
static uint64_t gPreviousFrameCounter = 0;
// Zero means not read yet; UpdateFrameTiming reads it lazily.
static uint64_t gCounterFrequency = 0;

void QD3D_SetFrameClock(const FrameClock* clock)
{
	gFrameClock = clock ? *clock : kSDLFrameClock;
	// Forces the new clock's frequency to be read, and stops its counter from being compared with
	// the old clock's.
	gCounterFrequency = 0;
	gPreviousFrameCounter = 0;
}

void QD3D_ResetFrameTiming()
{
	gPreviousFrameCounter = 0;
	gFrameRate = kMinFrameRate;
	gFrameStep = 1.0f / kMinFrameRate;
}

static bool SlowMotionKeysHeld()
{
	// Without SDL video, keyboard state is not queried.
	if (!SDL_WasInit(SDL_INIT_VIDEO))
		return false;
	const Uint8* keys = SDL_GetKeyboardState(nullptr);
	return keys && keys[SDL_SCANCODE_GRAVE] && keys[SDL_SCANCODE_KP_PLUS];
}

static float gFixedFrameStep = 0;

void QD3D_SetFixedFrameStep(float seconds)
{
	// Non-positive values mean measured frames. Clearing the counter keeps a later measured frame
	// from spanning the fixed period.
	gFixedFrameStep = seconds > 0 ? seconds : 0;
	gPreviousFrameCounter = 0;
}

bool QD3D_IsFrameStepFixed()
{
	return gFixedFrameStep > 0;
}

void UpdateFrameTiming()
{
	// The fixed step returns before reading the clock, and leaves the stored counter alone.
	if (gFixedFrameStep > 0) {
		gFrameStep = gFixedFrameStep;
		gFrameRate = 1.0f / gFixedFrameStep;
		return;
	}

	if (gCounterFrequency == 0)
		gCounterFrequency = gFrameClock.frequency();

	uint64_t now;
	float rate;
	for (;;) {
		now = gFrameClock.now();
		// An unchanged counter would divide by zero, so the minimum rate is used.
		if (now == gPreviousFrameCounter) {
			rate = kMinFrameRate;
			break;
		}
		// At 1,000,000 ticks/s, 500 ticks gives 2000 (sleep 1 ms and retry), 1500 ticks gives
		// about 667 (spin), and 2000 ticks gives 500 (accept).
		rate = (float)((double)gCounterFrequency / (double)(now - gPreviousFrameCounter));
		if (rate <= kMaxFrameRate)
			break;
		// Frames are never shorter than 1/500 s: sleep when far too early, spin when close.
		if (rate > 1500.0f)
			gFrameClock.sleepMilliseconds(1);
	}

	// A 0.5 s frame gives rate 2, raised to 9. The step is then 1/9 s, so game time falls behind
	// instead of jumping.
	if (rate < kMinFrameRate)
		rate = kMinFrameRate;
	// Held grave and keypad-plus force the minimum rate whatever was measured.
	if (SlowMotionKeysHeld())
		rate = kMinFrameRate;

	// Stores the counter for the next call's interval.
	gPreviousFrameCounter = now;
	gFrameRate = rate;
	gFrameStep = 1.0f / rate;
}
