// Skeleton animation: per-creature playback state, events, keyframe interpolation, joint matrices, skinning.
//
// Invariants of a SkeletonObj:
//  - definition points at a loaded SkeletonDef that outlives the object;
//  - animNum < definition->numAnims; nextEvent <= the current animation's event count;
//  - jointTransforms[j] is joint j's matrix relative to its parent (or in world space when meshesInWorldSpace).
#pragma once

#include <cstdint>

#include "Skeleton/SkeletonDef.h"

struct ObjNode;
struct NewObjectParams;
struct TriMeshData;

// Event types of AnimEvent.type.
enum : uint8_t {
    kAnimEventStop = 0,
    kAnimEventLoop = 1,
    kAnimEventZigZag = 2,
    kAnimEventSetLoopBack = 4,
    kAnimEventSound = 5,
    kAnimEventSetFlag = 6,
    kAnimEventClearFlag = 7,
};

constexpr int ACCELERATION_CURVE_SIZE = 2000;
constexpr float ANIMATION_TICKS_PER_SECOND = 30.0f;

struct SkeletonObj {
    bool meshesInWorldSpace;
    uint8_t animNum;
    bool blending;
    float blendRate;
    float blendAmount;
    JointKeyframe jointPose[MAX_JOINTS];
    JointKeyframe blendFrom[MAX_JOINTS];
    JointKeyframe blendTo[MAX_JOINTS];
    float animClock;
    float markTime;
    float animLength;
    float playRate;
    uint8_t nextEvent;
    bool playDirection;        // true while playing backwards
    uint8_t loopMode;          // 2 once a zigzag event has run
    bool stopped;
    Matrix4x4 jointTransforms[MAX_JOINTS];
    SkeletonDef* definition;
};

extern float gAccelerationCurve[ACCELERATION_CURVE_SIZE];

// Set while animation sound events must stay silent (the main menu and the model viewer set it).
extern bool gMuteSkeletonSounds;

// ---- Acceleration curve ----
void BuildAccelerationCurve();
float AccelerationPercent(float percent);

// ---- Playback ----
void SetSkeletonAnim(SkeletonObj* skeleton, int animNum);
void BlendToSkeletonAnim(SkeletonObj* skeleton, int animNum, float speed);

// Advances one frame of frameStep seconds: the clock or the blend, the events (which set and clear eventFlags,
// MAX_FLAGS_IN_OBJNODE of them, and play sounds at objectPosition), then the joint poses and matrices.
// Loop and zigzag events jump the clock at most twice per frame; a loop event at tick 0 without a loop-back
// mark cannot move the clock and stops the animation instead.
void Skeleton_Animate(SkeletonObj* skeleton, float frameStep, uint8_t* eventFlags, const Point3D& objectPosition);

// Recomputes every joint's pose and matrix from the clock (or the blend); nothing when meshesInWorldSpace.
void Skeleton_UpdateJoints(SkeletonObj* skeleton);

// Builds a joint matrix from a pose: rotate about x, y, z, then scale, then translate.
void Skeleton_MakeJointMatrix(const JointKeyframe& pose, Matrix4x4* out);

// The object-level entry points.
void UpdateSkeletonAnimation(ObjNode* theNode);

// ---- Skinning ----
// Writes the skinned points and normals of every bone into meshes (copies of the reference meshes, in order)
// and sets each mesh's bounds to the box of all skinned points. base is the object's transform (ignored when
// meshesInWorldSpace).
void Skeleton_SkinMeshes(const SkeletonObj* skeleton, const Matrix4x4& base, TriMeshData* const* meshes,
                         int numMeshes);
void UpdateSkinnedGeometry(ObjNode* theNode);

// ---- Joint queries ----
// Joint matrix times each ancestor's matrix up to the root, times objectTransform.
void Skeleton_JointFullMatrix(const SkeletonObj* skeleton, int jointNum, const Matrix4x4& objectTransform,
                              Matrix4x4* outMatrix);
void FindJointFullMatrix(ObjNode* theNode, int jointNum, Matrix4x4* outMatrix);
void GetJointWorldPosition(ObjNode* theNode, int jointNum, Point3D* outPoint);
void GetPointOnJoint(ObjNode* theNode, int jointNum, const Point3D* inPoint, Point3D* outPoint);

// ---- Objects ----
ObjNode* MakeNewSkeletonObject(NewObjectParams* newObjDef);
SkeletonObj* MakeNewSkeletonBaseData(int skeletonType);
void FreeSkeletonBaseData(SkeletonObj* skeleton);
// Creature bodies of a type made ahead (up to `count` parked), so that its creatures allocate nothing as they
// come and go during play; freed with the type (Skeleton_FreeParkedBodies, called by FreeSkeletonType).
void Skeleton_ParkBodies(int skeletonType, int count);
int Skeleton_NumParkedBodies(int skeletonType);
void Skeleton_FreeParkedBodies(int skeletonType);
// Lets the object list animate, skin and free skeleton objects (done by InitSkeletons).
void Skeleton_InstallObjectHooks();
