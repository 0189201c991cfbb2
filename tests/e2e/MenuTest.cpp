// The menus driven like a player with the keyboard: the settings screen writes exactly the changed
// prefs, the high-score screen creates a blank table on a fresh preferences folder, and the quit icon
// ends the game with code 0.
#include "e2e/GameProcess.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <thread>

using namespace e2e;

namespace {

constexpr const char* kWindowTitle = "Verdil 1.3.4";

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

	// Starts the game on a preferences folder and skips the version, logo and title screens with Return.
	// Extra presses are harmless: Return does nothing on the main menu until an icon has the focus.
	static void ReachMainMenu(GameProcess& game)
	{
		ASSERT_TRUE(game.WaitForWindow(kWindowTitle)) << game.Describe();
		for (int i = 0; i < 10; i++)
		{
			std::this_thread::sleep_for(900ms);
			game.PressKey("Return", 300ms);
		}
		std::this_thread::sleep_for(4s);
	}

	static void Press(GameProcess& game, const char* key, int times = 1)
	{
		for (int i = 0; i < times; i++)
		{
			game.PressKey(key, 300ms);   // held across several frames even when the machine is busy
			std::this_thread::sleep_for(400ms);
		}
	}

	// Picks a main-menu icon by its place in the keyboard order (help, high scores, new game, quit,
	// restore, settings) and waits for the spider's walk and the fade. Up from no focus goes to the last.
	static void PickMainMenuIcon(GameProcess& game, const char* key, int presses)
	{
		Press(game, key, presses);
		Press(game, "Return");
		std::this_thread::sleep_for(5s);
	}

	static void QuitFromMainMenu(GameProcess& game)
	{
		Press(game, "Down", 4);   // help, high scores, new game, quit
		Press(game, "Return");
		const GameResult result = game.Wait(20s);
		EXPECT_FALSE(result.timedOut);
		EXPECT_EQ(result.exitCode, 0) << result.err;
	}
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

	GameOptions options;
	options.env = {{"XDG_CONFIG_HOME", config.Path().string()}};
	GameProcess game(options);
	ReachMainMenu(game);
	PickMainMenuIcon(game, "Up", 1);     // settings

	Press(game, "Down", 2);      // "Mouse sensitivity"
	Press(game, "Return");       // "3" -> "4"
	Press(game, "Down", 2);      // "Video settings"
	Press(game, "Return");
	std::this_thread::sleep_for(3s);
	Press(game, "Down");         // "Fullscreen"
	Press(game, "Return");       // "Yes" -> "No"
	std::this_thread::sleep_for(3s);
	Press(game, "Escape");       // leave: the prefs are saved
	std::this_thread::sleep_for(2500ms);

	EXPECT_EQ(ReadAll(config.Path() / "Verdil" / "Prefs"), PrefsFile(0, 3)) << game.Describe();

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

	GameOptions options;
	options.env = {{"XDG_CONFIG_HOME", config.Path().string()}};
	GameProcess game(options);
	ReachMainMenu(game);
	PickMainMenuIcon(game, "Down", 2);   // high scores
	Press(game, "Escape");       // leave the table
	std::this_thread::sleep_for(2s);

	const std::string table = ReadAll(config.Path() / "Verdil" / "HighScores");
	ASSERT_EQ(table.size(), 160u) << game.Describe();
	for (int i = 0; i < 10; i++)
	{
		const std::string entry = table.substr(size_t(i) * 16, 16);
		EXPECT_EQ(entry, std::string(11, ' ') + std::string(5, '\0')) << "entry " << i;
	}

	QuitFromMainMenu(game);
}
