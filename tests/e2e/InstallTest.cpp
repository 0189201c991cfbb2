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

// The image bytes of a zlib stream made of stored deflate blocks (the form the icon writer uses), checked
// against its Adler-32; empty with `fault` set when the stream is not of that form or is damaged.
std::string InflateStored(const std::string& z, std::string& fault)
{
	std::string raw;
	if (z.size() < 6 || (uint8_t(z[0]) & 0x0F) != 8 || ((uint8_t(z[0]) << 8) | uint8_t(z[1])) % 31 != 0)
		return fault = "no zlib header", "";
	size_t at = 2;
	for (bool last = false; !last;)
	{
		if (at + 5 > z.size())
			return fault = "deflate data runs past the end", "";
		const uint8_t header = uint8_t(z[at]);
		last = header & 1;
		if (header >> 1 != 0)
			return fault = "a deflate block that is not stored", "";
		const size_t length = uint8_t(z[at + 1]) | (uint8_t(z[at + 2]) << 8);
		const size_t check = uint8_t(z[at + 3]) | (uint8_t(z[at + 4]) << 8);
		if ((length ^ 0xFFFF) != check || at + 5 + length > z.size())
			return fault = "a damaged stored block", "";
		raw.append(z, at + 5, length);
		at += 5 + length;
	}
	uint32_t a = 1, b = 0;
	for (const char byte : raw)
		a = (a + uint8_t(byte)) % 65521, b = (b + a) % 65521;
	if (at + 4 != z.size() || BigEndian32(z, at) != ((b << 16) | a))
		return fault = "bad Adler-32", "";
	return raw;
}

// Checks a PNG icon: signature, chunk chain and CRCs, a side x side 8-bit RGBA header, image data of that
// size, and a round picture: transparent corners, an opaque middle. Empty when it is sound, else the fault.
std::string CheckPngIcon(const fs::path& path, uint32_t side)
{
	const std::string png = ReadFile(path);
	const std::string name = path.string() + ": ";
	if (png.compare(0, 8, std::string("\x89PNG\r\n\x1A\n", 8)) != 0)
		return name + "no PNG signature";
	// The end chunk's CRC is the same in every PNG: it anchors the CRC routine the other checks use.
	if (png.size() < 20 || png.substr(png.size() - 12) != std::string("\0\0\0\0IEND\xAE\x42\x60\x82", 12))
		return name + "no standard IEND chunk at the end";
	size_t at = 8;
	bool sawHeader = false;
	std::string data;
	while (at + 12 <= png.size())
	{
		const uint32_t length = BigEndian32(png, at);
		if (length > png.size() - at - 12)
			return name + "a chunk runs past the end";
		const std::string type = png.substr(at + 4, 4);
		if (PngCrc32(reinterpret_cast<const uint8_t*>(png.data() + at + 4), length + 4) != BigEndian32(png, at + 8 + length))
			return name + "bad CRC in " + type;
		if (type == "IHDR")
		{
			sawHeader = true;
			if (BigEndian32(png, at + 8) != side || BigEndian32(png, at + 12) != side)
				return name + "not " + std::to_string(side) + " pixels square";
			if (png[at + 16] != 8 || png[at + 17] != 6 || png[at + 20] != 0)
				return name + "not 8-bit RGBA without interlacing";
		}
		else if (type == "IDAT")
			data.append(png, at + 8, length);
		at += 12 + length;
	}
	if (!sawHeader || at != png.size())
		return name + "no header, or bytes after the end";
	std::string fault;
	const std::string raw = InflateStored(data, fault);
	if (!fault.empty())
		return name + fault;
	const size_t row = size_t(side) * 4 + 1;
	if (raw.size() != row * side)
		return name + "image data of the wrong size";
	const auto alpha = [&](uint32_t x, uint32_t y) { return uint8_t(raw[y * row + 1 + x * 4 + 3]); };
	for (uint32_t y = 0; y < side; y++)
		if (raw[y * row] != 0)
			return name + "a row filter this check does not undo";
	if (alpha(0, 0) != 0 || alpha(side - 1, 0) != 0 || alpha(0, side - 1) != 0 || alpha(side - 1, side - 1) != 0)
		return name + "corners not transparent";
	if (alpha(side / 2, side / 2) != 255)
		return name + "middle not opaque";
	return "";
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
