// A player choosing with the keyboard sees which pick target is selected: moving the selection with the
// arrow keys changes the picture at the target that gains it and at the one that loses it, far beyond what
// the floating camera and the turning decoration change between two frames on their own. Checked on the
// main menu (its icons) and on the settings screen (its values).
#include "e2e/GameProcess.h"
#include "System/GameVersion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>

using namespace e2e;

namespace {

// The menus' camera stands 250 units before the pick plane with a vertical field of view of 1 radian.
constexpr float kCameraDistance = 250.0f;
constexpr float kFieldOfView = 1.0f;

// A rectangle of the pick plane, in scene units.
struct Area
{
	float x, y, width, height;
};

// The mean difference of two pictures over an area of the pick plane, in colour levels per channel.
double MeanDifference(const Screenshot& a, const Screenshot& b, const Area& area)
{
	if (a.width != b.width || a.height != b.height || a.width == 0)
		return -1;
	const double pixelsPerUnit = a.height * 0.5 / (kCameraDistance * std::tan(kFieldOfView * 0.5));
	const int x0 = std::max(0, int(a.width * 0.5 + (area.x - area.width * 0.5) * pixelsPerUnit));
	const int x1 = std::min(a.width, int(a.width * 0.5 + (area.x + area.width * 0.5) * pixelsPerUnit));
	const int y0 = std::max(0, int(a.height * 0.5 - (area.y + area.height * 0.5) * pixelsPerUnit));
	const int y1 = std::min(a.height, int(a.height * 0.5 - (area.y - area.height * 0.5) * pixelsPerUnit));
	double sum = 0;
	long count = 0;
	for (int y = y0; y < y1; y++)
		for (int x = x0; x < x1; x++)
			for (int c = 0; c < 3; c++)
			{
				const size_t i = (size_t(y) * size_t(a.width) + size_t(x)) * 3 + size_t(c);
				sum += std::abs(int(a.rgb[i]) - int(b.rgb[i]));
				count++;
			}
	return count ? sum / double(count) : -1;
}

// Kept for looking at a failure: build/test-scratch/menu-selection/<name>.ppm.
void Keep(const Screenshot& shot, const std::string& name)
{
	const std::filesystem::path folder = BuildDirectory() / "test-scratch" / "menu-selection";
	std::filesystem::create_directories(folder);
	std::ofstream out(folder / (name + ".ppm"), std::ios::binary);
	out << "P6\n" << shot.width << ' ' << shot.height << "\n255\n";
	out.write(reinterpret_cast<const char*>(shot.rgb.data()), std::streamsize(shot.rgb.size()));
}

class MenuSelection : public testing::Test
{
protected:
	void SetUp() override
	{
		if (!HaveDisplay())
			GTEST_SKIP() << "no X display (run the tests under xvfb-run)";
		std::filesystem::create_directories(mConfig.Path() / "Verdil");
		// Windowed, everything else at its default.
		std::string prefs = "NewVerdilPrefs05";
		const char body[9] = {0, 0, 0, 0, 2, 1, 0, 0, 0};
		prefs.append(body, sizeof(body));
		std::ofstream(mConfig.Path() / "Verdil" / "Prefs", std::ios::binary) << prefs;
	}

	GameOptions Options() const
	{
		GameOptions options;
		options.env = {{"XDG_CONFIG_HOME", mConfig.Path().string()}, {"VERDIL_TRACE_SCREENS", "1"}};
		return options;
	}

	// Waits until the game announces the screen once more than before, then lets its fade-in pass.
	bool WaitForScreen(GameProcess& game, const std::string& name)
	{
		const std::string marker = " " + name + "\n";
		const auto end = std::chrono::steady_clock::now() + 60s;
		while (std::chrono::steady_clock::now() < end && game.IsRunning())
		{
			const std::string out = game.StdoutSoFar();
			int n = 0;
			for (size_t at = out.find(marker); at != std::string::npos; at = out.find(marker, at + 1))
				n++;
			if (n > mSeen[name])
			{
				mSeen[name] = n;
				std::this_thread::sleep_for(1500ms);
				return true;
			}
			std::this_thread::sleep_for(100ms);
		}
		return false;
	}

	static void Press(GameProcess& game, const char* key)
	{
		game.PressKey(key, 250ms);
		std::this_thread::sleep_for(600ms);
	}

	// Two pictures with nothing selected a moment apart, then one after each of two Down presses. The first
	// press selects the first target (a), the second moves the selection to the next target (b). Expects the
	// change at a and at b between the two selections to stand well above the change with nothing selected.
	void ExpectSelectionShows(GameProcess& game, const std::string& screen, const Area& a, const Area& b)
	{
		const Screenshot still0 = game.CaptureWindow();
		std::this_thread::sleep_for(850ms);
		const Screenshot still1 = game.CaptureWindow();
		Press(game, "Down");
		const Screenshot onA = game.CaptureWindow();
		Press(game, "Down");
		const Screenshot onB = game.CaptureWindow();
		Keep(still1, screen + "-none");
		Keep(onA, screen + "-first");
		Keep(onB, screen + "-second");
		ASSERT_GT(onA.width, 0) << game.Describe();

		for (const Area& area : {a, b})
		{
			const double noise = MeanDifference(still0, still1, area);
			const double change = MeanDifference(onA, onB, area);
			EXPECT_GT(change, 3 * noise + 6.0) << screen << " at (" << area.x << ", " << area.y << "): selection change "
			                                   << change << ", change with nothing selected " << noise;
		}
	}

	TempFolder mConfig;
	std::map<std::string, int> mSeen;
};

}  // namespace

TEST_F(MenuSelection, MovingTheSelectionChangesThePictureAtBothTargets)
{
	GameProcess game(Options());
	ASSERT_TRUE(game.WaitForWindow(kGameWindowTitle)) << game.Describe();
	for (const char* screen : {"version", "logo", "title"})
	{
		ASSERT_TRUE(WaitForScreen(game, screen)) << screen << ": " << game.Describe();
		Press(game, "Return");
	}
	ASSERT_TRUE(WaitForScreen(game, "main-menu")) << game.Describe();

	// The main menu's first two icons in keyboard order: help at (-90, -67), high scores at (10, 50).
	ExpectSelectionShows(game, "main-menu", {-90, -67, 56, 56}, {10, 50, 56, 56});

	// Settings (the last icon), then its first two values at (60, 60 + 4.2) (a subtitle may lift the row) and
	// (60, 32).
	Press(game, "Up");
	Press(game, "Up");
	Press(game, "Return");
	ASSERT_TRUE(WaitForScreen(game, "settings")) << game.Describe();
	ExpectSelectionShows(game, "settings", {60, 62, 124, 24}, {60, 32, 124, 24});

	Press(game, "Escape");
	ASSERT_TRUE(WaitForScreen(game, "main-menu")) << game.Describe();
	for (int i = 0; i < 4; i++)
		Press(game, "Down");   // quit
	Press(game, "Return");
	const GameResult result = game.Wait(30s);
	EXPECT_FALSE(result.timedOut);
	EXPECT_EQ(result.exitCode, 0) << result.err;
}
