// Data tool: playfield files loaded through the game's loader, summarised for `info` and checked against the
// content rules of each level kind for `check`.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <set>

#include "DataTool.h"
#include "Items/Scenery.h"
#include "System/GameFlow.h"
#include "Terrain/Fences.h"
#include "Terrain/Playfield.h"
#include "Terrain/TerrainItems.h"
#include "Toolbox/AppleDouble.h"
#include "Toolbox/HostFiles.h"
#include "Toolbox/ResourceFork.h"
#include "Toolbox/StructPack.h"
#include "lib/LevelRules.h"

namespace DataTool {

namespace {

// Playfield base names by level number, the same index used for kLevelTable. A file counts as
// level i only when named exactly "<name>.ter", with or without ".rsrc".
const char* const kLevelPlayfields[NUM_LEVELS] = {"Training", "Lawn", "Pond", "Beach", "Flight",
	"BeeHive", "QueenBee", "Night", "AntHill", "AntKing"};

using LevelRules::kAllowedMapItems;
using LevelRules::kAllowedSplineItems;
using LevelRules::kAntKingLevel;
using LevelRules::kAntKingLevelOnlyItems;
using LevelRules::kSplineItemsWithObjects;
using LevelRules::MAX_SPLINE_OBJECTS;
constexpr int FENCE_TEXTURE_BASE = 2000;  // fence type t wears texture file 2000 + t

// Drops a trailing ".rsrc" only when something precedes it: "Lawn.ter.rsrc" gives "Lawn.ter",
// while a file named just ".rsrc" stays. The test is case-sensitive.
std::string BaseName(const std::filesystem::path& file)
{
	std::string name = file.filename().string();
	const std::string rsrc = ".rsrc";
	if (name.size() > rsrc.size() && name.compare(name.size() - rsrc.size(), rsrc.size(), rsrc) == 0)
		name.resize(name.size() - rsrc.size());
	return name;
}

// The data file's path (the side file without ".rsrc").
std::filesystem::path DataFilePath(const std::filesystem::path& file)
{
	// absolute gives a real parent folder even for a bare relative name such as "Lawn.ter", whose
	// own parent_path would be empty.
	return std::filesystem::absolute(file).parent_path() / BaseName(file);
}

// What the loader does not keep: the stored spline point counts and whether 1001 layers exist.
struct RawPlayfieldFacts
{
	bool hasCeilingLayer = false;
	// One entry per 32-byte Spln 1000 record, in record order.
	std::vector<int> storedSplinePoints;
	std::vector<double> splineEndGaps;  // map units between the first and last stored nub, before the loader merges them
};

// Assembles the 32 bits most significant byte first, then copies them into a float; bytes 3F 80 00
// 00 give 1.0f.
float BigEndianFloat(const uint8_t* b)
{
	const uint32_t bits = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | uint32_t(b[3]);
	float f;
	std::memcpy(&f, &bits, sizeof f);
	return f;
}

// Reads the side file "<data>.rsrc" directly, apart from the game's loader. With no side file it
// returns the defaults: no ceiling layer and no splines.
RawPlayfieldFacts ReadRawFacts(const std::filesystem::path& dataFile)
{
	RawPlayfieldFacts facts;
	std::ifstream in(std::filesystem::path(dataFile.string() + ".rsrc"), std::ios::binary);
	if (!in) return facts;
	Mirel::SeekToAppleDoubleResourceFork(in);
	Mirel::ResourceTypeMap map = Mirel::ReadResourceMap(in, 1);
	auto layr = map.find(Mirel::FourCC("Layr"));
	facts.hasCeilingLayer = layr != map.end() && layr->second.count(1001);
	auto spln = map.find(Mirel::FourCC("Spln"));
	if (spln != map.end() && spln->second.count(1000)) {
		const Mirel::ResourceEntry& e = spln->second.at(1000);
		std::vector<uint8_t> bytes(e.size);
		in.clear();
		in.seekg(e.dataPosition);
		in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
		// Each record holds its point count as a big-endian int32 at offset 8. A 100-byte resource
		// yields three records and its last 4 bytes are ignored; the loop also stops if the read
		// failed.
		for (size_t at = 0; at + 32 <= bytes.size() && in; at += 32)
			facts.storedSplinePoints.push_back(int(int32_t(uint32_t(bytes[at + 8]) << 24 | uint32_t(bytes[at + 9]) << 16 |
				uint32_t(bytes[at + 10]) << 8 | uint32_t(bytes[at + 11]))));
	}
	auto nubs = map.find(Mirel::FourCC("SpNb"));
	// Spline i's nubs are in SpNb 1000 + i, as 8-byte records of two big-endian floats. No such
	// resource, or fewer than two records, gives a gap of 0.
	for (size_t i = 0; nubs != map.end() && i < facts.storedSplinePoints.size(); i++) {
		auto entry = nubs->second.find(int16_t(1000 + int(i)));
		double gap = 0;
		if (entry != nubs->second.end() && entry->second.size >= 16) {
			std::vector<uint8_t> bytes(entry->second.size);
			in.clear();
			in.seekg(entry->second.dataPosition);
			in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
			// This is the offset of the last whole record: a 40-byte list has 5 records, so 32,
			// and a 20-byte list has 2, so 8. A first record (0, 0) and a last record (3, 4) give
			// a gap of 5.
			const size_t last = (bytes.size() / 8 - 1) * 8;
			gap = std::hypot(double(BigEndianFloat(&bytes[last])) - BigEndianFloat(&bytes[0]),
				double(BigEndianFloat(&bytes[last + 4])) - BigEndianFloat(&bytes[4]));
		}
		facts.splineEndGaps.push_back(gap);
	}
	return facts;
}

// Loads the file through LoadPlayfield as the given level (or, for another file, with a ceiling when it has
// one). Fatal alerts become the error text.
bool LoadThroughGame(const std::filesystem::path& file, int levelIndex, RawPlayfieldFacts& facts, std::string& error)
{
	PrepareReaders();
	const std::filesystem::path dataFile = DataFilePath(file);
	// Either the data file or its side file is enough to attempt a load; with neither,
	// LoadPlayfield is never called.
	if (!std::filesystem::is_regular_file(dataFile.string() + ".rsrc") && !std::filesystem::is_regular_file(dataFile)) {
		error = "cannot open the file";
		return false;
	}
	return Guarded(
		[&] {
			facts = ReadRawFacts(dataFile);
			// The ceiling flag is set before LoadPlayfield runs. A known level takes it from its
			// kind (hive and anthill kinds have one); any other file takes it from whether its
			// side file has a 1001 layer.
			if (levelIndex >= 0) {
				const int kind = kLevelTable[levelIndex].levelKind;
				gLevelHasCeiling = kind == LEVEL_KIND_HIVE || kind == LEVEL_KIND_ANTHILL;
			} else {
				gLevelHasCeiling = facts.hasCeilingLayer;
			}
			Mirel::FSSpec spec = Mirel::ToFSSpec(dataFile);
			LoadPlayfield(&spec);
		},
		error);
}

}  // namespace

// For example, "Pond.ter.rsrc" has base name "Pond.ter" and so gives 2. The match is exact and
// case-sensitive, and any other name gives -1.
int PlayfieldLevelIndex(const std::filesystem::path& file)
{
	const std::string name = BaseName(file);
	for (int i = 0; i < NUM_LEVELS; i++)
		if (name == std::string(kLevelPlayfields[i]) + ".ter") return i;
	return -1;
}

// Reports the loader's globals: header sizes as read and as trimmed, supertile counts, items by
// type, the start point, splines and fences. The data is disposed on both the failure and the
// success path, after the last global has been read.
bool SummarisePlayfieldFile(const std::filesystem::path& file, Json& j, std::string& error)
{
	RawPlayfieldFacts facts;
	const int level = PlayfieldLevelIndex(file);
	if (!LoadThroughGame(file, level, facts, error)) {
		DisposePlayfieldData();
		return false;
	}

	j.BeginObject().Field("format", "playfield");
	if (level >= 0) j.Field("level", level).Field("levelKind", int(kLevelTable[level].levelKind));
	j.Key("header").BeginObject()
		.Field("widthTiles", gMapReadTilesWide).Field("depthTiles", gMapReadTilesDeep)
		.Field("items", int(gNumMapItems)).Field("textureTiles", gNumTerrainTextureTiles).EndObject();
	j.Key("trimmed").BeginObject().Field("widthTiles", gMapTilesWide).Field("depthTiles", gMapTilesDeep).EndObject();
	j.Key("supertiles").BeginObject().Field("wide", gMapSupertilesWide).Field("deep", gMapSupertilesDeep).EndObject();
	j.Field("textureTiles", gNumTerrainTextureTiles).Field("ceiling", gCeilingTileGrid != nullptr);

	// std::map keeps the type keys ascending, so itemsByType comes out in type order.
	std::map<int, int> byType;
	int starts = 0;
	const TerrainItemEntry* items = gMapItemList ? *gMapItemList : nullptr;
	for (int i = 0; i < gNumMapItems; i++) {
		byType[items[i].type]++;
		if (items[i].type == MAP_ITEM_STARTCOORD) starts++;
	}
	j.Key("itemsByType").BeginObject();
	for (auto [type, n] : byType) j.Field(std::to_string(type), n);
	j.EndObject().Field("startItems", starts);
	// The start point is written only when at least one start item exists.
	if (starts > 0)
		j.Key("start").BeginObject().Field("x", gStartCoordX).Field("z", gStartCoordZ).Field("aim", int(gPlayerStartRot)).EndObject();

	j.Key("splineList").BeginArray();
	for (int i = 0; i < gSplineCount; i++) {
		const SplinePath& s = (*gSplineTable)[i];
		// storedPoints comes from the raw record and bakedPoints from the loader, so the two can
		// be compared; raw facts shorter than the loader's list give 0. endGap is rounded to two
		// decimals: 5.12345 gives 5.12.
		j.BeginObject().Field("index", i).Field("nubs", int(s.numNubs))
			.Field("storedPoints", i < int(facts.storedSplinePoints.size()) ? facts.storedSplinePoints[size_t(i)] : 0)
			.Field("bakedPoints", int(s.numPoints)).Field("items", int(s.numItems))
			.Field("endGap", i < int(facts.splineEndGaps.size()) ? std::round(facts.splineEndGaps[size_t(i)] * 100) / 100 : 0.0)
			.EndObject();
	}
	j.EndArray().Key("fenceList").BeginArray();
	for (int i = 0; i < gNumFences; i++)
		j.BeginObject().Field("index", i).Field("type", int(gFenceList[i].type)).Field("nubs", int(gFenceList[i].numNubs)).EndObject();
	j.EndArray().EndObject();
	DisposePlayfieldData();
	return true;
}

// A scenery item against its routine's own rules: the level kinds it accepts and the range of parm[0] (the
// routine's fatal check, or where the level's models for it end).
static void CheckSceneryItem(const SceneryItemRule& rule, const TerrainItemEntry& it, int kind, const std::string& where,
	std::vector<std::string>& problems)
{
	if (kind >= 0 && !(rule.levelKindMask & (1 << kind)))
		problems.push_back(where + ": " + rule.routine + " refuses level kind " + std::to_string(kind));
	if (rule.parm0Limit && it.parm[0] >= rule.parm0Limit) {
		std::string text = where + ": parm[0] " + std::to_string(int(it.parm[0])) + " out of range for " + rule.routine +
			" (0 to " + std::to_string(rule.parm0Limit - 1) + ")";
		text += rule.parm0Text ? std::string(", the game stops with \"") + rule.parm0Text + "\""
		                       : std::string(", no model of the level matches");
		problems.push_back(text);
	}
}

// Collects one readable line per problem, and a load failure is returned as the only problem. For
// a file not named after a level, kind is -1: every per-kind rule is skipped while the rest still
// apply.
std::vector<std::string> CheckPlayfieldFile(const std::filesystem::path& file, int level)
{
	std::vector<std::string> problems;
	RawPlayfieldFacts facts;
	std::string error;
	if (!LoadThroughGame(file, level, facts, error)) {
		DisposePlayfieldData();
		problems.push_back(error);
		return problems;
	}
	const int kind = level >= 0 ? kLevelTable[level].levelKind : -1;
	auto problem = [&](const std::string& text) { problems.push_back(text); };

	// For a known level gLevelHasCeiling follows its kind, so this flags a 1001 layer stored for a
	// kind without a ceiling.
	if (kind >= 0 && facts.hasCeilingLayer && !gLevelHasCeiling)
		problem("has a ceiling layer, but level kind " + std::to_string(kind) + " has no ceiling");

	const TerrainItemEntry* items = gMapItemList ? *gMapItemList : nullptr;
	int starts = 0;
	for (int i = 0; i < gNumMapItems; i++) {
		const TerrainItemEntry& it = items[i];
		const std::string where = "item " + std::to_string(i) + " (type " + std::to_string(it.type) + " at " +
			std::to_string(it.x) + ", " + std::to_string(it.y) + ")";
		// Each item is compared only with its predecessor.
		if (i > 0 && it.x < items[i - 1].x) problem(where + ": items are not sorted by x");
		if (int(it.y) / TILE_WORLD_SIZE >= gMapSupertilesDeep) problem(where + ": beyond the map's used depth");
		// An item gets at most one of these three type verdicts. The ant king test needs no known
		// kind, so a file not named after a level is also flagged for those items.
		if (it.type > MAX_MAP_ITEM_TYPE) problem(where + ": unknown item type");
		else if (kind >= 0 && !kAllowedMapItems[kind].count(it.type))
			problem(where + ": not allowed on level kind " + std::to_string(kind));
		else if (kAntKingLevelOnlyItems.count(it.type) && level != kAntKingLevel)
			problem(where + ": only allowed on the ant king's level");
		if (const SceneryItemRule* rule = FindSceneryItemRule(it.type))
			CheckSceneryItem(*rule, it, kind, where, problems);
		if (it.flags & ITEM_FLAGS_INUSE) problem(where + ": stored with flags bit 0 set, it never appears");
		if (it.type == MAP_ITEM_STARTCOORD) starts++;
	}
	if (starts != 1) problem(std::to_string(starts) + " start items (type 0); exactly one is needed");

	int splineObjects = 0;
	for (int i = 0; i < gSplineCount; i++) {
		const SplinePath& s = (*gSplineTable)[i];
		for (int k = 0; k < s.numItems; k++) {
			const SplineItemEntry& it = (*s.itemList)[k];
			const std::string where = "spline " + std::to_string(i) + " item " + std::to_string(k) + " (type " + std::to_string(it.type) + ")";
			if (it.type > MAX_SPLINE_ITEM_NUM) problem(where + ": the game stops with \"type <= MAX_SPLINE_ITEM_NUM\"");
			else if (kind >= 0 && !kAllowedSplineItems[kind].count(it.type))
				problem(where + ": not allowed on level kind " + std::to_string(kind));
			// Spline objects are counted over all splines together, against one limit for the
			// whole level.
			if (kSplineItemsWithObjects.count(it.type)) splineObjects++;
		}
	}
	if (splineObjects > MAX_SPLINE_OBJECTS)
		problem(std::to_string(splineObjects) + " spline objects; at most " + std::to_string(MAX_SPLINE_OBJECTS));

	if (gNumFences > MAX_FENCES)
		problem(std::to_string(gNumFences) + " fences, the game stops with \"gNumFences <= MAX_FENCES\"");
	for (int i = 0; i < gNumFences; i++) {
		const FenceRecord& f = gFenceList[i];
		const std::string where = "fence " + std::to_string(i) + " (type " + std::to_string(f.type) + ")";
		// The nub count is judged separately from the type check below, so one fence can collect
		// problems of both kinds.
		if (f.numNubs == 1) problem(where + ": 1 nub, the game stops with \"numNubs != 1\"");
		else if (f.numNubs < 1) problem(where + ": no nubs, a fence needs 2 to " + std::to_string(MAX_NUBS_IN_FENCE));
		if (f.numNubs > MAX_NUBS_IN_FENCE)
			problem(where + ": " + std::to_string(f.numNubs) + " nubs, the game stops with \"numNubs <= MAX_NUBS_IN_FENCE\"");
		if (f.type >= NUM_FENCE_TYPES) problem(where + ": the game stops with \"illegal fence type\"");
		else if (kind >= 0 && !LevelRules::FenceTypeAllowed(f.type, kind))
			problem(where + ": not allowed on level kind " + std::to_string(kind) +
				", the game alerts \"DrawFences: illegal fence type for this level! (" + std::to_string(f.type) + ")\" every frame");
		// The bounds and section checks need at least two nubs and a loaded nub list.
		if (f.numNubs < 2 || !f.nubList) continue;
		const FenceNub* nubs = *f.nubList;
		// The stored bounds must be the nubs' extent: collision skips a fence whose bounds a mover is beyond.
		float top = float(nubs[0].z), bottom = top, left = float(nubs[0].x), right = left;
		for (int k = 0; k < f.numNubs; k++) {
			top = std::min(top, float(nubs[k].z));
			bottom = std::max(bottom, float(nubs[k].z));
			left = std::min(left, float(nubs[k].x));
			right = std::max(right, float(nubs[k].x));
		}
		// The comparison is exact. Nubs at x, z (10, 5) and (40, -3) need top -3, bottom 5, left
		// 10 and right 40.
		if (f.bBox.top != top || f.bBox.bottom != bottom || f.bBox.left != left || f.bBox.right != right)
			problem(where + ": stored bounds are not the extent of its nubs, movers pass through where they fall short");
		// Each section runs between consecutive nubs; from (0, 0) to (300, 400) it is 500 map
		// units long.
		for (int k = 0; k + 1 < f.numNubs; k++) {
			const double length = std::hypot(double(nubs[k + 1].x) - nubs[k].x, double(nubs[k + 1].z) - nubs[k].z);
			if (length > LevelRules::kMaxFenceSectionMapUnits)
				problem(where + ": section " + std::to_string(k) + " is " + std::to_string(int(length)) + " map units long (at most " +
					std::to_string(LevelRules::kMaxFenceSectionMapUnits) + "), it is not drawn or solid where neither of its nubs' supertiles is built");
		}
	}
	DisposePlayfieldData();
	return problems;
}

// Checks the texture of each fence type the level's kind allows; type 3, for example, looks for
// "Images/Textures/2003.tga". A missing file and one that fails to decode are reported
// differently, and a level number out of range yields no problems.
std::vector<std::string> CheckFenceTextures(const std::filesystem::path& dataFolder, int level)
{
	std::vector<std::string> problems;
	if (level < 0 || level >= NUM_LEVELS) return problems;
	const int kind = kLevelTable[level].levelKind;
	for (int type = 0; type < NUM_FENCE_TYPES; type++) {
		if (!LevelRules::FenceTypeAllowed(type, kind)) continue;
		const std::string rel = "Images/Textures/" + std::to_string(FENCE_TEXTURE_BASE + type) + ".tga";
		const std::string stops = ", the game stops with \"gFenceTypeTextures[i]\"";
		DecodedImage image;
		std::string error;
		if (!std::filesystem::is_regular_file(dataFolder / rel))
			problems.push_back("fence texture " + rel + " (type " + std::to_string(type) + ") is missing" + stops);
		else if (!DecodeImage(dataFolder / rel, image, error))
			problems.push_back("fence texture " + rel + " (type " + std::to_string(type) + ") does not load: " + error + stops);
	}
	return problems;
}

}  // namespace DataTool
