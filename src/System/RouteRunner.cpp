// The route runner: the deterministic mode, the per-frame script state machine and the route's game shell.
#include "System/RouteRunner.h"

#include "Input/Input.h"
#include "Persistence/Prefs.h"
#include "Player/Player.h"
#include "QD3D/LevelCamera.h"
#include "QD3D/Renderer.h"
#include "QD3D/View.h"
#include "Screens/Bonus.h"
#include "Screens/Infobar.h"
#include "Screens/MainMenu.h"
#include "Screens/ScreenFramework.h"
#include "Screens/TitleScreens.h"
#include "Skeleton/SkeletonAnim.h"
#include "System/Alerts.h"
#include "System/GameFlow.h"
#include "System/RouteAutopilot.h"
#include "System/RouteScript.h"
#include "System/StartUp.h"
#include "System/Trace.h"
#include "Objects/ObjectNodes.h"
#include "QD3D/MeshEffects.h"
#include "QD3D/ModelGroups.h"
#include "System/DebugOverlay.h"

#include <SDL.h>
#include <GL/gl.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr float kFixedFrameStep = 1.0f / float(ROUTE_FRAMES_PER_SECOND);

// A trace line seen by the runner, numbered in arrival order.
struct SeenLine
{
	uint32_t seq;
	TraceChannel channel;
	char text[ROUTE_HISTORY_LINE];
};

enum class StepResult
{
	Done,   // the command is over; the next one starts in this same poll
	Busy,   // the command used this poll
};

struct RouteState
{
	bool active = false;
	bool ended = false;
	bool succeeded = false;
	RouteScript* script = nullptr;
	int index = 0;             // current command
	int elapsed = 0;           // polls spent in the current command
	uint32_t cursor = 0;       // first trace line an expect may match
	uint8_t steer = 0;         // the autopilot's keys last poll
	int requestedLevel = -1;   // a level command waiting for the shell
	bool requestedNewGame = false;  // a new-game command waiting for the shell
	bool sequenceRunning = false;
	uint32_t introSeenSeq = 0; // the level intro screen (0: not seen) while a level command waits
	uint32_t saveQuestionSeq = 0;  // ... the bonus screen's save question
	uint32_t titleSeq = 0;     // the title screen while a new-game command waits
	uint32_t mainMenuSeq = 0;  // ... the main menu
	char result[300] = "";
};

// The frame that expect-pixel reads (one window of the deterministic mode, rows bottom-up).
struct PixelCapture
{
	bool wanted = false;    // read the next frame that is drawn
	bool taken = false;     // a frame was read since it was last wanted
	bool sizeOk = false;    // ... and the window had the deterministic mode's size
	uint8_t rgba[ROUTE_SCREEN_WIDTH * ROUTE_SCREEN_HEIGHT * 4];
};

bool ReadBackBuffer(uint8_t rgba[], int width, int height)
{
	if (Render_GetWindowWidth() != width || Render_GetWindowHeight() != height)
		return false;
	glPixelStorei(GL_PACK_ALIGNMENT, 1);
	glReadBuffer(GL_BACK);
	glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
	return true;
}

RouteState gRoute;
RouteScript gLoadedScript;
PixelCapture gCapture;
RoutePixelReader gPixelReader = ReadBackBuffer;
void (*gShowFrame)() = nullptr;   // what presented frames before the route took over
SeenLine gHistory[ROUTE_HISTORY_SIZE];
uint32_t gNextSeq = 1;
RouteEndHandler gEndHandler = nullptr;
int gHitsThisLevel = 0;

const SeenLine* FindLine(TraceChannel channel, uint32_t seq)
{
	if (seq >= gNextSeq || gNextSeq - seq > ROUTE_HISTORY_SIZE)
		return nullptr;
	const SeenLine& line = gHistory[seq % ROUTE_HISTORY_SIZE];
	return line.seq == seq && line.channel == channel ? &line : nullptr;
}

// Whether the text holds `word` as a whole space-separated word.
bool HasWord(const char* text, const char* word)
{
	const size_t length = std::strlen(word);
	for (const char* p = std::strstr(text, word); p; p = std::strstr(p + 1, word))
		if ((p == text || p[-1] == ' ') && (p[length] == ' ' || p[length] == '\0'))
			return true;
	return false;
}

// "EVENT <name> k=v ..." or "SCREEN <n> <name>": the name word.
bool NameIs(const SeenLine& line, const char* name)
{
	const char* p = std::strchr(line.text, ' ');
	if (!p)
		return false;
	p++;
	if (line.channel == kTrace_Screens)
	{
		p = std::strchr(p, ' ');
		if (!p)
			return false;
		p++;
	}
	const size_t length = std::strlen(name);
	return std::strncmp(p, name, length) == 0 && (p[length] == ' ' || p[length] == '\0');
}

// The first line from `from` on of this channel and name with every filter word; its sequence number or 0.
uint32_t FindMatch(uint32_t from, TraceChannel channel, const char* name, const char (*filters)[ROUTE_MAX_NAME],
	int numFilters)
{
	if (gNextSeq - from > ROUTE_HISTORY_SIZE)
		from = gNextSeq - ROUTE_HISTORY_SIZE;
	for (uint32_t seq = from; seq < gNextSeq; seq++)
	{
		const SeenLine* line = FindLine(channel, seq);
		if (!line || !NameIs(*line, name))
			continue;
		bool all = true;
		for (int i = 0; i < numFilters && all; i++)
			all = HasWord(line->text, filters[i]);
		if (all)
			return seq;
	}
	return 0;
}

void ObserveTrace(TraceChannel channel, const char* text)
{
	if (channel != kTrace_Events && channel != kTrace_Screens)
		return;
	// Hits are counted per level: unlike the health gauge, the count doesn't depend on what the level
	// before left, so a check of it holds both alone and in a whole game.
	if (std::strncmp(text, "EVENT level-start ", 18) == 0)
		gHitsThisLevel = 0;
	else if (std::strncmp(text, "EVENT hurt ", 11) == 0)
		gHitsThisLevel++;
	SeenLine& line = gHistory[gNextSeq % ROUTE_HISTORY_SIZE];
	line.seq = gNextSeq++;
	line.channel = channel;
	std::snprintf(line.text, sizeof(line.text), "%s", text);
}

const RouteCommand* CurrentCommand()
{
	if (!gRoute.script || gRoute.script->numCommands == 0)
		return nullptr;
	const int index = gRoute.index < gRoute.script->numCommands ? gRoute.index : gRoute.script->numCommands - 1;
	return &gRoute.script->commands[index];
}

// Records and prints the route's result once.
void ReportEnd(bool ok, const char* reason)
{
	if (gRoute.ended)
		return;
	gRoute.ended = true;
	gRoute.succeeded = ok;
	if (ok)
		std::snprintf(gRoute.result, sizeof(gRoute.result), "ROUTE ok");
	else
	{
		// A command of an included file names it: "line 12 of level3-win.route".
		const RouteCommand* command = CurrentCommand();
		const char* file = command ? Route_CommandFile(*gRoute.script, *command) : "";
		std::snprintf(gRoute.result, sizeof(gRoute.result), "ROUTE FAIL line %d%s%s: %s", command ? command->line : 0,
			file[0] ? " of " : "", file, reason);
	}
	std::printf("%s\n", gRoute.result);
	std::fflush(stdout);
}

// Ends the route and leaves the game the orderly way (the exit code comes from Route_ExitCode).
void EndRoute(bool ok, const char* format, ...) __attribute__((format(printf, 2, 3)));
void EndRoute(bool ok, const char* format, ...)
{
	if (gRoute.ended)
		return;
	char reason[160];
	va_list args;
	va_start(args, format);
	std::vsnprintf(reason, sizeof(reason), format, args);
	va_end(args);
	ReportEnd(ok, reason);
	if (gEndHandler)
		gEndHandler();
	else
		ShutdownAndQuit();
}

float Seconds(int frames)
{
	return float(frames) / float(ROUTE_FRAMES_PER_SECOND);
}

void PressAction(uint8_t keys[], int action)
{
	keys[kKeyBindings[action].key1] = 1;
}

//---------------------------------------------------------------------------------------------
// Game state read by expect-player and goto
//---------------------------------------------------------------------------------------------
float ReadField(RouteField field)
{
	switch (field)
	{
		case RouteField::Health: return gPlayerInfo.health;
		case RouteField::Lives: return float(gPlayerInfo.lives);
		case RouteField::Ball: return gPlayerInfo.ballTime;
		case RouteField::Form: return gPlayerIsBug ? 0.0f : 1.0f;
		case RouteField::Anim:   // the bug's animation, -1 for the ball (as the player trace line shows it)
			return gPlayerIsBug && gPlayerNode && gPlayerNode->Skeleton ? float(gPlayerNode->Skeleton->animNum) : -1.0f;
		case RouteField::X: return gPlayerPosition.x;
		case RouteField::Y: return gPlayerPosition.y;
		case RouteField::Z: return gPlayerPosition.z;
		case RouteField::Grounded: return gPlayerNode && (gPlayerNode->StatusBits & STATUS_BIT_GROUNDED) ? 1.0f : 0.0f;
		case RouteField::Dead: return gPlayerIsDead ? 1.0f : 0.0f;
		case RouteField::Score: return float(gPlayerInfo.score);
		case RouteField::Hits: return float(gHitsThisLevel);
	}
	return 0;
}

const char* FieldName(RouteField field)
{
	static const char* const kNames[] = {"health", "lives", "ball", "form", "anim", "x", "y", "z", "grounded", "dead", "score",
		"hits"};
	return kNames[int(field)];
}

const char* CompareName(RouteCompare compare)
{
	static const char* const kNames[] = {"<", "<=", ">", ">=", "==", "!="};
	return kNames[int(compare)];
}

//---------------------------------------------------------------------------------------------
// One command for one poll
//---------------------------------------------------------------------------------------------
// Chooses a pick target of the live screen with the keyboard, as a player without a mouse does: menu-down
// until the target has the focus, then confirm; one key per alternate poll, so that each is a new press.
void ChoosePickWithKeys(int32_t pickID, uint8_t keys[])
{
	if (!(gRoute.elapsed & 1))
		return;
	const bool focused = gMenuFocus >= 0 && gMenuFocus < Screen_NumPickTargets()
		&& Screen_GetPickTarget(gMenuFocus).pickID == pickID;
	PressAction(keys, focused ? kKey_MenuConfirm : kKey_MenuDown);
}

// Whether a screen of that name came up since `from` (remembered in *seen, 0 while it has not).
bool ScreenSeen(const char* name, uint32_t from, uint32_t* seen)
{
	if (!*seen)
		*seen = FindMatch(from, kTrace_Screens, name, nullptr, 0);
	return *seen != 0;
}

// new-game: the title screen, then the main menu's New Game, chosen with the keys; done when the level
// sequence has begun (its first level is then waited for by a level command).
StepResult StepNewGame(const RouteCommand& c, uint8_t keys[])
{
	if (gRoute.elapsed == 0)
	{
		if (gRoute.sequenceRunning)
		{
			EndRoute(false, "new-game: a level sequence is already running");
			return StepResult::Busy;
		}
		gRoute.requestedNewGame = true;
		gRoute.cursor = gNextSeq;
		gRoute.titleSeq = gRoute.mainMenuSeq = 0;
	}
	if (gRoute.sequenceRunning)
	{
		gRoute.cursor = gNextSeq;
		return StepResult::Done;
	}
	if (gRoute.elapsed >= c.frames)
		EndRoute(false, "new-game: no game started from the main menu within %g s", double(Seconds(c.frames)));

	// The menu that came last decides: a main menu after the title is the one to answer.
	if (ScreenSeen("main-menu", gRoute.titleSeq ? gRoute.titleSeq : gRoute.cursor, &gRoute.mainMenuSeq))
		ChoosePickWithKeys(MAINMENU_PICK_NEWGAME, keys);
	else if (ScreenSeen("title", gRoute.cursor, &gRoute.titleSeq) && (gRoute.elapsed & 1))
		PressAction(keys, kKey_MenuSkip);
	return StepResult::Busy;
}

// type: each character is a new key press that types it, then a poll with every key up.
StepResult StepType(const RouteCommand& c, uint8_t keys[])
{
	const int index = gRoute.elapsed / 2;
	if (c.name[index] == '\0')
		return StepResult::Done;
	if (!(gRoute.elapsed & 1))
	{
		keys[Route_ScancodeForCharacter(c.name[index])] = 1;
		gTextInputChar = c.name[index];
	}
	return StepResult::Busy;
}

StepResult StepLevel(const RouteCommand& c, uint8_t keys[])
{
	if (gRoute.elapsed == 0)
	{
		// Alone, a level starts as the digit key does; inside a running sequence it is the next level to
		// reach: the runner skips the bonus screen's offer to save ("Don't save yet") and the intro.
		if (!gRoute.sequenceRunning)
			gRoute.requestedLevel = c.level;
		gRoute.introSeenSeq = 0;
		gRoute.saveQuestionSeq = 0;
		gRoute.cursor = gNextSeq;
	}

	char filter[1][ROUTE_MAX_NAME];
	std::snprintf(filter[0], sizeof(filter[0]), "level=%d", c.level);
	if (const uint32_t started = FindMatch(gRoute.cursor, kTrace_Events, "level-start", filter, 1))
	{
		gRoute.cursor = started + 1;
		return StepResult::Done;
	}
	if (gRoute.elapsed >= c.frames)
		EndRoute(false, "level: level %d did not start within %g s", c.level, double(Seconds(c.frames)));

	// Skip the intro the way a player does: press the skip key (on alternate polls, so each is a new press).
	if (ScreenSeen("level-intro", gRoute.cursor, &gRoute.introSeenSeq))
	{
		if (gRoute.elapsed & 1)
			PressAction(keys, kKey_MenuSkip);
	}
	else if (ScreenSeen("save-question", gRoute.cursor, &gRoute.saveQuestionSeq))
		ChoosePickWithKeys(SAVE_QUESTION_PICK_DONT_SAVE, keys);
	return StepResult::Busy;
}

// goto and goto-boss: the autopilot steers toward a fixed world point, or toward a point kept at an offset
// from the level's boss (the infobar's boss) as it moves.
StepResult StepGoto(const RouteCommand& c, uint8_t keys[])
{
	const bool boss = c.op == RouteOp::GotoBoss;
	const char* verb = boss ? "goto-boss" : "goto";
	if (!gPlayerNode)
	{
		EndRoute(false, "%s: there is no player", verb);
		return StepResult::Busy;
	}
	float x = c.x, z = c.z;
	if (boss)
	{
		const ObjNode* target = GetInfobarBoss();
		if (!target)
		{
			EndRoute(false, "goto-boss: the level has no boss");
			return StepResult::Busy;
		}
		x += target->Position.x;
		z += target->Position.z;
	}
	const float dx = x - gPlayerPosition.x, dz = z - gPlayerPosition.z;
	const float distance = std::sqrt(dx * dx + dz * dz);
	if (distance <= c.radius)
		return StepResult::Done;
	if (gRoute.elapsed >= c.frames)
		EndRoute(false, "%s: still %.0f units from (%.0f, %.0f) after %g s (player at %.0f, %.0f)", verb, double(distance),
			double(x), double(z), double(Seconds(c.frames)), double(gPlayerPosition.x), double(gPlayerPosition.z));

	gRoute.steer = Route_ChooseSteering(gPlayerPosition.x, gPlayerPosition.z, x, z, gCamHeading, gRoute.steer);
	if (gRoute.steer & ROUTE_STEER_FORWARD) PressAction(keys, kKey_Forward);
	if (gRoute.steer & ROUTE_STEER_BACKWARD) PressAction(keys, kKey_Backward);
	if (gRoute.steer & ROUTE_STEER_LEFT) PressAction(keys, kKey_Left);
	if (gRoute.steer & ROUTE_STEER_RIGHT) PressAction(keys, kKey_Right);
	return StepResult::Busy;
}

StepResult StepExpect(const RouteCommand& c)
{
	const bool screen = c.op == RouteOp::ExpectScreen;
	const uint32_t seq = FindMatch(gRoute.cursor, screen ? kTrace_Screens : kTrace_Events, c.name, c.filters, c.numFilters);
	if (seq)
	{
		gRoute.cursor = seq + 1;
		return StepResult::Done;
	}
	if (gRoute.elapsed >= c.frames)
		EndRoute(false, "%s: no %s \"%s\"%s%s within %g s", screen ? "expect-screen" : "expect", screen ? "screen" : "event",
			c.name, c.numFilters ? " with " : "", c.numFilters ? c.filters[0] : "", double(Seconds(c.frames)));
	return StepResult::Busy;
}

// Shows the drawn frame, reading it first when an expect-pixel waits for one.
void PresentFrame()
{
	if (gCapture.wanted)
	{
		gCapture.sizeOk = gPixelReader(gCapture.rgba, ROUTE_SCREEN_WIDTH, ROUTE_SCREEN_HEIGHT);
		gCapture.taken = true;
		gCapture.wanted = false;
	}
	if (gShowFrame)
		gShowFrame();
}

StepResult StepExpectPixel(const RouteCommand& c)
{
	if (gRoute.elapsed == 0)
	{
		// A run of expect-pixel lines checks one frame; any other line before it asks for a new one.
		const bool sameRun = gRoute.index > 0 && gRoute.script->commands[gRoute.index - 1].op == RouteOp::ExpectPixel;
		if (!sameRun || !gCapture.taken)
		{
			gCapture.taken = false;
			gCapture.wanted = true;
		}
	}
	if (!gCapture.taken)
	{
		if (gRoute.elapsed >= c.frames)
			EndRoute(false, "expect-pixel: no frame was drawn within %g s", double(Seconds(c.frames)));
		return StepResult::Busy;
	}
	if (!gCapture.sizeOk)
	{
		EndRoute(false, "expect-pixel: the window is not %dx%d", ROUTE_SCREEN_WIDTH, ROUTE_SCREEN_HEIGHT);
		return StepResult::Busy;
	}
	const uint8_t* pixel = gCapture.rgba + ((ROUTE_SCREEN_HEIGHT - 1 - c.pixelY) * ROUTE_SCREEN_WIDTH + c.pixelX) * 4;
	bool near = true;
	for (int i = 0; i < 3; i++)
		near = near && std::abs(int(pixel[i]) - int(c.rgb[i])) <= c.tolerance;
	if (!near)
		EndRoute(false, "expect-pixel: (%d, %d) is %d %d %d, wanted %d %d %d within %d", c.pixelX, c.pixelY, pixel[0],
			pixel[1], pixel[2], c.rgb[0], c.rgb[1], c.rgb[2], c.tolerance);
	return StepResult::Done;
}

StepResult StepCommand(const RouteCommand& c, uint8_t keys[])
{
	const int t = gRoute.elapsed;
	switch (c.op)
	{
		case RouteOp::Level:
			return StepLevel(c, keys);

		case RouteOp::NewGame:
			return StepNewGame(c, keys);

		case RouteOp::Type:
			return StepType(c, keys);

		case RouteOp::Wait:
			return t >= c.frames ? StepResult::Done : StepResult::Busy;

		case RouteOp::Press:   // one poll down, one poll up: the next press is new again
			if (t >= 2)
				return StepResult::Done;
			if (t == 0)
				PressAction(keys, c.action);
			return StepResult::Busy;

		case RouteOp::Hold:
			if (t >= c.frames)
				return StepResult::Done;
			PressAction(keys, c.action);
			return StepResult::Busy;

		case RouteOp::Cheat:   // grave and the F key together, then one poll with both up
			if (t > c.frames)
				return StepResult::Done;
			if (t < c.frames)
			{
				keys[SDL_SCANCODE_GRAVE] = 1;
				keys[SDL_SCANCODE_F1 + c.cheatKey - 1] = 1;
			}
			return StepResult::Busy;

		case RouteOp::Goto:
		case RouteOp::GotoBoss:
			return StepGoto(c, keys);

		case RouteOp::Expect:
		case RouteOp::ExpectScreen:
			return StepExpect(c);

		case RouteOp::ExpectPlayer:
		{
			const float actual = ReadField(c.field);
			if (Route_Compare(actual, c.compare, c.value))
				return StepResult::Done;
			if (t >= c.frames)
				EndRoute(false, "expect-player: %s is %g, wanted %s %g", FieldName(c.field), double(actual),
					CompareName(c.compare), double(c.value));
			return StepResult::Busy;
		}

		case RouteOp::ExpectPixel:
			return StepExpectPixel(c);

		case RouteOp::Die:
			// The gauge emptied as a fatal hit empties it, whatever grace or hurt timer would turn a hit away:
			// from there the game's own death runs (the animation, the countdown, a life, the lose screen).
			if (!gPlayerNode || gPlayerIsDead)
			{
				EndRoute(false, "die: %s", gPlayerNode ? "the player is already dead" : "there is no player");
				return StepResult::Busy;
			}
			SubtractHealth(2.0f * gPlayerInfo.health + 1.0f);   // more than the gauge holds, even at half damage
			return StepResult::Done;

		case RouteOp::End:
			EndRoute(true, "%s", "");
			return StepResult::Busy;
	}
	return StepResult::Done;
}

}  // namespace

//---------------------------------------------------------------------------------------------
// Set-up
//---------------------------------------------------------------------------------------------
bool Route_IsActive()
{
	return gRoute.active || gLaunchOptions.routeFile != nullptr;
}

bool Route_LoadFromLaunchOptions()
{
	RouteParseError error = {};
	bool ok = false;
	if (!gLaunchOptions.routeFile || !*gLaunchOptions.routeFile)
		std::snprintf(error.reason, sizeof(error.reason), "--playroute needs a route file");
	else if (gLaunchOptions.routeDrawEvery < 1)
		std::snprintf(error.reason, sizeof(error.reason), "--route-draw-every needs a number of frames (1 or more)");
	else
		ok = Route_ParseFile(gLaunchOptions.routeFile, &gLoadedScript, &error);
	if (!ok)
	{
		std::printf("ROUTE FAIL line %d: %s\n", error.line, error.reason);
		std::fflush(stdout);
	}
	return ok;
}

void Route_Start(const RouteScript& script, int drawEvery)
{
	if (&script != &gLoadedScript)
		gLoadedScript = script;
	gRoute = RouteState{};
	gRoute.active = true;
	gRoute.script = &gLoadedScript;
	gNextSeq = 1;
	gRoute.cursor = 1;
	gHitsThisLevel = 0;
	for (SeenLine& line : gHistory)
		line = SeenLine{};

	QD3D_SetFixedFrameStep(kFixedFrameStep);
	QD3D_SetDrawInterval(drawEvery);
	Input_SetScriptedSource(Route_FeedKeys);
	Trace_SetObserver(ObserveTrace);
	gCapture.wanted = gCapture.taken = false;
	if (gPresentFrame != PresentFrame)
	{
		gShowFrame = gPresentFrame;
		gPresentFrame = PresentFrame;
	}
}

void Route_StartFromLaunchOptions()
{
	Route_Start(gLoadedScript, gLaunchOptions.routeDrawEvery);
}

void Route_Stop()
{
	QD3D_SetFixedFrameStep(0);
	QD3D_SetDrawInterval(1);
	Input_SetScriptedSource(nullptr);
	Trace_SetObserver(nullptr);
	if (gPresentFrame == PresentFrame)
		gPresentFrame = gShowFrame;
	gShowFrame = nullptr;
	gRoute = RouteState{};
}

void Route_ApplyFixedPrefs()
{
	const PrefsType defaults = DefaultPrefs();
	const uint8_t fullscreen = gPrefs.fullscreen, antialiasing = gPrefs.antialiasing;
	gPrefs = defaults;
	gPrefs.fullscreen = fullscreen;
	gPrefs.antialiasing = antialiasing;
	// Which objects the camera sees feeds play (culled creatures skip work and random draws), so the view's
	// shape must not depend on the window: a route plays the same windowed or full screen.
	gPrefs.force4x3 = 1;
}

void Route_SetPixelReader(RoutePixelReader reader)
{
	gPixelReader = reader ? reader : ReadBackBuffer;
}

void Route_SetEndHandler(RouteEndHandler handler)
{
	gEndHandler = handler;
}

//---------------------------------------------------------------------------------------------
// Per poll
//---------------------------------------------------------------------------------------------
void Route_FeedKeys(uint8_t keys[])
{
	std::memset(keys, 0, NUM_SCANCODES);
	if (!gRoute.active || gRoute.ended || !gRoute.script)
		return;

	// Commands that take no time (a met expect, a started level) chain within one poll.
	for (int guard = 0; guard <= ROUTE_MAX_COMMANDS; guard++)
	{
		if (gRoute.index >= gRoute.script->numCommands)
		{
			EndRoute(true, "%s", "");
			return;
		}
		const RouteCommand& command = gRoute.script->commands[gRoute.index];
		const StepResult result = StepCommand(command, keys);
		if (gRoute.ended)
		{
			std::memset(keys, 0, NUM_SCANCODES);
			return;
		}
		if (result == StepResult::Busy)
		{
			gRoute.elapsed++;
			return;
		}
		gRoute.index++;
		gRoute.elapsed = 0;
		gRoute.steer = 0;
	}
}

//---------------------------------------------------------------------------------------------
// The route's game shell
//---------------------------------------------------------------------------------------------
void Route_RunShell()
{
	for (;;)
	{
		if (gRoute.requestedNewGame)
		{
			// As the game's own shell does after the logo: the title, then the main menu until it returns
			// with a game to play (an idle main menu goes back to the title).
			gRoute.requestedNewGame = false;
			for (;;)
			{
				RunTitleScreen();
				if (!RunMainMenu())
					break;
			}
			gRoute.sequenceRunning = true;
			PlayLevelSequence();
			gRoute.sequenceRunning = false;
			continue;
		}
		if (gRoute.requestedLevel >= 0)
		{
			// As the digit-key warp does: fresh player info, then the sequence from that level.
			gWarpToLevel = false;
			ResetPlayerInfo();
			gLevelIndex = int16_t(gRoute.requestedLevel);
			gWarpToLevel = true;
			gRoute.requestedLevel = -1;
			gRoute.sequenceRunning = true;
			PlayLevelSequence();
			gRoute.sequenceRunning = false;
			continue;
		}
		PollInput();
		PumpEvents();
	}
}

void Route_OnLevelSetUp()
{
	if (gRoute.active)
		SeedRandom(ROUTE_RANDOM_SEED);
}

int Route_ExitCode()
{
	if (!gRoute.ended)
		ReportEnd(false, "the game quit before the route ended");
	return gRoute.succeeded ? 0 : 1;
}

bool Route_HasEnded()
{
	return gRoute.ended;
}

bool Route_Succeeded()
{
	return gRoute.succeeded;
}

const char* Route_LastResult()
{
	return gRoute.result;
}
