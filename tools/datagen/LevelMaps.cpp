// Content area "levels": the ten designed playfields (":Terrain:<Name>.ter"), one design module per level in
// Levels/.
#include <exception>

#include "Content.h"
#include "Levels/LevelWrite.h"

namespace Content {

void LevelMaps_Generate(Output& out)
{
	for (const Levels::LevelEntry& entry : Levels::AllLevels()) {
		try {
			Levels::WriteLevel(out.Path("Terrain"), entry.build());
			out.filesWritten++;
		} catch (const std::exception& e) {
			out.problems.push_back(std::string("Terrain/") + entry.name + ".ter: " + e.what());
		}
	}
}

}  // namespace Content
