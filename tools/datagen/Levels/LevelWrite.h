// Level kit: a designed level as the playfield content the shared writer stores.
#pragma once

#include <filesystem>

#include "LevelKit.h"
#include "lib/PlayfieldWriter.h"

namespace Levels {

// Texture tiles, translation table, layers (world heights; the writer applies the height scale) and the items
// sorted as the game requires.
PlayfieldContent ToPlayfield(const Level& level);
// Checks the level (Validate) and writes "<folder>/<name>.ter" with its side file. Throws on a bad level or a
// write failure.
void WriteLevel(const std::filesystem::path& terrainFolder, const Level& level);

}  // namespace Levels
