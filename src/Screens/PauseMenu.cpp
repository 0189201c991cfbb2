// The in-level pause menu: its pictures and quad, the sound it holds back, and its input loop.
#include "Screens/PauseMenu.h"

#include "Audio/Sound.h"
#include "Input/Input.h"
#include "Persistence/Prefs.h"
#include "QD3D/Renderer.h"
#include "QD3D/TextureFiles.h"
#include "QD3D/TriMesh.h"
#include "QD3D/View.h"
#include "Screens/ScreenFramework.h"
#include "System/Alerts.h"
#include "System/GameFlow.h"
#include "QD3D/LevelCamera.h"
#include "Terrain/SuperTiles.h"
#include "Objects/ObjectNodes.h"
#include "QD3D/MeshEffects.h"
#include "QD3D/ModelGroups.h"
#include "System/DebugOverlay.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr uint32_t kPauseTextureFlags = kTextureFlagClampU | kTextureFlagClampV;
constexpr int32_t kPauseDrawOrder = 4;   // over the level's 2D, under the debug text

GLuint gPauseTextures[NUM_PAUSE_TEXTURES] = {};
TriMeshData* gPauseQuad = nullptr;
RenderModifiers gPauseMods;
Matrix4x4 gPauseTransform;

// The draw routine of the level the menu sits on.
ViewDrawRoutine LevelDraw() { return IsTerrainLoaded() ? DrawTerrain : DrawAllObjects; }

}  // namespace

//---------------------------------------------------------------------------------------------
// Layout and selection
//---------------------------------------------------------------------------------------------
int PauseEntryAt(float x, float y)
{
	// The three entries stack downward from y 0.0456 within the quad's middle 0.8 of width.
	// Anything above, beside or below the last band is no entry. For example, y = 0 gives
	// PAUSE_RESUME, y = -0.1 gives PAUSE_END_GAME and y = -0.3 gives PAUSE_NONE.
	if (x < -0.4f || x > 0.4f || y > 0.0456f)
		return PAUSE_NONE;
	if (y > -0.05168f)
		return PAUSE_RESUME;
	if (y > -0.14288f)
		return PAUSE_END_GAME;
	if (y > -0.24624f)
		return PAUSE_QUIT;
	return PAUSE_NONE;
}

int MovePauseEntry(int entry, int direction)
{
	// With nothing highlighted, either direction lands on the first entry. Otherwise the move
	// stops at the ends instead of wrapping, so entry 2 moved by +1 stays 2.
	if (entry == PAUSE_NONE)
		return PAUSE_RESUME;
	return std::clamp(entry + direction, int(PAUSE_RESUME), int(PAUSE_QUIT));
}

PauseScreenRect PauseMenu_ScreenRect(int windowWidth, int windowHeight, bool force4x3)
{
	const float W = float(windowWidth), H = float(windowHeight);
	// Without the 4:3 preference, or for a zero-sized window, the whole window is the logical
	// screen.
	if (!force4x3 || W <= 0 || H <= 0)
		return {0, 0, W, H};
	// A window wider than 4:3 keeps its full height and narrows the width; otherwise it keeps its
	// full width and reduces the height. For example, 1920x1080 gives 1440x1080 at x 240, and
	// 1024x1024 gives 1024x768 at y 128; the offsets are truncated to whole pixels.
	const float w = W / H >= 4.0f / 3.0f ? H * 4.0f / 3.0f : W;
	const float h = W / H >= 4.0f / 3.0f ? H : W / (4.0f / 3.0f);
	return {std::trunc((W - w) / 2), std::trunc((H - h) / 2), w, h};
}

void PauseMenu_WindowToUnit(const PauseScreenRect& rect, float windowX, float windowY, float* x, float* y)
{
	// x is scaled by the aspect so both axes use half the rect's height as their unit, matching
	// Render_Begin2D_Unit. The rect's centre maps to (0, 0), its top edge to y 1 and its bottom
	// edge to y -1. A zero-sized rect yields (0, 0).
	const float aspect = rect.height > 0 ? rect.width / rect.height : 1.0f;
	*x = rect.width > 0 ? ((windowX - rect.x) / rect.width * 2.0f - 1.0f) * aspect : 0.0f;
	*y = rect.height > 0 ? 1.0f - (windowY - rect.y) / rect.height * 2.0f : 0.0f;
}

//---------------------------------------------------------------------------------------------
// The quad and the sound
//---------------------------------------------------------------------------------------------
void PauseMenu_Open()
{
	// Open must be paired with PauseMenu_Close, because the quad pointer doubles as the open flag
	// read by PauseMenu_IsOpen and the texture getters.
	GAME_ASSERT_MESSAGE(!gPauseQuad, "Pause quad already created!");
	PauseAllSound(true);
	Screen_ShowCursor();

	// Entry i shows texture PAUSE_FIRST_TEXTURE + i, so the table index equals the entry value,
	// PAUSE_NONE included.
	for (int i = 0; i < NUM_PAUSE_TEXTURES; i++)
		gPauseTextures[i] = QD3D_LoadTextureFile(PAUSE_FIRST_TEXTURE + i, kPauseTextureFlags);

	gPauseQuad = NewCenteredQuads(1, PAUSE_QUAD_WIDTH, PAUSE_QUAD_HEIGHT);
	gPauseQuad->textureMode = kTextureModeBlended;
	Render_ResetModifiers(&gPauseMods);
	gPauseMods.statusBits = STATUS_BIT_DOUBLESIDED | STATUS_BIT_FOGFREE | STATUS_BIT_NOZWRITE | STATUS_BIT_UNLIT |
		STATUS_BIT_NEVERCULL;
	gPauseMods.drawOrder = kPauseDrawOrder;
	Q3Matrix4x4_SetIdentity(&gPauseTransform);
	// The menu opens with the first entry highlighted at full opacity, the same state DoPaused
	// starts in.
	PauseMenu_Show(PAUSE_RESUME, 1.0f);
}

void PauseMenu_Show(int entry, float opacity)
{
	if (!gPauseQuad)
		return;
	// Out-of-range entries are clamped into the table rather than rejected. Opacity is clamped
	// here too, so DoPaused's negative viewing opacity draws as 0.
	gPauseQuad->glTextureName = gPauseTextures[std::clamp(entry, 0, NUM_PAUSE_TEXTURES - 1)];
	gPauseMods.diffuseColor[3] = std::clamp(opacity, 0.0f, 1.0f);
}

void PauseMenu_DrawLevel(ViewSetup* view)
{
	// The level is always drawn, while the quad is skipped when the menu is closed or fully
	// transparent; this is how holding a camera key shows the bare scene.
	LevelDraw()(view);
	if (!gPauseQuad || gPauseMods.diffuseColor[3] <= 0)
		return;

	// The level's 3D is drawn first; the picture lies over it in the normalised space of the logical screen.
	Render_FlushQueue();
	// The rect is recomputed on each draw, so window resizes and the 4:3 preference take effect at
	// once. The aspect passed to the unit space matches PauseMenu_WindowToUnit, which keeps mouse
	// picks and the picture aligned.
	const PauseScreenRect rect =
		PauseMenu_ScreenRect(Render_GetWindowWidth(), Render_GetWindowHeight(), gPrefs.force4x3 != 0);
	Render_Begin2D_Logical();
	Render_Begin2D_Unit(rect.height > 0 ? rect.width / rect.height : 1.0f);
	Render_SubmitMesh(gPauseQuad, &gPauseTransform, &gPauseMods, nullptr);
	// The queued quad is flushed while the 2D states are still active, then the two nested 2D
	// modes are ended in turn.
	Render_FlushQueue();
	Render_End2D();
	Render_End2D();
}

void PauseMenu_Close()
{
	// Each resource is released only if it exists, and every texture name is zeroed, so a later
	// Open starts from an empty table and the getters return 0.
	if (gPauseQuad)
	{
		TriMesh_Free(gPauseQuad);
		gPauseQuad = nullptr;
	}
	for (GLuint& texture : gPauseTextures)
	{
		if (texture)
			Render_DeleteTexture(texture);
		texture = 0;
	}
	// The cursor and the sound are restored last, the reverse of the order in PauseMenu_Open.
	Screen_HideCursor();
	PauseAllSound(false);
}

bool PauseMenu_IsOpen() { return gPauseQuad != nullptr; }

GLuint PauseMenu_EntryTexture(int entry)
{
	return gPauseQuad && entry >= 0 && entry < NUM_PAUSE_TEXTURES ? gPauseTextures[entry] : 0;
}

GLuint PauseMenu_ShownTexture() { return gPauseQuad ? gPauseQuad->glTextureName : 0; }

//---------------------------------------------------------------------------------------------
// DoPaused
//---------------------------------------------------------------------------------------------
void DoPaused()
{
	// A stick move needs a deflection past half. Hiding the menu drops opacity to -30, and at 3
	// per second it takes 10 seconds after the camera keys are released to climb back to 0, then
	// another third of a second to reach full view.
	constexpr float kStickThreshold = 0.5f;
	constexpr float kViewingOpacity = -30.0f;
	constexpr float kOpacityClimb = 3.0f;
	constexpr float kMouseSelectOpacity = 0.9f;

	PauseMenu_Open();
	ClearAllInputs();
	Screen_TraceReady("paused");

	int entry = PAUSE_RESUME;
	float opacity = 1.0f;
	bool stickArmed = true;
	bool leave = false;
	while (!leave)
	{
		PollInput();   // the level stays frozen: no object moves
		// dt is read before the 10 ms sleep, so it is the step that UpdateFrameTiming measured for
		// the previous frame.
		const float dt = gFrameStep;
		SDL_Delay(10);

		// Pause or back always resumes, whatever entry is highlighted.
		if (GetNewKeyState(kKey_Pause) || GetNewKeyState(kKey_MenuBack))
		{
			entry = PAUSE_RESUME;
			break;
		}

		const int before = entry;
		const VirtualCursor cursor = UpdateVirtualCursor();
		// The mouse selects only while the menu is nearly opaque, so moving the cursor over a
		// hidden picture changes nothing.
		if (cursor.moved && opacity >= kMouseSelectOpacity)
		{
			float x, y;
			PauseMenu_WindowToUnit(PauseMenu_ScreenRect(gWindowWidth, gWindowHeight, gPrefs.force4x3 != 0),
				float(cursor.x), float(cursor.y), &x, &y);
			entry = PauseEntryAt(x, y);
		}
		if (GetNewKeyState(kKey_Forward))
			entry = MovePauseEntry(entry, -1);
		if (GetNewKeyState(kKey_Backward))
			entry = MovePauseEntry(entry, +1);
		const InputVector stick = GetControllerStick(false);
		// The stick moves one entry per push: after a move, it must return inside the threshold
		// before it can move again.
		if (stickArmed && (stick.y < -kStickThreshold || stick.y > kStickThreshold))
		{
			entry = MovePauseEntry(entry, stick.y < 0 ? -1 : +1);
			stickArmed = false;
		}
		else if (stick.y > -kStickThreshold && stick.y < kStickThreshold)
			stickArmed = true;
		// The select sound plays only for a real change, not when the mouse leaves every entry.
		if (entry != before && entry != PAUSE_NONE)
			Screen_PlayEffect(EFFECT_SELECT);

		// Holding a camera key hides the menu so that the frozen scene can be looked at.
		if (GetKeyState(kKey_SwivelCameraLeft) || GetKeyState(kKey_SwivelCameraRight) || GetKeyState(kKey_ZoomIn) ||
			GetKeyState(kKey_ZoomOut))
			opacity = kViewingOpacity;
		// While the menu is faded, the camera keys still turn the orbit and the level camera is
		// updated, so the frozen scene can be inspected. Once opacity is back at 1, the camera
		// stays still.
		if (opacity < 1.0f)
		{
			opacity = std::min(1.0f, opacity + kOpacityClimb * dt);
			if (GetKeyState(kKey_SwivelCameraLeft))
				gCamOrbitSpeed -= 2.0f;
			if (GetKeyState(kKey_SwivelCameraRight))
				gCamOrbitSpeed += 2.0f;
			UpdateLevelCamera();
		}
		PauseMenu_Show(entry, opacity);

		// Nothing is drawn when the level has no active view, but input is still read.
		if (QD3D_GetActiveView())
			QD3D_DrawScene(QD3D_GetActiveView(), PauseMenu_DrawLevel);
		UpdateFrameTiming();
		PumpEvents();

		// A confirm with no entry under the cursor is ignored, so a click outside the picture
		// keeps the menu open.
		if ((GetNewClick() || GetNewKeyState(kKey_MenuConfirm) || GetNewKeyState(kKey_MenuPadConfirm)) &&
			entry != PAUSE_NONE)
			leave = true;
	}

	PauseMenu_Close();
	UpdateFrameTiming();
	UpdateFrameTiming();
	ClearAllInputs();   // steering input held while paused must not push the player on return

	// Resume needs no action here. End game sets the flag for the level loop, and quit shuts down
	// directly from this point.
	if (entry == PAUSE_END_GAME)
		gGameIsOver = true;
	else if (entry == PAUSE_QUIT)
		ShutdownAndQuit();
}
