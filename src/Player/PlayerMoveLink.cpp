// Where the player's forms and respawn reach the movement: the move routines of both forms and the
// movement state a new form, a respawn or a level start forgets.
#include "Player/PlayerInternal.h"
#include "Player/PlayerMove.h"
#include "Player/PlayerMoveBehaviours.h"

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
	if (levelStart) {
		ResetPlayerMoveState();
		return;
	}
	gCarrier = nullptr;
	gPlayerBurning = false;
}

void Player_ForgetJointTargetAndBoost()
{
	gJointTarget = nullptr;
	ForgetBoostSparkles();
}
