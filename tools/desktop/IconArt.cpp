// The icon drawing. Each pixel is the average of a grid of samples; each sample composites the layers
// back to front in premultiplied alpha. Coordinates run from -1 (left, top) to +1 (right, bottom).
#include "IconArt.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace IconArt {

namespace {

struct Rgba
{
	float r = 0, g = 0, b = 0, a = 0;   // premultiplied
};

struct Color
{
	float r, g, b;
};

constexpr Color Rgb(int r, int g, int b)
{
	return {r / 255.0f, g / 255.0f, b / 255.0f};
}

// The hero's colours as the creature generator paints them.
constexpr Color kShell = Rgb(90, 120, 195);
constexpr Color kAccent = Rgb(150, 180, 235);
constexpr Color kTips = Rgb(245, 205, 70);
constexpr Color kLimb = Rgb(70, 90, 150);
constexpr Color kOutline = Rgb(28, 36, 66);
constexpr Color kGrassLight = Rgb(140, 205, 95);
constexpr Color kGrassDark = Rgb(60, 135, 60);
constexpr Color kBadgeRim = Rgb(30, 80, 38);

// The ball: centre and radius.
constexpr float kBallX = 0.0f, kBallY = 0.06f, kBallR = 0.54f;

void Over(Rgba& dst, Color c, float alpha)
{
	alpha = std::clamp(alpha, 0.0f, 1.0f);
	dst.r = c.r * alpha + dst.r * (1 - alpha);
	dst.g = c.g * alpha + dst.g * (1 - alpha);
	dst.b = c.b * alpha + dst.b * (1 - alpha);
	dst.a = alpha + dst.a * (1 - alpha);
}

float DistanceToSegment(float px, float py, float ax, float ay, float bx, float by)
{
	const float dx = bx - ax, dy = by - ay;
	const float t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
	const float ex = px - (ax + t * dx), ey = py - (ay + t * dy);
	return std::sqrt(ex * ex + ey * ey);
}

// Distance to a quadratic curve from a through control c to b, as a chain of short segments.
float DistanceToCurve(float px, float py, float ax, float ay, float cx, float cy, float bx, float by)
{
	constexpr int kSteps = 12;
	float best = 1e9f;
	float lx = ax, ly = ay;
	for (int i = 1; i <= kSteps; i++)
	{
		const float t = float(i) / kSteps, u = 1 - t;
		const float x = u * u * ax + 2 * u * t * cx + t * t * bx;
		const float y = u * u * ay + 2 * u * t * cy + t * t * by;
		best = std::min(best, DistanceToSegment(px, py, lx, ly, x, y));
		lx = x, ly = y;
	}
	return best;
}

Color Mix(Color a, Color b, float t)
{
	return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Color Scale(Color c, float k)
{
	return {std::min(1.0f, c.r * k), std::min(1.0f, c.g * k), std::min(1.0f, c.b * k)};
}

// One sample of the picture at (x, y).
Rgba Sample(float x, float y)
{
	Rgba out;

	// Badge: a grass-green disc, lighter at the top, with a dark rim.
	const float badge = std::sqrt(x * x + y * y);
	if (badge < 0.96f)
	{
		Over(out, badge > 0.90f ? kBadgeRim : Mix(kGrassLight, kGrassDark, (y + 1) / 2), 1);
	}

	// Shadow under the ball.
	{
		const float sx = x / 0.50f, sy = (y - 0.66f) / 0.11f;
		const float d = sx * sx + sy * sy;
		if (d < 1)
			Over(out, {0, 0, 0}, 0.35f * (1 - d));
	}

	// Legs tucked in under the ball, three a side.
	for (int side = -1; side <= 1; side += 2)
		for (int i = 0; i < 3; i++)
		{
			const float ax = side * (0.20f + 0.14f * i), ay = 0.46f - 0.06f * i;
			const float bx = side * (0.30f + 0.17f * i), by = 0.66f - 0.05f * i;
			if (DistanceToSegment(x, y, ax, ay, bx, by) < 0.045f)
				Over(out, kLimb, 1);
		}

	// Antennae curling out of the top, with yellow tips.
	for (int side = -1; side <= 1; side += 2)
	{
		const float ax = side * 0.16f, ay = -0.40f;
		const float cx = side * 0.20f, cy = -0.82f;
		const float bx = side * 0.50f, by = -0.70f;
		if (DistanceToCurve(x, y, ax, ay, cx, cy, bx, by) < 0.04f)
			Over(out, kOutline, 1);
		const float tx = x - bx, ty = y - by;
		const float tip = std::sqrt(tx * tx + ty * ty);
		if (tip < 0.10f)
			Over(out, tip > 0.075f ? kOutline : kTips, 1);
	}

	// The ball: a lit sphere of shell plates; seams run across it as circles around a tilted axis.
	const float bx = (x - kBallX) / kBallR, by = (y - kBallY) / kBallR;
	const float r2 = bx * bx + by * by;
	if (r2 < 1)
	{
		const float nz = std::sqrt(1 - r2);
		const float lx = -0.45f, ly = -0.6f, lz = 0.66f;   // light from the upper left, towards the viewer
		const float diffuse = std::max(0.0f, bx * lx + by * ly + nz * lz);
		const float ax = 0.85f, ay = -0.35f, az = 0.40f;  // the curled body's axis
		const float along = bx * ax + by * ay + nz * az;
		// Five plates: light and dark shell in turn, seams between them.
		const float plate = (along + 1) * 2.5f;
		const float seam = std::abs(plate - std::round(plate));
		Color c = (int(plate) % 2 == 0) ? kShell : Mix(kShell, kAccent, 0.55f);
		c = Scale(c, 0.45f + 0.75f * diffuse);
		if (seam < 0.08f && plate > 0.5f && plate < 4.5f)
			c = Scale(kOutline, 1.2f);
		// A highlight where the light reflects towards the viewer.
		const float hx = lx, hy = ly, hz = lz + 1;
		const float hl = std::sqrt(hx * hx + hy * hy + hz * hz);
		const float spec = std::pow(std::max(0.0f, (bx * hx + by * hy + nz * hz) / hl), 40.0f);
		c = Mix(c, {1, 1, 1}, spec * 0.8f);
		Over(out, r2 > 0.90f ? kOutline : c, 1);
	}

	// Eyes peeking out at the front, low on the ball, looking at the viewer.
	for (int side = -1; side <= 1; side += 2)
	{
		const float ex = x - side * 0.15f, ey = y - 0.30f;
		const float d = std::sqrt(ex * ex * 1.3f + ey * ey);
		if (d < 0.115f)
			Over(out, d > 0.095f ? kOutline : Rgb(247, 247, 242), 1);
		const float px = ex - side * 0.02f, py = ey + 0.01f;
		if (std::sqrt(px * px + py * py) < 0.05f)
			Over(out, Rgb(15, 15, 20), 1);
	}
	return out;
}

}  // namespace

std::vector<uint8_t> DrawIcon(int size)
{
	if (size < 8 || size > 1024)
		throw std::invalid_argument("icon size must be 8 to 1024 pixels");
	// More samples for small sizes, where each pixel covers more of the drawing.
	const int grid = size <= 64 ? 8 : 4;
	std::vector<uint8_t> rgba(static_cast<size_t>(size) * size * 4);
	for (int py = 0; py < size; py++)
		for (int px = 0; px < size; px++)
		{
			Rgba sum;
			for (int sy = 0; sy < grid; sy++)
				for (int sx = 0; sx < grid; sx++)
				{
					const float x = ((px + (sx + 0.5f) / grid) / size) * 2 - 1;
					const float y = ((py + (sy + 0.5f) / grid) / size) * 2 - 1;
					const Rgba s = Sample(x, y);
					sum.r += s.r, sum.g += s.g, sum.b += s.b, sum.a += s.a;
				}
			const float n = float(grid * grid);
			const float a = sum.a / n;
			uint8_t* p = &rgba[(static_cast<size_t>(py) * size + px) * 4];
			// Back to straight alpha for the file.
			const auto channel = [&](float premultiplied) {
				return static_cast<uint8_t>(std::lround(std::clamp(a > 0 ? premultiplied / n / a : 0.0f, 0.0f, 1.0f) * 255));
			};
			p[0] = channel(sum.r);
			p[1] = channel(sum.g);
			p[2] = channel(sum.b);
			p[3] = static_cast<uint8_t>(std::lround(std::clamp(a, 0.0f, 1.0f) * 255));
		}
	return rgba;
}

}  // namespace IconArt
