// Decomposition of a skeleton's reference model into unique points and normals, and the joint tree.
//
// Mesh vertices that share a position (within kPointTolerance on every axis) become one decomposed point that
// remembers every (mesh, vertex) it drives, up to MAX_POINT_REFS; vertex normals equal within kNormalTolerance
// per component become one decomposed normal. Skinning then moves each unique point and normal once.
#include "Skeleton/SkeletonFile.h"

#include <cmath>

#include "QD3D/TriMesh.h"
#include "System/Alerts.h"

namespace {

constexpr float kPointTolerance = 0.001f;
constexpr float kNormalTolerance = 0.02f;

bool PointsMatch(const Point3D& a, const Point3D& b)
{
    return std::fabs(a.x - b.x) < kPointTolerance && std::fabs(a.y - b.y) < kPointTolerance
           && std::fabs(a.z - b.z) < kPointTolerance;
}

bool NormalsMatch(const Vector3D& a, const Vector3D& b)
{
    return std::fabs(a.x - b.x) < kNormalTolerance && std::fabs(a.y - b.y) < kNormalTolerance
           && std::fabs(a.z - b.z) < kNormalTolerance;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// TryDecomposeATriMesh

const char* TryDecomposeATriMesh(SkeletonDef* skeleton, TriMeshData* triMeshData)
{
    const int n = skeleton->numDecomposedTriMeshes;
    if (!(n < MAX_DECOMPOSED_TRIMESHES))
        return "n < MAX_DECOMPOSED_TRIMESHES";
    skeleton->decomposedTriMeshPtrs[n] = triMeshData;
    if (!triMeshData)
        return "triMeshData";
    // Skinning writes every vertex normal: a reference mesh without normals cannot be animated.
    if (!(triMeshData->vertexNormals || triMeshData->numPoints == 0))
        return "triMeshData->vertexNormals || triMeshData->numPoints == 0";

    DecomposedPoint* points = skeleton->decomposedPointList;
    Vector3D* normals = skeleton->decomposedNormalsList;

    for (int vertex = 0; vertex < triMeshData->numPoints; vertex++) {
        const Point3D& pt = triMeshData->points[vertex];

        // Find or add the unique point.
        int pointNum;
        for (pointNum = 0; pointNum < skeleton->numDecomposedPoints; pointNum++) {
            if (PointsMatch(points[pointNum].modelPosition, pt))
                break;
        }
        DecomposedPoint* dp;
        int refNum;
        if (pointNum == skeleton->numDecomposedPoints) {
            if (!(pointNum < MAX_DECOMPOSED_POINTS))
                return "pointNum < MAX_DECOMPOSED_POINTS";
            dp = &points[pointNum];
            dp->modelPosition = pt;
            dp->refCount = 1;
            refNum = 0;
            skeleton->numDecomposedPoints++;
        } else {
            dp = &points[pointNum];
            refNum = dp->refCount;
            if (!(refNum < MAX_POINT_REFS))
                return "refNum < MAX_POINT_REFS";
            dp->refCount++;
        }
        dp->refMesh[refNum] = static_cast<uint8_t>(n);
        dp->refVertex[refNum] = static_cast<int16_t>(vertex);

        // Normalise the vertex normal in place, then find or add the unique normal.
        Vector3D& vn = triMeshData->vertexNormals[vertex];
        NormalizeVector3D(vn.x, vn.y, vn.z, &vn);

        int i;
        for (i = 0; i < skeleton->numDecomposedNormals; i++) {
            if (NormalsMatch(normals[i], vn))
                break;
        }
        if (i == skeleton->numDecomposedNormals) {
            if (!(i < MAX_DECOMPOSED_NORMALS))
                return "i < MAX_DECOMPOSED_NORMALS";
            normals[i] = vn;
            skeleton->numDecomposedNormals++;
        }
        dp->refNormal[refNum] = static_cast<int16_t>(i);
    }

    skeleton->numDecomposedTriMeshes += 1;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// DecomposeATriMesh

void DecomposeATriMesh(SkeletonDef* skeleton, TriMeshData* triMeshData)
{
    if (const char* failed = TryDecomposeATriMesh(skeleton, triMeshData))
        ShowFatalAlert("Assertion failed! %s:%d: %s", __func__, __LINE__, failed);
}

// ---------------------------------------------------------------------------------------------------------------
// PrimeBoneData

void PrimeBoneData(SkeletonDef* skeleton)
{
    GAME_ASSERT(skeleton->NumBones != 0);

    for (int i = 0; i < skeleton->NumBones; i++) {
        skeleton->numChildren[i] = 0;
        for (int j = 0; j < skeleton->NumBones; j++) {
            if (skeleton->Bones[j].parent == i) {
                // The bound is on the list being filled, so that the last joint of a full skeleton can
                // still be a child.
                GAME_ASSERT_MESSAGE(skeleton->numChildren[i] < MAX_CHILDREN, "j < MAX_CHILDREN");
                skeleton->children[i][skeleton->numChildren[i]++] = static_cast<uint8_t>(j);
            }
        }
    }
}

