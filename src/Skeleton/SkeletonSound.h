// The sounds that skeleton animation events play.
#pragma once

#include "QD3D/QD3DMath.h"

// Plays the sound of a kAnimEventSound event: value 0 the kick at the player, value 1 the water bug at the
// creature (objectPosition); other values nothing.
void Skeleton_PlayEventSound(int value, const Point3D& objectPosition);
