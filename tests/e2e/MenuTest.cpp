// The menus driven like a player with the keyboard: the settings screen writes exactly the changed
// prefs, the high-score screen creates a blank table on a fresh preferences folder, and the quit icon
// ends the game with code 0. The game announces each screen on stdout (VERDIL_TRACE_SCREENS), so the
// keys are sent once the screen takes input, however busy the machine is.
#include "e2e/GameProcess.h"
#include "System/GameVersion.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>

using namespace e2e;

namespace {

// Windowed prefs with everything else at its default, so that the test sees a normal window.
std::string PrefsFile(uint8_t fullscreen, uint8_t sensitivity)
{
	std::string prefs = "NewVerdilPrefs05";
	const char body[9] = {0, 0, char(fullscreen), 0, char(sensitivity), 1, 0, 0, 0};
	prefs.append(body, 9);
	return prefs;
}

std::string ReadAll(const std::filesystem::path& path)
{
	std::ifstream in(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class Menus : public testing::Test
{
protected:
	void SetUp() override
	{
		if (!HaveDisplay())
			GTEST_SKIP() << "no X display (run the tests under xvfb-run)";
	}

	static GameOptions Options(const TempFolder& config)
	{
		GameOptions options;
		options.env = {{"XDG_CONFIG_HOME", config.Path().string()}, {"VERDIL_TRACE_SCREENS", "1"}};
		return options;
	}

	// Waits until the game announces the screen once more than before, then lets its first frames pass.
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
				std::this_thread::sleep_for(700ms);
				return true;
			}
			std::this_thread::sleep_for(100ms);
		}
		return false;
	}

	static void Press(GameProcess& game, const char* key, int times = 1)
	{
		for (int i = 0; i < times; i++)
		{
			game.PressKey(key, 250ms);
			std::this_thread::sleep_for(350ms);
		}
	}

	// Skips the version, logo and title screens with Return.
	void ReachMainMenu(GameProcess& game)
	{
		ASSERT_TRUE(game.WaitForWindow(kGameWindowTitle)) << game.Describe();
		for (const char* screen : {"version", "logo", "title"})
		{
			ASSERT_TRUE(WaitForScreen(game, screen)) << screen << ": " << game.Describe();
			Press(game, "Return");
		}
		ASSERT_TRUE(WaitForScreen(game, "main-menu")) << game.Describe();
	}

	// The main menu's keyboard order is help, high scores, new game, quit, restore, settings.
	void QuitFromMainMenu(GameProcess& game)
	{
		ASSERT_TRUE(WaitForScreen(game, "main-menu")) << game.Describe();
		Press(game, "Down", 4);
		Press(game, "Return");
		const GameResult result = game.Wait(30s);
		EXPECT_FALSE(result.timedOut);
		EXPECT_EQ(result.exitCode, 0) << result.err;
	}

	std::map<std::string, int> mSeen;
};

}  // namespace

TEST_F(Menus, SettingsChangesAreSavedWithExactlyThoseBytes)
{
	TempFolder config;
	std::filesystem::create_directories(config.Path() / "Verdil");
	{
		std::ofstream out(config.Path() / "Verdil" / "Prefs", std::ios::binary);
		out << PrefsFile(1, 2);
	}

	GameProcess game(Options(config));
	ReachMainMenu(game);
	Press(game, "Up");           // settings, the last icon
	Press(game, "Return");
	ASSERT_TRUE(WaitForScreen(game, "settings")) << game.Describe();

	Press(game, "Down", 2);      // "Mouse sensitivity"
	Press(game, "Return");       // "3" -> "4"
	Press(game, "Down", 2);      // "Video settings"
	Press(game, "Return");
	ASSERT_TRUE(WaitForScreen(game, "video-settings")) << game.Describe();
	Press(game, "Down");         // "Fullscreen"
	Press(game, "Return");       // "Yes" -> "No"
	std::this_thread::sleep_for(1s);
	Press(game, "Escape");       // leave: the prefs are saved

	QuitFromMainMenu(game);
	EXPECT_EQ(ReadAll(config.Path() / "Verdil" / "Prefs"), PrefsFile(0, 3));
}

TEST_F(Menus, HighScoresOnAFreshFolderCreateABlankTable)
{
	TempFolder config;
	std::filesystem::create_directories(config.Path() / "Verdil");
	{
		std::ofstream out(config.Path() / "Verdil" / "Prefs", std::ios::binary);
		out << PrefsFile(0, 2);
	}

	GameProcess game(Options(config));
	ReachMainMenu(game);
	Press(game, "Down", 2);      // high scores
	Press(game, "Return");
	ASSERT_TRUE(WaitForScreen(game, "high-scores")) << game.Describe();

	const std::string table = ReadAll(config.Path() / "Verdil" / "HighScores");
	ASSERT_EQ(table.size(), 160u) << game.Describe();
	for (int i = 0; i < 10; i++)
		EXPECT_EQ(table.substr(size_t(i) * 16, 16), std::string(11, ' ') + std::string(5, '\0')) << "entry " << i;

	Press(game, "Escape");       // leave the table
	QuitFromMainMenu(game);
}
