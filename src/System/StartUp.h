// Process start-up: command line, SDL video, the one game window, the data folder and fullscreen switching.
#pragma once

#include "Toolbox/HostFiles.h"

#include <cstdint>
#include <filesystem>
#include <utility>

struct SDL_Window;

// Settings taken from the command line; valid for this run only and never saved.
struct LaunchOptions
{
	int32_t fullscreenWidth = 0;        // exclusive fullscreen mode, used only when both sizes are > 0
	int32_t fullscreenHeight = 0;
	int32_t fullscreenRefreshRate = 0;  // 0 lets SDL choose
	int32_t msaaSamples = 0;            // 0 = not given, else 2, 4, 8 or 16
	int32_t vsyncMode = 1;              // 1 = vsync, 0 = none, -1 = adaptive
	const char* routeFile = nullptr;    // --playroute FILE: play that route deterministically ("" = missing)
	int32_t routeDrawEvery = 1;         // --route-draw-every N (0 = missing or not a number)
};

extern LaunchOptions gLaunchOptions;
extern SDL_Window* gMainWindow;         // null before creation and after shutdown
extern int gAntialiasingAtStartUp;      // the antialiasing value the window was really created with
extern std::filesystem::path gDataFolderPath;  // the located data folder (host path)
// The data folder's "Skeletons" folder: its vRefNum and parID anchor every colon data path.
extern Mirel::FSSpec gDataFolderSpec;

// Whether a data folder candidate holds ":Skeletons:DoodleBug.3dmf"; fills the FSSpec when it does.
bool ProbeDataFolderCandidate(const std::filesystem::path& candidate, Mirel::FSSpec* spec);

// Fills gLaunchOptions (and the statistics overlay mode) from argv[1..].
void ParseCommandLine(int argc, char** argv);

// Toolbox layer, SDL video, prefs, window, data folder, controller mappings. Throws std::runtime_error.
void StartUp(const char* executablePath);

// The folder of the running executable as the operating system reports it (symbolic links resolved), or an
// empty path when it can't tell. Unlike argv[0] it is absolute and names the real folder even when the game
// was started by a bare name found in PATH, as a desktop launcher does.
std::filesystem::path RunningExecutableFolder();

// Where an installed game keeps its data folder: "<prefix>/share/verdil/Data" for an executable in
// "<prefix>/bin", found from the executable's own folder so that the whole prefix can be moved.
// Empty for an empty or relative folder.
std::filesystem::path InstalledDataFolder(const std::filesystem::path& executableFolder);

// Tries "<exe folder>/Data" (from executablePath, skipped when null), then "Data" in the working directory,
// then InstalledDataFolder(runningExecutableFolder); sets gDataFolderSpec and gDataFolderPath.
// Throws std::runtime_error "Couldn't find the Data folder." when none qualifies.
std::filesystem::path LocateDataFolder(const char* executablePath,
	const std::filesystem::path& runningExecutableFolder = RunningExecutableFolder());

// The antialiasing preference holds a choice (0 none, 1 = 2x, 2 = 4x, 3 = 8x, 4 = 16x from the command
// line only); these convert between that choice and a sample count.
int AntialiasingChoiceFromSamples(int samples);
int SamplesFromAntialiasingChoice(int choice);

// The largest rectangle of the source aspect ratio that fits in the destination.
std::pair<float, float> FitRectKeepingAspect(int srcWidth, int srcHeight, float dstWidth, float dstHeight);

// The window size for a usable display area: 640x480 fitted into it, two thirds of each side.
std::pair<int, int> ComputeInitialWindowSize(int usableWidth, int usableHeight);

// Applies gPrefs.fullscreen to the window, then flushes the resize events of the switch.
void ApplyFullscreenPreference();

// The same, then lets the window settle for 45 frames before the first screen.
void ApplyFullscreenPreferenceAtStartUp();

// The exit path: shuts the Toolbox layer and SDL down, reports an uncaught error. Returns the exit code.
int ShutdownAfterRun(int exitCode, const char* errorText);

// The whole process: parse, start, run the game shell, exit. Returns the process exit code.
int RunVerdil(int argc, char** argv);
