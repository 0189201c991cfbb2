// Shared by the player's own files: the few places where the forms and the respawn touch the movement
// state (move routines, carrier, joint target, liquid and burning state, boost sparkles).
#pragma once

#include "Objects/ObjNode.h"

// The move routines of the two forms.
ObjNodeMoveCall Player_BugMoveRoutine();
ObjNodeMoveCall Player_BallMoveRoutine();

// Forgets the carrier, the burning flag and, at a level start, the liquid the player was in.
void Player_ClearMovementState(bool levelStart);

// A new bug hangs from nothing and has no boost sparkles.
void Player_ForgetJointTargetAndBoost();

// Emits the `events` line for a form switch.
void Player_TraceMorph();
