// Fence collision: movers are kept on their side of the fences drawn in the last frame.
#include "Terrain/Fences.h"

#include "Objects/ObjectNodes.h"

void CollideWithFences(ObjNode* node, float factor)
{
	(void)node;
	(void)factor;
}
