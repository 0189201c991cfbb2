/*
 * Checks start-up code: command-line options read into gLaunchOptions and gDebugMode, the window
 * size that fits a 4:3 picture on a screen, the mapping between antialiasing menu choices and
 * sample counts, and where the Data folder is searched for. The Parse helper resets both globals
 * before each parse, so every call sees only its own arguments. The data folder tests change the
 * working directory and return it to the build folder afterwards, since other tests rely on it.
 * The search order they fix is the executable's folder, then the working directory, then an
 * installed copy under share/verdil/Data beside the executable's folder.
 */
#include "System/StartUp.h"

#include "System/Alerts.h"
#include "Toolbox/ToolboxLayer.h"
#include "Objects/ObjectNodes.h"
#include "QD3D/MeshEffects.h"
#include "QD3D/ModelGroups.h"
#include "QD3D/Renderer.h"
#include "QD3D/View.h"
#include "System/DebugOverlay.h"

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Arguments are taken by value because ParseCommandLine needs writable char pointers, which data()
// of these owned strings provides.
void Parse(std::vector<std::string> args)
{
	gLaunchOptions = LaunchOptions{};
	gDebugMode = 0;
	// argv[0] holds the program name, as in a real launch.
	args.insert(args.begin(), "verdil");
	std::vector<char*> argv;
	for (std::string& arg : args)
		argv.push_back(arg.data());
	// A null entry after the last argument, as in the argv that main receives.
	argv.push_back(nullptr);
	ParseCommandLine(int(args.size()), argv.data());
}

}  // namespace

TEST(CommandLine, OptionsFillTheLaunchOptions)
{
	Parse({"--vsync", "--no-vsync"});
	EXPECT_EQ(gLaunchOptions.vsyncMode, 0);  // a later option wins

	// "--unknown" and the bare "STATS" change nothing; "--adaptive-vsync" is stored as -1 and
	// "--stats" sets gDebugMode to 1.
	Parse({"--adaptive-vsync", "--msaa8x", "--stats", "--unknown", "STATS"});
	EXPECT_EQ(gLaunchOptions.vsyncMode, -1);
	EXPECT_EQ(gLaunchOptions.msaaSamples, 8);
	EXPECT_EQ(gDebugMode, 1);

	Parse({"--fullscreen-resolution", "1024", "768", "--msaa16x", "--fullscreen-refresh-rate", "75"});
	EXPECT_EQ(gLaunchOptions.fullscreenWidth, 1024);
	EXPECT_EQ(gLaunchOptions.fullscreenHeight, 768);
	EXPECT_EQ(gLaunchOptions.msaaSamples, 16);
	EXPECT_EQ(gLaunchOptions.fullscreenRefreshRate, 75);

	// Values are consumed even when they look like options; text reads as 0, digits stop early.
	Parse({"--fullscreen-resolution", "--stats", "800x600"});
	// "--stats" is consumed as the width and reads as 0, and "800x600" reads as 800 because digits
	// stop at the x; since "--stats" was used as a value, gDebugMode stays 0.
	EXPECT_EQ(gLaunchOptions.fullscreenWidth, 0);
	EXPECT_EQ(gLaunchOptions.fullscreenHeight, 800);
	EXPECT_EQ(gDebugMode, 0);

	Parse({"--fullscreen-resolution", "99999999999", "-5"});
	// A number too large for an int is clamped to INT32_MAX, and a negative value is stored as
	// given.
	EXPECT_EQ(gLaunchOptions.fullscreenWidth, INT32_MAX);
	EXPECT_EQ(gLaunchOptions.fullscreenHeight, -5);
	// Reset so that later tests start from the defaults.
	gLaunchOptions = LaunchOptions{};
	gDebugMode = 0;
}

TEST(CommandLine, MissingValuesAreFatalAssertions)
{
	const std::vector<std::vector<std::string>> cases = {
		{"--fullscreen-resolution", "800"},
		{"--fullscreen-resolution"},
		{"--fullscreen-refresh-rate"},
	};
	for (const auto& args : cases)
	{
		// The fatal alert prints to stdout and then throws QuitRequest, so output is captured
		// around the throw.
		testing::internal::CaptureStdout();
		EXPECT_THROW(Parse(args), QuitRequest);
		const std::string out = testing::internal::GetCapturedStdout();
		// rfind with position 0 returns 0 only when the output starts with that text.
		EXPECT_EQ(out.rfind("VERDIL FATAL ALERT: Assertion failed! ParseCommandLine:", 0), 0u) << out;
		// A lone "800" counts as a missing height, with the same message as no values at all.
		EXPECT_NE(out.find(args[0] == "--fullscreen-refresh-rate" ? ": fullscreen refresh rate unspecified\n"
			: ": fullscreen width & height unspecified\n"), std::string::npos) << out;
	}
	gLaunchOptions = LaunchOptions{};
}

TEST(Window, FitAndInitialSize)
{
	// The height limits here: 1040 × 640 / 480 gives a width of 1386.67.
	const auto [w, h] = FitRectKeepingAspect(640, 480, 1920, 1040);
	EXPECT_NEAR(w, 1386.67f, 0.01f);
	EXPECT_FLOAT_EQ(h, 1040);

	// Here the width limits instead: 800 × 480 / 640 gives a height of 600.
	const auto [tallW, tallH] = FitRectKeepingAspect(640, 480, 800, 1200);
	EXPECT_FLOAT_EQ(tallW, 800);
	EXPECT_FLOAT_EQ(tallH, 600);

	// Both sizes are 4:3 at two thirds of the given height with fractions dropped: 1040 × 2/3 →
	// 693 and 693 × 4/3 = 924; 480 × 2/3 = 320 and 320 × 4/3 → 426.
	EXPECT_EQ(ComputeInitialWindowSize(1920, 1040), std::make_pair(924, 693));
	EXPECT_EQ(ComputeInitialWindowSize(640, 480), std::make_pair(426, 320));
}

TEST(Window, AntialiasingChoicesAndSampleCounts)
{
	const int samples[] = {0, 2, 4, 8, 16};
	for (int choice = 0; choice <= 4; choice++)
	{
		EXPECT_EQ(SamplesFromAntialiasingChoice(choice), samples[choice]);
		EXPECT_EQ(AntialiasingChoiceFromSamples(samples[choice]), choice);
	}
	EXPECT_EQ(SamplesFromAntialiasingChoice(200), 0);  // a damaged preference asks for nothing
}

TEST(DataFolder, ExecutableFolderFirstThenWorkingDirectory)
{
	Mirel::InitToolboxLayer();
	const std::filesystem::path build = VERDIL_BUILD_DIR;
	// The build folder holds a Data folder, so a relative "Data" found from the working directory
	// exists.
	std::filesystem::current_path(build);

	EXPECT_EQ(LocateDataFolder((build / "verdil").c_str()), (build / "Data").lexically_normal());
	// With no executable path, or one whose folder has no Data, the relative "Data" of the working
	// directory is returned.
	EXPECT_EQ(LocateDataFolder(nullptr), std::filesystem::path("Data"));
	EXPECT_EQ(LocateDataFolder("/nonexistent/verdil"), std::filesystem::path("Data"));
	EXPECT_STREQ(gDataFolderSpec.name, "Skeletons");

	// The root folder has no Data, so with no executable folder either, the search has nowhere
	// left and throws.
	std::filesystem::current_path("/");
	try
	{
		LocateDataFolder("/nonexistent/verdil");
		ADD_FAILURE() << "no data folder should be found";
	}
	catch (const std::runtime_error& error)
	{
		EXPECT_STREQ(error.what(), "Couldn't find the Data folder.");
	}
	std::filesystem::current_path(build);
}

TEST(DataFolder, InstalledCopyIsFoundFromTheRealExecutableFolderOnly)
{
	struct Case
	{
		const char* executableFolder;
		const char* dataFolder;
	};
	// The installed folder is the executable folder's parent joined with share/verdil/Data, worked
	// out on the path text: a trailing slash or "../bin" gives the same parent, and a relative or
	// empty folder gives an empty path.
	const Case cases[] = {
		{"/opt/verdil/bin", "/opt/verdil/share/verdil/Data"},
		{"/usr/local/bin/", "/usr/local/share/verdil/Data"},
		{"/home/me/.local/bin/../bin", "/home/me/.local/share/verdil/Data"},
		{"/", "/share/verdil/Data"},
		{"bin", ""},   // relative: it would follow the working directory
		{"", ""},
	};
	for (const Case& c : cases)
		EXPECT_EQ(InstalledDataFolder(c.executableFolder), std::filesystem::path(c.dataFolder)) << c.executableFolder;

	// The folder comes from the kernel, not from argv[0]: this test executable sits in the build folder.
	EXPECT_EQ(std::filesystem::canonical(RunningExecutableFolder()), std::filesystem::canonical(VERDIL_BUILD_DIR));
}

TEST(DataFolder, InstalledCopyComesAfterTheExecutableFolderAndTheWorkingDirectory)
{
	Mirel::InitToolboxLayer();
	const std::filesystem::path build = VERDIL_BUILD_DIR;
	const std::filesystem::path prefix = build / "test-install-prefix";
	// Cleared first so that files left by an earlier run cannot change the result.
	std::filesystem::remove_all(prefix);
	std::filesystem::create_directories(prefix / "bin");
	std::filesystem::create_directories(prefix / "share" / "verdil" / "Data" / "Skeletons");
	// The installed Data gets a Skeletons folder with one file in it.
	std::ofstream(prefix / "share" / "verdil" / "Data" / "Skeletons" / "DoodleBug.3dmf") << "3DMF";
	const std::filesystem::path installed = (prefix / "share" / "verdil" / "Data").lexically_normal();

	std::filesystem::current_path(build);
	// The executable folder and the working directory are still searched before the installed
	// copy.
	EXPECT_EQ(LocateDataFolder((build / "verdil").c_str(), prefix / "bin"), (build / "Data").lexically_normal());
	EXPECT_EQ(LocateDataFolder("/nonexistent/verdil", prefix / "bin"), std::filesystem::path("Data"));

	// Started by a bare name from a folder without Data, as a desktop launcher starts it.
	std::filesystem::current_path(prefix / "bin");
	// The working directory, prefix/bin, has no Data, so only the installed copy is left.
	EXPECT_EQ(LocateDataFolder("verdil", prefix / "bin"), installed);
	EXPECT_EQ(LocateDataFolder(nullptr, prefix / "bin"), installed);
	EXPECT_STREQ(gDataFolderSpec.name, "Skeletons");
	EXPECT_EQ(gDataFolderPath, installed);

	// A relative executable folder is never read against the working directory, even where it would fit.
	EXPECT_THROW(LocateDataFolder("verdil", "."), std::runtime_error);
	EXPECT_THROW(LocateDataFolder("verdil", std::filesystem::path()), std::runtime_error);

	std::filesystem::current_path(build);
	std::filesystem::remove_all(prefix);
}
