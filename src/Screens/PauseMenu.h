// The in-level pause menu: a picture of its three entries drawn over the frozen level, chosen with the
// mouse, the keys or the stick, while every sound and the music wait.
//
// Invariants: at most one pause quad exists (between PauseMenu_Open and PauseMenu_Close); while it exists
// the effect channels and the music are paused, and the quad shows the texture of the highlighted entry.
#pragma once

#include <GL/gl.h>

struct ViewSetup;

enum
{
	PAUSE_RESUME = 0,
	PAUSE_END_GAME = 1,
	PAUSE_QUIT = 2,
	PAUSE_NONE = 3,
};
constexpr int NUM_PAUSE_TEXTURES = 4;
constexpr int PAUSE_FIRST_TEXTURE = 1500;   // texture 1500 + entry; 1503 shows no entry highlighted

// The quad's size in the normalised 2D space (the height of the logical screen is 2, y up).
constexpr float PAUSE_QUAD_WIDTH = 0.8f;
constexpr float PAUSE_QUAD_HEIGHT = 0.608f;

// The entry under a point of the pause quad's space (x and y in -0.4..0.4, -0.304..0.304, y up).
int PauseEntryAt(float x, float y);
// Up (-1) or down (+1) from an entry: within 0..2, and from no entry to the first.
int MovePauseEntry(int entry, int direction);

// The area of the window the menu is laid out in (the logical screen: the whole window, or the centred
// 4:3 rectangle when the 4:3 preference is set), in pixels from the top-left corner.
struct PauseScreenRect
{
	float x, y, width, height;
};
PauseScreenRect PauseMenu_ScreenRect(int windowWidth, int windowHeight, bool force4x3);
// A window point (pixels, top-left origin) in the normalised 2D space of that area.
void PauseMenu_WindowToUnit(const PauseScreenRect& rect, float windowX, float windowY, float* x, float* y);

// Pauses all sound, shows the cursor, loads the entry pictures and makes the quad (fatal when one exists).
void PauseMenu_Open();
// Shows the picture of an entry (0..3) at an opacity (clamped to 0..1 when drawn).
void PauseMenu_Show(int entry, float opacity);
// The level's draw routine followed by the pause quad.
void PauseMenu_DrawLevel(ViewSetup* view);
// Frees the pictures and the quad, hides the cursor and resumes the sound.
void PauseMenu_Close();

bool PauseMenu_IsOpen();
GLuint PauseMenu_EntryTexture(int entry);   // 0 while closed
GLuint PauseMenu_ShownTexture();            // 0 while closed

// The menu itself, run from the level loop on the pause key; may set gGameIsOver or quit.
void DoPaused();
