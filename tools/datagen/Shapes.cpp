// Shared modelling helpers: rocks, plants, keys, coins, stroke letters and other recurring shapes.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <map>

#include "Content.h"

namespace Content {

namespace {
constexpr float kPi = 3.14159265358979f;

// Stroke glyphs on a 4 x 6 grid: groups of four digits "x1 y1 x2 y2", y up.
const std::map<char, const char*> kStrokes = {
    {'A', "0026 2640 1333"},
    {'B', "0006 0636 3645 4544 4433 0333 3342 4241 4130 3000"},
    {'C', "4536 3616 1605 0501 0110 1030 3041"},
    {'D', "0006 0626 2645 4541 4120 2000"},
    {'E', "4606 0600 0040 0333"},
    {'F', "4606 0600 0333"},
    {'G', "4536 3616 1605 0501 0110 1030 3041 4142 4222"},
    {'H', "0006 4046 0343"},
    {'I', "1636 2620 1030"},
    {'J', "1646 3631 3120 2010 1001"},
    {'K', "0006 0346 0340"},
    {'L', "0600 0040"},
    {'M', "0006 0623 2346 4640"},
    {'N', "0006 0640 4046"},
    {'O', "1030 3041 4145 4536 3616 1605 0501 0110"},
    {'P', "0006 0636 3645 4544 4433 3303"},
    {'Q', "1030 3041 4145 4536 3616 1605 0501 0110 2240"},
    {'R', "0006 0636 3645 4544 4433 3303 2340"},
    {'S', "4536 3616 1605 0504 0413 1333 3342 4241 4130 3010 1001"},
    {'T', "0646 2620"},
    {'U', "0601 0110 1030 3041 4146"},
    {'V', "0620 2046"},
    {'W', "0610 1023 2330 3046"},
    {'X', "0046 0640"},
    {'Y', "0623 4623 2320"},
    {'Z', "0646 4600 0040"},
    {'0', "1030 3041 4145 4536 3616 1605 0501 0110 1135"},
    {'1', "1526 2620 1030"},
    {'2', "0516 1636 3645 4544 4400 0040"},
    {'3', "0516 1636 3645 4544 4433 1333 3342 4241 4130 3010 1001"},
    {'4', "3036 3602 0242"},
    {'5', "4606 0603 0333 3342 4241 4130 3010 1001"},
    {'6', "4636 3616 1605 0501 0110 1030 3041 4142 4233 3303"},
    {'7', "0646 4620"},
    {'8', "1030 3041 4142 4233 3313 1302 0201 0110 3344 4445 4536 3616 1605 0504 0413"},
    {'9', "4145 4536 3616 1605 0504 0413 1343 4130 3010"},
    {'!', "2622 2120"},
    {'?', "0516 1636 3645 4544 4423 2322 2120"},
};

// A flat bar from a to b in the x-y plane, `radius` either side of the line, depth along z.
KitMesh StrokeBar(Vec2 a, Vec2 b, float radius, float depth)
{
	// The bar is built along +x from the origin with its full length, then turned by the angle of
	// b − a and moved to a, so it runs exactly from a to b. For example, a = (0,0) and b = (0,2)
	// give len 2 and angle π/2, so the box ends up along +y.
	float dx = b.u - a.u, dy = b.v - a.v;
	float len = std::sqrt(dx * dx + dy * dy);
	KitMesh m = MeshKit::Box({0, -radius, -depth / 2}, {len, radius, depth / 2});
	MeshKit::Transform(m, Xform::RotateZ(std::atan2(dy, dx)).Then(Xform::Translate(a.u, a.v, 0)));
	return m;
}

// A round joint (a disc of `radius`) at p, depth along z.
KitMesh StrokeJoint(Vec2 p, float radius, float depth)
{
	KitMesh joint = MeshKit::Cylinder(radius, depth, 10, true);
	// The half-depth shift before the quarter turn about x is the same shift-and-turn Coin uses,
	// so the disc sits centred on the stroke plane like the bars, which span −depth/2..depth/2 in
	// z.
	MeshKit::Transform(joint, Xform::Translate(0, -depth / 2, 0).Then(Xform::RotateX(kPi / 2)).Then(Xform::Translate(p.u, p.v, 0)));
	return joint;
}

// Gives the shortest distance between segments ab and cd. It returns zero when they properly
// cross; otherwise it returns the smallest of the four endpoint-to-other-segment distances. For
// 'X', the bars (0,0)-(4,6) and (0,6)-(4,0) cross, so the result is 0.
float SegmentDistance(Vec2 a, Vec2 b, Vec2 c, Vec2 d)
{
	auto pointToSegment = [](Vec2 p, Vec2 s0, Vec2 s1) {
		float vx = s1.u - s0.u, vy = s1.v - s0.v;
		float len2 = vx * vx + vy * vy;
		// t is the projection of p onto the segment, clamped to [0,1] so the nearest point stays
		// on the segment. A zero-length segment falls back to s0. For p=(2,2), s0=(0,0), s1=(4,0):
		// t=0.5, nearest point (2,0), distance 2.
		float t = len2 > 0 ? std::clamp(((p.u - s0.u) * vx + (p.v - s0.v) * vy) / len2, 0.0f, 1.0f) : 0.0f;
		float ex = s0.u + vx * t - p.u, ey = s0.v + vy * t - p.v;
		return std::sqrt(ex * ex + ey * ey);
	};
	auto cross = [](Vec2 o, Vec2 p, Vec2 q) { return (p.u - o.u) * (q.v - o.v) - (p.v - o.v) * (q.u - o.u); };
	float c1 = cross(a, b, c), c2 = cross(a, b, d), c3 = cross(c, d, a), c4 = cross(c, d, b);
	// The sign tests are strict, so touching or collinear segments give a zero cross product and
	// fall through to the endpoint distances. Those distances still return 0 when an endpoint lies
	// on the other segment.
	if (((c1 > 0 && c2 < 0) || (c1 < 0 && c2 > 0)) && ((c3 > 0 && c4 < 0) || (c3 < 0 && c4 > 0))) return 0;
	return std::min({pointToSegment(a, c, d), pointToSegment(b, c, d), pointToSegment(c, a, b), pointToSegment(d, a, b)});
}
}  // namespace

// Maps 0..255 channels to 0..1 without clamping, so 128 becomes about 0.502 and out-of-range
// inputs pass straight through.
Color Rgb(int r, int g, int b) { return {r / 255.0f, g / 255.0f, b / 255.0f}; }

// The mesh is taken by value, so the caller's mesh is left unchanged and the recoloured copy is
// returned; Moved and Lit follow the same pattern.
KitMesh Colored(KitMesh m, Color c)
{
	m.diffuse = c;
	return m;
}

KitMesh Moved(KitMesh m, const Xform& xf)
{
	MeshKit::Transform(m, xf);
	return m;
}

KitModel Model(const std::string& name, std::vector<KitMesh> meshes)
{
	KitModel model;
	model.name = name;
	model.meshes = std::move(meshes);
	return model;
}

// Each point is pushed along its direction from the origin, so this roughens shapes centred on the
// origin, such as Rock's ellipsoid. The offset is `amount` times a mix of two noise fields centred
// on 0.5, weighted 1.5 and 0.6.
void Roughen(KitMesh& m, float amount, uint32_t seed)
{
	// Displacement is a function of position so that coincident points (seams) move together.
	for (size_t i = 0; i < m.points.size(); i++) {
		Vec3 p = m.points[i];
		float n = TextureKit::ValueNoise(p.x * 0.05f + p.z * 0.031f + 50, p.y * 0.05f + p.z * 0.043f + 50, 1 << 20,
		                                 seed);
		float n2 = TextureKit::ValueNoise(p.x * 0.13f + 7, p.y * 0.11f - p.z * 0.09f + 7, 1 << 20, seed + 1);
		Vec3 dir = MeshKit::Normalize(p);
		m.points[i] = p + dir * (amount * ((n - 0.5f) * 1.5f + (n2 - 0.5f) * 0.6f));
	}
	// Displacing points invalidates the old normals, so they are rebuilt after the loop.
	MeshKit::ComputeSmoothNormals(m);
}

KitMesh Rock(float radius, float flatten, uint32_t seed)
{
	KitMesh m = MeshKit::Ellipsoid({radius, radius * flatten, radius * 0.9f}, 14, 9);
	// The bumps reach a scale of 35% of the radius, and flatten scales only the height.
	Roughen(m, radius * 0.35f, seed);
	return m;
}

KitMesh GrassClump(float height, float spread, int blades, uint32_t seed)
{
	// Seeding the generator makes the same seed always yield the same clump.
	MeshKit::Rng rng(seed);
	KitMesh clump;
	for (int i = 0; i < blades; i++) {
		float h = height * rng.Range(0.6f, 1.0f);
		KitMesh blade = MeshKit::Blade(height * 0.08f, h, h * rng.Range(0.15f, 0.45f), 5);
		float ang = rng.Range(0, 2 * kPi);
		float r = spread * rng.Unit();
		// Each blade is 60–100% of `height` tall and is turned toward its own random angle. It is
		// placed along that angle at up to `spread` from the centre.
		MeshKit::Transform(blade, Xform::RotateY(ang).Then(Xform::Translate(r * std::cos(ang), 0, r * std::sin(ang))));
		// The first blade is assigned rather than merged into the empty mesh. With blades ≤ 0 an
		// empty mesh is returned.
		if (clump.points.empty())
			clump = blade;
		else
			MeshKit::Merge(clump, blade);
	}
	return clump;
}

KitMesh CloverLeaf(float size)
{
	// Heart-shaped leaflet lying in x-z: its point at the origin (where it meets the stem), its lobes out along +x.
	std::vector<Vec2> outline;
	for (int i = 0; i < 24; i++) {
		float t = 2 * kPi * i / 24;
		// This is the parametric heart curve. y runs from −17 at t=π up to about 12, and x stays
		// within ±16.
		float x = 16 * std::pow(std::sin(t), 3.0f);
		float y = 13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) - std::cos(4 * t);
		// (y+17)/29 maps the curve's lowest point (t=π, y=−17) to 0, placing the leaf's point at
		// the origin, and its top to about 1·size. x/20 keeps the width within ±0.8·size.
		outline.push_back({(y + 17) / 29 * size, x / 20 * size});
	}
	KitMesh leaf = MeshKit::Extrude(outline, size * 0.06f);
	MeshKit::Transform(leaf, Xform::RotateX(kPi / 2));
	return leaf;
}

KitMesh Key(float length)
{
	// The ring centre at −length/2 + r and the shaft start at −length/2 + 2r make the shaft begin
	// at the ring's far side. For length 10: r = 1.8, ring centre −3.2, shaft starts at −1.4.
	float r = length * 0.18f;
	KitMesh ring = MeshKit::Torus(r, r * 0.3f, 16, 8);
	MeshKit::Transform(ring, Xform::RotateX(kPi / 2).Then(Xform::Translate(-length / 2 + r, 0, 0)));
	KitMesh shaft = MeshKit::Rod({-length / 2 + 2 * r, 0, 0}, {length / 2, 0, 0}, r * 0.25f, 8);
	MeshKit::Merge(ring, shaft);
	float t = r * 0.25f;
	// Two bit teeth hang below the shaft (y from −0.9r and −0.7r up to 0) near the tip. Their
	// thickness ±t matches the shaft radius.
	MeshKit::Merge(ring, MeshKit::Box({length / 2 - r * 1.0f, -r * 0.9f, -t}, {length / 2 - r * 0.6f, 0, t}));
	MeshKit::Merge(ring, MeshKit::Box({length / 2 - r * 0.4f, -r * 0.7f, -t}, {length / 2, 0, t}));
	return ring;
}

KitMesh Coin(float radius, float thickness)
{
	KitMesh c = MeshKit::Cylinder(radius, thickness, 24, true);
	KitMesh rim = MeshKit::Torus(radius, thickness * 0.35f, 24, 6);
	// The rim is raised to half the thickness. The final shift by the same amount plus the quarter
	// turn about x centre the coin on the origin, facing along z.
	MeshKit::Transform(rim, Xform::Translate(0, thickness / 2, 0));
	MeshKit::Merge(c, rim);
	MeshKit::Transform(c, Xform::Translate(0, -thickness / 2, 0).Then(Xform::RotateX(kPi / 2)));
	return c;
}

KitMesh Gear(float radius, float thickness, int teeth)
{
	std::vector<Vec2> outline;
	int steps = teeth * 4;
	for (int i = 0; i < steps; i++) {
		float a = 2 * kPi * i / steps;
		// Each tooth spans four outline samples: samples 1 and 2 sit at full radius (the tip),
		// while 0 and 3 sit at the 0.78 root. For 8 teeth that gives 32 vertices, 45° per tooth.
		float r = (i % 4 == 1 || i % 4 == 2) ? radius : radius * 0.78f;
		outline.push_back({r * std::cos(a), r * std::sin(a)});
	}
	KitMesh g = MeshKit::Extrude(outline, thickness);
	// The hub is 40% thicker than the gear body, so it stands proud of the faces.
	KitMesh hub = MeshKit::Cylinder(radius * 0.3f, thickness * 1.4f, 12, true);
	MeshKit::Transform(hub, Xform::Translate(0, -thickness * 0.7f, 0).Then(Xform::RotateX(kPi / 2)));
	MeshKit::Merge(g, hub);
	return g;
}

KitMesh Star(float radius, float thickness, int points)
{
	std::vector<Vec2> outline;
	for (int i = 0; i < points * 2; i++) {
		// Vertices alternate between outer tips and inner corners at 0.45 radius, π/points apart,
		// starting at π/2 so the first tip points to +v. Five points gives 10 vertices, 36° apart.
		float a = kPi / 2 + kPi * i / points;
		float r = (i & 1) ? radius * 0.45f : radius;
		outline.push_back({r * std::cos(a), r * std::sin(a)});
	}
	return MeshKit::Extrude(outline, thickness);
}

KitMesh Heart(float size, float thickness)
{
	std::vector<Vec2> outline;
	for (int i = 0; i < 32; i++) {
		float t = 2 * kPi * i / 32;
		float x = 16 * std::pow(std::sin(t), 3.0f);
		float y = 13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) - std::cos(4 * t);
		// Dividing by 34 puts x within about ±0.47·size and y between −0.5·size and about
		// 0.35·size.
		outline.push_back({x / 34 * size, y / 34 * size});
	}
	return MeshKit::Extrude(outline, thickness);
}

float Glyph3DWidth(char c, float height)
{
	(void)c;
	// Every glyph gets the same width, 4/6 of the height, matching the 4-wide, 6-tall stroke grid:
	// height 6 gives width 4.
	return height * 4.0f / 6.0f;
}

// Parts that overlap would show their front and back faces in one plane and flicker against each other, so
// every part stands at its own depth: overlapping bars get different levels (a greedy colouring of their
// overlaps), and the round joints, one per distinct point, stand prouder than every bar, overlapping joints
// (heavy strokes) again at different levels. Each level adds kGlyphLevelStep of the thickness to both faces.
KitMesh Glyph3D(char c, float height, float thickness, float weight)
{
	constexpr float kGlyphLevelStep = 0.03f;
	// A glyph has at most 15 strokes and 16 joints: no part ever needs more levels than there are parts.
	constexpr int kMaxGlyphLevels = 32;
	// One grid step is height/6. The stroke half-width is 0.45 of a step, scaled by weight.
	float unit = height / 6.0f;
	float radius = unit * 0.45f * weight;
	// Lower case maps to the upper-case strokes, and the unsigned char cast keeps negative char
	// values away from toupper. Characters without strokes return an empty mesh.
	auto it = kStrokes.find(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
	KitMesh m;
	if (it == kStrokes.end()) return m;
	const char* s = it->second;
	size_t n = std::strlen(s);
	std::vector<std::pair<Vec2, Vec2>> bars;
	std::vector<Vec2> joints;
	auto addJoint = [&](Vec2 p) {
		for (Vec2 q : joints)
			if (std::fabs(q.u - p.u) < 1e-4f && std::fabs(q.v - p.v) < 1e-4f) return;
		joints.push_back(p);
	};
	// Each stroke is four digits plus a separator, hence the step of 5. i+3 < n requires all four
	// digits to be present, e.g. "0006" becomes (0,0)–(0,6·unit). Zero-length strokes add no bar
	// but still add joints, and coincident joints are stored once.
	for (size_t i = 0; i + 3 < n; i += 5) {
		Vec2 a = {(s[i] - '0') * unit, (s[i + 1] - '0') * unit};
		Vec2 b = {(s[i + 2] - '0') * unit, (s[i + 3] - '0') * unit};
		if (std::fabs(a.u - b.u) + std::fabs(a.v - b.v) > 1e-5f) bars.push_back({a, b});
		addJoint(a);
		addJoint(b);
	}

	// Greedy levels from `base` up: each part takes the lowest level no earlier overlapping part has.
	auto colour = [](size_t count, int base, auto overlaps) {
		std::vector<int> level(count, base);
		for (size_t i = 0; i < count; i++) {
			bool taken[kMaxGlyphLevels] = {};
			for (size_t j = 0; j < i; j++)
				if (overlaps(i, j) && level[j] - base < kMaxGlyphLevels) taken[level[j] - base] = true;
			while (level[i] - base + 1 < kMaxGlyphLevels && taken[level[i] - base]) level[i]++;
		}
		return level;
	};
	std::vector<int> level = colour(bars.size(), 0, [&](size_t i, size_t j) {
		// Two bars overlap when their centre lines come closer than the sum of their half-widths.
		return SegmentDistance(bars[i].first, bars[i].second, bars[j].first, bars[j].second) < 2 * radius;
	});
	int topLevel = 0;
	for (int l : level) topLevel = std::max(topLevel, l);
	// Joints start one level above the highest bar level, so every joint is deeper than every bar.
	std::vector<int> jointLevel = colour(joints.size(), topLevel + 1, [&](size_t i, size_t j) {
		return std::hypot(joints[i].u - joints[j].u, joints[i].v - joints[j].v) < 2 * radius;
	});
	// Level 0 is the plain thickness, and each level adds 2·0.03 of it. Level 2 gives thickness ×
	// 1.12.
	auto depthAt = [&](int lvl) { return thickness * (1 + 2 * kGlyphLevelStep * static_cast<float>(lvl)); };

	auto add = [&m](const KitMesh& part) {
		if (m.points.empty())
			m = part;
		else
			MeshKit::Merge(m, part);
	};
	for (size_t i = 0; i < bars.size(); i++) add(StrokeBar(bars[i].first, bars[i].second, radius, depthAt(level[i])));
	for (size_t i = 0; i < joints.size(); i++) add(StrokeJoint(joints[i], radius, depthAt(jointLevel[i])));
	return m;
}

KitMesh Word3D(const std::string& word, float height, float thickness, float spacing, float weight)
{
	float advance = Glyph3DWidth('A', height) + height * spacing;
	float total = advance * word.size() - height * spacing;
	KitMesh m;
	for (size_t i = 0; i < word.size(); i++) {
		if (word[i] == ' ') continue;
		KitMesh g = Glyph3D(word[i], height, thickness, weight);
		MeshKit::Transform(g, Xform::Translate(-total / 2 + advance * i, 0, 0));
		if (m.points.empty())
			m = g;
		else
			MeshKit::Merge(m, g);
	}
	return m;
}

KitMesh DoorPanel(float width, float height, float thickness)
{
	KitMesh m = MeshKit::Box({0, 0, -thickness / 2}, {width, height, thickness / 2});
	// Raised frame and cross boards on both faces.
	float f = width * 0.06f;
	for (float side : {1.0f, -1.0f}) {
		// Trim stands 0.15 of the thickness proud of each face. min/max order the z bounds because
		// side −1 makes z0 > z1.
		float z0 = side * thickness / 2, z1 = side * (thickness / 2 + thickness * 0.15f);
		float lo = std::min(z0, z1), hi = std::max(z0, z1);
		MeshKit::Merge(m, MeshKit::Box({0, 0, lo}, {width, f, hi}));
		MeshKit::Merge(m, MeshKit::Box({0, height - f, lo}, {width, height, hi}));
		MeshKit::Merge(m, MeshKit::Box({0, 0, lo}, {f, height, hi}));
		MeshKit::Merge(m, MeshKit::Box({width - f, 0, lo}, {width, height, hi}));
		// This adds the bottom rail, top rail, two stiles (each 6% of the width) and a cross board
		// between 48% and 52% of the height.
		MeshKit::Merge(m, MeshKit::Box({0, height * 0.48f, lo}, {width, height * 0.52f, hi}));
	}
	return m;
}

KitMesh Flower(float radius, int petals, Color petal, Color center)
{
	KitMesh m;
	for (int i = 0; i < petals; i++) {
		KitMesh p = MeshKit::Ellipsoid({radius * 0.5f, radius * 0.08f, radius * 0.22f}, 10, 5);
		float a = 2 * kPi * i / petals;
		// Shifting by half the radius puts each petal's inner end at the centre. It is then tilted
		// 0.25 rad about z and turned to its share of the circle.
		MeshKit::Transform(p, Xform::Translate(radius * 0.5f, 0, 0).Then(Xform::RotateZ(0.25f)).Then(Xform::RotateY(a)));
		MeshKit::PaintVertices(p, petal);
		if (m.points.empty())
			m = p;
		else
			MeshKit::Merge(m, p);
	}
	KitMesh c = MeshKit::Ellipsoid({radius * 0.22f, radius * 0.14f, radius * 0.22f}, 12, 6);
	MeshKit::PaintVertices(c, center);
	MeshKit::Merge(m, c);
	return m;
}

KitMesh BugBody(float length, Color shell, Color spots)
{
	KitMesh body = MeshKit::Ellipsoid({length * 0.42f, length * 0.3f, length * 0.5f}, 16, 10);
	// The body is raised by 0.12 of its length before the colours are chosen, so the seam test's y
	// uses the raised position.
	MeshKit::Transform(body, Xform::Translate(0, length * 0.12f, 0));
	// Shell colour with spots and a dark centre seam painted per vertex.
	body.colors.resize(body.points.size());
	for (size_t i = 0; i < body.points.size(); i++) {
		Vec3 p = body.points[i];
		float u = p.x / length, w = p.z / length;
		bool spot = false;
		const float sp[6][2] = {{0.2f, -0.2f}, {-0.2f, -0.2f}, {0.22f, 0.15f}, {-0.22f, 0.15f}, {0.1f, 0.35f}, {-0.1f, 0.35f}};
		for (auto& s : sp)
			if ((u - s[0]) * (u - s[0]) + (w - s[1]) * (w - s[1]) < 0.012f) spot = true;
		// The seam is a strip with |u| < 0.02, and only on the upper part of the shell.
		bool seam = std::fabs(u) < 0.02f && p.y > length * 0.2f;
		body.colors[i] = (spot || seam) ? spots : shell;
	}
	return body;
}

void BakeLight(KitMesh& m, Color base, float ambient)
{
	PaintVertices(m, base);
	BakeLightOnColors(m, ambient);
}

void BakeLightOnColors(KitMesh& m, float ambient)
{
	// Without vertex colours, the diffuse colour is copied to each vertex first. The normals must
	// cover every point.
	if (!m.HasColors()) m.colors.assign(m.points.size(), m.diffuse);
	const Vec3 sun = MeshKit::Normalize({0.4f, 0.8f, 0.45f});
	for (size_t i = 0; i < m.points.size(); i++) {
		// This is a Lambert term toward a fixed sun, lifted by the ambient floor. With ambient
		// 0.4, a normal facing the sun gives k = 1, and one facing away gives k = 0.4.
		float k = ambient + (1 - ambient) * std::max(0.0f, MeshKit::Dot(m.normals[i], sun));
		Color c = m.colors[i];
		m.colors[i] = {std::min(1.0f, c.r * k), std::min(1.0f, c.g * k), std::min(1.0f, c.b * k)};
	}
	// The colour now lives in the vertex colours, so the diffuse is reset to white.
	m.diffuse = {1, 1, 1};
}

KitMesh Lit(KitMesh m, Color base, float ambient)
{
	BakeLight(m, base, ambient);
	return m;
}

KitMesh InsectLegs(int pairs, float halfWidth, float y, float length, float zFront, float zBack, float radius)
{
	KitMesh legs;
	for (int i = 0; i < pairs; i++) {
		// Pairs are spread evenly from zFront to zBack. A single pair sits midway between them.
		float z = pairs > 1 ? zFront + (zBack - zFront) * i / (pairs - 1) : (zFront + zBack) / 2;
		for (float side : {-1.0f, 1.0f}) {
			Vec3 hip = {side * halfWidth, y, z};
			// Knee and foot are offset in z by (i − middle) times 0.2 and 0.15 of the length. With
			// three pairs and zFront < zBack, the outer pairs splay away from the middle pair.
			Vec3 knee = {side * (halfWidth + length * 0.5f), y + length * 0.25f, z + (i - (pairs - 1) / 2.0f) * length * 0.2f};
			Vec3 foot = {side * (halfWidth + length * 0.8f), y - length * 0.55f, knee.z + (i - (pairs - 1) / 2.0f) * length * 0.15f};
			KitMesh a = MeshKit::Capsule(hip, knee, radius, 6);
			MeshKit::Merge(a, MeshKit::Capsule(knee, foot, radius * 0.8f, 6));
			if (legs.points.empty())
				legs = a;
			else
				MeshKit::Merge(legs, a);
		}
	}
	return legs;
}

KitMesh SkyDome(float radius)
{
	KitMesh m = MeshKit::Sphere(radius, 24, 12);
	// The faces are flipped because the dome is seen from inside.
	MeshKit::FlipFaces(m);
	// Spherical mapping with the horizon at v = 0.5, the zenith at the top of the texture.
	MeshKit::MapSpherical(m);
	return m;
}

Image SkyTexture(RGBA top, RGBA horizon, bool stars, bool clouds, uint32_t seed)
{
	using namespace TextureKit;
	const int w = 256, h = 128;
	Image img(w, h);
	for (int y = 0; y < h; y++)
		for (int x = 0; x < w; x++) {
			// Row 0 is the zenith (v = 1), the middle row the horizon, below it the ground haze.
			float v = 1 - static_cast<float>(y) / (h - 1);
			// up is 0 at the horizon and 1 at the zenith. Its square root brings the top colour in
			// quickly: row 32 gives v ≈ 0.748, up ≈ 0.496, blend ≈ 0.70.
			float up = std::clamp((v - 0.5f) * 2, 0.0f, 1.0f);
			RGBA c = Mix(horizon, top, std::sqrt(up));
			if (v < 0.5f) c = Shade(horizon, 0.85f);
			if (clouds && v > 0.5f) {
				float n = Fbm(static_cast<float>(x) / w * 8, static_cast<float>(y) / h * 4, 8, 4, seed);
				// Clouds start where the noise exceeds 0.55 and reach full cover 0.25 above that.
				// They fade to half strength toward the zenith.
				float k = std::clamp((n - 0.55f) * 4, 0.0f, 1.0f) * (1 - up * 0.5f);
				c = Mix(c, RGBA{250, 250, 255}, k);
			}
			// Stars are tested after clouds, so they overwrite them. They appear only slightly
			// above the horizon line.
			if (stars && v > 0.52f && HashNoise(x, y, seed) > 0.992f) c = RGBA{255, 255, 230};
			img.Set(x, y, c);
		}
	return img;
}

}  // namespace Content
