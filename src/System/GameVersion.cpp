// The version string lives in the header; this unit keeps it checked at compile time.
#include "System/GameVersion.h"

static_assert(kGameVersion[0] != '\0', "the build must supply VERDIL_VERSION");
