// Sub-stepped player motion against objects and terrain, and the reactions to each collision type.
#include "Player/PlayerMove.h"

#include "Objects/ObjectNodes.h"
#include "QD3D/View.h"

#include <cmath>

void ApplyFrictionAndGravity(float friction)
{
	(void)friction;
	gCurrentVelocity.y -= PLAYER_GRAVITY * gFrameStep;
}

bool DoPlayerMovementAndCollision(bool) { return false; }
bool DoPlayerObjectCollisions() { return false; }
