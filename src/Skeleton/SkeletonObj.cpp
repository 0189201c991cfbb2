// Skeleton objects: creatures made from a loaded skeleton type, with their own copies of the reference meshes.
#include <cstring>

#include "Objects/ObjectNodes.h"
#include "QD3D/TriMesh.h"
#include "QD3D/View.h"
#include "Skeleton/SkeletonAnim.h"
#include "Skeleton/SkeletonFile.h"
#include "System/Alerts.h"
#include "System/FrameTimes.h"
#include "Toolbox/Memory.h"

using Mirel::DisposePtr;
using Mirel::NewPtrClear;
using Mirel::Ptr;

namespace {


void DisposeNodeSkeleton(ObjNode* theNode)
{
    FreeSkeletonBaseData(theNode->Skeleton);
    theNode->Skeleton = nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Skeleton_InstallObjectHooks: the object list animates, skins and frees skeleton objects through these.

void Skeleton_InstallObjectHooks()
{
    gObjectSystemHooks.animateSkeleton = UpdateSkeletonAnimation;
    gObjectSystemHooks.updateSkinnedGeometry = UpdateSkinnedGeometry;
    gObjectSystemHooks.disposeSkeleton = DisposeNodeSkeleton;
}

// ---------------------------------------------------------------------------------------------------------------
// MakeNewSkeletonObject

ObjNode* MakeNewSkeletonObject(NewObjectParams* newObjDef)
{
    const int type = newObjDef->ModelType;
    newObjDef->Category = SKELETON_GENRE;

    ObjNode* newNode = MakeNewObject(newObjDef);
    if (!newNode)
        return nullptr;

    newNode->StatusBits |= STATUS_BIT_ANIMATED;
    newNode->Skeleton = MakeNewSkeletonBaseData(type);

    GAME_ASSERT(newNode->NumMeshes == 0);
    const SkeletonDef* def = newNode->Skeleton->definition;
    for (int i = 0; i < def->numDecomposedTriMeshes; i++) {
        GAME_ASSERT_MESSAGE(!newNode->Meshes[i], "Node already had a mesh at that index!");
        newNode->Meshes[i] = TriMesh_Clone(def->decomposedTriMeshPtrs[i]);
        newNode->OwnsMesh[i] = true;
    }
    newNode->NumMeshes = def->numDecomposedTriMeshes;

    RebuildObjectTransform(newNode);

    SetSkeletonAnim(newNode->Skeleton, newObjDef->StartAnim);
    UpdateSkeletonAnimation(newNode);
    UpdateSkinnedGeometry(newNode);

    const BoundingSphere& sphere = gSkeletonBoundingSpheres[type];
    const float scale = newObjDef->Scale;
    newNode->CullSphere[0] = sphere.origin.x * scale;
    newNode->CullSphere[1] = sphere.origin.y * scale;
    newNode->CullSphere[2] = sphere.origin.z * scale;
    newNode->CullSphere[3] = sphere.radius * scale;

    return newNode;
}

// ---------------------------------------------------------------------------------------------------------------
// MakeNewSkeletonBaseData

SkeletonObj* MakeNewSkeletonBaseData(int skeletonType)
{
    SkeletonDef* skeletonDefPtr =
        (skeletonType >= 0 && skeletonType < MAX_SKELETON_TYPES) ? gSkeletonTypes[skeletonType] : nullptr;
    GAME_ASSERT_MESSAGE(skeletonDefPtr, "Skeleton data isn't loaded!");

    SkeletonObj* skeletonData = reinterpret_cast<SkeletonObj*>(NewPtrClear(sizeof(SkeletonObj)));
    GAME_ASSERT(skeletonData);

    skeletonData->definition = skeletonDefPtr;
    skeletonData->playRate = 1.0f;
    skeletonData->meshesInWorldSpace = false;
    return skeletonData;
}

// ---------------------------------------------------------------------------------------------------------------
// FreeSkeletonBaseData

void FreeSkeletonBaseData(SkeletonObj* skeleton)
{
    DisposePtr(reinterpret_cast<Ptr>(skeleton));
}

// ---------------------------------------------------------------------------------------------------------------
// UpdateSkeletonAnimation

void UpdateSkeletonAnimation(ObjNode* theNode)
{
    if (!theNode->Skeleton)
        return;
    Skeleton_Animate(theNode->Skeleton, gFrameStep, theNode->EventFlags, theNode->Position);
}

// ---------------------------------------------------------------------------------------------------------------
// UpdateSkinnedGeometry

void UpdateSkinnedGeometry(ObjNode* theNode)
{
    if (theNode->CollisionType == OBJNODE_DELETED_MARKER)       // deleted this frame; its memory is still readable
        return;

    SkeletonObj* skeleton = theNode->Skeleton;
    GAME_ASSERT_MESSAGE(skeleton, "theNode->Skeleton");
    GAME_ASSERT_MESSAGE(skeleton->definition, "skeletonDef");
    const FrameTimesSkinningScope timed;
    Skeleton_SkinMeshes(skeleton, theNode->Transform, theNode->Meshes, theNode->NumMeshes);
}

// ---------------------------------------------------------------------------------------------------------------
// FindJointFullMatrix

void FindJointFullMatrix(ObjNode* theNode, int jointNum, Matrix4x4* outMatrix)
{
    GAME_ASSERT_MESSAGE(theNode->Skeleton, "Node has no skeleton");
    Skeleton_JointFullMatrix(theNode->Skeleton, jointNum, theNode->Transform, outMatrix);
}

// ---------------------------------------------------------------------------------------------------------------
// GetJointWorldPosition

void GetJointWorldPosition(ObjNode* theNode, int jointNum, Point3D* outPoint)
{
    const Point3D origin{0.0f, 0.0f, 0.0f};
    GetPointOnJoint(theNode, jointNum, &origin, outPoint);
}

// ---------------------------------------------------------------------------------------------------------------
// GetPointOnJoint

void GetPointOnJoint(ObjNode* theNode, int jointNum, const Point3D* inPoint, Point3D* outPoint)
{
    Matrix4x4 m;
    FindJointFullMatrix(theNode, jointNum, &m);
    Q3Point3D_To3DTransformArray(inPoint, &m, outPoint, 1);
}
