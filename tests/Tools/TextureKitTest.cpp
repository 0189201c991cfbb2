// Tests of the procedural textures: repeatable output and seamless tiling of the material patterns.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "lib/TextureKit.h"

using namespace TextureKit;

namespace {
int Diff(RGBA a, RGBA b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }

// Average colour step across the wrap (last column to first, last row to first) against the average step
// between neighbours inside the image: a seam would make the first much larger.
void ExpectTiles(const Image& img, const char* what)
{
	double inside = 0, across = 0;
	int nInside = 0, nAcross = 0;
	for (int y = 0; y < img.height; y++)
		for (int x = 0; x < img.width; x++) {
			int xr = (x + 1) % img.width, yd = (y + 1) % img.height;
			int dx = Diff(img.Get(x, y), img.Get(xr, y)), dy = Diff(img.Get(x, y), img.Get(x, yd));
			if (xr == 0) {
				across += dx;
				nAcross++;
			} else {
				inside += dx;
				nInside++;
			}
			if (yd == 0) {
				across += dy;
				nAcross++;
			} else {
				inside += dy;
				nInside++;
			}
		}
	EXPECT_LT(across / nAcross, 2.5 * inside / nInside + 4) << what;
}
}  // namespace

TEST(TextureKit, MaterialPatternsTileSeamlessly)
{
	const std::pair<const char*, std::function<Image()>> patterns[] = {
	    {"grass", [] { return Grass(64, 1); }},
	    {"dirt", [] { return Dirt(64, 2); }},
	    {"water", [] { return Water(64, 3, RGBA{0, 0, 80}, RGBA{100, 200, 255}); }},
	    {"stone", [] { return Stone(64, 4, RGBA{150, 150, 150}); }},
	    {"metal", [] { return Metal(64, 5, RGBA{150, 150, 160}); }},
	    {"lava", [] { return Lava(64, 6); }},
	};
	for (const auto& [name, make] : patterns) {
		Image img = make();
		ASSERT_EQ(img.pixels.size(), 64u * 64u * 4u) << name;
		ExpectTiles(img, name);
		EXPECT_EQ(img.pixels, make().pixels) << name << " is not repeatable";
	}
}

TEST(TextureKit, NoiseIsBoundedAndPeriodic)
{
	for (int i = 0; i < 200; i++) {
		float x = i * 0.37f, y = i * 0.11f;
		float v = Fbm(x, y, 4, 4, 9);
		EXPECT_GE(v, 0.0f);
		EXPECT_LT(v, 1.0f);
		EXPECT_NEAR(ValueNoise(x, y, 4, 9), ValueNoise(x + 4, y - 8, 4, 9), 1e-4f);
	}
}
