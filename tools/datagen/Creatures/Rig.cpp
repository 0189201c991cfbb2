// Rigging kit of the creature generator.
#include "datagen/Creatures/Rig.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <tuple>

namespace Creatures {

using namespace MeshKit;

// Maps 0–255 channels to 0–1 floats without clamping, e.g. Rgb(255, 205, 40) gives (1, 0.804,
// 0.157).
Color Rgb(int r, int g, int b) { return {r / 255.0f, g / 255.0f, b / 255.0f}; }

// Appends a joint and returns its index, which is the joint number that Add, Rest, KeyOf and the
// animations use. The rest position is in model space; KeyOf turns it into an offset from the
// parent, and it treats any negative parent as a root.
int Rig::Joint(const std::string& name, int parent, Vec3 rest)
{
	SkeletonJointContent j;
	j.name = name;
	j.parent = parent;
	j.restPosition = {rest.x, rest.y, rest.z};
	joints_.push_back(j);
	return static_cast<int>(joints_.size() - 1);
}

// at() throws std::out_of_range for a joint index that was never created.
Vec3 Rig::Rest(int joint) const
{
	const Point3D& p = joints_.at(static_cast<size_t>(joint)).restPosition;
	return {p.x, p.y, p.z};
}

// Each slot becomes one mesh with this alpha in Build, unless no part was added to it.
int Rig::Slot(float opacity)
{
	slots_.push_back({opacity, {}});
	return static_cast<int>(slots_.size() - 1);
}

// Only the slot index is range-checked here; the joint number is stored as given.
void Rig::Add(int slot, int joint, const KitMesh& part)
{
	slots_.at(static_cast<size_t>(slot)).parts.push_back({part, joint});
}

// Keyframe positions are local: the joint's rest position minus its parent's, plus the pose's
// move. For example, rest (10, 5, 0), parent rest (0, 5, 0) and move (0, 2, 0) give (10, 2, 0).
// Scale is applied evenly on all three axes.
JointKeyframe Rig::KeyOf(int joint, int tick, int easing, const Pose& p) const
{
	const SkeletonJointContent& j = joints_[static_cast<size_t>(joint)];
	Point3D local = j.restPosition;
	if (j.parent >= 0) {
		const Point3D& parent = joints_[static_cast<size_t>(j.parent)].restPosition;
		local = {local.x - parent.x, local.y - parent.y, local.z - parent.z};
	}
	local = {local.x + p.move.x, local.y + p.move.y, local.z + p.move.z};
	return SkeletonKey(tick, local, {p.rot.x, p.rot.y, p.rot.z}, {p.scale, p.scale, p.scale}, easing);
}

void Rig::Cycle(const std::string& name, int ticks, int samples, const CycleFn& fn, std::vector<AnimEvent> events,
                int easing)
{
	// A cycle stores samples + 1 keys per joint, so samples is capped at MAX_KEYFRAMES - 1.
	samples = std::clamp(samples, 1, MAX_KEYFRAMES - 1);
	SkeletonAnimContent& a = anims_.emplace_back();
	a.name = name;
	a.keyframes.resize(joints_.size());
	for (int j = 0; j < NumJoints(); j++)
		for (int i = 0; i <= samples; i++) {
			float phase = static_cast<float>(i) / samples;
			// With ticks 20 and samples 8, the keys fall at ticks 0, 3, 5, 8, 10, 13, 15, 18, 20,
			// because lround rounds 2.5 up.
			int tick = static_cast<int>(std::lround(phase * ticks));
			// The last key is posed at phase 0, so the loop ends on exactly the pose it starts
			// with.
			a.keyframes[static_cast<size_t>(j)].push_back(KeyOf(j, tick, easing, fn(j, i == samples ? 0.0f : phase)));
		}
	// The loop marker goes last at the cycle's length. The stable sort keeps it after any caller
	// events that share its time.
	events.push_back({static_cast<int16_t>(ticks), kAnimEventLoop, 0});
	std::stable_sort(events.begin(), events.end(), [](const AnimEvent& x, const AnimEvent& y) { return x.time < y.time; });
	a.events = events;
}

// The closing event sits at the last key's tick and either stops or loops. The keys' ticks are
// used in the given order without a check. A key with no pose function gets a default Pose for
// every joint.
void Rig::Keys(const std::string& name, const std::vector<KeyPose>& keys, std::vector<AnimEvent> events,
               bool stopAtEnd)
{
	if (keys.empty() || keys.size() > static_cast<size_t>(MAX_KEYFRAMES))
		throw std::invalid_argument(name_ + ": animation " + name + " needs 1 to 15 key poses");
	SkeletonAnimContent& a = anims_.emplace_back();
	a.name = name;
	a.keyframes.resize(joints_.size());
	for (const KeyPose& k : keys)
		for (int j = 0; j < NumJoints(); j++)
			a.keyframes[static_cast<size_t>(j)].push_back(KeyOf(j, k.tick, k.easing, k.pose ? k.pose(j) : Pose{}));
	events.push_back({static_cast<int16_t>(keys.back().tick), stopAtEnd ? kAnimEventStop : kAnimEventLoop, 0});
	std::stable_sort(events.begin(), events.end(), [](const AnimEvent& x, const AnimEvent& y) { return x.time < y.time; });
	a.events = events;
}

namespace {
// The loader merges vertices closer than 0.001 on every axis into one point, which can belong to one joint only:
// vertices of different joints that would merge are moved apart by a hair.
struct PointIndex {
	// Holds one inserted vertex position together with the joint that owns it.
	struct Entry {
		Vec3 p;
		int joint;
	};
	std::map<std::tuple<int, int, int>, std::vector<Entry>> cells;
	// The cells are 0.01 wide, much larger than the 0.002 clash distance, so searching a cell and
	// its 26 neighbours finds every close point.
	static constexpr float kCell = 0.01f;
	static std::tuple<int, int, int> Key(Vec3 p)
	{
		return {static_cast<int>(std::floor(p.x / kCell)), static_cast<int>(std::floor(p.y / kCell)),
		        static_cast<int>(std::floor(p.z / kCell))};
	}
	// Reports a clash only against points of another joint that are within 0.002 on every axis,
	// twice the loader's merge distance.
	bool Clashes(Vec3 p, int joint) const
	{
		auto [cx, cy, cz] = Key(p);
		for (int dx = -1; dx <= 1; dx++)
			for (int dy = -1; dy <= 1; dy++)
				for (int dz = -1; dz <= 1; dz++) {
					auto it = cells.find({cx + dx, cy + dy, cz + dz});
					if (it == cells.end()) continue;
					for (const Entry& e : it->second)
						if (e.joint != joint && std::fabs(e.p.x - p.x) < 0.002f && std::fabs(e.p.y - p.y) < 0.002f &&
						    std::fabs(e.p.z - p.z) < 0.002f)
							return true;
				}
		return false;
	}
	// Stores every point, but counts it as unique only if no stored point lies within the loader's
	// 0.001. The count feeds the stats line.
	void Insert(Vec3 p, int joint)
	{
		auto [cx, cy, cz] = Key(p);
		bool known = false;
		for (int dx = -1; dx <= 1 && !known; dx++)
			for (int dy = -1; dy <= 1 && !known; dy++)
				for (int dz = -1; dz <= 1 && !known; dz++) {
					auto it = cells.find({cx + dx, cy + dy, cz + dz});
					if (it == cells.end()) continue;
					for (const Entry& e : it->second)
						if (std::fabs(e.p.x - p.x) < 0.001f && std::fabs(e.p.y - p.y) < 0.001f && std::fabs(e.p.z - p.z) < 0.001f)
							known = true;
				}
		if (!known) unique++;
		cells[Key(p)].push_back({p, joint});
	}
	int unique = 0;
};

// Merges the vertices of a part that share position and normal (sphere poles, lathe seams): the loader allows
// only MAX_POINT_REFS mesh vertices per point.
KitMesh Welded(const KitMesh& m)
{
	// Vertices at one position whose normals are within 60 degrees become one vertex with their mean normal.
	KitMesh w;
	w.diffuse = m.diffuse;
	w.opacity = m.opacity;
	// Positions are grouped after rounding to a 0.0001 grid.
	std::map<std::tuple<long, long, long>, std::vector<uint32_t>> atPosition;
	std::vector<uint32_t> remap(m.points.size());
	std::vector<Vec3> sums;
	for (size_t i = 0; i < m.points.size(); i++) {
		Vec3 p = m.points[i], n = Normalize(m.normals[i]);
		std::vector<uint32_t>& group = atPosition[{std::lround(p.x * 1e4), std::lround(p.y * 1e4), std::lround(p.z * 1e4)}];
		bool merged = false;
		for (uint32_t v : group)
			if (Dot(w.normals[v], n) > 0.5f) {
				remap[i] = v;
				sums[v] = sums[v] + n;
				merged = true;
				break;
			}
		if (merged) continue;
		remap[i] = static_cast<uint32_t>(w.points.size());
		group.push_back(remap[i]);
		w.points.push_back(p);
		w.normals.push_back(n);
		sums.push_back(n);
		w.colors.push_back(m.HasColors() ? m.colors[i] : m.diffuse);
	}
	for (size_t v = 0; v < w.normals.size(); v++) w.normals[v] = Normalize(sums[v]);
	for (size_t t = 0; t + 2 < m.triangles.size(); t += 3) {
		uint32_t a = remap[m.triangles[t]], b = remap[m.triangles[t + 1]], c = remap[m.triangles[t + 2]];
		// Triangles that lose a corner to welding are dropped. Any trailing indices that do not
		// make a full triangle are ignored by the loop bound.
		if (a == b || b == c || a == c) continue;
		w.triangles.insert(w.triangles.end(), {a, b, c});
	}
	return w;
}
}  // namespace

// Each non-empty slot becomes one mesh, with a vertexJoints list that runs parallel to its points.
// Parts are welded first, and their triangle indices are offset by the number of points already in
// the mesh. A single PointIndex spans all slots, so clashes between meshes are caught as well.
SkeletonFileContent Rig::Build() const
{
	SkeletonFileContent sk;
	sk.joints = joints_;
	sk.animations = anims_;
	ThreeDMFModel& model = sk.model.models.emplace_back();
	PointIndex index;
	for (const MeshSlot& slot : slots_) {
		if (slot.parts.empty()) continue;
		ThreeDMFMesh& mesh = model.meshes.emplace_back();
		std::vector<int>& vj = sk.vertexJoints.emplace_back();
		for (const Part& unwelded : slot.parts) {
			const Part part{Welded(unwelded.mesh), unwelded.joint};
			const uint32_t base = static_cast<uint32_t>(mesh.points.size());
			for (size_t i = 0; i < part.mesh.points.size(); i++) {
				Vec3 p = part.mesh.points[i];
				while (index.Clashes(p, part.joint)) p.y += 0.004f;
				index.Insert(p, part.joint);
				mesh.points.push_back({p.x, p.y, p.z});
				Vec3 n = Normalize(part.mesh.normals[i]);
				mesh.normals.push_back({n.x, n.y, n.z});
				Color c = part.mesh.HasColors() ? part.mesh.colors[i] : part.mesh.diffuse;
				mesh.colors.insert(mesh.colors.end(), {c.r, c.g, c.b});
				vj.push_back(part.joint);
			}
			for (uint32_t t : part.mesh.triangles) mesh.triangles.push_back(base + t);
		}
		mesh.alpha = slot.opacity;
	}
	// Setting this environment variable prints a summary line for each rig to stderr.
	if (std::getenv("VERDIL_CREATURE_STATS"))
		std::fprintf(stderr, "%s: %d joints, %d meshes, about %d points\n", name_.c_str(), NumJoints(),
		             static_cast<int>(model.meshes.size()), index.unique);
	return sk;
}

// Build and file errors become entries in out.problems, prefixed with the skeleton path, instead
// of propagating. The file count rises only on success.
void Rig::Write(Content::Output& out) const
{
	try {
		WriteSkeletonFiles(out.Path("Skeletons"), name_, Build());
		out.filesWritten += 2;
	} catch (const std::exception& e) {
		out.problems.push_back("Skeletons/" + name_ + ": " + e.what());
	}
}

// ---- parts ----

KitMesh Paint(KitMesh m, Color c)
{
	// Replaces any earlier vertex colours with one colour and resets diffuse to white.
	m.colors.assign(m.points.size(), c);
	m.diffuse = {1, 1, 1};
	return m;
}

KitMesh Ball(Vec3 centre, Vec3 radii, Color c, int segments, int rings)
{
	KitMesh m = Ellipsoid(radii, segments, rings);
	Transform(m, Xform::Translate(centre.x, centre.y, centre.z));
	return Paint(m, c);
}

KitMesh Limb(Vec3 a, Vec3 b, float ra, float rb, Color c, int segments)
{
	Vec3 d = b - a;
	float len = Length(d);
	// The length has a floor of 0.01, so a limb whose two ends coincide still gets a mesh.
	KitMesh m = Frustum(ra, rb, std::max(len, 0.01f), segments, true);
	// Align +y with the limb.
	Vec3 y = Normalize(d);
	// When the limb is nearly vertical, the x axis is used as the reference so the cross product
	// does not vanish. For a=(0,0,0) and b=(0,10,0), the basis becomes x=(0,0,1), y=(0,1,0),
	// z=(-1,0,0).
	Vec3 ref = std::fabs(y.y) < 0.95f ? Vec3{0, 1, 0} : Vec3{1, 0, 0};
	Vec3 x = Normalize(Cross(ref, y));
	Vec3 z = Cross(x, y);
	Xform r;
	r.m[0][0] = x.x; r.m[0][1] = x.y; r.m[0][2] = x.z;
	r.m[1][0] = y.x; r.m[1][1] = y.y; r.m[1][2] = y.z;
	r.m[2][0] = z.x; r.m[2][1] = z.y; r.m[2][2] = z.z;
	Transform(m, r.Then(Xform::Translate(a.x, a.y, a.z)));
	return Paint(m, c);
}

KitMesh Wing(Vec3 root, Vec3 dir, float length, float width, Color c, float lift)
{
	KitMesh m;
	const int n = 10;
	// Ellipse in x-z along +x from the origin.
	m.points.push_back({0, 0, 0});
	m.normals.push_back({0, 1, 0});
	for (int i = 0; i <= n; i++) {
		// The front rim runs from the hinge (i=0, which coincides with point 0) to the tip at
		// (length, 0, 0), which is index n+1. It bulges to -z by half the width.
		float a = kPi * i / n;
		m.points.push_back({length * 0.5f * (1 - std::cos(a)), 0, -width * 0.5f * std::sin(a)});
		m.normals.push_back({0, 1, 0});
	}
	for (int i = 0; i < n; i++) {
		m.triangles.push_back(0);
		m.triangles.push_back(static_cast<uint32_t>(i + 2));
		m.triangles.push_back(static_cast<uint32_t>(i + 1));
	}
	// Close the rear edge back to the hinge with a slimmer lobe.
	uint32_t start = static_cast<uint32_t>(m.points.size());
	for (int i = 1; i < n; i++) {
		float a = kPi * i / n;
		// The rear lobe, 0.2 of the width deep on +z, runs back from near the tip to near the
		// hinge.
		m.points.push_back({length * 0.5f * (1 + std::cos(a)), 0, width * 0.2f * std::sin(a)});
		m.normals.push_back({0, 1, 0});
	}
	// Fan from the hinge across the rear lobe: tip (index n+1) ... back to hinge.
	std::vector<uint32_t> rim;
	rim.push_back(static_cast<uint32_t>(n + 1));
	for (int i = 0; i < n - 1; i++) rim.push_back(start + static_cast<uint32_t>(i));
	for (size_t i = 0; i + 1 < rim.size(); i++) {
		m.triangles.push_back(0);
		m.triangles.push_back(rim[i]);
		m.triangles.push_back(rim[i + 1]);
	}
	MakeDoubleSided(m);
	// Yaw turns the wing's +x onto dir's horizontal heading, and dir.y is ignored. For example,
	// dir=(0,0,-1) gives a yaw of π/2. Lift rotates the blade about its own length axis before the
	// yaw.
	float yaw = std::atan2(-dir.z, dir.x);
	Transform(m, Xform::RotateX(lift).Then(Xform::RotateY(yaw)).Then(Xform::Translate(root.x, root.y, root.z)));
	return Paint(m, c);
}

KitMesh Eyes(float x, float y, float z, float radius, Color c)
{
	// The second eye mirrors the first across x = 0.
	KitMesh m = Ball({x, y, z}, {radius, radius, radius}, c, 7, 4);
	Merge(m, Ball({-x, y, z}, {radius, radius, radius}, c, 7, 4));
	return m;
}

KitMesh Banded(Vec3 centre, Vec3 radii, Color a, Color b, int bands, int axis, int segments, int rings)
{
	KitMesh m = Ball(centre, radii, a, segments, rings);
	float r = axis == 0 ? radii.x : axis == 1 ? radii.y : radii.z;
	float c0 = axis == 0 ? centre.x : axis == 1 ? centre.y : centre.z;
	for (size_t i = 0; i < m.points.size(); i++) {
		float v = axis == 0 ? m.points[i].x : axis == 1 ? m.points[i].y : m.points[i].z;
		// Maps the coordinate along the axis from [c0 - r, c0 + r] to [0, 1]. For example, with 4
		// bands a point at the centre gives t = 0.5, which is band 2, so it takes colour a. Odd
		// bands take colour b.
		float t = (v - c0 + r) / (2 * r);
		int band = std::clamp(static_cast<int>(t * bands), 0, bands - 1);
		m.colors[i] = (band & 1) ? b : a;
	}
	return m;
}

KitMesh Plated(Vec3 centre, Vec3 radii, Color a, Color b, int bands, int segments)
{
	KitMesh all;
	for (int k = 0; k < bands; k++) {
		// Each band is one arc of the unit circle between -π/2 and π/2. With 4 bands, band 0 spans
		// -90° to -45°.
		float a0 = -kPi / 2 + kPi * k / bands, a1 = -kPi / 2 + kPi * (k + 1) / bands;
		std::vector<Vec2> profile = {{std::cos(a0), std::sin(a0)}, {std::cos(a1), std::sin(a1)}};
		// The outer ends of the first and last arcs get a radius of 0, so the shell closes at both
		// poles.
		if (k == 0) profile.front().u = 0;
		if (k == bands - 1) profile.back().u = 0;
		KitMesh band = Lathe(profile, segments, true);
		Transform(band, Xform::Scale(radii.x, radii.y, radii.z).Then(Xform::Translate(centre.x, centre.y, centre.z)));
		Merge(all, Paint(band, (k % 2) ? b : a));
	}
	return all;
}

}  // namespace Creatures
