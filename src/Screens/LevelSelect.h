// The level-select screen (F10 held when a game starts) and the in-level pause menu.
#pragma once

// True with gLevelIndex set to the picked level; false when left.
bool DoLevelSelect();

// ---- Pause menu ----
enum
{
	PAUSE_RESUME = 0,
	PAUSE_END_GAME = 1,
	PAUSE_QUIT = 2,
	PAUSE_NONE = 3,
};
constexpr int NUM_PAUSE_TEXTURES = 4;

// The entry under a point of the pause quad's space (x and y in -0.4..0.4, -0.304..0.304, y up).
int PauseEntryAt(float x, float y);
// Up (-1) or down (+1) from an entry: within 0..2, and from no entry to the first.
int MovePauseEntry(int entry, int direction);

void DoPaused();
