// Numbered textures: liquids, particles, lens flares and moon, pause-menu panels, fences and level previews.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "Content.h"

namespace Content {

namespace {
using namespace TextureKit;
// Used as a half-turn in radians when the hexagon folds its angle.
constexpr float kPi = 3.14159265358979f;

// Maps a texture number to its file, e.g. 128 becomes Images/Textures/128.tga.
std::string TexPath(int n) { return "Images/Textures/" + std::to_string(n) + ".tga"; }

// ---- particles (drawn additively: black is transparent) ----
Image Puff(int size, RGBA inner, RGBA outer, uint32_t seed)
{
	Image img(size, size);
	for (int y = 0; y < size; y++)
		for (int x = 0; x < size; x++) {
			// Pixel centres mapped to -1..1 across the image; for size 64, x = 0 gives -0.984 and
			// x = 63 gives 0.984.
			float dx = (x + 0.5f) / size * 2 - 1, dy = (y + 0.5f) / size * 2 - 1;
			float d = std::sqrt(dx * dx + dy * dy);
			// The noise roughens the falloff so the puff's edge is uneven.
			float n = Fbm(static_cast<float>(x) / size * 4, static_cast<float>(y) / size * 4, 4, 3, seed);
			// Distance is stretched by 1.1 minus 0.4 times the noise, so high noise pushes the
			// puff further out; e.g. n = 0.5 and d = 0.5 give k = 0.55, and the corners clamp to
			// 0.
			float k = std::clamp(1 - d * (1.1f - 0.4f * n), 0.0f, 1.0f);
			// Colour moves from outer to inner by k squared and brightness falls with k, so the
			// rim goes to black, which adds nothing when drawn additively.
			img.Set(x, y, Shade(Mix(outer, inner, k * k), k));
		}
	return img;
}

Image Drop(int size)
{
	Image img(size, size);
	for (int y = 0; y < size; y++)
		for (int x = 0; x < size; x++) {
			float dx = (x + 0.5f) / size * 2 - 1, dy = (y + 0.5f) / size * 2 - 1;
			// Tear shape: narrower toward the top.
			float w = 0.55f + 0.35f * (dy + 1) / 2;
			float d = std::sqrt((dx / w) * (dx / w) + dy * dy);
			float k = std::clamp(1 - d, 0.0f, 1.0f);
			// Highlight spot: full at (-0.2, 0.2) and gone 0.2 away, since the distance is
			// multiplied by 5.
			float hi = std::clamp(1 - std::sqrt((dx + 0.2f) * (dx + 0.2f) + (dy - 0.2f) * (dy - 0.2f)) * 5, 0.0f, 1.0f);
			// The square root of k keeps the body bright until close to the edge.
			img.Set(x, y, Mix(Shade(RGBA{90, 160, 255}, std::sqrt(k)), RGBA{255, 255, 255}, hi));
		}
	return img;
}

// ---- lens flares and moon ----
Image Hexagon(int size, RGBA color)
{
	Image img(size, size);
	for (int y = 0; y < size; y++)
		for (int x = 0; x < size; x++) {
			float dx = (x + 0.5f) / size * 2 - 1, dy = (y + 0.5f) / size * 2 - 1;
			float a = std::atan2(dy, dx);
			float r = std::sqrt(dx * dx + dy * dy);
			// Folding the absolute angle into one 60-degree sector gives the hexagon's edge radius
			// for a circumradius of 1: cos 30° = 0.866 on a flat side (a = 0) and 1 at a corner (a
			// = 30°).
			float seg = std::cos(kPi / 6) / std::cos(std::fmod(std::fabs(a) + kPi / 6, kPi / 3) - kPi / 6);
			// Shrunk to 0.85 and sharpened by 8, so the edge blends over 1/8 of the radius.
			float k = std::clamp((0.85f * seg - r) * 8, 0.0f, 1.0f);
			// Brightness rises from half at the centre to full at the rim.
			img.Set(x, y, Shade(color, k * (0.5f + 0.5f * r)));
		}
	return img;
}

Image Moon(int size)
{
	Image img(size, size);
	for (int y = 0; y < size; y++)
		for (int x = 0; x < size; x++) {
			float dx = (x + 0.5f) / size * 2 - 1, dy = (y + 0.5f) / size * 2 - 1;
			float d = std::sqrt(dx * dx + dy * dy);
			// Outside the disc there is only a faint halo: at d = 0.92 the glow is 0.48, scaled to
			// 0.24, falling to 0 at d = 1 and in the corners.
			if (d > 0.92f) {
				float glow = std::clamp((1 - d) * 6, 0.0f, 1.0f);
				img.Set(x, y, Shade(RGBA{120, 130, 160}, glow * 0.5f));
				continue;
			}
			float n = Fbm(static_cast<float>(x) / size * 6, static_cast<float>(y) / size * 6, 6, 4, 77);
			float crater = Cellular(static_cast<float>(x) / size * 5, static_cast<float>(y) / size * 5, 5, 91);
			// Cellular values under 0.25 count as craters, darkening by up to 0.2 where the value
			// is 0.
			float shade = 0.75f + 0.3f * n - (crater < 0.25f ? 0.2f * (1 - crater * 4) : 0);
			// Limb darkening: 1 at the centre, about 0.70 at the rim (d = 0.92).
			float limb = std::sqrt(std::max(0.0f, 1 - d * d * 0.6f));
			img.Set(x, y, Shade(RGBA{235, 235, 215}, shade * limb));
		}
	return img;
}

// ---- pause menu ----
// The panel is shown on a quad of aspect 0.8 : 0.608; drawn at that aspect, then squeezed into 512 x 256.
Image PausePanel(int highlighted)
{
	// 389 is 512 * 0.608 / 0.8 rounded down, the quad's aspect at full width.
	const int w = 512, h = 389;
	Image img = VerticalGradient(w, h, RGBA{40, 90, 40}, RGBA{15, 45, 20});
	FrameRect(img, 0, 0, w, h, 8, RGBA{200, 170, 60});
	FrameRect(img, 8, 8, w - 16, h - 16, 3, RGBA{90, 70, 20});
	// Entry bands follow the menu's hit test: y from +0.304 (top) to -0.304 (bottom).
	auto row = [&](float y) { return static_cast<int>((0.304f - y) / 0.608f * h); };
	const char* labels[3] = {"Resume", "End Game", "Quit"};
	// Edges of the three entries in menu y, top to bottom; entry i spans bands[i] to bands[i + 1],
	// so Resume covers row(0.0456) = 165 to row(-0.05168) = 227.
	const float bands[4] = {0.0456f, -0.05168f, -0.14288f, -0.24624f};
	int tw = Font_TextWidth("PAUSED", 72);
	// The title's top sits at row(0.28) = 15 px.
	Font_DrawText(img, (w - tw) / 2, row(0.28f), "PAUSED", 72, RGBA{255, 230, 120});
	for (int i = 0; i < 3; i++) {
		// Trimming two pixels at each side keeps neighbouring bands apart; Resume runs from 167 to
		// 225.
		int top = row(bands[i]) + 2, bottom = row(bands[i + 1]) - 2;
		// A highlighted value of 3 matches no entry, giving the panel with nothing lit.
		if (i == highlighted) {
			FillRoundRect(img, 60, top, w - 120, bottom - top, 12, RGBA{230, 200, 70});
			Bevel(img, 60, top, w - 120, bottom - top, 3, 0.25f);
		}
		// Text is 62% of the band height: 58 px gives size 35.
		int size = static_cast<int>((bottom - top) * 0.62f);
		int lw = Font_TextWidth(labels[i], size);
		RGBA color = i == highlighted ? RGBA{60, 30, 0} : RGBA{240, 240, 220};
		// Centred horizontally and vertically in the band, then raised by an eighth of the size.
		Font_DrawText(img, (w - lw) / 2, top + (bottom - top - size) / 2 - size / 8, labels[i], size, color);
	}
	// Squeezed to 512 x 256 so it stretches back to the quad's aspect when shown.
	return Resized(img, 512, 256);
}

// ---- fences (v runs bottom to top of the image's height; black is keyed out) ----
Image Pickets(int size, RGBA wood, bool pointed, int count)
{
	Image img(size, size);
	Image grain = Wood(size, 31, false);
	// With size 128 and 4 boards each period is 32 px: a 24 px board and an 8 px gap left black,
	// so keyed out.
	int period = size / count;
	for (int y = 0; y < size; y++)
		for (int x = 0; x < size; x++) {
			int px = x % period;
			int boardW = period * 3 / 4;
			bool inBoard = px < boardW;
			float fromTop = static_cast<float>(y);
			if (pointed) {
				float mid = std::fabs(px - boardW / 2.0f);
				// Pointed tops: the cut starts at 8% of the height over the board's centre and
				// drops 0.8 px per pixel outward; for size 128 it is 10.24 px at the centre and
				// 19.84 px at the board's edge.
				if (fromTop < size * 0.08f + mid * 0.8f) inBoard = false;
			}
			// Two rails, rows 33 to 40 and 90 to 98 for size 128, run across the gaps too.
			bool rail = (y > size * 0.25f && y < size * 0.32f) || (y > size * 0.7f && y < size * 0.77f);
			if (inBoard || rail) {
				RGBA g = grain.Get(y, x);  // grain runs along the boards
				RGBA c = Mix(wood, g, 0.45f);
				// The outermost columns of each board are darkened to mark its edges.
				if (px == 0 || px == boardW - 1) c = Shade(c, 0.7f);
				// Pure black would be keyed out, so wood that shades to black has its red channel
				// nudged to 1.
				if (c.r == 0 && c.g == 0 && c.b == 0) c.r = 1;
				img.Set(x, y, c);
			}
		}
	return img;
}

// Round logs lying one on another (the forest's low log fence): shaded as cylinders, the bark grain running
// along them, the gaps between the rounded ends keyed out.
Image StackedLogs(int size, int logs, uint32_t seed)
{
	Image img(size, size);
	Image bark = Bark(size, seed);
	// Logs fill the height exactly: three logs in 128 px have radius 21.33, centred at 106.67, 64
	// and 21.33.
	const float radius = size / (2.0f * logs);
	for (int i = 0; i < logs; i++) {
		float cy = size - radius * (2 * i + 1);  // from the bottom up
		for (int y = 0; y < size; y++)
			for (int x = 0; x < size; x++) {
				// Position across the log, -1 at one side to 1 at the other.
				float across = (y - cy) / radius;
				// A log's outline wobbles a little along its length.
				float edge = 0.96f - 0.06f * Fbm(static_cast<float>(x) / size * 4, static_cast<float>(i), 4, 2, seed + 3);
				// Pixels past the wobbling edge are left for the other logs or stay black.
				if (std::fabs(across) > edge) continue;
				float light = std::sqrt(std::max(0.0f, 1 - across * across));  // cylinder shading
				// Each log reads the bark 37 rows further down, so stacked logs don't repeat the
				// same grain.
				RGBA c = Mix(RGBA{92, 64, 38}, bark.Get(x, (y + i * 37) % size), 0.6f);
				// Brightness runs from 0.45 at the log's edge to 1.10 across its middle.
				c = Shade(c, 0.45f + 0.65f * light);
				if (c.r == 0 && c.g == 0 && c.b == 0) c.r = 1;
				img.Set(x, y, c);
			}
	}
	return img;
}

// Upright log stakes with rounded tops and cut rings (the forest's short palisade), tied by one rope.
Image LogStakes(int size, int stakes, uint32_t seed)
{
	Image img(size, size);
	Image bark = Bark(size, seed);
	const int period = size / stakes;
	for (int s = 0; s < stakes; s++) {
		// Half-width is 42% of the period; 128 px and 4 stakes give period 32, half-width 13.44
		// and centres at 16, 48, 80 and 112.
		float w = period * 0.42f;
		float cx = s * period + period / 2.0f;
		// Stakes differ in height; the image top is the fence's top.
		float top = size * (0.06f + 0.14f * HashNoise(s, 1, seed));
		for (int y = 0; y < size; y++)
			for (int x = 0; x < size; x++) {
				float across = (x + 0.5f - cx) / w;
				if (std::fabs(across) > 1) continue;
				// Rounded cap: the top row lies at top in the middle and 0.6 * w lower at the
				// sides, about 8 px for w = 13.44.
				float capY = top + w * (1 - std::sqrt(1 - across * across)) * 0.6f;
				if (y < capY) continue;
				float light = std::sqrt(1 - across * across);
				RGBA c = Mix(RGBA{110, 78, 46}, bark.Get((x * 3 + s * 11) % size, y), 0.55f);
				if (y < capY + 3) c = Mix(c, RGBA{196, 160, 110}, 0.6f);  // the cut end
				c = Shade(c, 0.5f + 0.6f * light);
				if (c.r == 0 && c.g == 0 && c.b == 0) c.r = 1;
				img.Set(x, y, c);
			}
	}
	// The rope: three rows from 42% of the height (53 to 55 for 128), drawn after the stakes so it
	// crosses them and the gaps alike.
	for (int y = int(size * 0.42f); y < int(size * 0.42f) + 3; y++)
		for (int x = 0; x < size; x++) img.Set(x, y, RGBA{150, 130, 90});
	return img;
}

Image Stalks(int size, uint32_t seed, RGBA base, RGBA tip, float minHeight, int count, bool cattail)
{
	Image img(size, size);
	MeshKit::Rng rng(seed);
	for (int i = 0; i < count; i++) {
		// Each stalk takes position, height (minHeight to full), width (2 to 5 px per 128) and
		// lean from the seeded generator, so a seed gives a fixed clump.
		float cx = rng.Range(0, static_cast<float>(size));
		float height = rng.Range(minHeight, 1.0f) * size;
		float width = rng.Range(2.0f, 5.0f) * size / 128;
		float lean = rng.Range(-0.15f, 0.15f);
		for (int y = 0; y < size; y++) {
			// Height above the bottom row; rows above the stalk's height are skipped, so stalks
			// grow from the image's bottom.
			float up = static_cast<float>(size - 1 - y);
			if (up > height) continue;
			float t = up / height;
			// The lean shifts the stalk by up to 0.15 px per pixel of height.
			float x = cx + lean * up;
			// Tapers to 30% of the width at the tip.
			float wcur = width * (1 - 0.7f * t);
			RGBA c = Mix(base, tip, t);
			// Cattails get a brown head from 72% to 92% of the stalk height, 1.8 times the base
			// width.
			if (cattail && t > 0.72f && t < 0.92f) {
				c = RGBA{100, 60, 30};
				wcur = width * 1.8f;
			}
			// Five samples from -wcur to +wcur paint the row's width, shaded 0.75 to 0.95 across
			// it.
			for (int k = -2; k <= 2; k++) {
				float xx = x + k * wcur / 2;
				// Wrapping x lets stalks near one side continue on the far side, so the texture
				// tiles sideways.
				int xi = (static_cast<int>(std::floor(xx)) % size + size) % size;
				img.Set(xi, y, Shade(c, 0.85f + 0.05f * k));
			}
		}
	}
	return img;
}

Image Roots(int size, uint32_t seed)
{
	Image img(size, size);
	MeshKit::Rng rng(seed);
	// Nine roots, each a random walk starting at row 0.
	for (int i = 0; i < 9; i++) {
		float x = rng.Range(0, static_cast<float>(size));
		float len = rng.Range(0.4f, 1.0f) * size;
		float w = rng.Range(3.0f, 7.0f) * size / 128;
		// Hanging from the top of the image, thinning downward.
		for (int y = 0; y < static_cast<int>(len); y++) {
			float t = y / len;
			// x drifts by up to 0.8 px each row, giving the root its wander.
			x += rng.Range(-0.8f, 0.8f);
			// The width shrinks to 20% of w at the root's end.
			float ww = w * (1 - t * 0.8f);
			for (int k = static_cast<int>(-ww); k <= static_cast<int>(ww); k++) {
				// Wrapped like the stalks, so roots crossing a side tile.
				int xi = ((static_cast<int>(x) + k) % size + size) % size;
				// Brightest along the root's middle column, down to about 0.7 at its sides.
				img.Set(xi, y, Shade(RGBA{120, 85, 50}, 0.7f + 0.3f * (1 - std::fabs(static_cast<float>(k)) / (ww + 1))));
			}
		}
	}
	return img;
}

Image TreeWall(int size)
{
	Image img = Bark(size, 55);
	// Dark gaps between trunks keyed out.
	for (int y = 0; y < size; y++)
		for (int x = 0; x < size; x++) {
			// Two trunks per image: for 128, columns 0 to 7 and 64 to 71 become the black gaps.
			int px = x % (size / 2);
			if (px < size / 16) img.Set(x, y, RGBA{0, 0, 0});
		}
	return img;
}

Image HiveWall(int size)
{
	Image img = Honeycomb(size, 66, 8);
	for (int y = 0; y < size; y++)
		for (int x = 0; x < size; x++) {
			RGBA c = img.Get(x, y);
			// Pure black in the honeycomb is nudged to 1 so none of the wall is keyed out.
			if (c.r == 0 && c.g == 0 && c.b == 0) img.Set(x, y, RGBA{1, 1, 1});
		}
	return img;
}

// ---- level-select previews ----
struct Preview {
	RGBA skyTop, skyBottom, ground, accent;
	const char* name;
	int kind;  // 0 lawn, 1 pond, 2 forest, 3 hive, 4 night, 5 ant hill
};

Image LevelPreview(const Preview& p, uint32_t seed)
{
	const int s = 256;
	Image img = VerticalGradient(s, s, p.skyTop, p.skyBottom);
	MeshKit::Rng rng(seed);
	// The hive and ant-hill kinds fill the whole image with ground; the others keep sky above row
	// 150.
	int horizon = p.kind == 3 || p.kind == 5 ? 0 : 150;
	for (int y = horizon; y < s; y++)
		for (int x = 0; x < s; x++) {
			float n = Fbm(static_cast<float>(x) / s * 8, static_cast<float>(y) / s * 8, 8, 3, seed);
			img.Set(x, y, Shade(p.ground, 0.7f + 0.5f * n));
		}
	switch (p.kind) {
	case 0:
		for (int i = 0; i < 40; i++) {
			// Forty flowers scattered over the lawn below the horizon.
			float x = rng.Range(0, s), y = rng.Range(150, s);
			FillCircle(img, x, y, 3, RGBA{250, 250, 250});
			FillCircle(img, x, y, 1.2f, RGBA{240, 200, 40});
		}
		FillCircle(img, 200, 50, 22, RGBA{255, 240, 150});
		break;
	case 1:
		// Water covers rows 170 to 255, with lily pads drawn on it.
		FillRect(img, 0, 170, s, 86, RGBA{40, 110, 170});
		for (int i = 0; i < 8; i++) {
			float x = rng.Range(10, s - 10), y = rng.Range(185, s - 10);
			FillCircle(img, x, y, 14, RGBA{50, 140, 50});
		}
		FillCircle(img, 60, 45, 20, RGBA{255, 240, 150});
		break;
	case 2:
		for (int i = 0; i < 6; i++) {
			int x = 15 + i * 45;
			FillRect(img, x, 40, 16, 120, RGBA{90, 60, 35});
			FillCircle(img, x + 8.0f, 50, 34, RGBA{30, 100, 35});
		}
		break;
	case 3: {
		// The honeycomb covers the whole picture, sky and ground alike.
		Image comb = Honeycomb(s, seed, 6);
		Blit(img, comb, 0, 0);
		FillCircle(img, 128, 128, 40, RGBA{250, 220, 60});
		// Three dark stripes across the yellow circle.
		for (int k = 0; k < 3; k++) FillRect(img, 98, 108 + k * 18, 60, 8, RGBA{30, 25, 10});
		break;
	}
	case 4:
		// Stars only in the top 140 rows.
		for (int i = 0; i < 50; i++) FillCircle(img, rng.Range(0, s), rng.Range(0, 140), 1.2f, RGBA{255, 255, 220});
		FillCircle(img, 190, 50, 22, RGBA{230, 230, 210});
		// Seven small yellow-green dots scattered over rows 100 to 200.
		for (int i = 0; i < 7; i++) FillCircle(img, rng.Range(20, s - 20), rng.Range(100, 200), 4, RGBA{220, 255, 90});
		break;
	case 5:
		for (int i = 0; i < 6; i++) {
			float x = rng.Range(20, s - 20), y = rng.Range(20, s - 60);
			FillRoundRect(img, static_cast<int>(x) - 30, static_cast<int>(y), 60, 30, 14, RGBA{40, 25, 15});
		}
		// An orange band across the bottom 36 rows.
		FillRect(img, 0, 220, s, 36, RGBA{230, 90, 20});
		break;
	}
	// The name sits on a light plate centred near the bottom, 20 px wider than the text.
	int tw = Font_TextWidth(p.name, 28);
	FillRoundRect(img, (s - tw) / 2 - 10, 206, tw + 20, 40, 10, RGBA{250, 245, 220});
	Font_DrawText(img, (s - tw) / 2, 210, p.name, 28, RGBA{40, 60, 30});
	// The 6 px frame goes on after the picture and label.
	FrameRect(img, 0, 0, s, s, 6, RGBA{250, 220, 100});
	// Black is keyed out when shown: keep the picture free of pure black.
	for (int y = 0; y < s; y++)
		for (int x = 0; x < s; x++) {
			RGBA c = img.Get(x, y);
			if (c.r == 0 && c.g == 0 && c.b == 0) img.Set(x, y, RGBA{1, 1, 1});
		}
	return img;
}
}  // namespace

// Writes each texture under its number through TexPath, grouped by kind.
void Textures_Generate(Output& out)
{
	// Liquids.
	out.WriteTga(TexPath(128), Water(128, 128, RGBA{30, 90, 150}, RGBA{120, 200, 240}), false);
	out.WriteTga(TexPath(129), Water(128, 129, RGBA{30, 80, 60}, RGBA{110, 170, 140}), false);
	out.WriteTga(TexPath(200), Water(128, 200, RGBA{200, 120, 10}, RGBA{255, 210, 70}), false);
	out.WriteTga(TexPath(201), Water(128, 201, RGBA{40, 60, 20}, RGBA{120, 150, 50}), false);
	out.WriteTga(TexPath(202), Lava(128, 202), false);

	// Particle images 0-7.
	out.WriteTga(TexPath(130), Puff(64, RGBA{255, 200, 80}, RGBA{140, 40, 10}, 130), false);
	out.WriteTga(TexPath(131), Star(64, RGBA{255, 240, 150}, 4, 6), false);
	out.WriteTga(TexPath(132), Drop(64), false);
	out.WriteTga(TexPath(133), RadialGlow(64, RGBA{255, 255, 255}, RGBA{80, 80, 120}, 2), false);
	out.WriteTga(TexPath(134), Puff(64, RGBA{200, 255, 120}, RGBA{40, 90, 20}, 134), false);
	out.WriteTga(TexPath(135), RadialGlow(64, RGBA{255, 255, 200}, RGBA{255, 100, 10}, 1.5f), false);
	out.WriteTga(TexPath(136), Star(64, RGBA{120, 230, 255}, 6, 4), false);
	out.WriteTga(TexPath(137), Ring(64, RGBA{255, 210, 40}, 0.6f, 0.3f), false);

	// Lens flares 0-3 and the moon.
	out.WriteTga(TexPath(1000), RadialGlow(128, RGBA{255, 250, 220}, RGBA{255, 150, 40}, 3), false);
	out.WriteTga(TexPath(1001), Ring(128, RGBA{120, 200, 255}, 0.75f, 0.12f), false);
	out.WriteTga(TexPath(1002), RadialGlow(128, RGBA{150, 255, 150}, RGBA{20, 80, 40}, 1), false);
	out.WriteTga(TexPath(1003), Hexagon(128, RGBA{255, 160, 220}), false);
	out.WriteTga(TexPath(1004), Moon(128), false);

	// Pause menu: 1500 + highlighted entry, 1503 none.
	for (int s = 0; s < 4; s++) out.WriteTga(TexPath(1500 + s), PausePanel(s), false);

	// Fences by type.
	out.WriteTga(TexPath(2000), Pickets(128, RGBA{230, 225, 210}, true, 4), false);
	out.WriteTga(TexPath(2001), StackedLogs(128, 3, 2001), false);
	out.WriteTga(TexPath(2002), Stalks(128, 2002, RGBA{40, 110, 30}, RGBA{140, 190, 70}, 0.5f, 40, false), false);
	out.WriteTga(TexPath(2003), LogStakes(128, 4, 2003), false);
	out.WriteTga(TexPath(2004), Pickets(128, RGBA{70, 60, 80}, true, 4), false);
	out.WriteTga(TexPath(2005), Stalks(128, 2005, RGBA{50, 90, 30}, RGBA{120, 160, 60}, 0.6f, 24, true), false);
	out.WriteTga(TexPath(2006), Roots(128, 2006), false);
	out.WriteTga(TexPath(2007), TreeWall(128), false);
	out.WriteTga(TexPath(2008), HiveWall(128), false);

	// Level-select previews, one per level.
	const Preview previews[10] = {
	    {{120, 180, 255}, {200, 230, 255}, {70, 150, 50}, {}, "Training", 0},
	    {{100, 160, 250}, {190, 220, 255}, {60, 140, 40}, {}, "Lawn", 0},
	    {{110, 170, 230}, {190, 220, 240}, {80, 120, 60}, {}, "Pond", 1},
	    {{90, 150, 200}, {170, 210, 220}, {60, 90, 40}, {}, "Forest", 2},
	    {{110, 150, 220}, {200, 210, 230}, {50, 100, 40}, {}, "Hive Attack", 2},
	    {{160, 100, 20}, {220, 160, 40}, {180, 120, 20}, {}, "Bee Hive", 3},
	    {{150, 90, 20}, {210, 140, 30}, {170, 110, 20}, {}, "Queen Bee", 3},
	    {{10, 10, 40}, {40, 40, 90}, {20, 40, 30}, {}, "Night Attack", 4},
	    {{70, 45, 25}, {110, 75, 45}, {90, 60, 35}, {}, "Ant Hill", 5},
	    {{80, 35, 20}, {130, 60, 30}, {100, 50, 30}, {}, "Ant King", 5},
	};
	// Preview i becomes texture 3510 + i and uses that number as its seed, so each preview's
	// scatter is fixed.
	for (int i = 0; i < 10; i++) out.WriteTga(TexPath(3510 + i), LevelPreview(previews[i], 3510 + i), false);
}

}  // namespace Content
