// Tests of the data tool: the generated data folder passes `check`, summaries and decoding work, and broken
// files give a message and a non-zero exit instead of a crash.
#include <gtest/gtest.h>

#include "lib/PlayfieldWriter.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <cstring>
#include <sys/wait.h>

#include "Audio/AudioTestUtil.h"
#include "lib/AppleDoubleWriter.h"

namespace fs = std::filesystem;

namespace {
// Result of one tool run: stdout and stderr merged into out, and exitCode left at -1 when the
// process could not be started, so no test expecting 0, 1 or 2 passes by accident.
struct ToolRun {
	int exitCode = -1;
	std::string out;
};

// Runs the built verdil-data through the shell with the arguments pasted in as given, and collects
// all output until the pipe closes.
ToolRun RunTool(const std::string& args)
{
	// 2>&1 folds the tool's error messages into the captured text, which the failure tests search
	// for file paths.
	std::string cmd = std::string(VERDIL_BUILD_DIR) + "/verdil-data " + args + " 2>&1";
	ToolRun r;
	FILE* p = popen(cmd.c_str(), "r");
	if (!p) return r;
	std::array<char, 4096> buf;
	size_t n;
	while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
	int status = pclose(p);
	// A normal exit gives its own code; death by a signal maps the shell's way to 128 plus the
	// signal, e.g. a segmentation fault (signal 11) becomes 139, so a crash never looks like the
	// expected 1 or 2.
	r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
	return r;
}

// The generated data folder under the build directory; tests only read from it, and work on copies
// when they need to change files.
fs::path Data() { return fs::path(VERDIL_BUILD_DIR) / "Data"; }

// Returns a path in a per-tool scratch folder, creating the folder on every call so callers can
// write there at once; the file itself is not created.
fs::path Scratch(const std::string& name)
{
	fs::path dir = fs::path(VERDIL_BUILD_DIR) / "test-scratch" / "datatool";
	fs::create_directories(dir);
	return dir / name;
}

void WriteFile(const fs::path& p, const std::string& bytes)
{
	std::ofstream f(p, std::ios::binary);
	// Binary mode and the explicit size write every byte as given, including the NUL bytes several
	// test cases hold.
	f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A fixture data folder with the pack's fence textures, which every level loads, so that only its playfields
// are under test.
void CopyFenceTextures(const fs::path& folder)
{
	fs::create_directories(folder / "Images/Textures");
	// Nine textures, 2000 through 2008; overwrite keeps the copy from failing when a file is
	// already there.
	for (int n = 2000; n <= 2008; n++) {
		const std::string name = "Images/Textures/" + std::to_string(n) + ".tga";
		fs::copy_file(Data() / name, folder / name, fs::copy_options::overwrite_existing);
	}
}

std::string ReadFile(const fs::path& p)
{
	// Reads the whole file as raw bytes; a file that cannot be opened gives an empty string.
	std::ifstream f(p, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(f), {});
}
}  // namespace

TEST(DataTool, GeneratedDataFolderIsComplete)
{
	ToolRun r = RunTool("check " + Data().string());
	EXPECT_EQ(r.exitCode, 0) << r.out;
	// The leading space keeps a count such as 10 problems from matching.
	EXPECT_NE(r.out.find(" 0 problems"), std::string::npos) << r.out;
}

TEST(DataTool, CheckListsEveryMissingOrDamagedFileWithItsPath)
{
	fs::path copy = Scratch("DataCopy");
	// A copy left by an earlier run is removed first, because the recursive copy does not
	// overwrite existing files.
	fs::remove_all(copy);
	fs::copy(Data(), copy, fs::copy_options::recursive);
	// Two files go missing and two are replaced by bytes that do not load: plain text in place of
	// an image, and a model file holding only its four-letter tag.
	fs::remove(copy / "Models/WinLose.3dmf");
	fs::remove(copy / "Images/Infobar/140.tga");
	WriteFile(copy / "Images/Textures/128.tga", "not an image");
	WriteFile(copy / "Models/Title.3dmf", "3DMF");
	ToolRun r = RunTool("check " + copy.string());
	// Exit 1 means problems were found, apart from 2 for a bad command line further down.
	EXPECT_EQ(r.exitCode, 1);
	for (const char* path : {"Models/WinLose.3dmf: missing", "Images/Infobar/140.tga: missing",
	                         "Images/Textures/128.tga: does not load", "Models/Title.3dmf: does not load"})
		EXPECT_NE(r.out.find(path), std::string::npos) << path << "\n" << r.out;
	fs::remove_all(copy);
}

TEST(DataTool, SummariesDescribeModelsImagesAndFonts)
{
	ToolRun m = RunTool("info " + (Data() / "Models/BeeHive_Models.3dmf").string());
	ASSERT_EQ(m.exitCode, 0) << m.out;
	// rfind from position 0 only matches at the very start, so this checks that the summary begins
	// with the format and a model count of 27.
	EXPECT_EQ(m.out.rfind("{\"format\":\"3dmf\",\"models\":27,", 0), 0u) << m.out.substr(0, 200);

	ToolRun t = RunTool("info " + (Data() / "Images/Infobar/NitroGauge.tga").string());
	ASSERT_EQ(t.exitCode, 0) << t.out;
	// TGA image type 3 is uncompressed greyscale, here at 8 bits a pixel.
	EXPECT_NE(t.out.find("\"imageType\":3,\"bpp\":8"), std::string::npos) << t.out;
}

TEST(DataTool, DecodeImageWritesRgbaOfTheReportedSize)
{
	fs::path out = Scratch("font.rgba");
	ToolRun r = RunTool("decode-image " + (Data() / "Images/Textures/3000.tga").string() + " " + out.string());
	ASSERT_EQ(r.exitCode, 0) << r.out;
	EXPECT_EQ(r.out, "{\"width\":512,\"height\":256}\n");
	// Four bytes a pixel: 512 x 256 x 4 = 524288 bytes.
	EXPECT_EQ(fs::file_size(out), 512u * 256u * 4u);
	// Grey atlas: converted pixels are grey with full alpha.
	std::string px = ReadFile(out);
	bool grey = true;
	// The i + 3 bound stops at the last whole pixel; alpha is compared as unsigned char because
	// char may be signed, where 255 would read as -1.
	for (size_t i = 0; i + 3 < px.size(); i += 4)
		grey = grey && px[i] == px[i + 1] && px[i] == px[i + 2] && static_cast<unsigned char>(px[i + 3]) == 255;
	EXPECT_TRUE(grey);
}

TEST(DataTool, BadFilesGiveAMessageAndAFailingExit)
{
	struct Case {
		const char* name;
		std::string bytes;
		const char* command;
	};
	// The length is passed because the bytes hold NULs, where the char-pointer constructor would
	// stop early; it is an 18-byte header with no pixel data behind it.
	const std::string tgaHeaderOnly("\0\0\2\0\0\0\0\0\0\0\0\0\x10\0\x10\0\x20\x20", 18);
	// Each case pairs file bytes with the command run on them; text.tga and bad.aiff come twice so
	// that both the summary and the decode commands meet bad input.
	const Case cases[] = {
	    {"empty.3dmf", "", "info"},
	    {"truncated.3dmf", std::string("3DMF\0\0\0\x10\0\1\0\6\0\0\0\0", 16), "info"},
	    {"text.tga", "hello", "info"},
	    {"short.tga", tgaHeaderOnly, "info"},
	    {"bad.aiff", "FORM\0\0\0\4WAVE", "info"},
	    {"bad.rsrc", "not a side file", "info"},
	    {"bad.sfl", "x\n", "info"},
	    {"unknown.xyz", "data", "info"},
	    {"text.tga", "hello", "decode-image"},
	    {"bad.aiff", "FORM\0\0\0\4WAVE", "decode-audio"},
	};
	for (const Case& c : cases) {
		fs::path p = Scratch(c.name);
		WriteFile(p, c.bytes);
		std::string args = std::string(c.command) + " " + p.string();
		// The decode commands also take an output path; info takes only the input.
		if (std::string(c.command) != "info") args += " " + Scratch("out.bin").string();
		ToolRun r = RunTool(args);
		EXPECT_EQ(r.exitCode, 1) << c.command << " " << c.name << ": " << r.out;
		// The message must name the file the tool failed on.
		EXPECT_NE(r.out.find(p.string()), std::string::npos) << c.name << ": " << r.out;
	}
	// A folder that does not exist is a failed check, not a crash.
	ToolRun missing = RunTool("check " + Scratch("no-such-folder").string());
	EXPECT_EQ(missing.exitCode, 1);
	// An unknown command exits with 2, kept apart from the 1 of a failed file or check.
	EXPECT_EQ(RunTool("frobnicate").exitCode, 2);
}

// decode-audio gives what the game's mixer receives, which for files other programs wrote, in every format the
// game reads, is what FFmpeg decodes; `info` counts the frames a compressed file plays, not its packets.
TEST(DataTool, DecodeAudioAgreesWithFfmpegOnForeignFiles)
{
	const std::vector<fs::path> files = ForeignAiffFixtures();
	// At least 13 fixtures must be found, so an empty or missing fixture folder fails instead of
	// passing with nothing checked.
	ASSERT_GE(files.size(), 13u) << "fixtures missing";
	for (const fs::path& file : files) {
		const std::string name = file.filename().string();
		// Each fixture has its reference decode beside it, under the same name with the .s16le
		// extension.
		const std::vector<int16_t> reference = ReadS16le(fs::path(file).replace_extension(".s16le"));
		// The channel count comes from the file name alone.
		const size_t channels = name.find("stereo") != std::string::npos ? 2 : 1;
		fs::path out = Scratch("foreign.pcm");
		// Removing the old output keeps the previous fixture's samples from being compared if this
		// run writes nothing.
		fs::remove(out);
		ToolRun r = RunTool("decode-audio " + file.string() + " " + out.string());
		ASSERT_EQ(r.exitCode, 0) << name << ": " << r.out;
		// An empty string from the comparison means every sample lies within one step of the
		// reference.
		EXPECT_EQ(CompareWithin1Lsb(ReadS16le(out), reference), "") << name;
		EXPECT_NE(r.out.find("\"channels\":" + std::to_string(channels) + ","), std::string::npos) << name << ": " << r.out;
		// Frames are samples divided by channels, e.g. 88200 stereo samples make 44100 frames;
		// frames is the last field of decode-audio's JSON, hence the closing brace.
		EXPECT_NE(r.out.find("\"frames\":" + std::to_string(reference.size() / channels) + "}"), std::string::npos)
		    << name << ": " << r.out;

		ToolRun info = RunTool("info " + file.string());
		ASSERT_EQ(info.exitCode, 0) << name << ": " << info.out;
		// In the info summary more fields follow frames, hence the comma; for compressed files
		// this is the frame count, not the packet count.
		EXPECT_NE(info.out.find("\"frames\":" + std::to_string(reference.size() / channels) + ","), std::string::npos)
		    << name << ": " << info.out;
	}
}

// Looping sounds must not click at the loop point: the step from the last sample back to the first is no bigger
// than the steps the sound makes anyway.
TEST(DataTool, LoopingSoundsJoinWithoutAClick)
{
	const char* files[] = {"Audio/Main.sounds/FlyBuzz.aiff",      "Audio/Main.sounds/Shield.aiff",
	                       "Audio/Main.sounds/LadyBugRescue.aiff", "Audio/Pond.sounds/BoatEngine.aiff",
	                       "Audio/Forest.sounds/Helicopter.aiff",  "Audio/Forest.sounds/FireCrackle.aiff",
	                       "Audio/AntHill.sounds/WaterLeak.aiff",  "Audio/AntHill.sounds/FireCrackle.aiff",
	                       "Audio/MenuSong.aiff",                  "Audio/LawnSong.aiff",
	                       "Audio/Forest.aiff",                    "Audio/HiveLevel.aiff"};
	for (const char* f : files) {
		fs::path out = Scratch("loop.pcm");
		ToolRun r = RunTool("decode-audio " + (Data() / f).string() + " " + out.string());
		ASSERT_EQ(r.exitCode, 0) << f << ": " << r.out;
		std::string pcm = ReadFile(out);
		// At least 4000 bytes, i.e. 2000 samples, so the step statistics below mean something.
		ASSERT_GE(pcm.size(), 4000u) << f;
		auto sample = [&](size_t i) {
			// Little-endian 16-bit: low byte first, then the high byte shifted up, e.g. 0x34 then
			// 0x12 gives 0x1234; the cast to int16_t makes values from 0x8000 up negative.
			return static_cast<int16_t>(static_cast<uint8_t>(pcm[2 * i]) | static_cast<uint8_t>(pcm[2 * i + 1]) << 8);
		};
		size_t n = pcm.size() / 2;
		int largest = 0;
		// The subtraction is done in int, so a step from -32768 to 32767 does not overflow.
		for (size_t i = 1; i < n; i++) largest = std::max(largest, std::abs(sample(i) - sample(i - 1)));
		// The join is the step the sound makes when playback wraps from the last sample back to
		// the first.
		int join = std::abs(sample(0) - sample(n - 1));
		EXPECT_LE(join, largest) << f;
		// Without this, a silent file would pass with a join of 0 against a largest step of 0.
		EXPECT_GT(largest, 500) << f << " is (nearly) silent";
	}
}

namespace {
// Each int becomes one byte in the order written, so multi-byte fields are spelled out high byte
// first.
ByteVector Be(std::initializer_list<int> bytes) { return ByteVector(bytes.begin(), bytes.end()); }
}  // namespace

TEST(DataTool, SummarisesSkeletonAndPlayfieldForks)
{
	// A skeleton fork: version 272, one animation, two joints (root and a child), three decomposed points.
	ResourceForkBuilder skeleton;
	// Header fields are big-endian 16-bit, so 0x01, 0x10 reads as 272, then one animation and two
	// joints.
	skeleton.Add(MakeResType("Hedr"), 1000, Be({0x01, 0x10, 0, 1, 0, 2, 0, 0}));
	ByteVector root(84, 0), child(84, 0);
	// The parent field is a signed 32-bit value; the child keeps all zeros, so its parent is joint
	// 0, giving jointParents [-1,0].
	root[0] = root[1] = root[2] = root[3] = 0xFF;  // parent -1
	skeleton.Add(MakeResType("Bone"), 1000, root).Add(MakeResType("Bone"), 1001, child);
	skeleton.Add(MakeResType("RelP"), 1000, ByteVector(36, 0));
	ByteVector head(36, 0);
	// A length-prefixed name: the count byte 4, then the four letters the summary reports as Walk.
	head[0] = 4;
	std::memcpy(&head[1], "Walk", 4);
	skeleton.Add(MakeResType("AnHd"), 1000, head);
	// Key counts for the two joints, 3 and 2, add up to the 5 keyframes expected for the
	// animation.
	skeleton.Add(MakeResType("NumK"), 1000, Be({3, 2}));
	// One entry in the event table gives events: 1.
	skeleton.Add(MakeResType("Evnt"), 1000, Be({0, 30, 1, 0}));
	fs::path skel = Scratch("Test.skeleton");
	WriteResourceSideFile(skel, skeleton);
	// The resources live in the side file, so info is pointed at that path and not at the base
	// name.
	ToolRun s = RunTool("info " + SideFilePath(skel).string());
	ASSERT_EQ(s.exitCode, 0) << s.out;
	EXPECT_NE(s.out.find("\"skeleton\":{\"version\":272,\"animations\":1,\"joints\":2,\"decomposedPoints\":3,"
	                     "\"jointParents\":[-1,0],\"animationList\":[{\"index\":0,\"name\":\"Walk\",\"keyframes\":5,"
	                     "\"events\":1}]}"),
	          std::string::npos)
	    << s.out;

	// A playfield, read through the game's loader: 43 x 30 tiles, items of type 0 and 39, a spline, a fence.
	PlayfieldContent pf = MakeFlatPlayfield(43, 30);
	// The start item comes first, and its parm 4 comes back as the aim.
	pf.items = {MapItem(10, 10, MAP_ITEM_STARTCOORD, 4), MapItem(20, 20, 39)};
	PlayfieldSpline spline;
	// The first nub is at (100, 100) and the last at (100, 105), 5 apart, which is the endGap
	// reported.
	spline.nubs = {{100, 100}, {200, 100}, {200, 200}, {100, 200}, {100, 105}};
	spline.points = {{100, 100}, {200, 100}, {200, 200}};
	spline.items = {SplineItem(0.5f, 9)};
	pf.splines.push_back(spline);
	pf.fences.push_back(PlayfieldFence{2, {{0, 0}, {100, 0}, {100, 100}}, {}, {}});
	fs::path ter = Scratch("Test.ter");
	WritePlayfieldFile(ter, pf);
	ToolRun p = RunTool("info " + ter.string());
	ASSERT_EQ(p.exitCode, 0) << p.out;
	EXPECT_NE(p.out.find("\"header\":{\"widthTiles\":43,\"depthTiles\":30,\"items\":2,\"textureTiles\":1}"), std::string::npos) << p.out;
	// The expected trimmed size and supertile counts agree at five tiles a supertile: 40 / 8 = 5
	// and 30 / 6 = 5.
	EXPECT_NE(p.out.find("\"trimmed\":{\"widthTiles\":40,\"depthTiles\":30},\"supertiles\":{\"wide\":8,\"deep\":6}"), std::string::npos) << p.out;
	EXPECT_NE(p.out.find("\"itemsByType\":{\"0\":1,\"39\":1},\"startItems\":1,\"start\":{\"x\":50,\"z\":50,\"aim\":4}"), std::string::npos) << p.out;
	EXPECT_NE(p.out.find("\"splineList\":[{\"index\":0,\"nubs\":5,\"storedPoints\":3,\"bakedPoints\":593,\"items\":1,\"endGap\":5}]"), std::string::npos) << p.out;
	EXPECT_NE(p.out.find("\"fenceList\":[{\"index\":0,\"type\":2,\"nubs\":3}]"), std::string::npos) << p.out;
	EXPECT_NE(p.out.find("\"ceiling\":false"), std::string::npos) << p.out;
	// The side file holds the same playfield, so info on it must print exactly the same summary.
	EXPECT_EQ(RunTool("info " + SideFilePath(ter).string()).out, p.out);

	// A damaged playfield fails with the loader's alert as the message.
	pf.texturePixels.resize(902 * 1024);
	WritePlayfieldFile(ter, pf);
	ToolRun bad = RunTool("info " + ter.string());
	EXPECT_EQ(bad.exitCode, 1);
	EXPECT_NE(bad.out.find("rejected by the game's reader: Assertion failed! ReadDataFromPlayfieldFile:"), std::string::npos) << bad.out;
	EXPECT_NE(bad.out.find("gNumTerrainTextureTiles <= MAX_TERRAIN_TILES"), std::string::npos) << bad.out;
}

TEST(DataTool, CheckRejectsSceneryParametersOutOfRange)
{
	fs::path folder = Scratch("SceneryCheck");
	// Starting from an empty folder keeps reports from an earlier run out of the output.
	fs::remove_all(folder);
	CopyFenceTextures(folder);
	// Every level gets its start item first, so the scenery items added after it are numbered from
	// 1.
	auto level = [] {
		PlayfieldContent c = MakeFlatPlayfield(20, 20);
		c.items = {MapItem(10, 10, MAP_ITEM_STARTCOORD)};
		return c;
	};
	PlayfieldContent lawn = level();
	lawn.items.push_back(MapItem(20, 10, 5, 1));     // clover 1: fine
	lawn.items.push_back(MapItem(30, 10, 5, 2));     // clover 2
	lawn.items.push_back(MapItem(40, 10, 6, 2));     // grass 2
	lawn.items.push_back(MapItem(50, 10, 4, 2));     // rock 2: no lawn rock model
	lawn.items.push_back(MapItem(60, 10, 60, 3));    // faucet, three quarter turns: fine
	// The file name selects the level, and through it the kind whose models and parm ranges apply.
	WritePlayfieldFile(folder / "Terrain/Lawn.ter", lawn);
	PlayfieldContent pond = level();
	pond.items.push_back(MapItem(20, 10, 23, 2));    // pond grass 2: fine
	pond.items.push_back(MapItem(30, 10, 23, 3));    // pond grass 3
	pond.items.push_back(MapItem(40, 10, 24, 2));    // reed 2
	pond.items.push_back(MapItem(50, 10, 24, 1));    // reed 1: fine
	WritePlayfieldFile(folder / "Terrain/Pond.ter", pond);
	PlayfieldContent forest = level();
	forest.items.push_back(MapItem(20, 10, 41, 2));  // thorn 2: no thorn model
	forest.items.push_back(MapItem(30, 10, 13));     // global scenery: any level
	// The forest-kind items go into the Beach file, where the thorn range is enforced and global
	// scenery type 13 is accepted.
	WritePlayfieldFile(folder / "Terrain/Beach.ter", forest);
	PlayfieldContent hive = level();
	// With a ceiling layer the reader accepts the hive, so its file must produce no line at all.
	hive.ceiling = MakeFlatPlayfieldLayer(20, 20, 500);
	hive.items.push_back(MapItem(20, 10, 13));       // global scenery: any level
	WritePlayfieldFile(folder / "Terrain/BeeHive.ter", hive);

	ToolRun r = RunTool("check " + folder.string());
	// Each line gives the item's index, type, map position, the parm found and the allowed range,
	// then either the game's stop text or that no model matches.
	for (const char* line : {
			 "Terrain/Lawn.ter.rsrc: item 2 (type 5 at 30, 10): parm[0] 2 out of range for AddClover (0 to 1), the game stops with \"AddClover: illegal clover type\"",
			 "Terrain/Lawn.ter.rsrc: item 3 (type 6 at 40, 10): parm[0] 2 out of range for AddGrass (0 to 1), the game stops with \"AddGrass: illegal grass type\"",
			 "Terrain/Lawn.ter.rsrc: item 4 (type 4 at 50, 10): parm[0] 2 out of range for AddRock (0 to 1), no model of the level matches",
			 "Terrain/Pond.ter.rsrc: item 2 (type 23 at 30, 10): parm[0] 3 out of range for AddPondGrass (0 to 2), the game stops with \"AddPondGrass:parm[0] out of range!\"",
			 "Terrain/Pond.ter.rsrc: item 3 (type 24 at 40, 10): parm[0] 2 out of range for AddReed (0 to 1), the game stops with \"AddReed:parm[0] out of range!\"",
			 "Terrain/Beach.ter.rsrc: item 1 (type 41 at 20, 10): parm[0] 2 out of range for AddThorn (0 to 1), no model of the level matches"})
		EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
	// The valid items and the whole hive file must not appear in the report.
	for (const char* clean : {"item 1 (type 5", "item 5 (type 60", "item 1 (type 23", "item 4 (type 24", "item 2 (type 13",
			 "BeeHive.ter.rsrc"})
		EXPECT_EQ(r.out.find(clean), std::string::npos) << clean << "\n" << r.out;
	fs::remove_all(folder);
}

TEST(DataTool, CheckAppliesThePlayfieldRulesOfEachLevelKind)
{
	fs::path folder = Scratch("PlayfieldCheck");
	fs::remove_all(folder);
	CopyFenceTextures(folder);
	auto level = [](int width) {
		PlayfieldContent c = MakeFlatPlayfield(width, 20);
		c.items = {MapItem(10, 10, MAP_ITEM_STARTCOORD)};
		return c;
	};
	WritePlayfieldFile(folder / "Terrain/Lawn.ter", level(20));               // clean
	WritePlayfieldFile(folder / "Terrain/BeeHive.ter", level(20));            // a hive without its ceiling layer
	PlayfieldContent pond = level(20);
	pond.items.push_back(MapItem(20, 10, 17));                                // a tree in the pond
	pond.items.push_back(MapItem(30, 10, MAP_ITEM_STARTCOORD));               // a second start
	pond.items.push_back(MapItem(40, 3300, 5));                               // below the map's used depth
	WritePlayfieldFile(folder / "Terrain/Pond.ter", pond);
	PlayfieldContent night = level(20);
	// Inserted ahead of the start item at x 10, so the start item becomes item 1, the one reported
	// as out of order.
	night.items.insert(night.items.begin(), MapItem(300, 10, 4));             // out of order
	PlayfieldSpline spline;
	spline.nubs = {{100, 100}, {200, 100}, {200, 200}, {100, 200}, {100, 100}};
	spline.points = {{0, 0}, {1, 1}};
	spline.items = {SplineItem(0, 3)};                                        // boxer flies are lawn only
	night.splines.push_back(spline);
	// A single nub trips the game's nub-count check, and the type is also wrong for this kind, so
	// one fence gives two lines.
	night.fences.push_back(PlayfieldFence{0, {{0, 0}}, {}, {}});              // lawn fence type, one nub
	WritePlayfieldFile(folder / "Terrain/Night.ter", night);
	PlayfieldContent lawnWithCeiling = level(20);
	lawnWithCeiling.ceiling = MakeFlatPlayfieldLayer(20, 20, 500);
	// Training is kind 0, which has no ceiling, so the extra layer is reported.
	WritePlayfieldFile(folder / "Terrain/Training.ter", lawnWithCeiling);

	ToolRun r = RunTool("check " + folder.string());
	EXPECT_EQ(r.exitCode, 1);
	// Levels with no file written, such as AntKing, are reported as missing.
	for (const char* line : {
			 "Terrain/BeeHive.ter.rsrc: rejected by the game's reader: Assertion failed! ReadDataFromPlayfieldFile:",
			 "Terrain/Pond.ter.rsrc: item 1 (type 17 at 20, 10): not allowed on level kind 1",
			 "Terrain/Pond.ter.rsrc: 2 start items (type 0); exactly one is needed",
			 "Terrain/Pond.ter.rsrc: item 3 (type 5 at 40, 3300): beyond the map's used depth",
			 "Terrain/Night.ter.rsrc: item 1 (type 0 at 10, 10): items are not sorted by x",
			 "Terrain/Night.ter.rsrc: spline 0 item 0 (type 3): not allowed on level kind 4",
			 "Terrain/Night.ter.rsrc: fence 0 (type 0): 1 nub, the game stops with \"numNubs != 1\"",
			 "Terrain/Night.ter.rsrc: fence 0 (type 0): not allowed on level kind 4",
			 "Terrain/Training.ter.rsrc: has a ceiling layer, but level kind 0 has no ceiling",
			 "Terrain/AntKing.ter.rsrc: missing"})
		EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
	// Lawn is valid, so no line may name it.
	EXPECT_EQ(r.out.find("Terrain/Lawn.ter.rsrc"), std::string::npos) << r.out;
	fs::remove_all(folder);
}

TEST(DataTool, CheckRejectsBadSplinesAndFencesWithTheGameTexts)
{
	fs::path folder = Scratch("SplineFenceCheck");
	fs::remove_all(folder);
	auto level = [] {
		PlayfieldContent c = MakeFlatPlayfield(40, 40);
		c.items = {MapItem(10, 10, MAP_ITEM_STARTCOORD)};
		return c;
	};
	// Every loop gets the same two stored points and one item; only its nubs and item type vary.
	auto loop = [](std::vector<SplinePoint> nubs, uint16_t itemType) {
		PlayfieldSpline s;
		s.nubs = std::move(nubs);
		s.points = {{0, 0}, {1, 1}};
		s.items = {SplineItem(0, itemType)};
		return s;
	};
	// Nubs zigzag between x 100 and 120 while z climbs by half the spacing, so with spacing 700
	// each section is sqrt(20² + 350²) ≈ 350.6, over the 320 limit and reported as 350.
	auto fence = [](uint16_t type, int nubs, int spacing = 100) {
		PlayfieldFence f;
		f.type = type;
		for (int i = 0; i < nubs; i++) f.nubs.push_back({100 + (i % 2) * 20, 100 + i * spacing / 2});
		return f;
	};
	// Loader failures stop a file at once, so each has a file (a level) of its own.
	PlayfieldContent threeNubs = level();
	// With only three nubs the reader's loop patching asserts.
	threeNubs.splines.push_back(loop({{100, 100}, {300, 100}, {100, 100}}, 9));
	WritePlayfieldFile(folder / "Terrain/Lawn.ter", threeNubs);
	PlayfieldContent openLoop = level();
	// The ends here are 20 apart, (100, 100) and (100, 120); since the 19.9 case below loads, the
	// limit lies between the two.
	openLoop.splines.push_back(loop({{100, 100}, {300, 100}, {300, 300}, {100, 300}, {100, 120}}, 8));
	WritePlayfieldFile(folder / "Terrain/Pond.ter", openLoop);
	PlayfieldContent closedLoop = level();  // ends 19.9 apart: loads
	closedLoop.splines.push_back(loop({{100, 100}, {300, 100}, {300, 300}, {100, 300}, {100, 119.9f}}, 8));
	WritePlayfieldFile(folder / "Terrain/Training.ter", closedLoop);
	PlayfieldContent forest = level();
	forest.splines.push_back(loop({{100, 100}, {300, 100}, {300, 300}, {100, 300}, {100, 100}}, 55));
	forest.fences = {fence(1, 1), fence(1, 41), fence(9, 2), fence(0, 2), fence(3, 3, 700), fence(7, 3)};
	// The nubs of this three-nub fence span x 100 to 120 and z 100 to 200, so stored bounds ending
	// at 150, 110 do not match.
	forest.fences.back().bounds = std::array<int16_t, 4>{100, 100, 150, 110};  // short of the nubs' extent
	WritePlayfieldFile(folder / "Terrain/Beach.ter", forest);
	PlayfieldContent night = level();
	// Sixty-one fences, each valid alone, so only the total is reported.
	for (int i = 0; i < 61; i++) night.fences.push_back(fence(4, 2));
	WritePlayfieldFile(folder / "Terrain/Night.ter", night);
	// Only one fence texture of the lawn kind is in the pack.
	fs::create_directories(folder / "Images/Textures");
	// Only 2000.tga is present, so the other fence textures each kind loads are missing.
	fs::copy_file(Data() / "Images/Textures/2000.tga", folder / "Images/Textures/2000.tga");

	ToolRun r = RunTool("check " + folder.string());
	EXPECT_EQ(r.exitCode, 1);
	for (const char* line : {
			 "Terrain/Lawn.ter.rsrc: rejected by the game's reader: Assertion failed! PatchSplineLoop:",
			 "numNubs > numWrapNubs",
			 "Terrain/Pond.ter.rsrc: rejected by the game's reader: Assertion failed! PatchSplineLoop:",
			 "spline endpoint nubs are too far apart for seamless looping",
			 "Terrain/Beach.ter.rsrc: spline 0 item 0 (type 55): the game stops with \"type <= MAX_SPLINE_ITEM_NUM\"",
			 "Terrain/Beach.ter.rsrc: fence 0 (type 1): 1 nub, the game stops with \"numNubs != 1\"",
			 "Terrain/Beach.ter.rsrc: fence 1 (type 1): 41 nubs, the game stops with \"numNubs <= MAX_NUBS_IN_FENCE\"",
			 "Terrain/Beach.ter.rsrc: fence 2 (type 9): the game stops with \"illegal fence type\"",
			 "Terrain/Beach.ter.rsrc: fence 3 (type 0): not allowed on level kind 2, the game alerts \"DrawFences: illegal fence type for this level! (0)\" every frame",
			 "Terrain/Beach.ter.rsrc: fence 4 (type 3): section 0 is 350 map units long (at most 320)",
			 "Terrain/Beach.ter.rsrc: fence 5 (type 7): stored bounds are not the extent of its nubs",
			 "Terrain/Night.ter.rsrc: 61 fences, the game stops with \"gNumFences <= MAX_FENCES\"",
			 // Every level loads the textures of its kind's fence types, with fences or without.
			 "Terrain/Training.ter.rsrc: fence texture Images/Textures/2002.tga (type 2) is missing, the game stops with \"gFenceTypeTextures[i]\"",
			 "Terrain/Beach.ter.rsrc: fence texture Images/Textures/2007.tga (type 7) is missing",
			 "Terrain/AntHill.ter.rsrc: missing"})
		EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
	// Training loads and its spline is fine, 2000.tga is present, no single Night fence is blamed,
	// and Beach has only fences 0 to 5.
	for (const char* clean : {"Training.ter.rsrc: rejected", "Training.ter.rsrc: spline", "2000.tga (type 0)",
			 "fence 60 (type 4)", "fence 6 ("})
		EXPECT_EQ(r.out.find(clean), std::string::npos) << clean << "\n" << r.out;
	fs::remove_all(folder);
}
