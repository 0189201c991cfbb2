// Reference-model decomposition and the joint tree.
#include <gtest/gtest.h>

#include "QD3D/FatalAlertExpect.h"
#include "Skeleton/SkeletonTestKit.h"

// Each case puts two points dx apart on x. A gap under 0.001 in size merges them into one
// decomposed point, and 0.001 itself keeps them apart: 0.0005 and -0.0009 give 1 point, while
// 0.001 and 0.0011 give 2.
TEST(SkeletonDecompose, PointToleranceIsStrictlyLessThanAThousandth)
{
    struct Case { float dx; int points; };
    for (Case c : {Case{0.0005f, 1}, Case{0.001f, 2}, Case{-0.0009f, 1}, Case{0.0011f, 2}}) {
        TestSkeleton sk(1, 1);
        TriMeshData* mesh = MakeTestMesh({{1, 2, 3}, {1 + c.dx, 2, 3}});
        DecomposeATriMesh(&sk.def, mesh);
        EXPECT_EQ(sk.def.numDecomposedPoints, c.points) << c.dx;
        if (c.points == 1) {
            // A merged point keeps a reference to each vertex it stands for, so it has two
            // references and the second one names vertex 1.
            EXPECT_EQ(sk.def.decomposedPointList[0].refCount, 2);
            EXPECT_EQ(sk.def.decomposedPointList[0].refVertex[1], 1);
        }
        TriMesh_Free(mesh);
    }
}

TEST(SkeletonDecompose, NormalsAreNormalisedInPlaceAndMergedWithinTolerance)
{
    TestSkeleton sk(1, 1);
    TriMeshData* mesh = MakeTestMesh({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
    mesh->vertexNormals[0] = {0, 2, 0};
    // Normal 2, (0.5,1,0), normalises to about (0.447,0.894,0), far outside the tolerance, so it
    // starts a new normal. The zero normal is a third distinct entry.
    mesh->vertexNormals[1] = {0.01f, 1, 0};            // within 0.02 of (0,1,0) after normalising
    mesh->vertexNormals[2] = {0.5f, 1, 0};
    mesh->vertexNormals[3] = {0, 0, 0};                // stays zero, never divides by zero
    DecomposeATriMesh(&sk.def, mesh);
    // The input (0,2,0) is rewritten as unit length in the mesh itself, not only in the decomposed
    // table.
    EXPECT_FLOAT_EQ(mesh->vertexNormals[0].y, 1.0f);
    EXPECT_EQ(sk.def.numDecomposedNormals, 3);
    EXPECT_EQ(sk.def.decomposedPointList[1].refNormal[0], 0);
    EXPECT_EQ(sk.def.decomposedPointList[2].refNormal[0], 1);
    EXPECT_EQ(sk.def.decomposedPointList[3].refNormal[0], 2);
    TriMesh_Free(mesh);
}

// Each block pushes one table one entry past its limit and expects that table's assertion. Here
// MAX_POINT_REFS+1 identical points merge into a single decomposed point whose reference list
// overflows.
TEST(SkeletonDecompose, TableLimitsAreFatal)
{
    TestSkeleton refs(1, 1);
    TriMeshData* crowded = MakeTestMesh(std::vector<Point3D>(MAX_POINT_REFS + 1, Point3D{1, 1, 1}));
    EXPECT_TRUE(FatalAssertion([&] { DecomposeATriMesh(&refs.def, crowded); }, "refNum < MAX_POINT_REFS"));
    TriMesh_Free(crowded);

    TestSkeleton meshes(1, 1);
    TriMeshData* empty = MakeTestMesh({});
    // A mesh with no points still takes a decomposed-mesh slot, so MAX_DECOMPOSED_TRIMESHES calls
    // fill the table and the next call fails.
    for (int i = 0; i < MAX_DECOMPOSED_TRIMESHES; i++)
        DecomposeATriMesh(&meshes.def, empty);
    EXPECT_TRUE(FatalAssertion([&] { DecomposeATriMesh(&meshes.def, empty); },
                               "n < MAX_DECOMPOSED_TRIMESHES"));
    TriMesh_Free(empty);

    TestSkeleton noNormals(1, 1);
    TriMeshData* bare = TriMesh_New(0, 1, 0);
    // The normal array may be absent only when the mesh has no points, so this mesh must trip the
    // check.
    EXPECT_TRUE(FatalAssertion([&] { DecomposeATriMesh(&noNormals.def, bare); },
                               "triMeshData->vertexNormals || triMeshData->numPoints == 0"));
    TriMesh_Free(bare);

    std::vector<Point3D> many;
    // The loop uses <= so it makes MAX_DECOMPOSED_POINTS+1 points, each 1 apart on x and far
    // beyond the merge tolerance. That is one more than the table holds.
    for (int i = 0; i <= MAX_DECOMPOSED_POINTS; i++)
        many.push_back({float(i), 0, 0});
    TestSkeleton points(1, 1);
    TriMeshData* big = MakeTestMesh(many);
    EXPECT_TRUE(FatalAssertion([&] { DecomposeATriMesh(&points.def, big); }, "pointNum < MAX_DECOMPOSED_POINTS"));
    TriMesh_Free(big);
}

TEST(SkeletonDecompose, PrimeBoneDataListsChildrenInJointOrder)
{
    TestSkeleton sk(7, 1);
    // Joint 2's parent is joint 6, which comes later. Children are still listed by ascending joint
    // number: root gets 1, 3, 6 and joint 2 gets 4, 5.
    const int parents[7] = {-1, 0, 6, 0, 2, 2, 0};
    for (int j = 0; j < 7; j++)
        sk.SetParent(j, parents[j]);
    sk.Prime();
    EXPECT_EQ(sk.def.numChildren[0], 3);
    EXPECT_EQ(sk.def.children[0][0], 1);
    EXPECT_EQ(sk.def.children[0][1], 3);
    EXPECT_EQ(sk.def.children[0][2], 6);
    ASSERT_EQ(sk.def.numChildren[2], 2);
    EXPECT_EQ(sk.def.children[2][0], 4);
    EXPECT_EQ(sk.def.children[2][1], 5);               // joint 5 after the lower-numbered 4
    EXPECT_EQ(sk.def.numChildren[5], 0);

    TestSkeleton flat(MAX_JOINTS, 1);
    for (int j = 1; j < MAX_JOINTS; j++)
        flat.SetParent(j, 0);
    flat.Prime();                                       // 19 children of the root: exactly the limit
    EXPECT_EQ(flat.def.numChildren[0], MAX_CHILDREN);

    TestSkeleton none(0, 1);
    // A skeleton with zero bones is rejected before any child lists are built.
    EXPECT_TRUE(FatalAssertion([&] { none.Prime(); }, "skeleton->NumBones != 0"));
}
