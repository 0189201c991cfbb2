// Level art: every level kind loads its art in order from the generated data folder plus fixture playfields.
#include <gtest/gtest.h>

#include "Audio/Sound.h"
#include "support/GLTestWindow.h"
#include "QD3D/FatalAlertExpect.h"
#include "QD3D/ModelGroups.h"
#include "QD3D/View.h"
#include "Skeleton/SkeletonFile.h"
#include "System/GameFlow.h"
#include "Terrain/LevelArt.h"
#include "Terrain/PlayfieldTestKit.h"

namespace {

const char* const kPlayfieldNames[] = {"Training.ter", "Lawn.ter", "Pond.ter", "Beach.ter", "Flight.ter",
	"BeeHive.ter", "QueenBee.ter", "Night.ter", "AntHill.ter", "AntKing.ter"};

class LevelArtFixture : public PlayfieldFixture
{
protected:
	void SetUp() override
	{
		PlayfieldFixture::SetUp();
		// Without a GL window the level art cannot be loaded, so the whole fixture is skipped
		// rather than failed.
		if (!GLTestWindow::Acquire())
			GTEST_SKIP() << "no GL window";
		const std::filesystem::path data = std::filesystem::path(VERDIL_BUILD_DIR) / "Data";
		// Models, Audio and Images are linked from the build's generated Data folder, so the real
		// art is loaded while each Terrain file comes from a fixture written below.
		for (const char* folder : {"Models", "Audio", "Images"})
			std::filesystem::create_directory_symlink(data / folder, scratch / folder);
		// The base fixture created Skeletons as a plain directory, and create_directory_symlink
		// throws if the path exists, so it is removed before the link to the generated skeletons
		// is made.
		std::filesystem::remove(scratch / "Skeletons");
		std::filesystem::create_directory_symlink(data / "Skeletons", scratch / "Skeletons");
		gDataFolderSpec = Mirel::ToFSSpec(scratch / "Skeletons");
		InitModelGroups();
		InitSkeletons();
		ASSERT_EQ(InitSoundChannels(), Mirel::noErr);
		QD3D_SetupDefaultWindow(&gGameView);
		gGameView->fillDirection[0] = {0.353209f, -0.309058f, 0.883022f};
		for (int level = 0; level < NUM_LEVELS; level++)
		{
			// Each level gets a flat 10 × 10 playfield with one extra item. Hive and anthill kinds
			// also get a flat ceiling at height 600, because loading with gLevelHasCeiling set
			// asserts when the ceiling layer is absent.
			PlayfieldContent c = StartedPlayfield(10, 10);
			c.items.push_back(MapItem(200, 200, 5));
			const int kind = kLevelTable[level].levelKind;
			if (kind == LEVEL_KIND_HIVE || kind == LEVEL_KIND_ANTHILL)
				c.ceiling = MakeFlatPlayfieldLayer(10, 10, 600);
			Write(c, kPlayfieldNames[level]);
		}
	}
	void TearDown() override
	{
		FreeAllSkeletonTypes(-1);
		FreeAll3DMFGroups();
		DisposeAllSoundBanks();
		if (gGameView)
			QD3D_DisposeWindowSetup(&gGameView);
		PlayfieldFixture::TearDown();
	}

	void SelectLevel(int level)
	{
		gLevelIndex = int16_t(level);
		SelectLevelFromTable(level);
		// Derived from the kind with the same condition SetUp used, so a ceiling is expected
		// exactly where one was written.
		gLevelHasCeiling = gLevelKind == LEVEL_KIND_HIVE || gLevelKind == LEVEL_KIND_ANTHILL;
	}
};

}  // namespace

TEST(LevelArtTable, PlayfieldByKindAndArea)
{
	// Arguments are (kind, area): kind 0 has Training in area 0 and Lawn in area 1, the later
	// kinds are checked in area 1 only. Kind 6 ends in a fatal alert, thrown as QuitRequest, whose
	// text goes to stdout.
	EXPECT_STREQ(LevelPlayfieldPath(0, 0), ":Terrain:Training.ter");
	EXPECT_STREQ(LevelPlayfieldPath(0, 1), ":Terrain:Lawn.ter");
	EXPECT_STREQ(LevelPlayfieldPath(1, 1), ":Terrain:Pond.ter");
	EXPECT_STREQ(LevelPlayfieldPath(2, 1), ":Terrain:Flight.ter");
	EXPECT_STREQ(LevelPlayfieldPath(4, 1), ":Terrain:Night.ter");
	EXPECT_STREQ(LevelPlayfieldPath(5, 1), ":Terrain:AntKing.ter");
	testing::internal::CaptureStdout();
	EXPECT_THROW(LevelPlayfieldPath(6, 0), QuitRequest);
	EXPECT_NE(testing::internal::GetCapturedStdout().find("LoadLevelArt: unsupported level #"), std::string::npos);
}

TEST_F(LevelArtFixture, EveryLevelLoadsItsArtAndBakesShadows)
{
	for (int level = 0; level < NUM_LEVELS; level++)
	{
		SelectLevel(level);
		LoadLevelArt();
		EXPECT_TRUE(IsPlayfieldLoaded()) << level;
		EXPECT_EQ(gCeilingTileGrid != nullptr, gLevelHasCeiling) << level;
		EXPECT_NE(gSkeletonTypes[SKELETON_TYPE_DOODLEBUG], nullptr) << level;
		EXPECT_NE(gSkeletonTypes[SKELETON_TYPE_BUDDY], nullptr) << level;
		EXPECT_EQ(gSkeletonTypes[SKELETON_TYPE_ANTKING] != nullptr, level == 9) << level;
		EXPECT_EQ(gNumObjectsInGroupList[MODEL_GROUP_LEVELEXTRA] > 0, gLevelKind == LEVEL_KIND_LAWN) << level;
		// A 10 × 10 tile map has 11 × 11 floor vertices. Any vertex colour other than 0xFFFF
		// counts as darkened, and at least one darkened vertex must come from the item added in
		// SetUp.
		int darkened = 0;
		for (int row = 0; row <= 10; row++)
			for (int col = 0; col <= 10; col++)
				darkened += gVertexColors[0][row][col] != 0xFFFF;
		EXPECT_GT(darkened, 0) << "clover shadow on level " << level;
		// Frees everything between levels. Otherwise types loaded by an earlier level would still
		// be present, and checks such as the AntKing skeleton existing only on level 9 could not
		// hold.
		FreeAllSkeletonTypes(-1);
		FreeAll3DMFGroups();
		DisposeAllSoundBanks();
		DisposePlayfieldData();
	}
}

TEST_F(LevelArtFixture, MissingPlayfieldIsFatal)
{
	// Removing Night.ter.rsrc makes opening level 7's playfield fail, which the loader asserts as
	// fRefNum != -1.
	std::filesystem::remove(scratch / "Terrain" / "Night.ter.rsrc");
	SelectLevel(7);
	EXPECT_TRUE(FatalAssertion([] { LoadLevelArt(); }, "fRefNum != -1"));
	// Frees what the aborted load had already created before the second fatal case runs.
	FreeAllSkeletonTypes(-1);
	FreeAll3DMFGroups();
	DisposeAllSoundBanks();
	// Kind 6 reaches the unsupported-level branch inside LoadLevelArt itself, the same text
	// LevelPlayfieldPath gives.
	gLevelKind = 6;
	testing::internal::CaptureStdout();
	EXPECT_THROW(LoadLevelArt(), QuitRequest);
	EXPECT_NE(testing::internal::GetCapturedStdout().find("VERDIL FATAL ALERT: LoadLevelArt: unsupported level #"),
		std::string::npos);
}
