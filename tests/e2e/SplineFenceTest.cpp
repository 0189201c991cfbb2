// One level with patrol loops and fences: the fences around the start are drawn as soon as their ground is
// built (the "splines" trace counts them), and the F8 debug mode "show splines" draws the loops near the
// start over the scene. One game start checks both.
#include "e2e/GameProcess.h"
#include "System/GameVersion.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>
#include <thread>

using namespace e2e;

namespace {

constexpr const char* kTerrainFile = "Training.ter";

// Pixels of the loop colour (magenta; fog may pull it a little toward the fog colour).
int CountLoopPixels(const Screenshot& shot)
{
	int n = 0;
	for (size_t i = 0; i + 2 < shot.rgb.size(); i += 3)
	{
		const int r = shot.rgb[i], g = shot.rgb[i + 1], b = shot.rgb[i + 2];
		if (r >= 170 && b >= 170 && g <= 90)
			n++;
	}
	return n;
}

// The largest n of the "FENCES drawn <n> of <total>" lines, and the total.
std::pair<int, int> MostFencesDrawn(const std::string& out)
{
	static const std::regex line("FENCES drawn (\\d+) of (\\d+)");
	int most = -1, total = -1;
	for (std::sregex_iterator it(out.begin(), out.end(), line), end; it != end; ++it)
	{
		most = std::max(most, std::stoi((*it)[1]));
		total = std::stoi((*it)[2]);
	}
	return {most, total};
}

TEST(SplineFence, FencesAreDrawnAndShowSplinesDrawsTheLoopsNearTheStart)
{
	const std::string why = LevelRunSkipReason(kTerrainFile);
	if (!why.empty())
		GTEST_SKIP() << why;

	TempFolder config;
	std::filesystem::create_directories(config.Path() / "Verdil");
	std::ofstream(config.Path() / "Verdil" / "Prefs", std::ios::binary) << WindowedPrefsFile();
	GameOptions options;
	options.env = {{"XDG_CONFIG_HOME", config.Path().string()}, {"VERDIL_TRACE", "screens,splines"}};
	GameProcess game(options);
	ASSERT_TRUE(game.WaitForWindow(kGameWindowTitle)) << game.Describe();
	ASSERT_TRUE(game.StartLevelWithDebugKey("1")) << game.Describe();
	ASSERT_TRUE(game.WaitForOutput("FENCES drawn ", 120s)) << game.StdoutSoFar() << game.Describe();
	std::this_thread::sleep_for(3s);   // the fade-in
	ASSERT_TRUE(game.IsRunning()) << game.Describe();

	const Screenshot plain = game.CaptureWindow();
	ASSERT_GT(plain.width, 0);
	const int plainPixels = CountLoopPixels(plain);

	// Statistics, collision boxes, then "show splines".
	for (int i = 0; i < 3; i++)
	{
		game.PressKey("F8");
		std::this_thread::sleep_for(400ms);
	}
	std::this_thread::sleep_for(1s);
	const Screenshot splines = game.CaptureWindow();
	const int splinePixels = CountLoopPixels(splines);

	const GameResult result = game.CloseWindowAndWait();
	EXPECT_EQ(result.exitCode, 0) << result.err;
	EXPECT_EQ(result.out.find("FATAL"), std::string::npos) << result.out;
	EXPECT_EQ(result.out.find("illegal fence type"), std::string::npos) << result.out;

	const auto [drawn, total] = MostFencesDrawn(result.out);
	EXPECT_GT(total, 0) << result.out;
	EXPECT_GT(drawn, 0) << "no fence was drawn near the start\n" << result.out;
	EXPECT_LE(drawn, total);

	EXPECT_GT(splinePixels, plainPixels + 40) << "loop pixels without the overlay " << plainPixels << ", with it "
	                                          << splinePixels;
}

}  // namespace
