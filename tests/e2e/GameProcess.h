// End-to-end harness: runs the real game executable in the test's X display, captures its output and
// exit code, finds its window and sends it key presses (through XTest, like a real keyboard) and a
// window-close request. Every wait has a timeout, and a game still running at the end is killed.
// Tests that need window-manager behaviour (fullscreen) run a window manager for their own duration;
// it never outlives the test process.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace e2e {

using namespace std::chrono_literals;

struct GameOptions
{
	std::vector<std::string> args;                               // arguments after argv[0]
	std::vector<std::pair<std::string, std::string>> env;        // added to / overriding the test's environment
	std::filesystem::path executable;                            // default: $VERDIL_BUILD_DIR/verdil
	std::filesystem::path workingDirectory;                      // default: the build folder
};

// A window's place and size on the screen, in pixels.
struct WindowGeometry
{
	int x = 0, y = 0, width = 0, height = 0;
	bool operator==(const WindowGeometry&) const = default;
};

std::ostream& operator<<(std::ostream& out, const WindowGeometry& geometry);

struct GameResult
{
	int exitCode = -1;       // the process's exit code, or -1 when it was killed by a signal
	int signal = 0;          // the signal that ended it, if any
	bool timedOut = false;   // the harness killed it after the timeout
	std::string out;         // everything written to standard output
	std::string err;         // everything written to standard error
};

// The build folder (VERDIL_BUILD_DIR from the environment or the compile definition).
std::filesystem::path BuildDirectory();

// True when an X display is reachable (the tests run under xvfb-run).
bool HaveDisplay();

// A preferences file for a normal window (not fullscreen) with everything else at its default, so that a
// test sees an 853 × 640 window; write it as "<config>/Verdil/Prefs" with XDG_CONFIG_HOME=<config>.
std::string WindowedPrefsFile();

// Why a test that plays the level of this playfield ("Lawn.ter") cannot run here: no X display, or a content
// pack without that playfield. Empty when it can run.
std::string LevelRunSkipReason(const char* terrainFile);

// The size of the test display's default screen ((0, 0) without a display).
std::pair<int, int> ScreenSize();

// The pixels of a window, 8-bit RGB, rows from the top.
struct Screenshot
{
	int width = 0;
	int height = 0;
	std::vector<uint8_t> rgb;
};

class GameProcess
{
public:
	explicit GameProcess(const GameOptions& options);
	~GameProcess();
	GameProcess(const GameProcess&) = delete;
	GameProcess& operator=(const GameProcess&) = delete;

	pid_t Pid() const { return mPid; }
	bool IsRunning();

	// Waits until the process shows a window with this exact title; false on timeout or exit.
	bool WaitForWindow(const std::string& title, std::chrono::milliseconds timeout = 20s);

	// Waits until standard output (or error) contains the text; false on timeout or exit.
	bool WaitForOutput(const std::string& text, std::chrono::milliseconds timeout = 20s, bool inStderr = false);

	// Key presses by X keysym name ("Escape", "F8", "Return", "a", "Alt_L"...). The window found by
	// WaitForWindow gets the input focus first. `hold` keeps the key down long enough for the game's
	// per-frame polling to see it.
	void PressKey(const std::string& keysym, std::chrono::milliseconds hold = 150ms);
	void KeyDown(const std::string& keysym);
	void KeyUp(const std::string& keysym);

	// The size of the window found by WaitForWindow, in pixels ((0, 0) when there is none).
	std::pair<int, int> WindowSize();

	// Where the window found by WaitForWindow is on the screen (all zero when there is none). With a
	// window manager this is the game's own window inside the manager's frame, so a window that covers
	// the screen is at (0, 0) with the screen's size and shows no frame.
	WindowGeometry Geometry();

	// Wait until Geometry() equals the wanted one, or has the wanted size wherever the window manager
	// put it; false on timeout or exit.
	bool WaitForGeometry(const WindowGeometry& wanted, std::chrono::milliseconds timeout = 10s);
	bool WaitForSize(int width, int height, std::chrono::milliseconds timeout = 10s);

	// What the window found by WaitForWindow shows now (empty when there is none).
	Screenshot CaptureWindow();

	// Starts a level with its debug key ("1" … "9", "0"): waits for the version screen (the "screens" trace
	// must be on), holds the key while Return leaves that screen, and releases it once the level's intro
	// is announced. False when the intro never came.
	bool StartLevelWithDebugKey(const char* key);

	// Asks the window to close, as a window manager's close button does (WM_DELETE_WINDOW).
	void CloseWindow();

	// Closes the window and waits for the process to end. The request is repeated every few hundred
	// milliseconds, since the game drops pending events while it switches display modes at start-up.
	GameResult CloseWindowAndWait(std::chrono::milliseconds timeout = 30s);

	// Waits for the process to end; kills it after the timeout. Collects the output.
	GameResult Wait(std::chrono::milliseconds timeout = 30s);

	// A one-line account of the process for failure messages: running or its exit, and its stderr.
	std::string Describe();

	std::string StdoutSoFar() const;
	std::string StderrSoFar() const;

private:
	void Kill();
	void FocusWindow();
	template <typename Accept> bool WaitForGeometryThat(Accept accept, std::chrono::milliseconds timeout);

	pid_t mPid = -1;
	bool mFinished = false;
	GameResult mResult;
	std::filesystem::path mOutputFolder;
	unsigned long mWindow = 0;
	void* mDisplay = nullptr;
};

// Starts the game and waits for it to end.
GameResult RunGame(const GameOptions& options, std::chrono::milliseconds timeout = 30s);

// A fresh empty folder under the system temp folder, removed by the destructor.
class TempFolder
{
public:
	TempFolder();
	~TempFolder();
	TempFolder(const TempFolder&) = delete;
	TempFolder& operator=(const TempFolder&) = delete;
	const std::filesystem::path& Path() const { return mPath; }

private:
	std::filesystem::path mPath;
};

// A window manager (openbox, with a configuration of its own that binds no keys) on the test's
// display for the lifetime of the object. Without one, an X server ignores fullscreen and
// window-state requests. The constructor returns once the manager has announced itself on the
// display, the way the game's SDL looks for one; it throws std::runtime_error with the reason when
// openbox is not installed, exits or doesn't announce itself in time. The destructor stops it and
// waits for it to end. The manager is also killed by the kernel if the test process dies first, so
// a crashed or timed-out test never leaves it managing the display for the tests that follow.
class WindowManager
{
public:
	explicit WindowManager(std::chrono::milliseconds timeout = 10s);
	~WindowManager();
	WindowManager(const WindowManager&) = delete;
	WindowManager& operator=(const WindowManager&) = delete;

	pid_t Pid() const { return mPid; }

	// Everything the manager wrote to its standard output and error so far.
	std::string Log() const;

private:
	void Stop();

	TempFolder mFolder;  // its configuration and its log
	pid_t mPid = -1;
};

// The last `keep` characters of a game's output: enough to see where a run went wrong.
std::string Tail(const std::string& text, size_t keep = 3000);

// How many times `what` occurs in `text`, overlapping occurrences included.
size_t CountOf(const std::string& text, const std::string& what);

}  // namespace e2e
