// The sounds that skeleton animation events play.
#include "Skeleton/SkeletonSound.h"

#include "Audio/Sound.h"
#include "Player/Player.h"
#include "System/Alerts.h"

// Fails the build if either effect is renumbered, so the two cases below keep playing the effects
// the message names.
static_assert(EFFECT_KICK == 8 && EFFECT_WATERBUG == 20, "animation sound events name effects 8 and 20");

namespace {
constexpr int kWaterbugNote = 60;
constexpr float kWaterbugVolume = 0.15f;
}

void Skeleton_PlayEventSound(int value, const Point3D& objectPosition)
{
    switch (value) {
    case 0:
        // Plays at the player's position, so objectPosition is not used for this value.
        PlayEffect3D(EFFECT_KICK, &gPlayerPosition);
        break;
    case 1:
        // The pitch is the base note plus the generator's low two bits (0 to 3); bits 2 give note
        // 62. Each call advances the game's shared random sequence.
        PlayEffect3DWithParms(EFFECT_WATERBUG, &objectPosition, kWaterbugNote + int(RandomU32() & 3), kWaterbugVolume);
        break;
    default:
        break;
    }
}
