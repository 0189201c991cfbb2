// The level kit refuses a design whose splines or fences would stop the game or cut a designed route, so a later
// edit to a level module cannot ship a bad level; and the kit's own fence placer leaves a gateway where a route
// passes.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "datagen/Levels/LevelKit.h"

namespace {

using Levels::Level;
using Levels::P2;

const Level& Training()
{
	static const Level level = Levels::BuildTraining();
	return level;
}

std::string AllProblems(const Level& level)
{
	std::string all;
	for (const std::string& p : Levels::Validate(level)) all += p + "\n";
	return all;
}

TEST(LevelKit, ValidateRejectsBadSplinesAndFences)
{
	ASSERT_EQ(AllProblems(Training()), "");
	struct Case {
		const char* what;
		std::function<void(Level&)> edit;
		const char* expected;
	};
	const Case cases[] = {
		{"3 stored nubs", [](Level& L) { L.splines.push_back({"short", {{50, 50}, {60, 50}}, {{0, 9}}}); },
			"spline 4 (short): fewer than 4 nubs, the game stops with \"numNubs > numWrapNubs\""},
		{"no item", [](Level& L) { L.splines.push_back({"empty", Levels::LoopAround({50, 30}, 4, 4, 6), {}}); },
			"spline 4 (empty): has no item"},
		{"a pond creature on the lawn",
			[](Level& L) { L.splines.push_back({"mosquito", Levels::LoopAround({50, 30}, 4, 4, 6), {{0, 31}}}); },
			"spline 4 (mosquito): item type 31 is not allowed on level kind 0"},
		{"a loop off the map", [](Level& L) { L.splines.push_back({"edge", Levels::LoopAround({3, 60}, 6, 4, 6), {{0, 9}}}); },
			"spline 4 (edge): its loop leaves the map"},
		{"a night fence on the lawn", [](Level& L) { L.fences.push_back({4, {{20, 20}, {22, 20}}, "night"}); },
			"fence 7 (type 4, night): type not allowed on this level kind"},
		{"one nub", [](Level& L) { L.fences.push_back({0, {{20, 20}}, "post"}); }, "fence 7 (type 0, post): 1 nub, a fence needs 2 to 40"},
		{"41 nubs",
			[](Level& L) {
				Levels::LevelFence f{0, {}, "long"};
				for (int i = 0; i < 41; i++) f.nubs.push_back({20 + (i % 2) * 0.5f, 20 + i * 0.5f});
				L.fences.push_back(f);
			},
			"fence 7 (type 0, long): 41 nubs, a fence needs 2 to 40"},
		{"a long section", [](Level& L) { L.fences.push_back({0, {{16, 20}, {16, 32}}, "span"}); },
			"fence 7 (type 0, span): section 0 is longer than 10 tiles"},
		{"across the main route", [](Level& L) { L.fences.push_back({0, {{36, 80}, {44, 80}}, "gate"}); },
			"fence 7 (type 0, gate): section 0 at (36.0, 80.0) blocks a route, patrol or key item"},
		{"61 fences",
			[](Level& L) {
				while (L.fences.size() < 61) L.fences.push_back({0, {{16, 20}, {16, 22}}, "stub"});
			},
			"61 fences, the game stops with \"gNumFences <= MAX_FENCES\""},
	};
	// The cases name the added fence as "fence 7"; it is numbered after the level's own fences.
	const std::string addedFence = "fence " + std::to_string(Training().fences.size()) + " ";
	for (const Case& c : cases) {
		Level level = Training();
		c.edit(level);
		std::string expected = c.expected;
		if (expected.rfind("fence 7 ", 0) == 0) expected.replace(0, 8, addedFence);
		EXPECT_NE(AllProblems(level).find("Training: " + expected), std::string::npos)
			<< c.what << "\n" << AllProblems(level);
	}
}

TEST(LevelKit, FencesBreakWhereARouteOrPatrolPasses)
{
	Level level = Training();
	level.fences.clear();
	// A straight line across the lawn that the main route crosses between (36, 84) and (40, 76).
	Levels::AddFences(level, 0, {{14, 80}, {34, 80}, {60, 80}, {100, 80}}, "test line");
	ASSERT_GE(level.fences.size(), 2u) << "the line is broken where the route crosses";
	for (const Levels::LevelFence& f : level.fences) {
		ASSERT_GE(f.nubs.size(), 2u);
		for (size_t k = 0; k + 1 < f.nubs.size(); k++) {
			EXPECT_LE(std::hypot(f.nubs[k + 1].x - f.nubs[k].x, f.nubs[k + 1].z - f.nubs[k].z), Levels::kFenceStepTiles + 0.01f);
			EXPECT_GE(Levels::SegmentDistance(f.nubs[k], f.nubs[k + 1], {36, 84}, {40, 76}), Levels::kFenceRouteClearance);
		}
	}
	EXPECT_EQ(AllProblems(level), "");
}

}  // namespace
