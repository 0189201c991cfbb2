// Skinning benchmark: one frame of 30 creatures of 20 joints and about 1,000 points each (animate + skin).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "QD3D/TriMesh.h"
#include "Skeleton/SkeletonAnim.h"
#include "Skeleton/SkeletonFile.h"
#include "System/Alerts.h"

namespace {

constexpr int kCreatures = 30;
constexpr int kJoints = MAX_JOINTS;
constexpr int kMeshes = 4;
// kJoints × 50 points in all; the meshes reference each point twice.
constexpr int kPointsPerJoint = 50;       // 1,000 unique points, each used by two mesh vertices

// A creature type built in memory: a chain of 20 joints, each owning a ring of points, drawn by 4 meshes
// that share every point once more, and one looping animation with eased keyframes.
struct BenchSkeleton {
    SkeletonDef def{};
    std::vector<TriMeshData*> reference;
    // Bones point into these vectors' storage, so they are filled completely before the bones take
    // their data() pointers and are never resized afterwards.
    std::vector<std::vector<int16_t>> pointLists, normalLists;

    BenchSkeleton()
    {
        BuildAccelerationCurve();
        def.NumBones = kJoints;
        def.numAnims = 1;
        def.NumAnimEvents = new uint8_t[1]{1};
        def.AnimEventTable = Alloc2DArrayOf<AnimEvent>(1, MAX_EVENTS_PER_ANIM);
        // The loop event's time 60 matches the last keyframe (keys at 0, 20, 40, 60), so the
        // animation wraps at its end.
        def.AnimEventTable[0][0] = AnimEvent{60, kAnimEventLoop, 0};
        def.Bones = new Bone[kJoints]();
        def.decomposedTriMeshPtrs = new TriMeshData*[MAX_DECOMPOSED_TRIMESHES]();
        def.decomposedPointList = new DecomposedPoint[MAX_DECOMPOSED_POINTS]();
        def.decomposedNormalsList = new Vector3D[MAX_DECOMPOSED_NORMALS]();

        // Points: joint j's ring sits around (0, 10 j, 0); every mesh holds half a joint's points, twice over.
        const int total = kJoints * kPointsPerJoint;
        // With 20 joints, perMesh = 2·1000/4 = 500 vertices per mesh.
        const int perMesh = 2 * total / kMeshes;
        for (int m = 0; m < kMeshes; m++) {
            TriMeshData* mesh = TriMesh_New(perMesh / 3, perMesh, kMeshHasNormals);
            for (int v = 0; v < perMesh; v++) {
                // Wraps at total: mesh 2, vertex 0 gives p = 1000 % 1000 = 0, so meshes 2 and 3
                // repeat the points of meshes 0 and 1.
                const int p = (m * perMesh + v) % total;
                const int j = p / kPointsPerJoint;
                const float a = 6.2831853f * float(p % kPointsPerJoint) / kPointsPerJoint;
                // The added p % 3 is at most 2, so dividing y by 10 still truncates back to j.
                mesh->points[v] = Point3D{4 * std::cos(a), 10.0f * j + (p % 3), 4 * std::sin(a)};
                mesh->vertexNormals[v] = Vector3D{std::cos(a), 0.1f * float(p % 5), std::sin(a)};
            }
            // 500 / 3 · 3 = 498 indices, 166 triangles; the last two vertices of each mesh are in
            // no triangle.
            for (int t = 0; t < perMesh / 3 * 3; t++)
                mesh->triangles[t] = uint32_t(t);
            reference.push_back(mesh);
            DecomposeATriMesh(&def, mesh);
        }

        pointLists.resize(kJoints);
        normalLists.resize(kJoints);
        for (int p = 0; p < def.numDecomposedPoints; p++) {
            DecomposedPoint& dp = def.decomposedPointList[p];
            // The joint is recovered from the height, and the offset is the point relative to that
            // joint's rest position 10·j up.
            const int j = int(dp.modelPosition.y / 10.0f);
            dp.jointOffset = Point3D{dp.modelPosition.x, dp.modelPosition.y - 10.0f * j, dp.modelPosition.z};
            pointLists[j].push_back(int16_t(p));
            // Each joint's normal list gets every referenced normal once, deduplicated by a linear
            // scan.
            for (int r = 0; r < dp.refCount; r++) {
                std::vector<int16_t>& nl = normalLists[j];
                bool have = false;
                for (int16_t n : nl)
                    have = have || n == dp.refNormal[r];
                if (!have)
                    nl.push_back(dp.refNormal[r]);
            }
        }
        for (int j = 0; j < kJoints; j++) {
            def.JointKeyframes[j].keyFrames = Alloc2DArrayOf<JointKeyframe>(1, MAX_KEYFRAMES);
            Bone& b = def.Bones[j];
            // A single chain: joint 0 has parent −1, every other joint hangs from the one before.
            b.parent = j - 1;
            b.restPosition = Point3D{0, 10.0f * j, 0};
            b.pointCount = uint16_t(pointLists[j].size());
            b.pointList = pointLists[j].data();
            b.normalCount = uint16_t(normalLists[j].size());
            b.normalList = normalLists[j].data();
            for (int k = 0; k < 4; k++) {
                JointKeyframe& key = def.JointKeyframes[j].keyFrames[0][k];
                key.time = 20 * k;
                key.easing = k % 2;
                // The root stays at the origin and every other joint sits 10 above its parent,
                // matching the rest spacing.
                key.position = Point3D{0, j ? 10.0f : 0.0f, 0};
                key.rotation = Vector3D{0.1f * k, 0.05f * j, -0.1f * k};
                key.scale = Vector3D{1, 1, 1};
            }
            def.JointKeyframes[j].numKeyFrames[0] = 4;
        }
        // Runs only after every bone and keyframe is filled in.
        PrimeBoneData(&def);
    }
};

struct Creature {
    SkeletonObj skeleton;
    Matrix4x4 transform;
    std::vector<TriMeshData*> meshes;
    uint8_t eventFlags[4];
};

void BM_SkinThirtyCreatures(benchmark::State& state)
{
    // Built once, on the first run, and shared by every creature of every run.
    static BenchSkeleton type;
    std::vector<Creature> creatures(kCreatures);
    for (int c = 0; c < kCreatures; c++) {
        Creature& cr = creatures[c];
        std::memset(&cr.skeleton, 0, sizeof(cr.skeleton));
        std::memset(cr.eventFlags, 0, sizeof(cr.eventFlags));
        cr.skeleton.definition = &type.def;
        SetSkeletonAnim(&cr.skeleton, 0);
        // Clocks offset by c put the creatures at different points of the animation.
        cr.skeleton.animClock = float(c);
        Q3Matrix4x4_SetTranslate(&cr.transform, 100.0f * c, 0, 0);
        for (TriMeshData* m : type.reference)
            cr.meshes.push_back(TriMesh_Clone(m));
    }

    for (auto _ : state) {
        for (Creature& cr : creatures) {
            Skeleton_Animate(&cr.skeleton, 1.0f / 60.0f, cr.eventFlags, Point3D{0, 0, 0});
            Skeleton_SkinMeshes(&cr.skeleton, cr.transform, cr.meshes.data(), int(cr.meshes.size()));
        }
        benchmark::ClobberMemory();
    }

    // kIsRate with kInvert reports seconds per creature rather than creatures per second.
    state.counters["time_per_creature"] = benchmark::Counter(
        double(state.iterations()) * kCreatures, benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
        benchmark::Counter::OneK::kIs1000);
    // Reports how many points and normals decomposition actually produced.
    state.counters["points"] = type.def.numDecomposedPoints;
    state.counters["normals"] = type.def.numDecomposedNormals;

    for (Creature& cr : creatures)
        for (TriMeshData* m : cr.meshes)
            TriMesh_Free(m);
}

} // namespace

BENCHMARK(BM_SkinThirtyCreatures)->Unit(benchmark::kMicrosecond);
