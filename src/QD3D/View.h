// View setup, camera, lights and frame: what a screen asks for (ViewDef), the live view (ViewSetup), the
// per-frame camera matrices and frustum planes, the scene drawing with its 3D and 2D phases, and the
// frame timing that scales all movement.

#pragma once

#include "QD3D/QD3DMath.h"

#include <cstdint>

constexpr int MAX_FILL_LIGHTS = 4;

struct ViewDef
{
	float clearColor[4];
	int16_t paneInsets[4];   // top, left, bottom, right in the 640x480 logical screen
	Point3D cameraFrom;
	Point3D cameraTo;
	Vector3D cameraUp;
	float hither;
	float yon;
	float fov;               // vertical, radians
	bool useFog;
	float fogStart;          // fraction of yon
	float fogEnd;            // fraction of yon
	float fogDensity;        // carried; fog is always linear
	int16_t fogMode;         // carried
	bool useCustomFogColor;
	float fogColor[4];
	float ambientBrightness;
	float ambientColor[3];
	int32_t numFillLights;
	Vector3D fillDirection[MAX_FILL_LIGHTS];   // direction the light travels
	float fillColor[MAX_FILL_LIGHTS][3];
	float fillBrightness[MAX_FILL_LIGHTS];
};

struct ViewSetup
{
	bool isActive;
	bool usePane;
	int16_t paneInsets[4];
	float aspectRatio;
	Point3D cameraFrom;
	Point3D cameraTo;
	Vector3D cameraUp;
	float fov;
	float hither;
	float yon;
	float clearColor[4];
	bool useFog;
	float fogStart;
	float fogEnd;
	float fogDensity;
	int16_t fogMode;
	bool useCustomFogColor;
	float fogColor[4];
	float ambientBrightness;
	float ambientColor[3];
	int32_t numFillLights;
	Vector3D fillDirection[MAX_FILL_LIGHTS];
	float fillColor[MAX_FILL_LIGHTS][3];
	float fillBrightness[MAX_FILL_LIGHTS];
	Point3D debugLineOrigin;      // drawn by the collision debug view
	Vector3D debugLineDirection;
};

using ViewDrawRoutine = void (*)(ViewSetup*);

// Camera matrices of the current frame (row vectors).
extern Matrix4x4 gViewMatrix;
extern Matrix4x4 gProjectionMatrix;
extern Matrix4x4 gViewProjectionMatrix;
extern Matrix4x4 gWindowToClipMatrix;
extern Matrix4x4 gWindowToClipAspectMatrix;
extern PlaneEquation gFrustumPlanes[6];

// Frame timing: gFrameRate in [9, 500]; gFrameStep = 1 / gFrameRate seconds.
extern float gFrameRate;
extern float gFrameStep;

// The view currently set up (null when none); exactly one is live at a time.
extern ViewSetup* gCurrentViewSetup;
ViewSetup* QD3D_GetActiveView();

// Shows the finished frame; swaps the game window's buffers (tests keep the frame in the back buffer).
extern void (*gPresentFrame)();

void QD3D_DefaultViewDef(ViewDef* def);
void QD3D_SetupWindow(ViewDef* def, ViewSetup** outSetup);
// A view with every default value (QD3D_DefaultViewDef, then QD3D_SetupWindow).
void QD3D_SetupDefaultWindow(ViewSetup** outSetup);
void QD3D_DisposeWindowSetup(ViewSetup** setup);
// Draws and presents one frame; false when the draw interval skipped it (see QD3D_SetDrawInterval).
bool QD3D_DrawScene(ViewSetup* setup, ViewDrawRoutine drawRoutine);
// Computes the camera, frustum and window matrices and loads them (and the light positions) into GL.
void QD3D_ComputeCameraMatrices(ViewSetup* setup);
// The same matrices without touching GL.
void QD3D_CalcCameraMatrices(ViewSetup* setup);

void QD3D_SetCameraPosition(ViewSetup* setup, const Point3D* from);
void QD3D_SetCameraPositionAndTarget(ViewSetup* setup, const Point3D* from, const Point3D* to);
void QD3D_OffsetCamera(ViewSetup* setup, const Vector3D* fromDelta, const Vector3D* toDelta);

void QD3D_SetDebugLine(ViewSetup* setup, const Point3D* origin, const Vector3D* direction);
void QD3D_DrawDebugLine(const ViewSetup* setup);

void UpdateFrameTiming();

// Deterministic runs: every frame lasts exactly `seconds` of game time, whatever the clock says, and
// UpdateFrameTiming never waits. 0 goes back to measured frames.
void QD3D_SetFixedFrameStep(float seconds);
bool QD3D_IsFrameStepFixed();

// Draw only every nth scene (1 = all). A skipped scene still computes the camera matrices and frustum,
// which game logic reads, but renders and presents nothing; the caller then brings up to date what the
// draw would have computed that play depends on (which objects the camera sees).
void QD3D_SetDrawInterval(int n);

// Frame-clock source: the performance counter and its frequency, and a sleep. Tests replace it.
struct FrameClock
{
	uint64_t (*now)();
	uint64_t (*frequency)();
	void (*sleepMilliseconds)(uint32_t ms);
};
void QD3D_SetFrameClock(const FrameClock* clock);   // null restores the SDL clock
void QD3D_ResetFrameTiming();                      // forgets the previous frame's counter

bool IsSphereVisible(const Point3D* center, float radius);
bool IsSphereVisibleXZ(const Point3D* center, float radius);

struct WindowRect
{
	float left, top, right, bottom;
};
WindowRect Render_PaneToWindowRect(const int16_t paneInsets[4], int logicalWidth, int logicalHeight);
WindowRect Render_PaneToWindowRectIn(const int16_t paneInsets[4], int logicalWidth, int logicalHeight,
                                     int windowWidth, int windowHeight);
