// What several level-design tests share: the ten designs, each built once per test process (building one
// takes a while), and the item groups the design rules speak of.
#pragma once

#include <map>
#include <set>

#include "datagen/Levels/LevelKit.h"

namespace LevelDesigns {

inline const Levels::Level& Design(int level)
{
	static std::map<int, Levels::Level> built;
	auto it = built.find(level);
	if (it == built.end()) it = built.emplace(level, Levels::AllLevels()[size_t(level)].build()).first;
	return it->second;
}

// Items the player must be able to reach.
inline const std::set<int> kKeyItems = {Levels::kItemLadyBugCage, Levels::kItemContainer, Levels::kItemAnt,
	Levels::kItemCheckpoint, Levels::kItemLevelExit};
// Large fixed pieces a key item must keep away from: big stones, trees, honey tubes, the stump, pipes, posts.
inline const std::set<int> kBigItems = {13, 17, 45, 51, 57, 58, 61, 63};

constexpr int kSlugSpline = 8;   // the slug's spline item type

}  // namespace LevelDesigns
