// The route runner: plays a route script in the deterministic mode (`verdil --playroute FILE`).
//
// The deterministic mode fixes the frame step at 1/60 s, never waits on vsync or the clock, seeds the random
// generator with a constant, uses the default game preferences, and takes input only from the script: the
// runner is the keyboard that PollInput reads, once per poll (one poll per frame of every screen). It
// watches the trace lines of the "events" and "screens" channels in-process, whether or not they are
// printed. The script advances one command at a time; every command ends within its bounded duration,
// so a route always ends, with "ROUTE ok" (exit code 0) or "ROUTE FAIL line <n>: <reason>" (exit code 1).
//
// Invariants: keys are all up on every poll unless the current command holds them; a command that ended
// (or failed) never presses anything again; events are consumed in order (an expect never matches a line
// that came before what the previous expect or level command matched); expect-pixel reads a frame drawn after
// it started, and a run of consecutive expect-pixel lines reads one and the same frame.
#pragma once

#include <cstdint>

struct RouteScript;

constexpr uint32_t ROUTE_RANDOM_SEED = 0x56524C31;   // a fixed seed: every run of a route draws the same numbers
constexpr int ROUTE_HISTORY_SIZE = 256;               // trace lines kept for expect
constexpr int ROUTE_HISTORY_LINE = 128;

// Whether this run plays a route (--playroute was given).
bool Route_IsActive();

// Reads the route named on the command line. On failure prints "ROUTE FAIL line <n>: <reason>" and returns
// false: the process then ends with code 1 before opening its window.
bool Route_LoadFromLaunchOptions();

// Loads an already parsed script and switches the deterministic mode on: fixed step, draw interval,
// scripted input, the trace observer. `drawEvery` draws one scene in that many.
void Route_Start(const RouteScript& script, int drawEvery);

// Route_Start with the script read by Route_LoadFromLaunchOptions and the command line's draw interval.
void Route_StartFromLaunchOptions();

// Switches everything Route_Start did off again (tests).
void Route_Stop();

// The game preferences that change play (difficulty, relative keys, detail, bars, 4:3, steering) back to
// their defaults for this run; the display ones (fullscreen, antialiasing) stay as the player set them.
void Route_ApplyFixedPrefs();

// The route's game shell, entered by RunGameShell after the managers are up: starts the levels that the
// script asks for and otherwise runs empty frames. Never returns.
[[noreturn]] void Route_RunShell();

// Called as each level is set up: in the deterministic mode the random generator starts again from the fixed
// seed, so that a level plays the same whether a route starts it alone or reaches it from the level before.
void Route_OnLevelSetUp();

// One poll: advances the script by a frame and fills the keyboard for it.
void Route_FeedKeys(uint8_t keys[]);

// The process exit code once the game has left its loops: the route's own when it ended, else 1 with
// "ROUTE FAIL line <n>: the game quit before the route ended".
int Route_ExitCode();

// Whether the route has ended (ok or failed), and its line for the last failure (tests).
bool Route_HasEnded();
bool Route_Succeeded();
const char* Route_LastResult();   // the ROUTE line printed at the end ("" before)

// Where expect-pixel reads the drawn frame: fills `rgba` (width x height pixels, rows bottom-up as GL reads
// them) from the frame about to be shown; false when the window is not that size. The default reads the GL
// back buffer; tests replace it.
using RoutePixelReader = bool (*)(uint8_t rgba[], int width, int height);
void Route_SetPixelReader(RoutePixelReader reader);

// What happens when the route ends: by default the game's orderly quit. Tests replace it.
using RouteEndHandler = void (*)();
void Route_SetEndHandler(RouteEndHandler handler);
