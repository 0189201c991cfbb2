// The bug's behaviours as the movement files share them: the dispatcher's routines that other behaviours
// hand over to, and small helpers of the movement files.
#pragma once

struct ObjNode;

constexpr int PLAYER_BALL_ROLL_RATE = 1;      // FloatVars slot of the ball's roll rate

// Behaviours that others continue with (a dismount runs the jump, a release the fall).
void MoveBug_Jump(ObjNode* theNode);
void MoveBug_Fall(ObjNode* theNode);

// The bug's behaviours that hang it on other creatures (riding, hanging, carried).
void MoveBug_RideWaterBug(ObjNode* theNode);
void MoveBug_RideDragonFly(ObjNode* theNode);
void MoveBug_GrabJoint(ObjNode* theNode);
void MoveBug_Carried(ObjNode* theNode);

// The kick's aim: turns the bug toward the nearest kickable object within reach.
void AimPlayerKick(ObjNode* theNode);

// Counts the hurt timer down to 0 (start of every player move).
void CountDownHurtTimer(ObjNode* theNode);

// Box, transform and shadow from the node's committed position and rotation.
void UpdatePlayerObject(ObjNode* theNode);

// Level start: the per-file timers and particle groups of the movement.
void ResetBugMoveEffects();
void ResetBallMoveEffects();

// Entries the last DoPlayerObjectCollisions found (before its reactions ran).
int LastPlayerCollisionCount();

// A new bug leaves the boost's sparkle group behind.
void ForgetBoostSparkles();
