// The level benchmark: each of the ten levels played by its winning route in the real game, in its own
// process (`verdil --playroute tests/routes/level<N>-win.route --bench-frames N`), drawn every frame in the
// route's 640 x 480 window with Mesa's software renderer; the game times the level's first N frames and
// prints a BENCH line (see src/System/FrameTimes.h), which becomes this benchmark's counters:
//
//   load_ms     level set-up to its first drawn frame           target <= 500 (load_cpu: its CPU time)
//   logic_med   game logic per frame, median (p99 beside it)     target <= 2 ms
//   logic_cpu99 the logic's p99 by the main thread's CPU clock    target <= 2 ms
//               (logic_p99 without the time spent waiting for a core); worst_logic: the slowest frame
//   draw_med    drawing per frame, median (p99 beside it)
//   fps         frames per second from the median frame          target >= 60
//   cpu_ms      process CPU time per frame, median: the cost of a frame however busy the machine is
//   allocs      heap allocations per frame in steady play        target 0
//
// The Time column is the median frame; the label is "ok" or "MISS:" with the targets missed, and the run
// prints "LEVELBENCH MISS" lines at the end for a script to fail on.
// Needs an X display (xvfb-run) and the game beside this executable; VERDIL_LEVELBENCH_FRAMES sets N
// (default 900: 15 s of play, which every route lasts), VERDIL_ROUTES_DIR the route folder (default: tests/routes of the source tree holding the
// build folder). The frames are the route's own; a route that ends its level sooner gives fewer frames,
// which counts as a miss.
#include <benchmark/benchmark.h>

#include "Persistence/Prefs.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr double kFpsTarget = 60;
constexpr double kLogicTargetMs = 2;
constexpr double kLoadTargetMs = 500;

struct LevelFigures
{
	int level = -1;
	int frames = 0;
	double loadMs = 0, loadCpuMs = 0, logicMedianMs = 0, logicP99Ms = 0, drawMedianMs = 0, drawP99Ms = 0;
	double frameMedianMs = 0, frameP99Ms = 0, fps = 0, cpuFrameMs = 0, allocsPerFrame = 0;
	double logicThreadCpuP99Ms = 0, worstLogicFrame = -1;
	long steadyAllocations = -1;
	int worstAllocFrame = -1;
};

// The number after "key=" in a BENCH line; false when the key is missing.
bool ReadField(const char* line, const char* key, double* value)
{
	const std::string word = std::string(" ") + key + "=";
	const char* at = std::strstr(line, word.c_str());
	if (!at)
		return false;
	char* end = nullptr;
	*value = std::strtod(at + word.size(), &end);
	return end != at + word.size();
}

bool ParseBenchLine(const char* line, LevelFigures* f)
{
	if (std::strncmp(line, "BENCH ", 6) != 0)
		return false;
	const std::string padded = std::string(" ") + (line + 6);
	double level = -1, frames = 0, allocs = -1, worst = -1;
	bool ok = ReadField(padded.c_str(), "level", &level) && ReadField(padded.c_str(), "frames", &frames)
		&& ReadField(padded.c_str(), "load_ms", &f->loadMs) && ReadField(padded.c_str(), "load_cpu_ms", &f->loadCpuMs) && ReadField(padded.c_str(), "logic_median_ms", &f->logicMedianMs)
		&& ReadField(padded.c_str(), "logic_p99_ms", &f->logicP99Ms) && ReadField(padded.c_str(), "draw_median_ms", &f->drawMedianMs)
		&& ReadField(padded.c_str(), "draw_p99_ms", &f->drawP99Ms) && ReadField(padded.c_str(), "frame_median_ms", &f->frameMedianMs)
		&& ReadField(padded.c_str(), "frame_p99_ms", &f->frameP99Ms) && ReadField(padded.c_str(), "fps_median", &f->fps)
		&& ReadField(padded.c_str(), "cpu_frame_median_ms", &f->cpuFrameMs)
		&& ReadField(padded.c_str(), "logic_thread_cpu_p99_ms", &f->logicThreadCpuP99Ms)
		&& ReadField(padded.c_str(), "worst_logic_frame", &f->worstLogicFrame);
	if (!ok)
		return false;
	f->level = int(level);
	f->frames = int(frames);
	// "allocs_per_frame=n/a" when the game cannot count (a sanitizer build)
	if (ReadField(padded.c_str(), "steady_allocs", &allocs)) {
		ReadField(padded.c_str(), "allocs_per_frame", &f->allocsPerFrame);
		ReadField(padded.c_str(), "worst_alloc_frame", &worst);
		f->steadyAllocations = long(allocs);
		f->worstAllocFrame = int(worst);
	}
	return true;
}

std::filesystem::path ExecutableFolder()
{
	std::error_code error;
	const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
	return error ? std::filesystem::current_path() : self.parent_path();
}

std::filesystem::path RoutesFolder()
{
	if (const char* folder = std::getenv("VERDIL_ROUTES_DIR"); folder && *folder)
		return folder;
	for (std::filesystem::path dir = ExecutableFolder(); !dir.empty() && dir != dir.parent_path(); dir = dir.parent_path())
		if (std::filesystem::exists(dir / "tests" / "routes" / "level0-win.route"))
			return dir / "tests" / "routes";
	return "tests/routes";
}

int FramesPerLevel()
{
	const char* text = std::getenv("VERDIL_LEVELBENCH_FRAMES");
	const int frames = text ? std::atoi(text) : 0;
	return frames > 0 ? frames : 900;
}

std::string Quoted(const std::string& text)
{
	std::string quoted = "'";
	for (char c : text)
		quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
	return quoted + "'";
}

// Runs the game on one level; the BENCH line's figures, or false with the reason in `error`.
bool RunLevel(int level, int frames, LevelFigures* figures, std::string* error)
{
	const std::filesystem::path game = ExecutableFolder() / "verdil";
	const std::filesystem::path route = RoutesFolder() / ("level" + std::to_string(level) + "-win.route");
	if (!std::filesystem::exists(game) || !std::filesystem::exists(route)) {
		*error = "needs " + game.string() + " and " + route.string();
		return false;
	}
	// A private configuration folder whose preferences ask for a window: full screen, the route would draw
	// the whole display instead of 640 x 480. Software GL, no audio device, no dialog boxes.
	char configFolder[] = "/tmp/verdil-levelbench-XXXXXX";
	if (!mkdtemp(configFolder)) {
		*error = "cannot make a configuration folder";
		return false;
	}
	{
		PrefsType prefs = DefaultPrefs();
		prefs.fullscreen = 0;
		uint8_t bytes[PREFS_FILE_SIZE];
		EncodePrefsFile(prefs, bytes);
		std::filesystem::create_directories(std::filesystem::path(configFolder) / "Verdil");
		std::ofstream(std::filesystem::path(configFolder) / "Verdil" / "Prefs", std::ios::binary)
			.write(reinterpret_cast<const char*>(bytes), sizeof(bytes));
	}
	const std::string command = "cd " + Quoted(ExecutableFolder().string()) + " && env VERDIL_NO_DIALOGS=1 SDL_AUDIODRIVER=dummy "
		"LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe XDG_CONFIG_HOME=" + Quoted(configFolder) + " " + Quoted(game.string())
		+ " --playroute " + Quoted(route.string()) + " --bench-frames " + std::to_string(frames) + " 2>&1";
	FILE* output = popen(command.c_str(), "r");
	if (!output) {
		*error = "cannot start the game";
		return false;
	}
	char line[1024];
	std::string lastLines;
	bool found = false;
	while (std::fgets(line, sizeof(line), output)) {
		if (ParseBenchLine(line, figures) && figures->level == level)
			found = true;
		else if (std::strncmp(line, "ROUTE", 5) == 0 || std::strstr(line, "FATAL") || std::strstr(line, "rror"))
			lastLines = line;
	}
	const int status = pclose(output);
	std::filesystem::remove_all(configFolder);
	if (!found || status != 0) {
		*error = "the game ended with status " + std::to_string(status) + (found ? "" : " and no BENCH line") +
			(lastLines.empty() ? "" : ": " + lastLines.substr(0, lastLines.find('\n')));
		return false;
	}
	return true;
}

// The targets the figures miss, as one message ("" when all are met).
std::string Misses(const LevelFigures& f, int frames)
{
	std::string misses;
	char text[160];
	auto add = [&](int length) { misses.append(text, size_t(std::max(0, std::min(length, int(sizeof(text)) - 1)))); };
	if (f.frames < frames)
		add(std::snprintf(text, sizeof(text), "only %d of %d frames timed; ", f.frames, frames));
	if (f.fps < kFpsTarget)
		add(std::snprintf(text, sizeof(text), "fps %.1f < %.0f; ", f.fps, kFpsTarget));
	if (f.logicMedianMs > kLogicTargetMs)
		add(std::snprintf(text, sizeof(text), "logic %.2f ms > %.0f ms; ", f.logicMedianMs, kLogicTargetMs));
	// The slow frames too (crossing into new terrain, creatures coming into range), by the main thread's CPU
	// clock so that a busy machine does not count against the game.
	if (f.logicThreadCpuP99Ms > kLogicTargetMs)
		add(std::snprintf(text, sizeof(text), "logic p99 %.2f ms of CPU > %.0f ms; ", f.logicThreadCpuP99Ms,
			kLogicTargetMs));
	if (f.loadMs > kLoadTargetMs)
		add(std::snprintf(text, sizeof(text), "load %.0f ms > %.0f ms; ", f.loadMs, kLoadTargetMs));
	if (f.steadyAllocations > 0)
		add(std::snprintf(text, sizeof(text), "%.3f allocations a frame (most in frame %d); ", f.allocsPerFrame,
			f.worstAllocFrame));
	return misses;
}

void BM_LevelRoute(benchmark::State& state)
{
	const int level = int(state.range(0));
	if (!std::getenv("DISPLAY")) {
		state.SkipWithError("needs an X display (run under xvfb-run)");
		return;
	}
	const int frames = FramesPerLevel();
	LevelFigures f;
	std::string error;
	for (auto _ : state) {
		if (!RunLevel(level, frames, &f, &error)) {
			state.SkipWithError(error.c_str());
			return;
		}
		state.SetIterationTime(f.frameMedianMs / 1000.0);
	}
	state.counters["frames"] = f.frames;
	state.counters["load_ms"] = f.loadMs;
	state.counters["load_cpu"] = f.loadCpuMs;
	state.counters["logic_med"] = f.logicMedianMs;
	state.counters["logic_p99"] = f.logicP99Ms;
	state.counters["logic_cpu99"] = f.logicThreadCpuP99Ms;
	state.counters["worst_logic"] = f.worstLogicFrame;
	state.counters["draw_med"] = f.drawMedianMs;
	state.counters["draw_p99"] = f.drawP99Ms;
	state.counters["fps"] = f.fps;
	state.counters["cpu_ms"] = f.cpuFrameMs;
	if (f.steadyAllocations >= 0)
		state.counters["allocs"] = f.allocsPerFrame;
	const std::string misses = Misses(f, frames);
	state.SetLabel(misses.empty() ? "ok" : "MISS: " + misses);
	if (!misses.empty())
		std::fprintf(stderr, "LEVELBENCH MISS level %d: %s\n", level, misses.c_str());
}
BENCHMARK(BM_LevelRoute)->DenseRange(0, 9)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
