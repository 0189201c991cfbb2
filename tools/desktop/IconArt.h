// The game's icon, drawn from code: the hero curled up into its ball (blue plated shell, yellow-tipped
// antennae, eyes peeking out) on a round grass-green badge, the rest transparent.
#pragma once

#include <cstdint>
#include <vector>

namespace IconArt {

// The icon at size x size pixels (size 8 … 1024), R,G,B,A bytes with straight alpha, rows top-down. The
// picture is defined in size-free coordinates and supersampled, so every size shows the same drawing.
std::vector<uint8_t> DrawIcon(int size);

// The sizes installed into the icon theme, smallest first.
inline constexpr int kIconSizes[] = {16, 32, 48, 64, 128, 256};

}  // namespace IconArt
