// The generated creatures (build/Data/Skeletons): every type loads with the game's loader, has the animations,
// events and joints the game code relies on, binds every point to a bone, and plays every animation through
// the real playback and skinning code (the ones the code waits for end, the others keep going).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <vector>

#include "QD3D/TriMesh.h"
#include "Skeleton/SkeletonAnim.h"
#include "Skeleton/SkeletonFile.h"
#include "System/Alerts.h"
#include "System/StartUp.h"
#include "Toolbox/HostFiles.h"
#include "Toolbox/ToolboxLayer.h"

namespace {

enum Need : unsigned {
	kEnds = 1,     // the code waits for the end: a stop event at the last keyframe
	kLoops = 2,    // repeats
	kFlag0 = 4,    // sets EventFlags[0] (type 6, value 0)
	kClear0 = 8,   // clears it again (type 7, value 0)
	kKick = 16,    // sound event value 0
	kPaddle = 32,  // sound event value 1
};

struct AnimNeed {
	int anim;
	unsigned needs;
};

struct TypeNeeds {
	int type;
	int numAnims;
	int minJoints;
	std::vector<AnimNeed> anims;
	int minMeshes = 1;
};

// What the game code uses of each type: animation counts, joints it reads, events it waits for.
const std::vector<TypeNeeds> kNeeds = {
    {SKELETON_TYPE_BOXERFLY, 3, 10, {{0, kLoops}, {1, kFlag0 | kClear0 | kEnds}}},
    {SKELETON_TYPE_DOODLEBUG, 18, 8,
     {{0, kLoops}, {1, kLoops}, {2, kEnds}, {3, kEnds}, {4, kEnds | kFlag0 | kKick}, {8, kLoops}, {9, kEnds}}},
    {SKELETON_TYPE_SLUG, 1, 2, {{0, kLoops}}},
    {SKELETON_TYPE_ANT, 10, 5,
     {{0, kLoops}, {1, kLoops}, {2, kFlag0 | kEnds}, {3, kFlag0 | kEnds}, {5, kEnds}, {7, kLoops}, {8, kFlag0 | kEnds},
      {9, kFlag0 | kEnds}}},
    {SKELETON_TYPE_WINGEDFIREANT, 7, 2, {{0, kLoops}, {3, kLoops}, {5, kEnds}}},
    {SKELETON_TYPE_WATERBUG, 5, 6, {{0, kLoops}, {1, kLoops | kPaddle}, {2, kLoops | kPaddle}, {3, kLoops | kPaddle}, {4, kLoops}}},
    {SKELETON_TYPE_DRAGONFLY, 2, 4, {{0, kLoops}, {1, kLoops}}},
    {SKELETON_TYPE_PONDFISH, 3, 5, {{0, kLoops}, {1, kFlag0}, {2, kLoops}}},
    {SKELETON_TYPE_MOSQUITO, 5, 5, {{0, kLoops}, {3, kEnds}, {4, kLoops}}},
    {SKELETON_TYPE_FOOT, 3, 1, {}},
    {SKELETON_TYPE_SPIDER, 8, 1, {{0, kLoops}, {2, kLoops}, {3, kFlag0 | kEnds}, {6, kEnds}}},
    {SKELETON_TYPE_CATERPILLAR, 1, 2, {{0, kLoops}}},
    {SKELETON_TYPE_FIREFLY, 1, 1, {{0, kLoops}}},
    {SKELETON_TYPE_BAT, 2, 2, {{0, kLoops}, {1, kLoops}}},
    {SKELETON_TYPE_LADYBUG, 3, 1, {{0, kLoops}, {1, kEnds}}},
    {SKELETON_TYPE_ROOTSWING, 1, 7, {{0, kLoops}}},
    {SKELETON_TYPE_ANTKING, 5, 15, {{0, kLoops}, {1, kLoops}}, 10},
    {SKELETON_TYPE_LARVA, 4, 1, {{1, kLoops}}},
    {SKELETON_TYPE_FLYINGBEE, 4, 1, {{0, kLoops}, {1, kLoops}}},
    {SKELETON_TYPE_WORKERBEE, 5, 2, {{0, kLoops}, {1, kLoops}, {2, kFlag0}, {4, kFlag0 | kClear0 | kEnds}}},
    {SKELETON_TYPE_QUEENBEE, 5, 3, {{1, kFlag0}, {2, kLoops}}},
    {SKELETON_TYPE_ROACH, 4, 1, {{0, kLoops}, {1, kLoops}}},
    {SKELETON_TYPE_BUDDY, 1, 1, {{0, kLoops}}},
    {SKELETON_TYPE_SKIPPY, 2, 1, {{0, kLoops | kFlag0}}},
};

class Creatures : public testing::Test {
protected:
	void SetUp() override
	{
		Mirel::InitToolboxLayer();
		InitSkeletons();
		gMuteSkeletonSounds = true;
		gDataFolderSpec = Mirel::ToFSSpec(std::filesystem::path(VERDIL_BUILD_DIR) / "Data" / "Skeletons");
	}
	void TearDown() override { FreeAllSkeletonTypes(-1); }

	SkeletonDef* Load(int type)
	{
		try {
			LoadASkeleton(type);
		} catch (const QuitRequest&) {
			ADD_FAILURE() << gSkeletonTypeNames[type] << " does not load (fatal alert)";
			return nullptr;
		}
		return gSkeletonTypes[type];
	}
};

int LastKeyTick(const SkeletonDef* def, int anim)
{
	int last = 0;
	for (int j = 0; j < def->NumBones; j++)
		for (int k = 0; k < def->JointKeyframes[j].numKeyFrames[anim]; k++)
			last = std::max(last, static_cast<int>(def->JointKeyframes[j].keyFrames[anim][k].time));
	return last;
}

bool HasEvent(const SkeletonDef* def, int anim, int type, int value, int time = -1)
{
	for (int e = 0; e < def->NumAnimEvents[anim]; e++) {
		const AnimEvent& ev = def->AnimEventTable[anim][e];
		if (ev.type == type && ev.value == value && (time < 0 || ev.time == time)) return true;
	}
	return false;
}

// Copies of the reference meshes, as a skeleton object owns them.
struct MeshCopies {
	std::vector<TriMeshData*> meshes;
	explicit MeshCopies(const SkeletonDef* def)
	{
		for (int i = 0; i < def->numDecomposedTriMeshes; i++) meshes.push_back(TriMesh_Clone(def->decomposedTriMeshPtrs[i]));
	}
	~MeshCopies()
	{
		for (TriMeshData* m : meshes) TriMesh_Free(m);
	}
};

const Matrix4x4 kIdentity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

}  // namespace

TEST_F(Creatures, EveryTypeLoadsWithWhatTheCodeUses)
{
	for (const TypeNeeds& need : kNeeds) {
		SCOPED_TRACE(gSkeletonTypeNames[need.type]);
		const SkeletonDef* def = Load(need.type);
		if (!def) continue;
		EXPECT_EQ(def->numAnims, need.numAnims);
		EXPECT_GE(def->NumBones, need.minJoints);
		EXPECT_GE(def->numDecomposedTriMeshes, need.minMeshes);
		for (const AnimNeed& a : need.anims) {
			SCOPED_TRACE("animation " + std::to_string(a.anim));
			ASSERT_LT(a.anim, def->numAnims);
			const int end = LastKeyTick(def, a.anim);
			if (a.needs & kEnds) {
				EXPECT_TRUE(HasEvent(def, a.anim, kAnimEventStop, 0, end)) << "no stop event at tick " << end;
			}
			if (a.needs & kLoops) {
				EXPECT_TRUE(HasEvent(def, a.anim, kAnimEventLoop, 0, end)) << "no loop event at tick " << end;
			}
			if (a.needs & kFlag0) {
				EXPECT_TRUE(HasEvent(def, a.anim, kAnimEventSetFlag, 0));
			}
			if (a.needs & kClear0) {
				EXPECT_TRUE(HasEvent(def, a.anim, kAnimEventClearFlag, 0));
			}
			if (a.needs & kKick) {
				EXPECT_TRUE(HasEvent(def, a.anim, kAnimEventSound, 0));
			}
			if (a.needs & kPaddle) {
				EXPECT_TRUE(HasEvent(def, a.anim, kAnimEventSound, 1));
			}
		}
		// Every animation drives every joint (a joint without keys would freeze itself and every later joint).
		for (int a = 0; a < def->numAnims; a++)
			for (int j = 0; j < def->NumBones; j++) EXPECT_GT(def->JointKeyframes[j].numKeyFrames[a], 0) << "anim " << a << " joint " << j;
	}
}

TEST_F(Creatures, EveryPointBelongsToOneBoneAndEveryVertexToOnePoint)
{
	for (const TypeNeeds& need : kNeeds) {
		SCOPED_TRACE(gSkeletonTypeNames[need.type]);
		const SkeletonDef* def = Load(need.type);
		if (!def) continue;
		std::vector<int> owners(static_cast<size_t>(def->numDecomposedPoints), 0);
		for (int j = 0; j < def->NumBones; j++)
			for (int i = 0; i < def->Bones[j].pointCount; i++) owners.at(static_cast<size_t>(def->Bones[j].pointList[i]))++;
		for (size_t p = 0; p < owners.size(); p++) EXPECT_EQ(owners[p], 1) << "point " << p;
		std::set<std::pair<int, int>> vertices;
		for (int p = 0; p < def->numDecomposedPoints; p++) {
			const DecomposedPoint& dp = def->decomposedPointList[p];
			for (int r = 0; r < dp.refCount; r++) EXPECT_TRUE(vertices.insert({dp.refMesh[r], dp.refVertex[r]}).second);
		}
		size_t total = 0;
		for (int m = 0; m < def->numDecomposedTriMeshes; m++) {
			total += static_cast<size_t>(def->decomposedTriMeshPtrs[m]->numPoints);
			EXPECT_TRUE(def->decomposedTriMeshPtrs[m]->hasVertexNormals);
		}
		EXPECT_EQ(vertices.size(), total) << "a mesh vertex is moved by no bone";
	}
}

TEST_F(Creatures, EveryAnimationPlaysThroughAndTheWaitedForOnesEnd)
{
	for (const TypeNeeds& need : kNeeds) {
		SCOPED_TRACE(gSkeletonTypeNames[need.type]);
		SkeletonDef* def = Load(need.type);
		if (!def) continue;
		const BoundingSphere& sphere = gSkeletonBoundingSpheres[need.type];
		MeshCopies copies(def);
		for (int a = 0; a < def->numAnims; a++) {
			SCOPED_TRACE("animation " + std::to_string(a));
			unsigned needs = 0;
			for (const AnimNeed& n : need.anims)
				if (n.anim == a) needs = n.needs;
			SkeletonObj skeleton{};
			skeleton.definition = def;
			SetSkeletonAnim(&skeleton, a);
			const int length = static_cast<int>(skeleton.animLength);
			uint8_t flags[4] = {0, 0, 0, 0};
			bool flagSeen = false;
			int stoppedAt = -1;
			float farthest = 0;
			// 30 frames per second = one tick per frame; three times the length, and at least two seconds.
			for (int frame = 0; frame < std::max(60, 3 * length + 3); frame++) {
				Skeleton_Animate(&skeleton, 1.0f / 30.0f, flags, {0, 0, 0});
				flagSeen = flagSeen || flags[0];
				if (skeleton.stopped && stoppedAt < 0) stoppedAt = frame + 1;
				if (!skeleton.stopped) {  // a stopped clock runs on; the game only looks at `stopped`
					EXPECT_GE(skeleton.animClock, -0.01f);
					EXPECT_LE(skeleton.animClock, length + 1.01f);
				}
				Skeleton_SkinMeshes(&skeleton, kIdentity, copies.meshes.data(), static_cast<int>(copies.meshes.size()));
				for (const TriMeshData* m : copies.meshes)
					for (int i = 0; i < m->numPoints; i++) {
						const Point3D& p = m->points[i];
						ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
						float d = std::sqrt((p.x - sphere.origin.x) * (p.x - sphere.origin.x) + (p.y - sphere.origin.y) * (p.y - sphere.origin.y) +
						                    (p.z - sphere.origin.z) * (p.z - sphere.origin.z));
						farthest = std::max(farthest, d);
					}
			}
			// Poses stay around the creature (a lifted foot or a leap goes a few body sizes, nothing flies off).
			EXPECT_LT(farthest, 4 * sphere.radius + 1);
			if (needs & kEnds) {
				EXPECT_TRUE(stoppedAt >= 0 && stoppedAt <= length + 1) << "stopped at frame " << stoppedAt;
			}
			if (needs & kLoops) {
				EXPECT_LT(stoppedAt, 0) << "a repeating animation stopped";
			}
			if (needs & kFlag0) {
				EXPECT_TRUE(flagSeen);
			}
			if (needs & kClear0) {
				EXPECT_EQ(flags[0], 0) << "flag 0 left set";
			}
		}
	}
}

// The ball form is built from the player's skinned meshes at the end of CURLUP, shifted down by 50 world units
// (at scale 1.7): the pose must be a ball of radius about 28 around (0, 29.4, 0) in model units.
TEST_F(Creatures, PlayerCurlsUpIntoTheBall)
{
	SkeletonDef* def = Load(SKELETON_TYPE_DOODLEBUG);
	ASSERT_NE(def, nullptr);
	MeshCopies copies(def);
	SkeletonObj skeleton{};
	skeleton.definition = def;
	SetSkeletonAnim(&skeleton, 2);
	uint8_t flags[4] = {};
	for (int frame = 0; frame < 200 && !skeleton.stopped; frame++) Skeleton_Animate(&skeleton, 1.0f / 30.0f, flags, {0, 0, 0});
	ASSERT_TRUE(skeleton.stopped);
	Skeleton_SkinMeshes(&skeleton, kIdentity, copies.meshes.data(), static_cast<int>(copies.meshes.size()));
	float nearest = 1e9f, farthest = 0;
	float lowest = 1e9f, highest = -1e9f;
	for (const TriMeshData* m : copies.meshes)
		for (int i = 0; i < m->numPoints; i++) {
			const Point3D& p = m->points[i];
			float d = std::sqrt(p.x * p.x + (p.y - 29.4f) * (p.y - 29.4f) + p.z * p.z);
			farthest = std::max(farthest, d);
			nearest = std::min(nearest, d);
			lowest = std::min(lowest, p.y);
			highest = std::max(highest, p.y);
		}
	EXPECT_NEAR(farthest, 28.0f, 2.5f);
	EXPECT_NEAR(lowest, 1.4f, 2.5f);
	EXPECT_NEAR(highest, 57.4f, 2.5f);
	EXPECT_LT(nearest, 20.0f);  // the folded body is inside the shell
}
