// Tests of the procedural modelling kit: mesh invariants, outward faces, transforms and merging.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "lib/MeshKit.h"

using namespace MeshKit;

namespace {
// Every builder keeps one normal per point, unit normals, UV/colour arrays empty or full, indices in range.
void ExpectWellFormed(const KitMesh& m, const char* what)
{
	SCOPED_TRACE(what);
	ASSERT_FALSE(m.points.empty());
	ASSERT_EQ(m.triangles.size() % 3, 0u);
	ASSERT_EQ(m.normals.size(), m.points.size());
	EXPECT_TRUE(m.uvs.empty() || m.uvs.size() == m.points.size());
	EXPECT_TRUE(m.colors.empty() || m.colors.size() == m.points.size());
	for (uint32_t i : m.triangles) ASSERT_LT(i, m.points.size());
	for (const Vec3& n : m.normals) EXPECT_NEAR(Length(n), 1.0f, 1e-3f);
}

// For a closed solid around `centre`, the faces wind counter-clockwise seen from outside: the signed volume is
// positive, and vertex normals point away from the centre on average.
float SignedVolume(const KitMesh& m)
{
	float v = 0;
	for (size_t i = 0; i < m.triangles.size(); i += 3) {
		Vec3 a = m.points[m.triangles[i]], b = m.points[m.triangles[i + 1]], c = m.points[m.triangles[i + 2]];
		v += Dot(a, Cross(b, c)) / 6.0f;
	}
	return v;
}

float NormalsOutward(const KitMesh& m, Vec3 centre)
{
	float s = 0;
	for (size_t i = 0; i < m.points.size(); i++) s += Dot(m.normals[i], Normalize(m.points[i] - centre));
	return s / m.points.size();
}
}  // namespace

TEST(MeshKit, ClosedPrimitivesAreWellFormedAndFaceOutward)
{
	struct Case {
		const char* name;
		std::function<KitMesh()> make;
		Vec3 centre;
		float volume;  // expected, within 10 %
	};
	const float pi = 3.14159265f;
	const Case cases[] = {
	    {"box", [] { return Box({-1, -2, -3}, {1, 2, 3}); }, {0, 0, 0}, 48},
	    {"cylinder", [] { return Cylinder(2, 4, 32, true); }, {0, 2, 0}, pi * 4 * 4},
	    {"cone", [] { return Cone(3, 3, 32); }, {0, 1, 0}, pi * 9 * 3 / 3},
	    {"sphere", [] { return Sphere(2, 32, 16); }, {0, 0, 0}, 4.0f / 3 * pi * 8},
	    {"torus", [] { return Torus(4, 1, 48, 24); }, {0, 0, 0}, 2 * pi * pi * 4 * 1},
	    {"extrusion", [] { return Extrude({{0, 0}, {2, 0}, {2, 2}, {1, 1}, {0, 2}}, 1); }, {1, 0.8f, 0}, 3},
	    {"capsule", [] { return Capsule({0, 0, 0}, {0, 4, 0}, 1, 24); }, {0, 2, 0}, pi * 4 + 4.0f / 3 * pi},
	};
	for (const Case& c : cases) {
		KitMesh m = c.make();
		ExpectWellFormed(m, c.name);
		EXPECT_NEAR(SignedVolume(m), c.volume, c.volume * 0.1f) << c.name;
		if (std::string(c.name) != "torus") {
			EXPECT_GT(NormalsOutward(m, c.centre), 0.3f) << c.name;
		}
	}
}

TEST(MeshKit, ExtrusionOfAClockwiseOutlineStillFacesOutward)
{
	KitMesh ccw = Extrude({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 1);
	KitMesh cw = Extrude({{0, 1}, {1, 1}, {1, 0}, {0, 0}}, 1);
	EXPECT_NEAR(SignedVolume(ccw), 1.0f, 1e-4f);
	EXPECT_NEAR(SignedVolume(cw), 1.0f, 1e-4f);
}

TEST(MeshKit, MirroringTransformKeepsFacesOutwardAndNormalsConsistent)
{
	KitMesh m = Sphere(1, 16, 8);
	Transform(m, Xform::Scale(-2, 1, 1).Then(Xform::Translate(5, 0, 0)));
	EXPECT_GT(SignedVolume(m), 0.0f);
	EXPECT_GT(NormalsOutward(m, {5, 0, 0}), 0.5f);
	Vec3 lo, hi;
	Bounds(m, lo, hi);
	EXPECT_NEAR(lo.x, 3, 1e-4f);
	EXPECT_NEAR(hi.x, 7, 1e-4f);
}

TEST(MeshKit, MergeOffsetsIndicesAndFillsMissingAttributes)
{
	KitMesh a = Box({0, 0, 0}, {1, 1, 1});  // has UVs
	KitMesh b = Sphere(1, 8, 4);             // has UVs too
	b.uvs.clear();
	PaintVertices(b, {1, 0, 0});
	size_t na = a.points.size();
	Merge(a, b);
	ExpectWellFormed(a, "merged");
	EXPECT_EQ(a.points.size(), na + b.points.size());
	EXPECT_EQ(a.colors.size(), a.points.size());  // box points get the box's diffuse colour
	EXPECT_EQ(a.uvs.size(), a.points.size());     // sphere points get a neutral UV
	EXPECT_EQ(a.triangles[36], b.triangles[0] + na);
}

TEST(MeshKit, DoubleSidedAddsReversedCopy)
{
	KitMesh q = Quad(2, 2);
	MakeDoubleSided(q);
	ExpectWellFormed(q, "double-sided quad");
	ASSERT_EQ(q.NumTriangles(), 4u);
	EXPECT_FLOAT_EQ(q.normals[0].z, 1);
	EXPECT_FLOAT_EQ(q.normals[4].z, -1);
	EXPECT_NEAR(SignedVolume(q), 0.0f, 1e-5f);
}

TEST(MeshKit, RandomNumbersAreReproducible)
{
	Rng a(42), b(42), c(43);
	for (int i = 0; i < 100; i++) {
		float x = a.Unit();
		EXPECT_EQ(x, b.Unit());
		EXPECT_GE(x, 0.0f);
		EXPECT_LT(x, 1.0f);
	}
	EXPECT_NE(Rng(42).Next(), c.Next());
	Rng d(7);
	for (int i = 0; i < 1000; i++) {
		int v = d.Int(-3, 3);
		EXPECT_GE(v, -3);
		EXPECT_LE(v, 3);
	}
}
