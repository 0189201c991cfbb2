// Terrain texture tiles: procedural materials at 32 x 32 pixels (1-5-5-5), fringe tiles between regions oriented
// with the tile transforms, and the map-tile translation table.
#include <algorithm>
#include <cmath>

#include "LevelKit.h"
#include "lib/TextureKit.h"

namespace Levels {

namespace {
using Pixels = std::array<uint16_t, kTilePixels * kTilePixels>;
using TextureKit::Cellular;
using TextureKit::Fbm;
using TextureKit::HashNoise;
using TextureKit::ValueNoise;

constexpr int kFillVariants = 4;
constexpr int kEdgeVariants = 2;
constexpr int N = kTilePixels;

// Transform codes that turn a tile's top side toward each neighbour (north = the row above, then east, south,
// west); for corner tiles, whose fringe runs along the top and the right, the same index names the corner
// north-east, south-east, south-west, north-west. Every code 0x0-0xF appears in each table once.
constexpr uint8_t kEdgeCodes[4][4] = {{0x0, 0xE, 0x6, 0x8}, {0x1, 0xF, 0x7, 0x9}, {0x2, 0xC, 0x4, 0xA}, {0x3, 0xD, 0x5, 0xB}};
constexpr uint8_t kCornerCodes[4][4] = {{0x0, 0xE, 0x7, 0x9}, {0x1, 0xF, 0x4, 0xA}, {0x2, 0xC, 0x5, 0xB}, {0x3, 0xD, 0x6, 0x8}};

struct Col {
	float r, g, b;
};
Col FromRgb(RGB8 c) { return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f}; }
Col Mix(Col a, Col b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
Col Scale(Col a, float k) { return {a.r * k, a.g * k, a.b * k}; }

uint16_t To1555(Col c)
{
	auto q = [](float v) { return unsigned(std::clamp(int(std::lround(v * 31)), 0, 31)); };
	return uint16_t((q(c.r) << 10) | (q(c.g) << 5) | q(c.b));
}

// One pixel of a material; u, v in pixels of a 32 x 32 tile. Patterns are drawn with noise that does not tile on
// purpose: tiles are turned and mirrored on the map, so no two neighbours line up anyway.
Col MaterialPixel(const Material& m, float u, float v, uint32_t seed)
{
	const Col dark = FromRgb(m.dark), light = FromRgb(m.light);
	const float x = u / N, y = v / N;
	const int P = 4096;
	switch (m.pattern) {
	case Pattern::Grass: {
		float base = Fbm(x * 3, y * 3, P, 3, seed);
		float blade = ValueNoise(x * 24, y * 4, P, seed + 1);
		float speck = HashNoise(int(u), int(v), seed + 2);
		Col c = Mix(dark, light, std::clamp(0.55f * base + 0.45f * blade, 0.0f, 1.0f));
		if (speck > 0.94f) c = Mix(c, light, 0.6f);
		if (speck < 0.04f) c = Scale(c, 0.75f);
		return c;
	}
	case Pattern::Earth: {
		float n = Fbm(x * 3, y * 3, P, 4, seed);
		float pebble = Cellular(x * 5, y * 5, P, seed + 3);
		Col c = Mix(dark, light, n);
		if (pebble < 0.12f) c = Mix(c, Scale(light, 1.15f), 0.55f * (1 - pebble / 0.12f));
		return c;
	}
	case Pattern::Pebbles: {
		float cell = Cellular(x * 6, y * 6, P, seed);
		float tone = HashNoise(int(x * 6 + cell * 3), int(y * 6), seed + 4);
		Col c = Mix(dark, light, 0.35f + 0.5f * tone);
		return cell > 0.42f ? Scale(dark, 0.8f) : Scale(c, 1.05f - cell * 0.5f);
	}
	case Pattern::Sand: {
		float ripple = 0.5f + 0.5f * std::sin((y * 5 + Fbm(x * 2, y * 2, P, 2, seed) * 1.5f) * 6.2831853f);
		float grain = HashNoise(int(u), int(v), seed + 5);
		return Mix(dark, light, std::clamp(0.45f + 0.3f * ripple + 0.25f * (grain - 0.5f), 0.0f, 1.0f));
	}
	case Pattern::Rock: {
		float n = Fbm(x * 2.5f, y * 2.5f, P, 4, seed);
		float crack = Cellular(x * 3, y * 3, P, seed + 6);
		Col c = Mix(dark, light, n);
		float edge = std::fabs(crack - 0.38f);
		if (edge < 0.05f) c = Scale(dark, 0.7f);
		return c;
	}
	case Pattern::Leaves: {
		Col c = Mix(dark, light, Fbm(x * 3, y * 3, P, 3, seed) * 0.6f);
		float leaf = Cellular(x * 4, y * 4, P, seed + 7);
		float tone = HashNoise(int(x * 4 + 0.5f), int(y * 4 + 0.5f), seed + 8);
		if (leaf < 0.3f) c = Mix(c, Mix(Scale(light, 1.1f), Col{0.75f, 0.45f, 0.15f}, tone), 0.7f);
		return c;
	}
	case Pattern::Honeycomb: {
		// Hexagonal cells: distance to the nearest centre of a hex lattice, walls where two centres tie.
		const float s = 8.0f;
		float hx = u / s, hy = v / (s * 0.866f);
		int row = int(std::floor(hy));
		float best = 1e9f, second = 1e9f;
		for (int dr = -1; dr <= 1; dr++)
			for (int dc = -1; dc <= 1; dc++) {
				int rr = row + dr;
				float cx = std::floor(hx) + dc + ((rr & 1) ? 0.5f : 0.0f), cy = rr + 0.5f;
				float d = std::hypot((hx - cx) * s, (hy - cy) * s * 0.866f);
				if (d < best) {
					second = best;
					best = d;
				} else if (d < second)
					second = d;
			}
		float wall = second - best;
		Col cellCol = Mix(dark, light, 0.55f + 0.45f * (1 - best / s) * Fbm(x * 2, y * 2, P, 2, seed));
		return wall < 1.1f ? Scale(light, 1.1f) : cellCol;
	}
	case Pattern::Wax: {
		float n = Fbm(x * 2, y * 2, P, 3, seed);
		float gloss = std::pow(std::max(0.0f, std::sin((x + n) * 9.0f)), 8.0f);
		return Mix(Mix(dark, light, n), Col{1, 0.95f, 0.8f}, gloss * 0.35f);
	}
	case Pattern::Mud: {
		float n = Fbm(x * 2, y * 2, P, 4, seed);
		float wet = Fbm(x * 5, y * 5, P, 2, seed + 9);
		Col c = Mix(dark, light, n * 0.8f);
		if (wet > 0.62f) c = Mix(c, Scale(light, 1.3f), (wet - 0.62f) * 2.0f);
		return c;
	}
	case Pattern::Roots: {
		Col c = Mix(dark, light, Fbm(x * 3, y * 3, P, 4, seed) * 0.7f);
		float bend = Fbm(x * 1.5f, y * 1.5f, P, 2, seed + 10);
		float line = std::fabs(std::sin((x * 2.2f + bend * 1.7f) * 6.2831853f));
		if (line < 0.12f) c = Mix(Scale(light, 1.2f), Col{0.45f, 0.3f, 0.18f}, 0.5f);
		return c;
	}
	case Pattern::Planks: {
		float board = std::floor(y * 4);
		float grain = ValueNoise(x * 2, y * 30 + board * 7, P, seed + 11);
		Col c = Mix(dark, light, 0.3f + 0.6f * grain * (0.8f + 0.2f * HashNoise(int(board), 0, seed)));
		float seam = y * 4 - board;
		return seam < 0.06f ? Scale(dark, 0.6f) : c;
	}
	}
	return dark;
}

// The fringe of a neighbouring material: how much of it covers pixel (u, v) on the top side (and on the right
// side for a corner tile). A ragged boundary about a third into the tile.
float FringeWeight(float u, float v, bool corner, uint32_t seed)
{
	auto edge = [&](float along, float depth, uint32_t s) {
		float line = 9 + 7 * Fbm(along / N * 3, 0.5f, 4096, 3, s);
		return SmoothStep((line - depth) / 3 + 0.5f);
	};
	float w = edge(u, v, seed);
	if (corner) w = std::max(w, edge(v, N - 1 - u, seed + 1));
	return w;
}

}  // namespace

TilePainter::TilePainter(std::vector<Material> materials, uint32_t seed) : mMaterials(std::move(materials)), mSeed(seed)
{
	size_t n = mMaterials.size();
	mFill.assign(n * kFillVariants, -1);
	mEdge.assign(n * n * kEdgeVariants, -1);
	mCorner.assign(n * n * kEdgeVariants, -1);
	FillTile(0, 0);  // texture tile 0: the ground beyond the map's edge
}

int TilePainter::FillTile(int material, int variant)
{
	int& slot = mFill[size_t(material) * kFillVariants + size_t(variant)];
	if (slot >= 0) return slot;
	Pixels px;
	uint32_t seed = mSeed * 7919u + uint32_t(material) * 131u + uint32_t(variant) * 17u;
	for (int y = 0; y < N; y++)
		for (int x = 0; x < N; x++) px[size_t(y * N + x)] = To1555(MaterialPixel(mMaterials[size_t(material)], x, y, seed));
	mTiles.push_back(px);
	slot = int(mTiles.size()) - 1;
	return slot;
}

int TilePainter::EdgeTile(int over, int under, int variant, bool corner)
{
	size_t n = mMaterials.size();
	int& slot = (corner ? mCorner : mEdge)[(size_t(over) * n + size_t(under)) * kEdgeVariants + size_t(variant)];
	if (slot >= 0) return slot;
	Pixels px;
	uint32_t seed = mSeed * 104729u + uint32_t(over) * 977u + uint32_t(under) * 61u + uint32_t(variant) * 5u + (corner ? 3u : 0u);
	const Material& a = mMaterials[size_t(over)];
	const Material& b = mMaterials[size_t(under)];
	for (int y = 0; y < N; y++)
		for (int x = 0; x < N; x++) {
			float w = FringeWeight(float(x), float(y), corner, seed);
			Col top = MaterialPixel(a, x, y, seed + 1), bottom = MaterialPixel(b, x, y, seed + 2);
			// A thin darker seam where the two meet gives the boundary some depth.
			float seam = 1 - 0.18f * (1 - std::fabs(w * 2 - 1));
			px[size_t(y * N + x)] = To1555(Scale(Mix(bottom, top, w), seam));
		}
	mTiles.push_back(px);
	slot = int(mTiles.size()) - 1;
	return slot;
}

std::vector<uint16_t> TilePainter::Words(const RegionMap& regions)
{
	std::vector<uint16_t> words(regions.m.size());
	const int dr[4] = {-1, 0, 1, 0}, dc[4] = {0, 1, 0, -1};
	for (int r = 0; r < regions.depth; r++)
		for (int c = 0; c < regions.width; c++) {
			int self = regions.At(r, c);
			int prio = mMaterials[size_t(self)].priority;
			// The strongest neighbouring material that outranks this tile's own.
			int over = -1;
			for (int k = 0; k < 4; k++) {
				int rr = r + dr[k], cc = c + dc[k];
				if (rr < 0 || cc < 0 || rr >= regions.depth || cc >= regions.width) continue;
				int m = regions.At(rr, cc);
				if (mMaterials[size_t(m)].priority > prio && (over < 0 || mMaterials[size_t(m)].priority > mMaterials[size_t(over)].priority))
					over = m;
			}
			uint32_t h = uint32_t(HashNoise(c, r, mSeed + 31) * 65536.0f);
			int tile = 0;
			int code = int(h & 15);
			if (over < 0) {
				tile = FillTile(self, int((h >> 4) % kFillVariants));
			} else {
				int mask = 0;
				for (int k = 0; k < 4; k++) {
					int rr = r + dr[k], cc = c + dc[k];
					if (rr >= 0 && cc >= 0 && rr < regions.depth && cc < regions.width && regions.At(rr, cc) == over) mask |= 1 << k;
				}
				int sides = __builtin_popcount(unsigned(mask));
				int variant = int((h >> 4) % kEdgeVariants);
				int pick = int((h >> 8) & 3);
				if (sides == 1) {
					int dir = __builtin_ctz(unsigned(mask));
					tile = EdgeTile(over, self, variant, false);
					code = kEdgeCodes[dir][pick];
				} else if (sides == 2 && mask != 5 && mask != 10) {
					// Adjacent sides: corner index = the first side of the pair going clockwise (N-E, E-S, S-W, W-N).
					int corner = mask == 3 ? 0 : mask == 6 ? 1 : mask == 12 ? 2 : 3;
					tile = EdgeTile(over, self, variant, true);
					code = kCornerCodes[corner][pick];
				} else {
					tile = FillTile(over, int((h >> 4) % kFillVariants));  // a tile nearly surrounded: take the neighbour's
				}
			}
			words[size_t(r) * size_t(regions.width) + size_t(c)] = uint16_t((code << 12) | tile);
		}
	return words;
}

TextureTiles TilePainter::Finish()
{
	TextureTiles out;
	out.tiles = mTiles;
	const size_t n = mTiles.size();
	// A seeded shuffle, then every fixed point swapped with its neighbour: no map number equals its texture.
	std::vector<uint16_t> perm(n);
	for (size_t i = 0; i < n; i++) perm[i] = uint16_t(i);
	for (size_t i = n; i > 1; i--) {
		size_t j = size_t(HashNoise(int(i), 77, mSeed) * float(i)) % i;
		std::swap(perm[i - 1], perm[j]);
	}
	if (n > 1)
		for (size_t i = 0; i < n; i++)
			if (perm[i] == i) std::swap(perm[i], perm[(i + 1) % n]);
	out.xlat = perm;
	out.mapNumber.assign(n, 0);
	for (size_t m = 0; m < n; m++) out.mapNumber[perm[m]] = uint16_t(m);
	return out;
}

void MapWords(std::vector<uint16_t>& words, const TextureTiles& textures)
{
	for (uint16_t& w : words) w = uint16_t((w & 0xF000) | textures.mapNumber[w & 0x0FFF]);
}

}  // namespace Levels
