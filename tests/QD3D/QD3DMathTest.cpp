// Vector and matrix math against hand-computed values.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "QD3D/FatalAlertExpect.h"
#include "Objects/ObjNode.h"
#include "QD3D/QD3DMath.h"
#include "QD3D/View.h"

namespace
{

// Values fill the matrix row by row, index i going to value[i / 4][i % 4]. With fewer than 16
// values, the rest stay zero.
Matrix4x4 MakeMatrix(std::initializer_list<float> values)
{
	Matrix4x4 m{};
	int i = 0;
	for (float v : values)
	{
		m.value[i / 4][i % 4] = v;
		i++;
	}
	return m;
}

void ExpectMatrixNear(const Matrix4x4& a, const Matrix4x4& b, float tolerance)
{
	for (int i = 0; i < 4; i++)
		for (int j = 0; j < 4; j++)
			EXPECT_NEAR(a.value[i][j], b.value[i][j], tolerance) << "at [" << i << "][" << j << "]";
}

Matrix4x4 Identity()
{
	Matrix4x4 m;
	return *Q3Matrix4x4_SetIdentity(&m);
}

} // namespace

// Points are row vectors, so the product applies scale first and then translate: (1, 1, 1) scales
// to (2, 2, 2), then x gains 10 to give 12.
TEST(QD3DMath, MultiplyAppliesLeftOperandFirst)
{
	Matrix4x4 scale, translate, product;
	Q3Matrix4x4_SetScale(&scale, 2, 2, 2);
	Q3Matrix4x4_SetTranslate(&translate, 10, 0, 0);
	MatrixMultiplyFast(&scale, &translate, &product);

	Point3D p = {1, 1, 1}, out;
	Q3Point3D_Transform(&p, &product, &out);
	EXPECT_FLOAT_EQ(out.x, 12);
	EXPECT_FLOAT_EQ(out.y, 2);
	EXPECT_FLOAT_EQ(out.z, 2);

	// MatrixMultiply may overwrite an operand; the fast form refuses.
	MatrixMultiply(&scale, &translate, &scale);
	ExpectMatrixNear(scale, product, 0);
	EXPECT_TRUE(FatalAssertion([&] { MatrixMultiplyFast(&product, &translate, &product); }, "a != result"));
	EXPECT_TRUE(FatalAssertion([&] { MatrixMultiplyFast(&translate, &product, &product); }, "b != result"));
}

// The matrix is scaled, rotated and translated, so it stays affine and the inverse takes the
// affine path. That result is checked against the general 4 × 4 inversion and by multiplying back
// to the identity.
TEST(QD3DMath, AffineInverseMatchesFullInverse)
{
	Matrix4x4 rot, trans, scale, tmp, m;
	Q3Matrix4x4_SetRotate_XYZ(&rot, 0.3f, -1.1f, 2.0f);
	Q3Matrix4x4_SetScale(&scale, 2, 3, 0.5f);
	Q3Matrix4x4_SetTranslate(&trans, 5, -7, 11);
	MatrixMultiply(&scale, &rot, &tmp);
	MatrixMultiply(&tmp, &trans, &m);

	// fullInverse starts as a copy of m because e3matrix4x4_invert overwrites its argument.
	Matrix4x4 affineInverse, fullInverse = m, check;
	Q3Matrix4x4_Invert(&m, &affineInverse);
	e3matrix4x4_invert(&fullInverse);
	ExpectMatrixNear(affineInverse, fullInverse, 1e-4f);

	MatrixMultiply(&m, &affineInverse, &check);
	ExpectMatrixNear(check, Identity(), 1e-5f);

	// In place.
	Matrix4x4 inPlace = m;
	Q3Matrix4x4_Invert(&inPlace, &inPlace);
	ExpectMatrixNear(inPlace, affineInverse, 0);
}

// The matrix is block diagonal. The upper block swaps x and y and is its own inverse, and the
// lower block [[2, 1], [3, 4]] has determinant 5, so its inverse is [[4, −1], [−3, 2]] / 5, which
// gives 0.8 and −0.2.
TEST(QD3DMath, NonAffineInverseNeedsPivoting)
{
	// The zero on the diagonal forces row swaps; the projective column makes it non-affine.
	Matrix4x4 m = MakeMatrix({0, 1, 0, 0,
	                          1, 0, 0, 0,
	                          0, 0, 2, 1,
	                          0, 0, 3, 4});
	Matrix4x4 inverse, check;
	Q3Matrix4x4_Invert(&m, &inverse);
	MatrixMultiply(&m, &inverse, &check);
	ExpectMatrixNear(check, Identity(), 1e-6f);
	EXPECT_FLOAT_EQ(inverse.value[2][2], 0.8f);
	EXPECT_FLOAT_EQ(inverse.value[2][3], -0.2f);
}

// A zero y scale makes the upper 3 × 3 singular, so the affine path throws. The projective matrix
// has equal first and last rows, so the general 4 × 4 path throws instead.
TEST(QD3DMath, SingularMatricesRaiseRuntimeErrors)
{
	Matrix4x4 flat;
	Q3Matrix4x4_SetScale(&flat, 1, 0, 1);
	Matrix4x4 out;
	EXPECT_TRUE(ThrowsMessage([&] { Q3Matrix4x4_Invert(&flat, &out); }, "e3matrix3x3_invert: non-invertible matrix"));

	Matrix4x4 projective = MakeMatrix({1, 0, 0, 1,
	                                   0, 1, 0, 0,
	                                   0, 0, 1, 0,
	                                   1, 0, 0, 1});
	EXPECT_TRUE(ThrowsMessage([&] { Q3Matrix4x4_Invert(&projective, &out); }, "e3matrix4x4_invert: non-invertible matrix"));
}

TEST(QD3DMath, TransposeInPlace)
{
	Matrix4x4 m = MakeMatrix({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
	// Source and destination are the same matrix. value[0][1] was 2 and becomes 5, the old
	// value[1][0].
	Q3Matrix4x4_Transpose(&m, &m);
	EXPECT_EQ(m.value[0][1], 5);
	EXPECT_EQ(m.value[1][0], 2);
	EXPECT_EQ(m.value[3][0], 4);
	EXPECT_EQ(m.value[2][2], 11);
}

TEST(QD3DMath, TransformArrayDividesByWOnlyForProjectiveMatrices)
{
	Matrix4x4 m = Identity();
	// With value[2][3] = 1, w = z + 1. The first point has w = 2, so x is 2 / 2 = 1 and z is 1 /
	// 2. The second point has w = 1 and keeps its coordinates.
	m.value[2][3] = 1; // w = z + 1
	Point3D in[2] = {{2, 4, 1}, {2, 4, 0}};
	Point3D out[2];
	Q3Point3D_To3DTransformArray(in, &m, out, 2);
	EXPECT_FLOAT_EQ(out[0].x, 1); // w = 2
	EXPECT_FLOAT_EQ(out[0].z, 0.5f);
	EXPECT_FLOAT_EQ(out[1].x, 2); // w = 1: left alone

	// Clearing value[3][3] makes w = z, which is 0 for this point. The point is then returned
	// without division, so x stays 3.
	m.value[3][3] = 0; // w = z: a zero w is not divided
	Point3D zero = {3, 3, 0}, result;
	Q3Point3D_Transform(&zero, &m, &result);
	EXPECT_FLOAT_EQ(result.x, 3);
}

// From (10, 0, 0) toward (10, 0, −50) is straight down −z. The At form maps local −z onto that
// direction and puts the origin in the translation row, while the plain form leaves the
// translation at zero.
TEST(QD3DMath, FacingMatrixPointsLocalMinusZAtTarget)
{
	Vector3D up = {0, 1, 0};
	Point3D from = {10, 0, 0}, to = {10, 0, -50};
	Matrix4x4 m;
	MakeFacingMatrixAt(&m, &up, &from, &to);

	Vector3D forward = {0, 0, -1}, world;
	Q3Vector3D_Transform(&forward, &m, &world);
	EXPECT_NEAR(world.x, 0, 1e-6);
	EXPECT_NEAR(world.z, -1, 1e-6);
	EXPECT_FLOAT_EQ(m.value[3][0], 10);
	EXPECT_FLOAT_EQ(m.value[3][3], 1);
	EXPECT_FLOAT_EQ(m.value[0][0], 1); // up x z = (0,1,0) x (0,0,1)

	MakeFacingMatrix(&m, &up, &from, &to);
	EXPECT_FLOAT_EQ(m.value[3][0], 0);
}

TEST(QD3DMath, NormalizeAddsFltMinAndKeepsZero)
{
	Vector3D v;
	NormalizeVector3D(0, 0, 0, &v);
	EXPECT_EQ(v.x, 0);
	EXPECT_EQ(v.y, 0);
	EXPECT_EQ(v.z, 0);

	// The length used is 5 + FLT_MIN, so x is compared exactly against 3 times that reciprocal,
	// while z is only near 0.8.
	NormalizeVector3D(3, 0, 4, &v);
	EXPECT_EQ(v.x, 3 * (1.0f / (5.0f + FLT_MIN)));
	EXPECT_FLOAT_EQ(v.z, 0.8f);

	// A denormal-sized vector neither divides by zero nor blows up.
	NormalizeVector3D(1e-39f, 0, 0, &v);
	EXPECT_TRUE(std::isfinite(v.x));

	Vector2D w;
	NormalizeVector2D(0, 0, &w);
	EXPECT_EQ(w.x, 0);
	NormalizeVector2D(0, -2, &w);
	EXPECT_FLOAT_EQ(w.y, -1);
}

TEST(QD3DMath, TriangleNormalAndPlaneFaceOppositeWays)
{
	// For the same three points, the triangle normal points down −y while the plane's normal
	// points up +y. The plane constant is the plane's height along its normal: 0 here and 5 for
	// the raised copy.
	Point3D p1 = {0, 0, 0}, p2 = {1, 0, 0}, p3 = {0, 0, 1};
	Vector3D n;
	CalcTriangleNormal(&p1, &p2, &p3, &n);
	PlaneEquation plane;
	CalcTrianglePlane(&plane, &p1, &p2, &p3);
	EXPECT_FLOAT_EQ(n.y, -1);
	EXPECT_FLOAT_EQ(plane.normal.y, 1);
	EXPECT_FLOAT_EQ(plane.constant, 0);

	Point3D q1 = {0, 5, 0}, q2 = {1, 5, 0}, q3 = {0, 5, 1};
	CalcTrianglePlane(&plane, &q1, &q2, &q3);
	EXPECT_FLOAT_EQ(plane.constant, 5);
}

TEST(QD3DMath, BoundingBoxFromPoints)
{
	// With zero points the box is only marked empty and its old bounds stay. A stride other than
	// sizeof(Point3D) throws.
	BoundingBox box = {{7, 7, 7}, {8, 8, 8}, 0};
	Point3D pts[3] = {{1, -2, 3}, {-4, 5, 0}, {2, 2, 9}};
	Q3BoundingBox_SetFromPoints3D(&box, pts, 0, sizeof(Point3D));
	EXPECT_EQ(box.isEmpty, 1u);
	EXPECT_EQ(box.min.x, 7); // untouched

	Q3BoundingBox_SetFromPoints3D(&box, pts, 3, sizeof(Point3D));
	EXPECT_EQ(box.isEmpty, 0u);
	EXPECT_EQ(box.min.x, -4);
	EXPECT_EQ(box.min.y, -2);
	EXPECT_EQ(box.max.y, 5);
	EXPECT_EQ(box.max.z, 9);

	EXPECT_TRUE(ThrowsMessage([&] { Q3BoundingBox_SetFromPoints3D(&box, pts, 3, 16); },
	                          "Q3BoundingBox_SetFromPoints3D: unsupported struct size"));
}

TEST(QD3DMath, Distances)
{
	// QuickDistance2D gives 5.125 for a 3-4-5 offset in either order, not the exact 5 that
	// CalcDistance2D returns for the offset (3, 4).
	EXPECT_FLOAT_EQ(QuickDistance2D(0, 0, 3, 4), 5.125f);
	EXPECT_FLOAT_EQ(QuickDistance2D(0, 0, 4, 3), 5.125f);
	EXPECT_FLOAT_EQ(CalcDistance2D(1, 1, 4, 5), 5);
}

// Headings run 0 toward −z, π/2 toward −x, π toward +z and 3π/2 toward +x. A target closer than
// the cut-off returns the current heading, 1.25.
TEST(QD3DMath, YAngleTowardPoint)
{
	struct Case
	{
		float toX, toZ, expected;
	} cases[] = {
		{0, -10, 0},
		{0, 10, PI},
		{10, 0, 3 * PI / 2},
		{-10, 0, PI / 2},
		{0.00005f, 0, 1.25f}, // too close: current heading
	};
	for (const Case& c : cases)
		EXPECT_NEAR(YAngleTowardPoint(1.25f, 0, 0, c.toX, c.toZ), c.expected, 1e-5) << c.toX << "," << c.toZ;
}

TEST(QD3DMath, HeadingWrapAndShortTurn)
{
	// Results land in [0, 2π), and −7 needs two turns of 2π added to get there.
	EXPECT_NEAR(WrapHeading(-0.5f), PI2 - 0.5f, 1e-6);
	EXPECT_NEAR(WrapHeading(7.0f), 7.0f - PI2, 1e-6);
	EXPECT_NEAR(WrapHeading(-7.0f), -7.0f + 2 * PI2, 1e-5);
	EXPECT_EQ(WrapHeading(0), 0);

	// The short way across 0 rather than the long way toward 6.2.
	EXPECT_NEAR(TurnHeadingToward(0.1f, 6.2f, 0.05f), 0.05f, 1e-6);
	EXPECT_NEAR(TurnHeadingToward(6.2f, 0.1f, 0.05f), 6.25f, 1e-6);
	EXPECT_NEAR(TurnHeadingToward(1.0f, 2.0f, 0.25f), 1.25f, 1e-6);
	EXPECT_NEAR(TurnHeadingToward(1.0f, 0.0f, 0.25f), 0.75f, 1e-6);
	EXPECT_EQ(TurnHeadingToward(1.0f, 1.1f, 0.25f), 1.1f);
}

TEST(QD3DMath, IntersectSegments2D)
{
	float x = 0, y = 0;
	EXPECT_TRUE(IntersectSegments2D(0, 0, 10, 0, 5, -5, 5, 5, &x, &y));
	EXPECT_FLOAT_EQ(x, 5.5f);
	EXPECT_FLOAT_EQ(y, 0.5f);

	// Both ends of B on the same side of A.
	EXPECT_FALSE(IntersectSegments2D(0, 0, 10, 0, 5, 1, 5, 5, &x, &y));
	// B crosses A's line but A's ends lie on one side of B.
	EXPECT_FALSE(IntersectSegments2D(0, 0, 10, 0, 20, -5, 20, 5, &x, &y));

	// Collinear: side tests are 0, denominator 0 -> (x1, y1).
	EXPECT_TRUE(IntersectSegments2D(1, 2, 5, 2, 3, 2, 9, 2, &x, &y));
	EXPECT_FLOAT_EQ(x, 1);
	EXPECT_FLOAT_EQ(y, 2);

	// Huge coordinates saturate the side tests instead of overflowing.
	EXPECT_FALSE(IntersectSegments2D(0, 0, 1e12, 0, 1, 1e12, 2, 1e12, &x, &y));
}

TEST(QD3DMath, SideNormalAndMirror)
{
	// The result is the unit perpendicular to dir on the side where point b lies, and it is zero
	// when b lies on the line.
	Vector2D dir = {1, 0}, n;
	SideNormal2D(&dir, 0, 0, 0, 5, &n);
	EXPECT_FLOAT_EQ(n.x, 0);
	EXPECT_FLOAT_EQ(n.y, 1);
	SideNormal2D(&dir, 0, 0, 0, -5, &n);
	EXPECT_FLOAT_EQ(n.y, -1);
	SideNormal2D(&dir, 0, 0, 5, 0, &n); // b on the line
	EXPECT_EQ(n.x, 0);
	EXPECT_EQ(n.y, 0);

	// The component along the normal is reversed: (3, −4) about (0, 1) becomes (3, 4). A zero
	// vector stays zero.
	Vector2D v = {3, -4}, normal = {0, 1};
	MirrorVector2D(&v, &normal);
	EXPECT_NEAR(v.x, 3, 1e-5);
	EXPECT_NEAR(v.y, 4, 1e-5);

	Vector2D zero = {0, 0};
	MirrorVector2D(&zero, &normal);
	EXPECT_EQ(zero.x, 0);
	EXPECT_EQ(zero.y, 0);
}

TEST(QD3DMath, TurnObjectTowardPoint)
{
	ObjNode node{};
	node.Position = {0, 0, 0};
	// gFrameStep is a global, so it is saved here and restored at the end.
	const float savedStep = gFrameStep;
	gFrameStep = 0.1f; // turn speed 0.5 -> 0.05 radians this frame

	// Target heading 6.2 from heading 0.1: the short way, across 0.
	node.Rotation.y = 0.1f;
	// The target lies 100 away at heading 6.2. The allowed turn is speed × frame step = 0.5 × 0.1
	// = 0.05, taken the short way from 0.1 down to 0.05.
	float remaining = TurnObjectTowardPoint(&node, nullptr, -100 * std::sin(6.2f), -100 * std::cos(6.2f), 0.5f, false);
	EXPECT_NEAR(node.Rotation.y, 0.05f, 1e-5);
	EXPECT_NEAR(remaining, 6.2f - 0.05f, 1e-4);

	// Within one unit in x and z: nothing happens.
	EXPECT_EQ(TurnObjectTowardPoint(&node, nullptr, 0.5f, -0.5f, 0.5f, false), 0);
	EXPECT_NEAR(node.Rotation.y, 0.05f, 1e-6);

	// The target offset and an explicit origin: from (10, 0, 0) toward (10, 0, 10) + (0, 10) -> heading pi.
	node.TargetOffset = {0, 10};
	Point3D from = {10, 0, 0};
	node.Rotation.y = PI - 0.01f;
	remaining = TurnObjectTowardPoint(&node, &from, 10, 0, 0.5f, true);
	EXPECT_NEAR(node.Rotation.y, PI, 1e-5);
	EXPECT_NEAR(remaining, 0, 1e-5);

	// A zero turn speed only measures.
	node.Rotation.y = 0;
	// A zero speed turns nothing but still returns the gap to the target: from heading 0 toward π,
	// that is π.
	remaining = TurnObjectTowardPoint(&node, &from, 10, 10, 0, false);
	EXPECT_EQ(node.Rotation.y, 0);
	EXPECT_NEAR(remaining, PI, 1e-5);

	gFrameStep = savedStep;
}
