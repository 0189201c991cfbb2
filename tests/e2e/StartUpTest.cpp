// Start-up and exit of the real game: data folder, command line, window title and closing the window.
#include "e2e/GameProcess.h"
#include "System/GameVersion.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

using namespace e2e;
using testing::HasSubstr;
using testing::MatchesRegex;

namespace {

// Fixture shared by every test below; it only decides whether a test may run at all.
class StartUp : public testing::Test
{
protected:
	void SetUp() override
	{
		// GTEST_SKIP inside SetUp ends the test before its body runs, so each test body can assume
		// a display.
		if (!HaveDisplay())
			GTEST_SKIP() << "no X display (run the tests under xvfb-run)";
	}
};

}  // namespace

TEST_F(StartUp, WithoutDataFolderExitsWithCodeOne)
{
	// The game looks beside its executable and in the working directory: give it neither.
	TempFolder folder;
	// The link's folder has no Data, while its target sits in the build directory; the test thus
	// needs the game to search beside the link's own path.
	std::filesystem::create_symlink(BuildDirectory() / "verdil", folder.Path() / "verdil");

	GameOptions options;
	options.executable = folder.Path() / "verdil";
	options.workingDirectory = folder.Path();
	const GameResult result = RunGame(options);

	// A timeout would mean the game hung instead of failing, which the exit code alone cannot
	// show.
	EXPECT_FALSE(result.timedOut);
	EXPECT_EQ(result.exitCode, 1);
	EXPECT_THAT(result.err, HasSubstr("Uncaught exception: Couldn't find the Data folder.\n"));
}

TEST_F(StartUp, DataFolderInTheWorkingDirectoryIsFound)
{
	TempFolder folder;
	std::filesystem::create_symlink(BuildDirectory() / "verdil", folder.Path() / "verdil");

	GameOptions options;
	options.executable = folder.Path() / "verdil";
	// Only the working directory differs from the test above, so success here comes from that
	// lookup alone.
	options.workingDirectory = BuildDirectory();  // holds Data
	GameProcess game(options);
	ASSERT_TRUE(game.WaitForWindow(kGameWindowTitle)) << game.Describe();
	const GameResult result = game.CloseWindowAndWait();
	EXPECT_EQ(result.exitCode, 0) << result.err;
}

TEST_F(StartUp, MissingFullscreenSizeIsAFatalAssertionWithCodeZero)
{
	struct Case
	{
		std::vector<std::string> args;
		const char* message;
	};
	const Case cases[] = {
		{{"--fullscreen-resolution", "800"}, "fullscreen width & height unspecified"},
		{{"--fullscreen-resolution"}, "fullscreen width & height unspecified"},
		{{"--vsync", "--fullscreen-refresh-rate"}, "fullscreen refresh rate unspecified"},
	};
	for (const Case& c : cases)
	{
		GameOptions options;
		options.args = c.args;
		const GameResult result = RunGame(options);
		EXPECT_FALSE(result.timedOut);
		EXPECT_EQ(result.exitCode, 0) << c.message;
		// MatchesRegex must match the whole of stdout, so the alert has to be the only output;
		// [0-9]+ accepts any line within ParseCommandLine.
		EXPECT_THAT(result.out, MatchesRegex(std::string("VERDIL FATAL ALERT: Assertion failed! ParseCommandLine:[0-9]+: ")
			+ c.message + "\n"));
	}
}

TEST_F(StartUp, WindowStaysUpUntilClosedThenExitsWithCodeZero)
{
	GameProcess game(GameOptions{});
	ASSERT_TRUE(game.WaitForWindow(kGameWindowTitle)) << game.Describe();

	// A game that opens its window and then quits by itself fails the check that follows.
	std::this_thread::sleep_for(500ms);
	EXPECT_TRUE(game.IsRunning());

	// Waiting longer than 20 seconds sets timedOut instead of an exit code.
	const GameResult result = game.CloseWindowAndWait(20s);
	EXPECT_FALSE(result.timedOut);
	EXPECT_EQ(result.exitCode, 0) << result.err;
	EXPECT_THAT(result.err, testing::Not(HasSubstr("Uncaught exception")));
}
