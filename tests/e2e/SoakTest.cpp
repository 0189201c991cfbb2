// The soak: one game process plays tests/routes/soak.route (every level won by its win route in one
// sequence, then each level started afresh, lost by the route's `die`, started again and left from the pause
// menu) and must end cleanly. Built with the sanitizers (the sanitizer run), the game runs with leak
// detection on, so that a block still unreachable at exit, a bad access or undefined behaviour anywhere on
// the way fails the test; tests/lsan.supp silences only what the system's GL, X and SDL libraries keep for
// the life of the process. In any build, the "heap" trace must show the Toolbox memory manager's live
// counters back at their level-start values after every level's teardown.
#include "e2e/GameProcess.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace e2e;

namespace {

const char* const kTerrainFiles[] = {"Training.ter", "Lawn.ter", "Pond.ter", "Beach.ter", "Flight.ter", "BeeHive.ter",
	"QueenBee.ter", "Night.ter", "AntHill.ter", "AntKing.ter"};
constexpr int kSoakLevels = 10;

// One "HEAP at=<where> level=<n> bytes=<b> blocks=<k>" line.
struct HeapLine
{
	std::string where;
	int level = -1;
	long bytes = -1;
	long blocks = -1;
};

std::vector<HeapLine> HeapLines(const std::string& out)
{
	std::vector<HeapLine> lines;
	for (size_t at = out.find("HEAP at="); at != std::string::npos; at = out.find("HEAP at=", at + 1))
	{
		if (at > 0 && out[at - 1] != '\n')
			continue;
		const std::string text = out.substr(at, out.find('\n', at) - at);
		char where[32] = "";
		HeapLine line;
		if (std::sscanf(text.c_str(), "HEAP at=%31s level=%d bytes=%ld blocks=%ld", where, &line.level, &line.bytes,
				&line.blocks) != 4)
			ADD_FAILURE() << "unreadable heap line: " << text;
		line.where = where;
		lines.push_back(line);
	}
	return lines;
}

// The "SCREEN <n> <name>" lines of that screen.
size_t CountScreens(const std::string& out, const std::string& name)
{
	size_t n = 0;
	for (size_t at = out.find("SCREEN "); at != std::string::npos; at = out.find("SCREEN ", at + 1))
	{
		const size_t end = out.find('\n', at);
		if ((at == 0 || out[at - 1] == '\n') && end != std::string::npos && end > name.size()
			&& out.compare(end - name.size() - 1, name.size() + 1, " " + name) == 0)
			n++;
	}
	return n;
}

TEST(Soak, EveryLevelWonThenEachStartedLostAndStartedAgainInOneProcessWithoutALeak)
{
	for (const char* terrain : kTerrainFiles)
		if (const std::string why = LevelRunSkipReason(terrain); !why.empty())
			GTEST_SKIP() << why;

	TempFolder config;
	std::filesystem::create_directories(config.Path() / "Verdil");
	std::ofstream(config.Path() / "Verdil" / "Prefs", std::ios::binary) << WindowedPrefsFile();

	const std::filesystem::path source(VERDIL_SOURCE_DIR);
	GameOptions options;
	options.args = {"--playroute", (source / "tests" / "routes" / "soak.route").string(), "--route-draw-every", "4"};
	// The leak check is the game's own: the sanitizer run switches it off for everything else.
	options.env = {{"XDG_CONFIG_HOME", config.Path().string()}, {"VERDIL_TRACE", "events,screens,heap"},
		{"ASAN_OPTIONS", "detect_leaks=1:halt_on_error=1"},
		{"LSAN_OPTIONS", "suppressions=" + (source / "tests" / "lsan.supp").string() + ":print_suppressions=0"},
		{"UBSAN_OPTIONS", "print_stacktrace=1:halt_on_error=1"}};
	const GameResult result = RunGame(options, std::chrono::seconds(3500));

	ASSERT_FALSE(result.timedOut) << Tail(result.out, 6000);
	EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << Tail(result.err, 6000);
	EXPECT_EQ(result.err.find("runtime error"), std::string::npos) << Tail(result.err, 6000);
	ASSERT_EQ(result.exitCode, 0) << Tail(result.out, 6000) << Tail(result.err, 6000);
	EXPECT_NE(result.out.find("ROUTE ok\n"), std::string::npos);
	EXPECT_EQ(result.out.find("ALERT"), std::string::npos) << Tail(result.out, 6000);
	EXPECT_EQ(result.out.find("FATAL"), std::string::npos) << Tail(result.out, 6000);

	// The run did what the route says: ten levels completed and one win screen, then ten games lost by
	// dying and ten ended from the pause menu, each leading to the lose screen.
	EXPECT_EQ(CountOf(result.out, "EVENT level-complete "), size_t(kSoakLevels));
	EXPECT_EQ(CountScreens(result.out, "win"), 1u);
	EXPECT_EQ(CountOf(result.out, "EVENT lose\n"), size_t(kSoakLevels));
	EXPECT_EQ(CountScreens(result.out, "lose"), size_t(2 * kSoakLevels));

	// Every level set up is torn down before the next, in the route's order, and gives back every block.
	std::vector<int> expectedLevels;
	for (int level = 0; level < kSoakLevels; level++)
		expectedLevels.push_back(level);
	for (int level = 0; level < kSoakLevels; level++)
		expectedLevels.insert(expectedLevels.end(), {level, level});

	const std::vector<HeapLine> lines = HeapLines(result.out);
	ASSERT_EQ(lines.size(), 2 * expectedLevels.size()) << "heap lines; is the \"heap\" trace channel printed?";
	for (size_t i = 0; i < expectedLevels.size(); i++)
	{
		const HeapLine& setUp = lines[2 * i];
		const HeapLine& tornDown = lines[2 * i + 1];
		SCOPED_TRACE("level " + std::to_string(expectedLevels[i]) + ", set up #" + std::to_string(i + 1));
		ASSERT_EQ(setUp.where, "level-setup");
		ASSERT_EQ(tornDown.where, "level-teardown");
		ASSERT_EQ(setUp.level, expectedLevels[i]);
		ASSERT_EQ(tornDown.level, expectedLevels[i]);
		EXPECT_EQ(tornDown.bytes, setUp.bytes);
		EXPECT_EQ(tornDown.blocks, setUp.blocks);
		// What the screens between levels take (intro, bonus, win and lose screens, the high scores) they
		// give back too: every level starts from the first level's counters.
		EXPECT_EQ(setUp.bytes, lines[0].bytes);
		EXPECT_EQ(setUp.blocks, lines[0].blocks);
	}
}

}  // namespace
