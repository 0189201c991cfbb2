// The player's links into its movement: the move routine of each form and the movement state that a
// new form, a level start or a respawn resets.
#include "Player/PlayerInternal.h"

#include "Player/PlayerMove.h"

ObjNodeMoveCall Player_BugMoveRoutine()
{
	return MovePlayerBug;
}

ObjNodeMoveCall Player_BallMoveRoutine()
{
	return MovePlayerBall;
}

void Player_ClearMovementState(bool levelStart)
{
	if (levelStart)
	{
		ResetPlayerMoveState();     // creature pointers, joint target, burning and liquid state
		return;
	}
	gCarrier = nullptr;
	gPlayerBurning = false;
}

void Player_ForgetJointTargetAndBoost()
{
	// The boost sparkle group belongs to the ball's move, which forgets it when its boost ends.
	gJointTarget = nullptr;
}
