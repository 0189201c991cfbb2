// The bug's move dispatcher: one behaviour per skeleton animation.
#include "Player/PlayerMove.h"

#include "Objects/ObjectNodes.h"

void MovePlayerBug(ObjNode* theNode)
{
	FetchObjectMotion(theNode);
	FinishBugMove(theNode);
}

void MovePlayerBug_BeingEaten(ObjNode* theNode) { FinishBugMove(theNode); }
void DoBugControls(float) {}
void FinishBugMove(ObjNode* theNode) { CommitObjectMotion(theNode); }
