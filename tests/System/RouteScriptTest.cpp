// Route scripts: what the parser accepts, and the line and reason of what it refuses.
#include "System/RouteScript.h"

#include "Input/Input.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// A single script at namespace scope is reused by every test, and each parse writes into it, so a
// test reads its commands only right after its own parse.
RouteScript gScript;

TEST(RouteScript, ParsesEveryCommandWithDefaultsAndComments)
{
	// Twenty physical lines make 18 commands, because comment-only and blank lines yield none
	// while still counting toward line numbers; the CRLF ending on the health line must be
	// accepted too.
	const char* text =
		"# a comment line\n"
		"level 3   # trailing comment\n"
		"\n"
		"wait 1.5\n"
		"goto 100 -250.5\n"
		"goto 10 20 40 5\n"
		"press jump\n"
		"hold forward 0.5\n"
		"cheat F7 2\n"
		"cheat f1\n"
		"expect death lives=2 level=0 3\n"
		"expect-screen bonus\n"
		"expect-player form == ball 1\n"
		"expect-player health <= 0.5\r\n"
		"expect-pixel 639 479 247 0 24\n"
		"expect-pixel 0 53 1 2 3 0\n"
		"new-game\n"
		"type Ro-1\n"
		"die\n"
		"end\n";
	RouteParseError error = {};
	// ASSERT stops the test on a failed parse, so the indexing below never reads a script that was
	// not filled.
	ASSERT_TRUE(Route_ParseText(text, &gScript, &error)) << error.line << ": " << error.reason;
	ASSERT_EQ(gScript.numCommands, 18);
	const RouteCommand* c = gScript.commands;

	EXPECT_EQ(c[0].op, RouteOp::Level);
	EXPECT_EQ(c[0].level, 3);
	EXPECT_EQ(c[0].line, 2);
	EXPECT_EQ(c[1].op, RouteOp::Wait);
	EXPECT_EQ(c[1].frames, 90);
	EXPECT_EQ(c[2].op, RouteOp::Goto);
	EXPECT_FLOAT_EQ(c[2].z, -250.5f);
	EXPECT_FLOAT_EQ(c[2].radius, ROUTE_DEFAULT_GOTO_RADIUS);
	EXPECT_EQ(c[2].frames, Route_SecondsToFrames(ROUTE_DEFAULT_GOTO_TIMEOUT));
	// The optional third and fourth numbers are the radius and a timeout in seconds: 5 s becomes
	// 300 frames.
	EXPECT_FLOAT_EQ(c[3].radius, 40.0f);
	EXPECT_EQ(c[3].frames, 300);
	EXPECT_EQ(c[4].action, kKey_Jump);
	EXPECT_EQ(c[5].action, kKey_Forward);
	EXPECT_EQ(c[5].frames, 30);
	// Both "F7" and "f1" parse, so the F is taken in either case and its digit becomes cheatKey.
	EXPECT_EQ(c[6].cheatKey, 7);
	EXPECT_EQ(c[6].frames, 120);
	EXPECT_EQ(c[7].cheatKey, 1);
	EXPECT_EQ(c[7].frames, 1);   // a cheat lasts at least one frame
	// After the name, key=value words are kept in order as filters, and a final bare number is the
	// timeout in seconds.
	EXPECT_STREQ(c[8].name, "death");
	ASSERT_EQ(c[8].numFilters, 2);
	EXPECT_STREQ(c[8].filters[1], "level=0");
	EXPECT_EQ(c[8].frames, 180);
	EXPECT_EQ(c[9].op, RouteOp::ExpectScreen);
	EXPECT_EQ(c[9].frames, Route_SecondsToFrames(ROUTE_DEFAULT_EXPECT_TIMEOUT));
	// "ball" is stored as the value 1 for the form field; the trailing 1 is a one-second timeout,
	// giving 60 frames.
	EXPECT_EQ(c[10].field, RouteField::Form);
	EXPECT_EQ(c[10].value, 1.0f);
	EXPECT_EQ(c[10].frames, 60);
	EXPECT_EQ(c[11].compare, RouteCompare::LessOrEqual);
	EXPECT_EQ(c[11].frames, 0);   // checked at once unless a timeout is given
	EXPECT_EQ(c[12].op, RouteOp::ExpectPixel);
	EXPECT_EQ(c[12].pixelX, 639);
	EXPECT_EQ(c[12].pixelY, 479);
	EXPECT_EQ(c[12].rgb[0], 247);
	EXPECT_EQ(c[12].rgb[2], 24);
	EXPECT_EQ(c[12].tolerance, ROUTE_DEFAULT_PIXEL_TOLERANCE);
	// An explicit tolerance of 0 is kept and not replaced by the default.
	EXPECT_EQ(c[13].tolerance, 0);
	EXPECT_EQ(c[14].op, RouteOp::NewGame);
	EXPECT_EQ(c[14].frames, Route_SecondsToFrames(ROUTE_DEFAULT_LEVEL_TIMEOUT));
	EXPECT_EQ(c[15].op, RouteOp::Type);
	// The word after type is kept exactly as written, case and hyphen included.
	EXPECT_STREQ(c[15].name, "Ro-1");
	EXPECT_EQ(c[16].op, RouteOp::Die);
	EXPECT_EQ(c[17].op, RouteOp::End);
	EXPECT_EQ(c[17].line, 20);
	// Text parsed directly, not from a file, gives its commands file index 0.
	EXPECT_EQ(c[17].file, 0);
}

// One refused script: its text, the line the error must name, and a piece of text that the reason
// must contain.
struct BadScript
{
	const char* text;
	int line;
	const char* reason;
};

TEST(RouteScript, RefusesBrokenLinesWithTheirLineNumber)
{
	const BadScript cases[] = {
		{"level 0\nfly 3\n", 2, "unknown command \"fly\""},
		{"level 10\n", 1, "level number 0 to 9"},
		{"level 1.5\n", 1, "level number 0 to 9"},
		{"level\n", 1, "usage: level"},
		{"wait\n", 1, "usage: wait"},
		{"wait soon\n", 1, "not a number of seconds"},
		{"wait -1\n", 1, "out of range"},
		{"wait 1e9\n", 1, "out of range"},
		{"wait nan\n", 1, "not a number"},
		{"\n\ngoto 1\n", 3, "usage: goto"},
		{"goto a b\n", 1, "not a world position"},
		{"goto 1 2 0\n", 1, "positive"},
		{"goto-boss 1\n", 1, "usage: goto-boss <dx> <dz>"},
		{"goto-boss east 0\n", 1, "goto-boss: \"east 0\" is not an offset"},
		{"goto-boss 0 0 -5\n", 1, "goto-boss: radius"},
		{"press fly\n", 1, "unknown action \"fly\""},
		{"hold jump\n", 1, "usage: hold"},
		{"cheat F8\n", 1, "F1 to F7"},
		{"cheat F10\n", 1, "F1 to F7"},
		{"expect\n", 1, "usage: expect"},
		{"expect death soon 3\n", 1, "unexpected \"soon\""},
		{"expect-screen bonus level=1\n", 1, "not a number of seconds"},
		{"expect-player speed > 1\n", 1, "unknown field \"speed\""},
		{"expect-player health ~ 1\n", 1, "unknown comparison"},
		{"expect-player form == egg\n", 1, "\"bug\" or \"ball\""},
		{"expect-player lives == many\n", 1, "not a number"},
		{"end now\n", 1, "usage: end"},
		{"die 3\n", 1, "usage: die"},
		{"expect-pixel 1 2 3 4\n", 1, "usage: expect-pixel"},
		{"expect-pixel 640 0 0 0 0\n", 1, "\"640\" is not a whole number from 0 to 639"},
		{"expect-pixel 0 480 0 0 0\n", 1, "from 0 to 479"},
		{"expect-pixel 0 0 256 0 0\n", 1, "from 0 to 255"},
		{"expect-pixel 0 0 0 -1 0\n", 1, "whole number"},
		{"expect-pixel 0 0 0 0 0.5\n", 1, "whole number"},
		{"new-game now\n", 1, "not a number of seconds"},
		{"type\n", 1, "usage: type"},
		{"type ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789\n", 1, "longer than"},
		{"include\n", 1, "usage: include"},
		{"wait 0\ninclude /nonexistent/level.route\n", 2, "can't open the route file"},
		{"include /dev/zero\n", 1, "not a plain file"},
		{"include /\n", 1, "not a plain file"},
	};
	for (const BadScript& bad : cases)
	{
		RouteParseError error = {};
		EXPECT_FALSE(Route_ParseText(bad.text, &gScript, &error)) << bad.text;
		EXPECT_EQ(error.line, bad.line) << bad.text;
		// Only a substring is checked, so a reason may carry more text than the expected piece.
		EXPECT_NE(std::string(error.reason).find(bad.reason), std::string::npos) << bad.text << " -> " << error.reason;
	}
}

TEST(RouteScript, LimitsLineLengthWordsAndCommands)
{
	RouteParseError error = {};
	// The line is longer than ROUTE_MAX_LINE even though the extra characters are only spaces;
	// putting it after "end" shows that the length check still runs on lines after an end.
	const std::string longLine = "wait 1 " + std::string(ROUTE_MAX_LINE, ' ') + "\n";
	EXPECT_FALSE(Route_ParseText(("end\n" + longLine).c_str(), &gScript, &error));
	EXPECT_EQ(error.line, 2);

	// The name plus twelve more words goes past the word limit of a line.
	EXPECT_FALSE(Route_ParseText("expect a 1 2 3 4 5 6 7 8 9 10 11 12\n", &gScript, &error));
	EXPECT_NE(std::string(error.reason).find("too many words"), std::string::npos);

	std::string many;
	// One line more than ROUTE_MAX_COMMANDS, so the error names the first line that does not fit.
	for (int i = 0; i <= ROUTE_MAX_COMMANDS; i++)
		many += "wait 0\n";
	EXPECT_FALSE(Route_ParseText(many.c_str(), &gScript, &error));
	EXPECT_EQ(error.line, ROUTE_MAX_COMMANDS + 1);
}

TEST(RouteScript, FilesThatAreMissingOrNotText)
{
	RouteParseError error = {};
	EXPECT_FALSE(Route_ParseFile("/nonexistent/route.route", &gScript, &error));
	// No line was read from a file that could not be opened, so the error line is 0.
	EXPECT_EQ(error.line, 0);
	EXPECT_NE(std::string(error.reason).find("can't open"), std::string::npos);

	// The process id in the name keeps parallel test runs from writing the same file.
	const std::filesystem::path binary = std::filesystem::temp_directory_path() / ("verdil-route-binary-" + std::to_string(getpid()) + ".route");
	{
		std::ofstream out(binary, std::ios::binary);
		// 8 bytes of "level 0\n", one zero byte, then 4 bytes of "end\n" make 13; the explicit
		// count writes the zero byte that a C string would stop at.
		out.write("level 0\n\0end\n", 13);
	}
	EXPECT_FALSE(Route_ParseFile(binary.c_str(), &gScript, &error));
	EXPECT_NE(std::string(error.reason).find("not text"), std::string::npos);
	std::filesystem::remove(binary);
}

// A folder of small route files for the include tests, removed afterwards.
class RouteIncludes : public testing::Test
{
protected:
	std::filesystem::path mFolder = std::filesystem::temp_directory_path() / ("verdil-route-includes-" + std::to_string(getpid()));

	// The "levels" subfolder lets the tests include files from a folder other than the top file's.
	void SetUp() override { std::filesystem::create_directories(mFolder / "levels"); }
	void TearDown() override { std::filesystem::remove_all(mFolder); }

	// Binary mode keeps each "\n" as one byte, and the temporary stream closes at the end of the
	// statement, so the file is complete before any parse.
	void Write(const char* name, const char* text) { std::ofstream(mFolder / name, std::ios::binary) << text; }
	bool Parse(const char* name, RouteParseError* error)
	{
		return Route_ParseFile((mFolder / name).c_str(), &gScript, error);
	}
};

TEST_F(RouteIncludes, IncludedCommandsTakeTheirPlaceUpToTheirOwnEndAndKeepTheirFileAndLine)
{
	// A level route as it is played alone: it ends with "end", and a line after it is never reached.
	Write("levels/one.route", "level 1\nwait 1\nend\nwait 99\n");
	Write("levels/two.route", "# comment\nlevel 2\n");
	// Includes are taken from the including file's folder, whatever the working folder.
	Write("levels/both.route", "include one.route\ninclude two.route\n");
	// Both names in both.route are read from the levels folder, not from the working folder or
	// game.route's folder.
	Write("game.route", "new-game\ninclude levels/both.route\nexpect-screen win 30\nend\n");

	RouteParseError error = {};
	ASSERT_TRUE(Parse("game.route", &error)) << error.line << ": " << error.reason;
	// Six commands: new-game, then level 1 and wait 1 from one.route, then level 2 from two.route,
	// then expect-screen and end; the end of one.route is not copied into the script.
	ASSERT_EQ(gScript.numCommands, 6);
	const RouteOp ops[] = {RouteOp::NewGame, RouteOp::Level, RouteOp::Wait, RouteOp::Level, RouteOp::ExpectScreen, RouteOp::End};
	for (int i = 0; i < 6; i++)
		EXPECT_EQ(gScript.commands[i].op, ops[i]) << i;
	EXPECT_EQ(gScript.commands[2].frames, 60) << "the wait after one.route's end must not be there";
	// The file name reported is the name written on the include line, not the path of the folder
	// it was found in.
	EXPECT_STREQ(Route_CommandFile(gScript, gScript.commands[1]), "one.route");
	EXPECT_STREQ(Route_CommandFile(gScript, gScript.commands[3]), "two.route");
	EXPECT_EQ(gScript.commands[3].line, 2);
	// The top-level file reports an empty name.
	EXPECT_STREQ(Route_CommandFile(gScript, gScript.commands[4]), "");
	EXPECT_EQ(gScript.commands[4].line, 3);
}

TEST_F(RouteIncludes, AFaultInAnIncludedFileNamesItsFileAndLineAndAnIncludeLoopEnds)
{
	Write("bad.route", "level 1\nwait soon\n");
	Write("game.route", "new-game\n\ninclude bad.route\n");
	RouteParseError error = {};
	EXPECT_FALSE(Parse("game.route", &error));
	EXPECT_EQ(error.line, 3);
	EXPECT_NE(std::string(error.reason).find("bad.route line 2: wait: \"soon\""), std::string::npos) << error.reason;

	// A file that includes itself is stopped by a depth limit on includes instead of recursing
	// without end.
	Write("loop.route", "wait 0\ninclude loop.route\n");
	EXPECT_FALSE(Parse("loop.route", &error));
	EXPECT_NE(std::string(error.reason).find("includes deep"), std::string::npos) << error.reason;
}

TEST(RouteScript, TheRepositoryRoutesParse)
{
	const std::filesystem::path folder = std::filesystem::path(VERDIL_SOURCE_DIR) / "tests" / "routes";
	int count = 0;
	for (const auto& entry : std::filesystem::directory_iterator(folder))
	{
		if (entry.path().extension() != ".route")
			continue;
		RouteParseError error = {};
		EXPECT_TRUE(Route_ParseFile(entry.path().c_str(), &gScript, &error))
			<< entry.path() << " line " << error.line << ": " << error.reason;
		count++;
	}
	// A folder holding no route files would otherwise pass without checking anything.
	EXPECT_GT(count, 0);
}

TEST(RouteScript, ActionNamesRoundTrip)
{
	for (const char* name : {"forward", "backward", "left", "right", "jump", "kick", "morph", "buddy", "autowalk",
			"swivel-left", "swivel-right", "zoom-in", "zoom-out", "pause", "confirm", "skip", "back", "menu-up", "menu-down",
			"menu-left", "menu-right"})
	{
		// An unknown name gives -1, so a non-negative result means the name was found.
		const int action = Route_ActionFromName(name);
		ASSERT_GE(action, 0) << name;
		EXPECT_STREQ(Route_ActionName(action), name);
		// Every action needs a bound first key so that a route can press it.
		EXPECT_NE(kKeyBindings[action].key1, 0) << name << " has no key to press";
	}
	// Names match case-sensitively.
	EXPECT_EQ(Route_ActionFromName("Jump"), -1);
}

}  // namespace
