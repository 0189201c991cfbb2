// The scenes around a game, driven like a player: F3 at start-up shows the lose scene for its full
// length and then the win scene, which a key skips; a level's intro is skipped with a key, and the pause
// menu's middle entry ends the game into the lose scene and the high scores.
#include "e2e/GameProcess.h"
#include "System/GameVersion.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <thread>

using namespace e2e;

namespace {

class Scenes : public testing::Test
{
protected:
	void SetUp() override
	{
		if (!HaveDisplay())
			GTEST_SKIP() << "no X display (run the tests under xvfb-run)";
		// A window rather than fullscreen, everything else at its default.
		std::filesystem::create_directories(mConfig.Path() / "Verdil");
		std::ofstream out(mConfig.Path() / "Verdil" / "Prefs", std::ios::binary);
		const char body[9] = {0, 0, 0, 0, 2, 1, 0, 0, 0};
		out << "NewVerdilPrefs05";
		out.write(body, sizeof(body));
	}

	GameOptions Options() const
	{
		GameOptions options;
		options.env = {{"XDG_CONFIG_HOME", mConfig.Path().string()}, {"VERDIL_TRACE", "screens,events"}};
		return options;
	}

	// Waits until the game announces the screen once more than before.
	bool WaitForScreen(GameProcess& game, const std::string& name, std::chrono::seconds timeout = 60s)
	{
		const std::string marker = " " + name + "\n";
		const auto end = std::chrono::steady_clock::now() + timeout;
		while (std::chrono::steady_clock::now() < end && game.IsRunning())
		{
			const int n = int(CountOf(game.StdoutSoFar(), marker));
			if (n > mSeen[name])
			{
				mSeen[name] = n;
				return true;
			}
			std::this_thread::sleep_for(100ms);
		}
		return false;
	}

	static void Press(GameProcess& game, const char* key)
	{
		std::this_thread::sleep_for(700ms);   // the screen's first frames
		game.PressKey(key, 250ms);
	}

	// Holds a start-up key from the version screen until the screen it selects appears.
	void StartWithKeyHeld(GameProcess& game, const char* key, const std::string& screen)
	{
		ASSERT_TRUE(game.WaitForWindow(kGameWindowTitle)) << game.Describe();
		ASSERT_TRUE(WaitForScreen(game, "version")) << game.Describe();
		game.KeyDown(key);
		Press(game, "Return");
		const bool reached = WaitForScreen(game, screen);
		game.KeyUp(key);
		ASSERT_TRUE(reached) << screen << ": " << game.Describe();
	}

	TempFolder mConfig;
	std::map<std::string, int> mSeen;
};

}  // namespace

TEST_F(Scenes, StartUpF3ShowsTheWholeLoseSceneThenTheWinSceneUntilAKey)
{
	GameProcess game(Options());
	StartWithKeyHeld(game, "F3", "lose");

	// Untouched, the lose scene lasts its 30 seconds, then the win scene starts.
	const auto loseStart = std::chrono::steady_clock::now();
	ASSERT_TRUE(WaitForScreen(game, "win", 90s)) << game.Describe();
	const auto loseSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - loseStart).count();
	EXPECT_GE(loseSeconds, 28.0);

	// A key ends the win scene at once (after its one-second fade), and the game goes on to the logo.
	const auto winStart = std::chrono::steady_clock::now();
	Press(game, "Return");
	ASSERT_TRUE(WaitForScreen(game, "logo", 30s)) << game.Describe();
	const auto winSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - winStart).count();
	EXPECT_LT(winSeconds, 15.0);

	const GameResult result = game.CloseWindowAndWait();
	EXPECT_EQ(result.exitCode, 0) << result.err;
}

TEST_F(Scenes, PauseMenuMiddleEntryEndsTheGameIntoTheLoseSceneAndHighScores)
{
	GameProcess game(Options());
	StartWithKeyHeld(game, "2", "level-intro");   // "2" starts the second level
	Press(game, "Return");                         // skips the intro
	// Keys pressed while the level is still being set up are forgotten: wait for its first frames.
	ASSERT_TRUE(game.WaitForOutput("EVENT level-start", 120s)) << game.Describe();
	std::this_thread::sleep_for(500ms);            // the fade-in

	Press(game, "Escape");
	ASSERT_TRUE(WaitForScreen(game, "paused")) << game.Describe();
	Press(game, "Down");                           // "End game"
	Press(game, "Return");
	ASSERT_TRUE(WaitForScreen(game, "lose")) << game.Describe();
	Press(game, "Return");
	ASSERT_TRUE(WaitForScreen(game, "high-scores")) << game.Describe();

	const GameResult result = game.CloseWindowAndWait();
	EXPECT_EQ(result.exitCode, 0) << result.err;
}
