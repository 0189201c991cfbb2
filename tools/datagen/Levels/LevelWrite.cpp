// Level kit: the ten designs in level order, and a level turned into the playfield file the game loads.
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
	return pf;
}

void WriteLevel(const std::filesystem::path& terrainFolder, const Level& level)
{
	std::vector<std::string> problems = Validate(level);
	if (!problems.empty()) throw std::invalid_argument(problems.front());
	WritePlayfieldFile(terrainFolder / (level.name + ".ter"), ToPlayfield(level));
}

}  // namespace Levels
