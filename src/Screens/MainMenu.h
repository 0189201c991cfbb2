// The main menu and its idle return to the title (the help pages it opens are in HelpScreens.h).
#pragma once

#include <cstdint>

// The menu's picks.
enum
{
	MAINMENU_PICK_HELP = 0,
	MAINMENU_PICK_HIGHSCORES = 1,
	MAINMENU_PICK_NEWGAME = 2,
	MAINMENU_PICK_QUIT = 3,
	MAINMENU_PICK_RESTORE = 4,
	MAINMENU_PICK_SETTINGS = 5,
	NUM_MAINMENU_PICKS
};

constexpr float MAINMENU_IDLE_SECONDS = 20.0f;

// True when the menu stood idle (back to the title); false when a game is to be played.
bool RunMainMenu();

// The menu walker's step toward an icon in the menu plane: turns the heading (radians, 0 along +x)
// toward the target by at most turnRate * dt and moves speed * dt along it. True once within reach.
struct MenuWalker
{
	float x, y;
	float heading;
};
bool StepMenuWalker(MenuWalker* walker, float targetX, float targetY, float dt);

// The idle timer: restarted by any movement, true once it has run out.
struct IdleTimer
{
	float seconds;
};
bool UpdateIdleTimer(IdleTimer* timer, bool playerMoved, float dt);
