// A scripted camera run in every level ("1" … "9", "0" → levels 0 … 9): swivel left and right ("," and "."),
// zoom out ("1") and in ("2") for a few seconds. The game shows no alert, the camera never goes below the
// floor + 60, and the zoom reaches both of its limits.
//
// The game reports the camera every level frame on stdout (VERDIL_TRACE=camera): position, target, zoom
// distance and the floor height under the camera.
#include "e2e/GameProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

using namespace e2e;

namespace {

constexpr const char* kWindowTitle = "Verdil 1.3.4";

struct LevelCase
{
	const char* key;
	const char* name;
	const char* terrainFile;
};

const LevelCase kLevels[] = {
	{"1", "Training", "Training.ter"}, {"2", "Lawn", "Lawn.ter"}, {"3", "Pond", "Pond.ter"},
	{"4", "Forest", "Beach.ter"}, {"5", "Hive Attack", "Flight.ter"}, {"6", "Bee Hive", "BeeHive.ter"},
	{"7", "Queen Bee", "QueenBee.ter"}, {"8", "Night Attack", "Night.ter"}, {"9", "Ant Hill", "AntHill.ter"},
	{"0", "Ant King", "AntKing.ter"},
};

struct CameraLine
{
	int frame;
	float x, y, z, tx, ty, tz, zoom, floor;
};

std::vector<CameraLine> ParseCameraLines(const std::string& out)
{
	std::vector<CameraLine> lines;
	std::istringstream in(out);
	std::string line;
	while (std::getline(in, line)) {
		CameraLine c{};
		if (std::sscanf(line.c_str(), "CAMERA %d pos %f %f %f target %f %f %f zoom %f floor %f", &c.frame, &c.x, &c.y,
				&c.z, &c.tx, &c.ty, &c.tz, &c.zoom, &c.floor) == 9)
			lines.push_back(c);
	}
	return lines;
}

class CameraRun : public testing::TestWithParam<LevelCase>
{
protected:
	void SetUp() override
	{
		const std::string why = LevelRunSkipReason(GetParam().terrainFile);
		if (!why.empty())
			GTEST_SKIP() << why;
	}
};

TEST_P(CameraRun, SwivelAndZoomStayAboveTheFloorWithoutAlerts)
{
	const LevelCase& level = GetParam();
	TempFolder config;
	std::filesystem::create_directories(config.Path() / "Verdil");
	std::ofstream(config.Path() / "Verdil" / "Prefs", std::ios::binary) << WindowedPrefsFile();

	GameOptions options;
	options.env = {{"XDG_CONFIG_HOME", config.Path().string()}, {"VERDIL_TRACE", "screens,camera"}};
	GameProcess game(options);
	ASSERT_TRUE(game.WaitForWindow(kWindowTitle)) << game.Describe();

	// The level key is read once the version screen is left: hold it from there until the level's intro.
	ASSERT_TRUE(game.StartLevelWithDebugKey(level.key)) << game.Describe();

	ASSERT_TRUE(game.WaitForOutput("CAMERA 30 ", 120s)) << level.name << game.Describe();
	// Swivel both ways, then zoom out to the far limit and in to the near one (1.5 s and 3.25 s of game time
	// at 200 units/s), holding each zoom key until the trace shows the limit.
	game.PressKey("comma", 1200ms);
	game.PressKey("period", 1200ms);
	game.KeyDown("1");
	const bool far = game.WaitForOutput(" zoom 800.0 ", 15s);
	game.KeyUp("1");
	game.KeyDown("2");
	const bool near = game.WaitForOutput(" zoom 150.0 ", 20s);
	game.KeyUp("2");
	EXPECT_TRUE(far && near) << level.name << ": the zoom did not reach its limits";
	std::this_thread::sleep_for(300ms);
	ASSERT_TRUE(game.IsRunning()) << game.Describe();

	const GameResult result = game.CloseWindowAndWait();
	EXPECT_EQ(result.exitCode, 0) << result.err;
	EXPECT_EQ(result.out.find("ALERT"), std::string::npos) << level.name << ": " << result.out.substr(0, 4000);

	const std::vector<CameraLine> lines = ParseCameraLines(result.out);
	ASSERT_GT(lines.size(), 60u) << level.name;
	float lowest = 1e9f, nearest = 1e9f, farthest = 0, turned = 0;
	for (size_t i = 0; i < lines.size(); i++) {
		const CameraLine& c = lines[i];
		lowest = std::min(lowest, c.y - c.floor);
		nearest = std::min(nearest, c.zoom);
		farthest = std::max(farthest, c.zoom);
		if (i > 0)
			turned = std::max(turned, std::fabs(std::atan2(c.x - c.tx, c.z - c.tz) -
				std::atan2(lines[0].x - lines[0].tx, lines[0].z - lines[0].tz)));
	}
	EXPECT_GE(lowest, 60.0f - 0.2f) << level.name << ": the camera went below the floor + 60";
	EXPECT_FLOAT_EQ(farthest, 800.0f) << level.name;
	EXPECT_FLOAT_EQ(nearest, 150.0f) << level.name;
	EXPECT_GT(turned, 0.5f) << level.name << ": the swivel keys did not turn the camera";
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, CameraRun, testing::ValuesIn(kLevels),
	[](const testing::TestParamInfo<LevelCase>& info) {
		std::string name = info.param.terrainFile;
		return name.substr(0, name.find('.'));
	});

}  // namespace
