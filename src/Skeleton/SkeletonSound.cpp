// The sounds that skeleton animation events play.
#include "Skeleton/SkeletonSound.h"

void Skeleton_PlayEventSound(int value, const Point3D& objectPosition)
{
    (void)value;
    (void)objectPosition;
}
