// Shared GL test fixture: one real SDL window with the game's GL context for every test of a test
// program (made on first use, kept until exit), the renderer in its default state, and pixel probes.
// Under Xvfb the context is Mesa's software renderer (LIBGL_ALWAYS_SOFTWARE=1).
#pragma once

#include <cstdint>

struct RGBA8
{
	uint8_t r, g, b, a;
};

namespace GLTestWindow {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

// Opens the window and context once (resized to width x height), makes the context current and puts
// the renderer into its default state with the given clear colour. False when no GL window can be
// made (the caller skips).
bool Acquire(int width = kWidth, int height = kHeight, float clearR = 0, float clearG = 0, float clearB = 0);

// Colour of a window pixel of the back buffer, (x, y) from the top-left corner.
RGBA8 ReadPixel(int x, int y);

// Whether two colours are within `tolerance` per channel (software rasterisers round differently).
bool Near(RGBA8 a, RGBA8 b, int tolerance = 6);

}  // namespace GLTestWindow
