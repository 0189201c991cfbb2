// The generated screen models, read back with the game's own 3DMF reader, have no coplanar overlapping faces
// that face the same way: two such faces (a letter and its rim, a gear and its hub cap, two bars of one letter)
// win the depth test by chance pixel by pixel and show flickering stripes. Faces facing opposite ways are not
// flagged: back faces are culled, so only one of them is ever drawn.
#include "QD3D/ThreeDMF.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Vec
{
	double x, y, z;
};
Vec Sub(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec Cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

struct Face
{
	std::array<Vec, 3> p;
	Vec normal;     // unit
	double offset;  // normal . p
	double area;
	int mesh;
	int triangle;
};

// Faces in one plane closer than this (model units) fight over the depth buffer at the menus' distances.
constexpr double kPlaneTolerance = 0.02;
// Same facing: normals within a quarter of a degree.
constexpr double kSameFacing = 1.0 - 1e-5;
// Overlaps below this share of the smaller face are touching edges, not shared surface.
constexpr double kOverlapShare = 1e-3;

using MetaFilePtr = std::unique_ptr<Q3MetaFile, void (*)(Q3MetaFile*)>;

MetaFilePtr LoadModels(const std::string& name)
{
	const fs::path path = fs::path(VERDIL_BUILD_DIR) / "Data" / "Models" / name;
	std::ifstream in(path, std::ios::binary);
	if (!in)
		return MetaFilePtr(nullptr, Free3DMFFile);
	return MetaFilePtr(Load3DMFStream(in), Free3DMFFile);
}

std::vector<Face> FacesOf(const MeshList& model)
{
	std::vector<Face> faces;
	for (int m = 0; m < model.numMeshes; m++)
	{
		const TriMeshData* mesh = model.meshes[m];
		for (int t = 0; t < mesh->numTriangles; t++)
		{
			Face f;
			for (int k = 0; k < 3; k++)
			{
				const Point3D& q = mesh->points[mesh->triangles[3 * t + k]];
				f.p[k] = {q.x, q.y, q.z};
			}
			const Vec n = Cross(Sub(f.p[1], f.p[0]), Sub(f.p[2], f.p[0]));
			const double len = std::sqrt(Dot(n, n));
			if (len < 1e-9)
				continue;
			f.normal = {n.x / len, n.y / len, n.z / len};
			f.offset = Dot(f.normal, f.p[0]);
			f.area = len / 2;
			f.mesh = m;
			f.triangle = t;
			faces.push_back(f);
		}
	}
	return faces;
}

// The area two faces of one plane share: both are projected along the plane's dominant axis, one is clipped
// by the other, and the clipped area is scaled back to the plane.
double SharedArea(const Face& a, const Face& b)
{
	const Vec& n = a.normal;
	const double ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
	const int drop = ax >= ay && ax >= az ? 0 : (ay >= az ? 1 : 2);
	auto flat = [drop](Vec p) -> std::array<double, 2> {
		return drop == 0 ? std::array<double, 2>{p.y, p.z}
		                 : drop == 1 ? std::array<double, 2>{p.z, p.x} : std::array<double, 2>{p.x, p.y};
	};
	using P = std::array<double, 2>;
	auto cross2 = [](P o, P p, P q) { return (p[0] - o[0]) * (q[1] - o[1]) - (p[1] - o[1]) * (q[0] - o[0]); };

	std::vector<P> poly = {flat(a.p[0]), flat(a.p[1]), flat(a.p[2])};
	std::array<P, 3> clip = {flat(b.p[0]), flat(b.p[1]), flat(b.p[2])};
	if (cross2(clip[0], clip[1], clip[2]) < 0)
		std::swap(clip[1], clip[2]);
	for (int e = 0; e < 3 && !poly.empty(); e++)
	{
		const P c0 = clip[e], c1 = clip[(e + 1) % 3];
		std::vector<P> out;
		for (size_t i = 0; i < poly.size(); i++)
		{
			const P cur = poly[i], next = poly[(i + 1) % poly.size()];
			const double sc = cross2(c0, c1, cur), sn = cross2(c0, c1, next);
			if (sc >= 0)
				out.push_back(cur);
			if ((sc >= 0) != (sn >= 0))
			{
				const double t = sc / (sc - sn);
				out.push_back({cur[0] + (next[0] - cur[0]) * t, cur[1] + (next[1] - cur[1]) * t});
			}
		}
		poly = out;
	}
	double area = 0;
	for (size_t i = 1; i + 1 < poly.size(); i++)
		area += cross2(poly[0], poly[i], poly[i + 1]);
	const double dominant = drop == 0 ? ax : (drop == 1 ? ay : az);
	return std::fabs(area) / 2 / dominant;
}

bool Fight(const Face& a, const Face& b)
{
	if (std::fabs(a.offset - b.offset) > kPlaneTolerance || Dot(a.normal, b.normal) < kSameFacing)
		return false;
	return SharedArea(a, b) > kOverlapShare * std::min(a.area, b.area);
}

std::string Describe(const Face& f)
{
	std::ostringstream s;
	s << "mesh " << f.mesh << " triangle " << f.triangle << " (normal " << f.normal.x << ' ' << f.normal.y << ' '
	  << f.normal.z << ", offset " << f.offset << ")";
	return s.str();
}

// Every pair of same-facing faces of one model that shares surface; at most a few are described.
std::vector<std::string> FightingFaces(std::vector<Face> faces)
{
	std::sort(faces.begin(), faces.end(), [](const Face& a, const Face& b) { return a.offset < b.offset; });
	std::vector<std::string> found;
	for (size_t i = 0; i < faces.size(); i++)
		for (size_t j = i + 1; j < faces.size() && faces[j].offset - faces[i].offset <= kPlaneTolerance; j++)
			if (Fight(faces[i], faces[j]))
				found.push_back(Describe(faces[i]) + " and " + Describe(faces[j]));
	return found;
}

}  // namespace

TEST(ScreenModelSurfaces, NoModelHasSameFacingFacesInOnePlane)
{
	for (const char* file : {"Title.3dmf", "MainMenu.3dmf", "Zefrin.3dmf", "BonusScreen.3dmf", "LevelIntro.3dmf",
	         "HighScores.3dmf", "WinLose.3dmf"})
	{
		SCOPED_TRACE(file);
		const MetaFilePtr models = LoadModels(file);
		ASSERT_TRUE(models) << "run the content generator first";
		for (int type = 0; type < models->numModels; type++)
		{
			const std::vector<std::string> fights = FightingFaces(FacesOf(models->models[type]));
			EXPECT_TRUE(fights.empty()) << "model " << type << ": " << fights.size() << " pairs, first "
			                            << fights.front();
		}
	}
}

// The title letters stand side by side, all at the same depth, close enough to overlap their neighbours. Seen
// along the camera (z), a letter's faces must lie in other planes than its neighbours', wherever it is placed.
TEST(ScreenModelSurfaces, NeighbouringTitleLettersShareNoFrontPlane)
{
	constexpr int kLetters = 6;
	const MetaFilePtr title = LoadModels("Title.3dmf");
	ASSERT_TRUE(title && title->numModels >= kLetters);
	auto facingZ = [](const MeshList& model) {
		std::vector<Face> faces = FacesOf(model);
		faces.erase(std::remove_if(faces.begin(), faces.end(), [](const Face& f) { return std::fabs(f.normal.z) < kSameFacing; }),
			faces.end());
		return faces;
	};
	for (int letter = 0; letter + 1 < kLetters; letter++)
	{
		const std::vector<Face> a = facingZ(title->models[letter]), b = facingZ(title->models[letter + 1]);
		ASSERT_FALSE(a.empty());
		int shared = 0;
		for (const Face& fa : a)
			for (const Face& fb : b)
				shared += std::fabs(fa.offset - fb.offset) <= kPlaneTolerance && Dot(fa.normal, fb.normal) > 0;
		EXPECT_EQ(shared, 0) << "letters " << letter << " and " << letter + 1;
	}
}
