// Procedural textures for the content generator: noise, gradients and material patterns as RGBA images.
//
// An Image is width x height pixels of 4 bytes (R, G, B, A), rows top-down, no padding: pixels.size() is always
// width * height * 4. Every generator is a pure function of its arguments (seeded hash noise), so the same call
// gives the same bytes on every run.
#pragma once

#include <cstdint>
#include <vector>

namespace TextureKit {

struct RGBA {
	uint8_t r = 0, g = 0, b = 0, a = 255;
};

struct Image {
	int width = 0, height = 0;
	std::vector<uint8_t> pixels;

	Image() = default;
	Image(int w, int h, RGBA fill = {0, 0, 0, 255});
	RGBA Get(int x, int y) const;
	void Set(int x, int y, RGBA c);
	void Blend(int x, int y, RGBA c, float alpha);  // c over the pixel with the given coverage
};

// ---- noise (all tileable with the given period in lattice cells) ----
float HashNoise(int x, int y, uint32_t seed);                                       // [0, 1)
float ValueNoise(float x, float y, int period, uint32_t seed);                      // smooth, [0, 1)
float Fbm(float x, float y, int period, int octaves, uint32_t seed);                // [0, 1)
float Cellular(float x, float y, int period, uint32_t seed);                        // distance to nearest feature

RGBA Mix(RGBA a, RGBA b, float t);
RGBA Shade(RGBA c, float factor);  // multiplies RGB

// ---- patterns (tile seamlessly) ----
Image Grass(int size, uint32_t seed);
Image Dirt(int size, uint32_t seed);
Image Water(int size, uint32_t seed, RGBA deep, RGBA light);
Image Wood(int size, uint32_t seed, bool endGrain = false);
Image Bark(int size, uint32_t seed);
Image Honeycomb(int size, uint32_t seed, float cells);
Image Stone(int size, uint32_t seed, RGBA base);
Image Metal(int size, uint32_t seed, RGBA base);
Image Lava(int size, uint32_t seed);
Image Stripes(int size, RGBA a, RGBA b, int count, bool diagonal);
Image Checker(int size, RGBA a, RGBA b, int count);
Image Spots(int size, uint32_t seed, RGBA base, RGBA spot, int count, float radius);
Image Leaf(int size, uint32_t seed, RGBA base);

// ---- gradients and glows (black = transparent when drawn additively) ----
Image VerticalGradient(int width, int height, RGBA top, RGBA bottom);
Image RadialGlow(int size, RGBA center, RGBA edge, float falloff);  // edge fades to black
Image Ring(int size, RGBA color, float radius, float thickness);
Image Star(int size, RGBA color, int points, float sharpness);

// ---- drawing ----
void FillRect(Image& img, int x, int y, int w, int h, RGBA c);
void FillCircle(Image& img, float cx, float cy, float r, RGBA c);
void FrameRect(Image& img, int x, int y, int w, int h, int thickness, RGBA c);
void FillRoundRect(Image& img, int x, int y, int w, int h, float radius, RGBA c);
void Bevel(Image& img, int x, int y, int w, int h, int depth, float strength);  // lighter top-left, darker bottom-right
void Blit(Image& dst, const Image& src, int x, int y);                          // alpha-composited
Image Resized(const Image& src, int width, int height);                         // box/bilinear resample

}  // namespace TextureKit
