// Route scripts: the plain-text format that tells the route runner how to play a level, one command per
// line, and its parser.
//
// A script is at most ROUTE_MAX_COMMANDS commands; "#" starts a comment; blank lines are skipped. Every
// duration and timeout is held in frames of the fixed 1/60 s step, and every command's duration is bounded
// (ROUTE_MAX_SECONDS), so that a route always ends. A parsed command keeps the number of its source line
// and of its file (0: the script itself, else an included file) for failure messages.
//
// "include FILE" copies another script's commands in its place, up to that script's own "end" (which ends
// only the included script); a relative name is taken from the including file's folder. Includes nest at
// most ROUTE_MAX_INCLUDE_DEPTH deep, so that a file including itself fails instead of looping.
#pragma once

#include <cstdint>

constexpr int ROUTE_MAX_COMMANDS = 4096;           // enough for the ten levels' routes in one run
constexpr int ROUTE_MAX_LINE = 256;
constexpr int ROUTE_MAX_FILTERS = 4;           // key=value filters of one expect
constexpr int ROUTE_MAX_NAME = 32;              // event or screen name, filter text, typed text
constexpr int ROUTE_MAX_FILES = 32;             // the script and the files it includes
constexpr int ROUTE_MAX_FILE_NAME = 64;         // an included file's name as failure messages show it
constexpr int ROUTE_MAX_INCLUDE_DEPTH = 4;
constexpr int ROUTE_MAX_PATH = 512;
constexpr int ROUTE_FRAMES_PER_SECOND = 60;     // the deterministic mode's fixed step
constexpr float ROUTE_MAX_SECONDS = 3600.0f;
constexpr float ROUTE_DEFAULT_GOTO_RADIUS = 100.0f;
constexpr float ROUTE_DEFAULT_GOTO_TIMEOUT = 30.0f;
constexpr float ROUTE_DEFAULT_EXPECT_TIMEOUT = 10.0f;
constexpr float ROUTE_DEFAULT_LEVEL_TIMEOUT = 60.0f;
constexpr int ROUTE_SCREEN_WIDTH = 640;         // the window of the deterministic mode: logical screen = pixels
constexpr int ROUTE_SCREEN_HEIGHT = 480;
constexpr int ROUTE_DEFAULT_PIXEL_TOLERANCE = 8;

enum class RouteOp : uint8_t
{
	Level,          // level <n>
	NewGame,        // new-game [timeout]
	Type,           // type <text>
	Wait,           // wait <seconds>
	Goto,           // goto <x> <z> [radius] [timeout]
	GotoBoss,       // goto-boss <dx> <dz> [radius] [timeout]: toward the level's boss, wherever it is now
	Press,          // press <action>
	Hold,           // hold <action> <seconds>
	Cheat,          // cheat <F1..F7> [seconds]
	Expect,         // expect <event> [key=value ...] [timeout]
	ExpectScreen,   // expect-screen <name> [timeout]
	ExpectPlayer,   // expect-player <field> <op> <value> [timeout]
	ExpectPixel,    // expect-pixel <x> <y> <r> <g> <b> [tolerance]
	Die,            // die: the player's health runs out at once, as from a fatal hit (a test aid)
	End,            // end
};

// What expect-player reads from the game.
enum class RouteField : uint8_t
{
	Health, Lives, Ball, Form, Anim, X, Y, Z, Grounded, Dead, Score,
	Hits,   // hits that cost health since the current level started (its "hurt" events)
};

enum class RouteCompare : uint8_t
{
	Less, LessOrEqual, Greater, GreaterOrEqual, Equal, NotEqual,
};

struct RouteCommand
{
	RouteOp op;
	int line;                  // 1-based line in its file
	int file;                  // index in RouteScript::files (0: the script itself)
	int level;                 // Level
	int frames;                // Wait, Hold, Cheat: duration; Goto, Expect*, Level, NewGame: timeout
	float x, z, radius;        // Goto; GotoBoss: x, z are the offset from the boss
	int action;                // Press, Hold: a kKey_ action
	int cheatKey;              // Cheat: 1..7 for F1..F7
	char name[ROUTE_MAX_NAME]; // Expect: event name; ExpectScreen: screen name; Type: the text
	char filters[ROUTE_MAX_FILTERS][ROUTE_MAX_NAME];
	int numFilters;
	RouteField field;          // ExpectPlayer
	RouteCompare compare;
	float value;               // ExpectPlayer (form: 0 bug, 1 ball)
	int pixelX, pixelY;        // ExpectPixel: window pixel, top-left origin
	uint8_t rgb[3];            // ExpectPixel: wanted colour
	int tolerance;             // ExpectPixel: largest difference per channel
};

struct RouteScript
{
	RouteCommand commands[ROUTE_MAX_COMMANDS];
	int numCommands;
	char files[ROUTE_MAX_FILES][ROUTE_MAX_FILE_NAME];   // names of the included files; files[0] is ""
	int numFiles;
};

struct RouteParseError
{
	int line;                  // 0 when the failure is not tied to a line (unreadable file); in an included
	                           // file's failure, the line of the include (the reason names the file's line)
	char reason[200];
};

// Parses a whole script held in memory; its includes are taken from `folder` (null: the working folder).
// Returns false with the first error.
bool Route_ParseText(const char* text, RouteScript* script, RouteParseError* error, const char* folder = nullptr);

// Reads and parses a script file.
bool Route_ParseFile(const char* path, RouteScript* script, RouteParseError* error);

// The name of a command's file for messages: "" for the script itself.
const char* Route_CommandFile(const RouteScript& script, const RouteCommand& command);

// The scancode that types a character in a `type` command: its letter or digit key, else a key bound to
// no action.
int Route_ScancodeForCharacter(char c);

// The route's action names ("forward", "jump", ...) and the kKey_ action each stands for; -1 if unknown.
int Route_ActionFromName(const char* name);
const char* Route_ActionName(int action);

// Seconds of the fixed step to whole frames (rounded to nearest).
int Route_SecondsToFrames(float seconds);

// The comparison of an expect-player line.
bool Route_Compare(float actual, RouteCompare compare, float wanted);
