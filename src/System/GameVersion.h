// The game's version, supplied once by the build.
#pragma once

inline constexpr const char* kGameVersion = VERDIL_VERSION;
inline constexpr const char* kGameWindowTitle = "Verdil " VERDIL_VERSION;
