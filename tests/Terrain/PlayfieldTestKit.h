// Test kit for the playfield tests: a scratch data folder, fixture files written with the playfield writer and
// loaded through the game's loader.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "Terrain/Playfield.h"
#include "Toolbox/HostFiles.h"
#include "Toolbox/ScratchFolder.h"
#include "Toolbox/ToolboxLayer.h"
#include "lib/PlayfieldWriter.h"
#include "System/StartUp.h"

class PlayfieldFixture : public testing::Test
{
protected:
	void SetUp() override
	{
		Mirel::InitToolboxLayer();
		std::filesystem::create_directories(scratch / "Skeletons");
		gDataFolderSpec = Mirel::ToFSSpec(scratch / "Skeletons");
		gLevelHasCeiling = false;
	}
	void TearDown() override
	{
		DisposePlayfieldData();
		gLevelHasCeiling = false;
	}

	void Write(const PlayfieldContent& content, const std::string& name = "Test.ter")
	{
		WritePlayfieldFile(scratch / "Terrain" / name, content);
	}

	// Loads ":Terrain:<name>" through LoadPlayfield.
	void Load(const std::string& name = "Test.ter")
	{
		Mirel::FSSpec spec{};
		Mirel::FSMakeFSSpec(gDataFolderSpec.vRefNum, gDataFolderSpec.parID, (":Terrain:" + name).c_str(), &spec);
		LoadPlayfield(&spec);
	}

	void WriteAndLoad(const PlayfieldContent& content)
	{
		Write(content);
		Load();
	}

	ScratchFolder scratch;
};

// A flat map of width × depth tiles with a start item in its first supertile.
inline PlayfieldContent StartedPlayfield(int width, int depth)
{
	PlayfieldContent c = MakeFlatPlayfield(width, depth);
	c.items.push_back(MapItem(80, 80, MAP_ITEM_STARTCOORD, 2));
	return c;
}

// A closed four-nub spline loop (a square of side `side` map units, last nub back at the first).
inline PlayfieldSpline SquareSpline(float x, float z, float side)
{
	PlayfieldSpline s;
	s.nubs = {{x, z}, {x + side, z}, {x + side, z + side}, {x, z + side}, {x + 5, z + 5}};
	s.points = {{x, z}, {x + side, z}};
	s.items = {SplineItem(0.25f, 9)};
	return s;
}
