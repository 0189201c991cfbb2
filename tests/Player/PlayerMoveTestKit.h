// Test kit for the player's movement: the real bug skeleton and the main sound bank from the generated
// content, a small flat playfield in the terrain globals, a fake keyboard fed through the real input
// state machines, and plain objects to collide with.
#pragma once

#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <vector>

#include "Audio/Sound.h"
#include "Input/Input.h"
#include "Items/Particles.h"
#include "Objects/Collision.h"
#include "Objects/ObjectNodes.h"
#include "Persistence/Prefs.h"
#include "Player/Player.h"
#include "Player/PlayerMove.h"
#include "QD3D/LevelCamera.h"
#include "QD3D/ModelGroups.h"
#include "QD3D/View.h"
#include "Skeleton/SkeletonAnim.h"
#include "Skeleton/SkeletonFile.h"
#include "System/GameFlow.h"
#include "System/StartUp.h"
#include "Terrain/SuperTileTestKit.h"
#include "Toolbox/HostFiles.h"
#include "Toolbox/ToolboxLayer.h"

class PlayerMoveTest : public testing::Test
{
protected:
	static constexpr float kDt = 1.0f / 30.0f;

	void SetUp() override
	{
		Mirel::InitToolboxLayer();
		InitSkeletons();
		gMuteSkeletonSounds = true;
		gDataFolderSpec = Mirel::ToFSSpec(std::filesystem::path(VERDIL_BUILD_DIR) / "Data" / "Skeletons");
		ASSERT_EQ(InitSoundChannels(), Mirel::noErr);
		LoadSoundBank(SOUND_BANK_MAIN);
		LoadASkeleton(SKELETON_TYPE_DOODLEBUG);
		InitObjectList();
		gNumObjectsInGroupList[0] = gNumObjectsInGroupList[2] = 16;   // ball and shadow models, no meshes
		ResetInputState();
		gParticleTexturesLoaded = true;   // the groups without their GL textures
		InitParticleGroups();

		gFrameStep = kDt;
		gFrameRate = 1.0f / kDt;
		gLevelKind = LEVEL_KIND_LAWN;
		gLevelIndex = 0;
		gCamHeading = 0;
		gPrefs.playerRelativeKeys = 0;
		gPrefs.kiddieMode = 0;
		gPlayerIsDead = false;
		gInvincibleTimer = 0;
		gPlayerInfo = {0, 3, 1.0f, 1.0f, 0};
		gPendingKnockback = false;
		gBallBoostTimer = 0;
		gLiquidCheat = false;
		ResetPlayerMoveState();
		gPlayerMoveHooks = {};
		gHeightAboveGround = 0;
	}

	void TearDown() override
	{
		DeleteAllObjNodes();
		gNumObjectsInGroupList[0] = gNumObjectsInGroupList[2] = 0;
		gPlayerNode = nullptr;
		gPlayerMoveHooks = {};
		ResetPlayerMoveState();
		ResetInputState();
		gParticleTexturesLoaded = false;
		FreeParticleGroups();
		DisposeAllSoundBanks();
		FreeAllSkeletonTypes(-1);
		gPlayerIsDead = false;
	}

	// The bug standing (feet) at `where`.
	ObjNode* MakeBug(Point3D where, int anim = BUGANIM_STAND, float rotY = 0)
	{
		ObjNode* bug = InitPlayer_Bug(nullptr, &where, rotY, anim);
		bug->Damage = 0.5f;
		SaveOldCollisionBoxes(bug);
		return bug;
	}

	// The ball, its centre 50 above `feet`.
	ObjNode* MakeBall(Point3D feet)
	{
		ObjNode* bug = MakeBug(feet, BUGANIM_CURLUP);
		ObjNode* ball = InitPlayer_Ball(bug, &feet);
		SaveOldCollisionBoxes(ball);
		return ball;
	}

	// One frame of the keyboard: the listed scancodes are down.
	void Keys(std::initializer_list<int> keysDown)
	{
		std::vector<uint8_t> keyboard(SDL_NUM_SCANCODES, 0);
		for (int key : keysDown)
			keyboard[size_t(key)] = 1;
		UpdateMouseButtonStates(0);
		UpdateScancodeStates(keyboard.data(), int(keyboard.size()));
		UpdateActionStates(0, nullptr);
	}

	// One level frame of the object list (skeleton animation, then every move routine).
	void Frame(std::initializer_list<int> keysDown = {})
	{
		Keys(keysDown);
		MoveAllObjects();
	}

	// A plain collidable object: a box of half-size (hx, hy-bottom..top, hz) around `at`.
	ObjNode* MakeBlock(Point3D at, uint32_t collisionType, uint32_t sides, float halfX, float bottom, float top,
		float halfZ)
	{
		NewObjectParams def{};
		def.Category = EVENT_GENRE;   // never drawn
		def.Coord = at;
		def.Slot = 100;
		def.Scale = 1;
		ObjNode* node = MakeNewObject(&def);
		node->CollisionType = collisionType;
		node->CollisionSides = sides;
		SetObjectBoxExtents(node, top, bottom, -halfX, halfX, halfZ, -halfZ);
		SaveOldCollisionBoxes(node);
		return node;
	}

	static float Horizontal(const Vector3D& v) { return std::sqrt(v.x * v.x + v.z * v.z); }

	TestPlayfield map{20, 20};
};
