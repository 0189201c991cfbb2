// Data tool: `check DIR` loads every model, image, font, sound and song file the game loads from a data folder,
// with the game's own readers, and checks that every model type, sprite, effect and song the game refers to is
// there in a form the game accepts. Every problem is listed with its path; the exit code is 0 only when none.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "DataTool.h"
#include "QD3D/ThreeDMF.h"
#include "datagen/ScreenModelTypes.h"

#include "QD3D/TextMesh.h"

namespace DataTool {

namespace {
// A file's model count is compared against this group limit; the problem message writes 64 out
// itself, so both must change together.
constexpr int MAX_OBJECTS_IN_GROUP = 64;
// This is the per-model mesh limit; its problem message also writes the number (36) out itself.
constexpr int MAX_MESHES_PER_MODEL = 36;
// Every infobar sprite, once placed, must fall inside this rectangle, and the top-bar background
// may be no wider than kInfobarWidth.
constexpr int kInfobarWidth = 1024, kInfobarHeight = 128;
// This is the most runs of fully transparent pixels that one row of the nitro gauge may contain.
constexpr int kNitroMaxSkipsPerRow = 8;

// One Checker is passed by reference through every check step. Problems are collected rather than
// thrown, so one bad file never stops the rest. Notes go only to stderr and do not affect the exit
// code.
struct Checker {
	std::filesystem::path root;
	std::vector<std::string> problems;
	std::vector<std::string> notes;  // what this build cannot check (a reader not built in)
	// Each check counts a file once Exists succeeds, so files that then fail to load are still
	// counted.
	int filesChecked = 0;

	void Problem(const std::string& relative, const std::string& what) { problems.push_back(relative + ": " + what); }
	std::filesystem::path Path(const std::string& relative) const { return root / relative; }
	// Exists records "missing" itself, so callers just return or skip on false. Only a regular
	// file passes, so a folder with that name is reported missing.
	bool Exists(const std::string& relative)
	{
		if (std::filesystem::is_regular_file(Path(relative))) return true;
		Problem(relative, "missing");
		return false;
	}
};

// ---- models ----

// A rule on one model of a file: the meshes it must have, and a mesh that must carry UVs.
struct ModelRule {
	// This is an index into the file's list of models.
	int type;
	int minMeshes;
	// A value of 0 turns off the exact-count test; minMeshes is checked either way.
	int exactMeshes;  // 0: any
	int uvMesh;       // -1: none
	const char* why;
};

// minModels is one more than the highest type the game uses, so 27 means types 0 to 26 must exist.
struct ModelFileRule {
	const char* path;
	int minModels;
	std::vector<ModelRule> rules;
};

// The file is loaded once and checked in three passes: model counts, general checks on every model
// and mesh, then the file's specific rules.
void CheckModelFile(Checker& c, const ModelFileRule& rule)
{
	if (!c.Exists(rule.path)) return;
	c.filesChecked++;
	std::ifstream in(c.Path(rule.path), std::ios::binary);
	std::string error;
	Q3MetaFile* meta = nullptr;
	// Guarded turns exceptions and fatal alerts from the game's reader into a problem. A null
	// result with no error is reported as "no content".
	if (!Guarded([&] { meta = Load3DMFStream(in); }, error) || !meta) {
		c.Problem(rule.path, "does not load: " + (error.empty() ? std::string("no content") : error));
		return;
	}
	// The message gives minModels - 1 as the highest type. For example, 20 models against a
	// minimum of 27 reads "has 20 models, the game refers to types up to 26".
	if (meta->numModels < rule.minModels)
		c.Problem(rule.path, "has " + std::to_string(meta->numModels) + " models, the game refers to types up to " +
		                         std::to_string(rule.minModels - 1));
	if (meta->numModels > MAX_OBJECTS_IN_GROUP)
		c.Problem(rule.path, "has " + std::to_string(meta->numModels) + " models, more than a model group holds (64)");
	for (int i = 0; i < meta->numTextures; i++)
		if (!meta->textures[i].pixmap) c.Problem(rule.path, "texture " + std::to_string(i) + " has no pixels");
	// These checks apply to every model whether or not a rule names it. A mesh counts as textured
	// when textureIndex is 0 or more.
	for (int m = 0; m < meta->numModels; m++) {
		const MeshList& list = meta->models[m];
		std::string where = "model " + std::to_string(m);
		if (list.numMeshes == 0) c.Problem(rule.path, where + " has no mesh");
		if (list.numMeshes > MAX_MESHES_PER_MODEL)
			c.Problem(rule.path, where + " has " + std::to_string(list.numMeshes) + " meshes (at most 36)");
		for (int k = 0; k < list.numMeshes; k++) {
			const TriMeshData* mesh = list.meshes[k];
			std::string mw = where + " mesh " + std::to_string(k);
			if (!mesh->hasVertexNormals) c.Problem(rule.path, mw + " has no vertex normals");
			if (mesh->textureIndex >= 0 && !mesh->vertexUVs) c.Problem(rule.path, mw + " is textured but has no UVs");
			if (mesh->numTriangles == 0) c.Problem(rule.path, mw + " has no triangles");
		}
	}
	// A rule whose type is past the model count is skipped here, because the count check above has
	// already reported it.
	for (const ModelRule& r : rule.rules) {
		std::string where = "model " + std::to_string(r.type) + " (" + r.why + ")";
		if (r.type >= meta->numModels) continue;  // reported by the count above
		const MeshList& list = meta->models[r.type];
		if (r.exactMeshes && list.numMeshes != r.exactMeshes)
			c.Problem(rule.path, where + " must have exactly " + std::to_string(r.exactMeshes) + " meshes, has " +
			                         std::to_string(list.numMeshes));
		if (list.numMeshes < r.minMeshes)
			c.Problem(rule.path, where + " needs at least " + std::to_string(r.minMeshes) + " meshes, has " +
			                         std::to_string(list.numMeshes));
		// A uvMesh past the mesh count is skipped here. The tables set minMeshes to uvMesh + 1, so
		// that case is reported by the check just above.
		if (r.uvMesh >= 0 && r.uvMesh < list.numMeshes && !list.meshes[r.uvMesh]->vertexUVs)
			c.Problem(rule.path, where + " mesh " + std::to_string(r.uvMesh) + " needs UVs");
	}
	// Freeing is only reached after a successful load; the early return on a failed load frees
	// nothing.
	Free3DMFFile(meta);
}

void CheckModels(Checker& c)
{
	using namespace ScreenModelTypes;
	// The honey tube rule {20, 2, 2, 1, …} requires types 20 to 22 to have exactly two meshes
	// each, with UVs on mesh 1. The WinLose rules need the named mesh to exist and carry UVs, with
	// any mesh count from there up.
	const ModelFileRule files[] = {
	    {"Skeletons/DoodleBug.3dmf", 1, {}},
	    {"Models/Global_Models1.3dmf", 11, {}},
	    {"Models/Global_Models2.3dmf", 9, {}},
	    {"Models/Lawn_Models1.3dmf", 12, {}},
	    {"Models/Lawn_Models2.3dmf", 10, {}},
	    {"Models/Pond_Models.3dmf", 12, {}},
	    {"Models/Forest_Models.3dmf", 13, {}},
	    {"Models/BeeHive_Models.3dmf", 27,
	     {{20, 2, 2, 1, "honey tube"}, {21, 2, 2, 1, "honey tube"}, {22, 2, 2, 1, "honey tube"}}},
	    {"Models/Night_Models.3dmf", 23, {}},
	    {"Models/AntHill_Models.3dmf", 7, {}},
	    {"Models/Zefrin.3dmf", kZefrin_Count, {}},
	    {"Models/Title.3dmf", kTitle_Count, {}},
	    {"Models/MainMenu.3dmf", kMainMenu_Count, {}},
	    {"Models/BonusScreen.3dmf", kBonus_Count, {}},
	    {"Models/LevelIntro.3dmf", kIntro_Count, {}},
	    {"Models/HighScores.3dmf", kHighScores_Count, {}},
	    {"Models/WinLose.3dmf", kWinLose_Count,
	     {{kWinLose_LoseThrone, kLoseThroneLavaMesh + 1, 0, kLoseThroneLavaMesh, "lose throne, lava"},
	      {kWinLose_WinThrone, kWinThroneWaterMesh + 1, 0, kWinThroneWaterMesh, "win throne, water"}}},
	};
	// Files are checked independently: a missing file adds one problem and the loop goes on.
	for (const ModelFileRule& f : files) CheckModelFile(c, f);
}

// ---- images ----

bool IsPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

// The texture numbers are fixed values plus ranges; for example, 130 to 137 adds eight. Each
// texture must decode and have power-of-two sides.
void CheckTextures(Checker& c)
{
	std::vector<int> numbers = {128, 129, 200, 201, 202, 3000};
	for (int n = 130; n <= 137; n++) numbers.push_back(n);
	for (int n = 1000; n <= 1004; n++) numbers.push_back(n);
	for (int n = 1500; n <= 1503; n++) numbers.push_back(n);
	for (int n = 2000; n <= 2008; n++) numbers.push_back(n);
	for (int n = 3510; n <= 3519; n++) numbers.push_back(n);
	for (int n : numbers) {
		std::string rel = "Images/Textures/" + std::to_string(n) + ".tga";
		if (!c.Exists(rel)) continue;
		c.filesChecked++;
		DecodedImage img;
		std::string error;
		if (!DecodeImage(c.Path(rel), img, error)) {
			c.Problem(rel, "does not load: " + error);
			continue;
		}
		// The power-of-two test works because v & (v - 1) clears the lowest set bit: 256 & 255 is
		// 0, so it passes, while 384 & 383 is 256, so it fails.
		if (!IsPowerOfTwo(img.width) || !IsPowerOfTwo(img.height))
			c.Problem(rel, "is " + std::to_string(img.width) + " x " + std::to_string(img.height) + ", not a power of two");
		// Texture 3000 must also be exactly the size that CheckFont's bounds message names.
		if (n == 3000 && (img.width != 512 || img.height != 256)) c.Problem(rel, "the font atlas must be 512 x 256");
	}
}

// sprite is the file number minus 128. A negative x puts the sprite's right edge at -x: x = -320
// with width 40 gives a left edge of 280.
struct SpritePlace {
	int sprite, x, y;  // x < 0: right-aligned at -x
	bool topBar;
};

// Sprites are keyed by n - 128, so 157.tga is sprite 29 (the top-bar background) and 158.tga is
// sprite 30. Files that are missing or fail to decode leave gaps, and their placements are
// skipped.
void CheckInfobar(Checker& c)
{
	std::map<int, DecodedImage> sprites;
	for (int n = 128; n <= 158; n++) {
		std::string rel = "Images/Infobar/" + std::to_string(n) + ".tga";
		if (!c.Exists(rel)) continue;
		c.filesChecked++;
		DecodedImage img;
		std::string error;
		if (!DecodeImage(c.Path(rel), img, error)) {
			c.Problem(rel, "does not load: " + error);
			continue;
		}
		sprites[n - 128] = img;
	}
	// Where the HUD blits each sprite; every one must fit the HUD image, and the top-bar ones its background,
	// which is also what erases them.
	std::vector<SpritePlace> places = {{0, 11, 0, true},  {1, 53, 0, true},  {2, 95, 0, true},  {11, 396, 0, true},
	                                   {12, 396, 0, true}, {13, 476, 30, true}, {28, 307, 17, true}, {29, 0, 0, false},
	                                   {30, 0, 64, false}};
	// Sprites 3 to 6 share one place, and 7 to 10 another.
	for (int s = 3; s <= 6; s++) places.push_back({s, 141, 0, true});
	for (int s = 7; s <= 10; s++) places.push_back({s, 196, 0, true});
	// Even sprites 14 to 26 end at x = 320, and odd sprites 15 to 27 begin there.
	for (int s = 14; s <= 27; s += 2) places.push_back({s, -320, 1, true});
	for (int s = 15; s <= 27; s += 2) places.push_back({s, 320, 1, true});
	// This stays null when 157.tga is missing or does not decode, which turns off every top-bar
	// containment test below. The count check comes first, so operator[] finds an existing entry
	// instead of inserting one.
	const DecodedImage* top = sprites.count(29) ? &sprites[29] : nullptr;
	if (top && (top->width < 640 || top->height < 62 || top->width > kInfobarWidth || top->height > 64))
		c.Problem("Images/Infobar/157.tga", "the top-bar background must be at least 640 x 62 and at most 1024 x 64");
	for (const SpritePlace& p : places) {
		auto it = sprites.find(p.sprite);
		if (it == sprites.end()) continue;
		const DecodedImage& img = it->second;
		// The resulting left edge can be below zero only for a right-aligned sprite wider than its
		// anchor.
		int x = p.x < 0 ? -p.x - img.width : p.x;
		std::string rel = "Images/Infobar/" + std::to_string(128 + p.sprite) + ".tga";
		if (x < 0 || x + img.width > kInfobarWidth || p.y + img.height > kInfobarHeight)
			c.Problem(rel, "does not fit the HUD image at its place");
		if (p.topBar && top && (x + img.width > top->width || p.y + img.height > top->height))
			c.Problem(rel, "reaches outside the top-bar background, which erases it");
	}
	// The gauge is read without conversion and must be the stored type and depth that the message
	// states.
	std::string gauge = "Images/Infobar/NitroGauge.tga";
	if (c.Exists(gauge)) {
		c.filesChecked++;
		DecodedImage raw;
		std::string error;
		if (!ReadImageRaw(c.Path(gauge), raw, error)) {
			c.Problem(gauge, "does not load: " + error);
		} else if (raw.imageType != 3 || raw.bpp != 8) {
			c.Problem(gauge, "must be an 8-bit raw greyscale image");
		} else {
			// The gauge is centred on x = 320, so a width of 200 gives a left edge of 220. Its top
			// is at y = 6, as the height test assumes.
			int left = 320 - raw.width / 2;
			if (left < 0 || (top && (left + raw.width > top->width || 6 + raw.height > top->height)))
				c.Problem(gauge, "does not lie inside the top bar");
			// A run starts at each zero pixel that begins a row or follows a non-zero pixel. For
			// example, the row 0 0 5 0 7 has 2 runs. The loop stops at the first row over the
			// limit, so each gauge gets at most one such problem.
			for (int y = 0; y < raw.height; y++) {
				int runs = 0;
				bool inRun = false;
				for (int x = 0; x < raw.width; x++) {
					bool clear = raw.rgba[static_cast<size_t>(y) * raw.width + x] == 0;
					if (clear && !inRun) runs++;
					inRun = clear;
				}
				if (runs > kNitroMaxSkipsPerRow) {
					c.Problem(gauge, "row " + std::to_string(y) + " has " + std::to_string(runs) +
					                     " transparent runs (at most 8)");
					break;
				}
			}
		}
	}
}

// ---- font ----

void CheckFont(Checker& c)
{
	// The whole file is read into text because the parser takes a C string and writes into the
	// global gFontGlyphs table.
	const std::string rel = "Images/Textures/3000.sfl";
	if (!c.Exists(rel)) return;
	c.filesChecked++;
	std::ifstream in(c.Path(rel), std::ios::binary);
	std::stringstream ss;
	ss << in.rdbuf();
	std::string text = ss.str();
	std::string error;
	// Every glyph is reset before parsing, so entries left from an earlier parse cannot hide a
	// glyph this file lacks.
	if (!Guarded([&] {
		    for (FontGlyph& g : gFontGlyphs) g = FontGlyph{};
		    TextMesh_ParseSFL(text.c_str());
	    },
	             error)) {
		c.Problem(rel, "does not load: " + error);
		return;
	}
	std::vector<int> needed;
	// The required set is printable ASCII from 33 to 126 plus three codes above 127. Each needs a
	// positive width and a positive advance.
	for (int ch = 33; ch < 127; ch++) needed.push_back(ch);
	for (int ch : {0x92, 0x93, 0x94}) needed.push_back(ch);
	for (int ch : needed)
		if (gFontGlyphs[ch].w <= 0 || gFontGlyphs[ch].xAdvance <= 0)
			c.Problem(rel, "has no glyph for character code " + std::to_string(ch));
	// The space is not in the required set because it may have no width; it needs only an advance.
	if (gFontGlyphs[' '].xAdvance <= 0) c.Problem(rel, "the space has no advance");
	// Every code point is bounds-checked, whether or not the font defines it.
	for (int ch = 0; ch < MAX_CODEPOINTS; ch++) {
		const FontGlyph& g = gFontGlyphs[ch];
		if (g.x < 0 || g.y < 0 || g.x + g.w > FONT_TEXTURE_WIDTH || g.y + g.h > FONT_TEXTURE_HEIGHT)
			c.Problem(rel, "glyph " + std::to_string(ch) + " lies outside the 512 x 256 atlas");
	}
}

// ---- sounds and songs ----

struct EffectRow {
	const char* bank;
	const char* name;
	bool loops;
};

// Sounds are decoded without samples. If this build has no sound reader, a decode failure becomes
// a note instead of a problem, so it cannot change the exit code.
void CheckSound(Checker& c, const std::string& rel, bool needsLoop)
{
	if (!c.Exists(rel)) return;
	c.filesChecked++;
	DecodedSound s;
	std::string error;
	if (!DecodeSound(c.Path(rel), s, false, error)) {
		if (!SoundReaderBuiltIn())
			c.notes.push_back(rel + ": not checked, " + error);
		else
			c.Problem(rel, "does not load: " + error);
		return;
	}
	if (s.channels < 1 || s.channels > 2) c.Problem(rel, "has " + std::to_string(s.channels) + " channels");
	if (s.frames <= 0) c.Problem(rel, "holds no sound");
	// A sustain loop needs loopEnd strictly after loopStart, so equal values (for example both 0)
	// count as no loop.
	if (needsLoop && !(s.loopEnd > s.loopStart)) c.Problem(rel, "is kept playing by the game but has no sustain loop");
}

void CheckSounds(Checker& c)
{
	// Each row becomes Audio/<bank>.sounds/<name>.aiff. The same name in two banks, such as
	// DoorOpen, is two separate files checked separately.
	const EffectRow effects[] = {
	    {"Main", "Select", false},        {"Main", "Jump", false},         {"Main", "ThrowSpear", false},
	    {"Main", "HitDirt", false},       {"Main", "Pop", false},          {"Main", "GetPOW", false},
	    {"Main", "FlyBuzz", true},        {"Main", "GetHit", false},       {"Main", "Kick", false},
	    {"Main", "Pound", false},         {"Main", "SpeedBoost", false},   {"Main", "Morph", false},
	    {"Main", "Firecracker", false},   {"Main", "Shield", true},        {"Main", "Splash", false},
	    {"Main", "BuddyLaunch", false},   {"Main", "LadyBugRescue", true}, {"Main", "Checkpoint", false},
	    {"Main", "Kablam", false},        {"Pond", "BoatEngine", true},    {"Pond", "Waterbug", false},
	    {"Forest", "Footstep", false},    {"Forest", "Helicopter", true},  {"Forest", "Plasmaburst", false},
	    {"Forest", "Explosion", false},   {"Forest", "FireCrackle", true}, {"Pond", "Slurp", false},
	    {"Night", "RockSlam", false},     {"AntHill", "ValveOpen", false}, {"AntHill", "WaterLeak", true},
	    {"AntHill", "Shoot", false},      {"AntHill", "Explosion", false}, {"AntHill", "FireCrackle", true},
	    {"AntHill", "Sizzle", false},     {"AntHill", "Laugh", false},     {"AntHill", "PipeClang", false},
	    {"Lawn", "DoorOpen", false},      {"Night", "DoorOpen", false},    {"Hive", "StingerShoot", false},
	    {"Hive", "Pump", false},          {"Hive", "Plunger", false},      {"Bonus", "Bell", false},
	    {"Bonus", "Click", false},
	};
	for (const EffectRow& e : effects)
		CheckSound(c, std::string("Audio/") + e.bank + ".sounds/" + e.name + ".aiff", e.loops);
	// Songs sit directly under Audio and are never required to have a sustain loop.
	const char* songs[] = {"MenuSong", "LawnSong", "LawnSongOld", "Song_Zefrin", "HighScores", "Night", "Forest",
	                       "PondSong", "AntHillSong", "HiveLevel", "WinSong", "LoseSong", "BonusSong"};
	for (const char* s : songs) CheckSound(c, std::string("Audio/") + s + ".aiff", false);
}

// ---- system files ----

void CheckSystem(Checker& c)
{
	// Each line that is neither blank nor starting with # must have its first comma at index 32, a
	// second comma somewhere after it, and 32 hex digits before the first. A 31-digit GUID puts
	// the comma at 31 and fails.
	const std::string rel = "System/gamecontrollerdb.txt";
	if (!c.Exists(rel)) return;
	c.filesChecked++;
	std::ifstream in(c.Path(rel));
	std::string line;
	// n counts every line, including skipped ones, so reported line numbers match the file.
	int n = 0;
	while (std::getline(in, line)) {
		n++;
		// A trailing carriage return is stripped so that files with CRLF line endings pass the
		// same checks.
		if (!line.empty() && line.back() == '\r') line.pop_back();
		if (line.empty() || line[0] == '#') continue;
		// GUID (32 hex digits), name, then mappings.
		size_t comma = line.find(',');
		bool ok = comma == 32 && line.find(',', comma + 1) != std::string::npos;
		for (size_t i = 0; ok && i < 32; i++) ok = std::isxdigit(static_cast<unsigned char>(line[i])) != 0;
		if (!ok) c.Problem(rel, "line " + std::to_string(n) + " is not a controller mapping");
	}
}

// ---- playfields ----

// Every playfield of the Terrain folder, in name order, through the game's loader and the level kind's rules.
// Once the pack has a Terrain folder, each level's playfield must be there.
void CheckPlayfields(Checker& c)
{
	// Without a Terrain folder, the step adds a note and reports no missing levels at all.
	const std::filesystem::path folder = c.Path("Terrain");
	if (!std::filesystem::is_directory(folder)) {
		c.notes.push_back("no Terrain folder: playfields not checked");
		return;
	}
	std::vector<std::filesystem::path> files;
	for (const auto& entry : std::filesystem::directory_iterator(folder)) {
		const std::string name = entry.path().filename().string();
		// Only names longer than the nine-character suffix are taken, so a file named exactly
		// ".ter.rsrc" is ignored.
		if (name.size() > 9 && name.compare(name.size() - 9, 9, ".ter.rsrc") == 0) files.push_back(entry.path());
	}
	// The list is sorted because directory iteration order is unspecified; sorting keeps problem
	// output in name order.
	std::sort(files.begin(), files.end());
	// There is one slot per level index, 0 to 9. A file whose name maps to -1 is still checked,
	// with the rules that hold on every level.
	std::vector<bool> present(10, false);
	for (const std::filesystem::path& file : files) {
		c.filesChecked++;
		const int level = PlayfieldLevelIndex(file);
		if (level >= 0) present[size_t(level)] = true;
		for (const std::string& p : CheckPlayfieldFile(file, level)) c.Problem("Terrain/" + file.filename().string(), p);
		// Fence textures are checked once per playfield file, so two files for the same level
		// report the same fence problems twice.
		for (const std::string& p : CheckFenceTextures(c.root, level)) c.Problem("Terrain/" + file.filename().string(), p);
	}
	// A level whose slot was never set is reported as missing under names[level], so this order is
	// read as the level index.
	const char* const names[] = {"Training", "Lawn", "Pond", "Beach", "Flight", "BeeHive", "QueenBee", "Night", "AntHill", "AntKing"};
	for (int level = 0; level < 10; level++)
		if (!present[size_t(level)]) c.Problem(std::string("Terrain/") + names[level] + ".ter.rsrc", "missing");
}
}  // namespace

// Readers are prepared before anything else. A path that is not a folder returns 1 at once, with
// no summary. The order of the checks fixes the order of problems in the output. Notes go to
// stderr, while problems and the count go to stdout. For example, a run with one problem prints "1
// problem" and one with none prints "0 problems" and returns 0.
int Check(const std::filesystem::path& dataFolder)
{
	PrepareReaders();
	Checker c;
	c.root = dataFolder;
	if (!std::filesystem::is_directory(dataFolder)) {
		std::fprintf(stderr, "verdil-data: %s: not a folder\n", dataFolder.string().c_str());
		return 1;
	}
	CheckModels(c);
	CheckTextures(c);
	CheckInfobar(c);
	CheckFont(c);
	CheckSounds(c);
	CheckSystem(c);
	CheckPlayfields(c);
	for (const std::string& n : c.notes) std::fprintf(stderr, "note: %s\n", n.c_str());
	for (const std::string& p : c.problems) std::printf("%s\n", p.c_str());
	std::printf("%d files checked, %zu problem%s\n", c.filesChecked, c.problems.size(), c.problems.size() == 1 ? "" : "s");
	return c.problems.empty() ? 0 : 1;
}

}  // namespace DataTool
