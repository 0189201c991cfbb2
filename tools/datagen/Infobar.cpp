// Infobar art: the 31 HUD sprites (24-bit, pure black = transparent) and the 8-bit ball-time gauge template.
//
// Layout of the top bar (640 x 62): lives at x 11/53/95, counter B at 141, counter C at 196, the gauge (a U
// around the item slots) at x 260-380 from y 6 down to y 48, slots 284-320 and 320-356 (rows 1-36), health bar kept
// free at x 274-366, y 50-56, lady-bug icon at 396 and rescue marks from x 476. The ball icon (307-333, rows 17-42)
// and the slots sit inside the U: the gauge is redrawn without redrawing the ball icon, so they must not overlap
// its lit pixels (the U's bottom band is rows 43-48). The bottom bar keeps x 220-420, y 20-40
// (texture y 84-104) free for the boss bar.
#include <algorithm>
#include <cmath>
#include <string>

#include "Content.h"

namespace Content {

namespace {
using namespace TextureKit;
constexpr float kPi = 3.14159265358979f;
constexpr RGBA kKey = {0, 0, 0, 255};

constexpr int kGaugeWidth = 120;
constexpr int kGaugeHeight = 43;
constexpr int kGaugeArmWidth = 13;   // the U's two upright arms
constexpr int kGaugeBandHeight = 6;  // its bottom band, below the slots and the ball icon
constexpr int kSlotSize = 36;

std::string BarPath(int n) { return "Images/Infobar/" + std::to_string(n) + ".tga"; }

// Sprites use pure black as their transparent colour, so drawn colours never are pure black.
RGBA Opaque(RGBA c)
{
	if (c.r == 0 && c.g == 0 && c.b == 0) c.b = 1;
	return c;
}

void Disc(Image& img, float cx, float cy, float r, RGBA c)
{
	// Hard-edged so no pixel blends toward the black key.
	for (int y = 0; y < img.height; y++)
		for (int x = 0; x < img.width; x++) {
			float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
			if (dx * dx + dy * dy <= r * r) img.Set(x, y, Opaque(c));
		}
}

void Rect(Image& img, int x, int y, int w, int h, RGBA c) { FillRect(img, x, y, w, h, Opaque(c)); }

Image LifeIcon()
{
	// The hero's face: round blue-grey head with big eyes and antennae.
	Image img(40, 40, kKey);
	Rect(img, 12, 2, 3, 10, RGBA{60, 60, 80});
	Rect(img, 25, 2, 3, 10, RGBA{60, 60, 80});
	Disc(img, 13, 3, 3, RGBA{240, 200, 60});
	Disc(img, 27, 3, 3, RGBA{240, 200, 60});
	Disc(img, 20, 23, 16, RGBA{70, 90, 150});
	Disc(img, 20, 25, 13, RGBA{110, 140, 210});
	Disc(img, 14, 21, 5, RGBA{255, 255, 255});
	Disc(img, 26, 21, 5, RGBA{255, 255, 255});
	Disc(img, 15, 22, 2.5f, RGBA{20, 20, 30});
	Disc(img, 25, 22, 2.5f, RGBA{20, 20, 30});
	Rect(img, 15, 31, 10, 2, RGBA{40, 40, 60});
	return img;
}

// Counter B: a four-leaf clover filling one leaf per item.
Image CloverCounter(int leaves)
{
	Image img(50, 44, kKey);
	const float pos[4][2] = {{17, 14}, {33, 14}, {33, 30}, {17, 30}};
	for (int i = 0; i < 4; i++) {
		RGBA c = i < leaves ? RGBA{250, 210, 40} : RGBA{70, 90, 60};
		Disc(img, pos[i][0], pos[i][1], 9, Shade(c, 0.75f));
		Disc(img, pos[i][0] - 1, pos[i][1] - 1, 7, c);
	}
	Rect(img, 24, 20, 2, 22, RGBA{60, 120, 40});
	return img;
}

// Counter C: a red gem built of four quarters.
Image GemCounter(int quarters)
{
	Image img(50, 44, kKey);
	for (int y = 0; y < 44; y++)
		for (int x = 0; x < 50; x++) {
			float dx = std::fabs(x + 0.5f - 25) / 20, dy = std::fabs(y + 0.5f - 22) / 20;
			if (dx + dy > 1) continue;
			int q = (x < 25 ? 0 : 1) + (y < 22 ? 0 : 2);
			const int order[4] = {0, 1, 3, 2};
			int rank = 0;
			for (int k = 0; k < 4; k++)
				if (order[k] == q) rank = k;
			bool lit = rank < quarters;
			RGBA base = lit ? RGBA{230, 40, 60} : RGBA{80, 60, 70};
			float facet = 0.8f + 0.4f * ((x < 25) != (y < 22) ? 1.0f : 0.0f) * 0.5f;
			img.Set(x, y, Opaque(Shade(base, facet)));
		}
	return img;
}

Image LadyBugIcon(bool allRescued)
{
	Image img(44, 44, kKey);
	Disc(img, 22, 24, 17, RGBA{210, 30, 30});
	Disc(img, 22, 8, 7, RGBA{30, 30, 30});
	Rect(img, 21, 10, 2, 30, RGBA{30, 30, 30});
	for (auto p : {std::pair{14, 20}, {30, 20}, {13, 31}, {31, 31}, {22, 36}}) Disc(img, p.first, p.second, 3.2f, RGBA{30, 30, 30});
	if (allRescued) {
		// A gold star over the shoulder.
		for (int y = 0; y < 16; y++)
			for (int x = 0; x < 16; x++) {
				float dx = x - 7.5f, dy = y - 7.5f;
				float a = std::atan2(dy, dx), r = std::sqrt(dx * dx + dy * dy);
				float lim = 3.5f + 4.5f * std::pow(std::fabs(std::cos(a * 2.5f)), 3.0f);
				if (r < lim) img.Set(28 + x, y, Opaque(RGBA{255, 220, 40}));
			}
	} else {
		// Cage bars.
		for (int x = 4; x < 44; x += 8) Rect(img, x, 2, 2, 40, RGBA{170, 170, 180});
		Rect(img, 2, 2, 40, 2, RGBA{170, 170, 180});
	}
	return img;
}

Image RescueMark()
{
	Image img(20, 20, kKey);
	Disc(img, 10, 11, 8, RGBA{220, 40, 40});
	Disc(img, 10, 4, 3.5f, RGBA{30, 30, 30});
	Rect(img, 9, 5, 2, 13, RGBA{30, 30, 30});
	Disc(img, 6, 11, 1.8f, RGBA{30, 30, 30});
	Disc(img, 14, 11, 1.8f, RGBA{30, 30, 30});
	return img;
}

Image Slot(RGBA item, int kind)  // kind: 0 empty, 1 money, 2 key
{
	Image img(kSlotSize, kSlotSize, kKey);
	FillRoundRect(img, 0, 0, kSlotSize, kSlotSize, 7, RGBA{50, 70, 40});
	FillRoundRect(img, 3, 3, kSlotSize - 6, kSlotSize - 6, 5, RGBA{25, 40, 22});
	if (kind == 1) {
		Disc(img, 18, 18, 11, RGBA{180, 140, 20});
		Disc(img, 18, 18, 9, RGBA{250, 210, 50});
		Rect(img, 17, 11, 2, 14, RGBA{180, 140, 20});
	} else if (kind == 2) {
		Disc(img, 11, 18, 7, item);
		Disc(img, 11, 18, 3, RGBA{25, 40, 22});
		Rect(img, 16, 16, 15, 4, item);
		Rect(img, 25, 20, 3, 6, item);
		Rect(img, 29, 20, 2, 4, item);
	}
	// Re-key the rounded corners that were blended toward black.
	for (int y = 0; y < kSlotSize; y++)
		for (int x = 0; x < kSlotSize; x++) {
			RGBA c = img.Get(x, y);
			if (c.r < 20 && c.g < 20 && c.b < 20) img.Set(x, y, kKey);
		}
	return img;
}

Image BallIcon()
{
	Image img(26, 26, kKey);
	Disc(img, 13, 13, 12, RGBA{60, 80, 140});
	Disc(img, 12, 12, 10, RGBA{100, 130, 200});
	for (int k = 0; k < 3; k++) Rect(img, 4 + k * 7, 5, 2, 16, RGBA{60, 80, 140});
	Disc(img, 9, 8, 2.5f, RGBA{220, 230, 255});
	return img;
}

Image TopBar()
{
	Image img = VerticalGradient(640, 62, RGBA{70, 130, 50}, RGBA{40, 90, 30});
	for (int y = 0; y < 62; y++)
		for (int x = 0; x < 640; x++) {
			float n = Fbm(x / 64.0f, y / 64.0f, 10, 3, 157);
			img.Set(x, y, Opaque(Shade(img.Get(x, y), 0.85f + 0.3f * n)));
		}
	auto well = [&](int x, int y, int w, int h) {
		FillRoundRect(img, x, y, w, h, 6, RGBA{30, 60, 25});
		Bevel(img, x, y, w, h, 2, -0.2f);
	};
	well(6, 1, 132, 44);     // lives
	well(139, 1, 112, 44);   // counters
	well(256, 2, 128, 58);   // gauge, slots, health
	well(392, 1, 240, 52);   // lady bugs
	FillRect(img, 274, 50, 92, 6, RGBA{20, 35, 15});  // health bar groove
	FillRect(img, 0, 60, 640, 2, RGBA{25, 50, 20});
	return img;
}

Image BottomBar()
{
	Image img = VerticalGradient(640, 60, RGBA{40, 90, 30}, RGBA{70, 130, 50});
	for (int y = 0; y < 60; y++)
		for (int x = 0; x < 640; x++) {
			float n = Fbm(x / 64.0f, y / 64.0f, 10, 3, 158);
			img.Set(x, y, Opaque(Shade(img.Get(x, y), 0.85f + 0.3f * n)));
		}
	FillRect(img, 0, 0, 640, 2, RGBA{25, 50, 20});
	FillRoundRect(img, 212, 14, 216, 32, 8, RGBA{90, 30, 20});
	FillRect(img, 220, 20, 200, 20, RGBA{30, 10, 8});
	return img;
}

// The gauge: a U-shaped band around the slots; grey level v lights when the gauge reaches v - 1, so the values run
// 1..181 from the top of the left arm, down, across the bottom and up the right arm.
Image NitroGauge()
{
	Image img(kGaugeWidth, kGaugeHeight, RGBA{0, 0, 0, 255});
	const float arm = kGaugeHeight - kGaugeBandHeight;
	const float total = 2 * arm + kGaugeWidth;
	for (int y = 0; y < kGaugeHeight; y++)
		for (int x = 0; x < kGaugeWidth; x++) {
			float along;
			if (y >= arm)
				along = arm + static_cast<float>(x) / (kGaugeWidth - 1) * kGaugeWidth;
			else if (x < kGaugeArmWidth)
				along = static_cast<float>(y);
			else if (x >= kGaugeWidth - kGaugeArmWidth)
				along = arm + kGaugeWidth + (arm - 1 - y);
			else
				continue;
			int v = std::clamp(1 + static_cast<int>(along / total * 180.0f), 1, 181);
			uint8_t g = static_cast<uint8_t>(v);
			img.Set(x, y, RGBA{g, g, g, 255});
		}
	return img;
}
}  // namespace

void Infobar_Generate(Output& out)
{
	Image life = LifeIcon();
	for (int i = 0; i < 3; i++) out.WriteTga(BarPath(128 + i), life, false);
	for (int k = 1; k <= 4; k++) out.WriteTga(BarPath(130 + k), CloverCounter(k), false);
	for (int k = 1; k <= 4; k++) out.WriteTga(BarPath(134 + k), GemCounter(k), false);
	out.WriteTga(BarPath(139), LadyBugIcon(false), false);
	out.WriteTga(BarPath(140), LadyBugIcon(true), false);
	out.WriteTga(BarPath(141), RescueMark(), false);
	out.WriteTga(BarPath(142), Slot({}, 0), false);
	out.WriteTga(BarPath(143), Slot({}, 0), false);
	out.WriteTga(BarPath(144), Slot({}, 1), false);
	out.WriteTga(BarPath(145), Slot({}, 1), false);
	const RGBA keyColors[5] = {{230, 60, 50}, {60, 120, 240}, {60, 200, 80}, {250, 220, 50}, {190, 90, 220}};
	for (int k = 0; k < 5; k++) {
		Image key = Slot(keyColors[k], 2);
		out.WriteTga(BarPath(146 + 2 * k), key, false);
		out.WriteTga(BarPath(147 + 2 * k), key, false);
	}
	out.WriteTga(BarPath(156), BallIcon(), false);
	out.WriteTga(BarPath(157), TopBar(), false);
	out.WriteTga(BarPath(158), BottomBar(), false);
	out.WriteGreyTga("Images/Infobar/NitroGauge.tga", NitroGauge());
	(void)kPi;
}

}  // namespace Content
