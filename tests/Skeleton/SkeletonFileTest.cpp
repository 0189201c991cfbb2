// Skeleton files: written with the tools library, read back by the loader; damaged files end in fatal alerts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "QD3D/FatalAlertExpect.h"
#include "QD3D/Renderer.h"
#include "Skeleton/SkeletonTestKit.h"
#include "System/StartUp.h"
#include "Toolbox/HostFiles.h"
#include "Toolbox/ScratchFolder.h"
#include "Toolbox/ToolboxLayer.h"
#include "lib/SkeletonWriter.h"

using namespace Mirel;

namespace {

// Each test gets a scratch folder whose Skeletons subfolder becomes the data folder, so
// LoadASkeleton reads the files written there. TearDown passes -1, which matches no type, so every
// loaded type is freed.
class SkeletonFiles : public testing::Test
{
protected:
    void SetUp() override
    {
        InitToolboxLayer();
        InitSkeletons();
        std::filesystem::create_directories(scratch / "Skeletons");
        gDataFolderSpec = ToFSSpec(scratch / "Skeletons");
    }
    void TearDown() override { FreeAllSkeletonTypes(-1); }

    void Write(const SkeletonFileContent& c, const char* name = "Ant")
    {
        // Writes both the .skeleton resource file and the .3dmf model under the given creature
        // name.
        WriteSkeletonFiles(scratch / "Skeletons", name, c);
    }

    // Writes the fork of `c` after `damage` has altered its resources.
    template <typename Fn>
    void WriteDamaged(const SkeletonFileContent& c, Fn damage, const char* name = "Ant")
    {
        // Builds the resources the writer would produce and keeps only the items for which damage
        // returns true. Edits damage makes to an item carry into the written fork. The model is
        // written intact, so a failing load can only come from the resources.
        ResourceForkBuilder fork = BuildSkeletonResources(c);
        ResourceForkBuilder damaged;
        for (ResourceForkItem item : fork.Items()) {
            if (damage(item))
                damaged.Add(item);
        }
        WriteResourceSideFile(scratch / "Skeletons" / (std::string(name) + ".skeleton"), damaged);
        WriteBytesToFile(scratch / "Skeletons" / (std::string(name) + ".3dmf"), BuildSkeletonModel(c));
    }

    ScratchFolder scratch;
};

bool Is(const ResourceForkItem& item, const char (&type)[5], int id)
{
    // Matches a resource by its four-character type and its id.
    return item.type == MakeResType(type) && item.id == id;
}

void PutBE16(ByteVector& bytes, size_t at, int v)
{
    // Stores v as a big-endian 16-bit value, with negatives in two's complement. For example, -3
    // becomes bytes 0xFF, 0xFD. The vector is not grown, so at+1 must already be in range.
    bytes[at] = uint8_t(uint16_t(v) >> 8);
    bytes[at + 1] = uint8_t(v);
}

} // namespace

TEST_F(SkeletonFiles, RoundTripKeepsJointsBindingsDecompositionEventsAndKeyframes)
{
    const SkeletonFileContent c = TestCreatureContent();
    Write(c);
    LoadASkeleton(SKELETON_TYPE_ANT);
    const SkeletonDef* def = gSkeletonTypes[SKELETON_TYPE_ANT];
    ASSERT_NE(def, nullptr);

    ASSERT_EQ(def->NumBones, 3);
    EXPECT_EQ(def->Bones[0].parent, -1);
    EXPECT_EQ(def->Bones[2].parent, 0);
    EXPECT_FLOAT_EQ(def->Bones[1].restPosition.z, -10);
    // Joints 1 and 2 both hang from the root, which makes it the only joint with children.
    ASSERT_EQ(def->numChildren[0], 2);
    EXPECT_EQ(def->children[0][0], 1);
    EXPECT_EQ(def->children[0][1], 2);

    // 6 body points + the eye's third point; the eye's first two merge with the head point (0,2,-11).
    EXPECT_EQ(def->numDecomposedTriMeshes, 2);
    ASSERT_EQ(def->numDecomposedPoints, 7);
    const DecomposedPoint& headPoint = def->decomposedPointList[4];
    EXPECT_FLOAT_EQ(headPoint.modelPosition.y, 2);
    ASSERT_EQ(headPoint.refCount, 3);
    // The head point's third reference is vertex 1 of mesh 1, the eye; that is where the merge
    // across meshes shows.
    EXPECT_EQ(headPoint.refMesh[2], 1);
    EXPECT_EQ(headPoint.refVertex[2], 1);
    EXPECT_FLOAT_EQ(headPoint.jointOffset.z, -1);             // relative to the head at z -10
    EXPECT_FLOAT_EQ(def->decomposedPointList[5].jointOffset.z, 4);
    EXPECT_EQ(def->numDecomposedNormals, 5);                   // up, -z, the diagonal, +z and +x
    EXPECT_NEAR(def->decomposedTriMeshPtrs[0]->vertexNormals[2].y, 1.0f, 1e-6);   // normalised in place

    // Bindings: the head owns the points at z < -9.
    ASSERT_EQ(def->Bones[1].pointCount, 3);
    // Each point bound to the head lies beyond z -9, on the head's side of the body.
    for (int i = 0; i < def->Bones[1].pointCount; i++)
        EXPECT_LT(def->decomposedPointList[def->Bones[1].pointList[i]].modelPosition.z, -9);
    // This is a lower bound, because merged normals can be shared by points of several joints.
    EXPECT_GE(def->Bones[1].normalCount, 2);

    ASSERT_EQ(def->numAnims, 2);
    ASSERT_EQ(def->NumAnimEvents[0], 2);
    EXPECT_EQ(def->AnimEventTable[0][0].time, 3);
    EXPECT_EQ(def->AnimEventTable[0][0].type, kAnimEventSetFlag);
    EXPECT_EQ(def->AnimEventTable[0][0].value, 1);
    EXPECT_EQ(def->AnimEventTable[1][0].type, kAnimEventZigZag);
    EXPECT_EQ(def->JointKeyframes[1].numKeyFrames[0], 3);
    EXPECT_EQ(def->JointKeyframes[1].numKeyFrames[1], 0);
    const JointKeyframe& k = def->JointKeyframes[0].keyFrames[0][1];
    EXPECT_EQ(k.time, 10);
    EXPECT_EQ(k.easing, kKeyframeEasing_InOut);
    EXPECT_FLOAT_EQ(k.position.y, 1);
    EXPECT_FLOAT_EQ(k.rotation.y, 0.5f);
    EXPECT_FLOAT_EQ(def->JointKeyframes[2].keyFrames[0][0].scale.z, 2);

    // The loaded type plays and skins: at tick 0 of "Walk" the body and head are in their rest pose and the
    // tail is scaled by 2 about its joint.
    SkeletonObj s;
    // A zeroed object with only its definition set is enough for SetSkeletonAnim and
    // Skeleton_UpdateJoints to pose the joints at tick 0.
    std::memset(&s, 0, sizeof(s));
    s.definition = gSkeletonTypes[SKELETON_TYPE_ANT];
    SetSkeletonAnim(&s, 0);
    Skeleton_UpdateJoints(&s);
    // Skinning writes into the meshes it is given, so clones are skinned and the type's reference
    // meshes stay in their model pose.
    TriMeshData* copies[2] = {TriMesh_Clone(def->decomposedTriMeshPtrs[0]),
                              TriMesh_Clone(def->decomposedTriMeshPtrs[1])};
    Matrix4x4 identity;
    Q3Matrix4x4_SetIdentity(&identity);
    Skeleton_SkinMeshes(&s, identity, copies, 2);
    for (int j = 0; j < def->NumBones; j++) {
        const float scale = j == 2 ? 2.0f : 1.0f;
        for (int i = 0; i < def->Bones[j].pointCount; i++) {
            const DecomposedPoint& dp = def->decomposedPointList[def->Bones[j].pointList[i]];
            for (int r = 0; r < dp.refCount; r++) {
                const Point3D& got = copies[dp.refMesh[r]]->points[dp.refVertex[r]];
                // Each skinned copy of a point must sit at its joint's rest position plus its
                // joint offset times that joint's scale. Only joint 2 is scaled, by 2. Every
                // reference of a merged point is checked, across both meshes.
                EXPECT_NEAR(got.z, def->Bones[j].restPosition.z + scale * dp.jointOffset.z, 1e-5);
                EXPECT_NEAR(got.y, scale * dp.jointOffset.y, 1e-5);
            }
        }
    }
    EXPECT_NEAR(copies[0]->points[5].z, 18, 1e-5);               // (0,0,14): 10 + 2 x 4
    for (TriMeshData* t : copies)
        TriMesh_Free(t);

    // Loading again only recomputes the bounding sphere.
    gSkeletonBoundingSpheres[SKELETON_TYPE_ANT].radius = -1;
    LoadASkeleton(SKELETON_TYPE_ANT);
    EXPECT_EQ(gSkeletonTypes[SKELETON_TYPE_ANT], def);
    EXPECT_GT(gSkeletonBoundingSpheres[SKELETON_TYPE_ANT].radius, 10);
}

TEST_F(SkeletonFiles, DamagedFilesEndInTheLoadersFatalTexts)
{
    // Each case writes the fixture's files with one resource damaged or dropped, then loads. It
    // expects a QuitRequest, the case's text in the captured output, and no type left registered.
    const SkeletonFileContent c = TestCreatureContent();
    struct Case {
        const char* text;
        std::function<bool(ResourceForkItem&)> damage;    // false drops the resource
        bool assertion;                                    // "Assertion failed! ..." form
    };
    const Case cases[] = {
        {"Skeleton file has wrong version #",
         [](ResourceForkItem& r) { if (Is(r, "Hedr", 1000)) PutBE16(r.data, 0, 273); return true; }, true},
        {"numJoints <= MAX_JOINTS",
         [](ResourceForkItem& r) { if (Is(r, "Hedr", 1000)) PutBE16(r.data, 4, 21); return true; }, true},
        {"numJoints >= 0",
         [](ResourceForkItem& r) { if (Is(r, "Hedr", 1000)) PutBE16(r.data, 4, -3); return true; }, true},
        {"numAnims <= MAX_ANIMATIONS",
         [](ResourceForkItem& r) { if (Is(r, "Hedr", 1000)) PutBE16(r.data, 2, 33); return true; }, true},
        {"hand", [](ResourceForkItem& r) { return !Is(r, "KeyF", 1102); }, true},
        {"hand", [](ResourceForkItem& r) { return !Is(r, "BonN", 1001); }, true},
        {"numAnimEvents <= MAX_EVENTS_PER_ANIM",
         [](ResourceForkItem& r) { if (Is(r, "AnHd", 1001)) PutBE16(r.data, 34, 31); return true; }, true},
        {"numKeyframes <= MAX_KEYFRAMES",
         [](ResourceForkItem& r) { if (Is(r, "NumK", 1000)) r.data[2] = 16; return true; }, true},
        {"numKeyframes >= 0",
         [](ResourceForkItem& r) { if (Is(r, "NumK", 1000)) r.data[2] = 0xF0; return true; }, true},
        {"byteswap handle: size mismatch (3)",
         [](ResourceForkItem& r) { if (Is(r, "BonP", 1001)) r.data.resize(4); return true; }, false},
        {"byteswap handle: size mismatch (2)",
         [](ResourceForkItem& r) { if (Is(r, "KeyF", 1000)) r.data.pop_back(); return true; }, false},
        {"# of points in Reference Model has changed!",
         [](ResourceForkItem& r) { if (Is(r, "RelP", 1000)) r.data.resize(r.data.size() - 12); return true; }, false},
        {"bone point index out of range",
         [](ResourceForkItem& r) { if (Is(r, "BonP", 1001)) PutBE16(r.data, 0, 7); return true; }, true},
        {"bone normal index out of range",
         [](ResourceForkItem& r) { if (Is(r, "BonN", 1000)) PutBE16(r.data, 0, -1); return true; }, true},
        {"parent >= -1 && parent < numJoints",
         [](ResourceForkItem& r) { if (Is(r, "Bone", 1002)) r.data[3] = 9; return true; }, true},
        {"joint hierarchy has a loop",
         [](ResourceForkItem& r) {
             if (Is(r, "Bone", 1001)) r.data[3] = 2;          // head under tail, tail under head
             if (Is(r, "Bone", 1002)) r.data[3] = 1;
             return true;
         }, true},
    };
    for (const Case& k : cases) {
        // Every case writes to the same Ant file names, so each write replaces the previous case's
        // files.
        WriteDamaged(c, k.damage);
        ::testing::internal::CaptureStdout();
        bool quit = false;
        try {
            LoadASkeleton(SKELETON_TYPE_ANT);
        } catch (const QuitRequest&) {
            quit = true;
        }
        const std::string out = ::testing::internal::GetCapturedStdout();
        EXPECT_TRUE(quit) << k.text;
        // Assertion-form texts are matched as ": text" plus a newline, so a short text cannot
        // match inside a longer assertion line. Other messages may appear anywhere in the output.
        EXPECT_NE(out.find(k.assertion ? std::string(": ") + k.text + "\n" : std::string(k.text)), std::string::npos)
            << k.text << " / " << out;
        EXPECT_EQ(gSkeletonTypes[SKELETON_TYPE_ANT], nullptr);
    }
    // Nothing of the failed loads stays open: a good file loads afterwards.
    Write(c);
    LoadASkeleton(SKELETON_TYPE_ANT);
    EXPECT_NE(gSkeletonTypes[SKELETON_TYPE_ANT], nullptr);
}

TEST_F(SkeletonFiles, TypeNumbersAndMissingFiles)
{
    // The same assertion fires at both ends of the range, so negative type numbers are caught too.
    EXPECT_TRUE(FatalAssertion([] { LoadASkeleton(MAX_SKELETON_TYPES); }, "num < MAX_SKELETON_TYPES"));
    EXPECT_TRUE(FatalAssertion([] { LoadASkeleton(-1); }, "num < MAX_SKELETON_TYPES"));
    ::testing::internal::CaptureStdout();
    // LoadSkeleton has its own check and reports an unknown type with a message rather than an
    // assertion.
    EXPECT_THROW(LoadSkeleton(24), QuitRequest);
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("LoadSkeleton: Unknown skeletonType!"), std::string::npos);
    // No Spider files exist yet in the scratch folder, so the resource file cannot be opened.
    EXPECT_TRUE(FatalAssertion([] { LoadASkeleton(SKELETON_TYPE_SPIDER); }, "fRefNum != -1"));

    // Only the model is missing.
    WriteDamaged(TestCreatureContent(), [](ResourceForkItem&) { return true; }, "Spider");
    std::filesystem::remove(scratch / "Skeletons" / "Spider.3dmf");
    EXPECT_TRUE(FatalAssertion([] { LoadASkeleton(SKELETON_TYPE_SPIDER); }, "skeleton->associated3DMF"));

    EXPECT_STREQ(gSkeletonTypeNames[SKELETON_TYPE_ANTKING], "AntKing");
    EXPECT_STREQ(gSkeletonTypeNames[SKELETON_TYPE_SKIPPY], "Skippy");
}

TEST_F(SkeletonFiles, FreeAllKeepsTheOneAskedFor)
{
    Write(TestCreatureContent(), "Ant");
    Write(TestCreatureContent(), "Slug");
    LoadASkeleton(SKELETON_TYPE_ANT);
    LoadASkeleton(SKELETON_TYPE_SLUG);
    // FreeAllSkeletonTypes frees every loaded type except the number passed. 99 matches no type,
    // so the second call frees the slug as well.
    FreeAllSkeletonTypes(SKELETON_TYPE_SLUG);
    EXPECT_EQ(gSkeletonTypes[SKELETON_TYPE_ANT], nullptr);
    EXPECT_NE(gSkeletonTypes[SKELETON_TYPE_SLUG], nullptr);
    FreeAllSkeletonTypes(99);
    EXPECT_EQ(gSkeletonTypes[SKELETON_TYPE_SLUG], nullptr);
}

TEST_F(SkeletonFiles, TheAntKingsGlowingMeshesAreUnlit)
{
    SkeletonFileContent c = TestCreatureContent();
    ThreeDMFModel& model = c.model.models[0];
    // Eight one-point meshes are added to the creature's two. Each has a single triangle that uses
    // point 0 three times.
    for (int i = 0; i < 8; i++) {                       // ten meshes in all
        ThreeDMFMesh& m = model.meshes.emplace_back();
        m.points = {{float(i), 5, 0}};
        m.normals = {{0, 1, 0}};
        m.triangles = {0, 0, 0};
    }
    Write(c, "AntKing");
    LoadASkeleton(SKELETON_TYPE_ANTKING);
    const SkeletonDef* def = gSkeletonTypes[SKELETON_TYPE_ANTKING];
    ASSERT_EQ(def->numDecomposedTriMeshes, 10);
    for (int i = 0; i < 10; i++) {
        const bool unlit = def->decomposedTriMeshPtrs[i]->textureMode & kTextureModeFlagUnlit;
        // For the AntKing type only meshes 3, 8 and 9 carry the unlit texture-mode flag after
        // loading; every other index must be lit.
        EXPECT_EQ(unlit, i == 3 || i == 8 || i == 9) << i;
    }
}
