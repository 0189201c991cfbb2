// The level-select screen and the pause menu.
#include "Screens/LevelSelect.h"

#include "Input/Input.h"
#include "Screens/ScreenFramework.h"
#include "System/Alerts.h"
#include "System/GameFlow.h"
#include "System/PendingSubsystems.h"
#include "Terrain/SuperTiles.h"

#include <SDL.h>

#include <cstdio>

//---------------------------------------------------------------------------------------------
// DoLevelSelect
//---------------------------------------------------------------------------------------------
bool DoLevelSelect()
{
	MakeScreenBackground(2);
	const float kDark[4] = {0.1f, 0.1f, 0.1f, 1.0f};
	const float kHighlight[4] = {0.9f, 0.3f, 0.1f, 1.0f};
	Screen_AddText("Level Select", {0, 110, 0}, 0.45f, kDark, 0);
	ScreenItem* lines[NUM_LEVELS];
	for (int level = 0; level < NUM_LEVELS; level++)
	{
		char text[64];
		std::snprintf(text, sizeof(text), "Level %d: %s", level + 1, kLevelNames[level]);
		const Point3D at = {-80, 80 - 18.0f * float(level), 0};
		lines[level] = Screen_AddText(text, at, 0.25f, kDark, 0);
		Screen_NewPickQuad(at, 100, 14.4f, level);
	}
	// The hovered level's preview picture (textures 3510 + level).
	ScreenItem* preview = Screen_AddModel(-1, 3510, {80, 0, 0}, 175, 0);
	preview->hidden = true;

	Screen_ShowCursor();
	bool picked = false;
	for (;;)
	{
		Screen_BeginFrame();
		GetHoveredPick();
		if (gHoveredPick != NO_PICK)
			GAME_ASSERT(gHoveredPick < NUM_LEVELS);
		preview->hidden = gHoveredPick == NO_PICK;
		preview->type = int16_t(3510 + (gHoveredPick == NO_PICK ? 0 : gHoveredPick));
		for (int level = 0; level < NUM_LEVELS; level++)
			for (int c = 0; c < 4; c++)
				lines[level]->color[c] = level == gHoveredPick ? kHighlight[c] : kDark[c];
		Screen_EndFrame();

		if (Screen_ChosePick())
		{
			gLevelIndex = int16_t(gHoveredPick);
			picked = true;
			break;
		}
		if (GetNewKeyState(kKey_MenuBack) || GetNewKeyState(kKey_MenuPadBack))
			break;
	}
	ScreenCleanup();
	return picked;
}

//---------------------------------------------------------------------------------------------
// Pause menu
//---------------------------------------------------------------------------------------------
int PauseEntryAt(float x, float y)
{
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
	if (entry == PAUSE_NONE)
		return PAUSE_RESUME;
	const int next = entry + direction;
	if (next < PAUSE_RESUME)
		return PAUSE_RESUME;
	if (next > PAUSE_QUIT)
		return PAUSE_QUIT;
	return next;
}

void DoPaused()
{
	constexpr float kStickThreshold = 0.5f;
	constexpr float kViewingOpacity = -30.0f;
	constexpr float kOpacityClimb = 3.0f;
	constexpr float kMouseSelectOpacity = 0.9f;

	Screen_ShowCursor();
	ClearAllInputs();

	int entry = PAUSE_RESUME;
	float opacity = 1.0f;
	bool stickArmed = true;
	bool leave = false;
	while (!leave)
	{
		PollInput();   // the level stays frozen: no object moves
		const float dt = gFrameStep;
		SDL_Delay(10);

		if (GetNewKeyState(kKey_Pause) || GetNewKeyState(kKey_MenuBack))
		{
			entry = PAUSE_RESUME;
			break;
		}

		const int before = entry;
		const VirtualCursor cursor = UpdateVirtualCursor();
		if (cursor.moved && opacity >= kMouseSelectOpacity && gWindowWidth > 0 && gWindowHeight > 0)
		{
			// The quad spans 0.8 x 0.608 of the normalised 2D space, centred, with y up.
			const float aspect = float(gWindowWidth) / float(gWindowHeight);
			const float nx = (float(cursor.x) / float(gWindowWidth) * 2.0f - 1.0f) * aspect;
			const float ny = 1.0f - float(cursor.y) / float(gWindowHeight) * 2.0f;
			entry = PauseEntryAt(nx, ny);
		}
		if (GetNewKeyState(kKey_Forward))
			entry = MovePauseEntry(entry, -1);
		if (GetNewKeyState(kKey_Backward))
			entry = MovePauseEntry(entry, +1);
		const InputVector stick = GetControllerStick(false);
		if (stickArmed && (stick.y < -kStickThreshold || stick.y > kStickThreshold))
		{
			entry = MovePauseEntry(entry, stick.y < 0 ? -1 : +1);
			stickArmed = false;
		}
		else if (stick.y > -kStickThreshold && stick.y < kStickThreshold)
			stickArmed = true;
		if (entry != before && entry != PAUSE_NONE)
			Screen_PlayEffect(EFFECT_SELECT);

		if (GetKeyState(kKey_SwivelCameraLeft) || GetKeyState(kKey_SwivelCameraRight) || GetKeyState(kKey_ZoomIn) ||
			GetKeyState(kKey_ZoomOut))
			opacity = kViewingOpacity;
		if (opacity < 1.0f)
		{
			opacity += kOpacityClimb * dt;
			if (opacity > 1.0f)
				opacity = 1.0f;
			if (GetKeyState(kKey_SwivelCameraLeft))
				gCamOrbitSpeed -= 2.0f;
			if (GetKeyState(kKey_SwivelCameraRight))
				gCamOrbitSpeed += 2.0f;
			UpdateLevelCamera();
		}

		if (QD3D_GetActiveView())
			QD3D_DrawScene(QD3D_GetActiveView(), IsTerrainLoaded() ? DrawTerrain : DrawAllObjects);
		UpdateFrameTiming();
		PumpEvents();

		if ((GetNewClick() || GetNewKeyState(kKey_MenuConfirm) || GetNewKeyState(kKey_MenuPadConfirm)) &&
			entry != PAUSE_NONE)
			leave = true;
	}

	Screen_HideCursor();
	UpdateFrameTiming();
	UpdateFrameTiming();
	ClearAllInputs();

	if (entry == PAUSE_END_GAME)
		gGameIsOver = true;
	else if (entry == PAUSE_QUIT)
		ShutdownAndQuit();
}
