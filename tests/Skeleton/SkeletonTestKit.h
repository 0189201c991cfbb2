// Test kit: skeleton types built in memory, without files, for playback and skinning tests.
#pragma once

#include <memory>
#include <vector>

#include "QD3D/TriMesh.h"
#include "Skeleton/SkeletonAnim.h"
#include "Skeleton/SkeletonFile.h"

// Owns a SkeletonDef and every array it points to.
class TestSkeleton
{
public:
    TestSkeleton(int numJoints, int numAnims);
    ~TestSkeleton();
    TestSkeleton(const TestSkeleton&) = delete;
    TestSkeleton& operator=(const TestSkeleton&) = delete;

    void SetParent(int joint, int parent) { def.Bones[joint].parent = parent; }
    void AddKey(int joint, int anim, int time, Point3D position, Vector3D rotation = {0, 0, 0},
                Vector3D scale = {1, 1, 1}, int easing = 0);
    void AddEvent(int anim, int time, int type, int value = 0);

    // Decomposes meshes (the test keeps ownership) and binds each decomposed point to the joint that
    // jointOfPoint names, with jointOffset = model position - the joint's rest position (absolute).
    void Bind(std::vector<TriMeshData*> meshes, const std::vector<Point3D>& restPositions,
              int (*jointOfPoint)(const Point3D& modelPosition));

    // Children lists from the parents.
    void Prime() { PrimeBoneData(&def); }

    SkeletonDef def{};

private:
    std::vector<std::vector<int16_t>> mPointLists, mNormalLists;
};

// A SkeletonObj on a TestSkeleton, zero-filled like the game's, with playRate 1.
std::unique_ptr<SkeletonObj> MakeTestSkeletonObj(TestSkeleton& skeleton);

// Contents for the skeleton writer: a three-joint creature (body, head, tail; two meshes, two animations)
// and a two-joint arm of two flat quads with a "Straight" and a "Bent" animation.
struct SkeletonFileContent;
SkeletonFileContent TestCreatureContent();
SkeletonFileContent TestArmContent();

// A mesh with normals: points as given, all normals (0, 1, 0), one triangle per three points (if any).
TriMeshData* MakeTestMesh(const std::vector<Point3D>& points);
