// Writer for skeleton types: the .skeleton resource fork and its reference model.
#include "lib/SkeletonWriter.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "QD3D/TriMesh.h"
#include "Skeleton/SkeletonFile.h"

namespace {

// Big-endian record writer.
struct BigEndian
{
	// The record built so far, in write order.
	ByteVector bytes;

	void U8(uint8_t v) { bytes.push_back(v); }
	// High byte first: U16(0x1234) appends 0x12 then 0x34, and U32 writes its two halves the same
	// way.
	void U16(uint16_t v) { U8(uint8_t(v >> 8)); U8(uint8_t(v)); }
	void U32(uint32_t v) { U16(uint16_t(v >> 16)); U16(uint16_t(v)); }
	// Keeps the low 16 bits in two's complement, so -1 is written as 0xFF 0xFF.
	void I16(int v) { U16(uint16_t(int16_t(v))); }
	void I32(int32_t v) { U32(uint32_t(v)); }
	// Copies the IEEE bit pattern through memcpy instead of a pointer cast, then writes it
	// big-endian like any 32-bit value.
	void F32(float f) { uint32_t u; std::memcpy(&u, &f, 4); U32(u); }
	// Pads with zeros or cuts to exactly `width` bytes. "Elbow" at width 32 gives 5 letters and 27
	// zeros; a string of `width` bytes or more gets no zero at all.
	void Fixed(const std::string& s, size_t width)
	{
		for (size_t i = 0; i < width; i++)
			U8(i < s.size() ? uint8_t(s[i]) : 0);
	}
};

// Every content error in this file leaves through here, as std::invalid_argument with a common
// prefix.
[[noreturn]] void Refuse(const std::string& what)
{
	throw std::invalid_argument("SkeletonWriter: " + what);
}

// The model's meshes in file order, as the game's reader hands them to the skeleton loader.
std::vector<TriMeshData*> ModelMeshes(const ThreeDMFContent& model)
{
	// The returned meshes belong to the caller, who frees them with TriMesh_Free. On a refusal,
	// the ones already made are freed before the throw. Order: each model's meshes in turn.
	std::vector<TriMeshData*> meshes;
	for (const ThreeDMFModel& m : model.models)
	{
		for (const ThreeDMFMesh& src : m.meshes)
		{
			if (src.normals.size() != src.points.size())
			{
				for (TriMeshData* t : meshes)
					TriMesh_Free(t);
				Refuse("every reference mesh needs one normal per point");
			}
			TriMeshData* t = TriMesh_New(0, int(src.points.size()), kMeshHasNormals);
			std::copy(src.points.begin(), src.points.end(), t->points);
			std::copy(src.normals.begin(), src.normals.end(), t->vertexNormals);
			meshes.push_back(t);
		}
	}
	return meshes;
}

// Scratch skeleton record holding just the decomposition tables.
struct Decomposition
{
	// def points into these vectors, which are sized to the loader's limits, so they must live as
	// long as def. meshes holds the owned reference meshes.
	SkeletonDef def{};
	std::vector<TriMeshData*> meshPtrs = std::vector<TriMeshData*>(MAX_DECOMPOSED_TRIMESHES);
	std::vector<DecomposedPoint> points = std::vector<DecomposedPoint>(MAX_DECOMPOSED_POINTS);
	std::vector<Vector3D> normals = std::vector<Vector3D>(MAX_DECOMPOSED_NORMALS);
	std::vector<TriMeshData*> meshes;

	// If the constructor throws, the destructor does not run, so each refusal below calls Release
	// itself first.
	explicit Decomposition(const ThreeDMFContent& model)
	{
		def.decomposedTriMeshPtrs = meshPtrs.data();
		def.decomposedPointList = points.data();
		def.decomposedNormalsList = normals.data();
		meshes = ModelMeshes(model);
		if (meshes.size() > size_t(MAX_DECOMPOSED_TRIMESHES))
		{
			Release();
			Refuse("too many meshes in the reference model");
		}
		for (TriMeshData* m : meshes)
		{
			// A null return means the mesh was added to the tables; otherwise the return is the
			// reason it did not fit.
			if (const char* failed = TryDecomposeATriMesh(&def, m))
			{
				Release();
				Refuse(std::string("the reference model does not fit the skeleton tables: ") + failed);
			}
		}
	}
	~Decomposition() { Release(); }
	// Clearing the list makes a second call do nothing, so an explicit Release followed by the
	// destructor frees each mesh once.
	void Release()
	{
		for (TriMeshData* m : meshes)
			TriMesh_Free(m);
		meshes.clear();
	}
};

// Runs before any mesh is built, so structural errors are reported without decomposing the model.
void CheckContent(const SkeletonFileContent& c)
{
	const size_t numJoints = c.joints.size();
	if (numJoints < 1 || numJoints > size_t(MAX_JOINTS))
		Refuse("a skeleton has 1 to MAX_JOINTS joints");
	if (c.animations.empty() || c.animations.size() > size_t(MAX_ANIMATIONS))
		Refuse("a skeleton has 1 to MAX_ANIMATIONS animations");
	if (c.joints[0].parent != -1)
		Refuse("joint 0 must be the root");
	for (size_t j = 0; j < numJoints; j++)
	{
		const int parent = c.joints[j].parent;
		// -1 is accepted on any joint here; only joint 0 is required to have it.
		if (parent < -1 || parent >= int(numJoints) || parent == int(j))
			Refuse("joint " + std::to_string(j) + " has an impossible parent");
		int steps = 0;
		// Walks up the parents. In a sound tree the walk ends within numJoints steps. For a cycle
		// such as 1→2→1 among 3 joints, the step count passes 3 and the content is refused.
		for (int p = parent; p >= 0; p = c.joints[p].parent)
			if (++steps > int(numJoints))
				Refuse("the joint hierarchy has a loop");
	}
	for (const SkeletonAnimContent& a : c.animations)
	{
		if (a.events.size() > size_t(MAX_EVENTS_PER_ANIM))
			Refuse("animation \"" + a.name + "\" has more than MAX_EVENTS_PER_ANIM events");
		// Fewer keyframe lists than joints is allowed; the missing joints get zero keys in NumK
		// and an empty KeyF.
		if (a.keyframes.size() > numJoints)
			Refuse("animation \"" + a.name + "\" has keyframes for joints that do not exist");
		for (const std::vector<JointKeyframe>& keys : a.keyframes)
			if (keys.size() > size_t(MAX_KEYFRAMES))
				Refuse("animation \"" + a.name + "\" has more than MAX_KEYFRAMES keyframes on a joint");
	}
	// When both are given, vertexJoints is the one used below.
	if (c.vertexJoints.empty() && !c.jointOfPoint)
		Refuse("give vertexJoints or jointOfPoint");
}

} // namespace

// Starts from a value-initialised keyframe, so any field not set here is zero.
JointKeyframe SkeletonKey(int time, Point3D position, Vector3D rotation, Vector3D scale, int easing)
{
	JointKeyframe k{};
	k.time = time;
	k.easing = easing;
	k.position = position;
	k.rotation = rotation;
	k.scale = scale;
	return k;
}

// No validation here; only BuildSkeletonResources checks content.
ByteVector BuildSkeletonModel(const SkeletonFileContent& content)
{
	return Write3DMF(content.model);
}

// Resource order and IDs: Hedr 1000; Bone, BonP and BonN 1000+joint; RelP 1000; AnHd, Evnt and
// NumK 1000+animation; then all KeyF.
ResourceForkBuilder BuildSkeletonResources(const SkeletonFileContent& content)
{
	CheckContent(content);
	const int numJoints = int(content.joints.size());
	const int numAnims = int(content.animations.size());

	Decomposition dec(content.model);
	const SkeletonDef& def = dec.def;

	// Bind every decomposed point to one joint.
	std::vector<int> pointJoint(def.numDecomposedPoints, -1);
	for (int p = 0; p < def.numDecomposedPoints; p++)
	{
		const DecomposedPoint& dp = def.decomposedPointList[p];
		// A decomposed point merges the vertices (mesh, vertex index) that share its position.
		// Each of these references must resolve to the same joint, or the content is refused.
		for (int r = 0; r < dp.refCount; r++)
		{
			int j;
			// vertexJoints is indexed by mesh in the same models-then-meshes order as ModelMeshes.
			// Otherwise jointOfPoint is asked once per reference, with the merged point's
			// position.
			if (!content.vertexJoints.empty())
			{
				const size_t mesh = dp.refMesh[r];
				const size_t vertex = size_t(dp.refVertex[r]);
				if (mesh >= content.vertexJoints.size() || vertex >= content.vertexJoints[mesh].size())
					Refuse("vertexJoints does not cover every vertex of the model");
				j = content.vertexJoints[mesh][vertex];
			}
			else
				j = content.jointOfPoint(dp.modelPosition);
			if (j < 0 || j >= numJoints)
				Refuse("a vertex is bound to a joint that does not exist");
			// The first reference sets the joint; each later one must repeat it.
			if (pointJoint[p] >= 0 && pointJoint[p] != j)
				Refuse("vertices at one position are bound to two joints");
			pointJoint[p] = j;
		}
	}

	// Point lists come out in ascending point index. Normal lists keep each normal index once per
	// joint, in first-seen order, found by linear search.
	std::vector<std::vector<int16_t>> pointLists(numJoints), normalLists(numJoints);
	for (int p = 0; p < def.numDecomposedPoints; p++)
	{
		const int j = pointJoint[p];
		pointLists[j].push_back(int16_t(p));
		const DecomposedPoint& dp = def.decomposedPointList[p];
		for (int r = 0; r < dp.refCount; r++)
		{
			std::vector<int16_t>& nl = normalLists[j];
			if (std::find(nl.begin(), nl.end(), dp.refNormal[r]) == nl.end())
				nl.push_back(dp.refNormal[r]);
		}
	}

	ResourceForkBuilder fork;

	BigEndian hedr;
	// Hedr holds four 16-bit values: version, animation count, joint count and a zero.
	hedr.I16(SKELETON_FILE_VERSION);
	hedr.I16(numAnims);
	hedr.I16(numJoints);
	hedr.I16(0);
	fork.Add(MakeResType("Hedr"), 1000, hedr.bytes);

	for (int j = 0; j < numJoints; j++)
	{
		const SkeletonJointContent& joint = content.joints[j];
		BigEndian bone;
		// The parent is written 32-bit here, although CheckContent limits it to -1..numJoints-1.
		bone.I32(joint.parent);
		bone.Fixed(joint.name, 32);
		bone.F32(joint.restPosition.x);
		bone.F32(joint.restPosition.y);
		bone.F32(joint.restPosition.z);
		// These counts must match the BonP and BonN records that follow, which use the same
		// vectors.
		bone.U16(uint16_t(pointLists[j].size()));
		bone.U16(uint16_t(normalLists[j].size()));
		// 32 zero bytes fill out the record.
		for (int i = 0; i < 8; i++)
			bone.U32(0);
		fork.Add(MakeResType("Bone"), int16_t(1000 + j), bone.bytes);

		BigEndian points, normals;
		for (int16_t p : pointLists[j])
			points.I16(p);
		for (int16_t n : normalLists[j])
			normals.I16(n);
		// Each record is a list of 16-bit indices, sharing the Bone's ID.
		fork.Add(MakeResType("BonP"), int16_t(1000 + j), points.bytes);
		fork.Add(MakeResType("BonN"), int16_t(1000 + j), normals.bytes);
	}

	BigEndian relp;
	// One xyz triple per decomposed point, in point-index order, relative to its joint's rest
	// position. A point at (12,0,0) bound to a joint resting at (10,0,0) is stored as (2,0,0).
	for (int p = 0; p < def.numDecomposedPoints; p++)
	{
		const Point3D& mp = def.decomposedPointList[p].modelPosition;
		const Point3D& rest = content.joints[pointJoint[p]].restPosition;
		relp.F32(mp.x - rest.x);
		relp.F32(mp.y - rest.y);
		relp.F32(mp.z - rest.z);
	}
	fork.Add(MakeResType("RelP"), 1000, relp.bytes);

	for (int a = 0; a < numAnims; a++)
	{
		const SkeletonAnimContent& anim = content.animations[a];
		BigEndian header;
		// A length byte capped at 32, then the name in 32 bytes, then a zero byte and the event
		// count.
		header.U8(uint8_t(std::min<size_t>(anim.name.size(), 32)));
		header.Fixed(anim.name, 32);
		header.U8(0);
		header.I16(int(anim.events.size()));
		fork.Add(MakeResType("AnHd"), int16_t(1000 + a), header.bytes);

		BigEndian events;
		for (const AnimEvent& e : anim.events)
		{
			// 4 bytes per event: 16-bit time, then type and value bytes.
			events.I16(e.time);
			events.U8(e.type);
			events.U8(e.value);
		}
		fork.Add(MakeResType("Evnt"), int16_t(1000 + a), events.bytes);

		BigEndian counts;
		for (int j = 0; j < numJoints; j++)
			counts.U8(uint8_t(size_t(j) < anim.keyframes.size() ? anim.keyframes[j].size() : 0));
		fork.Add(MakeResType("NumK"), int16_t(1000 + a), counts.bytes);
	}

	// KeyF records come only after every animation's headers, one per animation and joint, even
	// when empty.
	for (int a = 0; a < numAnims; a++)
	{
		const SkeletonAnimContent& anim = content.animations[a];
		for (int j = 0; j < numJoints; j++)
		{
			BigEndian keys;
			if (size_t(j) < anim.keyframes.size())
			{
				for (const JointKeyframe& k : anim.keyframes[j])
				{
					// 44 bytes per key: time, easing, then position, rotation and scale as nine
					// floats.
					keys.I32(k.time);
					keys.I32(k.easing);
					for (float f : {k.position.x, k.position.y, k.position.z, k.rotation.x, k.rotation.y,
							 k.rotation.z, k.scale.x, k.scale.y, k.scale.z})
						keys.F32(f);
				}
			}
			// The ID packs animation and joint as 1000+100a+j, so animation 2, joint 5 is 1205.
			fork.Add(MakeResType("KeyF"), int16_t(1000 + 100 * a + j), keys.bytes);
		}
	}
	return fork;
}

void WriteSkeletonFiles(const std::filesystem::path& folder, const std::string& baseName,
	const SkeletonFileContent& content)
{
	// Both images are built before anything touches the disk, so bad content throws before the
	// folder or either file is created.
	const ResourceForkBuilder fork = BuildSkeletonResources(content);
	const ByteVector model = BuildSkeletonModel(content);
	std::filesystem::create_directories(folder);
	WriteResourceSideFile(folder / (baseName + ".skeleton"), fork);
	WriteBytesToFile(folder / (baseName + ".3dmf"), model);
}
