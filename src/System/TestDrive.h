// Test aid for scripted runs: VERDIL_TEST_DRIVE="<vx>,<vz>[,<seconds>]" makes the level camera follow the
// level's start point instead of the player, and moves that point at a fixed speed (world units per second
// of game time), turning back every <seconds> when that is given. Inert unless the variable is set: the
// offset then stays (0, 0).
#pragma once

#include "QD3D/QD3DMath.h"

bool TestDrive_IsOn();
// At level start and after a respawn: back to no offset.
void TestDrive_Start();
// Once per level frame: advances the offset by the drive's velocity × gFrameStep.
void TestDrive_Update();
// How far the drive has moved the camera's subject from its start, in x and z.
Vector2D TestDrive_Offset();
