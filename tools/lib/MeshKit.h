// Procedural modelling kit: builds indexed triangle meshes from primitives for the content generator.
//
// A KitMesh is what one 3DMF triangle mesh holds: positions, one normal per point, optional UVs and vertex colours,
// three point indices per triangle, a diffuse colour with opacity and an optional texture (an index into the
// model file's texture list). Invariants kept by every builder: normals.size() == points.size(); uvs and colors are
// either empty or the same size as points; every index is below points.size(). UVs use the file convention
// (v = 1 is the first row of the texture image).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace MeshKit {

struct Vec3 {
	float x = 0, y = 0, z = 0;
};
struct Vec2 {
	float u = 0, v = 0;
};
struct Color {
	float r = 1, g = 1, b = 1;
};

Vec3 operator+(Vec3 a, Vec3 b);
Vec3 operator-(Vec3 a, Vec3 b);
Vec3 operator*(Vec3 a, float s);
float Dot(Vec3 a, Vec3 b);
Vec3 Cross(Vec3 a, Vec3 b);
Vec3 Normalize(Vec3 a);
float Length(Vec3 a);

struct KitMesh {
	std::vector<Vec3> points;
	std::vector<Vec3> normals;
	std::vector<Vec2> uvs;
	std::vector<Color> colors;
	std::vector<uint32_t> triangles;
	Color diffuse;
	float opacity = 1.0f;
	int texture = -1;

	size_t NumTriangles() const { return triangles.size() / 3; }
	bool HasUVs() const { return !uvs.empty(); }
	bool HasColors() const { return !colors.empty(); }
};

// One model (one type of a model file): its meshes in draw order.
struct KitModel {
	std::string name;
	std::vector<KitMesh> meshes;
};

// Row-major 4x4 affine transform applied to row vectors (p' = p * M), like the game's matrices.
struct Xform {
	float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
	static Xform Translate(float x, float y, float z);
	static Xform Scale(float x, float y, float z);
	static Xform RotateX(float a);
	static Xform RotateY(float a);
	static Xform RotateZ(float a);
	Xform Then(const Xform& next) const;  // this transform, then next
	Vec3 Point(Vec3 p) const;
	Vec3 Direction(Vec3 d) const;  // normals: inverse-transpose of the 3x3 part
};

// ---- primitives (all centred on the origin unless stated) ----
KitMesh Box(Vec3 min, Vec3 max);                            // flat-shaded, 24 points, UVs per face
KitMesh Lathe(const std::vector<Vec2>& profile, int segments,
              bool smooth = true);                          // profile (radius, y) bottom to top, revolved about y
KitMesh Cylinder(float radius, float height, int segments, bool caps = true);  // y from 0 to height
KitMesh Cone(float radius, float height, int segments);    // y from 0 (base) to height (tip)
KitMesh Frustum(float radiusBottom, float radiusTop, float height, int segments, bool caps = true);
KitMesh Sphere(float radius, int segments, int rings);
KitMesh Ellipsoid(Vec3 radii, int segments, int rings);
KitMesh Disc(float radius, int segments);                   // in x-z, facing +y
KitMesh Quad(float width, float height);                    // in x-y, facing +z
KitMesh Torus(float major, float minor, int segments, int sides);  // ring in x-z
// A flat polygon (x, y), counter-clockwise, simple (not self-intersecting), extruded along z from -depth/2 to +depth/2.
KitMesh Extrude(const std::vector<Vec2>& outline, float depth);
// A rounded bar from a to b (a capsule made of a cylinder with hemispherical ends).
KitMesh Capsule(Vec3 a, Vec3 b, float radius, int segments = 8);
// A cylinder between two points.
KitMesh Rod(Vec3 a, Vec3 b, float radius, int segments = 8);
// A blade: a thin tapering leaf from the origin up along y with a bend toward +z; doubled faces front and back.
KitMesh Blade(float width, float height, float bend, int steps);
// A height-field grid in x-z of (cols+1)*(rows+1) points; height(u, v) with u, v in [0, 1].
KitMesh Grid(float width, float depth, int cols, int rows, float (*height)(float u, float v, const void* ctx),
             const void* ctx);

// ---- operations ----
void Transform(KitMesh& mesh, const Xform& xf);
void Merge(KitMesh& into, const KitMesh& add);  // appends; keeps into's material; fills missing UVs/colours
KitMesh Merged(std::initializer_list<KitMesh> parts);
void ComputeSmoothNormals(KitMesh& mesh);       // area-weighted, per point
void FlipFaces(KitMesh& mesh);
void MakeDoubleSided(KitMesh& mesh);            // adds back faces with reversed normals
void SetColor(KitMesh& mesh, Color c);          // material colour
void PaintVertices(KitMesh& mesh, Color c);     // per-vertex colour
void PaintGradientY(KitMesh& mesh, Color bottom, Color top);
void MapPlanarXZ(KitMesh& mesh, float scaleU, float scaleV);   // u = x*scaleU, v = z*scaleV
void MapPlanarXY(KitMesh& mesh, float scaleU, float scaleV);
void MapBoxProjection(KitMesh& mesh, float scale);              // per-triangle dominant axis projection
void MapCylindrical(KitMesh& mesh, float scaleV);               // u around y, v = y*scaleV
void MapSpherical(KitMesh& mesh);
void Bounds(const KitMesh& mesh, Vec3& min, Vec3& max);
void ModelBounds(const KitModel& model, Vec3& min, Vec3& max);
// Scales the model uniformly about the origin so its largest extent along the given axis (0 x, 1 y, 2 z) is size.
void FitExtent(KitModel& model, int axis, float size);

// Deterministic pseudo-random numbers (xorshift), so that generated content is the same on every run.
class Rng {
public:
	explicit Rng(uint32_t seed) : state_(seed ? seed : 0x9E3779B9u) {}
	uint32_t Next();
	float Unit();                       // [0, 1)
	float Range(float lo, float hi);
	int Int(int lo, int hi);            // inclusive
private:
	uint32_t state_;
};

}  // namespace MeshKit
