// The route runner's state machine, poll by poll: the keys each command holds, the order in which expects
// consume trace lines, the failures with their line numbers, and the cheat events it waits for.
#include "System/RouteRunner.h"

#include "Input/Input.h"
#include "QD3D/View.h"
#include "Screens/Bonus.h"
#include "Screens/Infobar.h"
#include "Screens/MainMenu.h"
#include "Screens/ScreenFramework.h"
#include "System/Alerts.h"
#include "System/GameFlow.h"
#include "Player/Player.h"
#include "Player/PlayerMove.h"
#include "System/RouteScript.h"
#include "System/Trace.h"
#include "Objects/ObjectNodes.h"
#include "QD3D/MeshEffects.h"
#include "QD3D/ModelGroups.h"
#include "QD3D/Renderer.h"
#include "System/DebugOverlay.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

RouteScript gRunnerScript;
int gEnds = 0;

void CountEnd()
{
	gEnds++;
}

class RouteRunner : public testing::Test
{
protected:
	void Start(const char* text)
	{
		RouteParseError error = {};
		ASSERT_TRUE(Route_ParseText(text, &gRunnerScript, &error)) << error.reason;
		gEnds = 0;
		Route_SetEndHandler(CountEnd);
		Route_Start(gRunnerScript, 1);
	}

	// One poll; the scancodes held in it.
	std::vector<int> Poll()
	{
		uint8_t keys[NUM_SCANCODES];
		Route_FeedKeys(keys);
		std::vector<int> down;
		for (int i = 0; i < NUM_SCANCODES; i++)
			if (keys[i])
				down.push_back(i);
		return down;
	}

	void TearDown() override
	{
		Route_Stop();
		Route_SetEndHandler(nullptr);
		ResetInputState();
	}
};

using Keys = std::vector<int>;

TEST_F(RouteRunner, SwitchesTheDeterministicModeOnAndOff)
{
	Start("end\n");
	EXPECT_TRUE(QD3D_IsFrameStepFixed());
	EXPECT_TRUE(Input_IsScripted());
	UpdateFrameTiming();
	EXPECT_FLOAT_EQ(gFrameStep, 1.0f / 60.0f);
	EXPECT_FLOAT_EQ(gFrameRate, 60.0f);
	Route_Stop();
	EXPECT_FALSE(QD3D_IsFrameStepFixed());
	EXPECT_FALSE(Input_IsScripted());
}

TEST_F(RouteRunner, PressHoldAndCheatHoldTheirKeysForTheirFrames)
{
	Start("press jump\nhold forward 0.05\ncheat F7 0.05\nwait 0.02\nend\n");
	EXPECT_EQ(Poll(), Keys({SDL_SCANCODE_LALT}));
	EXPECT_EQ(Poll(), Keys({}));   // released, so that a following press is new
	for (int i = 0; i < 3; i++)
		EXPECT_EQ(Poll(), Keys({SDL_SCANCODE_UP})) << i;
	for (int i = 0; i < 3; i++)
		EXPECT_EQ(Poll(), Keys({SDL_SCANCODE_GRAVE, SDL_SCANCODE_F7})) << i;
	EXPECT_EQ(Poll(), Keys({}));
	EXPECT_EQ(Poll(), Keys({}));   // wait: one frame
	EXPECT_EQ(gEnds, 0);
	Poll();
	EXPECT_EQ(gEnds, 1);
	EXPECT_TRUE(Route_Succeeded());
	EXPECT_STREQ(Route_LastResult(), "ROUTE ok");
	EXPECT_EQ(Route_ExitCode(), 0);
}

TEST_F(RouteRunner, ScriptedKeysReachTheActionsThroughPollInput)
{
	Start("hold kick 0.1\nend\n");
	PollInput();
	EXPECT_TRUE(GetNewKeyState(kKey_Kick));
	PollInput();
	EXPECT_TRUE(GetKeyState(kKey_Kick));
	EXPECT_FALSE(GetNewKeyState(kKey_Kick));
	// Keys made stale (as a level start does) stay dead until the script lets go.
	ClearAllInputs();
	PollInput();
	EXPECT_FALSE(GetKeyState(kKey_Kick));
}

TEST_F(RouteRunner, ExpectsConsumeTraceLinesInOrderAndMatchFilters)
{
	Start("expect level-complete level=3 1\nexpect-screen bonus 1\nexpect level-complete 1\nend\n");
	Poll();
	Trace_Printf(kTrace_Events, "EVENT level-complete level=0");
	Trace_Printf(kTrace_Screens, "SCREEN 4 bonus");
	Poll();
	EXPECT_EQ(gEnds, 0) << "level=0 must not satisfy level=3";
	Trace_Printf(kTrace_Events, "EVENT level-complete level=3");
	Poll();
	// The bonus screen came before the matched line, so it does not count; nor does the level=0 line.
	for (int i = 0; i < 70 && !gEnds; i++)
		Poll();
	EXPECT_EQ(gEnds, 1);
	EXPECT_STREQ(Route_LastResult(), "ROUTE FAIL line 2: expect-screen: no screen \"bonus\" within 1 s");
	EXPECT_EQ(Route_ExitCode(), 1);
}

TEST_F(RouteRunner, ExpectPlayerReadsTheGameAndFailsWithItsLine)
{
	gPlayerInfo.lives = 2;
	gPlayerInfo.health = 0.5f;
	Start("expect-player health < 0.6\nexpect-player lives >= 2\nwait 0\nexpect-player lives == 3\nend\n");
	Poll();
	EXPECT_EQ(gEnds, 1);
	EXPECT_STREQ(Route_LastResult(), "ROUTE FAIL line 4: expect-player: lives is 2, wanted == 3");
	Poll();
	EXPECT_EQ(gEnds, 1) << "an ended route does nothing more";
}

TEST_F(RouteRunner, GotoBossSteersAtTheBossWhereItIsNowAndFailsWithoutOne)
{
	static ObjNode player, boss;
	player = ObjNode{};
	boss = ObjNode{};
	gPlayerNode = &player;
	gPlayerPosition = {0, 0, 0};
	boss.Position = {-300, 0, 0};
	SetInfobarBoss(&boss);
	// The player already stands at the offset point of the first line; the second steers at the boss.
	Start("goto-boss 300 0 50 1\ngoto-boss 0 0 50 1\nend\n");
	EXPECT_FALSE(Poll().empty());
	EXPECT_EQ(gEnds, 0);
	boss.Position = {20, 0, 30};   // she came to the player: the next poll finds her within reach
	Poll();
	EXPECT_EQ(gEnds, 1);
	EXPECT_TRUE(Route_Succeeded());
	Route_Stop();

	boss.Position = {-3000, 0, 0};
	Start("goto-boss 0 0 50 0.05\nend\n");
	for (int i = 0; i < 6 && !gEnds; i++)
		Poll();
	EXPECT_STREQ(Route_LastResult(), "ROUTE FAIL line 1: goto-boss: still 3000 units from (-3000, 0) after 0.05 s (player at 0, 0)");
	Route_Stop();

	SetInfobarBoss(nullptr);
	Start("goto-boss 0 0\nend\n");
	Poll();
	EXPECT_EQ(gEnds, 1);
	EXPECT_STREQ(Route_LastResult(), "ROUTE FAIL line 1: goto-boss: the level has no boss");
	gPlayerNode = nullptr;
}

TEST_F(RouteRunner, DieFailsWithoutAPlayerOrWhenThePlayerIsAlreadyDead)
{
	static ObjNode player;
	player = ObjNode{};
	for (const bool havePlayer : {false, true})
	{
		gPlayerNode = havePlayer ? &player : nullptr;
		gPlayerIsDead = havePlayer;
		gPlayerInfo.health = 0.5f;
		Start("die\nend\n");
		Poll();
		EXPECT_EQ(gEnds, 1);
		EXPECT_STREQ(Route_LastResult(),
			havePlayer ? "ROUTE FAIL line 1: die: the player is already dead" : "ROUTE FAIL line 1: die: there is no player");
		EXPECT_FLOAT_EQ(gPlayerInfo.health, 0.5f) << "a refused die leaves the gauge alone";
		Route_Stop();
	}
	gPlayerNode = nullptr;
	gPlayerIsDead = false;
}

TEST_F(RouteRunner, HitsCountTheHurtEventsSinceTheLevelStarted)
{
	Start("expect-player hits == 2\nexpect-player hits == 0 1\nexpect-player hits == 1\nend\n");
	Trace_Printf(kTrace_Events, "EVENT hurt damage=0.2000 health=0.8000");
	Trace_Printf(kTrace_Events, "EVENT hurt damage=0.2000 health=0.6000");
	Poll();
	EXPECT_EQ(gEnds, 0);
	Trace_Printf(kTrace_Events, "EVENT level-start level=3");   // a new level: none yet, whatever the health
	Poll();
	EXPECT_EQ(gEnds, 1);
	EXPECT_STREQ(Route_LastResult(), "ROUTE FAIL line 3: expect-player: hits is 0, wanted == 1");
}

TEST_F(RouteRunner, LevelCommandSkipsTheIntroAndWaitsForTheLevelStart)
{
	Start("level 2\nend\n");
	EXPECT_EQ(Poll(), Keys({}));
	Trace_Printf(kTrace_Events, "EVENT level-start level=1");   // not this level
	Trace_Printf(kTrace_Screens, "SCREEN 1 level-intro");
	int spacePresses = 0;
	for (int i = 0; i < 6; i++)
	{
		const Keys down = Poll();
		if (down == Keys({SDL_SCANCODE_SPACE}))
			spacePresses++;
		else
			EXPECT_EQ(down, Keys({}));
	}
	EXPECT_EQ(spacePresses, 3);
	Trace_Printf(kTrace_Events, "EVENT level-start level=2");
	Poll();
	EXPECT_EQ(gEnds, 1);
	EXPECT_TRUE(Route_Succeeded());
}

// One frame of a menu screen as the screens run it: input, then the hovered pick; true when a pick was chosen.
bool MenuFrame()
{
	PollInput();
	GetHoveredPick();
	return Screen_ChosePick();
}

// Runs menu frames until a pick is chosen (or the frames run out); the chosen pick ID or NO_PICK.
int32_t ChooseWithin(int frames)
{
	for (int i = 0; i < frames; i++)
		if (MenuFrame())
			return gHoveredPick;
	return NO_PICK;
}

TEST_F(RouteRunner, NewGameSkipsTheTitleAndChoosesNewGameInTheMainMenuWithTheKeys)
{
	Start("new-game 3\nend\n");
	EXPECT_EQ(Poll(), Keys({})) << "nothing is pressed before a screen is up";
	Trace_Printf(kTrace_Screens, "SCREEN 1 title");
	int skips = 0;
	for (int i = 0; i < 4; i++)
		skips += Poll() == Keys({SDL_SCANCODE_SPACE});
	EXPECT_EQ(skips, 2);

	// The main menu's six icons, in their keyboard order; the focus starts on none.
	Screen_DeletePickTargets();
	for (int pick = 0; pick < NUM_MAINMENU_PICKS; pick++)
		Screen_NewPickQuad({float(pick) * 50, 0, 0}, 40, 40, pick);
	gMenuFocus = -1;
	Trace_Printf(kTrace_Screens, "SCREEN 2 main-menu");
	EXPECT_EQ(ChooseWithin(30), MAINMENU_PICK_NEWGAME);

	// Here the game would begin its level sequence; without one the command gives up at its timeout.
	for (int i = 0; i < 200 && !gEnds; i++)
		Poll();
	EXPECT_STREQ(Route_LastResult(), "ROUTE FAIL line 1: new-game: no game started from the main menu within 3 s");
	Screen_DeletePickTargets();
}

TEST_F(RouteRunner, ALevelWaitedForAnswersTheSaveQuestionWithDontSaveYetThenSkipsTheIntro)
{
	Start("level 4\nend\n");
	Poll();
	Screen_DeletePickTargets();
	Screen_NewPickQuad({-50, -140, 0}, 80, 80, SAVE_QUESTION_PICK_SAVE);
	Screen_NewPickQuad({50, -140, 0}, 80, 80, SAVE_QUESTION_PICK_DONT_SAVE);
	gMenuFocus = -1;
	Trace_Printf(kTrace_Screens, "SCREEN 5 save-question");
	EXPECT_EQ(ChooseWithin(30), SAVE_QUESTION_PICK_DONT_SAVE);
	Screen_DeletePickTargets();

	Trace_Printf(kTrace_Screens, "SCREEN 6 level-intro");
	int skips = 0;
	for (int i = 0; i < 4; i++)
		skips += Poll() == Keys({SDL_SCANCODE_SPACE});
	EXPECT_EQ(skips, 2);
	Trace_Printf(kTrace_Events, "EVENT level-start level=4");
	Poll();
	EXPECT_TRUE(Route_Succeeded());
}

TEST_F(RouteRunner, TypeTypesEachCharacterAsANewKeyPress)
{
	Start("type Zo9-\nend\n");
	const int scancodes[] = {SDL_SCANCODE_Z, SDL_SCANCODE_O, SDL_SCANCODE_9, SDL_SCANCODE_F13};
	const char typed[] = "Zo9-";
	for (int i = 0; i < 4; i++)
	{
		gTextInputChar = 0;
		EXPECT_EQ(Poll(), Keys({scancodes[i]})) << i;
		EXPECT_EQ(gTextInputChar, typed[i]) << i;
		gTextInputChar = 0;   // the event pump forgets it at the end of the frame
		EXPECT_EQ(Poll(), Keys({})) << i;
		EXPECT_EQ(gTextInputChar, 0) << i;
	}
	Poll();
	EXPECT_TRUE(Route_Succeeded());
}

TEST_F(RouteRunner, EveryLevelSetUpStartsTheGeneratorAgainOnlyInTheDeterministicMode)
{
	SeedRandom(ROUTE_RANDOM_SEED);
	const uint32_t first = RandomU32();
	const uint32_t second = RandomU32();

	// However many numbers the levels and screens before it drew, a level starts from the same state.
	Start("wait 1\nend\n");
	for (int i = 0; i < 37; i++)
		RandomU32();
	Route_OnLevelSetUp();
	EXPECT_EQ(RandomU32(), first);
	EXPECT_EQ(RandomU32(), second);

	// A player's game keeps its generator running from level to level.
	Route_Stop();
	Route_OnLevelSetUp();
	EXPECT_NE(RandomU32(), first);
}

TEST_F(RouteRunner, AFailureInAnIncludedRouteNamesItsFile)
{
	const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("verdil-runner-include-" + std::to_string(getpid()));
	std::filesystem::create_directories(folder);
	std::ofstream(folder / "part.route") << "wait 0\nexpect-screen bonus 0.1\n";
	RouteParseError error = {};
	ASSERT_TRUE(Route_ParseText("wait 0\ninclude part.route\nend\n", &gRunnerScript, &error, folder.c_str())) << error.reason;
	std::filesystem::remove_all(folder);
	gEnds = 0;
	Route_SetEndHandler(CountEnd);
	Route_Start(gRunnerScript, 1);
	for (int i = 0; i < 20 && !gEnds; i++)
		Poll();
	EXPECT_STREQ(Route_LastResult(), "ROUTE FAIL line 2 of part.route: expect-screen: no screen \"bonus\" within 0.1 s");
}

// A synthetic frame for expect-pixel: red at window pixel (10, 20), grey elsewhere; counts its reads.
int gFramesRead = 0;
bool gWrongWindow = false;
bool ReadTestFrame(uint8_t rgba[], int width, int height)
{
	gFramesRead++;
	for (int i = 0; i < width * height; i++)
	{
		const int x = i % width, yFromTop = height - 1 - i / width;   // rows arrive bottom-up
		const bool red = x == 10 && yFromTop == 20;
		rgba[i * 4 + 0] = red ? 247 : 100;
		rgba[i * 4 + 1] = red ? 0 : 100;
		rgba[i * 4 + 2] = red ? 24 : 100;
		rgba[i * 4 + 3] = 255;
	}
	return !gWrongWindow;
}

TEST_F(RouteRunner, ExpectPixelReadsTheNextDrawnFrameOncePerRunOfPixelLines)
{
	Route_SetPixelReader(ReadTestFrame);
	gFramesRead = 0;
	gWrongWindow = false;
	Start("expect-pixel 10 20 250 3 20\nexpect-pixel 11 20 100 100 100 0\nwait 0\nexpect-pixel 10 21 247 0 24 0\nend\n");
	Poll();
	Poll();
	EXPECT_EQ(gFramesRead, 0) << "no frame was drawn yet";
	EXPECT_EQ(gEnds, 0);
	gPresentFrame();   // the frame drawn after the poll
	gPresentFrame();   // nothing more is wanted: not read again
	EXPECT_EQ(gFramesRead, 1);
	Poll();            // both pixels of the first run come from that one frame; the third waits for a new one
	EXPECT_EQ(gEnds, 0);
	gPresentFrame();
	EXPECT_EQ(gFramesRead, 2);
	Poll();
	EXPECT_EQ(gEnds, 1);
	EXPECT_STREQ(Route_LastResult(), "ROUTE FAIL line 4: expect-pixel: (10, 21) is 100 100 100, wanted 247 0 24 within 0");

	// A window of another size fails instead of reading the wrong place; no drawn frame at all times out.
	gWrongWindow = true;
	Start("expect-pixel 10 20 247 0 24\nend\n");
	Poll();
	gPresentFrame();
	Poll();
	EXPECT_STREQ(Route_LastResult(), "ROUTE FAIL line 1: expect-pixel: the window is not 640x480");
	Start("expect-pixel 10 20 247 0 24\nend\n");
	for (int i = 0; i < 700 && !gEnds; i++)
		Poll();
	EXPECT_STREQ(Route_LastResult(), "ROUTE FAIL line 1: expect-pixel: no frame was drawn within 10 s");
	Route_SetPixelReader(nullptr);
}

TEST_F(RouteRunner, AQuitBeforeTheEndIsAFailure)
{
	Start("wait 5\nend\n");
	Poll();
	EXPECT_EQ(Route_ExitCode(), 1);
	EXPECT_STREQ(Route_LastResult(), "ROUTE FAIL line 1: the game quit before the route ended");
}

TEST_F(RouteRunner, CheatKeysReportOneEventPerUse)
{
	std::vector<std::string> lines;
	static std::vector<std::string>* sink = nullptr;
	sink = &lines;
	Trace_SetObserver([](TraceChannel channel, const char* line) {
		if (channel == kTrace_Events)
			sink->push_back(line);
	});
	auto frame = [](std::initializer_list<int> down) {
		std::vector<uint8_t> keyboard(NUM_SCANCODES, 0);
		for (int key : down)
			keyboard[size_t(key)] = 1;
		UpdateScancodeStates(keyboard.data(), NUM_SCANCODES);
		UpdateActionStates(0, nullptr);
		DoCheatKeys();
	};
	ResetInputState();
	for (int i = 0; i < 4; i++)
		frame({SDL_SCANCODE_GRAVE, SDL_SCANCODE_F4});   // held cheat: one line for the whole hold
	frame({});
	frame({SDL_SCANCODE_GRAVE, SDL_SCANCODE_F4, SDL_SCANCODE_F6});
	frame({SDL_SCANCODE_F6});                           // no grave: no cheat
	Trace_SetObserver(nullptr);
	EXPECT_EQ(lines, (std::vector<std::string>{"EVENT cheat key=F4", "EVENT cheat key=F4", "EVENT cheat key=F6"}));
	gLiquidCheat = false;
}

}  // namespace
