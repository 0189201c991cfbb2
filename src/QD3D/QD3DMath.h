// Vector and matrix math: the shared geometry types and routines.
//
// Conventions: y is up and the ground is the x-z plane; angles are radians; a heading of 0 faces -z
// and heading t faces (-sin t, 0, -cos t). Matrices are row-major and act on row vectors: a point p
// is transformed as p x M, the translation sits in row 3, and A x B applies A first, then B.

#pragma once

#include <cstdint>

struct Point3D
{
	float x, y, z;
};

struct Vector3D
{
	float x, y, z;
};

// In the ground plane, y stands for world z.
struct Vector2D
{
	float x, y;
};

struct Matrix3x3
{
	float value[3][3];
};

struct Matrix4x4
{
	float value[4][4];
};

struct BoundingBox
{
	Point3D min;
	Point3D max;
	uint32_t isEmpty;
};

// isEmpty 1: no points; origin and radius are then meaningless.
struct BoundingSphere
{
	Point3D origin;
	float radius;
	uint32_t isEmpty;
};

// The plane holds every p with normal . p == constant.
struct PlaneEquation
{
	Vector3D normal;
	float constant;
};

constexpr float PI = 3.14159265358979323846f;
constexpr float PI2 = 6.2831855f;           // 2 pi, as used by the heading wrap
constexpr float ONE_OVER_PI2 = 0.15915494f; // 1 / (2 pi)

//============================================================================
// Products and inverses
//============================================================================

// result = a x b. result must be neither a nor b.
void MatrixMultiplyFast(const Matrix4x4* a, const Matrix4x4* b, Matrix4x4* result);

// result = a x b; result may be a or b.
void MatrixMultiply(const Matrix4x4* a, const Matrix4x4* b, Matrix4x4* result);

// Inverts m into result (which may be m) and returns result. Affine matrices invert their upper
// 3x3 only. A singular matrix raises a runtime error.
Matrix4x4* Q3Matrix4x4_Invert(const Matrix4x4* m, Matrix4x4* result);

// In-place Gauss-Jordan inversion with full pivoting.
void e3matrix3x3_invert(Matrix3x3* matrix);
void e3matrix4x4_invert(Matrix4x4* matrix);

// result = transpose(m); m and result may be the same.
Matrix4x4* Q3Matrix4x4_Transpose(const Matrix4x4* m, Matrix4x4* result);

// Building blocks for object and joint transforms.
Matrix4x4* Q3Matrix4x4_SetIdentity(Matrix4x4* m);
Matrix4x4* Q3Matrix4x4_SetTranslate(Matrix4x4* m, float x, float y, float z);
Matrix4x4* Q3Matrix4x4_SetScale(Matrix4x4* m, float x, float y, float z);
Matrix4x4* Q3Matrix4x4_SetRotate_X(Matrix4x4* m, float angle);
Matrix4x4* Q3Matrix4x4_SetRotate_Y(Matrix4x4* m, float angle);
Matrix4x4* Q3Matrix4x4_SetRotate_Z(Matrix4x4* m, float angle);
// Rotation about x, then y, then z: Rx x Ry x Rz.
Matrix4x4* Q3Matrix4x4_SetRotate_XYZ(Matrix4x4* m, float rx, float ry, float rz);

//============================================================================
// Transforms
//============================================================================

bool Q3Matrix4x4_IsAffine(const Matrix4x4* m);

// Transforms count points by m (with the perspective divide for non-affine m). in and out may alias.
void Q3Point3D_To3DTransformArray(const Point3D* inPoints, const Matrix4x4* m, Point3D* outPoints, int count);
// One point (same rule as above).
Point3D* Q3Point3D_Transform(const Point3D* p, const Matrix4x4* m, Point3D* result);
// A direction: rotation/scale part only, no translation.
Vector3D* Q3Vector3D_Transform(const Vector3D* v, const Matrix4x4* m, Vector3D* result);

// Local -z of the resulting matrix points from `from` at `to`; row 1 is `up` as given.
void MakeFacingMatrix(Matrix4x4* m, const Vector3D* up, const Point3D* from, const Point3D* to);
// The same, translated to `from`.
void MakeFacingMatrixAt(Matrix4x4* m, const Vector3D* up, const Point3D* from, const Point3D* to);

//============================================================================
// Vectors, normals, planes, bounds
//============================================================================

float Q3Vector3D_Dot(const Vector3D* a, const Vector3D* b);
Vector3D* Q3Vector3D_Cross(const Vector3D* a, const Vector3D* b, Vector3D* result);
float Q3Vector3D_Length(const Vector3D* v);

// (0,0,0) for an exact zero vector; else v / (length + FLT_MIN).
void NormalizeVector3D(float x, float y, float z, Vector3D* out);
void NormalizeVector2D(float x, float y, Vector2D* out);

// normalize((p1 - p3) x (p2 - p3))
void CalcTriangleNormal(const Point3D* p1, const Point3D* p2, const Point3D* p3, Vector3D* out);
// normal = normalize((p3 - p2) x (p3 - p1)), constant = normal . p3
void CalcTrianglePlane(PlaneEquation* plane, const Point3D* p1, const Point3D* p2, const Point3D* p3);

// structSize must be sizeof(Point3D). count 0 leaves min/max alone and sets isEmpty.
void Q3BoundingBox_SetFromPoints3D(BoundingBox* box, const Point3D* points, int count, int structSize);

//============================================================================
// Ground-plane distances and angles
//============================================================================

float CalcDistance2D(float x1, float z1, float x2, float z2);
// Fast approximation (overestimates by up to about 7%); the game's range measure.
float QuickDistance2D(float x1, float z1, float x2, float z2);

// Wraps an angle into [0, 2 pi).
float WrapHeading(float angle);

// Heading that faces from (fromX, fromZ) toward (toX, toZ); currentHeading when the points coincide.
float YAngleTowardPoint(float currentHeading, float fromX, float fromZ, float toX, float toZ);

// One frame of turning `heading` toward `want` by at most `step` the short way round; returns the
// new heading wrapped into [0, 2 pi).
float TurnHeadingToward(float heading, float want, float step);

// Turns the object's heading (Rotation.y) toward (toX, toZ) by at most turnSpeed radians per second,
// from fromPoint (or the object's Position), optionally aiming at the target plus its TargetOffset.
// Returns the angle still to turn; 0 and no change when the target is within 1 unit in x and z.
struct ObjNode;
float TurnObjectTowardPoint(ObjNode* object, const Point3D* fromPoint, float toX, float toZ, float turnSpeed,
                            bool addTargetOffset);

//============================================================================
// 2D lines (ground plane)
//============================================================================

bool IntersectSegments2D(double x1, double y1, double x2, double y2,
                         double x3, double y3, double x4, double y4,
                         float* outX, float* outY);

// Unit normal of a line of direction lineDir, on the side toward which a -> b points.
void SideNormal2D(const Vector2D* lineDir, float ax, float ay, float bx, float by, Vector2D* out);

// Reflects v about the unit normal n, keeping its length.
void MirrorVector2D(Vector2D* v, const Vector2D* n);
