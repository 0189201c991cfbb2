// Level kit: height shaping, region painting, vertex colours, item placement and the kit's own checks.
#include "LevelKit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "lib/TextureKit.h"

namespace Levels {

namespace {
constexpr int kNoisePeriod = 4096;  // noise lattice period, far larger than any map: no visible repeats

// The blend factor is not clamped here; every caller in this file passes a value in 0..1, such as
// a SmoothStep result or a clamped path fraction.
float Lerp(float a, float b, float t) { return a + (b - a) * t; }
}  // namespace

// ---- vertex grids ------------------------------------------------------------------------------------------

void VertexGrid::Init(int w, int d, float value)
{
	width = w;
	depth = d;
	// There is one height per tile corner, so a grid of w x d tiles holds (w + 1) x (d + 1)
	// values; for example, 141 x 141 for a 140-tile map. The sizes are widened to size_t before
	// multiplying.
	v.assign(size_t(w + 1) * size_t(d + 1), value);
}

void VertexGrid::ForEach(const std::function<void(float, float, float&)>& fn)
{
	// Rows and columns both run to their far edge inclusive, and the column is passed as x and the
	// row as z. Most shaping calls below blend toward a target rather than add to it, so a later
	// call overrides an earlier one, and the order of calls shapes the result.
	for (int r = 0; r <= depth; r++)
		for (int c = 0; c <= width; c++) fn(float(c), float(r), At(r, c));
}

float VertexGrid::Sample(float x, float z) const
{
	x = std::clamp(x, 0.0f, float(width));
	z = std::clamp(z, 0.0f, float(depth));
	// Clamping to width - 1 keeps the right and bottom edges inside the last cell. For example, x
	// = 140 on a 140-wide grid gives c = 139 and fx = 1, so At(r, c + 1) never reads past the row.
	int c = std::min(int(x), width - 1), r = std::min(int(z), depth - 1);
	float fx = x - c, fz = z - r;
	// Bilinear blend of the cell's four corners. At a tile's centre (fx = fz = 0.5) this is their
	// plain average.
	float top = Lerp(At(r, c), At(r, c + 1), fx), bottom = Lerp(At(r + 1, c), At(r + 1, c + 1), fx);
	return Lerp(top, bottom, fz);
}

// ---- shaping -------------------------------------------------------------------------------------------------

float SmoothStep(float t)
{
	t = std::clamp(t, 0.0f, 1.0f);
	// Cubic ease 3t² - 2t³ with zero slope at both ends. For example, t = 0.25 gives 0.15625 and t
	// = 0.5 gives 0.5. Inputs outside 0..1 are clamped, so callers can pass raw distance ratios.
	return t * t * (3 - 2 * t);
}

float DistToSegment(P2 p, P2 a, P2 b, float* along)
{
	float dx = b.x - a.x, dz = b.z - a.z;
	float len2 = dx * dx + dz * dz;
	// t is the projection of p onto ab, clamped to the segment. A zero-length segment gives t = 0,
	// so the result is the distance to a.
	float t = len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.z - a.z) * dz) / len2, 0.0f, 1.0f) : 0.0f;
	if (along) *along = t;
	float qx = a.x + dx * t - p.x, qz = a.z + dz * t - p.z;
	return std::sqrt(qx * qx + qz * qz);
}

float DistToPath(P2 p, const std::vector<P2>& path, float* along)
{
	// A one-point path is a single spot: the distance is measured straight to it, and the fraction
	// along is 0.
	if (path.size() == 1) {
		if (along) *along = 0;
		return std::hypot(p.x - path[0].x, p.z - path[0].z);
	}
	float total = 0;
	std::vector<float> lengths;
	for (size_t i = 0; i + 1 < path.size(); i++) {
		lengths.push_back(std::hypot(path[i + 1].x - path[i].x, path[i + 1].z - path[i].z));
		total += lengths.back();
	}
	float best = 1e30f, bestAlong = 0, before = 0;
	for (size_t i = 0; i + 1 < path.size(); i++) {
		float t = 0;
		float d = DistToSegment(p, path[i], path[i + 1], &t);
		if (d < best) {
			best = d;
			// The fraction is measured along the whole path length, not per segment. For example,
			// on (0,0)-(10,0)-(10,10), a nearest point halfway up the second segment gives (10 +
			// 5) / 20 = 0.75. Because the test is strict, equal distances keep the earlier
			// segment.
			bestAlong = total > 0 ? (before + t * lengths[i]) / total : 0;
		}
		before += lengths[i];
	}
	if (along) *along = bestAlong;
	return best;
}

void Hill(VertexGrid& g, P2 c, float radius, float height)
{
	g.ForEach([&](float x, float z, float& h) {
		float d = std::hypot(x - c.x, z - c.z) / radius;
		// Raised cosine: the full height is added at the centre, half at d = 0.5, and nothing at
		// the radius, where the slope is flat. It adds to what is already there.
		if (d < 1) h += height * 0.5f * (1 + std::cos(d * 3.14159265f));
	});
}

void Plateau(VertexGrid& g, P2 c, float rx, float rz, float height, float edge)
{
	g.ForEach([&](float x, float z, float& h) {
		// Distance outside a rounded rectangle whose corner radius is the easing width.
		float ox = std::max(std::fabs(x - c.x) - rx, 0.0f), oz = std::max(std::fabs(z - c.z) - rz, 0.0f);
		float outside = std::hypot(ox, oz);
		// w is 1 inside the rectangle and eases to 0 at edge tiles beyond it. Because the height
		// is blended toward the target rather than added, any earlier hills inside are flattened.
		float w = 1 - SmoothStep(outside / edge);
		h = Lerp(h, height, w);
	});
}

void Basin(VertexGrid& g, P2 c, float radius, float floor, float edge)
{
	g.ForEach([&](float x, float z, float& h) {
		// Inside the radius this is negative, SmoothStep clamps it to 0, and so w = 1 sets the
		// floor exactly.
		float outside = std::hypot(x - c.x, z - c.z) - radius;
		float w = 1 - SmoothStep(outside / edge);
		h = Lerp(h, floor, w);
	});
}

void Ramp(VertexGrid& g, P2 a, P2 b, float halfWidth, float ha, float hb, float edge)
{
	g.ForEach([&](float x, float z, float& h) {
		float t = 0;
		float outside = DistToSegment({x, z}, a, b, &t) - halfWidth;
		float w = 1 - SmoothStep(outside / edge);
		// The height along the ramp is 70% linear and 30% eased, which softens the ends a little.
		// Past either end t is clamped, so the height stays at ha or hb.
		h = Lerp(h, Lerp(ha, hb, SmoothStep(t) * 0.3f + t * 0.7f), w);
	});
}

void Carve(VertexGrid& g, const std::vector<P2>& path, float halfWidth, float height, float edge)
{
	g.ForEach([&](float x, float z, float& h) {
		// The ground is set to height rather than lowered, so a carve can also fill a dip that is
		// deeper than its bed.
		float outside = DistToPath({x, z}, path) - halfWidth;
		float w = 1 - SmoothStep(outside / edge);
		h = Lerp(h, height, w);
	});
}

void Roughen(VertexGrid& g, float amplitude, float period, uint32_t seed)
{
	g.ForEach([&](float x, float z, float& h) {
		float n = TextureKit::Fbm(x / period + 17.3f, z / period + 5.1f, kNoisePeriod, 4, seed);
		// Dividing by period sets the feature size in tiles. The noise is shifted so the offset
		// can be negative as well as positive, and amplitude scales it.
		h += (n * 2 - 1) * amplitude;
	});
}

void RimWall(VertexGrid& g, float band, float height)
{
	const float w = float(g.width), d = float(g.depth);
	g.ForEach([&](float x, float z, float& h) {
		// Distance in tiles to the nearest map edge. With band = 10, a vertex 5 tiles in gets t =
		// 1 - SmoothStep(0.5) = 0.5, halfway to the wall.
		float inside = std::min(std::min(x, w - x), std::min(z, d - z));
		float t = 1 - SmoothStep(inside / band);
		// Blending toward max(h, height) only ever raises the ground, so terrain already higher
		// than the wall is kept.
		h = Lerp(h, std::max(h, height), t);
	});
}

void Range(const VertexGrid& g, float& lo, float& hi)
{
	lo = *std::min_element(g.v.begin(), g.v.end());
	hi = *std::max_element(g.v.begin(), g.v.end());
}

// ---- regions -------------------------------------------------------------------------------------------------

void RegionMap::Init(int w, int d, int material)
{
	width = w;
	depth = d;
	// Regions are one byte per tile, not per corner, so there are w x d entries against the height
	// grid's (w + 1) x (d + 1).
	m.assign(size_t(w) * size_t(d), uint8_t(material));
}

void RegionMap::PaintWhere(int material, const std::function<bool(float, float)>& inside)
{
	for (int r = 0; r < depth; r++)
		for (int c = 0; c < width; c++)
			if (inside(c + 0.5f, r + 0.5f)) At(r, c) = uint8_t(material);
}

void RegionMap::PaintCircle(int material, P2 c, float radius)
{
	// The test is inclusive: a tile centre exactly on the radius is painted.
	PaintWhere(material, [&](float x, float z) { return std::hypot(x - c.x, z - c.z) <= radius; });
}

void RegionMap::PaintRect(int material, P2 lo, P2 hi)
{
	PaintWhere(material, [&](float x, float z) { return x >= lo.x && x <= hi.x && z >= lo.z && z <= hi.z; });
}

void RegionMap::PaintPath(int material, const std::vector<P2>& path, float halfWidth)
{
	PaintWhere(material, [&](float x, float z) { return DistToPath({x, z}, path) <= halfWidth; });
}

void RegionMap::PaintByHeight(int material, const VertexGrid& heights, float lo, float hi)
{
	PaintWhere(material, [&](float x, float z) {
		// Sampled at the tile centre, this is the mean of the tile's four corner heights.
		float h = heights.Sample(x, z);
		return h >= lo && h <= hi;
	});
}

void RegionMap::PaintSteep(int material, const VertexGrid& heights, float rise)
{
	for (int r = 0; r < depth; r++)
		for (int c = 0; c < width; c++) {
			// Unlike PaintWhere, this reads all four corners directly. A tile counts as steep when
			// the spread between its highest and lowest corner exceeds rise.
			float a = heights.At(r, c), b = heights.At(r, c + 1), e = heights.At(r + 1, c), f = heights.At(r + 1, c + 1);
			float lo = std::min({a, b, e, f}), hi = std::max({a, b, e, f});
			if (hi - lo > rise) At(r, c) = uint8_t(material);
		}
}

// ---- vertex colours ------------------------------------------------------------------------------------------

uint16_t Rgb565(float r, float g, float b)
{
	// Each channel is clamped to 0..1 and rounded to the nearest step. For example, red 0.5 gives
	// lround(15.5) = 16 out of 31.
	auto q = [](float v, int max) { return unsigned(std::lround(std::clamp(v, 0.0f, 1.0f) * max)); };
	// Red fills the top 5 bits, green the middle 6 and blue the low 5, so (1, 1, 1) packs to
	// 0xFFFF.
	return uint16_t((q(r, 31) << 11) | (q(g, 63) << 5) | q(b, 31));
}

std::vector<uint16_t> ColorVertices(const VertexGrid& heights,
	const std::function<std::array<float, 3>(float, float, float)>& tint, float variation, uint32_t seed)
{
	std::vector<uint16_t> out;
	// Colours come out in the height grid's order (rows, then columns), one per vertex.
	out.reserve(heights.v.size());
	for (int r = 0; r <= heights.depth; r++)
		for (int c = 0; c <= heights.width; c++) {
			std::array<float, 3> t = tint(float(c), float(r), heights.At(r, c));
			float broad = TextureKit::Fbm(c / 9.0f, r / 9.0f, kNoisePeriod, 3, seed) * 2 - 1;
			float fine = TextureKit::HashNoise(c, r, seed + 101) * 2 - 1;
			// Broad noise at a 9-tile scale weighs three quarters and per-vertex hash noise one
			// quarter. variation scales the resulting brightness swing around 1.
			float k = 1 + variation * (0.75f * broad + 0.25f * fine);
			// A slight hue drift so that neighbouring patches differ in colour, not only in brightness.
			float hue = TextureKit::Fbm(c / 14.0f + 3, r / 14.0f + 7, kNoisePeriod, 2, seed + 7) * 2 - 1;
			// The hue term pushes red and blue in opposite directions by the same fraction and
			// leaves green alone. Overshoot past 1 is clamped by Rgb565.
			out.push_back(Rgb565(t[0] * k * (1 + 0.5f * variation * hue), t[1] * k, t[2] * k * (1 - 0.5f * variation * hue)));
		}
	return out;
}

// ---- items -----------------------------------------------------------------------------------------------------

const Route* Level::FindRoute(const char* routeName) const
{
	// Names are compared by content. The first match is returned, or nullptr if none matches.
	for (const Route& r : routes)
		if (std::string(r.name) == routeName) return &r;
	return nullptr;
}

int8_t FacingEighths(P2 from, P2 to)
{
	// A heading h faces (-sin h, -cos h) in x and z.
	float heading = std::atan2(-(to.x - from.x), -(to.z - from.z));
	// The heading is rounded to the nearest quarter turn. ((q % 4) + 4) % 4 folds negative
	// quarters into 0..3, and doubling gives eighths 0, 2, 4 or 6. For example, facing due east,
	// atan2(-1, -0) is -π/2, so q = -1, which folds to 3 and gives 6.
	int quarter = int(std::lround(heading / (3.14159265f / 2)));
	return int8_t(((quarter % 4) + 4) % 4 * 2);
}

std::vector<Placement> Scatter(const Level& level, int type, int count, float spacing, float routeClearance,
	const std::function<bool(float, float)>& allowed, const std::function<std::array<int8_t, 4>(int)>& parms,
	uint32_t seed, const char* what)
{
	std::vector<P2> taken;
	// Existing items seed the spacing test, so each Scatter keeps clear of everything placed
	// before it. Calls that place big pieces should therefore come first.
	for (const Placement& p : level.items) taken.push_back(p.at);
	// Nothing stands inside a fence or on a patrol loop.
	constexpr float kLineClearance = 1.5f;
	std::vector<std::vector<P2>> lines;
	for (const LevelFence& f : level.fences) lines.push_back(f.nubs);
	for (const LevelSpline& s : level.splines) lines.push_back(BakedSplinePath(s));
	std::vector<Placement> out;
	// Attempts are capped at 60 per wanted item. A crowded filter can quietly return fewer than
	// count.
	const int attemptsLimit = count * 60;
	for (int attempt = 0; attempt < attemptsLimit && int(out.size()) < count; attempt++) {
		// Candidates depend only on the attempt index and seed, so a level rebuilds identically.
		// They are kept 1.5 tiles inside each edge.
		P2 p{1.5f + TextureKit::HashNoise(attempt, 1, seed) * (level.width - 3.0f),
			1.5f + TextureKit::HashNoise(attempt, 2, seed) * (level.depth - 3.0f)};
		if (!allowed(p.x, p.z)) continue;
		bool clear = true;
		// Clearance is measured from every route's waypoint line, not just the main one.
		for (const Route& r : level.routes) {
			std::vector<P2> path;
			for (const Waypoint& w : r.points) path.push_back(w.at);
			if (DistToPath(p, path) < routeClearance) clear = false;
		}
		for (const P2& q : taken)
			if (std::hypot(q.x - p.x, q.z - p.z) < spacing) clear = false;
		for (size_t i = 0; clear && i < lines.size(); i++)
			if (!lines[i].empty() && DistToPath(p, lines[i]) < kLineClearance) clear = false;
		if (!clear) continue;
		taken.push_back(p);
		Placement pl;
		pl.at = p;
		pl.type = type;
		// parms is indexed by the number already placed, not by the attempt, so i & 1 alternates
		// between the items that are kept.
		pl.parm = parms(int(out.size()));
		pl.what = what;
		out.push_back(pl);
	}
	return out;
}

float Headroom(const Level& level, P2 at, float radius)
{
	// A level without a ceiling has no limit above it.
	if (!level.hasCeiling) return 1e9f;
	float least = 1e9f;
	// The square around the point is sampled every half tile, and the result is the smallest gap
	// between ceiling and floor anywhere in it.
	for (float dz = -radius; dz <= radius; dz += 0.5f)
		for (float dx = -radius; dx <= radius; dx += 0.5f)
			least = std::min(least, level.ceiling.height.Sample(at.x + dx, at.z + dz) -
				level.floor.height.Sample(at.x + dx, at.z + dz));
	return least;
}

std::vector<StoredItem> StoredItems(const Level& level)
{
	std::vector<StoredItem> out;
	for (const Placement& p : level.items) {
		StoredItem s;
		// Positions are rounded to whole map units and narrowed to 16 bits.
		s.x = uint16_t(std::lround(p.at.x * kMapUnitsPerTile));
		s.z = uint16_t(std::lround(p.at.z * kMapUnitsPerTile));
		s.type = uint16_t(p.type);
		s.parm = p.parm;
		s.flags = p.flags;
		out.push_back(s);
	}
	// Stable, so that two items at one place keep the order of the placement table.
	std::stable_sort(out.begin(), out.end(), [](const StoredItem& a, const StoredItem& b) {
		if (a.x != b.x) return a.x < b.x;
		if (a.z != b.z) return a.z < b.z;
		return a.type < b.type;
	});
	return out;
}

// ---- checks ------------------------------------------------------------------------------------------------------

int WindowRadius(int kind)
{
	return kind == kKindLawn || kind == kKindForest ? 5 : 4;
}

int StartEdgeMargin(int kind)
{
	// The margin counts whole supertiles, one more than the window radius. For example, a forest
	// level gets (5 + 1) x 5 = 30 tiles, and a start at (38, 102) on a 140-tile map passes, since
	// 38 ≥ 30 and 102 ≤ 110.
	return (WindowRadius(kind) + 1) * kSupertileTiles;
}

std::vector<std::string> Validate(const Level& level)
{
	std::vector<std::string> problems;
	// Problems are collected rather than stopping at the first, and each is prefixed with the
	// level's name.
	auto fail = [&](const std::string& what) { problems.push_back(level.name + ": " + what); };
	if (level.width % kSupertileTiles || level.depth % kSupertileTiles) fail("size is not a multiple of 5 tiles");
	int sw = level.width / kSupertileTiles, sd = level.depth / kSupertileTiles;
	if (sw < kMinSupertiles || sd < kMinSupertiles || sw > kMaxSupertiles || sd > kMaxSupertiles)
		fail("size outside 20..80 supertiles");
	if (level.heightScale == 160 || level.heightScale <= 0) fail("height scale must be positive and not 160");
	if (level.textures.tiles.empty() || level.textures.tiles.size() > size_t(kMaxTextureTiles)) fail("texture tile count");
	size_t words = size_t(level.width) * size_t(level.depth);
	size_t verts = size_t(level.width + 1) * size_t(level.depth + 1);
	auto checkLayer = [&](const LevelLayer& l, const char* which) {
		if (l.words.size() != words || l.colors.size() != verts || l.height.v.size() != verts)
			fail(std::string(which) + " layer has the wrong grid sizes");
		for (uint16_t w : l.words)
			if ((w & 0x0FFF) >= level.textures.xlat.size()) {
				fail(std::string(which) + " layer uses a map tile beyond the translation table");
				break;
			}
	};
	checkLayer(level.floor, "floor");
	if (level.hasCeiling) checkLayer(level.ceiling, "ceiling");
	int starts = 0;
	for (const Placement& p : level.items) {
		if (p.type == kItemStart) starts++;
		// A type above 63 is reported in the same message as a position off the map.
		if (p.at.x < 0 || p.at.z < 0 || p.at.x >= level.width || p.at.z >= level.depth || p.type > 63) {
			char buf[96];
			std::snprintf(buf, sizeof buf, "item type %d at (%.1f, %.1f) is off the map", p.type, p.at.x, p.at.z);
			fail(buf);
		}
	}
	if (starts != 1) fail("needs exactly one start item");
	// A start near an edge leaves part of the first window off the map: a gap in the ground, a look at the edge.
	const float margin = float(StartEdgeMargin(level.kind));
	for (const Placement& p : level.items)
		if (p.type == kItemStart && (p.at.x < margin || p.at.z < margin || p.at.x > level.width - margin ||
				p.at.z > level.depth - margin)) {
			char buf[128];
			std::snprintf(buf, sizeof buf, "start (%.1f, %.1f) is within %.0f tiles of the map edge: its first window leaves the map",
				p.at.x, p.at.z, margin);
			fail(buf);
		}
	if (!level.FindRoute("main")) fail("has no main route");
	// Where the player goes on a level with a roof there is room for the bug and the camera above it.
	for (const Route& r : level.routes)
		if (level.hasCeiling && MinRouteClearance(level, r) < kRouteClearance) {
			char buf[96];
			std::snprintf(buf, sizeof buf, "route \"%s\" has only %.0f units under the roof", r.name, MinRouteClearance(level, r));
			fail(buf);
		}
	ValidateSplinesAndFences(level, fail);
	ValidateLiquids(level, fail);
	return problems;
}

}  // namespace Levels

namespace Levels {

// ---- caves ---------------------------------------------------------------------------------------------------

void CaveInit(Level& level, float rockTop)
{
	// Floor and ceiling both start at solid rock, 20 units apart, so the whole map begins closed
	// and the Cave calls carve it open.
	level.hasCeiling = true;
	level.floor.height.Init(level.width, level.depth, rockTop);
	level.ceiling.height.Init(level.width, level.depth, rockTop + 20);
}

namespace {
// Opens the cave where weight(x, z) > 0 toward a floor of floorAt(x, z) with the given clearance.
void CaveOpen(Level& level, const std::function<float(float, float)>& weight, const std::function<float(float, float)>& floorAt,
	float clearance)
{
	VertexGrid& f = level.floor.height;
	VertexGrid& c = level.ceiling.height;
	for (int r = 0; r <= f.depth; r++)
		for (int col = 0; col <= f.width; col++) {
			// The weight is 1 in the core and falls to 0 across the easing band; vertices outside
			// are left alone.
			float w = weight(float(col), float(r));
			if (w <= 0) continue;
			float fh = floorAt(float(col), float(r));
			float rockFloor = f.At(r, col), rockCeil = c.At(r, col);
			// Walls lean: the floor rises over the easing band while the ceiling comes down to meet it.
			float carvedFloor = Lerp(std::max(rockFloor, fh + clearance * 0.6f), fh, w);
			float carvedCeil = Lerp(std::min(rockCeil, fh + clearance * 0.6f + 20), fh + clearance, w);
			// The floor is only ever lowered and the ceiling only ever raised, so in the example
			// the ceiling stays at 1020. Overlapping chambers and passages never close one
			// another.
			f.At(r, col) = std::min(rockFloor, carvedFloor);
			c.At(r, col) = std::max(rockCeil, carvedCeil);
		}
}
}  // namespace

void CaveChamber(Level& level, P2 c, float rx, float rz, float floorH, float clearance, float edge)
{
	CaveOpen(level,
		[&](float x, float z) {
			float ox = std::max(std::fabs(x - c.x) - rx, 0.0f), oz = std::max(std::fabs(z - c.z) - rz, 0.0f);
			// This is the same rounded-rectangle distance as Plateau.
			return 1 - SmoothStep(std::hypot(ox, oz) / edge);
		},
		[&](float, float) { return floorH; }, clearance);
}

void CavePassage(Level& level, const std::vector<P2>& path, float halfWidth, float hStart, float hEnd, float clearance,
	float edge)
{
	CaveOpen(level,
		[&](float x, float z) { return 1 - SmoothStep((DistToPath({x, z}, path) - halfWidth) / edge); },
		[&](float x, float z) {
			float along = 0;
			DistToPath({x, z}, path, &along);
			// The floor slopes evenly from hStart to hEnd by the fraction of path length, so a
			// bend does not change the grade.
			return Lerp(hStart, hEnd, along);
		},
		clearance);
}

void CavePit(Level& level, P2 c, float rx, float rz, float pitFloor, float edge)
{
	VertexGrid& f = level.floor.height;
	const VertexGrid& ceil = level.ceiling.height;
	for (int r = 0; r <= f.depth; r++)
		for (int col = 0; col <= f.width; col++) {
			float ox = std::max(std::fabs(col - c.x) - rx, 0.0f), oz = std::max(std::fabs(r - c.z) - rz, 0.0f);
			float w = 1 - SmoothStep(std::hypot(ox, oz) / edge);
			// open is full where the cave already has 300 units of room, and near 0 in solid rock
			// (a 20-unit gap), so a pit only deepens ground that has been opened.
			float open = std::clamp((ceil.At(r, col) - f.At(r, col)) / 300.0f, 0.0f, 1.0f);
			f.At(r, col) = std::min(f.At(r, col), Lerp(f.At(r, col), pitFloor, w * open));
		}
}

float MinRouteClearance(const Level& level, const Route& route)
{
	if (!level.hasCeiling) return 1e30f;
	const VertexGrid& f = level.floor.height;
	const VertexGrid& c = level.ceiling.height;
	float least = 1e30f;
	for (size_t i = 0; i + 1 < route.points.size(); i++) {
		P2 a = route.points[i].at, b = route.points[i + 1].at;
		// There are four samples per tile of segment length, with at least one step, so a
		// zero-length segment is still checked.
		int steps = std::max(1, int(std::hypot(b.x - a.x, b.z - a.z) * 4));
		for (int s = 0; s <= steps; s++) {
			float t = float(s) / steps;
			// Clamping keeps a waypoint on the far edge on the last tile, whose corners all exist.
			int col = std::clamp(int(a.x + (b.x - a.x) * t), 0, level.width - 1);
			int row = std::clamp(int(a.z + (b.z - a.z) * t), 0, level.depth - 1);
			// The tile's lowest ceiling corner minus its highest floor corner gives a conservative
			// room measure.
			float top = std::min({c.At(row, col), c.At(row, col + 1), c.At(row + 1, col), c.At(row + 1, col + 1)});
			float bottom = std::max({f.At(row, col), f.At(row, col + 1), f.At(row + 1, col), f.At(row + 1, col + 1)});
			least = std::min(least, top - bottom);
		}
	}
	return least;
}

void ApplyTextures(Level& level, TilePainter& painter)
{
	// Finish runs once the painting is done. Ceiling words are mapped only on levels that have a
	// ceiling.
	level.textures = painter.Finish();
	MapWords(level.floor.words, level.textures);
	if (level.hasCeiling) MapWords(level.ceiling.words, level.textures);
}

}  // namespace Levels

namespace Levels {

void CaveLowTunnel(Level& level, const std::vector<P2>& path, float halfWidth, float floorH, float clearance, float edge)
{
	VertexGrid& f = level.floor.height;
	VertexGrid& c = level.ceiling.height;
	for (int r = 0; r <= f.depth; r++)
		for (int col = 0; col <= f.width; col++) {
			float w = 1 - SmoothStep((DistToPath({float(col), float(r)}, path) - halfWidth) / edge);
			if (w <= 0) continue;
			// As in CaveOpen, the floor is only lowered, toward floorH.
			f.At(r, col) = std::min(f.At(r, col), Lerp(f.At(r, col), floorH, w));
			float roof = Lerp(c.At(r, col), floorH + clearance, w);
			// Unlike CaveOpen, the roof can come down toward floorH + clearance, but it always
			// stays at least 20 units above the floor.
			c.At(r, col) = std::max(roof, f.At(r, col) + 20);
		}
}

}  // namespace Levels
