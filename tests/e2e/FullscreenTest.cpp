// Fullscreen under a real window manager: a player with no preferences file gets a window covering
// the whole screen, and Alt+Enter switches to the normal window and back. Without a window manager
// the X server ignores fullscreen requests, so this test runs one for its own duration.
#include "e2e/GameProcess.h"
#include "System/GameVersion.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>

using namespace e2e;

namespace {

// The normal window is two thirds of the largest 4:3 rectangle that fits the screen (the window
// manager reserves no screen edge here): 853 x 640 on the 1280 x 1024 test screen.
std::pair<int, int> NormalWindowSize(int screenWidth, int screenHeight)
{
	const float aspect = 640.0f / 480.0f;
	float width = float(screenWidth), height = float(screenHeight);
	if (width / height >= aspect)
		width = aspect * height;
	else
		height = width / aspect;
	return {int(width * 0.6666667f), int(height * 0.6666667f)};
}

class Fullscreen : public testing::Test
{
protected:
	void SetUp() override
	{
		if (!HaveDisplay())
			GTEST_SKIP() << "no X display (run the tests under xvfb-run)";
		try
		{
			mWindowManager.emplace();
		}
		catch (const std::exception& error)
		{
			FAIL() << "no window manager: " << error.what();
		}
	}

	// Alt+Enter as a player types it: Alt held, Return pressed and released, Alt released. The game
	// polls the keyboard once a frame and a frame at full screen in software GL can be slow, so every
	// step lasts several frames; above all the release of Alt, which was held while the toggle made all
	// keys stale: a release the game doesn't see keeps Alt stale and the next Alt+Enter does nothing.
	static void PressAltEnter(GameProcess& game)
	{
		game.KeyDown("Alt_L");
		std::this_thread::sleep_for(400ms);
		game.PressKey("Return", 400ms);
		std::this_thread::sleep_for(400ms);
		game.KeyUp("Alt_L");
		std::this_thread::sleep_for(800ms);
	}

	std::optional<WindowManager> mWindowManager;
};

}  // namespace

TEST_F(Fullscreen, DefaultPrefsCoverTheScreenAndAltEnterSwitchesToTheWindowAndBack)
{
	TempFolder config;  // no prefs file: the defaults, which ask for fullscreen
	GameOptions options;
	options.env = {{"XDG_CONFIG_HOME", config.Path().string()}, {"VERDIL_TRACE_SCREENS", "1"}};
	GameProcess game(options);
	ASSERT_TRUE(game.WaitForWindow(kGameWindowTitle)) << game.Describe();
	// The first screen starts once the window has settled at its start-up size.
	ASSERT_TRUE(game.WaitForOutput("SCREEN 1 version\n", 60s)) << game.Describe();

	const auto [screenWidth, screenHeight] = ScreenSize();
	const WindowGeometry wholeScreen{0, 0, screenWidth, screenHeight};
	ASSERT_TRUE(game.WaitForGeometry(wholeScreen)) << "start-up window is " << game.Geometry()
		<< ", not the whole screen " << wholeScreen << "\n" << game.Describe();

	// The switching is done on the main menu, which waits for the player (the first screens end on
	// their own, and a screen change while a key is held would make the key stale).
	for (const char* next : {"SCREEN 2 logo\n", "SCREEN 3 title\n", "SCREEN 4 main-menu\n"})
	{
		game.PressKey("Return", 250ms);
		ASSERT_TRUE(game.WaitForOutput(next, 60s)) << next << game.Describe();
	}
	std::this_thread::sleep_for(700ms);

	const auto [windowWidth, windowHeight] = NormalWindowSize(screenWidth, screenHeight);
	PressAltEnter(game);
	EXPECT_TRUE(game.WaitForSize(windowWidth, windowHeight)) << "after Alt+Enter the window is " << game.Geometry()
		<< ", not " << windowWidth << "x" << windowHeight << "\n" << game.Describe();

	PressAltEnter(game);
	EXPECT_TRUE(game.WaitForGeometry(wholeScreen)) << "after the second Alt+Enter the window is " << game.Geometry()
		<< ", not the whole screen " << wholeScreen << "\n" << game.Describe();

	// The Return of Alt+Enter is not also a menu choice: the main menu is still the last screen.
	EXPECT_TRUE(game.StdoutSoFar().ends_with("SCREEN 4 main-menu\n")) << game.StdoutSoFar();

	const GameResult result = game.CloseWindowAndWait();
	EXPECT_FALSE(result.timedOut);
	EXPECT_EQ(result.exitCode, 0) << result.err;
}
