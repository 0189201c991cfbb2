// The player's files seen from outside: starting and leaving the game writes nothing into the
// preferences folder, whether it is empty or already holds the player's prefs.
#include "e2e/GameProcess.h"
#include "System/GameVersion.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <thread>

using namespace e2e;

namespace {

class Preferences : public testing::Test
{
protected:
	void SetUp() override
	{
		if (!HaveDisplay())
			GTEST_SKIP() << "no X display (run the tests under xvfb-run)";
	}

	static void RunAndClose(const std::filesystem::path& config)
	{
		GameOptions options;
		options.env = {{"XDG_CONFIG_HOME", config.string()}};
		GameProcess game(options);
		ASSERT_TRUE(game.WaitForWindow(kGameWindowTitle)) << game.StderrSoFar();
		std::this_thread::sleep_for(500ms);
		const GameResult result = game.CloseWindowAndWait();
		EXPECT_EQ(result.exitCode, 0) << result.err;
	}

	static std::string ReadAll(const std::filesystem::path& path)
	{
		std::ifstream in(path, std::ios::binary);
		return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
	}
};

}  // namespace

TEST_F(Preferences, FirstRunCreatesNothing)
{
	TempFolder config;
	RunAndClose(config.Path());
	EXPECT_TRUE(std::filesystem::is_empty(config.Path()));
}

TEST_F(Preferences, StoredPrefsAreReadAndLeftAlone)
{
	TempFolder config;
	std::filesystem::create_directories(config.Path() / "Verdil");
	std::string prefs = "NewVerdilPrefs05";
	prefs += std::string("\0\0\0\0\2\1\0\0\0", 9);	// windowed
	{
		std::ofstream out(config.Path() / "Verdil" / "Prefs", std::ios::binary);
		out << prefs;
	}
	RunAndClose(config.Path());
	EXPECT_EQ(ReadAll(config.Path() / "Verdil" / "Prefs"), prefs);
	int files = 0;
	for ([[maybe_unused]] const auto& entry : std::filesystem::recursive_directory_iterator(config.Path()))
		files++;
	EXPECT_EQ(files, 2);	// the folder and its prefs file
}
