// The level-select screen.
#include "Screens/LevelSelect.h"

#include "Input/Input.h"
#include "Screens/ScreenFramework.h"
#include "System/Alerts.h"
#include "System/GameFlow.h"
#include "Terrain/SuperTiles.h"
#include "Objects/ObjectNodes.h"
#include "QD3D/MeshEffects.h"
#include "QD3D/ModelGroups.h"
#include "QD3D/Renderer.h"
#include "QD3D/View.h"
#include "System/DebugOverlay.h"

#include <cstdio>

//---------------------------------------------------------------------------------------------
// DoLevelSelect
//---------------------------------------------------------------------------------------------
bool DoLevelSelect()
{
	// Each level gets a text line and a pick quad whose pick ID is the level index, so
	// gHoveredPick can be used directly as a level. Level 2's line, for example, sits at y = 80 -
	// 18 × 2 = 44.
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
	// The preview stays hidden until a level line is hovered.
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
		// With nothing hovered, the type falls back to 3510, but the item is hidden in that case.
		preview->type = int16_t(3510 + (gHoveredPick == NO_PICK ? 0 : gHoveredPick));
		// Every line's colour is rewritten each frame, so only the hovered line shows the
		// highlight and the others return to dark.
		for (int level = 0; level < NUM_LEVELS; level++)
			for (int c = 0; c < 4; c++)
				lines[level]->color[c] = level == gHoveredPick ? kHighlight[c] : kDark[c];
		Screen_EndFrame();

		// A pick stores the level and returns true. MenuBack or MenuPadBack leaves with false and
		// gLevelIndex untouched.
		if (Screen_ChosePick())
		{
			gLevelIndex = int16_t(gHoveredPick);
			picked = true;
			break;
		}
		if (GetNewKeyState(kKey_MenuBack) || GetNewKeyState(kKey_MenuPadBack))
			break;
	}
	// Runs on both ways out of the loop.
	ScreenCleanup();
	return picked;
}
