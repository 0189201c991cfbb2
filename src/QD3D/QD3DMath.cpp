// Vector and matrix math: products, inversion, transforms, normals, bounds, ground-plane geometry.

#include "QD3D/QD3DMath.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "Objects/ObjNode.h"
#include "QD3D/View.h"
#include "System/Alerts.h"

//============================================================================
// Products and inverses
//============================================================================

void MatrixMultiplyFast(const Matrix4x4* a, const Matrix4x4* b, Matrix4x4* result)
{
	// The result is written while a and b are still being read, so it must not alias either;
	// MatrixMultiply goes through a temporary for that case.
	GAME_ASSERT(a != result);
	GAME_ASSERT(b != result);

	// Row-vector convention: a point times a*b gets a applied first, then b.
	for (int i = 0; i < 4; i++)
	{
		for (int j = 0; j < 4; j++)
		{
			float sum = 0;
			for (int k = 0; k < 4; k++)
				sum += a->value[i][k] * b->value[k][j];
			result->value[i][j] = sum;
		}
	}
}

void MatrixMultiply(const Matrix4x4* a, const Matrix4x4* b, Matrix4x4* result)
{
	Matrix4x4 temp;
	MatrixMultiplyFast(a, b, &temp);
	*result = temp;
}

// Gauss-Jordan elimination with full pivoting, in place, on an n x n row-major array.
template <int N>
static void GaussJordanInvert(float (&a)[N][N], const char* singularMessage)
{
	// used is indexed by column, but each pivot row is swapped onto the row with the pivot's
	// column index, so the same flag also marks rows already reduced.
	int used[N] = {};
	int rowOfStep[N];
	int colOfStep[N];

	for (int step = 0; step < N; step++)
	{
		// Picks the largest remaining magnitude as the pivot, which keeps the elimination stable.
		float big = 0;
		int pivotRow = 0;
		int pivotCol = 0;

		for (int row = 0; row < N; row++)
		{
			if (used[row])
				continue;
			for (int col = 0; col < N; col++)
			{
				if (used[col])
					continue;
				float mag = std::fabs(a[row][col]);
				if (mag > big)
				{
					big = mag;
					pivotRow = row;
					pivotCol = col;
				}
			}
		}

		// Written as !(big > 0) so that an all-zero remainder and NaN entries both throw the given
		// message.
		if (!(big > 0))
			throw std::runtime_error(singularMessage);

		used[pivotCol] = 1;

		if (pivotRow != pivotCol)
		{
			for (int col = 0; col < N; col++)
				std::swap(a[pivotRow][col], a[pivotCol][col]);
		}

		rowOfStep[step] = pivotRow;
		colOfStep[step] = pivotCol;

		// The pivot slot is set to 1 before the row is scaled so that it ends up holding 1/pivot,
		// storing the inverse in place: a 1x1 matrix [4] becomes [0.25].
		float inverse = 1.0f / a[pivotCol][pivotCol];
		a[pivotCol][pivotCol] = 1.0f;
		for (int col = 0; col < N; col++)
			a[pivotCol][col] *= inverse;

		for (int row = 0; row < N; row++)
		{
			if (row == pivotCol)
				continue;
			// Zeroing the slot before subtracting leaves -factor/pivot there, the matching entry
			// of the inverse.
			float factor = a[row][pivotCol];
			a[row][pivotCol] = 0;
			for (int col = 0; col < N; col++)
				a[row][col] -= a[pivotCol][col] * factor;
		}
	}

	// Row swaps made on the input show up as column swaps in the inverse, so they are undone as
	// column swaps in reverse step order.
	for (int step = N - 1; step >= 0; step--)
	{
		if (rowOfStep[step] != colOfStep[step])
		{
			for (int row = 0; row < N; row++)
				std::swap(a[row][rowOfStep[step]], a[row][colOfStep[step]]);
		}
	}
}

void e3matrix3x3_invert(Matrix3x3* matrix)
{
	GaussJordanInvert<3>(matrix->value, "e3matrix3x3_invert: non-invertible matrix");
}

void e3matrix4x4_invert(Matrix4x4* matrix)
{
	GaussJordanInvert<4>(matrix->value, "e3matrix4x4_invert: non-invertible matrix");
}

// Affine in row-vector layout means the last column is (0, 0, 0, 1).
bool Q3Matrix4x4_IsAffine(const Matrix4x4* m)
{
	return m->value[0][3] == 0.0f && m->value[1][3] == 0.0f && m->value[2][3] == 0.0f && m->value[3][3] == 1.0f;
}

Matrix4x4* Q3Matrix4x4_Invert(const Matrix4x4* m, Matrix4x4* result)
{
	if (result != m)
		*result = *m;

	if (!Q3Matrix4x4_IsAffine(result))
	{
		e3matrix4x4_invert(result);
		return result;
	}

	// For an affine matrix only the upper 3x3 is inverted, and the translation becomes -t times
	// that inverse: a pure translation by (5, 0, 0) inverts to (-5, 0, 0).
	Matrix3x3 upper;
	for (int i = 0; i < 3; i++)
		for (int j = 0; j < 3; j++)
			upper.value[i][j] = result->value[i][j];

	e3matrix3x3_invert(&upper);

	// The translation is read out first because the last loop overwrites row 3 while it still
	// needs all three values.
	float tx = result->value[3][0];
	float ty = result->value[3][1];
	float tz = result->value[3][2];

	for (int i = 0; i < 3; i++)
		for (int j = 0; j < 3; j++)
			result->value[i][j] = upper.value[i][j];

	for (int j = 0; j < 3; j++)
		result->value[3][j] = -(tx * upper.value[0][j] + ty * upper.value[1][j] + tz * upper.value[2][j]);

	return result;
}

Matrix4x4* Q3Matrix4x4_Transpose(const Matrix4x4* m, Matrix4x4* result)
{
	Matrix4x4 temp;
	// The temporary allows in-place transposition when result == m.
	for (int i = 0; i < 4; i++)
		for (int j = 0; j < 4; j++)
			temp.value[i][j] = m->value[j][i];
	*result = temp;
	return result;
}

Matrix4x4* Q3Matrix4x4_SetIdentity(Matrix4x4* m)
{
	std::memset(m, 0, sizeof(*m));
	m->value[0][0] = m->value[1][1] = m->value[2][2] = m->value[3][3] = 1.0f;
	return m;
}

Matrix4x4* Q3Matrix4x4_SetTranslate(Matrix4x4* m, float x, float y, float z)
{
	Q3Matrix4x4_SetIdentity(m);
	m->value[3][0] = x;
	m->value[3][1] = y;
	m->value[3][2] = z;
	return m;
}

Matrix4x4* Q3Matrix4x4_SetScale(Matrix4x4* m, float x, float y, float z)
{
	Q3Matrix4x4_SetIdentity(m);
	m->value[0][0] = x;
	m->value[1][1] = y;
	m->value[2][2] = z;
	return m;
}

Matrix4x4* Q3Matrix4x4_SetRotate_X(Matrix4x4* m, float angle)
{
	// For angle pi/2 this maps (0, 1, 0) to (0, 0, 1).
	float c = std::cos(angle), s = std::sin(angle);
	Q3Matrix4x4_SetIdentity(m);
	m->value[1][1] = c;
	m->value[1][2] = s;
	m->value[2][1] = -s;
	m->value[2][2] = c;
	return m;
}

Matrix4x4* Q3Matrix4x4_SetRotate_Y(Matrix4x4* m, float angle)
{
	// For angle pi/2 this maps (1, 0, 0) to (0, 0, -1).
	float c = std::cos(angle), s = std::sin(angle);
	Q3Matrix4x4_SetIdentity(m);
	m->value[0][0] = c;
	m->value[0][2] = -s;
	m->value[2][0] = s;
	m->value[2][2] = c;
	return m;
}

Matrix4x4* Q3Matrix4x4_SetRotate_Z(Matrix4x4* m, float angle)
{
	// For angle pi/2 this maps (1, 0, 0) to (0, 1, 0).
	float c = std::cos(angle), s = std::sin(angle);
	Q3Matrix4x4_SetIdentity(m);
	m->value[0][0] = c;
	m->value[0][1] = s;
	m->value[1][0] = -s;
	m->value[1][1] = c;
	return m;
}

Matrix4x4* Q3Matrix4x4_SetRotate_XYZ(Matrix4x4* m, float rx, float ry, float rz)
{
	float cx = std::cos(rx), sx = std::sin(rx);
	float cy = std::cos(ry), sy = std::sin(ry);
	float cz = std::cos(rz), sz = std::sin(rz);

	Q3Matrix4x4_SetIdentity(m);
	// Equals RotateX * RotateY * RotateZ, so points turn about X first, then Y, then Z.
	m->value[0][0] = cy * cz;
	m->value[0][1] = cy * sz;
	m->value[0][2] = -sy;
	m->value[1][0] = sx * sy * cz - cx * sz;
	m->value[1][1] = sx * sy * sz + cx * cz;
	m->value[1][2] = sx * cy;
	m->value[2][0] = cx * sy * cz + sx * sz;
	m->value[2][1] = cx * sy * sz - sx * cz;
	m->value[2][2] = cx * cy;
	return m;
}

//============================================================================
// Transforms
//============================================================================

void Q3Point3D_To3DTransformArray(const Point3D* inPoints, const Matrix4x4* m, Point3D* outPoints, int count)
{
	const auto& v = m->value;

	// The affine path skips w, which would be 1 anyway.
	if (Q3Matrix4x4_IsAffine(m))
	{
		for (int i = 0; i < count; i++)
		{
			float x = inPoints[i].x, y = inPoints[i].y, z = inPoints[i].z;
			outPoints[i].x = x * v[0][0] + y * v[1][0] + z * v[2][0] + v[3][0];
			outPoints[i].y = x * v[0][1] + y * v[1][1] + z * v[2][1] + v[3][1];
			outPoints[i].z = x * v[0][2] + y * v[1][2] + z * v[2][2] + v[3][2];
		}
		return;
	}

	for (int i = 0; i < count; i++)
	{
		float x = inPoints[i].x, y = inPoints[i].y, z = inPoints[i].z;
		float w = x * v[0][3] + y * v[1][3] + z * v[2][3] + v[3][3];
		float ox = x * v[0][0] + y * v[1][0] + z * v[2][0] + v[3][0];
		float oy = x * v[0][1] + y * v[1][1] + z * v[2][1] + v[3][1];
		float oz = x * v[0][2] + y * v[1][2] + z * v[2][2] + v[3][2];
		// Divides only when w is neither 0 nor 1; with w == 0 the point is returned unscaled.
		if (w != 0.0f && w != 1.0f)
		{
			float invW = 1.0f / w;
			ox *= invW;
			oy *= invW;
			oz *= invW;
		}
		outPoints[i] = {ox, oy, oz};
	}
}

Point3D* Q3Point3D_Transform(const Point3D* p, const Matrix4x4* m, Point3D* result)
{
	Q3Point3D_To3DTransformArray(p, m, result, 1);
	return result;
}

Vector3D* Q3Vector3D_Transform(const Vector3D* vec, const Matrix4x4* m, Vector3D* result)
{
	// Only the 3x3 part is applied, so direction vectors ignore translation.
	const auto& v = m->value;
	float x = vec->x, y = vec->y, z = vec->z;
	result->x = x * v[0][0] + y * v[1][0] + z * v[2][0];
	result->y = x * v[0][1] + y * v[1][1] + z * v[2][1];
	result->z = x * v[0][2] + y * v[1][2] + z * v[2][2];
	return result;
}

void MakeFacingMatrix(Matrix4x4* m, const Vector3D* up, const Point3D* from, const Point3D* to)
{
	// The z row points from the target back toward from. up is copied unchanged and x is not
	// normalized, so the rows are orthonormal only when up is a unit vector perpendicular to that
	// direction.
	Vector3D z;
	NormalizeVector3D(from->x - to->x, from->y - to->y, from->z - to->z, &z);

	Vector3D x;
	Q3Vector3D_Cross(up, &z, &x);

	m->value[0][0] = x.x;
	m->value[0][1] = x.y;
	m->value[0][2] = x.z;
	m->value[0][3] = 0;
	m->value[1][0] = up->x;
	m->value[1][1] = up->y;
	m->value[1][2] = up->z;
	m->value[1][3] = 0;
	m->value[2][0] = z.x;
	m->value[2][1] = z.y;
	m->value[2][2] = z.z;
	m->value[2][3] = 0;
	m->value[3][0] = 0;
	m->value[3][1] = 0;
	m->value[3][2] = 0;
	m->value[3][3] = 1;
}

void MakeFacingMatrixAt(Matrix4x4* m, const Vector3D* up, const Point3D* from, const Point3D* to)
{
	MakeFacingMatrix(m, up, from, to);
	m->value[3][0] = from->x;
	m->value[3][1] = from->y;
	m->value[3][2] = from->z;
}

//============================================================================
// Vectors, normals, planes, bounds
//============================================================================

float Q3Vector3D_Dot(const Vector3D* a, const Vector3D* b)
{
	return a->x * b->x + a->y * b->y + a->z * b->z;
}

Vector3D* Q3Vector3D_Cross(const Vector3D* a, const Vector3D* b, Vector3D* result)
{
	Vector3D r = {a->y * b->z - a->z * b->y,
	              a->z * b->x - a->x * b->z,
	              a->x * b->y - a->y * b->x};
	*result = r;
	return result;
}

float Q3Vector3D_Length(const Vector3D* v)
{
	return std::sqrt(v->x * v->x + v->y * v->y + v->z * v->z);
}

void NormalizeVector3D(float x, float y, float z, Vector3D* out)
{
	// A zero vector returns zero instead of dividing by zero.
	if (x == 0.0f && y == 0.0f && z == 0.0f)
	{
		*out = {0, 0, 0};
		return;
	}

	// FLT_MIN keeps the divisor nonzero when the squared length of a tiny vector underflows to 0.
	float scale = 1.0f / (std::sqrt(x * x + y * y + z * z) + FLT_MIN);
	*out = {x * scale, y * scale, z * scale};
}

void NormalizeVector2D(float x, float y, Vector2D* out)
{
	if (x == 0.0f && y == 0.0f)
	{
		*out = {0, 0};
		return;
	}

	float scale = 1.0f / (std::sqrt(x * x + y * y) + FLT_MIN);
	*out = {x * scale, y * scale};
}

void CalcTriangleNormal(const Point3D* p1, const Point3D* p2, const Point3D* p3, Vector3D* out)
{
	// Uses (p1-p3) x (p2-p3): p1 = (1,0,0), p2 = (0,1,0), p3 = origin gives (0, 0, 1).
	Vector3D u = {p1->x - p3->x, p1->y - p3->y, p1->z - p3->z};
	Vector3D v = {p2->x - p3->x, p2->y - p3->y, p2->z - p3->z};
	Vector3D c;
	Q3Vector3D_Cross(&u, &v, &c);
	NormalizeVector3D(c.x, c.y, c.z, out);
}

void CalcTrianglePlane(PlaneEquation* plane, const Point3D* p1, const Point3D* p2, const Point3D* p3)
{
	// Uses (p3-p2) x (p3-p1), so the same three points as in CalcTriangleNormal give (0, 0, -1);
	// the plane is normal . p = constant.
	Vector3D u = {p3->x - p2->x, p3->y - p2->y, p3->z - p2->z};
	Vector3D v = {p3->x - p1->x, p3->y - p1->y, p3->z - p1->z};
	Vector3D c;
	Q3Vector3D_Cross(&u, &v, &c);
	NormalizeVector3D(c.x, c.y, c.z, &plane->normal);
	plane->constant = plane->normal.x * p3->x + plane->normal.y * p3->y + plane->normal.z * p3->z;
}

void Q3BoundingBox_SetFromPoints3D(BoundingBox* box, const Point3D* points, int count, int structSize)
{
	// Only tightly packed Point3D arrays are accepted; any other stride throws.
	if (structSize != (int) sizeof(Point3D))
		throw std::runtime_error("Q3BoundingBox_SetFromPoints3D: unsupported struct size");

	// A count of zero or less only sets the empty flag; min and max keep their old values.
	if (count <= 0)
	{
		box->isEmpty = 1;
		return;
	}

	box->min = points[0];
	box->max = points[0];
	box->isEmpty = 0;

	for (int i = 1; i < count; i++)
	{
		const Point3D& p = points[i];
		if (p.x < box->min.x) box->min.x = p.x;
		if (p.y < box->min.y) box->min.y = p.y;
		if (p.z < box->min.z) box->min.z = p.z;
		if (p.x > box->max.x) box->max.x = p.x;
		if (p.y > box->max.y) box->max.y = p.y;
		if (p.z > box->max.z) box->max.z = p.z;
	}
}

//============================================================================
// Ground-plane distances and angles
//============================================================================

float CalcDistance2D(float x1, float z1, float x2, float z2)
{
	float dx = x1 - x2;
	float dz = z1 - z2;
	return std::sqrt(dx * dx + dz * dz);
}

float QuickDistance2D(float x1, float z1, float x2, float z2)
{
	// Approximates the length as the larger side plus 0.375 of the smaller: (3, 4) gives 5.125
	// against the true 5.
	float dx = std::fabs(x1 - x2);
	float dz = std::fabs(z1 - z2);
	if (dx > dz)
		return dx + 0.375f * dz;
	else
		return dz + 0.375f * dx;
}

float WrapHeading(float angle)
{
	// trunc drops whole turns toward zero, and negative angles are then shifted up by one turn: -1
	// becomes about 5.283.
	float wrapped = angle - std::trunc(angle * ONE_OVER_PI2) * PI2;
	if (angle < 0)
		wrapped += PI2;
	return wrapped;
}

float YAngleTowardPoint(float currentHeading, float fromX, float fromZ, float toX, float toZ)
{
	// When the two points nearly coincide the direction is undefined, so the current heading is
	// kept.
	if (std::fabs(fromX - toX) < 0.0001f && std::fabs(fromZ - toZ) < 0.0001f)
		return currentHeading;

	// A target straight along +z gives atan2 = -pi/2, then -pi, wrapped to pi, so the heading is
	// pi; a target along -z gives 0, wrapped 0, then PI2.
	double theta = std::atan2((double) fromZ - (double) toZ, (double) fromX - (double) toX) - 3.14159265358979323846 / 2.0;
	float angle = WrapHeading((float) theta);

	float result = PI2 - angle;
	// Maps PI2 and values just under it back to 0, as for the -z case above.
	if (result >= 6.2830853f)
		result = 0;
	return result;
}

float TurnHeadingToward(float heading, float want, float step)
{
	// A difference beyond PI means turning the other way is shorter: heading 0.1, want 6.0 and
	// step 0.2 go to -0.1, which wraps to about 6.18.
	float diff = want - heading;

	if (diff > step)
	{
		if (diff > PI)
			heading -= step;
		else
			heading += step;
	}
	else if (diff < -step)
	{
		if (diff < -PI)
			heading += step;
		else
			heading -= step;
	}
	else
	{
		heading = want;
	}

	return WrapHeading(heading);
}

float TurnObjectTowardPoint(ObjNode* object, const Point3D* fromPoint, float toX, float toZ, float turnSpeed,
                            bool addTargetOffset)
{
	// The offset's y component is added to z, the second ground axis.
	if (addTargetOffset)
	{
		toX += object->TargetOffset.x;
		toZ += object->TargetOffset.y;
	}

	const Point3D& origin = fromPoint ? *fromPoint : object->Position;
	// Within one unit on both axes it returns 0 and leaves the rotation alone.
	if (std::fabs(origin.x - toX) < 1.0f && std::fabs(origin.z - toZ) < 1.0f)
		return 0;

	float heading = object->Rotation.y;
	const float want = YAngleTowardPoint(heading, origin.x, origin.z, toX, toZ);

	// A zero speed only measures; otherwise the step is scaled by gFrameStep. The returned gap is
	// a plain absolute difference, not wrapped: heading 6.2 with want 0.1 reports 6.1.
	if (turnSpeed != 0)
	{
		heading = TurnHeadingToward(heading, want, turnSpeed * gFrameStep);
		object->Rotation.y = heading;
	}

	return std::fabs(want - heading);
}

//============================================================================
// 2D lines
//============================================================================

// The side tests only look at the sign of the truncated value; saturate so that far-away
// coordinates can't overflow the conversion.
static int32_t TruncateToInt32(double value)
{
	// NaN maps to 0, which the side tests treat as on the line.
	if (!(value == value))
		return 0;
	if (value >= 2147483647.0)
		return INT32_MAX;
	if (value <= -2147483648.0)
		return INT32_MIN;
	return (int32_t) value;
}

static bool SameSign(int32_t a, int32_t b)
{
	return (a < 0) == (b < 0);
}

bool IntersectSegments2D(double x1, double y1, double x2, double y2,
                         double x3, double y3, double x4, double y4,
                         float* outX, float* outY)
{
	double a1 = y2 - y1;
	double b1 = x1 - x2;
	double c1 = x2 * y1 - x1 * y2;

	int32_t r3 = TruncateToInt32(a1 * x3 + b1 * y3 + c1);
	int32_t r4 = TruncateToInt32(a1 * x4 + b1 * y4 + c1);
	// Rejects only when both ends of the other segment lie strictly on one side. Truncation means
	// values within (-1, 1) count as touching: 0.5 becomes 0.
	if (r3 != 0 && r4 != 0 && SameSign(r3, r4))
		return false;

	double a2 = y4 - y3;
	double b2 = x3 - x4;
	double c2 = x4 * y3 - x3 * y4;

	int32_t r1 = TruncateToInt32(a2 * x1 + b2 * y1 + c2);
	int32_t r2 = TruncateToInt32(a2 * x2 + b2 * y2 + c2);
	if (r1 != 0 && r2 != 0 && SameSign(r1, r2))
		return false;

	// A zero determinant means parallel or collinear lines that passed the side tests; the first
	// point is returned.
	double denom = a1 * b2 - a2 * b1;
	if (denom == 0)
	{
		*outX = (float) x1;
		*outY = (float) y1;
		return true;
	}

	// Adding or subtracting half of |denom| moves each coordinate 0.5 away from zero: a true 3.2
	// comes back as 3.7 and -3.2 as -3.7.
	double offset = std::fabs(denom) / 2.0;

	double num = b1 * c2 - b2 * c1;
	*outX = (float) ((num < 0 ? num - offset : num + offset) / denom);

	num = a2 * c1 - a1 * c2;
	*outY = (float) ((num < 0 ? num - offset : num + offset) / denom);

	return true;
}

void SideNormal2D(const Vector2D* lineDir, float ax, float ay, float bx, float by, Vector2D* out)
{
	Vector2D dir;
	NormalizeVector2D(bx - ax, by - ay, &dir);
	// g is the cross product of lineDir and the unit a->b direction, and its sign flips the
	// perpendicular toward b. lineDir (1,0) with b = (0,-1) from a at the origin gives (0,-1); if
	// b lies on the line, g is 0 and the result is zero.
	float g = lineDir->x * dir.y - lineDir->y * dir.x;
	NormalizeVector2D(-lineDir->y * g, lineDir->x * g, out);
}

void MirrorVector2D(Vector2D* v, const Vector2D* n)
{
	// Reflects the unit direction about n, which should be unit length, and restores the length: v
	// = (3, 0) with n = (-1, 0) becomes (-3, 0). A zero vector stays zero.
	float length = std::sqrt(v->x * v->x + v->y * v->y);

	Vector2D unit = {0, 0};
	if (length != 0)
		unit = {v->x / length, v->y / length};

	float dot = unit.x * n->x + unit.y * n->y;
	Vector2D reflected;
	NormalizeVector2D(unit.x - 2 * dot * n->x, unit.y - 2 * dot * n->y, &reflected);

	v->x = reflected.x * length;
	v->y = reflected.y * length;
}
