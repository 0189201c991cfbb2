// Test kit for the player: the generated data folder's player and buddy skeletons, global models and main
// sound bank, an in-memory flat playfield (with a ceiling when asked), particle groups, and helpers that
// press the game's keys for one frame.
#pragma once

#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <vector>

#include "Audio/Sound.h"
#include "Input/Input.h"
#include "Items/Particles.h"
#include "Objects/ObjectNodes.h"
#include "Persistence/Prefs.h"
#include "Player/Buddy.h"
#include "Player/Player.h"
#include "Player/PlayerMove.h"
#include "QD3D/ModelGroups.h"
#include "QD3D/View.h"
#include "Screens/Infobar.h"
#include "Skeleton/SkeletonAnim.h"
#include "Skeleton/SkeletonFile.h"
#include "System/GameFlow.h"
#include "System/StartUp.h"
#include "Terrain/SuperTileTestKit.h"
#include "Terrain/Terrain.h"
#include "Toolbox/HostFiles.h"
#include "Toolbox/ScratchFolder.h"
#include "Toolbox/ToolboxLayer.h"
#include "support/GLTestWindow.h"
#include "QD3D/MeshEffects.h"
#include "QD3D/Renderer.h"
#include "System/DebugOverlay.h"

class PlayerFixture : public testing::Test
{
protected:
	// A 20 × 20 tile map (flat at 0) unless a test makes its own before calling this.
	void SetUp() override
	{
		if (!GLTestWindow::Acquire())
			GTEST_SKIP() << "no GL window";
		Mirel::InitToolboxLayer();
		const std::filesystem::path data = std::filesystem::path(VERDIL_BUILD_DIR) / "Data";
		for (const char* folder : {"Models", "Audio", "Images", "Skeletons"})
			std::filesystem::create_directory_symlink(data / folder, mScratch / folder);
		gDataFolderSpec = Mirel::ToFSSpec(mScratch / "Skeletons");

		InitModelGroups();
		InitSkeletons();
		ASSERT_EQ(InitSoundChannels(), Mirel::noErr);
		Mirel::FSSpec spec{};
		Mirel::FSMakeFSSpec(gDataFolderSpec.vRefNum, gDataFolderSpec.parID, ":Models:Global_Models1.3dmf", &spec);
		LoadGrouped3DMF(&spec, MODEL_GROUP_SHARED1);
		LoadSoundBank(SOUND_BANK_MAIN);
		LoadASkeleton(SKELETON_TYPE_DOODLEBUG);
		LoadASkeleton(SKELETON_TYPE_BUDDY);
		InitObjectList();
		InitParticleGroups();
		ResetInputState();

		if (!mMap)
			mMap = std::make_unique<TestPlayfield>(20, 20);
		gFrameStep = 1.0f / 30;
		gFrameRate = 30;
		gPrefs.kiddieMode = 0;
		gWarpToLevel = false;
		gPlayerIsDead = false;
		gInvincibleTimer = 0;
		ResetPlayerInfo();
		gPlayerStartX = 1600;
		gPlayerStartZ = 1600;
		gPlayerStartRot = 3;
		gInfobarUpdateBits = 0;
	}

	void TearDown() override
	{
		StopInvincibilityEffects();
		DeleteAllObjNodes();
		gPlayerNode = nullptr;
		gBuddyNode = nullptr;
		gPlayerIsDead = false;
		gInvincibleTimer = 0;
		gPrefs.kiddieMode = 0;
		FreeParticleGroups();
		FreeAllSkeletonTypes(-1);
		FreeAll3DMFGroups();
		DisposeAllSoundBanks();
		ResetInputState();
		mMap.reset();
	}

	// Makes a map with a ceiling `clearance` above the flat floor (call before SetUp's map is made).
	void UseCeiling(float clearance)
	{
		mMap = std::make_unique<TestPlayfield>(20, 20, true);
		mMap->SetHeights(1, [clearance](int, int) { return clearance; });
	}

	// Holds the given scancodes for one input step (everything else up).
	static void PressKeys(std::initializer_list<int> scancodes)
	{
		std::vector<uint8_t> keyboard(SDL_NUM_SCANCODES, 0);
		for (int s : scancodes)
			keyboard[s] = 1;
		UpdateScancodeStates(keyboard.data(), (int) keyboard.size());
		UpdateActionStates(0, [](int) { return false; });
	}
	static void ReleaseKeys() { PressKeys({}); }

	// The bug made as at a level start, then the ball from it (as at the end of the curl).
	ObjNode* MakeBall()
	{
		CreatePlayerAtLevelStart();
		return InitPlayer_Ball(gPlayerNode, &gPlayerNode->Position);
	}

	static int BugAnim() { return gPlayerNode->Skeleton ? gPlayerNode->Skeleton->animNum : -1; }

	std::unique_ptr<TestPlayfield> mMap;
	ScratchFolder mScratch;
};
