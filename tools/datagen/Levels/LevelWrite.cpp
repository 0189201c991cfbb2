// Level kit: the ten designs in level order, and a level turned into the playfield file the game loads.
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "LevelKit.h"
#include "LevelWrite.h"

namespace Levels {

const std::vector<LevelEntry>& AllLevels()
{
	static const std::vector<LevelEntry> kLevels = {
		{"Training", BuildTraining}, {"Lawn", BuildLawn}, {"Pond", BuildPond}, {"Beach", BuildBeach},
		{"Flight", BuildFlight}, {"BeeHive", BuildBeeHive}, {"QueenBee", BuildQueenBee}, {"Night", BuildNight},
		{"AntHill", BuildAntHill}, {"AntKing", BuildAntKing},
	};
	return kLevels;
}

namespace {
PlayfieldLayer ToLayer(const LevelLayer& l)
{
	PlayfieldLayer out;
	out.tiles = l.words;
	out.heights = l.height.v;
	out.colors = l.colors;
	return out;  // split flags are left to the loader, which recomputes them from the heights
}
}  // namespace

PlayfieldContent ToPlayfield(const Level& level)
{
	PlayfieldContent pf;
	pf.width = level.width;
	pf.depth = level.depth;
	pf.heightScale = level.heightScale;
	for (const auto& tile : level.textures.tiles) pf.texturePixels.insert(pf.texturePixels.end(), tile.begin(), tile.end());
	pf.xlat = level.textures.xlat;
	pf.floor = ToLayer(level.floor);
	if (level.hasCeiling) pf.ceiling = ToLayer(level.ceiling);
	for (const StoredItem& s : StoredItems(level)) {
		TerrainItemEntry e{};
		e.x = s.x;
		e.y = s.z;
		e.type = s.type;
		for (int i = 0; i < 4; i++) e.parm[i] = uint8_t(s.parm[size_t(i)]);
		e.flags = s.flags;
		pf.items.push_back(e);
	}
	for (const LevelSpline& s : level.splines) {
		PlayfieldSpline out;
		for (const P2& p : StoredSplineNubs(s)) out.nubs.push_back(SplinePoint{p.x, p.z});
		// The stored points are the game's own bake (the loader bakes again; this keeps the file self-consistent).
		float top = 1e9f, left = 1e9f, bottom = -1e9f, right = -1e9f;
		for (const P2& p : BakedSplinePath(s)) {
			const SplinePoint m{p.x * kMapUnitsPerTile, p.z * kMapUnitsPerTile};
			out.points.push_back(m);
			top = std::min(top, m.z);
			bottom = std::max(bottom, m.z);
			left = std::min(left, m.x);
			right = std::max(right, m.x);
		}
		if (!out.points.empty()) {
			out.bounds[0] = int16_t(std::floor(top));
			out.bounds[1] = int16_t(std::floor(left));
			out.bounds[2] = int16_t(std::ceil(bottom));
			out.bounds[3] = int16_t(std::ceil(right));
		}
		for (const SplineItemPlacement& it : s.items)
			out.items.push_back(SplineItem(it.placement, uint16_t(it.type), uint8_t(it.parm[0]), uint8_t(it.parm[1]),
				uint8_t(it.parm[2]), uint8_t(it.parm[3]), it.flags));
		pf.splines.push_back(out);
	}
	for (const LevelFence& f : level.fences) {
		PlayfieldFence out;
		out.type = uint16_t(f.type);
		for (const P2& p : f.nubs)
			out.nubs.push_back(FenceNub{int32_t(std::lround(p.x * kMapUnitsPerTile)), int32_t(std::lround(p.z * kMapUnitsPerTile))});
		pf.fences.push_back(out);  // bounds: the writer takes them from the nubs
	}
	return pf;
}

void WriteLevel(const std::filesystem::path& terrainFolder, const Level& level)
{
	std::vector<std::string> problems = Validate(level);
	if (!problems.empty()) {
		std::string all;
		for (const std::string& p : problems) all += (all.empty() ? "" : "\n") + p;
		throw std::invalid_argument(all);
	}
	WritePlayfieldFile(terrainFolder / (level.name + ".ter"), ToPlayfield(level));
}

}  // namespace Levels
