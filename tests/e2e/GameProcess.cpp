// End-to-end harness: process control with posix_spawn, window control with Xlib and XTest, and a
// window manager started with fork and exec so that it dies with the test process.
#include "e2e/GameProcess.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <random>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// The process's own environment, a null-terminated array of "NAME=value" strings; both the game
// spawn and the window-manager fork copy it into the child.
extern char** environ;

namespace e2e {

namespace {

// The sleep between polls in every wait loop here; for example, SharedDisplay's 100 attempts at 20
// ms give its 2-second window.
constexpr auto kPollInterval = 20ms;

// Returns the file's bytes as they are now, so output that a running child is still writing shows
// up partly; a file that can't be opened gives an empty string.
std::string ReadWholeFile(const std::filesystem::path& path)
{
	std::ifstream file(path, std::ios::binary);
	std::stringstream text;
	text << file.rdbuf();
	return text.str();
}

// mDisplay is stored as void* so the header needs no Xlib include; this casts it back.
Display* AsDisplay(void* display) { return static_cast<Display*>(display); }

// Returns the UTF-8 _NET_WM_NAME (up to 1024 32-bit units, so 4096 bytes) when it is set and
// non-empty, else WM_NAME, else an empty string.
std::string WindowName(Display* display, Window window)
{
	// SDL sets both the UTF-8 _NET_WM_NAME and the legacy WM_NAME; prefer the first.
	Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
	Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
	Atom type = None;
	int format = 0;
	unsigned long count = 0, remaining = 0;
	unsigned char* data = nullptr;
	std::string name;
	if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &count, &remaining, &data) == Success
		&& data)
	{
		// For an 8-bit property, count is the byte length, so the name is copied exactly without
		// relying on a terminator.
		name.assign(reinterpret_cast<char*>(data), count);
		XFree(data);
		if (!name.empty())
			return name;
	}
	char* legacy = nullptr;
	if (XFetchName(display, window, &legacy) && legacy)
	{
		name = legacy;
		XFree(legacy);
	}
	return name;
}

// Returns the window's _NET_WM_PID, or -1 when no client has ever created that atom, or when the
// window lacks a single 32-bit value.
long WindowPid(Display* display, Window window)
{
	// Passing True does not create the atom: if it doesn't exist on the server, no window can
	// carry the property.
	Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
	if (pidAtom == None)
		return -1;
	Atom type = None;
	int format = 0;
	unsigned long count = 0, remaining = 0;
	unsigned char* data = nullptr;
	long pid = -1;
	if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &remaining, &data) == Success
		&& data)
	{
		if (count == 1 && format == 32)
			pid = long(*reinterpret_cast<unsigned long*>(data));
		XFree(data);
	}
	return pid;
}

// Depth-first search from root, down to depth 4, for a window with exactly this title. It matches
// a window whose pid equals the game's or that publishes no pid. A frame added by a window manager
// puts the game's window one level deeper, which this search still reaches.
Window FindWindow(Display* display, Window root, const std::string& title, pid_t pid, int depth = 0)
{
	if (depth > 4)
		return 0;
	Window rootReturn = 0, parent = 0;
	Window* children = nullptr;
	unsigned int numChildren = 0;
	if (!XQueryTree(display, root, &rootReturn, &parent, &children, &numChildren))
		return 0;
	Window found = 0;
	// The loop stops at the first hit, including a hit found deeper in an earlier child's subtree.
	for (unsigned int i = 0; i < numChildren && !found; i++)
	{
		const long windowPid = WindowPid(display, children[i]);
		if (WindowName(display, children[i]) == title && (windowPid == pid || windowPid == -1))
			found = children[i];
		else
			found = FindWindow(display, children[i], title, pid, depth + 1);
	}
	if (children)
		XFree(children);
	return found;
}

// X errors (a window that vanished between calls) must not abort the test process.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

}  // namespace

// Order of precedence: a non-empty VERDIL_BUILD_DIR in the environment (an empty value counts as
// unset), then the compile definition, then the current directory.
std::filesystem::path BuildDirectory()
{
	if (const char* dir = std::getenv("VERDIL_BUILD_DIR"); dir && *dir)
		return dir;
#ifdef VERDIL_BUILD_DIR
	return VERDIL_BUILD_DIR;
#else
	return std::filesystem::current_path();
#endif
}

// One connection for the whole test process, opened on first use and kept: when the last client of
// an X server disconnects, the server resets and refuses connections for a moment, so opening and
// closing connections between steps would make the next step fail at random.
Display* SharedDisplay()
{
	// Never closed. After a failed open it stays null, so a later call tries again.
	static Display* display = nullptr;
	if (!display)
	{
		const char* name = std::getenv("DISPLAY");
		if (!name || !*name)
			return nullptr;
		// Installed before the first connection, so X errors on any later request go to the
		// handler that ignores them instead of Xlib's default handler, which exits the process.
		XSetErrorHandler(IgnoreXError);
		for (int attempt = 0; attempt < 100 && !display; attempt++)  // up to 2 s across a server reset
		{
			// A null name makes Xlib use $DISPLAY, which was checked to be non-empty above.
			display = XOpenDisplay(nullptr);
			if (!display)
				std::this_thread::sleep_for(kPollInterval);
		}
	}
	return display;
}

bool HaveDisplay()
{
	// This opens the shared connection as a side effect, and keeps it open for later steps.
	return SharedDisplay() != nullptr;
}

std::pair<int, int> ScreenSize()
{
	Display* display = SharedDisplay();
	if (!display)
		return {0, 0};
	const int screen = DefaultScreen(display);
	return {DisplayWidth(display, screen), DisplayHeight(display, screen)};
}

std::ostream& operator<<(std::ostream& out, const WindowGeometry& geometry)
{
	// Formats like "853x640 at (0, 0)", for assertion messages.
	return out << geometry.width << "x" << geometry.height << " at (" << geometry.x << ", " << geometry.y << ")";
}

//---------------------------------------------------------------------------------------------
// TempFolder
//---------------------------------------------------------------------------------------------
TempFolder::TempFolder()
{
	// mkdtemp replaces the trailing six X's in place, so the buffer must be mutable; the folder is
	// created with mode 0700.
	std::string pattern = (std::filesystem::temp_directory_path() / "verdil-e2e-XXXXXX").string();
	if (!mkdtemp(pattern.data()))
		throw std::runtime_error("mkdtemp failed");
	mPath = pattern;
}

TempFolder::~TempFolder()
{
	std::error_code error;
	// The error_code overload keeps the destructor from throwing; a failed removal is ignored.
	std::filesystem::remove_all(mPath, error);
}

//---------------------------------------------------------------------------------------------
// GameProcess
//---------------------------------------------------------------------------------------------
GameProcess::GameProcess(const GameOptions& options)
{
	// Empty options fall back to the build folder: the binary "verdil" inside it, run from it.
	const std::filesystem::path executable = options.executable.empty() ? BuildDirectory() / "verdil" : options.executable;
	const std::filesystem::path workingDirectory = options.workingDirectory.empty() ? BuildDirectory() : options.workingDirectory;

	// The child's stdout and stderr go to files in their own folder, so tests can read them while
	// the game runs; the destructor removes the folder.
	std::string pattern = (std::filesystem::temp_directory_path() / "verdil-e2e-out-XXXXXX").string();
	if (!mkdtemp(pattern.data()))
		throw std::runtime_error("mkdtemp failed");
	mOutputFolder = pattern;

	// Environment: the test's own (display, no dialogs, audio driver...) with the overrides applied.
	std::map<std::string, std::string> environment;
	// Entries without '=' are skipped. The map keeps one value per name, so later assignments
	// replace earlier ones.
	for (char** entry = environ; *entry; entry++)
	{
		const char* equals = std::strchr(*entry, '=');
		if (equals)
			environment[std::string(*entry, size_t(equals - *entry))] = equals + 1;
	}
	// Set after the copy and before options.env, so a test can still override it through
	// options.env.
	environment["VERDIL_NO_DIALOGS"] = "1";
	for (const auto& [name, value] : options.env)
		environment[name] = value;

	std::vector<std::string> envStrings;
	for (const auto& [name, value] : environment)
		envStrings.push_back(name + "=" + value);
	std::vector<char*> envp;
	// Pointers are taken only after envStrings is complete, because growing the vector could move
	// the strings and invalidate data(). envStrings must outlive the posix_spawn call.
	for (std::string& text : envStrings)
		envp.push_back(text.data());
	envp.push_back(nullptr);

	std::vector<std::string> argStrings;
	// argv[0] is the executable's path, followed by the test's arguments.
	argStrings.push_back(executable.string());
	argStrings.insert(argStrings.end(), options.args.begin(), options.args.end());
	std::vector<char*> argv;
	for (std::string& text : argStrings)
		argv.push_back(text.data());
	argv.push_back(nullptr);

	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	// Standard input comes from /dev/null, so the game can never block reading the test's
	// terminal.
	posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
	posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, (mOutputFolder / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
	posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, (mOutputFolder / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
	posix_spawn_file_actions_addchdir_np(&actions, workingDirectory.c_str());

	// posix_spawn returns an error number instead of setting errno, hence strerror(status) below.
	const int status = posix_spawn(&mPid, executable.c_str(), &actions, nullptr, argv.data(), envp.data());
	posix_spawn_file_actions_destroy(&actions);
	if (status != 0)
	{
		mPid = -1;
		throw std::runtime_error("couldn't start " + executable.string() + ": " + std::strerror(status));
	}
}

// Kills only a process that hasn't been reaped yet. The output folder goes too, so results must be
// read first; Wait copies them into GameResult.
GameProcess::~GameProcess()
{
	if (mPid > 0 && !mFinished)
		Kill();
	std::error_code error;
	std::filesystem::remove_all(mOutputFolder, error);
}

// Reaps without blocking. After the first non-zero result, mFinished stops any further waitpid on
// a pid that the system may already reuse.
bool GameProcess::IsRunning()
{
	if (mFinished || mPid <= 0)
		return false;
	int status = 0;
	const pid_t done = waitpid(mPid, &status, WNOHANG);
	// 0 means the child hasn't changed state. -1 (an error) still marks the process finished, but
	// leaves mResult untouched.
	if (done == 0)
		return true;
	mFinished = true;
	if (done == mPid)
	{
		// A normal exit fills exitCode. A death by signal fills signal, and exitCode keeps its
		// default of -1.
		if (WIFEXITED(status))
			mResult.exitCode = WEXITSTATUS(status);
		else if (WIFSIGNALED(status))
			mResult.signal = WTERMSIG(status);
	}
	return false;
}

// Sends SIGKILL and blocks until reaped. The result is set to SIGKILL and -1 whatever actually
// ended the process.
void GameProcess::Kill()
{
	kill(mPid, SIGKILL);
	int status = 0;
	waitpid(mPid, &status, 0);
	mFinished = true;
	mResult.signal = SIGKILL;
	mResult.exitCode = -1;
}

// For example "game ended with exit code 0 signal 0; stderr:\n…". mDisplay is set only by
// WaitForWindow and KeyDown, so without those calls the no-connection note appears too.
std::string GameProcess::Describe()
{
	std::ostringstream text;
	if (IsRunning())
		text << "game still running";
	else
		text << "game ended with exit code " << mResult.exitCode << " signal " << mResult.signal;
	text << (mDisplay ? "" : ", no X display connection") << "; stderr:\n" << StderrSoFar();
	return text.str();
}

std::string GameProcess::StdoutSoFar() const { return ReadWholeFile(mOutputFolder / "stdout"); }
std::string GameProcess::StderrSoFar() const { return ReadWholeFile(mOutputFolder / "stderr"); }

// Connects lazily, then polls every 20 ms. It returns false as soon as the process ends, even if
// time remains.
bool GameProcess::WaitForWindow(const std::string& title, std::chrono::milliseconds timeout)
{
	if (!mDisplay)
		mDisplay = SharedDisplay();
	if (!mDisplay)
		return false;
	Display* display = AsDisplay(mDisplay);
	const auto deadline = std::chrono::steady_clock::now() + timeout;
	while (std::chrono::steady_clock::now() < deadline && IsRunning())
	{
		XSync(display, False);
		XWindowAttributes attributes;
		const Window window = FindWindow(display, DefaultRootWindow(display), title, mPid);
		// The window must be viewable, that is mapped with all its ancestors mapped; a window that
		// is created but not yet mapped keeps the loop polling.
		if (window && XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable)
		{
			mWindow = window;
			return true;
		}
		std::this_thread::sleep_for(kPollInterval);
	}
	return false;
}

// IsRunning is sampled before each read, so the read after the process is known to have ended is
// still searched; text written just before exit is found.
bool GameProcess::WaitForOutput(const std::string& text, std::chrono::milliseconds timeout, bool inStderr)
{
	const auto deadline = std::chrono::steady_clock::now() + timeout;
	for (;;)
	{
		const bool running = IsRunning();
		if ((inStderr ? StderrSoFar() : StdoutSoFar()).find(text) != std::string::npos)
			return true;
		if (!running || std::chrono::steady_clock::now() >= deadline)
			return false;
		std::this_thread::sleep_for(kPollInterval);
	}
}

// Does nothing before WaitForWindow has found a window. RevertToParent moves focus to the parent
// if the window disappears.
void GameProcess::FocusWindow()
{
	if (!mDisplay || !mWindow)
		return;
	Display* display = AsDisplay(mDisplay);
	XRaiseWindow(display, mWindow);
	XSetInputFocus(display, mWindow, RevertToParent, CurrentTime);
	XSync(display, False);
	std::this_thread::sleep_for(50ms);  // let the game see the focus change before the key
}

// Connects lazily like WaitForWindow. Without a found window, FocusWindow does nothing and the key
// goes to whichever window holds the focus.
void GameProcess::KeyDown(const std::string& keysym)
{
	if (!mDisplay)
		mDisplay = SharedDisplay();
	if (!mDisplay)
		return;
	FocusWindow();
	Display* display = AsDisplay(mDisplay);
	// An unknown keysym name gives NoSymbol, and a known keysym that is missing from the keyboard
	// map also gives keycode 0; both throw.
	const KeyCode code = XKeysymToKeycode(display, XStringToKeysym(keysym.c_str()));
	if (code == 0)
		throw std::invalid_argument("unknown keysym " + keysym);
	// A delay of CurrentTime (0) sends the event at once. XSync waits until the server has
	// processed it.
	XTestFakeKeyEvent(display, code, True, CurrentTime);
	XSync(display, False);
}

// Neither connects nor focuses, so a KeyUp before any connection does nothing.
void GameProcess::KeyUp(const std::string& keysym)
{
	if (!mDisplay)
		return;
	Display* display = AsDisplay(mDisplay);
	const KeyCode code = XKeysymToKeycode(display, XStringToKeysym(keysym.c_str()));
	if (code == 0)
		throw std::invalid_argument("unknown keysym " + keysym);
	XTestFakeKeyEvent(display, code, False, CurrentTime);
	XSync(display, False);
}

// The hold is the time between press and release that the game's per-frame polling gets to notice
// the key.
void GameProcess::PressKey(const std::string& keysym, std::chrono::milliseconds hold)
{
	KeyDown(keysym);
	std::this_thread::sleep_for(hold);
	KeyUp(keysym);
}

std::pair<int, int> GameProcess::WindowSize()
{
	// No window yet, or the window vanished (the attribute query fails), both give (0, 0).
	if (!mDisplay || !mWindow)
		return {0, 0};
	XWindowAttributes attributes;
	XSync(AsDisplay(mDisplay), False);
	if (!XGetWindowAttributes(AsDisplay(mDisplay), mWindow, &attributes))
		return {0, 0};
	return {attributes.width, attributes.height};
}

// XGetWindowAttributes reports x and y relative to the parent, which may be a manager's frame.
// Translating the window's origin to the root gives screen coordinates instead.
WindowGeometry GameProcess::Geometry()
{
	if (!mDisplay || !mWindow)
		return {};
	Display* display = AsDisplay(mDisplay);
	XSync(display, False);
	XWindowAttributes attributes;
	if (!XGetWindowAttributes(display, mWindow, &attributes))
		return {};
	int x = 0, y = 0;
	Window child = 0;
	if (!XTranslateCoordinates(display, mWindow, DefaultRootWindow(display), 0, 0, &x, &y, &child))
		return {};
	return {x, y, attributes.width, attributes.height};
}

// If the process has already ended, this returns false without checking the geometry. Otherwise it
// checks at least once before looking at the deadline, so a 0 ms timeout still tests the current
// geometry.
template <typename Accept>
bool GameProcess::WaitForGeometryThat(Accept accept, std::chrono::milliseconds timeout)
{
	const auto deadline = std::chrono::steady_clock::now() + timeout;
	while (IsRunning())
	{
		if (accept(Geometry()))
			return true;
		if (std::chrono::steady_clock::now() >= deadline)
			return false;
		std::this_thread::sleep_for(kPollInterval);
	}
	return false;
}

bool GameProcess::WaitForGeometry(const WindowGeometry& wanted, std::chrono::milliseconds timeout)
{
	// Position and size must both match, as compared by the defaulted operator==.
	return WaitForGeometryThat([&](const WindowGeometry& geometry) { return geometry == wanted; }, timeout);
}

bool GameProcess::WaitForSize(int width, int height, std::chrono::milliseconds timeout)
{
	// Only the size is compared; x and y are whatever the window manager chose.
	return WaitForGeometryThat(
		[&](const WindowGeometry& geometry) { return geometry.width == width && geometry.height == height; }, timeout);
}

// Reads the window's pixels from the server and converts each one to 8-bit RGB through the
// visual's channel masks. Any failure returns an empty Screenshot.
Screenshot GameProcess::CaptureWindow()
{
	Screenshot shot;
	if (!mDisplay || !mWindow)
		return shot;
	Display* display = AsDisplay(mDisplay);
	XSync(display, False);
	XWindowAttributes attributes;
	if (!XGetWindowAttributes(display, mWindow, &attributes) || attributes.width <= 0 || attributes.height <= 0)
		return shot;
	XImage* image = XGetImage(display, mWindow, 0, 0, unsigned(attributes.width), unsigned(attributes.height),
		AllPlanes, ZPixmap);
	if (!image)
		return shot;
	// Each mask picks one colour channel of a pixel; its lowest set bit is where the channel starts.
	auto channel = [](unsigned long pixel, unsigned long mask) {
		if (!mask)
			return uint8_t(0);
		// Finds the channel's lowest set bit. For example, mask 0xFF0000 gives shift 16 and max
		// 255.
		int shift = 0;
		while (!((mask >> shift) & 1))
			shift++;
		const unsigned long max = mask >> shift;
		// Scales the channel to 0..255. With the 5-bit mask 0xF800, shift is 11 and max is 31, so
		// the raw value 31 gives 255 and 16 gives 16*255/31 = 131.
		return uint8_t(((pixel & mask) >> shift) * 255 / max);
	};
	shot.width = attributes.width;
	shot.height = attributes.height;
	// Row-major with 3 bytes per pixel; the top row comes first.
	shot.rgb.resize(size_t(shot.width) * size_t(shot.height) * 3);
	for (int y = 0; y < shot.height; y++)
		for (int x = 0; x < shot.width; x++)
		{
			const unsigned long pixel = XGetPixel(image, x, y);
			uint8_t* out = &shot.rgb[(size_t(y) * size_t(shot.width) + size_t(x)) * 3];
			out[0] = channel(pixel, image->red_mask);
			out[1] = channel(pixel, image->green_mask);
			out[2] = channel(pixel, image->blue_mask);
		}
	// Frees the image and its pixel data.
	XDestroyImage(image);
	return shot;
}

// The key is pressed 700 ms before Return, so the game has frames to see it down when the version
// screen is left. The key is released whether or not the intro came. Each wait allows 60 s.
bool GameProcess::StartLevelWithDebugKey(const char* key)
{
	using namespace std::chrono_literals;
	if (!WaitForOutput("SCREEN 1 version", 60s))
		return false;
	KeyDown(key);
	std::this_thread::sleep_for(700ms);
	PressKey("Return", 250ms);
	const bool intro = WaitForOutput("level-intro", 60s);
	KeyUp(key);
	return intro;
}

std::string LevelRunSkipReason(const char* terrainFile)
{
	if (!HaveDisplay())
		return "no X display (run the tests under xvfb-run)";
	// The file checked has ".rsrc" appended: "Lawn.ter" means Data/Terrain/Lawn.ter.rsrc under the
	// build folder.
	const std::filesystem::path terrain = BuildDirectory() / "Data" / "Terrain" / terrainFile;
	if (!std::filesystem::exists(terrain.string() + ".rsrc"))
		return "the content pack has no " + terrain.string() + " yet";
	// The empty string means the test can run.
	return "";
}

std::string WindowedPrefsFile()
{
	// A text header followed by nine raw bytes. The bytes are appended with an explicit length
	// because they contain zeros, which a C-string append would stop at.
	std::string prefs = "NewVerdilPrefs05";
	const char body[9] = {0, 0, 0, 0, 2, 1, 0, 0, 0};
	prefs.append(body, 9);
	return prefs;
}

// Builds the WM_PROTOCOLS client message by hand. With an empty event mask, XSendEvent delivers it
// to the client that created the window, so no window manager is needed.
void GameProcess::CloseWindow()
{
	if (!mDisplay || !mWindow)
		return;
	Display* display = AsDisplay(mDisplay);
	XEvent event = {};
	event.xclient.type = ClientMessage;
	event.xclient.window = mWindow;
	event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
	event.xclient.format = 32;
	event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
	event.xclient.data.l[1] = CurrentTime;
	XSendEvent(display, mWindow, False, NoEventMask, &event);
	XSync(display, False);
}

// Polls until the process ends; at the deadline it kills it and sets timedOut. Output is read even
// when the process already ended, and a copy of mResult is returned.
GameResult GameProcess::Wait(std::chrono::milliseconds timeout)
{
	const auto deadline = std::chrono::steady_clock::now() + timeout;
	while (IsRunning())
	{
		if (std::chrono::steady_clock::now() >= deadline)
		{
			Kill();
			mResult.timedOut = true;
			break;
		}
		std::this_thread::sleep_for(kPollInterval);
	}
	mResult.out = StdoutSoFar();
	mResult.err = StderrSoFar();
	return mResult;
}

// The close request is resent every 300 ms while the process runs. When the deadline passes,
// Wait(0ms) kills a process that is still running and marks it timed out.
GameResult GameProcess::CloseWindowAndWait(std::chrono::milliseconds timeout)
{
	const auto deadline = std::chrono::steady_clock::now() + timeout;
	while (IsRunning() && std::chrono::steady_clock::now() < deadline)
	{
		CloseWindow();
		const auto resend = std::chrono::steady_clock::now() + 300ms;
		while (IsRunning() && std::chrono::steady_clock::now() < resend)
			std::this_thread::sleep_for(kPollInterval);
	}
	return Wait(0ms);
}

//---------------------------------------------------------------------------------------------
// WindowManager
//---------------------------------------------------------------------------------------------
namespace {

// The first executable of this name in PATH, or an empty path.
std::filesystem::path FindInPath(const std::string& name)
{
	// Falls back to a fixed list when PATH is unset. An empty entry stands for the current
	// directory, as POSIX specifies.
	const char* path = std::getenv("PATH");
	std::stringstream folders(path ? path : "/usr/local/bin:/usr/bin:/bin");
	for (std::string folder; std::getline(folders, folder, ':');)
	{
		const std::filesystem::path candidate = std::filesystem::path(folder.empty() ? "." : folder) / name;
		if (access(candidate.c_str(), X_OK) == 0)
			return candidate;
	}
	return {};
}

// A window property holding one window id, or 0.
Window WindowProperty(Display* display, Window window, Atom property)
{
	Atom type = None;
	int format = 0;
	unsigned long count = 0, remaining = 0;
	unsigned char* data = nullptr;
	Window value = 0;
	if (XGetWindowProperty(display, window, property, 0, 1, False, XA_WINDOW, &type, &format, &count, &remaining, &data) == Success
		&& data)
	{
		// The type, format and count are all checked, so a property of another shape reads as 0.
		if (type == XA_WINDOW && format == 32 && count == 1)
			value = Window(*reinterpret_cast<unsigned long*>(data));
		XFree(data);
	}
	return value;
}

// True when a window manager has announced itself as extended-hints compliant: the root window names
// a check window that names itself. This is what SDL looks at before it asks for fullscreen.
bool WindowManagerAnnounced(Display* display)
{
	const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
	XSync(display, False);
	const Window wm = WindowProperty(display, DefaultRootWindow(display), check);
	// The second read must point back at the same window. A stale root property naming a destroyed
	// window reads as 0, since X errors are ignored, and so doesn't count as a manager.
	return wm != 0 && WindowProperty(display, wm, check) == wm;
}

// No key or mouse bindings: the manager must not take any key the tests send to the game.
constexpr const char* kWindowManagerConfig = R"(<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <desktops><number>1</number></desktops>
  <keyboard></keyboard>
  <mouse></mouse>
</openbox_config>
)";

}  // namespace

// The checks (display, executable, no manager already present) all throw before anything is
// forked.
WindowManager::WindowManager(std::chrono::milliseconds timeout)
{
	Display* display = SharedDisplay();
	if (!display)
		throw std::runtime_error("no X display for the window manager (run the tests under xvfb-run)");
	const std::filesystem::path executable = FindInPath("openbox");
	if (executable.empty())
		throw std::runtime_error("the window manager openbox is not installed (tools/install-deps.sh installs it)");
	if (WindowManagerAnnounced(display))
		throw std::runtime_error("another window manager already runs on this display");

	const std::filesystem::path config = mFolder.Path() / "rc.xml";
	// The temporary stream is flushed and closed at the end of the statement, before the child
	// reads the file.
	std::ofstream(config) << kWindowManagerConfig;
	const std::filesystem::path log = mFolder.Path() / "log";

	// Everything the child needs is made before fork: between fork and exec only system calls.
	std::vector<std::string> argStrings = {executable.string(), "--sm-disable", "--config-file", config.string()};
	std::vector<char*> argv;
	for (std::string& text : argStrings)
		argv.push_back(text.data());
	argv.push_back(nullptr);
	// The test's environment, with openbox's own files (it keeps a log in its cache folder) kept in
	// the temporary folder rather than in the user's home.
	std::vector<std::string> envStrings;
	// Any inherited XDG_CACHE_HOME is dropped, so the child sees exactly one value for it.
	for (char** entry = environ; *entry; entry++)
		if (std::strncmp(*entry, "XDG_CACHE_HOME=", 15) != 0)
			envStrings.emplace_back(*entry);
	envStrings.push_back("XDG_CACHE_HOME=" + mFolder.Path().string());
	std::vector<char*> envp;
	for (std::string& text : envStrings)
		envp.push_back(text.data());
	envp.push_back(nullptr);
	// O_CLOEXEC keeps these descriptors out of other children, such as a game started later with
	// posix_spawn. The dup2 copies in the child don't carry the flag, so its standard streams
	// survive exec.
	const int logFd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
	const int nullFd = open("/dev/null", O_RDONLY | O_CLOEXEC);
	if (logFd < 0 || nullFd < 0)
		throw std::runtime_error("couldn't open the window manager's log: " + std::string(std::strerror(errno)));
	// Recorded before fork so the child can tell whether this process is still its parent.
	const pid_t parent = getpid();

	mPid = fork();
	if (mPid == 0)
	{
		// Dies with the test process (strictly: with this thread, the test's main thread).
		prctl(PR_SET_PDEATHSIG, SIGKILL);
		// If the parent died before the death signal was armed, the child has already been
		// reparented; it exits instead of running unsupervised.
		if (getppid() != parent)
			_exit(127);
		dup2(nullFd, STDIN_FILENO);
		dup2(logFd, STDOUT_FILENO);
		dup2(logFd, STDERR_FILENO);
		// execve takes the full path and does no PATH search. 127 reports a failed exec.
		execve(argv[0], argv.data(), envp.data());
		_exit(127);
	}
	// errno is saved before close() can overwrite it.
	const int forkError = errno;
	close(logFd);
	close(nullFd);
	if (mPid < 0)
		throw std::runtime_error("couldn't start openbox: " + std::string(std::strerror(forkError)));

	const auto deadline = std::chrono::steady_clock::now() + timeout;
	for (;;)
	{
		int status = 0;
		if (waitpid(mPid, &status, WNOHANG) == mPid)
		{
			// The process has already been reaped, so -1 stops Stop from signalling its pid.
			mPid = -1;
			throw std::runtime_error("openbox ended before it managed the display (status " + std::to_string(status)
				+ "); its output:\n" + Log());
		}
		if (WindowManagerAnnounced(display))
			return;
		if (std::chrono::steady_clock::now() >= deadline)
		{
			// A constructor that throws never runs the destructor, so the manager is stopped here.
			// Log() is read before the temporary folder is removed.
			Stop();
			throw std::runtime_error("openbox didn't take over the display in time; its output:\n" + Log());
		}
		std::this_thread::sleep_for(kPollInterval);
	}
}

WindowManager::~WindowManager()
{
	Stop();
}

// Allows up to 5 s after SIGTERM, then sends SIGKILL and waits without a timeout. A second call
// finds mPid at -1 and does nothing.
void WindowManager::Stop()
{
	if (mPid <= 0)
		return;
	// openbox leaves cleanly on SIGTERM (it gives the windows it framed back to the root window).
	kill(mPid, SIGTERM);
	const auto deadline = std::chrono::steady_clock::now() + 5s;
	int status = 0;
	while (waitpid(mPid, &status, WNOHANG) == 0)
	{
		if (std::chrono::steady_clock::now() >= deadline)
		{
			kill(mPid, SIGKILL);
			waitpid(mPid, &status, 0);
			break;
		}
		std::this_thread::sleep_for(kPollInterval);
	}
	mPid = -1;
	// The next test must find the display without a manager again.
	if (Display* display = SharedDisplay())
	{
		// Waits up to 2 s for the root window to stop naming a manager. If it still does, Stop
		// returns without reporting it.
		const auto gone = std::chrono::steady_clock::now() + 2s;
		while (WindowManagerAnnounced(display) && std::chrono::steady_clock::now() < gone)
			std::this_thread::sleep_for(kPollInterval);
	}
}

std::string WindowManager::Log() const
{
	return ReadWholeFile(mFolder.Path() / "log");
}

// The GameProcess is destroyed on return, after Wait has copied the output into the result.
GameResult RunGame(const GameOptions& options, std::chrono::milliseconds timeout)
{
	GameProcess game(options);
	return game.Wait(timeout);
}

std::string Tail(const std::string& text, size_t keep)
{
	// For example, 5000 characters with keep 3000 return the last 3000, starting at index 2000.
	return text.size() > keep ? text.substr(text.size() - keep) : text;
}

size_t CountOf(const std::string& text, const std::string& what)
{
	size_t n = 0;
	// Restarting one position after each hit counts overlapping hits: "aa" in "aaa" counts 2.
	for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
		n++;
	return n;
}

}  // namespace e2e
