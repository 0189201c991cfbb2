// Skeleton files: the .skeleton resource fork (joints, bindings, animations) and its reference model.
//
// Loading reads the reference model first and decomposes its meshes into unique points and normals; the
// skeleton file's bone bindings index those lists, so the two files must belong together. Every count read from
// the file is checked against the fixed table it fills before anything is written, and every index the file
// supplies is checked against the list it points into: a damaged file ends in a fatal alert, never in a write
// outside a table.
#include "Skeleton/SkeletonFile.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "QD3D/ModelGroups.h"
#include "QD3D/Renderer.h"
#include "QD3D/ThreeDMF.h"
#include "QD3D/TriMesh.h"
#include "Skeleton/SkeletonAnim.h"
#include "Skeleton/SkeletonAssert.h"
#include "System/Alerts.h"
#include "System/StartUp.h"
#include "Toolbox/HostFiles.h"
#include "Toolbox/Memory.h"
#include "Toolbox/ResourceFork.h"
#include "Toolbox/StructPack.h"

using namespace Mirel;

// One loaded definition per type number. An entry stays null until LoadASkeleton loads it;
// InitSkeletons nulls every entry, and FreeSkeletonType sets an entry back to null after disposing
// of it.
SkeletonDef* gSkeletonTypes[MAX_SKELETON_TYPES];
// Bounding sphere of each type's reference meshes. LoadASkeleton recomputes it on every call, and
// MakeNewSkeletonObject scales it by the creature's Scale to get the creature's cull sphere.
BoundingSphere gSkeletonBoundingSpheres[MAX_SKELETON_TYPES];

// Indexed by SkeletonType, so the order must match the enum. LoadSkeleton builds both file paths
// from an entry, e.g. "Ant" gives ":Skeletons:Ant.skeleton" and ":Skeletons:Ant.3dmf".
const char* const gSkeletonTypeNames[MAX_SKELETON_TYPES] = {
    "BoxerFly", "DoodleBug", "Slug",   "Ant",      "WingedFireAnt", "WaterBug", "DragonFly", "PondFish",
    "Mosquito", "Foot",      "Spider", "Caterpillar", "FireFly",    "Bat",      "LadyBug",   "RootSwing",
    "AntKing",  "Larva",     "FlyingBee", "WorkerBee", "QueenBee",   "Roach",    "Buddy",     "Skippy",
};

namespace {

// Indices into decomposedTriMeshPtrs, in the order the reference model lists its meshes.
// LoadASkeleton skips any index that is not below numDecomposedTriMeshes, so a model with fewer
// meshes is never indexed past its count.
constexpr int kAntKingUnlitMeshes[] = {3, 8, 9}; // the glowing parts of the ant king are drawn without lighting
// Creature bodies made as a type loads: as many of its creatures as a level has in range at once, so that
// creatures coming into range during play take a made body instead of allocating one.
constexpr int kBodiesMadeAhead = 8;

// Resource types of a skeleton file. Per-joint and per-animation resources use ID 1000 plus the
// index, and keyframes use 1000 + 100 * animation + joint, e.g. animation 2, joint 5 is 'KeyF'
// 1205.
constexpr ResType kRes_Hedr = FourCC("Hedr");
constexpr ResType kRes_Bone = FourCC("Bone");
constexpr ResType kRes_BonP = FourCC("BonP");
constexpr ResType kRes_BonN = FourCC("BonN");
constexpr ResType kRes_RelP = FourCC("RelP");
constexpr ResType kRes_AnHd = FourCC("AnHd");
constexpr ResType kRes_Evnt = FourCC("Evnt");
constexpr ResType kRes_NumK = FourCC("NumK");
constexpr ResType kRes_KeyF = FourCC("KeyF");

// File records, as read (before and after the in-place swap).
struct File_Hedr {
    // Must equal SKELETON_FILE_VERSION after the swap, or loading stops with a fatal alert.
    int16_t version;
    // Read as signed 16-bit and range-checked before being narrowed to uint8_t, so a negative
    // count is caught instead of wrapping.
    int16_t numAnims;
    int16_t numJoints;
    int16_t unused;
};
// The ">4h" swap format covers exactly these four 16-bit fields.
static_assert(sizeof(File_Hedr) == 8);

// Only the parent, rest position and the two counts are kept; the name and reserved words are read
// and discarded.
struct File_Bone {
    int32_t parent;
    char name[32];
    float restPosition[3];
    uint16_t pointCount;
    uint16_t normalCount;
    uint32_t reserved[8];
};
// Matches the swap format ">i32c3f2H8I": 4 + 32 + 12 + 2 + 2 + 32 = 84 bytes, with no padding.
static_assert(sizeof(File_Bone) == 84);

struct File_AnHd {
    uint8_t nameLength;
    char name[32];
    // Keeps numAnimEvents on a 2-byte boundary, so the record is 1 + 32 + 1 + 2 = 36 bytes, as
    // ">B32cxh" describes.
    uint8_t pad;
    int16_t numAnimEvents;
};
static_assert(sizeof(File_AnHd) == 36);

// Fetches a resource of the current resource file; a missing one is fatal.
Handle GetSkeletonResource(ResType type, int id)
{
    // The ID is narrowed to 16 bits. The largest ID the loader asks for is the last keyframe
    // resource, 1000 + 100 * 31 + 19 = 4119, so it fits.
    Handle hand = GetResource(type, static_cast<int16_t>(id));
    // The alert names ReadDataFromSkeletonFile because every caller is part of that read.
    SKEL_ASSERT_IN("ReadDataFromSkeletonFile", hand);
    return hand;
}

// The one resource the loader holds at a time; released when replaced, when done, or when a fatal alert
// unwinds the load.
class SkeletonResource
{
public:
    SkeletonResource() = default;
    ~SkeletonResource() { Release(); }
    SkeletonResource(const SkeletonResource&) = delete;
    SkeletonResource& operator=(const SkeletonResource&) = delete;

    void Load(ResType type, int id)
    {
        // Releasing the previous handle first keeps the one-resource-at-a-time rule, even when a
        // caller reloads without an explicit Release.
        Release();
        mHand = GetSkeletonResource(type, id);
    }
    void Release()
    {
        if (mHand) {
            ReleaseResource(mHand);
            mHand = nullptr;
        }
    }
    // Lets the holder be passed wherever a Handle is expected; *hand then yields the resource's
    // bytes.
    operator Handle() const { return mHand; }

private:
    Handle mHand = nullptr;
};

// Checks that a resource holds exactly count records of recordSize bytes, then swaps them in place.
void SwapResourceRecords(Handle hand, const char* format, int recordSize, int count)
{
    // The size must be exact. A resource holding more or fewer records than the count it was given
    // is fatal before any byte is swapped or copied, e.g. 3 events need exactly 12 bytes.
    if (GetHandleSize(hand) != static_cast<Size>(recordSize) * count)
        ShowFatalAlert("byteswap handle: size mismatch (%d)", count);
    // A zero count only needs the empty-size check; there is nothing to swap.
    if (count > 0)
        SwapStructArray(format, recordSize, count, *hand);
}

void SwapResourceInt16s(Handle hand, int count)
{
    // The same exact-size rule for a bare array of 16-bit indices: count entries need 2 * count
    // bytes.
    if (GetHandleSize(hand) != static_cast<Size>(2) * count)
        ShowFatalAlert("byteswap handle: size mismatch (%d)", count);
    if (count > 0)
        SwapIntArray(2, count, *hand);
}

// ---- AllocSkeletonDefinitionMemory ----
void AllocSkeletonDefinitionMemory(SkeletonDef* skeleton)
{
    // ReadDataFromSkeletonFile has already range-checked both counts before calling here.
    const int numAnims = skeleton->numAnims;
    const int numJoints = skeleton->NumBones;

    // Always at least one byte, so a skeleton with no animations still gets a pointer. Clearing it
    // makes every event count start at zero.
    skeleton->NumAnimEvents = reinterpret_cast<uint8_t*>(NewPtrClear(numAnims > 0 ? numAnims : 1));
    GAME_ASSERT(skeleton->NumAnimEvents);

    // One row of MAX_EVENTS_PER_ANIM events per animation, so any event count that passes its
    // check fits its row.
    skeleton->AnimEventTable =
        reinterpret_cast<AnimEvent**>(Alloc2DArray(sizeof(AnimEvent), numAnims, MAX_EVENTS_PER_ANIM));

    skeleton->Bones = reinterpret_cast<Bone*>(NewPtrClear(sizeof(Bone) * (numJoints > 0 ? numJoints : 1)));
    GAME_ASSERT(skeleton->Bones);

    // Sized to the fixed limits, not to the model, because the model has not been decomposed yet;
    // DecomposeATriMesh fills these later.
    skeleton->decomposedTriMeshPtrs =
        reinterpret_cast<TriMeshData**>(NewPtrClear(sizeof(TriMeshData*) * MAX_DECOMPOSED_TRIMESHES));
    GAME_ASSERT(skeleton->decomposedTriMeshPtrs);

    skeleton->decomposedPointList =
        reinterpret_cast<DecomposedPoint*>(NewPtrClear(sizeof(DecomposedPoint) * MAX_DECOMPOSED_POINTS));
    GAME_ASSERT(skeleton->decomposedPointList);

    skeleton->decomposedNormalsList =
        reinterpret_cast<Vector3D*>(NewPtrClear(sizeof(Vector3D) * MAX_DECOMPOSED_NORMALS));
    GAME_ASSERT(skeleton->decomposedNormalsList);
}

// ---- LoadBonesReferenceModel ----
void LoadBonesReferenceModel(const FSSpec* inSpec, SkeletonDef* skeleton)
{
    // The model is loaded before any bone, because the bone bindings are checked against the
    // decomposed point and normal counts it produces.
    skeleton->associated3DMF = Load3DMFFile(inSpec);
    GAME_ASSERT(skeleton->associated3DMF);

    // Textures are loaded once per record: a fresh, cleared SkeletonDef is expected here.
    GAME_ASSERT(skeleton->numTextures == 0);
    GAME_ASSERT(!skeleton->textureNames);

    Q3MetaFile* metaFile = skeleton->associated3DMF;
    skeleton->numTextures = metaFile->numTextures;
    // Always at least one entry, so a model without textures still gets a pointer.
    skeleton->textureNames = reinterpret_cast<uint32_t*>(
        NewPtrClear(sizeof(uint32_t) * (metaFile->numTextures > 0 ? metaFile->numTextures : 1)));

    // The swinging root's texture tiles along its length; every creature skin is clamped at its edges.
    const bool clampAll = strcasecmp(inSpec->name, "RootSwing.3dmf") != 0;
    Render_Load3DMFTextures(metaFile, skeleton->textureNames, clampAll);

    // The counts restart at zero so each DecomposeATriMesh call appends. Mesh i of the model
    // becomes decomposed mesh i, which is the numbering kAntKingUnlitMeshes relies on.
    skeleton->numDecomposedTriMeshes = 0;
    skeleton->numDecomposedPoints = 0;
    skeleton->numDecomposedNormals = 0;
    for (int i = 0; i < metaFile->numMeshes; i++)
        DecomposeATriMesh(skeleton, metaFile->meshes[i]);
}

// Every parent is -1 or a joint of this skeleton, and walking up from any joint reaches -1.
void CheckBoneHierarchy(const SkeletonDef* skeleton)
{
    const int numJoints = skeleton->NumBones;
    for (int j = 0; j < numJoints; j++) {
        const int parent = skeleton->Bones[j].parent;
        // Every parent is range-checked first, so that the second pass can index Bones[p] without
        // going out of range.
        SKEL_ASSERT_IN("ReadDataFromSkeletonFile", parent >= -1 && parent < numJoints);
    }
    for (int j = 0; j < numJoints; j++) {
        // A loop-free chain has at most numJoints - 1 ancestors. Counting past numJoints steps
        // therefore proves a loop, e.g. joint 0 with parent 1 and joint 1 with parent 0.
        int steps = 0;
        for (int p = skeleton->Bones[j].parent; p >= 0; p = skeleton->Bones[p].parent) {
            if (++steps > numJoints)
                ShowFatalAlert("Assertion failed! %s:%d: %s", "ReadDataFromSkeletonFile", __LINE__,
                               "joint hierarchy has a loop");
        }
    }
}

// ---- ReadDataFromSkeletonFile ----
void ReadDataFromSkeletonFile(SkeletonDef* skeleton, const FSSpec* modelSpec)
{
    // Header
    SkeletonResource hand;
    hand.Load(kRes_Hedr, 1000);
    SwapResourceRecords(hand, ">4h", sizeof(File_Hedr), 1);
    File_Hedr header;
    // The header is copied out of the resource before the handle is released.
    std::memcpy(&header, *hand, sizeof(header));
    hand.Release();

    GAME_ASSERT_MESSAGE(header.version == SKELETON_FILE_VERSION, "Skeleton file has wrong version #");

    const int numAnims = header.numAnims;
    const int numJoints = header.numJoints;
    GAME_ASSERT(numJoints <= MAX_JOINTS);
    GAME_ASSERT(numJoints >= 0);
    // The keyframe-count table of a joint has room for MAX_ANIMATIONS animations.
    GAME_ASSERT(numAnims <= MAX_ANIMATIONS);
    GAME_ASSERT(numAnims >= 0);
    // The narrowing is exact because both counts were checked to lie within 0..32 and 0..20.
    skeleton->numAnims = static_cast<uint8_t>(numAnims);
    skeleton->NumBones = static_cast<uint8_t>(numJoints);

    // The allocations need numAnims and NumBones, so they are set first.
    AllocSkeletonDefinitionMemory(skeleton);

    // Must follow the allocation, which provides the lists the decomposition fills, and precede
    // the bone loop, which checks indices against the decomposed counts.
    LoadBonesReferenceModel(modelSpec, skeleton);

    // Bones and their bindings
    for (int i = 0; i < numJoints; i++) {
        Bone& bone = skeleton->Bones[i];

        hand.Load(kRes_Bone, 1000 + i);
        SwapResourceRecords(hand, ">i32c3f2H8I", sizeof(File_Bone), 1);
        File_Bone fileBone;
        std::memcpy(&fileBone, *hand, sizeof(fileBone));
        hand.Release();

        bone.parent = fileBone.parent;
        bone.restPosition = Point3D{fileBone.restPosition[0], fileBone.restPosition[1], fileBone.restPosition[2]};
        bone.pointCount = fileBone.pointCount;
        bone.normalCount = fileBone.normalCount;

        // Sized from the bone's own counts; the BonP and BonN resources must then hold exactly
        // that many indices, or SwapResourceInt16s stops the load.
        bone.pointList = reinterpret_cast<int16_t*>(NewPtrClear(sizeof(int16_t) * bone.pointCount));
        GAME_ASSERT_MESSAGE(bone.pointList, "skeleton->Bones[i].pointList");
        bone.normalList = reinterpret_cast<int16_t*>(NewPtrClear(sizeof(int16_t) * bone.normalCount));
        GAME_ASSERT_MESSAGE(bone.normalList, "skeleton->Bones[i].normalList");

        hand.Load(kRes_BonP, 1000 + i);
        SwapResourceInt16s(hand, bone.pointCount);
        std::memcpy(bone.pointList, *hand, sizeof(int16_t) * bone.pointCount);
        hand.Release();

        hand.Load(kRes_BonN, 1000 + i);
        SwapResourceInt16s(hand, bone.normalCount);
        std::memcpy(bone.normalList, *hand, sizeof(int16_t) * bone.normalCount);
        hand.Release();

        // Skinning writes through these indices: they must name points and normals of the reference model.
        for (int p = 0; p < bone.pointCount; p++)
            GAME_ASSERT_MESSAGE(bone.pointList[p] >= 0 && bone.pointList[p] < skeleton->numDecomposedPoints,
                            "bone point index out of range");
        for (int n = 0; n < bone.normalCount; n++)
            GAME_ASSERT_MESSAGE(bone.normalList[n] >= 0 && bone.normalList[n] < skeleton->numDecomposedNormals,
                            "bone normal index out of range");
    }
    // Runs after every bone is read, because a parent may name a joint that comes later in the
    // file.
    CheckBoneHierarchy(skeleton);

    // Joint-relative positions of the decomposed points
    hand.Load(kRes_RelP, 1000);
    // RelP holds one 12-byte offset per decomposed point. A mismatch means the reference model no
    // longer matches the skeleton file that was made from it.
    if (GetHandleSize(hand) / 12 != skeleton->numDecomposedPoints)
        ShowFatalAlert("# of points in Reference Model has changed!");
    SwapStructArray(">3f", 12, skeleton->numDecomposedPoints, *hand);
    for (int i = 0; i < skeleton->numDecomposedPoints; i++) {
        float xyz[3];
        // Copied with memcpy rather than read through a float pointer into the handle's bytes.
        std::memcpy(xyz, *hand + 12 * i, 12);
        skeleton->decomposedPointList[i].jointOffset = Point3D{xyz[0], xyz[1], xyz[2]};
    }
    hand.Release();

    // Animation headers, events and keyframe counts
    for (int a = 0; a < numAnims; a++) {
        hand.Load(kRes_AnHd, 1000 + a);
        SwapResourceRecords(hand, ">B32cxh", sizeof(File_AnHd), 1);
        File_AnHd animHeader;
        std::memcpy(&animHeader, *hand, sizeof(animHeader));
        hand.Release();

        const int numAnimEvents = animHeader.numAnimEvents;
        // One row of the event table holds MAX_EVENTS_PER_ANIM events.
        GAME_ASSERT(numAnimEvents <= MAX_EVENTS_PER_ANIM);
        GAME_ASSERT(numAnimEvents >= 0);
        // Already checked to 0..30, so the uint8_t holds it exactly.
        skeleton->NumAnimEvents[a] = static_cast<uint8_t>(numAnimEvents);

        hand.Load(kRes_Evnt, 1000 + a);
        // With zero events the resource must be empty, and nothing is copied.
        SwapResourceRecords(hand, ">hBB", sizeof(AnimEvent), numAnimEvents);
        std::memcpy(skeleton->AnimEventTable[a], *hand, sizeof(AnimEvent) * numAnimEvents);
        hand.Release();

        hand.Load(kRes_NumK, 1000 + a);
        // NumK holds one byte per joint: each joint's keyframe count for this animation.
        if (GetHandleSize(hand) != numJoints)
            ShowFatalAlert("byteswap handle: size mismatch (%d)", numJoints);
        for (int j = 0; j < numJoints; j++)
            skeleton->JointKeyframes[j].numKeyFrames[a] = static_cast<int8_t>((*hand)[j]);
        hand.Release();
    }

    // Keyframes
    for (int j = 0; j < numJoints; j++) {
        JointKeyframeTable& joint = skeleton->JointKeyframes[j];
        // One row of MAX_KEYFRAMES keyframes per animation for this joint.
        joint.keyFrames =
            reinterpret_cast<JointKeyframe**>(Alloc2DArray(sizeof(JointKeyframe), numAnims, MAX_KEYFRAMES));
        GAME_ASSERT_MESSAGE((skeleton->JointKeyframes[j].keyFrames) && (skeleton->JointKeyframes[j].keyFrames[0]),
                        "(skeleton->JointKeyframes[j].keyFrames) && (skeleton->JointKeyframes[j].keyFrames[0])");

        for (int a = 0; a < numAnims; a++) {
            const int numKeyframes = joint.numKeyFrames[a];
            // This is where the NumK counts are checked, before any keyframe is copied into the
            // row.
            GAME_ASSERT(numKeyframes <= MAX_KEYFRAMES);
            GAME_ASSERT(numKeyframes >= 0);

            hand.Load(kRes_KeyF, 1000 + 100 * a + j);
            // ">ii9f" is 4 + 4 + 36 = 44 bytes, the JointKeyframe layout its static_assert pins.
            SwapResourceRecords(hand, ">ii9f", sizeof(JointKeyframe), numKeyframes);
            std::memcpy(joint.keyFrames[a], *hand, sizeof(JointKeyframe) * numKeyframes);
            hand.Release();
        }
    }
}

void DeleteReferenceTextures(SkeletonDef* skeleton)
{
    if (skeleton->textureNames) {
        for (int i = 0; i < skeleton->numTextures; i++) {
            // A zero name is skipped, so a partly filled table can be cleaned up without deleting
            // a name that was never made.
            if (skeleton->textureNames[i])
                Render_DeleteTexture(skeleton->textureNames[i]);
        }
        DisposePtr(reinterpret_cast<Ptr>(skeleton->textureNames));
        skeleton->textureNames = nullptr;
    }
    // The count is reset even when no table existed, so a later load's zero-count check passes.
    skeleton->numTextures = 0;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// InitSkeletons

void InitSkeletons()
{
    // Set up before any skeleton can be animated.
    BuildAccelerationCurve();
    // Installs the hooks through which the object list animates, skins and disposes of skeleton
    // objects.
    Skeleton_InstallObjectHooks();
    for (int i = 0; i < MAX_SKELETON_TYPES; i++)
        gSkeletonTypes[i] = nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// LoadASkeleton

void LoadASkeleton(int num)
{
    GAME_ASSERT_MESSAGE(num >= 0 && num < MAX_SKELETON_TYPES, "num < MAX_SKELETON_TYPES");

    // A type that is already loaded is not read again; only its bounding sphere is recomputed
    // below.
    if (!gSkeletonTypes[num]) {
        SkeletonDef* skeleton = LoadSkeleton(num);
        gSkeletonTypes[num] = skeleton;

        // This runs before Skeleton_ParkBodies, so the flag is already on the reference meshes
        // when the made-ahead bodies are copied from them.
        if (num == SKELETON_TYPE_ANTKING) {
            for (int meshIndex : kAntKingUnlitMeshes) {
                if (meshIndex < skeleton->numDecomposedTriMeshes)
                    skeleton->decomposedTriMeshPtrs[meshIndex]->textureMode |= kTextureModeFlagUnlit;
            }
        }
        // Makes up to kBodiesMadeAhead bodies for the new type, so that creatures of this type
        // coming into range during play can take one instead of allocating.
        Skeleton_ParkBodies(num, kBodiesMadeAhead);
    }

    SkeletonDef* skeleton = gSkeletonTypes[num];
    QD3D_CalcObjectBoundingSphere(skeleton->numDecomposedTriMeshes, skeleton->decomposedTriMeshPtrs,
                                  &gSkeletonBoundingSpheres[num]);
}

// ---------------------------------------------------------------------------------------------------------------
// LoadSkeleton

SkeletonDef* LoadSkeleton(int skeletonType)
{
    if (skeletonType < 0 || skeletonType >= MAX_SKELETON_TYPES)
        ShowFatalAlert("LoadSkeleton: Unknown skeletonType!");

    const char* name = gSkeletonTypeNames[skeletonType];
    char path[128];
    FSSpec skeletonSpec;
    FSSpec modelSpec;
    std::snprintf(path, sizeof(path), ":Skeletons:%s.skeleton", name);
    FSMakeFSSpec(gDataFolderSpec.vRefNum, gDataFolderSpec.parID, path, &skeletonSpec);
    std::snprintf(path, sizeof(path), ":Skeletons:%s.3dmf", name);
    FSMakeFSSpec(gDataFolderSpec.vRefNum, gDataFolderSpec.parID, path, &modelSpec);

    // LoadSkeletonFile
    const short fRefNum = FSpOpenResFile(&skeletonSpec, fsRdPerm);
    // An open failure gives -1, so this stops the load before any resource is read.
    SKEL_ASSERT_IN("LoadSkeletonFile", fRefNum != -1);
    // Makes the skeleton file the current resource file, which GetSkeletonResource reads from.
    UseResFile(fRefNum);
    SKEL_ASSERT_IN("LoadSkeletonFile", noErr == ResError());

    // Cleared so that DisposeSkeletonDefinition, if the load fails, finds zero counts and null
    // pointers for everything not yet built.
    SkeletonDef* skeleton = reinterpret_cast<SkeletonDef*>(NewPtrClear(sizeof(SkeletonDef)));
    SKEL_ASSERT_IN("LoadSkeletonFile", skeleton);

    // A fatal alert or a damaged reference model unwinds through here: close the file and release what was
    // built so far, so nothing of a half-read skeleton stays behind.
    try {
        ReadDataFromSkeletonFile(skeleton, &modelSpec);
        // Children are filled only after CheckBoneHierarchy has accepted every parent.
        PrimeBoneData(skeleton);
    } catch (...) {
        DisposeSkeletonDefinition(skeleton);
        CloseResFile(fRefNum);
        // Rethrown so the failure still reaches whatever caught the fatal alert, now with the file
        // closed and the memory freed.
        throw;
    }

    CloseResFile(fRefNum);
    return skeleton;
}

// ---------------------------------------------------------------------------------------------------------------
// DisposeSkeletonDefinition

void DisposeSkeletonDefinition(SkeletonDef* skeleton)
{
    if (!skeleton)
        return;

    if (skeleton->Bones) {
        // NumBones is set before Bones is allocated, so on a half-loaded record this loop can
        // reach bones that were never read; their lists are still null from the clear.
        for (int i = 0; i < skeleton->NumBones; i++) {
            DisposePtr(reinterpret_cast<Ptr>(skeleton->Bones[i].pointList));
            DisposePtr(reinterpret_cast<Ptr>(skeleton->Bones[i].normalList));
        }
        DisposePtr(reinterpret_cast<Ptr>(skeleton->Bones));
    }
    DisposePtr(reinterpret_cast<Ptr>(skeleton->NumAnimEvents));
    if (skeleton->AnimEventTable)
        Free2DArray(reinterpret_cast<void**>(skeleton->AnimEventTable));
    // All MAX_JOINTS entries are visited. Entries for joints the file did not have are still null
    // from the clear.
    for (int j = 0; j < MAX_JOINTS; j++) {
        if (skeleton->JointKeyframes[j].keyFrames)
            Free2DArray(reinterpret_cast<void**>(skeleton->JointKeyframes[j].keyFrames));
    }
    DisposePtr(reinterpret_cast<Ptr>(skeleton->decomposedTriMeshPtrs));
    DisposePtr(reinterpret_cast<Ptr>(skeleton->decomposedPointList));
    DisposePtr(reinterpret_cast<Ptr>(skeleton->decomposedNormalsList));
    // The model owns the meshes that decomposedTriMeshPtrs points at, so the pointer table is
    // disposed of above without touching the meshes.
    if (skeleton->associated3DMF)
        Free3DMFFile(skeleton->associated3DMF);
    DeleteReferenceTextures(skeleton);
    DisposePtr(reinterpret_cast<Ptr>(skeleton));
}

// ---------------------------------------------------------------------------------------------------------------
// FreeSkeletonType

void FreeSkeletonType(int skeletonType)
{
    if (skeletonType < 0 || skeletonType >= MAX_SKELETON_TYPES)
        return;
    if (gSkeletonTypes[skeletonType]) {
        // Parked bodies are freed first, because Skeleton_FreeParkedBodies reads the mesh count
        // from gSkeletonTypes, which must still hold the definition.
        Skeleton_FreeParkedBodies(skeletonType);
        DisposeSkeletonDefinition(gSkeletonTypes[skeletonType]);
        gSkeletonTypes[skeletonType] = nullptr;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// FreeAllSkeletonTypes

void FreeAllSkeletonTypes(int typeToKeep)
{
    for (int i = 0; i < MAX_SKELETON_TYPES; i++) {
        // A typeToKeep outside 0..MAX_SKELETON_TYPES-1 matches no index, so every type is freed.
        if (i != typeToKeep)
            FreeSkeletonType(i);
    }
}
