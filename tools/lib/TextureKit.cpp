// Procedural textures: seeded hash noise, material patterns, glows and simple raster drawing.
#include "lib/TextureKit.h"

#include <algorithm>
#include <cmath>

namespace TextureKit {

namespace {
// Generates tileable procedural textures and does simple raster drawing on in-memory RGBA images.
// HashNoise turns integer lattice coordinates and a seed into a repeatable value. ValueNoise, Fbm
// and Cellular build smooth or cell-like fields on that lattice, wrapping each lattice coordinate
// by a period. The pattern generators sample those fields at normalised pixel coordinates and map
// the result to colours through Mix and Shade. The drawing helpers clip to the image and go
// through Image::Set or Image::Blend.
constexpr float kPi = 3.14159265358979f;

// Clamps to [0, 255] and rounds to nearest by adding 0.5 before truncation, so 127.6 becomes 128
// and 254.7 becomes 255.
uint8_t ToByte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f) + 0.5f >= 255.0f ? 255 : std::clamp(v, 0.0f, 255.0f) + 0.5f); }

// Modulo that is never negative, so lattice indices left of zero wrap around; Wrap(-1, 8) is 7,
// not -1.
int Wrap(int v, int period) { return ((v % period) + period) % period; }

// Cubic smoothstep 3t^2 - 2t^3: 0 at t=0, 1 at t=1, with zero slope at both ends, so interpolated
// noise has no visible creases at cell borders.
float Smooth(float t) { return t * t * (3 - 2 * t); }
}  // namespace

// Allocates exactly w*h*4 bytes, then writes the fill colour into every 4-byte pixel.
Image::Image(int w, int h, RGBA fill) : width(w), height(h), pixels(static_cast<size_t>(w) * h * 4)
{
	for (size_t i = 0; i < pixels.size(); i += 4) {
		pixels[i] = fill.r;
		pixels[i + 1] = fill.g;
		pixels[i + 2] = fill.b;
		pixels[i + 3] = fill.a;
	}
}

RGBA Image::Get(int x, int y) const
{
	// Coordinates are clamped to the nearest edge pixel, so reads outside the image return border
	// colours; Resized relies on this for its neighbours past the last row or column.
	x = std::clamp(x, 0, width - 1);
	y = std::clamp(y, 0, height - 1);
	const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
	return {p[0], p[1], p[2], p[3]};
}

void Image::Set(int x, int y, RGBA c)
{
	// Writes outside the image are silently dropped; the drawing functions below rely on this for
	// clipping.
	if (x < 0 || y < 0 || x >= width || y >= height) return;
	uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
	p[0] = c.r;
	p[1] = c.g;
	p[2] = c.b;
	p[3] = c.a;
}

void Image::Blend(int x, int y, RGBA c, float alpha)
{
	if (x < 0 || y < 0 || x >= width || y >= height) return;
	alpha = std::clamp(alpha, 0.0f, 1.0f);
	RGBA old = Get(x, y);
	RGBA n = Mix(old, c, alpha);
	// Mix also interpolates alpha, but that value is replaced here by the "over" rule: the
	// uncovered part of the old alpha is added, scaled by coverage and source alpha. Old alpha 0
	// with alpha 1 and an opaque colour gives 255; old alpha 128 with coverage 0.5 gives 128 +
	// 127*0.5 = about 192.
	n.a = ToByte(old.a + (255 - old.a) * alpha * (c.a / 255.0f));
	Set(x, y, n);
}

// ---- noise ----

float HashNoise(int x, int y, uint32_t seed)
{
	// Combines x, y and the seed by multiplication and XOR, then runs shift-XOR-multiply rounds so
	// nearby inputs give unrelated outputs.
	uint32_t h = static_cast<uint32_t>(x) * 0x27d4eb2du ^ static_cast<uint32_t>(y) * 0x165667b1u ^ seed * 0x9E3779B9u;
	h ^= h >> 15;
	h *= 0x85ebca6bu;
	h ^= h >> 13;
	h *= 0xc2b2ae35u;
	h ^= h >> 16;
	// Keeps the top 24 bits, which a float represents exactly, and scales by 2^-24, so the result
	// lies in [0, 1) and never reaches 1.
	return static_cast<float>(h >> 8) * (1.0f / 16777216.0f);
}

float ValueNoise(float x, float y, int period, uint32_t seed)
{
	// Guards the modulo in Wrap against a zero or negative period.
	if (period < 1) period = 1;
	int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
	float fx = Smooth(x - x0), fy = Smooth(y - y0);
	// The four corners are wrapped by the period, so the field repeats every period units. At x =
	// 7.5 with period 8, the corners are lattice columns 7 and 0.
	float a = HashNoise(Wrap(x0, period), Wrap(y0, period), seed);
	float b = HashNoise(Wrap(x0 + 1, period), Wrap(y0, period), seed);
	float c = HashNoise(Wrap(x0, period), Wrap(y0 + 1, period), seed);
	float d = HashNoise(Wrap(x0 + 1, period), Wrap(y0 + 1, period), seed);
	// Bilinear interpolation of the corner values with smoothstep weights: first along x on the
	// lower and upper rows, then between those rows along y.
	return (a + (b - a) * fx) * (1 - fy) + (c + (d - c) * fx) * fy;
}

float Fbm(float x, float y, int period, int octaves, uint32_t seed)
{
	float sum = 0, amp = 0.5f, norm = 0;
	for (int o = 0; o < octaves; o++) {
		// Each octave uses its own seed offset, so octaves do not repeat the same lattice values
		// at different scales.
		sum += ValueNoise(x, y, period, seed + o * 101) * amp;
		norm += amp;
		x *= 2;
		y *= 2;
		// Frequency and period double together, so every octave still wraps at the same place in
		// the input coordinates and the sum stays tileable.
		period *= 2;
		amp *= 0.5f;
	}
	// Dividing by the sum of the amplitudes used keeps the result in the range of a single
	// ValueNoise. For 4 octaves, norm is 0.5 + 0.25 + 0.125 + 0.0625 = 0.9375.
	return sum / norm;
}

float Cellular(float x, float y, int period, uint32_t seed)
{
	int cx = static_cast<int>(std::floor(x)), cy = static_cast<int>(std::floor(y));
	// Starts above any distance reachable within the 3x3 cell search, so the first candidate
	// always replaces it.
	float best = 10;
	for (int dy = -1; dy <= 1; dy++)
		for (int dx = -1; dx <= 1; dx++) {
			int gx = cx + dx, gy = cy + dy;
			// Each cell has one feature point, offset inside the cell by two hashes of the wrapped
			// cell index with different seeds. Wrapping makes features repeat every period cells
			// while distances are still measured in unwrapped coordinates.
			float px = gx + HashNoise(Wrap(gx, period), Wrap(gy, period), seed);
			float py = gy + HashNoise(Wrap(gx, period), Wrap(gy, period), seed + 7);
			float d = std::sqrt((px - x) * (px - x) + (py - y) * (py - y));
			best = std::min(best, d);
		}
	return best;
}

RGBA Mix(RGBA a, RGBA b, float t)
{
	// t is clamped, so callers may pass weights outside [0, 1]; Grass can produce up to 1.2, which
	// gives the second colour exactly.
	t = std::clamp(t, 0.0f, 1.0f);
	return {ToByte(a.r + (b.r - a.r) * t), ToByte(a.g + (b.g - a.g) * t), ToByte(a.b + (b.b - a.b) * t),
	        ToByte(a.a + (b.a - a.a) * t)};
}

// Alpha is kept. RGB results saturate at 255 through ToByte, so a factor above 1 brightens without
// wrapping.
RGBA Shade(RGBA c, float f) { return {ToByte(c.r * f), ToByte(c.g * f), ToByte(c.b * f), c.a}; }

// ---- patterns ----

Image Grass(int size, uint32_t seed)
{
	Image img(size, size);
	for (int y = 0; y < size; y++)
		for (int x = 0; x < size; x++) {
			float u = static_cast<float>(x) / size, v = static_cast<float>(y) / size;
			float n = Fbm(u * 8, v * 8, 8, 4, seed);
			// Far higher frequency along x (64 cells) than along y (6) stretches this noise into
			// thin vertical streaks.
			float streak = ValueNoise(u * 64, v * 6, 64, seed + 3);
			RGBA c = Mix(RGBA{40, 110, 30}, RGBA{110, 180, 60}, n * 0.7f + streak * 0.5f);
			img.Set(x, y, c);
		}
	return img;
}

Image Dirt(int size, uint32_t seed)
{
	Image img(size, size);
	for (int y = 0; y < size; y++)
		for (int x = 0; x < size; x++) {
			float u = static_cast<float>(x) / size, v = static_cast<float>(y) / size;
			float n = Fbm(u * 6, v * 6, 6, 5, seed);
			float pebble = Cellular(u * 12, v * 12, 12, seed + 5);
			RGBA c = Mix(RGBA{90, 60, 35}, RGBA{150, 110, 70}, n);
			// Pebbles are discs around cellular feature points. Blend strength falls linearly from
			// 0.6 at the feature to 0 at distance 0.18; at distance 0.09 it is 0.3.
			if (pebble < 0.18f) c = Mix(c, RGBA{160, 150, 130}, 0.6f * (1 - pebble / 0.18f));
			img.Set(x, y, c);
		}
	return img;
}

Image Water(int size, uint32_t seed, RGBA deep, RGBA light)
{
	Image img(size, size);
	for (int y = 0; y < size; y++)
		for (int x = 0; x < size; x++) {
			float u = static_cast<float>(x) / size, v = static_cast<float>(y) / size;
			float w = Fbm(u * 4, v * 4, 4, 4, seed);
			// Four sine bands across u, their phase bent by the Fbm value so the bands waver.
			float ripple = 0.5f + 0.5f * std::sin((u + w * 0.6f) * 2 * kPi * 4);
			float caustic = Cellular(u * 6 + w, v * 6, 6, seed + 11);
			// The weights 0.35, 0.25 and 0.4 sum to 1, so t stays in [0, 1]. The caustic term is 1
			// at a feature point and reaches 0 at distance 0.625.
			float t = 0.35f * w + 0.25f * ripple + 0.4f * std::clamp(1 - caustic * 1.6f, 0.0f, 1.0f);
			img.Set(x, y, Mix(deep, light, t));
		}
	return img;
}

Image Wood(int size, uint32_t seed, bool endGrain)
{
	Image img(size, size);
	for (int y = 0; y < size; y++)
		for (int x = 0; x < size; x++) {
			float u = static_cast<float>(x) / size, v = static_cast<float>(y) / size;
			float ring;
			if (endGrain) {
				float dx = u - 0.5f, dy = v - 0.5f;
				// End grain: rings are concentric around the image centre at 18 per unit of
				// distance, their radius disturbed by noise. The other branch draws 12 wavy bands
				// across u instead.
				ring = std::sqrt(dx * dx + dy * dy) * 18 + Fbm(u * 4, v * 4, 4, 3, seed) * 2;
			} else {
				ring = u * 12 + Fbm(u * 2, v * 8, 2, 4, seed) * 3;
			}
			float g = 0.5f + 0.5f * std::sin(ring * 2 * kPi);
			// Cubing the 0..1 sine narrows the high part, so dark rings become thin lines on a
			// lighter ground.
			g = std::pow(g, 3.0f);
			RGBA c = Mix(RGBA{150, 100, 55}, RGBA{95, 60, 30}, g);
			// Per-pixel hash grain scales brightness between 0.9 and 1.1.
			c = Shade(c, 0.9f + 0.2f * HashNoise(x, y, seed));
			img.Set(x, y, c);
		}
	return img;
}

Image Bark(int size, uint32_t seed)
{
	Image img(size, size);
	for (int y = 0; y < size; y++)
		for (int x = 0; x < size; x++) {
			float u = static_cast<float>(x) / size, v = static_cast<float>(y) / size;
			// |sin(pi*s)| has period 1 in s, so u*10 gives ten ridges across the width, bent
			// sideways by noise.
			float ridge = std::fabs(std::sin((u * 10 + Fbm(u * 4, v * 2, 4, 3, seed) * 1.5f) * kPi));
			float n = Fbm(u * 8, v * 16, 8, 3, seed + 1);
			RGBA c = Mix(RGBA{45, 30, 20}, RGBA{120, 90, 60}, ridge * 0.7f + n * 0.3f);
			img.Set(x, y, c);
		}
	return img;
}

Image Honeycomb(int size, uint32_t seed, float cells)
{
	Image img(size, size);
	// Hexagonal cells: nearest centre on a hex lattice that tiles the square for an even cell count.
	float sx = cells, sy = cells * 0.8660254f;
	for (int y = 0; y < size; y++)
		for (int x = 0; x < size; x++) {
			// py is in row units (y/size*cells) because the 0.866 factor in sy cancels. Distances
			// are rescaled by 0.866 below, since hex rows lie sqrt(3)/2 of a cell width apart.
			float px = static_cast<float>(x) / size * sx, py = static_cast<float>(y) / size * sy / 0.8660254f;
			float best = 10, second = 10;
			int row0 = static_cast<int>(std::floor(py));
			for (int r = row0 - 1; r <= row0 + 1; r++) {
				// Odd rows are shifted half a cell. r & 1 is also 1 for negative odd rows in two's
				// complement, so rows above the top follow the same alternation.
				float off = (r & 1) ? 0.5f : 0.0f;
				int c0 = static_cast<int>(std::floor(px - off));
				for (int c = c0 - 1; c <= c0 + 1; c++) {
					float cx = c + off + 0.5f, cy = r + 0.5f;
					float dx = px - cx, dy = (py - cy) * 0.8660254f;
					float d = std::sqrt(dx * dx + dy * dy);
					if (d < best) {
						second = best;
						best = d;
					} else if (d < second) {
						second = d;
					}
				}
			}
			// Difference between the nearest and second-nearest centre distances. It is near 0 on
			// the boundary between two cells, which is where the wax walls are drawn.
			float edge = second - best;
			float n = Fbm(static_cast<float>(x) / size * 8, static_cast<float>(y) / size * 8, 8, 3, seed);
			RGBA cell = Mix(RGBA{230, 160, 30}, RGBA{255, 210, 80}, n * 0.6f + (1 - best * 1.5f) * 0.4f);
			RGBA wax = RGBA{200, 140, 40};
			// Wall shading runs from 0.7 on the exact boundary to 0.94 at the wall edge (edge
			// 0.08).
			img.Set(x, y, edge < 0.08f ? Shade(wax, 0.7f + edge * 3) : cell);
		}
	return img;
}

Image Stone(int size, uint32_t seed, RGBA base)
{
	Image img(size, size);
	for (int y = 0; y < size; y++)
		for (int x = 0; x < size; x++) {
			float u = static_cast<float>(x) / size, v = static_cast<float>(y) / size;
			float n = Fbm(u * 4, v * 4, 4, 5, seed);
			float crack = Cellular(u * 5, v * 5, 5, seed + 3);
			float speck = HashNoise(x, y, seed + 9);
			RGBA c = Shade(base, 0.65f + 0.6f * n);
			// Roughly the top 3% of hash values become bright specks. The crack test after it can
			// darken the same pixel again.
			if (speck > 0.97f) c = Shade(c, 1.25f);
			// Darkens pixels within 0.06 of a cellular feature point.
			if (crack < 0.06f) c = Shade(c, 0.6f);
			img.Set(x, y, c);
		}
	return img;
}

Image Metal(int size, uint32_t seed, RGBA base)
{
	Image img(size, size);
	for (int y = 0; y < size; y++)
		for (int x = 0; x < size; x++) {
			float u = static_cast<float>(x) / size, v = static_cast<float>(y) / size;
			// Both layers vary far faster along v than along u, which gives horizontal brush
			// lines.
			float brushed = ValueNoise(u * 2, v * 64, 2, seed) * 0.5f + ValueNoise(u * 4, v * 128, 4, seed + 1) * 0.5f;
			// One sine cycle down the image; total shade runs from 0.75 to 1.2.
			float sheen = 0.5f + 0.5f * std::sin(v * 2 * kPi);
			img.Set(x, y, Shade(base, 0.75f + 0.3f * brushed + 0.15f * sheen));
		}
	return img;
}

Image Lava(int size, uint32_t seed)
{
	Image img(size, size);
	for (int y = 0; y < size; y++)
		for (int x = 0; x < size; x++) {
			float u = static_cast<float>(x) / size, v = static_cast<float>(y) / size;
			float n = Fbm(u * 4, v * 4, 4, 5, seed);
			float crust = Cellular(u * 6 + n, v * 6, 6, seed + 4);
			// Hotter near crust feature points. The offset 1.2 saturates the centre, and hot
			// reaches 0 once the distance passes about 0.6 + 0.15n.
			float hot = std::clamp(1.2f - crust * 2.0f + n * 0.3f, 0.0f, 1.0f);
			RGBA c = Mix(RGBA{60, 15, 5}, RGBA{255, 120, 10}, hot);
			// Remaps hot from 0.8..1 onto 0..1 for a pale yellow highlight.
			if (hot > 0.8f) c = Mix(c, RGBA{255, 240, 120}, (hot - 0.8f) * 5);
			img.Set(x, y, c);
		}
	return img;
}

Image Stripes(int size, RGBA a, RGBA b, int count, bool diagonal)
{
	Image img(size, size);
	for (int y = 0; y < size; y++)
		for (int x = 0; x < size; x++) {
			int t = diagonal ? (x + y) : x;
			// Integer division gives a band index, and its parity picks the colour. With size 64
			// and count 8, each band is 8 pixels wide.
			img.Set(x, y, ((t * count / size) & 1) ? b : a);
		}
	return img;
}

Image Checker(int size, RGBA a, RGBA b, int count)
{
	Image img(size, size);
	for (int y = 0; y < size; y++)
		for (int x = 0; x < size; x++) img.Set(x, y, (((x * count / size) + (y * count / size)) & 1) ? b : a);
	return img;
}

Image Spots(int size, uint32_t seed, RGBA base, RGBA spot, int count, float radius)
{
	Image img(size, size, base);
	for (int i = 0; i < count; i++) {
		// Hashing index i with y = 1 and y = 2 gives two independent coordinates per spot; radius
		// is a fraction of size.
		float cx = HashNoise(i, 1, seed) * size, cy = HashNoise(i, 2, seed) * size;
		// Draw wrapped so the texture tiles.
		for (int oy = -1; oy <= 1; oy++)
			for (int ox = -1; ox <= 1; ox++) FillCircle(img, cx + ox * size, cy + oy * size, radius * size, spot);
	}
	return img;
}

Image Leaf(int size, uint32_t seed, RGBA base)
{
	Image img(size, size);
	for (int y = 0; y < size; y++)
		for (int x = 0; x < size; x++) {
			float u = static_cast<float>(x) / size, v = static_cast<float>(y) / size;
			// Midrib: pixels within 0.015 of the vertical centre line.
			float vein = std::fabs(u - 0.5f) < 0.015f ? 1.0f : 0.0f;
			// Adding |u - 0.5| to the phase slants the side veins into chevrons pointing along the
			// midrib; only the sine peaks above 0.97 become veins.
			float side = std::fabs(std::sin((v * 10 + std::fabs(u - 0.5f) * 6) * kPi));
			if (side > 0.97f) vein = std::max(vein, 0.6f);
			float n = Fbm(u * 6, v * 6, 6, 3, seed);
			RGBA c = Shade(base, 0.8f + 0.35f * n);
			c = Mix(c, Shade(base, 1.35f), vein * 0.6f);
			img.Set(x, y, c);
		}
	return img;
}

// ---- gradients and glows ----

Image VerticalGradient(int width, int height, RGBA top, RGBA bottom)
{
	Image img(width, height);
	for (int y = 0; y < height; y++) {
		// Dividing by height - 1 makes the first row exactly top and the last exactly bottom. A
		// 1-row image uses top.
		RGBA c = Mix(top, bottom, height > 1 ? static_cast<float>(y) / (height - 1) : 0.0f);
		for (int x = 0; x < width; x++) img.Set(x, y, c);
	}
	return img;
}

Image RadialGlow(int size, RGBA center, RGBA edge, float falloff)
{
	Image img(size, size);
	for (int y = 0; y < size; y++)
		for (int x = 0; x < size; x++) {
			// Pixel centres are mapped to [-1, 1], so d = 1 reaches the middle of each edge and
			// the corners fall outside the disc.
			float dx = (x + 0.5f) / size * 2 - 1, dy = (y + 0.5f) / size * 2 - 1;
			float d = std::sqrt(dx * dx + dy * dy);
			float t = std::clamp(1 - d, 0.0f, 1.0f);
			float k = std::pow(t, falloff);
			RGBA c = Mix(edge, center, k);
			// The extra shade fades the outer third (t below 1/3) linearly to black, beyond what
			// the falloff power does.
			img.Set(x, y, Shade(c, std::min(1.0f, t * 3)));
		}
	return img;
}

Image Ring(int size, RGBA color, float radius, float thickness)
{
	Image img(size, size);
	for (int y = 0; y < size; y++)
		for (int x = 0; x < size; x++) {
			float dx = (x + 0.5f) / size * 2 - 1, dy = (y + 0.5f) / size * 2 - 1;
			// Distance from the circle of the given radius in thickness units, so brightness is
			// full on the circle and 0 at plus or minus thickness.
			float d = std::fabs(std::sqrt(dx * dx + dy * dy) - radius) / thickness;
			float k = std::clamp(1 - d, 0.0f, 1.0f);
			img.Set(x, y, Shade(color, k * k));
		}
	return img;
}

Image Star(int size, RGBA color, int points, float sharpness)
{
	Image img(size, size);
	for (int y = 0; y < size; y++)
		for (int x = 0; x < size; x++) {
			float dx = (x + 0.5f) / size * 2 - 1, dy = (y + 0.5f) / size * 2 - 1;
			float d = std::sqrt(dx * dx + dy * dy);
			float a = std::atan2(dy, dx);
			// |cos| has period pi, so cos(a * points / 2) peaks points times per full turn, one
			// spike per point. Raising it to sharpness narrows the spikes.
			float spike = std::pow(std::fabs(std::cos(a * points / 2)), sharpness);
			// Reach is 0.25 between spikes and 1.0 at spike tips.
			float k = std::clamp(1 - d / (0.25f + 0.75f * spike), 0.0f, 1.0f);
			// White core for d below 1/3, strongest at the centre.
			float core = std::clamp(1 - d * 3, 0.0f, 1.0f);
			img.Set(x, y, Mix(Shade(color, k * k), RGBA{255, 255, 255}, core * core));
		}
	return img;
}

// ---- drawing ----

void FillRect(Image& img, int x, int y, int w, int h, RGBA c)
{
	// The loops are clipped to the image; zero or negative w or h draws nothing.
	for (int j = std::max(0, y); j < std::min(img.height, y + h); j++)
		for (int i = std::max(0, x); i < std::min(img.width, x + w); i++) img.Set(i, j, c);
}

void FillCircle(Image& img, float cx, float cy, float r, RGBA c)
{
	// The box is padded by a pixel on each side so the antialiased edge pixels are visited.
	int x0 = static_cast<int>(std::floor(cx - r - 1)), x1 = static_cast<int>(std::ceil(cx + r + 1));
	int y0 = static_cast<int>(std::floor(cy - r - 1)), y1 = static_cast<int>(std::ceil(cy + r + 1));
	for (int y = std::max(0, y0); y <= std::min(img.height - 1, y1); y++)
		for (int x = std::max(0, x0); x <= std::min(img.width - 1, x1); x++) {
			float d = std::sqrt((x + 0.5f - cx) * (x + 0.5f - cx) + (y + 0.5f - cy) * (y + 0.5f - cy));
			// One-pixel-wide antialiasing. A pixel centre exactly on the radius gets coverage 0.5;
			// one half a pixel inside gets 1.
			float cover = std::clamp(r - d + 0.5f, 0.0f, 1.0f);
			if (cover > 0) img.Blend(x, y, c, cover * (c.a / 255.0f));
		}
}

void FrameRect(Image& img, int x, int y, int w, int h, int t, RGBA c)
{
	// The four strips overlap at the corners. Set overwrites, so the overlap does not darken or
	// stack.
	FillRect(img, x, y, w, t, c);
	FillRect(img, x, y + h - t, w, t, c);
	FillRect(img, x, y, t, h, c);
	FillRect(img, x + w - t, y, t, h, c);
}

void FillRoundRect(Image& img, int x, int y, int w, int h, float radius, RGBA c)
{
	for (int j = std::max(0, y); j < std::min(img.height, y + h); j++)
		for (int i = std::max(0, x); i < std::min(img.width, x + w); i++) {
			float px = i + 0.5f, py = j + 0.5f;
			// q is the nearest point of the rectangle inset by radius. Pixels inside that inset
			// have d = 0 and full coverage; in the corners, d is the distance to the arc's centre.
			float qx = std::clamp(px, x + radius, x + w - radius), qy = std::clamp(py, y + radius, y + h - radius);
			float d = std::sqrt((px - qx) * (px - qx) + (py - qy) * (py - qy));
			float cover = std::clamp(radius - d + 0.5f, 0.0f, 1.0f);
			if (cover > 0) img.Blend(i, j, c, cover * (c.a / 255.0f));
		}
}

void Bevel(Image& img, int x, int y, int w, int h, int depth, float strength)
{
	for (int j = std::max(0, y); j < std::min(img.height, y + h); j++)
		for (int i = std::max(0, x); i < std::min(img.width, x + w); i++) {
			int dl = i - x, dt = j - y, dr = x + w - 1 - i, db = y + h - 1 - j;
			float f = 1;
			if (dl < depth || dt < depth) f = 1 + strength;
			// Tested after the light side, so the top-right and bottom-left corners, which fall in
			// both bands, end up dark.
			if (dr < depth || db < depth) f = 1 - strength;
			if (f != 1) img.Set(i, j, Shade(img.Get(i, j), f));
		}
}

void Blit(Image& dst, const Image& src, int x, int y)
{
	for (int j = 0; j < src.height; j++)
		for (int i = 0; i < src.width; i++) {
			RGBA c = src.Get(i, j);
			if (c.a == 0) continue;
			// The colour is sent opaque, with the source alpha as coverage. Blend then mixes RGB
			// by that alpha and accumulates destination alpha with the over rule. Pixels outside
			// dst are dropped by Blend.
			dst.Blend(x + i, y + j, RGBA{c.r, c.g, c.b, 255}, c.a / 255.0f);
		}
}

Image Resized(const Image& src, int width, int height)
{
	Image img(width, height);
	for (int y = 0; y < height; y++)
		for (int x = 0; x < width; x++) {
			// Maps destination pixel centres to source pixel centres. Halving a width of 4 to 2
			// puts x = 0 at sx = 0.5, midway between source columns 0 and 1.
			float sx = (x + 0.5f) * src.width / width - 0.5f, sy = (y + 0.5f) * src.height / height - 0.5f;
			int x0 = static_cast<int>(std::floor(sx)), y0 = static_cast<int>(std::floor(sy));
			float fx = sx - x0, fy = sy - y0;
			// Get clamps, so neighbours past the border repeat the edge pixels.
			RGBA a = src.Get(x0, y0), b = src.Get(x0 + 1, y0), c = src.Get(x0, y0 + 1), d = src.Get(x0 + 1, y0 + 1);
			img.Set(x, y, Mix(Mix(a, b, fx), Mix(c, d, fx), fy));
		}
	return img;
}

}  // namespace TextureKit
