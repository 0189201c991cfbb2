// Installing the build as a player or a packager does (`cmake --install`): the game, its whole content pack, the
// desktop entry and the icon land where a Linux desktop looks for them, and the installed game, started by its
// bare name from another folder as a desktop launcher starts it, finds its content even after the whole prefix
// has been moved.
#include "e2e/GameProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "lib/PngWriter.h"

using namespace e2e;
namespace fs = std::filesystem;

namespace {

// Runs a shell command line in a folder (with the test environment plus `env`) and waits for it.
GameResult RunShell(const std::string& commandLine, const fs::path& folder,
	std::vector<std::pair<std::string, std::string>> env = {}, std::chrono::milliseconds timeout = 300s)
{
	GameOptions options;
	options.executable = "/bin/sh";
	options.args = {"-c", commandLine};
	options.workingDirectory = folder;
	options.env = std::move(env);
	return RunGame(options, timeout);
}

std::string Quoted(const fs::path& path)
{
	std::string quoted = "'";
	for (const char c : path.string())
		quoted += (c == '\'') ? std::string("'\\''") : std::string(1, c);
	return quoted + "'";
}

// Installs the build folder into `prefix`, staged under `destDir` when that is given. Empty when it worked,
// else what went wrong.
std::string Install(const fs::path& prefix, const fs::path& destDir = {})
{
	std::vector<std::pair<std::string, std::string>> env;
	if (!destDir.empty())
		env.push_back({"DESTDIR", destDir.string()});
	const GameResult result = RunShell("exec cmake --install " + Quoted(BuildDirectory()) + " --prefix " + Quoted(prefix),
		fs::temp_directory_path(), env);
	if (result.exitCode == 0)
		return "";
	return "cmake --install exited with " + std::to_string(result.exitCode) + (result.timedOut ? " (timed out)" : "") +
		":\n" + result.out + result.err;
}

std::vector<std::string> FilesUnder(const fs::path& root)
{
	std::vector<std::string> files;
	for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root))
		if (entry.is_regular_file())
			files.push_back(fs::relative(entry.path(), root).string());
	std::sort(files.begin(), files.end());
	return files;
}

std::string ReadFile(const fs::path& path)
{
	std::ifstream in(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

uint32_t BigEndian32(const std::string& bytes, size_t at)
{
	return (uint32_t(uint8_t(bytes[at])) << 24) | (uint32_t(uint8_t(bytes[at + 1])) << 16) |
		(uint32_t(uint8_t(bytes[at + 2])) << 8) | uint32_t(uint8_t(bytes[at + 3]));
}

// Checks a PNG file's signature, its chunk chain and their CRCs, and that its header says side x side RGBA.
// Empty when it is sound, else the fault.
std::string CheckPngIcon(const fs::path& path, uint32_t side)
{
	const std::string png = ReadFile(path);
	if (png.compare(0, 8, std::string("\x89PNG\r\n\x1A\n", 8)) != 0)
		return path.string() + ": no PNG signature";
	size_t at = 8;
	bool sawHeader = false, sawData = false;
	while (at + 12 <= png.size())
	{
		const uint32_t length = BigEndian32(png, at);
		if (length > png.size() - at - 12)
			return path.string() + ": a chunk runs past the end";
		const std::string type = png.substr(at + 4, 4);
		const auto* body = reinterpret_cast<const uint8_t*>(png.data() + at + 4);
		if (PngCrc32(body, length + 4) != BigEndian32(png, at + 8 + length))
			return path.string() + ": bad CRC in " + type;
		if (type == "IHDR")
		{
			sawHeader = true;
			if (BigEndian32(png, at + 8) != side || BigEndian32(png, at + 12) != side)
				return path.string() + ": not " + std::to_string(side) + " pixels square";
			if (png[at + 16] != 8 || png[at + 17] != 6)
				return path.string() + ": not 8-bit RGBA";
		}
		sawData |= type == "IDAT";
		at += 12 + length;
		if (type == "IEND")
			return (sawHeader && sawData && at == png.size()) ? "" : path.string() + ": header, data or end misplaced";
	}
	return path.string() + ": no IEND chunk";
}

// The keys of a desktop entry's [Desktop Entry] group.
std::map<std::string, std::string> DesktopEntryKeys(const fs::path& path)
{
	std::map<std::string, std::string> keys;
	std::istringstream in(ReadFile(path));
	std::string line;
	bool inGroup = false;
	while (std::getline(in, line))
	{
		if (!line.empty() && line[0] == '[')
			inGroup = line == "[Desktop Entry]";
		else if (inGroup && line.find('=') != std::string::npos)
			keys[line.substr(0, line.find('='))] = line.substr(line.find('=') + 1);
	}
	return keys;
}

bool HaveProgram(const char* name)
{
	return RunShell(std::string("command -v ") + name, fs::temp_directory_path(), {}, 10s).exitCode == 0;
}

}  // namespace

// A packager's staged install (DESTDIR with prefix /usr) holds the game, the whole content pack as the build
// generated it (without the build's stamp), a desktop entry with the keys a menu needs and the icon sizes.
TEST(Install, StagedInstallHoldsTheGameItsContentTheDesktopEntryAndTheIcon)
{
	if (!fs::exists(BuildDirectory() / "Data" / ".generated"))
		GTEST_SKIP() << "the content pack has not been generated";
	TempFolder stage;
	const std::string failure = Install("/usr", stage.Path());
	ASSERT_EQ(failure, "");

	const fs::path usr = stage.Path() / "usr";
	const fs::path game = usr / "bin" / "verdil";
	ASSERT_TRUE(fs::is_regular_file(game));
	EXPECT_NE(fs::status(game).permissions() & fs::perms::others_exec, fs::perms::none);

	const fs::path data = usr / "share" / "verdil" / "Data";
	EXPECT_TRUE(fs::is_regular_file(data / "Skeletons" / "DoodleBug.3dmf"));
	EXPECT_TRUE(fs::is_regular_file(data / "Terrain" / "Training.ter.rsrc"));
	EXPECT_TRUE(fs::is_regular_file(data / "System" / "gamecontrollerdb.txt"));
	std::vector<std::string> built = FilesUnder(BuildDirectory() / "Data");
	std::erase(built, ".generated");
	EXPECT_EQ(FilesUnder(data), built);

	const fs::path entry = usr / "share" / "applications" / "verdil.desktop";
	ASSERT_TRUE(fs::is_regular_file(entry));
	std::map<std::string, std::string> keys = DesktopEntryKeys(entry);
	EXPECT_EQ(keys["Type"], "Application");
	EXPECT_EQ(keys["Name"], "Verdil");
	EXPECT_EQ(keys["Exec"], "verdil");
	EXPECT_EQ(keys["Icon"], "verdil");
	EXPECT_EQ(keys["Terminal"], "false");
	EXPECT_EQ(keys["Categories"], "Game;ActionGame;");
	EXPECT_FALSE(keys["Comment"].empty());
	if (HaveProgram("desktop-file-validate"))
	{
		const GameResult validation = RunShell("desktop-file-validate " + Quoted(entry), stage.Path(), {}, 30s);
		EXPECT_EQ(validation.exitCode, 0) << validation.out << validation.err;
		EXPECT_EQ(validation.out + validation.err, "");   // not even a hint
	}

	for (const uint32_t side : {16u, 32u, 48u, 64u, 128u, 256u})
	{
		const std::string size = std::to_string(side) + "x" + std::to_string(side);
		const fs::path icon = usr / "share" / "icons" / "hicolor" / size / "apps" / "verdil.png";
		EXPECT_EQ(CheckPngIcon(icon, side), "") << size;
	}
	EXPECT_FALSE(fs::exists(usr / "share" / "icons" / "hicolor" / ".generated"));
}

// The installed game is started as a desktop launcher starts it: by its bare name through PATH, from a folder
// that holds no Data, after the whole prefix has been moved elsewhere. It must find its own content and play a
// short route to the end.
TEST(Install, MovedPrefixPlaysARouteStartedByNameFromAnotherFolder)
{
	const std::string why = LevelRunSkipReason("Training.ter");
	if (!why.empty())
		GTEST_SKIP() << why;
	TempFolder folder;
	ASSERT_EQ(Install(folder.Path() / "installed"), "");
	const fs::path prefix = folder.Path() / "moved";
	fs::rename(folder.Path() / "installed", prefix);

	const fs::path elsewhere = folder.Path() / "elsewhere";
	fs::create_directories(elsewhere);
	std::ofstream(elsewhere / "tiny.route") << "level 0\nwait 1\nend\n";
	const fs::path config = folder.Path() / "config";
	fs::create_directories(config / "Verdil");
	std::ofstream(config / "Verdil" / "Prefs", std::ios::binary) << WindowedPrefsFile();

	const std::string path = (prefix / "bin").string() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
	const GameResult result = RunShell("exec verdil --playroute tiny.route", elsewhere,
		{{"PATH", path}, {"XDG_CONFIG_HOME", config.string()}}, 240s);
	EXPECT_FALSE(result.timedOut);
	EXPECT_EQ(result.exitCode, 0) << result.err;
	EXPECT_NE(result.out.find("ROUTE ok"), std::string::npos) << result.out << result.err;
	EXPECT_EQ(result.err.find("Couldn't find the Data folder."), std::string::npos) << result.err;
}
