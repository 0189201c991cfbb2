// The player-file tests' fixture: every test gets its own empty preferences folder, the game's player
// state back at its defaults and no injected write failure.
#pragma once

#include "Persistence/HighScores.h"
#include "Persistence/Prefs.h"
#include "Persistence/SavedGames.h"
#include "Persistence/UserFiles.h"
#include "System/GameFlow.h"
#include "Toolbox/ToolboxLayer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

class UserFilesFixture : public ::testing::Test
{
protected:
	std::filesystem::path mConfig;       // XDG_CONFIG_HOME for the test
	std::filesystem::path mGameFolder;   // the game's folder in it (made by the first save)

	void SetUp() override
	{
		Mirel::InitToolboxLayer();
		const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
		mConfig = std::filesystem::path(VERDIL_BUILD_DIR) / "test-persistence" / test->test_suite_name() / test->name();
		std::filesystem::remove_all(mConfig);
		std::filesystem::create_directories(mConfig);
		setenv("XDG_CONFIG_HOME", mConfig.c_str(), 1);
		mGameFolder = mConfig / "Verdil";
		SetUserFileWriteFailureForTesting(-1);
		gPrefs = DefaultPrefs();
		ClearHighScores();
		gLevelIndex = 0;
		gWarpToLevel = false;
		gCurrentSaveSlot = -1;
	}

	void TearDown() override { SetUserFileWriteFailureForTesting(-1); }
};
