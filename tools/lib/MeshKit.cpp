// Procedural modelling kit: primitives, transforms and attribute mapping for generated meshes.
#include "lib/MeshKit.h"

#include <algorithm>
#include <cmath>

namespace MeshKit {

namespace {
constexpr float kPi = 3.14159265358979f;

// Points, normals and uvs are kept parallel, one entry each per vertex; the return value is the
// new vertex's index.
uint32_t AddPoint(KitMesh& m, Vec3 p, Vec3 n, Vec2 uv)
{
	m.points.push_back(p);
	m.normals.push_back(n);
	m.uvs.push_back(uv);
	return static_cast<uint32_t>(m.points.size() - 1);
}

// Triangles are stored as a flat index list, three indices per triangle.
void AddTri(KitMesh& m, uint32_t a, uint32_t b, uint32_t c)
{
	m.triangles.push_back(a);
	m.triangles.push_back(b);
	m.triangles.push_back(c);
}
}  // namespace

Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float Length(Vec3 a) { return std::sqrt(Dot(a, a)); }
Vec3 Normalize(Vec3 a)
{
	float len = Length(a);
	// A near-zero vector becomes +y instead of dividing by zero; vertices that belong to no
	// triangle get this normal in ComputeSmoothNormals.
	if (len < 1e-12f) return {0, 1, 0};
	return a * (1.0f / len);
}

// ---- Xform ----

Xform Xform::Translate(float x, float y, float z)
{
	Xform t;
	// Point computes p·m with row vectors, so the translation lives in row 3; all other entries
	// are those of a default-constructed Xform.
	t.m[3][0] = x;
	t.m[3][1] = y;
	t.m[3][2] = z;
	return t;
}

Xform Xform::Scale(float x, float y, float z)
{
	Xform t;
	t.m[0][0] = x;
	t.m[1][1] = y;
	t.m[2][2] = z;
	return t;
}

Xform Xform::RotateX(float a)
{
	Xform t;
	float c = std::cos(a), s = std::sin(a);
	// Row 1 is the image of the y axis: with a = π/2, y maps to (0, 0, 1) and z maps to (0, -1,
	// 0).
	t.m[1][1] = c;
	t.m[1][2] = s;
	t.m[2][1] = -s;
	t.m[2][2] = c;
	return t;
}

Xform Xform::RotateY(float a)
{
	Xform t;
	float c = std::cos(a), s = std::sin(a);
	// Row 0 is the image of the x axis: with a = π/2, x maps to (0, 0, -1).
	t.m[0][0] = c;
	t.m[0][2] = -s;
	t.m[2][0] = s;
	t.m[2][2] = c;
	return t;
}

Xform Xform::RotateZ(float a)
{
	Xform t;
	float c = std::cos(a), s = std::sin(a);
	t.m[0][0] = c;
	// With a = π/2, x maps to (0, 1, 0).
	t.m[0][1] = s;
	t.m[1][0] = -s;
	t.m[1][1] = c;
	return t;
}

// r = this × next. Because points are row vectors, this transform acts first and next second;
// AlignY(d).Then(Translate(a)) rotates and then moves.
Xform Xform::Then(const Xform& next) const
{
	Xform r;
	for (int i = 0; i < 4; i++)
		for (int j = 0; j < 4; j++) {
			float s = 0;
			for (int k = 0; k < 4; k++) s += m[i][k] * next.m[k][j];
			r.m[i][j] = s;
		}
	return r;
}

Vec3 Xform::Point(Vec3 p) const
{
	// The point has an implied w of 1, column 3 is ignored and there is no projective divide.
	return {p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + m[3][0],
	        p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + m[3][1],
	        p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + m[3][2]};
}

Vec3 Xform::Direction(Vec3 d) const
{
	// Inverse transpose of the 3x3 part, via the cofactor matrix (the determinant's scale is removed by normalising).
	float a = m[0][0], b = m[0][1], c = m[0][2];
	float e = m[1][0], f = m[1][1], g = m[1][2];
	float h = m[2][0], i = m[2][1], j = m[2][2];
	// These are the cofactors, so translation plays no part. For a uniform scale s they grow by
	// s², which Normalize removes.
	float c00 = f * j - g * i, c01 = -(e * j - g * h), c02 = e * i - f * h;
	float c10 = -(b * j - c * i), c11 = a * j - c * h, c12 = -(a * i - b * h);
	float c20 = b * g - c * f, c21 = -(a * g - c * e), c22 = a * f - b * e;
	float det = a * c00 + b * c01 + c * c02;
	Vec3 r = {d.x * c00 + d.y * c10 + d.z * c20, d.x * c01 + d.y * c11 + d.z * c21,
	          d.x * c02 + d.y * c12 + d.z * c22};
	// The cofactor matrix equals det × inverse-transpose, so a negative determinant would point
	// the normal backwards. For Scale(-1,1,1), (1,0,0) gives cofactor result (1,0,0) with det -1
	// and is flipped to (-1,0,0).
	if (det < 0) r = r * -1.0f;
	return Normalize(r);
}

// ---- primitives ----

KitMesh Box(Vec3 lo, Vec3 hi)
{
	KitMesh m;
	struct Face {
		Vec3 n, u, v;
	};
	// For every face u × v equals n, so corners visited counter-clockwise in (u, v) wind outward.
	const Face faces[6] = {
	    {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
	    {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
	};
	Vec3 c = (lo + hi) * 0.5f, h = (hi - lo) * 0.5f;
	for (const Face& f : faces) {
		uint32_t base = static_cast<uint32_t>(m.points.size());
		const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
		for (auto& k : corners) {
			Vec3 dir = f.n + f.u * k[0] + f.v * k[1];
			// dir has ±1 on each axis, so this places the corner at centre ± half-extent along
			// each axis.
			Vec3 p = {c.x + dir.x * h.x, c.y + dir.y * h.y, c.z + dir.z * h.z};
			AddPoint(m, p, f.n, {(k[0] + 1) * 0.5f, (k[1] + 1) * 0.5f});
		}
		// Each face has its own four vertices, which keeps face normals flat. For corners 0 to 3,
		// the cross product (p1 - p0) × (p2 - p0) = 4 u × v points along n.
		AddTri(m, base, base + 1, base + 2);
		AddTri(m, base, base + 2, base + 3);
	}
	return m;
}

// Revolves a profile of (u = radius, v = height) points around the y axis. It makes segments + 1
// columns; the last column repeats the first position so the texture coordinate can reach 1 at the
// seam.
KitMesh Lathe(const std::vector<Vec2>& profile, int segments, bool smooth)
{
	KitMesh m;
	int n = static_cast<int>(profile.size());
	// With fewer than 2 profile points or fewer than 3 segments the result is an empty mesh.
	if (n < 2 || segments < 3) return m;
	// Profile length for v.
	std::vector<float> along(n, 0.0f);
	for (int i = 1; i < n; i++) {
		float dr = profile[i].u - profile[i - 1].u, dy = profile[i].v - profile[i - 1].v;
		along[i] = along[i - 1] + std::sqrt(dr * dr + dy * dy);
	}
	// v runs along the cumulative arc length of the profile. A zero-length profile divides by 1
	// instead of 0.
	float total = along[n - 1] > 0 ? along[n - 1] : 1.0f;
	for (int s = 0; s <= segments; s++) {
		float a = 2 * kPi * s / segments;
		float ca = std::cos(a), sa = std::sin(a);
		for (int i = 0; i < n; i++) {
			Vec3 p = {profile[i].u * ca, profile[i].v, profile[i].u * sa};
			// This +y normal is a placeholder; both branches below replace it.
			AddPoint(m, p, {0, 1, 0}, {static_cast<float>(s) / segments, along[i] / total});
		}
	}
	for (int s = 0; s < segments; s++)
		for (int i = 0; i < n - 1; i++) {
			// Vertex s * n + i is profile point i in column s.
			uint32_t a = s * n + i, b = (s + 1) * n + i;
			// Skip triangles collapsed on the axis.
			if (profile[i].u > 1e-6f) AddTri(m, a, a + 1, b);
			if (profile[i + 1].u > 1e-6f) AddTri(m, a + 1, b + 1, b);
		}
	if (smooth) {
		// Analytic profile normals: perpendicular to the profile tangent; welds the seam.
		for (int s = 0; s <= segments; s++) {
			float a = 2 * kPi * s / segments;
			float ca = std::cos(a), sa = std::sin(a);
			for (int i = 0; i < n; i++) {
				// Uses a central difference for the tangent, and a one-sided difference at the two
				// ends of the profile.
				Vec2 prev = profile[i > 0 ? i - 1 : i], next = profile[i < n - 1 ? i + 1 : i];
				float tr = next.u - prev.u, ty = next.v - prev.v;
				// Outward normal of tangent (tr, ty) in the (r, y) plane is (ty, -tr).
				float nr = ty, ny = -tr;
				float len = std::sqrt(nr * nr + ny * ny);
				// Coincident neighbours give no tangent, so the normal falls back to +y.
				if (len < 1e-9f) {
					nr = 0;
					ny = 1;
				} else {
					nr /= len;
					ny /= len;
				}
				m.normals[s * n + i] = Normalize({nr * ca, ny, nr * sa});
			}
		}
	} else {
		// This path averages face normals, so the first and last columns, being separate vertices,
		// each see faces on one side of the seam only.
		ComputeSmoothNormals(m);
	}
	return m;
}

KitMesh Frustum(float rb, float rt, float height, int segments, bool caps)
{
	// The side comes from a two-point profile. Disc faces +y, so the bottom cap is flipped to face
	// down and the top cap is moved up to height; a radius of 0 gets no cap.
	KitMesh side = Lathe({{rb, 0}, {rt, height}}, segments, true);
	if (caps) {
		if (rb > 0) {
			KitMesh bottom = Disc(rb, segments);
			FlipFaces(bottom);
			Merge(side, bottom);
		}
		if (rt > 0) {
			KitMesh top = Disc(rt, segments);
			Transform(top, Xform::Translate(0, height, 0));
			Merge(side, top);
		}
	}
	return side;
}

KitMesh Cylinder(float radius, float height, int segments, bool caps)
{
	return Frustum(radius, radius, height, segments, caps);
}

// A top radius of 0 leaves only the bottom cap.
KitMesh Cone(float radius, float height, int segments) { return Frustum(radius, 0, height, segments, true); }

KitMesh Sphere(float radius, int segments, int rings) { return Ellipsoid({radius, radius, radius}, segments, rings); }

KitMesh Ellipsoid(Vec3 radii, int segments, int rings)
{
	std::vector<Vec2> profile;
	for (int i = 0; i <= rings; i++) {
		// Produces rings + 1 unit-circle points from the south pole (-π/2) to the north pole.
		float a = -kPi / 2 + kPi * i / rings;
		profile.push_back({std::cos(a), std::sin(a)});
	}
	// The radius is forced to exactly 0 at both poles so they lie on the axis and Lathe skips the
	// collapsed triangles there.
	profile.front().u = 0;
	profile.back().u = 0;
	KitMesh m = Lathe(profile, segments, true);
	// Transform passes the normals through Direction, so they stay perpendicular to the surface
	// under a non-uniform scale.
	Transform(m, Xform::Scale(radii.x, radii.y, radii.z));
	return m;
}

KitMesh Disc(float radius, int segments)
{
	KitMesh m;
	// Builds a centre vertex plus segments + 1 rim vertices; the first and last rim vertices share
	// a position for the uv seam.
	uint32_t c = AddPoint(m, {0, 0, 0}, {0, 1, 0}, {0.5f, 0.5f});
	for (int s = 0; s <= segments; s++) {
		float a = 2 * kPi * s / segments;
		AddPoint(m, {radius * std::cos(a), 0, radius * std::sin(a)}, {0, 1, 0},
		         {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
	}
	// The order (centre, next, current) makes the triangle's cross product point +y, the same as
	// the stored normals.
	for (int s = 0; s < segments; s++) AddTri(m, c, c + 2 + s, c + 1 + s);
	return m;
}

KitMesh Quad(float width, float height)
{
	KitMesh m;
	float w = width / 2, h = height / 2;
	// A quad centred on the origin in the XY plane, facing +z.
	AddPoint(m, {-w, -h, 0}, {0, 0, 1}, {0, 0});
	AddPoint(m, {w, -h, 0}, {0, 0, 1}, {1, 0});
	AddPoint(m, {w, h, 0}, {0, 0, 1}, {1, 1});
	AddPoint(m, {-w, h, 0}, {0, 0, 1}, {0, 1});
	AddTri(m, 0, 1, 2);
	AddTri(m, 0, 2, 3);
	return m;
}

KitMesh Torus(float major, float minor, int segments, int sides)
{
	KitMesh m;
	for (int s = 0; s <= segments; s++) {
		float a = 2 * kPi * s / segments;
		Vec3 dir = {std::cos(a), 0, std::sin(a)};
		for (int k = 0; k <= sides; k++) {
			float b = 2 * kPi * k / sides;
			// n is the unit direction from the tube's centre circle to the surface, which serves
			// as both offset and normal.
			Vec3 n = dir * std::cos(b) + Vec3{0, std::sin(b), 0};
			Vec3 p = dir * major + n * minor;
			AddPoint(m, p, n, {static_cast<float>(s) / segments, static_cast<float>(k) / sides});
		}
	}
	// Each ring holds sides + 1 vertices, so the tube's seam, like the main seam, has duplicated
	// vertices.
	int row = sides + 1;
	for (int s = 0; s < segments; s++)
		for (int k = 0; k < sides; k++) {
			uint32_t a = s * row + k, b = (s + 1) * row + k;
			AddTri(m, a, a + 1, b);
			AddTri(m, a + 1, b + 1, b);
		}
	return m;
}

namespace {
// Returns twice the signed area of o, a, b; it is positive when the three points turn
// counter-clockwise.
float Cross2(Vec2 o, Vec2 a, Vec2 b) { return (a.u - o.u) * (b.v - o.v) - (a.v - o.v) * (b.u - o.u); }

bool InTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c)
{
	// The test includes the edges, so a vertex lying on a candidate ear's edge blocks that ear.
	return Cross2(a, b, p) >= 0 && Cross2(b, c, p) >= 0 && Cross2(c, a, p) >= 0;
}

// Ear clipping of a simple counter-clockwise polygon; returns index triples.
std::vector<uint32_t> Triangulate(const std::vector<Vec2>& poly)
{
	std::vector<uint32_t> out;
	std::vector<int> idx(poly.size());
	for (size_t i = 0; i < poly.size(); i++) idx[i] = static_cast<int>(i);
	int guard = 0;
	// Each pass clips at most one ear; the guard caps the number of passes.
	while (idx.size() > 3 && guard++ < 10000) {
		bool clipped = false;
		int n = static_cast<int>(idx.size());
		for (int i = 0; i < n; i++) {
			int ia = idx[(i + n - 1) % n], ib = idx[i], ic = idx[(i + 1) % n];
			Vec2 a = poly[ia], b = poly[ib], c = poly[ic];
			// Skips reflex and nearly collinear corners.
			if (Cross2(a, b, c) <= 1e-9f) continue;
			bool ear = true;
			for (int k = 0; k < n && ear; k++) {
				int ik = idx[k];
				if (ik == ia || ik == ib || ik == ic) continue;
				if (InTriangle(poly[ik], a, b, c)) ear = false;
			}
			if (!ear) continue;
			out.push_back(ia);
			out.push_back(ib);
			out.push_back(ic);
			// Removes the ear's tip b, leaving its neighbours a and c adjacent.
			idx.erase(idx.begin() + i);
			clipped = true;
			break;
		}
		if (!clipped) break;  // degenerate input: fan the rest
	}
	// Fans whatever remains. With three indices left this emits the last triangle.
	for (size_t i = 1; i + 1 < idx.size(); i++) {
		out.push_back(idx[0]);
		out.push_back(idx[i]);
		out.push_back(idx[i + 1]);
	}
	return out;
}
}  // namespace

// Builds the outline in the XY plane as a prism spanning z from -depth/2 to +depth/2.
KitMesh Extrude(const std::vector<Vec2>& outlineIn, float depth)
{
	KitMesh m;
	if (outlineIn.size() < 3) return m;
	std::vector<Vec2> outline = outlineIn;
	float area = 0;
	for (size_t i = 0; i < outline.size(); i++) {
		Vec2 a = outline[i], b = outline[(i + 1) % outline.size()];
		// This is the shoelace sum, twice the signed area. A negative total means clockwise, and
		// the outline is reversed because Triangulate needs counter-clockwise input.
		area += a.u * b.v - b.u * a.v;
	}
	if (area < 0) std::reverse(outline.begin(), outline.end());
	float lo[2] = {outline[0].u, outline[0].v}, hi[2] = {lo[0], lo[1]};
	for (auto& p : outline) {
		lo[0] = std::min(lo[0], p.u);
		lo[1] = std::min(lo[1], p.v);
		hi[0] = std::max(hi[0], p.u);
		hi[1] = std::max(hi[1], p.v);
	}
	auto uvOf = [&](Vec2 p) {
		// Texture coordinates are normalised to the outline's bounding box; the max guards against
		// a zero width or height.
		return Vec2{(p.u - lo[0]) / std::max(1e-6f, hi[0] - lo[0]), (p.v - lo[1]) / std::max(1e-6f, hi[1] - lo[1])};
	};
	float z = depth / 2;
	std::vector<uint32_t> tris = Triangulate(outline);
	uint32_t front = static_cast<uint32_t>(m.points.size());
	for (auto& p : outline) AddPoint(m, {p.u, p.v, z}, {0, 0, 1}, uvOf(p));
	for (size_t i = 0; i < tris.size(); i += 3) AddTri(m, front + tris[i], front + tris[i + 1], front + tris[i + 2]);
	uint32_t back = static_cast<uint32_t>(m.points.size());
	for (auto& p : outline) AddPoint(m, {p.u, p.v, -z}, {0, 0, -1}, uvOf(p));
	// The back cap reuses the same triangles with the last two indices swapped so it faces -z.
	for (size_t i = 0; i < tris.size(); i += 3) AddTri(m, back + tris[i], back + tris[i + 2], back + tris[i + 1]);
	size_t n = outline.size();
	for (size_t i = 0; i < n; i++) {
		Vec2 a = outline[i], b = outline[(i + 1) % n];
		// (dy, -dx) points outward for a counter-clockwise outline: the edge from (0,0) to (1,0)
		// gets the normal (0,-1,0).
		Vec3 nrm = Normalize({b.v - a.v, -(b.u - a.u), 0});
		uint32_t s = static_cast<uint32_t>(m.points.size());
		// Each side gets four vertices of its own so its normal stays flat.
		AddPoint(m, {a.u, a.v, z}, nrm, {0, 1});
		AddPoint(m, {b.u, b.v, z}, nrm, {1, 1});
		AddPoint(m, {b.u, b.v, -z}, nrm, {1, 0});
		AddPoint(m, {a.u, a.v, -z}, nrm, {0, 0});
		// For that same edge with z = 1, (s+3 - s) × (s+2 - s) = (0,-2,0), which matches nrm.
		AddTri(m, s, s + 3, s + 2);
		AddTri(m, s, s + 2, s + 1);
	}
	return m;
}

namespace {
// Rotation taking +y to dir.
Xform AlignY(Vec3 dir)
{
	dir = Normalize(dir);
	// A reference axis nearly parallel to dir would give a near-zero cross product.
	Vec3 ref = std::fabs(dir.y) < 0.99f ? Vec3{0, 1, 0} : Vec3{1, 0, 0};
	Vec3 x = Normalize(Cross(ref, dir));
	// For a nearly vertical dir, x is taken from dir × +z.
	if (std::fabs(dir.y) >= 0.99f) x = Normalize(Cross(dir, Vec3{0, 0, 1}));
	// The rows x, dir and z are orthonormal, so row 1 sends +y to dir without any scaling.
	Vec3 z = Cross(x, dir);
	Xform r;
	r.m[0][0] = x.x;
	r.m[0][1] = x.y;
	r.m[0][2] = x.z;
	r.m[1][0] = dir.x;
	r.m[1][1] = dir.y;
	r.m[1][2] = dir.z;
	r.m[2][0] = z.x;
	r.m[2][1] = z.y;
	r.m[2][2] = z.z;
	return r;
}
}  // namespace

KitMesh Rod(Vec3 a, Vec3 b, float radius, int segments)
{
	float len = Length(b - a);
	// Builds the cylinder from y = 0 to len, turns +y onto b - a, then moves the base to a. If a
	// equals b, len is 0 and Normalize turns the direction into +y.
	KitMesh m = Cylinder(radius, len, segments, true);
	Transform(m, AlignY(b - a).Then(Xform::Translate(a.x, a.y, a.z)));
	return m;
}

KitMesh Capsule(Vec3 a, Vec3 b, float radius, int segments)
{
	float len = Length(b - a);
	std::vector<Vec2> profile;
	// The bottom quarter circle is centred at y = 0 and the top one at y = len. Their points at t
	// = 0, (radius, 0) and (radius, len), are joined by the straight cylinder wall.
	int half = std::max(2, segments / 2);
	for (int i = 0; i <= half; i++) {
		float t = -kPi / 2 + (kPi / 2) * i / half;
		profile.push_back({radius * std::cos(t), radius * std::sin(t)});
	}
	for (int i = 0; i <= half; i++) {
		float t = (kPi / 2) * i / half;
		profile.push_back({radius * std::cos(t), len + radius * std::sin(t)});
	}
	profile.front().u = 0;
	profile.back().u = 0;
	KitMesh m = Lathe(profile, segments, true);
	Transform(m, AlignY(b - a).Then(Xform::Translate(a.x, a.y, a.z)));
	return m;
}

KitMesh Blade(float width, float height, float bend, int steps)
{
	KitMesh m;
	for (int i = 0; i <= steps; i++) {
		float t = static_cast<float>(i) / steps;
		// The width tapers to 5% at the tip; with t = 1, w = width × 0.025.
		float w = width * 0.5f * (1 - t * t * 0.95f);
		float y = height * t;
		// The blade curves toward +z, growing with t².
		float z = bend * t * t;
		AddPoint(m, {-w, y, z}, {0, 0, 1}, {0, t});
		AddPoint(m, {w, y, z}, {0, 0, 1}, {1, t});
	}
	for (int i = 0; i < steps; i++) {
		uint32_t a = 2 * i;
		AddTri(m, a, a + 1, a + 3);
		AddTri(m, a, a + 3, a + 2);
	}
	// Normals are computed before MakeDoubleSided so that the back copy receives them negated.
	ComputeSmoothNormals(m);
	MakeDoubleSided(m);
	return m;
}

KitMesh Grid(float width, float depth, int cols, int rows, float (*height)(float, float, const void*),
             const void* ctx)
{
	KitMesh m;
	for (int r = 0; r <= rows; r++)
		for (int c = 0; c <= cols; c++) {
			// u and v run from 0 to 1, and the grid is centred on the origin. A null height
			// function gives a flat grid.
			float u = static_cast<float>(c) / cols, v = static_cast<float>(r) / rows;
			float y = height ? height(u, v, ctx) : 0.0f;
			AddPoint(m, {(u - 0.5f) * width, y, (v - 0.5f) * depth}, {0, 1, 0}, {u, 1 - v});
		}
	for (int r = 0; r < rows; r++)
		for (int c = 0; c < cols; c++) {
			uint32_t a = r * (cols + 1) + c, b = a + cols + 1;
			// Here a is (c, r), b is one row further along +z and a + 1 is one column further
			// along +x; (b - a) × (a+1 - a) points +y, so the grid faces up.
			AddTri(m, a, b, a + 1);
			AddTri(m, a + 1, b, b + 1);
		}
	ComputeSmoothNormals(m);
	return m;
}

// ---- operations ----

void Transform(KitMesh& mesh, const Xform& xf)
{
	for (auto& p : mesh.points) p = xf.Point(p);
	// Normals go through Direction, so translation does not move them and a non-uniform scale
	// keeps them perpendicular to the surface.
	for (auto& n : mesh.normals) n = xf.Direction(n);
	// A mirroring transform turns faces inside out; keep them facing outward.
	float det = xf.m[0][0] * (xf.m[1][1] * xf.m[2][2] - xf.m[1][2] * xf.m[2][1]) -
	            xf.m[0][1] * (xf.m[1][0] * xf.m[2][2] - xf.m[1][2] * xf.m[2][0]) +
	            xf.m[0][2] * (xf.m[1][0] * xf.m[2][1] - xf.m[1][1] * xf.m[2][0]);
	// A negative determinant reverses the winding; the normals were already corrected inside
	// Direction.
	if (det < 0)
		for (size_t i = 0; i + 2 < mesh.triangles.size(); i += 3) std::swap(mesh.triangles[i + 1], mesh.triangles[i + 2]);
}

void Merge(KitMesh& into, const KitMesh& add)
{
	// Added indices are shifted by the old vertex count.
	uint32_t base = static_cast<uint32_t>(into.points.size());
	bool wantUV = into.HasUVs() || add.HasUVs();
	bool wantColor = into.HasColors() || add.HasColors();
	// into is back-filled before the points are appended, so it uses the old count. Missing uvs
	// become (0.5, 0.5) and missing colors become that mesh's diffuse, which keeps the arrays
	// parallel.
	if (wantUV && !into.HasUVs()) into.uvs.assign(into.points.size(), Vec2{0.5f, 0.5f});
	if (wantColor && !into.HasColors()) into.colors.assign(into.points.size(), into.diffuse);
	into.points.insert(into.points.end(), add.points.begin(), add.points.end());
	into.normals.insert(into.normals.end(), add.normals.begin(), add.normals.end());
	if (wantUV) {
		if (add.HasUVs())
			into.uvs.insert(into.uvs.end(), add.uvs.begin(), add.uvs.end());
		else
			into.uvs.insert(into.uvs.end(), add.points.size(), Vec2{0.5f, 0.5f});
	}
	if (wantColor) {
		if (add.HasColors())
			into.colors.insert(into.colors.end(), add.colors.begin(), add.colors.end());
		else
			into.colors.insert(into.colors.end(), add.points.size(), add.diffuse);
	}
	for (uint32_t i : add.triangles) into.triangles.push_back(base + i);
}

KitMesh Merged(std::initializer_list<KitMesh> parts)
{
	KitMesh m;
	bool first = true;
	for (const KitMesh& p : parts) {
		if (first) {
			// The first part is copied whole, keeping its diffuse; an empty list gives a default
			// KitMesh.
			m = p;
			first = false;
		} else {
			Merge(m, p);
		}
	}
	return m;
}

void ComputeSmoothNormals(KitMesh& mesh)
{
	std::vector<Vec3> acc(mesh.points.size(), Vec3{0, 0, 0});
	for (size_t i = 0; i + 2 < mesh.triangles.size(); i += 3) {
		uint32_t a = mesh.triangles[i], b = mesh.triangles[i + 1], c = mesh.triangles[i + 2];
		// The cross product is left unnormalised, so larger triangles weigh more in each vertex's
		// average.
		Vec3 n = Cross(mesh.points[b] - mesh.points[a], mesh.points[c] - mesh.points[a]);
		acc[a] = acc[a] + n;
		acc[b] = acc[b] + n;
		acc[c] = acc[c] + n;
	}
	mesh.normals.resize(mesh.points.size());
	for (size_t i = 0; i < acc.size(); i++) mesh.normals[i] = Normalize(acc[i]);
}

void FlipFaces(KitMesh& mesh)
{
	// Swapping the second and third index reverses the winding; the normals are negated to match.
	for (size_t i = 0; i + 2 < mesh.triangles.size(); i += 3) std::swap(mesh.triangles[i + 1], mesh.triangles[i + 2]);
	for (auto& n : mesh.normals) n = n * -1.0f;
}

void MakeDoubleSided(KitMesh& mesh)
{
	// Appends a reversed copy at the same positions, which doubles the vertex and triangle counts.
	KitMesh back = mesh;
	for (auto& n : back.normals) n = n * -1.0f;
	for (size_t i = 0; i + 2 < back.triangles.size(); i += 3) std::swap(back.triangles[i + 1], back.triangles[i + 2]);
	Merge(mesh, back);
}

// Only the diffuse is set; per-vertex colors already present are left unchanged.
void SetColor(KitMesh& mesh, Color c) { mesh.diffuse = c; }

void PaintVertices(KitMesh& mesh, Color c) { mesh.colors.assign(mesh.points.size(), c); }

void PaintGradientY(KitMesh& mesh, Color bottom, Color top)
{
	Vec3 lo, hi;
	Bounds(mesh, lo, hi);
	// The span guard gives a flat mesh t = 0, so it takes the bottom color. With lo.y = 0 and hi.y
	// = 2, a point at y = 0.5 gets t = 0.25.
	float span = std::max(1e-6f, hi.y - lo.y);
	mesh.colors.resize(mesh.points.size());
	for (size_t i = 0; i < mesh.points.size(); i++) {
		float t = (mesh.points[i].y - lo.y) / span;
		mesh.colors[i] = {bottom.r + (top.r - bottom.r) * t, bottom.g + (top.g - bottom.g) * t,
		                  bottom.b + (top.b - bottom.b) * t};
	}
}

void MapPlanarXZ(KitMesh& mesh, float su, float sv)
{
	mesh.uvs.resize(mesh.points.size());
	// Positions are scaled directly rather than fitted to the bounds, so the texture repeats every
	// 1/su units.
	for (size_t i = 0; i < mesh.points.size(); i++) mesh.uvs[i] = {mesh.points[i].x * su, mesh.points[i].z * sv};
}

void MapPlanarXY(KitMesh& mesh, float su, float sv)
{
	mesh.uvs.resize(mesh.points.size());
	for (size_t i = 0; i < mesh.points.size(); i++) mesh.uvs[i] = {mesh.points[i].x * su, mesh.points[i].y * sv};
}

void MapBoxProjection(KitMesh& mesh, float scale)
{
	mesh.uvs.resize(mesh.points.size());
	for (size_t i = 0; i < mesh.points.size(); i++) {
		Vec3 n = mesh.normals[i], p = mesh.points[i];
		float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
		// Each vertex is projected along its normal's dominant axis; ties favour x, then y.
		if (ax >= ay && ax >= az)
			mesh.uvs[i] = {p.z * scale, p.y * scale};
		else if (ay >= az)
			mesh.uvs[i] = {p.x * scale, p.z * scale};
		else
			mesh.uvs[i] = {p.x * scale, p.y * scale};
	}
}

void MapCylindrical(KitMesh& mesh, float sv)
{
	mesh.uvs.resize(mesh.points.size());
	for (size_t i = 0; i < mesh.points.size(); i++) {
		Vec3 p = mesh.points[i];
		float a = std::atan2(p.z, p.x);
		// atan2 ranges over [-π, π], which is mapped to [0, 1]; the seam lies along -x.
		mesh.uvs[i] = {(a + kPi) / (2 * kPi), p.y * sv};
	}
}

void MapSpherical(KitMesh& mesh)
{
	mesh.uvs.resize(mesh.points.size());
	for (size_t i = 0; i < mesh.points.size(); i++) {
		Vec3 d = Normalize(mesh.points[i]);
		// The clamp keeps asin in range despite rounding. A point at the origin normalises to +y
		// and gets v = 1.
		mesh.uvs[i] = {(std::atan2(d.z, d.x) + kPi) / (2 * kPi), 0.5f + std::asin(std::clamp(d.y, -1.f, 1.f)) / kPi};
	}
}

void Bounds(const KitMesh& mesh, Vec3& lo, Vec3& hi)
{
	if (mesh.points.empty()) {
		lo = hi = {0, 0, 0};
		return;
	}
	lo = hi = mesh.points[0];
	for (const Vec3& p : mesh.points) {
		lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
		hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
	}
}

void ModelBounds(const KitModel& model, Vec3& lo, Vec3& hi)
{
	bool first = true;
	for (const KitMesh& m : model.meshes) {
		// Empty meshes are skipped so they do not pull the bounds toward the origin.
		if (m.points.empty()) continue;
		Vec3 a, b;
		Bounds(m, a, b);
		if (first) {
			lo = a;
			hi = b;
			first = false;
		} else {
			lo = {std::min(lo.x, a.x), std::min(lo.y, a.y), std::min(lo.z, a.z)};
			hi = {std::max(hi.x, b.x), std::max(hi.y, b.y), std::max(hi.z, b.z)};
		}
	}
	if (first) lo = hi = {0, 0, 0};
}

void FitExtent(KitModel& model, int axis, float size)
{
	Vec3 lo, hi;
	ModelBounds(model, lo, hi);
	float ext = axis == 0 ? hi.x - lo.x : axis == 1 ? hi.y - lo.y : hi.z - lo.z;
	if (ext <= 1e-6f) return;
	// Scales uniformly about the origin, so positions scale too. An extent of 4 with size 2 gives
	// s = 0.5; a zero extent leaves the model as it is.
	float s = size / ext;
	for (KitMesh& m : model.meshes) Transform(m, Xform::Scale(s, s, s));
}

// ---- Rng ----

uint32_t Rng::Next()
{
	uint32_t x = state_;
	// A xorshift with shifts 13, 17 and 5; a state of 0 stays 0.
	x ^= x << 13;
	x ^= x >> 17;
	x ^= x << 5;
	state_ = x;
	return x;
}

// Keeps the top 24 bits, so every result is exactly representable in a float and lies in [0, 1).
float Rng::Unit() { return static_cast<float>(Next() >> 8) * (1.0f / 16777216.0f); }

float Rng::Range(float lo, float hi) { return lo + (hi - lo) * Unit(); }

int Rng::Int(int lo, int hi)
{
	// Both bounds are inclusive; an empty or reversed range returns lo.
	if (hi <= lo) return lo;
	return lo + static_cast<int>(Next() % static_cast<uint32_t>(hi - lo + 1));
}

}  // namespace MeshKit
