// Skinning: moves the decomposed points and normals of every bone into a creature's own mesh copies.
//
// Each unique point and normal is transformed once per frame, however many mesh vertices share it; the results
// are written to every vertex that references them. The joint tree is walked depth first from the root, each
// joint's matrix chained onto its parent's. Scratch state (the rotated normals, the running matrix and box) is
// shared: skinning runs on the main thread only and never allocates.
#include "Skeleton/SkeletonAnim.h"

#include "QD3D/TriMesh.h"
#include "Skeleton/SkeletonAssert.h"

namespace {

Vector3D gTransformedNormals[MAX_DECOMPOSED_NORMALS];

struct SkinPass {
    const SkeletonObj* skeleton;
    const SkeletonDef* def;
    Point3D* meshPoints[MAX_DECOMPOSED_TRIMESHES];      // each mesh's arrays, looked up once per pass
    Vector3D* meshNormals[MAX_DECOMPOSED_TRIMESHES];
    Point3D boxMin;
    Point3D boxMax;
};

inline void Mul3x4(const Matrix4x4& m, float x, float y, float z, float* out)
{
    out[0] = x * m.value[0][0] + y * m.value[1][0] + z * m.value[2][0] + m.value[3][0];
    out[1] = x * m.value[0][1] + y * m.value[1][1] + z * m.value[2][1] + m.value[3][1];
    out[2] = x * m.value[0][2] + y * m.value[1][2] + z * m.value[2][2] + m.value[3][2];
}

inline void MatMul(const Matrix4x4& a, const Matrix4x4& b, Matrix4x4* r)
{
    for (int i = 0; i < 4; i++) {
        const float a0 = a.value[i][0], a1 = a.value[i][1], a2 = a.value[i][2], a3 = a.value[i][3];
        for (int j = 0; j < 4; j++)
            r->value[i][j] = a0 * b.value[0][j] + a1 * b.value[1][j] + a2 * b.value[2][j] + a3 * b.value[3][j];
    }
}

void TransformJoint(SkinPass& pass, int joint, const Matrix4x4& parentMatrix)
{
    const SkeletonObj* skeleton = pass.skeleton;
    const SkeletonDef* def = pass.def;
    const Bone& bone = def->Bones[joint];

    Matrix4x4 m;
    if (skeleton->meshesInWorldSpace)
        m = skeleton->jointTransforms[joint];
    else
        MatMul(skeleton->jointTransforms[joint], parentMatrix, &m);

    // Normals: rotated (and scaled) by the 3x3 part, not renormalised.
    const Vector3D* normals = def->decomposedNormalsList;
    for (int i = 0; i < bone.normalCount; i++) {
        const int n = bone.normalList[i];
        const Vector3D& v = normals[n];
        gTransformedNormals[n].x = v.x * m.value[0][0] + v.y * m.value[1][0] + v.z * m.value[2][0];
        gTransformedNormals[n].y = v.x * m.value[0][1] + v.y * m.value[1][1] + v.z * m.value[2][1];
        gTransformedNormals[n].z = v.x * m.value[0][2] + v.y * m.value[1][2] + v.z * m.value[2][2];
    }

    const DecomposedPoint* points = def->decomposedPointList;
    Vector3D* const* meshNormals = pass.meshNormals;
    for (int i = 0; i < bone.pointCount; i++) {
        const DecomposedPoint& dp = points[bone.pointList[i]];
        for (int r = 0; r < dp.refCount; r++)
            meshNormals[dp.refMesh[r]][dp.refVertex[r]] = gTransformedNormals[dp.refNormal[r]];
    }

    Point3D* const* meshPoints = pass.meshPoints;

    for (int i = 0; i < bone.pointCount; i++) {
        const DecomposedPoint& dp = points[bone.pointList[i]];
        float p[3];
        Mul3x4(m, dp.jointOffset.x, dp.jointOffset.y, dp.jointOffset.z, p);
        const Point3D pt{p[0], p[1], p[2]};
        for (int r = 0; r < dp.refCount; r++)
            meshPoints[dp.refMesh[r]][dp.refVertex[r]] = pt;

        if (pt.x < pass.boxMin.x) pass.boxMin.x = pt.x;
        if (pt.y < pass.boxMin.y) pass.boxMin.y = pt.y;
        if (pt.z < pass.boxMin.z) pass.boxMin.z = pt.z;
        if (pt.x > pass.boxMax.x) pass.boxMax.x = pt.x;
        if (pt.y > pass.boxMax.y) pass.boxMax.y = pt.y;
        if (pt.z > pass.boxMax.z) pass.boxMax.z = pt.z;
    }

    for (int c = 0; c < def->numChildren[joint]; c++)
        TransformJoint(pass, def->children[joint][c], m);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Skeleton_SkinMeshes

void Skeleton_SkinMeshes(const SkeletonObj* skeleton, const Matrix4x4& base, TriMeshData* const* meshes,
                         int numMeshes)
{
    const SkeletonDef* skeletonDef = skeleton->definition;
    GAME_ASSERT(skeletonDef);
    GAME_ASSERT_MESSAGE(skeletonDef->Bones[0].parent == -1, "joint 0 isnt base - fix code Tovek!");
    GAME_ASSERT_MESSAGE(numMeshes == skeletonDef->numDecomposedTriMeshes,
                    "theNode->NumMeshes == skeletonDef->numDecomposedTriMeshes");

    SkinPass pass;
    pass.skeleton = skeleton;
    pass.def = skeletonDef;
    for (int i = 0; i < numMeshes; i++) {
        pass.meshPoints[i] = meshes[i]->points;
        pass.meshNormals[i] = meshes[i]->vertexNormals;
    }
    pass.boxMin = Point3D{10000000.0f, 10000000.0f, 10000000.0f};
    pass.boxMax = Point3D{-10000000.0f, -10000000.0f, -10000000.0f};

    static const Matrix4x4 kIdentity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    TransformJoint(pass, 0, skeleton->meshesInWorldSpace ? kIdentity : base);

    for (int i = 0; i < numMeshes; i++) {
        meshes[i]->bounds.min = pass.boxMin;
        meshes[i]->bounds.max = pass.boxMax;
        meshes[i]->bounds.isEmpty = 0;
    }
}
