// The ball's move routine: steering, boost, roll.
#include "Player/PlayerMove.h"

#include "Objects/ObjectNodes.h"

void MovePlayerBall(ObjNode* theNode)
{
	FetchObjectMotion(theNode);
	CommitObjectMotion(theNode);
}
