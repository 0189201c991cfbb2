// Test kit for the level camera: a level view installed without GL, a stand-in target node in place of the
// player (until the player object exists), camera-blocker objects and held zoom keys.
#pragma once

#include "Input/Input.h"
#include "Objects/Collision.h"
#include "Objects/ObjectNodes.h"
#include "QD3D/LevelCamera.h"
#include "QD3D/View.h"
#include "System/GameFlow.h"
#include "Player/Player.h"
#include "QD3D/MeshEffects.h"
#include "QD3D/ModelGroups.h"
#include "QD3D/Renderer.h"
#include "System/DebugOverlay.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <vector>

class LevelCameraFixture : public testing::Test
{
protected:
	void SetUp() override
	{
		InitObjectList();
		ResetInputState();
		mView = ViewSetup{};
		mView.isActive = true;
		mSavedView = gCurrentViewSetup;
		gCurrentViewSetup = &mView;
		gGameView = &mView;
		gLensFlareOn = false;
		gLevelKind = LEVEL_KIND_LAWN;
		gPlayerIsBug = true;
		gCamOrbitSpeed = 0;
		gCamHeading = 0;
		gCamDistance = CAM_DEFAULT_DISTANCE;
		gFrameStep = 1.0f / 30;
	}

	void TearDown() override
	{
		DeleteAllObjNodes();
		ResetInputState();
		gPlayerNode = nullptr;
		gGameView = nullptr;
		gCurrentViewSetup = mSavedView;
		gCamOrbitSpeed = 0;
	}

	// The stand-in player: an event node with a collision box whose bottom is boxBottom below its origin.
	ObjNode* MakeTarget(Point3D where, float heading = 0, int16_t boxBottom = -40)
	{
		NewObjectParams def{};
		def.Category = EVENT_GENRE;
		def.Slot = 100;
		def.Scale = 1;
		def.Coord = where;
		def.Rot = heading;
		ObjNode* node = MakeNewObject(&def);
		node->Rotation.y = heading;
		node->BoxBottom = boxBottom;
		gPlayerNode = node;
		MoveTarget(where);
		return node;
	}

public:
	static void MoveTarget(Point3D where)
	{
		gPlayerNode->Position = where;
		gPlayerPosition = where;
	}

protected:
	// A camera blocker: one box with the given world bounds.
	static ObjNode* MakeBlocker(float top, float bottom, float left, float right, float front, float back)
	{
		NewObjectParams def{};
		def.Category = EVENT_GENRE;
		def.Slot = 200;
		def.Scale = 1;
		def.Coord = {(left + right) / 2, bottom, (front + back) / 2};
		ObjNode* node = MakeNewObject(&def);
		node->CollisionType = COLLTYPE_CAMERABLOCK;
		node->CollisionSides = SIDE_ALL;
		AllocateCollisionBoxMemory(node, 1);
		node->CollisionBoxes[0] = {left, right, front, back, top, bottom};
		return node;
	}

	void SetCamera(Point3D from, Point3D to) { QD3D_SetCameraPositionAndTarget(&mView, &from, &to); }

	// Holds the zoom keys ("2" zooms in, "1" zooms out) for the next frames, as the input poll would.
	static void HoldZoomKeys(bool zoomIn, bool zoomOut)
	{
		std::vector<uint8_t> keyboard(SDL_NUM_SCANCODES, 0);
		keyboard[SDL_SCANCODE_2] = zoomIn;
		keyboard[SDL_SCANCODE_1] = zoomOut;
		UpdateScancodeStates(keyboard.data(), (int) keyboard.size());
		UpdateActionStates(0, [](int) { return false; });
	}

	ViewSetup mView;

private:
	ViewSetup* mSavedView = nullptr;
};
