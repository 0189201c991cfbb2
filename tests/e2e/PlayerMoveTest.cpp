// The player moving in the real game on the training level: walking, jumping, curling into the ball and
// boosting, read from the `player` and `events` trace lines.
#include "e2e/GameProcess.h"
#include "System/GameVersion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace e2e;

namespace {

// One parsed "PLAYER <frame> pos <x> <y> <z> form <name>" trace line.
struct PlayerLine
{
	int frame;
	float x, y, z;
	// Holds at most 7 characters plus the terminator, matching the %7s in the scan.
	char form[8];
};

std::vector<PlayerLine> ParsePlayerLines(const std::string& out)
{
	std::vector<PlayerLine> lines;
	std::istringstream in(out);
	std::string line;
	while (std::getline(in, line)) {
		PlayerLine p{};
		// Only lines that fill all five fields are kept, so other trace lines mixed into stdout
		// are ignored.
		if (std::sscanf(line.c_str(), "PLAYER %d pos %f %f %f form %7s", &p.frame, &p.x, &p.y, &p.z, p.form) == 5)
			lines.push_back(p);
	}
	return lines;
}

float Travelled(const std::vector<PlayerLine>& lines, size_t from, size_t to)
{
	// Distance in the x–z plane only, so height gained by a jump or a slope does not count. Both
	// indices must be valid.
	return std::hypot(lines[to].x - lines[from].x, lines[to].z - lines[from].z);
}

} // namespace

TEST(PlayerMove, TheBugWalksJumpsCurlsIntoTheBallAndBoosts)
{
	const std::string why = LevelRunSkipReason("Training.ter");
	if (!why.empty())
		GTEST_SKIP() << why;

	TempFolder config;
	std::filesystem::create_directories(config.Path() / "Verdil");
	std::ofstream(config.Path() / "Verdil" / "Prefs", std::ios::binary) << WindowedPrefsFile();
	GameOptions options;
	options.env = {{"XDG_CONFIG_HOME", config.Path().string()}, {"VERDIL_TRACE", "screens,player,events"}};
	GameProcess game(options);
	ASSERT_TRUE(game.WaitForWindow(kGameWindowTitle)) << game.Describe();
	ASSERT_TRUE(game.StartLevelWithDebugKey("1")) << game.Describe();
	ASSERT_TRUE(game.WaitForOutput("PLAYER ", 120s)) << game.Describe();
	std::this_thread::sleep_for(2s);   // the fade-in; keys held into the level are ignored until released

	// The number of lines before the key is pressed marks where the walk starts in the later
	// parse.
	const size_t beforeWalk = ParsePlayerLines(game.StdoutSoFar()).size();
	game.PressKey("Up", 1500ms);
	std::this_thread::sleep_for(300ms);
	const std::vector<PlayerLine> walked = ParsePlayerLines(game.StdoutSoFar());
	ASSERT_GT(walked.size(), beforeWalk + 1);
	// Measured from the last position recorded before Up was pressed to the newest one, and it
	// must exceed 100 units.
	EXPECT_GT(Travelled(walked, beforeWalk - 1, walked.size() - 1), 100.0f) << "the bug did not walk";

	game.PressKey("Alt_L");
	EXPECT_TRUE(game.WaitForOutput("EVENT jump\n", 5s)) << game.Describe();
	std::this_thread::sleep_for(1500ms);

	// Turn toward the open lawn first: straight ahead the ball would roll into the puddle and swim as a bug.
	game.PressKey("Right", 400ms);
	std::this_thread::sleep_for(300ms);
	game.PressKey("space");
	EXPECT_TRUE(game.WaitForOutput("EVENT morph form=ball\n", 10s)) << game.Describe();
	// Up is held through the boost so that the ball is already rolling forward when Control_L is
	// pressed.
	game.KeyDown("Up");
	std::this_thread::sleep_for(400ms);
	game.PressKey("Control_L");
	EXPECT_TRUE(game.WaitForOutput("EVENT boost\n", 5s)) << game.Describe();
	std::this_thread::sleep_for(500ms);
	game.KeyUp("Up");
	ASSERT_TRUE(game.IsRunning()) << game.Describe();

	const GameResult result = game.CloseWindowAndWait();
	EXPECT_EQ(result.exitCode, 0) << result.err;
	EXPECT_EQ(result.out.find("FATAL"), std::string::npos) << result.out.substr(0, 4000);
	EXPECT_EQ(result.out.find("ALERT"), std::string::npos) << result.out.substr(0, 4000);
	const std::vector<PlayerLine> all = ParsePlayerLines(result.out);
	ASSERT_FALSE(all.empty());
	// The last PLAYER line before closing must still report the ball form; on failure, the last
	// 3000 characters of output are shown.
	EXPECT_STREQ(all.back().form, "ball") << result.out.substr(result.out.size() > 3000 ? result.out.size() - 3000 : 0);
}
