// Skeleton types: the records that a loaded .skeleton file and its reference model become.
//
// A SkeletonDef is shared by every creature of one type. Its invariants once loaded:
//  - 1 <= NumBones <= MAX_JOINTS; joint 0 is the root (parent -1) of the tree that is skinned; every joint's
//    parent is -1 or a joint of this skeleton (0..NumBones-1), and no joint is its own ancestor;
//  - children[j] lists, in increasing order, the joints whose parent is j (numChildren[j] of them);
//  - numAnims <= MAX_ANIMATIONS, NumAnimEvents[a] <= MAX_EVENTS_PER_ANIM, numKeyFrames[a] <= MAX_KEYFRAMES,
//    so no table is ever read or written past its fixed size;
//  - every bone's pointList / normalList entry indexes a live entry of decomposedPointList / decomposedNormalsList;
//  - every DecomposedPoint reference names a mesh of decomposedTriMeshPtrs and a vertex inside that mesh.
#pragma once

#include <cstdint>

#include "QD3D/QD3DMath.h"

struct TriMeshData;
struct Q3MetaFile;

// ---- Fixed limits ----
constexpr int MAX_SKELETON_TYPES = 24;
constexpr int MAX_JOINTS = 20;
constexpr int MAX_CHILDREN = MAX_JOINTS - 1;
constexpr int MAX_KEYFRAMES = 15;
constexpr int MAX_ANIMATIONS = 32;
constexpr int MAX_EVENTS_PER_ANIM = 30;
#ifndef VERDIL_MAX_DECOMPOSED_TRIMESHES_DEFINED
#define VERDIL_MAX_DECOMPOSED_TRIMESHES_DEFINED
constexpr int MAX_DECOMPOSED_TRIMESHES = 36;
#endif
constexpr int MAX_DECOMPOSED_POINTS = 1000;
constexpr int MAX_DECOMPOSED_NORMALS = 800;
constexpr int MAX_POINT_REFS = 10;

// The version number a .skeleton file's 'Hedr' resource must carry.
constexpr int SKELETON_FILE_VERSION = 272;

// ---- Skeleton types (index = type number; the file base names are in gSkeletonTypeNames) ----
enum SkeletonType : int {
    SKELETON_TYPE_BOXERFLY = 0,
    SKELETON_TYPE_DOODLEBUG,
    SKELETON_TYPE_SLUG,
    SKELETON_TYPE_ANT,
    SKELETON_TYPE_WINGEDFIREANT,
    SKELETON_TYPE_WATERBUG,
    SKELETON_TYPE_DRAGONFLY,
    SKELETON_TYPE_PONDFISH,
    SKELETON_TYPE_MOSQUITO,
    SKELETON_TYPE_FOOT,
    SKELETON_TYPE_SPIDER,
    SKELETON_TYPE_CATERPILLAR,
    SKELETON_TYPE_FIREFLY,
    SKELETON_TYPE_BAT,
    SKELETON_TYPE_LADYBUG,
    SKELETON_TYPE_ROOTSWING,
    SKELETON_TYPE_ANTKING,
    SKELETON_TYPE_LARVA,
    SKELETON_TYPE_FLYINGBEE,
    SKELETON_TYPE_WORKERBEE,
    SKELETON_TYPE_QUEENBEE,
    SKELETON_TYPE_ROACH,
    SKELETON_TYPE_BUDDY,
    SKELETON_TYPE_SKIPPY,
};

extern const char* const gSkeletonTypeNames[MAX_SKELETON_TYPES];

// ---- Records ----

// Easing of the stretch from one keyframe to the next (read from the earlier keyframe).
enum : int32_t {
    kKeyframeEasing_Linear = 0,
    kKeyframeEasing_InOut = 1,
    kKeyframeEasing_In = 2,   // first half of the in-and-out curve: slow start
    kKeyframeEasing_Out = 3,  // second half: slow end
};

struct JointKeyframe {             // 44 bytes, as in the file
    int32_t time;                  // animation ticks (30 per second)
    int32_t easing;
    Point3D position;
    Vector3D rotation;             // radians about x, y, z
    Vector3D scale;
};
static_assert(sizeof(JointKeyframe) == 44, "JointKeyframe must match its 44-byte file record");

struct AnimEvent {
    int16_t time;
    uint8_t type;
    uint8_t value;
};
static_assert(sizeof(AnimEvent) == 4, "AnimEvent must match its 4-byte file record");

struct JointKeyframeTable {
    int8_t numKeyFrames[MAX_ANIMATIONS];   // per animation
    JointKeyframe** keyFrames;             // [numAnims][MAX_KEYFRAMES]
};

struct Bone {
    int32_t parent;                        // -1 for the root
    Point3D restPosition;
    uint16_t pointCount;
    uint16_t normalCount;
    int16_t* pointList;                    // indices into decomposedPointList
    int16_t* normalList;                   // indices into decomposedNormalsList
};

struct DecomposedPoint {
    Point3D modelPosition;
    Point3D jointOffset;
    uint8_t refCount;
    uint8_t refMesh[MAX_POINT_REFS];
    int16_t refVertex[MAX_POINT_REFS];
    int16_t refNormal[MAX_POINT_REFS];
};

struct SkeletonDef {
    uint8_t NumBones;
    JointKeyframeTable JointKeyframes[MAX_JOINTS];
    uint8_t numChildren[MAX_JOINTS];
    uint8_t children[MAX_JOINTS][MAX_CHILDREN];
    uint8_t numAnims;
    uint8_t* NumAnimEvents;                // [numAnims]
    AnimEvent** AnimEventTable;            // [numAnims][MAX_EVENTS_PER_ANIM]
    Bone* Bones;                           // [NumBones]
    int32_t numDecomposedTriMeshes;
    TriMeshData** decomposedTriMeshPtrs;   // [MAX_DECOMPOSED_TRIMESHES], owned by associated3DMF
    int32_t numDecomposedPoints;
    DecomposedPoint* decomposedPointList;  // [MAX_DECOMPOSED_POINTS]
    int16_t numDecomposedNormals;
    Vector3D* decomposedNormalsList;       // [MAX_DECOMPOSED_NORMALS]
    Q3MetaFile* associated3DMF;
    int32_t numTextures;
    uint32_t* textureNames;                // [numTextures] OpenGL names
};
