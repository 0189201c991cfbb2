// Level camera: a chase camera whose target follows a point above the player's feet and whose position keeps
// gCamDistance behind the player along the current player-to-camera line, rises with that distance, orbits
// with the swivel controls, climbs over camera blockers and stays 60 units inside the terrain floor and
// ceiling. It moves the camera of the level's view (gGameView) once per frame.
//
// Invariants after every ChaseCamera: the camera is at least 60 above the floor under it (the floor clamp is
// applied last, so it wins over the ceiling clamp where the gap is narrower than 120), except while the
// forest's being-eaten animation freezes the position; gCamDistance stays within [CAM_MIN_DISTANCE,
// CAM_MAX_DISTANCE].
#pragma once

#include "QD3D/QD3DMath.h"

constexpr float CAM_DEFAULT_DISTANCE = 500.0f;
constexpr float CAM_MIN_DISTANCE = 150.0f;
constexpr float CAM_MAX_DISTANCE = 800.0f;
constexpr float CAM_ZOOM_SPEED = 200.0f;          // units per second while a zoom key is held
constexpr float CAM_TERRAIN_CLEARANCE = 60.0f;    // kept from the floor and the ceiling
constexpr int CAM_SETTLE_ITERATIONS = 100;        // chase steps that settle the camera at the start
constexpr float CAM_SETTLE_FRAME_STEP = 0.05f;

// Tuning, reset by StartLevelCamera.
extern float gCamTargetRate;     // how fast the target chases its goal (per second)
extern float gCamFollowRate;     // how fast the position chases its goal horizontally
extern float gCamHeightRate;     // how fast the position chases its goal height
extern float gCamDistance;       // goal distance from the player (the zoom)
extern float gCamHeightRatio;    // extra height per unit of distance beyond 150
extern float gCamTargetLift;     // target height above the bottom of the player's collision box

// Radians per second the camera orbits its target; written by the input update every frame.
extern float gCamOrbitSpeed;

// The goals computed by the last chase step.
extern Point3D gCamGoalPosition;
extern Point3D gCamGoalTarget;

// Heading from the player to the camera, kept between updates for camera-relative steering.
extern float gCamHeading;

// At level start and after a respawn: lens flares, tuning, the initial placement behind the player, 100
// settling steps at a frame step of 0.05 (which stays until the next frame's timing), then the camera is put
// exactly on its goals. Without a player object the camera settles behind the level's start point.
void StartLevelCamera();

// Once per level frame (and on the pause screen): the zoom keys, then ChaseCamera. Reports on the "camera"
// trace channel.
void UpdateLevelCamera();

// One chase step of gFrameStep seconds. Chases the player; without a player object it chases the level's
// start point on the floor; without a level view or terrain it does nothing.
void ChaseCamera();
