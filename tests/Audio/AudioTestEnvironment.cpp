// The audio tests always run on SDL's dummy driver unless the caller chose another (the disk driver, say).
#include <cstdlib>

namespace {
struct AudioTestEnvironment {
    AudioTestEnvironment() { setenv("SDL_AUDIODRIVER", "dummy", 0); }
} gAudioTestEnvironment;
}  // namespace
