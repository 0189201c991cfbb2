// The player's links into its movement: the move routine of each form and the movement state that a
// new form, a level start or a respawn resets.
#include "Player/PlayerInternal.h"

ObjNodeMoveCall Player_BugMoveRoutine()
{
	return nullptr;
}

ObjNodeMoveCall Player_BallMoveRoutine()
{
	return nullptr;
}

void Player_ClearMovementState(bool)
{
}

void Player_ForgetJointTargetAndBoost()
{
}
