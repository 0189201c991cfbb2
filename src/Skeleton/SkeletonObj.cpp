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

// Creature bodies: a creature's skeleton state and its own copies of its type's meshes. When a creature is
// deleted its body is parked with its type, and the next creature of that type takes it instead of
// allocating; a few are made with each type as it loads, so that creatures coming into range during play
// allocate nothing. Parked bodies are freed with their type.
// Invariants: a parked body's meshes have the shape of its type's reference meshes; every parked pointer is
// owned by the park alone.
constexpr int kMaxParkedBodies = 24;

struct Body {
    SkeletonObj* skeleton;
    TriMeshData* meshes[MAX_DECOMPOSED_TRIMESHES];
};

struct Park {
    int count;
    Body bodies[kMaxParkedBodies];
};

Park gParks[MAX_SKELETON_TYPES];

int TypeOfDefinition(const SkeletonDef* def)
{
    for (int type = 0; type < MAX_SKELETON_TYPES; type++)
        if (def && gSkeletonTypes[type] == def)
            return type;
    return -1;
}

void FreeBody(Body& body, int numMeshes)
{
    for (int i = 0; i < numMeshes; i++) {
        TriMesh_Free(body.meshes[i]);
        body.meshes[i] = nullptr;
    }
    FreeSkeletonBaseData(body.skeleton);
    body.skeleton = nullptr;
}

// Parks the body of a deleted creature: its skeleton and, when they are still its type's untouched-shape
// copies that it owns alone, its meshes (which the object list then no longer frees). False: not parked.
bool ParkBody(ObjNode* node)
{
    const SkeletonDef* def = node->Skeleton->definition;
    const int type = TypeOfDefinition(def);
    if (type < 0 || gParks[type].count >= kMaxParkedBodies || node->NumMeshes != def->numDecomposedTriMeshes)
        return false;
    for (int i = 0; i < node->NumMeshes; i++)
        if (!node->OwnsMesh[i] || node->OwnsMeshTexture[i]
            || !TriMesh_SameShape(node->Meshes[i], def->decomposedTriMeshPtrs[i]))
            return false;

    Body& body = gParks[type].bodies[gParks[type].count++];
    body.skeleton = node->Skeleton;
    for (int i = 0; i < node->NumMeshes; i++) {
        body.meshes[i] = node->Meshes[i];
        node->Meshes[i] = nullptr;
        node->OwnsMesh[i] = 0;
    }
    return true;
}

void DisposeNodeSkeleton(ObjNode* theNode)
{
    if (!ParkBody(theNode))
        FreeSkeletonBaseData(theNode->Skeleton);
    theNode->Skeleton = nullptr;
}

// A body for a new creature of the type, parked or new, its skeleton cleared and its meshes fresh copies.
Body TakeBody(int type)
{
    const SkeletonDef* def = gSkeletonTypes[type];
    Park& park = gParks[type];
    if (park.count == 0) {
        Body body = {};
        body.skeleton = MakeNewSkeletonBaseData(type);
        for (int i = 0; i < def->numDecomposedTriMeshes; i++)
            body.meshes[i] = TriMesh_Clone(def->decomposedTriMeshPtrs[i]);
        return body;
    }
    Body body = park.bodies[--park.count];
    park.bodies[park.count] = Body{};
    *body.skeleton = SkeletonObj{};
    body.skeleton->definition = gSkeletonTypes[type];
    body.skeleton->playRate = 1.0f;
    body.skeleton->meshesInWorldSpace = false;
    for (int i = 0; i < def->numDecomposedTriMeshes; i++)
        TriMesh_CopyInto(body.meshes[i], def->decomposedTriMeshPtrs[i]);
    return body;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Skeleton_ParkBodies / Skeleton_FreeParkedBodies

void Skeleton_ParkBodies(int skeletonType, int count)
{
    GAME_ASSERT(skeletonType >= 0 && skeletonType < MAX_SKELETON_TYPES && gSkeletonTypes[skeletonType]);
    const SkeletonDef* def = gSkeletonTypes[skeletonType];
    Park& park = gParks[skeletonType];
    while (park.count < count && park.count < kMaxParkedBodies) {
        Body& body = park.bodies[park.count];
        body.skeleton = MakeNewSkeletonBaseData(skeletonType);
        for (int i = 0; i < def->numDecomposedTriMeshes; i++)
            body.meshes[i] = TriMesh_Clone(def->decomposedTriMeshPtrs[i]);
        park.count++;
    }
}

int Skeleton_NumParkedBodies(int skeletonType)
{
    return skeletonType >= 0 && skeletonType < MAX_SKELETON_TYPES ? gParks[skeletonType].count : 0;
}

void Skeleton_FreeParkedBodies(int skeletonType)
{
    if (skeletonType < 0 || skeletonType >= MAX_SKELETON_TYPES)
        return;
    Park& park = gParks[skeletonType];
    const int numMeshes = gSkeletonTypes[skeletonType] ? gSkeletonTypes[skeletonType]->numDecomposedTriMeshes : 0;
    while (park.count > 0)
        FreeBody(park.bodies[--park.count], numMeshes);
}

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
    GAME_ASSERT_MESSAGE(type >= 0 && type < MAX_SKELETON_TYPES && gSkeletonTypes[type], "Skeleton data isn't loaded!");
    const Body body = TakeBody(type);
    newNode->Skeleton = body.skeleton;

    GAME_ASSERT(newNode->NumMeshes == 0);
    const SkeletonDef* def = newNode->Skeleton->definition;
    for (int i = 0; i < def->numDecomposedTriMeshes; i++) {
        GAME_ASSERT_MESSAGE(!newNode->Meshes[i], "Node already had a mesh at that index!");
        newNode->Meshes[i] = body.meshes[i];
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
