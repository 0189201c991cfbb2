// Skinning and joint queries: a two-joint arm at a known pose puts its vertices where the matrices say.
#include <gtest/gtest.h>

#include <cmath>

#include "QD3D/FatalAlertExpect.h"
#include "Skeleton/SkeletonTestKit.h"

namespace {

constexpr float kHalfPi = 1.5707963f;

// Upper arm: joint 0 at the origin; forearm: joint 1 at (10, 0, 0). Points with x < 9 belong to joint 0.
int ArmJoint(const Point3D& p) { return p.x < 9.0f ? 0 : 1; }

struct ArmTest : ::testing::Test {
    void SetUp() override
    {
        BuildAccelerationCurve();
        // Mesh 0: two points on each bone; mesh 1 shares the elbow-side forearm point (10, 0, 0).
        meshes[0] = MakeTestMesh({{0, 0, 0}, {5, 0, 0}, {10, 0, 0}, {15, 0, 0}, {15, 0, 0}, {5, 0, 0}});
        meshes[1] = MakeTestMesh({{10, 0, 0}, {12, 1, 0}, {12, -1, 0}});
        meshes[1]->vertexNormals[1] = {0, 0, 2};        // normalised by the decomposition
        sk.SetParent(0, -1);
        sk.SetParent(1, 0);
        sk.Bind({meshes[0], meshes[1]}, {{0, 0, 0}, {10, 0, 0}}, ArmJoint);
        sk.Prime();
        // Pose: shoulder turned 90 degrees about z, elbow 90 degrees about y, forearm 10 along the upper arm.
        sk.AddKey(0, 0, 0, {0, 0, 0}, {0, 0, kHalfPi});
        sk.AddKey(1, 0, 0, {10, 0, 0}, {0, kHalfPi, 0});
        s = MakeTestSkeletonObj(sk);
        SetSkeletonAnim(s.get(), 0);
        Skeleton_UpdateJoints(s.get());
        copies[0] = TriMesh_Clone(meshes[0]);
        copies[1] = TriMesh_Clone(meshes[1]);
        Q3Matrix4x4_SetTranslate(&objectTransform, 100, 0, 0);
    }
    void TearDown() override
    {
        for (TriMeshData* m : meshes) TriMesh_Free(m);
        for (TriMeshData* m : copies) TriMesh_Free(m);
    }

    TestSkeleton sk{2, 1};
    TriMeshData* meshes[2] = {};
    TriMeshData* copies[2] = {};
    std::unique_ptr<SkeletonObj> s;
    Matrix4x4 objectTransform;
};

void ExpectSkinnedPoint(const Point3D& p, float x, float y, float z)
{
    EXPECT_NEAR(p.x, x, 1e-4);
    EXPECT_NEAR(p.y, y, 1e-4);
    EXPECT_NEAR(p.z, z, 1e-4);
}

} // namespace

TEST_F(ArmTest, DecompositionMergesSharedPositionsAndNormals)
{
    EXPECT_EQ(sk.def.numDecomposedTriMeshes, 2);
    // (0,0,0) (5,0,0) (10,0,0) (15,0,0) (12,1,0) (12,-1,0): the duplicates and mesh 1's elbow point merge.
    EXPECT_EQ(sk.def.numDecomposedPoints, 6);
    EXPECT_EQ(sk.def.numDecomposedNormals, 2);          // (0,1,0) and the normalised (0,0,1)
    const DecomposedPoint& elbow = sk.def.decomposedPointList[2];
    ASSERT_EQ(elbow.refCount, 2);
    EXPECT_EQ(elbow.refMesh[1], 1);
    EXPECT_EQ(elbow.refVertex[1], 0);
    EXPECT_FLOAT_EQ(meshes[1]->vertexNormals[1].z, 1.0f);
    EXPECT_EQ(sk.def.numChildren[0], 1);
    EXPECT_EQ(sk.def.children[0][0], 1);
}

TEST_F(ArmTest, PointsAndNormalsLandWhereTheJointMatricesPutThem)
{
    Skeleton_SkinMeshes(s.get(), objectTransform, copies, 2);

    // Upper arm: turned 90 degrees about z, so +x becomes +y; then the object's translation.
    ExpectSkinnedPoint(copies[0]->points[0], 100, 0, 0);
    ExpectSkinnedPoint(copies[0]->points[1], 100, 5, 0);
    ExpectSkinnedPoint(copies[0]->points[5], 100, 5, 0);
    // Forearm point (15,0,0): offset (5,0,0) -> elbow rotation about y -> (0,0,-5), + (10,0,0),
    // -> shoulder rotation about z -> (0,10,-5), -> object -> (100,10,-5).
    ExpectSkinnedPoint(copies[0]->points[2], 100, 10, 0);
    ExpectSkinnedPoint(copies[0]->points[3], 100, 10, -5);
    ExpectSkinnedPoint(copies[0]->points[4], 100, 10, -5);
    ExpectSkinnedPoint(copies[1]->points[0], 100, 10, 0);       // shared with mesh 0 through the references
    ExpectSkinnedPoint(copies[1]->points[1], 99, 10, -2);        // (12,1,0): offset (2,1,0) -> (0,1,-2) -> (-1,10,-2)

    // Normal (0,1,0) of the upper arm turns to (-1,0,0); the forearm's (0,0,1) goes to (1,0,0) at the elbow
    // and to (0,1,0) at the shoulder.
    const Vector3D& n0 = copies[0]->vertexNormals[1];
    EXPECT_NEAR(n0.x, -1, 1e-5);
    EXPECT_NEAR(n0.y, 0, 1e-5);
    const Vector3D& n1 = copies[1]->vertexNormals[1];
    EXPECT_NEAR(n1.x, 0, 1e-5);
    EXPECT_NEAR(n1.y, 1, 1e-5);
    EXPECT_NEAR(n1.z, 0, 1e-5);

    for (TriMeshData* m : copies) {
        EXPECT_EQ(m->bounds.isEmpty, 0u);
        ExpectSkinnedPoint(m->bounds.min, 99, 0, -5);
        ExpectSkinnedPoint(m->bounds.max, 101, 10, 0);          // (12,-1,0) ends at (101,10,-2)
    }
}

TEST_F(ArmTest, WorldSpaceJointsIgnoreTheObjectAndTheParents)
{
    s->meshesInWorldSpace = true;
    Q3Matrix4x4_SetTranslate(&s->jointTransforms[0], 0, 0, 50);
    Q3Matrix4x4_SetTranslate(&s->jointTransforms[1], 0, 0, -50);
    Skeleton_SkinMeshes(s.get(), objectTransform, copies, 2);
    ExpectSkinnedPoint(copies[0]->points[1], 5, 0, 50);
    ExpectSkinnedPoint(copies[0]->points[3], 5, 0, -50);        // offset (5,0,0) in joint 1's own world matrix
}

TEST_F(ArmTest, JointQueriesChainTheAncestors)
{
    Matrix4x4 m;
    Skeleton_JointFullMatrix(s.get(), 1, objectTransform, &m);
    Point3D origin{0, 0, 0}, p;
    Q3Point3D_To3DTransformArray(&origin, &m, &p, 1);
    ExpectSkinnedPoint(p, 100, 10, 0);                           // the elbow
    Point3D hand{5, 0, 0};
    Q3Point3D_To3DTransformArray(&hand, &m, &p, 1);
    ExpectSkinnedPoint(p, 100, 10, -5);
}

TEST_F(ArmTest, BadJointNumbersAndMeshCountsAreFatal)
{
    Matrix4x4 m;
    for (int joint : {-1, 2}) {
        ::testing::internal::CaptureStdout();
        EXPECT_THROW(Skeleton_JointFullMatrix(s.get(), joint, objectTransform, &m), QuitRequest);
        EXPECT_NE(::testing::internal::GetCapturedStdout().find("FindJointFullMatrix: illegal jointNum!"),
                  std::string::npos);
    }
    EXPECT_TRUE(FatalAssertion([&] { Skeleton_SkinMeshes(s.get(), objectTransform, copies, 1); },
                               "theNode->NumMeshes == skeletonDef->numDecomposedTriMeshes"));
    sk.SetParent(0, 1);
    EXPECT_TRUE(FatalAssertion([&] { Skeleton_SkinMeshes(s.get(), objectTransform, copies, 2); },
                               "joint 0 isnt base - fix code Tovek!"));
}
