// Process start-up and exit: command line, SDL video, the game window, the data folder, controller
// mappings, fullscreen switching, and the top-level exception handling.
#include "System/StartUp.h"

#include "System/Alerts.h"
#include "System/GameFlow.h"
#include "System/GameVersion.h"
#include "Input/Input.h"
#include "Persistence/Prefs.h"
#include "System/RouteRunner.h"
#include "System/RouteScript.h"
#include "Toolbox/ToolboxLayer.h"
#include "Objects/ObjectNodes.h"
#include "QD3D/MeshEffects.h"
#include "QD3D/ModelGroups.h"
#include "QD3D/Renderer.h"
#include "QD3D/View.h"
#include "System/DebugOverlay.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>

LaunchOptions gLaunchOptions;
SDL_Window* gMainWindow = nullptr;
// Written by CreateMainWindow on each attempt, so it ends up holding the antialiasing choice of
// the attempt that produced the window.
int gAntialiasingAtStartUp = 0;
std::filesystem::path gDataFolderPath;
Mirel::FSSpec gDataFolderSpec = {};

namespace {

constexpr const char* kMessageBoxTitle = "Verdil";
constexpr int kLogicalWidth = 640;
constexpr int kLogicalHeight = 480;
constexpr int kSettleFrames = 45;

// Decimal integer as the command line reads it: optional sign, digits up to the first non-digit,
// 0 when there are no digits. Saturates instead of overflowing.
int32_t ParseDecimal(const char* text)
{
	// Held in 64 bits so that value * 10 + digit cannot overflow before the clamp below: at most
	// INT32_MAX * 10 + 9 is ever reached.
	int64_t value = 0;
	bool negative = false;
	// Only one sign is read: "--5" stops at the second '-' and yields 0, as does an empty string.
	if (*text == '-' || *text == '+')
		negative = (*text++ == '-');
	while (*text >= '0' && *text <= '9')
	{
		value = value * 10 + (*text++ - '0');
		// Once past INT32_MAX the value is pinned and the remaining digits are skipped, so
		// "99999999999" gives 2147483647 and "-99999999999" gives -2147483647.
		if (value > INT32_MAX)
		{
			value = INT32_MAX;
			while (*text >= '0' && *text <= '9')
				text++;
		}
	}
	return int32_t(negative ? -value : value);
}

}  // namespace

//---------------------------------------------------------------------------------------------
// ParseCommandLine
//---------------------------------------------------------------------------------------------
void ParseCommandLine(int argc, char** argv)
{
	// Starts at 1 to skip the program name; unrecognised arguments are ignored, and a later option
	// overrides an earlier one of the same kind.
	for (int i = 1; i < argc; i++)
	{
		const std::string argument = argv[i] ? argv[i] : "";

		if (argument == "--stats")
			gDebugMode = 1;
		else if (argument == "--no-vsync")
			gLaunchOptions.vsyncMode = 0;
		else if (argument == "--vsync")
			gLaunchOptions.vsyncMode = 1;
		else if (argument == "--adaptive-vsync")
			gLaunchOptions.vsyncMode = -1;
		else if (argument == "--msaa2x")
			gLaunchOptions.msaaSamples = 2;
		else if (argument == "--msaa4x")
			gLaunchOptions.msaaSamples = 4;
		else if (argument == "--msaa8x")
			gLaunchOptions.msaaSamples = 8;
		else if (argument == "--msaa16x")
			gLaunchOptions.msaaSamples = 16;
		else if (argument == "--fullscreen-resolution")
		{
			// Needs both following arguments; each goes through ParseDecimal, so a non-numeric
			// size becomes 0 and ApplyFullscreenPreference then uses desktop fullscreen instead.
			GAME_ASSERT_MESSAGE(i + 2 < argc, "fullscreen width & height unspecified");
			gLaunchOptions.fullscreenWidth = ParseDecimal(argv[i + 1]);
			gLaunchOptions.fullscreenHeight = ParseDecimal(argv[i + 2]);
			i += 2;
		}
		else if (argument == "--fullscreen-refresh-rate")
		{
			GAME_ASSERT_MESSAGE(i + 1 < argc, "fullscreen refresh rate unspecified");
			gLaunchOptions.fullscreenRefreshRate = ParseDecimal(argv[i + 1]);
			i += 1;
		}
		// Test aids: a missing value is reported by the route runner as a route failure.
		else if (argument == "--playroute")
		{
			// The next argument is taken as the file whatever it is, even another option; with
			// none, the empty string marks the file as missing.
			gLaunchOptions.routeFile = (i + 1 < argc && argv[i + 1]) ? argv[++i] : "";
		}
		else if (argument == "--route-draw-every")
		{
			// Like --playroute, consumes the next argument; a missing or non-numeric value gives
			// 0.
			gLaunchOptions.routeDrawEvery = (i + 1 < argc && argv[i + 1]) ? ParseDecimal(argv[++i]) : 0;
		}
	}

	// A route runs as fast as the machine allows.
	if (gLaunchOptions.routeFile)
		gLaunchOptions.vsyncMode = 0;
}

//---------------------------------------------------------------------------------------------
// Antialiasing values
//---------------------------------------------------------------------------------------------
// The preference holds the settings-screen choice (0 none, 1 = 2x, 2 = 4x, 3 = 8x); a command-line
// request is stored as a choice too, with 4 meaning 16x, which only the command line can ask for.
int AntialiasingChoiceFromSamples(int samples)
{
	// Only the exact counts 2, 4, 8 and 16 map to a choice; any other count, 0 included, becomes
	// choice 0, no antialiasing.
	switch (samples)
	{
		case 2: return 1;
		case 4: return 2;
		case 8: return 3;
		case 16: return 4;
		default: return 0;
	}
}

int SamplesFromAntialiasingChoice(int choice)
{
	// The choice is the power of two: 1 gives 2 samples, 3 gives 8, 4 gives 16; anything outside
	// 1..4 gives 0.
	return (choice >= 1 && choice <= 4) ? (1 << choice) : 0;
}

//---------------------------------------------------------------------------------------------
// FitRectKeepingAspect / ComputeInitialWindowSize
//---------------------------------------------------------------------------------------------
std::pair<float, float> FitRectKeepingAspect(int srcWidth, int srcHeight, float dstWidth, float dstHeight)
{
	const float aspect = float(srcWidth) / float(srcHeight);
	// A destination wider than the source aspect is limited by its height, else by its width:
	// 640x480 into 1920x1080 gives 1440x1080, into 1000x1000 gives 1000x750.
	if (dstWidth / dstHeight >= aspect)
		return {aspect * dstHeight, dstHeight};
	return {dstWidth, dstWidth / aspect};
}

std::pair<int, int> ComputeInitialWindowSize(int usableWidth, int usableHeight)
{
	const auto [fitWidth, fitHeight] = FitRectKeepingAspect(kLogicalWidth, kLogicalHeight, float(usableWidth), float(usableHeight));
	// Two thirds of the fitted size, truncated: 1440x1080 becomes 960x720.
	return {int(fitWidth * 0.6666667f), int(fitHeight * 0.6666667f)};
}

//---------------------------------------------------------------------------------------------
// LocateDataFolder
//---------------------------------------------------------------------------------------------
bool ProbeDataFolderCandidate(const std::filesystem::path& candidate, Mirel::FSSpec* spec)
{
	// The spec kept on success is that of the Skeletons folder, not of the candidate itself.
	const Mirel::FSSpec skeletons = Mirel::ToFSSpec(candidate / "Skeletons");
	Mirel::FSSpec probe = {};
	// The sample model must resolve relative to that spec's volume and directory ids; when it does
	// not, *spec is left untouched and the candidate is rejected.
	if (Mirel::FSMakeFSSpec(skeletons.vRefNum, skeletons.parID, ":Skeletons:DoodleBug.3dmf", &probe) != Mirel::noErr)
		return false;
	*spec = skeletons;
	return true;
}

//---------------------------------------------------------------------------------------------
// RunningExecutableFolder / InstalledDataFolder
//---------------------------------------------------------------------------------------------
std::filesystem::path RunningExecutableFolder()
{
	// SDL asks the kernel (/proc/self/exe on Linux): nothing the caller passes, neither argv[0] nor the
	// environment nor the working directory, can point it elsewhere.
	char* base = SDL_GetBasePath();
	// A null base path yields an empty path, which InstalledDataFolder turns into no candidate.
	if (!base)
		return {};
	const std::filesystem::path folder(base);
	SDL_free(base);
	if (!folder.is_absolute())
		return {};
	// Lexical cleanup only: dot segments are folded, the file system is not consulted.
	return folder.lexically_normal();
}

std::filesystem::path InstalledDataFolder(const std::filesystem::path& executableFolder)
{
	// A relative folder would be read against the working directory, which whoever starts the game chooses.
	if (executableFolder.empty() || !executableFolder.is_absolute())
		return {};
	// For an executable folder "/usr/bin/" this gives "/usr/share/verdil/Data"; lexically_normal
	// folds the ".." against the bin segment.
	return (executableFolder / ".." / "share" / "verdil" / "Data").lexically_normal();
}

//---------------------------------------------------------------------------------------------
// LocateDataFolder
//---------------------------------------------------------------------------------------------
std::filesystem::path LocateDataFolder(const char* executablePath, const std::filesystem::path& runningExecutableFolder)
{
	// Room for the three candidates at most: beside the executable, in the working directory, and
	// the installed copy.
	std::filesystem::path candidates[3];
	int numCandidates = 0;
	if (executablePath)
		candidates[numCandidates++] = (std::filesystem::path(executablePath).parent_path() / "Data").lexically_normal();
	candidates[numCandidates++] = std::filesystem::path("Data").lexically_normal();
	// Last, so that a build's own Data and a working-directory Data keep winning over an installed copy.
	const std::filesystem::path installed = InstalledDataFolder(runningExecutableFolder);
	if (!installed.empty())
		candidates[numCandidates++] = installed;

	for (int i = 0; i < numCandidates; i++)
	{
		Mirel::FSSpec spec = {};
		if (ProbeDataFolderCandidate(candidates[i], &spec))
		{
			// The first candidate that passes the probe wins and fills both globals; later
			// candidates are not probed.
			gDataFolderSpec = spec;
			gDataFolderPath = candidates[i];
			return candidates[i];
		}
	}
	throw std::runtime_error("Couldn't find the Data folder.");
}

//---------------------------------------------------------------------------------------------
// StartUp
//---------------------------------------------------------------------------------------------
namespace {

void CreateMainWindow()
{
	for (;;)
	{
		// The context attributes are set again on every attempt because SDL reads them when the
		// window is created.
		SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
		SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
		SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);

		// A nonzero choice turns multisampling on with that choice's sample count; 0 explicitly
		// turns it off so an earlier attempt's request does not linger.
		if (gPrefs.antialiasing != 0)
		{
			SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 1);
			SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, SamplesFromAntialiasingChoice(gPrefs.antialiasing));
		}
		else
		{
			SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
			SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
		}

		gAntialiasingAtStartUp = gPrefs.antialiasing;

		SDL_Rect bounds = {0, 0, kLogicalWidth, kLogicalHeight};
		// Falls back to 640x480 when SDL cannot report the usable area of display 0 or reports an
		// empty one.
		if (SDL_GetDisplayUsableBounds(0, &bounds) != 0 || bounds.w <= 0 || bounds.h <= 0)
			bounds = {0, 0, kLogicalWidth, kLogicalHeight};
		auto [width, height] = ComputeInitialWindowSize(bounds.w, bounds.h);
		if (Route_IsActive())   // a route's pictures are the same on every screen: one logical pixel per pixel
			width = ROUTE_SCREEN_WIDTH, height = ROUTE_SCREEN_HEIGHT;
		// Keeps each side at least 1 pixel even when a tiny usable area truncates to 0.
		if (width < 1) width = 1;
		if (height < 1) height = 1;

		gMainWindow = SDL_CreateWindow(kGameWindowTitle, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
			SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
		if (gMainWindow)
			return;

		// A failure without antialiasing is final; with it, the loop retries with antialiasing
		// off, so at most two windows are attempted.
		if (gPrefs.antialiasing == 0)
			throw std::runtime_error("Couldn't create SDL window.");
		gPrefs.antialiasing = 0;
	}
}

void LoadControllerMappings()
{
	const std::filesystem::path path = gDataFolderPath / "System" / "gamecontrollerdb.txt";
	const std::u8string utf8 = path.u8string();
	// The path's UTF-8 bytes are copied into a plain string for SDL_RWFromFile, which takes a
	// UTF-8 file name.
	const std::string pathText(utf8.begin(), utf8.end());
	SDL_RWops* stream = SDL_RWFromFile(pathText.c_str(), "rb");
	// With freesrc set to 1 SDL closes the stream itself; a missing or unreadable file only warns,
	// and start-up continues.
	if (!stream || SDL_GameControllerAddMappingsFromRW(stream, 1) == -1)
		ShowMessageBox(SDL_MESSAGEBOX_WARNING, kMessageBoxTitle, "Couldn't load gamecontrollerdb.txt!", gMainWindow);
}

}  // namespace

void StartUp(const char* executablePath)
{
	SDL_LogSetAllPriority(SDL_LOG_PRIORITY_VERBOSE);

	Mirel::InitToolboxLayer();

	if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
		throw std::runtime_error("Couldn't initialize SDL video subsystem.");

	// Defaults first, then the command-line sample count replaces the antialiasing choice, both
	// before the window is created from gPrefs.
	SetDefaultPrefs();

	if (gLaunchOptions.msaaSamples != 0)
		gPrefs.antialiasing = uint8_t(AntialiasingChoiceFromSamples(gLaunchOptions.msaaSamples));

	CreateMainWindow();

	// Runs after the window exists and before the controller mappings, which read from the folder
	// found here; the default second argument asks the system for the executable's folder, and
	// failure throws.
	LocateDataFolder(executablePath);

	SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);

	LoadControllerMappings();
}

//---------------------------------------------------------------------------------------------
// Fullscreen
//---------------------------------------------------------------------------------------------
void ApplyFullscreenPreference()
{
	if (!gMainWindow)
		return;

	// Windowed; exclusive fullscreen at the command-line size when both dimensions are positive;
	// otherwise fullscreen at the desktop's resolution.
	if (!gPrefs.fullscreen)
		SDL_SetWindowFullscreen(gMainWindow, 0);
	else if (gLaunchOptions.fullscreenWidth > 0 && gLaunchOptions.fullscreenHeight > 0)
	{
		SDL_DisplayMode mode = {};
		mode.format = 0;
		mode.w = gLaunchOptions.fullscreenWidth;
		mode.h = gLaunchOptions.fullscreenHeight;
		mode.refresh_rate = gLaunchOptions.fullscreenRefreshRate;
		mode.driverdata = nullptr;
		SDL_SetWindowDisplayMode(gMainWindow, &mode);
		SDL_SetWindowFullscreen(gMainWindow, SDL_WINDOW_FULLSCREEN);
	}
	else
		SDL_SetWindowFullscreen(gMainWindow, SDL_WINDOW_FULLSCREEN_DESKTOP);

	// The switch produces resize events that the game must not see.
	SDL_PumpEvents();
	// Discards every pending event, not only resize events, so anything queued before the switch
	// is lost too.
	SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

void ApplyFullscreenPreferenceAtStartUp()
{
	ApplyFullscreenPreference();

	// A default view exists only to keep drawing frames and pumping events while the window
	// settles, and is disposed before the first real screen.
	ViewSetup* settleView = nullptr;
	QD3D_SetupDefaultWindow(&settleView);
	for (int i = 0; i < kSettleFrames; i++)
	{
		QD3D_DrawScene(settleView, nullptr);
		PumpEvents();
	}
	QD3D_DisposeWindowSetup(&settleView);
}

//---------------------------------------------------------------------------------------------
// Exit path
//---------------------------------------------------------------------------------------------
int ShutdownAfterRun(int exitCode, const char* errorText)
{
	Mirel::ShutdownToolboxLayer();

	if (gMainWindow)
	{
		SDL_DestroyWindow(gMainWindow);
		gMainWindow = nullptr;
	}
	SDL_Quit();

	// The error goes to stderr, flushed, before the message box; the box has no parent because the
	// window is already destroyed.
	if (errorText)
	{
		std::fprintf(stderr, "Uncaught exception: %s\n", errorText);
		std::fflush(stderr);
		ShowMessageBox(0, kMessageBoxTitle, errorText, nullptr);
	}
	return exitCode;
}

int RunVerdil(int argc, char** argv)
{
	int exitCode = 0;
	std::string errorText;
	bool hasError = false;

	try
	{
		ParseCommandLine(argc, argv);
		// A route that fails to load ends the run with 1 before StartUp, so neither the Toolbox
		// layer nor SDL has been started and ShutdownAfterRun is skipped.
		if (Route_IsActive() && !Route_LoadFromLaunchOptions())
			return 1;
		StartUp(argc > 0 ? argv[0] : nullptr);
		RunGameShell();
	}
	catch (const QuitRequest&)
	{
		exitCode = 0;
	}
	catch (const std::exception& error)
	{
		exitCode = 1;
		errorText = error.what();
		hasError = true;
	}
	catch (...)
	{
		exitCode = 1;
		errorText = "unknown";
		hasError = true;
	}

	// A route decides the exit code: a quit before its end (a fatal alert, a closed window) is a failure.
	if (Route_IsActive())
		exitCode = hasError ? Route_ExitCode() | 1 : Route_ExitCode();
	return ShutdownAfterRun(exitCode, hasError ? errorText.c_str() : nullptr);
}
