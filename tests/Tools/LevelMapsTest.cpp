// The ten generated level maps, read back from the content pack with the game's own playfield loader and held
// against their designs: one start item where the design puts it with its first window inside the map, whole
// supertile sizes, heights scaled back from a header scale other than 160, a translation table that really
// permutes, all sixteen tile transforms, varied vertex colours, room under the roof along every route of the cave
// levels, the pond's deep water, and patrol loops and fences that load as designed without blocking a route.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>

#include "System/GameFlow.h"
#include "System/StartUp.h"
#include "Terrain/Playfield.h"
#include "Terrain/SuperTiles.h"
#include "Terrain/Terrain.h"
#include "Toolbox/HostFiles.h"
#include "Toolbox/ToolboxLayer.h"
#include "datagen/Levels/LevelKit.h"
#include "lib/LevelRules.h"

namespace {

class LevelMap : public testing::TestWithParam<int>
{
protected:
	void SetUp() override
	{
		Mirel::InitToolboxLayer();
		gDataFolderSpec = Mirel::ToFSSpec(std::filesystem::path(VERDIL_BUILD_DIR) / "Data" / "Skeletons");
		const Levels::LevelEntry& entry = Levels::AllLevels()[size_t(GetParam())];
		design = entry.build();
		gLevelHasCeiling = design.kind == Levels::kKindHive || design.kind == Levels::kKindAntHill;
		Mirel::FSSpec spec{};
		Mirel::FSMakeFSSpec(gDataFolderSpec.vRefNum, gDataFolderSpec.parID, (":Terrain:" + design.name + ".ter").c_str(), &spec);
		LoadPlayfield(&spec);
	}
	void TearDown() override
	{
		DisposePlayfieldData();
		gLevelHasCeiling = false;
	}

	float Floor(int row, int col) const { return gVertexHeights[row][col][0]; }
	float Ceiling(int row, int col) const { return gVertexHeights[row][col][1]; }

	Levels::Level design;
};

TEST_P(LevelMap, LoadsWithItsDesignedSizeAndOneStartItemFacingAlongTheRoute)
{
	EXPECT_EQ(gMapTilesWide, design.width);
	EXPECT_EQ(gMapTilesDeep, design.depth);
	EXPECT_EQ(design.width % 5, 0);
	EXPECT_EQ(design.depth % 5, 0);
	EXPECT_GE(gMapSupertilesWide, 20);
	EXPECT_GE(gMapSupertilesDeep, 20);
	EXPECT_LE(gMapSupertilesWide, 80);
	EXPECT_LE(gMapSupertilesDeep, 80);
	EXPECT_LE(gNumTerrainTextureTiles, 901);

	int starts = 0;
	for (int i = 0; i < gNumMapItems; i++) {
		const TerrainItemEntry& item = (*gMapItemList)[i];
		if (i > 0) {
			EXPECT_LE((*gMapItemList)[i - 1].x, item.x) << "items not sorted by x at " << i;
		}
		EXPECT_LT(item.x / 160, gMapSupertilesWide);
		EXPECT_LE(item.type, 63);
		if (item.type == MAP_ITEM_STARTCOORD) starts++;
	}
	EXPECT_EQ(starts, 1);
	const Levels::Route* main = design.FindRoute("main");
	ASSERT_NE(main, nullptr);
	EXPECT_NEAR(gStartCoordX, main->points.front().at.x * 160, 5);
	EXPECT_NEAR(gStartCoordZ, main->points.front().at.z * 160, 5);
	EXPECT_EQ(gPlayerStartRot % 2, 0) << "the start faces a whole quarter turn, as a respawn does";

	// The game's first window round the start, for this level kind's radius, lies wholly in the map.
	const int radius = ComputeLevelViewSettings(design.kind, false, false).superTileRadius;
	const int savedRadius = gSuperTileRadius;
	gSuperTileRadius = radius;
	const int row = SupertileWindowRowFor(float(gStartCoordZ)), col = SupertileWindowColFor(float(gStartCoordX));
	gSuperTileRadius = savedRadius;
	EXPECT_GE(row, 0);
	EXPECT_GE(col, 0);
	EXPECT_LE(row + 2 * radius, gMapSupertilesDeep) << "the start's window runs off the map's far edge";
	EXPECT_LE(col + 2 * radius, gMapSupertilesWide) << "the start's window runs off the map's far edge";
	EXPECT_EQ(radius, Levels::WindowRadius(design.kind)) << "the generator checks starts with another radius";
}

TEST_P(LevelMap, HeightsComeBackFromAScaleOtherThan160AndTilesThroughARealPermutation)
{
	EXPECT_NE(design.heightScale, 160.0f);
	float worst = 0;
	for (int r = 0; r <= design.depth; r += 7)
		for (int c = 0; c <= design.width; c += 7) {
			worst = std::max(worst, std::fabs(Floor(r, c) - design.floor.height.At(r, c)));
			if (design.hasCeiling) worst = std::max(worst, std::fabs(Ceiling(r, c) - design.ceiling.height.At(r, c)));
		}
	EXPECT_LT(worst, 0.05f) << "heights are not scaled back to world units";

	// Stored map tile numbers differ from the texture tiles the loader looked up for them.
	int translated = 0;
	std::set<int> codes;
	for (int r = 0; r < design.depth; r++)
		for (int c = 0; c < design.width; c++) {
			uint16_t stored = design.floor.words[size_t(r * design.width + c)];
			uint16_t loaded = gFloorTileGrid[r][c];
			EXPECT_EQ(loaded >> 12, stored >> 12);
			ASSERT_EQ(loaded & 0x0FFF, design.textures.xlat[stored & 0x0FFF]);
			if ((loaded & 0x0FFF) != (stored & 0x0FFF)) translated++;
			codes.insert(loaded >> 12);
		}
	EXPECT_EQ(translated, design.depth * design.width) << "the translation table has fixed points";
	EXPECT_EQ(codes.size(), 16u) << "not every tile transform is used";
}

TEST_P(LevelMap, VertexColoursVary)
{
	std::set<uint16_t> colours;
	for (int r = 0; r <= design.depth; r++)
		for (int c = 0; c <= design.width; c++) colours.insert(gVertexColors[0][r][c]);
	EXPECT_GT(colours.size(), 100u);
	if (design.hasCeiling) {
		std::set<uint16_t> roof;
		for (int r = 0; r <= design.depth; r++)
			for (int c = 0; c <= design.width; c++) roof.insert(gVertexColors[1][r][c]);
		EXPECT_GT(roof.size(), 50u);
	}
}

// Under a roof, every route has room for the bug and the camera: over each tile that a leg of the route crosses,
// the lowest roof corner stands at least 400 above the highest floor corner.
TEST_P(LevelMap, CeilingLeavesRoomAlongEveryRoute)
{
	if (!design.hasCeiling) GTEST_SKIP() << "no ceiling on this level";
	for (const Levels::Route& route : design.routes)
		for (size_t i = 0; i + 1 < route.points.size(); i++) {
			Levels::P2 a = route.points[i].at, b = route.points[i + 1].at;
			int steps = std::max(1, int(std::hypot(b.x - a.x, b.z - a.z) * 4));
			for (int s = 0; s <= steps; s++) {
				float t = float(s) / steps;
				int col = int(a.x + (b.x - a.x) * t), row = int(a.z + (b.z - a.z) * t);
				float roof = std::min({Ceiling(row, col), Ceiling(row, col + 1), Ceiling(row + 1, col), Ceiling(row + 1, col + 1)});
				float floor = std::max({Floor(row, col), Floor(row, col + 1), Floor(row + 1, col), Floor(row + 1, col + 1)});
				ASSERT_GE(roof - floor, 400) << route.name << " leg " << i << " at tile (" << row << ", " << col << ")";
			}
		}
}

// Patrol loops and fences come back from the file as designed: the loop's baked point count is one more than
// the sum over its spans of trunc(approximate length x 1.5), fence types belong to the level kind, and no blocking
// fence section crosses a leg of any route.
TEST_P(LevelMap, PatrolsAndFencesLoadAsDesignedAndLeaveTheRoutesOpen)
{
	EXPECT_TRUE(Levels::Validate(design).empty());
	ASSERT_GE(design.splines.size(), 1u);
	ASSERT_EQ(gSplineCount, int(design.splines.size()));
	for (int i = 0; i < gSplineCount; i++) {
		const SplinePath& loaded = (*gSplineTable)[i];
		const std::vector<Levels::P2> nubs = Levels::StoredSplineNubs(design.splines[size_t(i)]);
		ASSERT_EQ(loaded.numNubs, int(nubs.size()));
		int expected = 1;
		for (size_t k = 0; k + 1 < nubs.size(); k++) {
			float dx = std::fabs(nubs[k + 1].x - nubs[k].x), dz = std::fabs(nubs[k + 1].z - nubs[k].z);
			expected += int((dx > dz ? dx + dz * 0.375f : dz + dx * 0.375f) * 1.5f);
		}
		EXPECT_EQ(loaded.numPoints, expected) << "spline " << i;
		for (int k = 0; k < loaded.numItems; k++)
			EXPECT_TRUE(LevelRules::kAllowedSplineItems[design.kind].count((*loaded.itemList)[k].type)) << "spline " << i;
	}
	ASSERT_GE(design.fences.size(), 1u);
	ASSERT_EQ(gNumFences, int(design.fences.size()));
	ASSERT_LE(gNumFences, MAX_FENCES);
	auto crosses = [](float ax, float az, float bx, float bz, float cx, float cz, float dx, float dz) {
		auto side = [](float px, float pz, float qx, float qz, float rx, float rz) { return (qx - px) * (rz - pz) - (qz - pz) * (rx - px); };
		float d1 = side(cx, cz, dx, dz, ax, az), d2 = side(cx, cz, dx, dz, bx, bz);
		float d3 = side(ax, az, bx, bz, cx, cz), d4 = side(ax, az, bx, bz, dx, dz);
		return d1 * d2 <= 0 && d3 * d4 <= 0;
	};
	for (int i = 0; i < gNumFences; i++) {
		const FenceRecord& f = gFenceList[i];
		EXPECT_TRUE(LevelRules::FenceTypeAllowed(f.type, design.kind)) << "fence " << i;
		ASSERT_GE(f.numNubs, 2);
		ASSERT_LE(f.numNubs, MAX_NUBS_IN_FENCE);
		if (!Levels::FenceBlocks(f.type)) continue;
		const FenceNub* n = *f.nubList;
		for (const Levels::Route& route : design.routes)
			for (size_t r = 0; r + 1 < route.points.size(); r++) {
				const float m = Levels::kMapUnitsPerTile;
				Levels::P2 a = route.points[r].at, b = route.points[r + 1].at;
				for (int k = 0; k + 1 < f.numNubs; k++)
					ASSERT_FALSE(crosses(float(n[k].x), float(n[k].z), float(n[k + 1].x), float(n[k + 1].z), a.x * m, a.z * m, b.x * m, b.z * m))
						<< "fence " << i << " section " << k << " crosses route " << route.name << " leg " << r;
			}
	}
}

INSTANTIATE_TEST_SUITE_P(All, LevelMap, testing::Range(0, 10), [](const testing::TestParamInfo<int>& info) {
	return std::string(Levels::AllLevels()[size_t(info.param)].name);
});

// The pond's middle is deep enough for fish (floor below -350 over a wide area) and ringed by shallows.
TEST(PondMap, HasDeepWaterAndShallows)
{
	Levels::Level pond = Levels::BuildPond();
	int deep = 0, shallow = 0;
	for (float h : pond.floor.height.v) {
		if (h < -350) deep++;
		else if (h < 0) shallow++;
	}
	EXPECT_GT(deep, 900) << "deep water: at least a 30 x 30 vertex area";
	EXPECT_GT(shallow, 900);
	const Levels::Route* water = pond.FindRoute("water");
	ASSERT_NE(water, nullptr);
	EXPECT_LT(pond.floor.height.Sample(water->points[1].at.x, water->points[1].at.z), -350);
}

}  // namespace
