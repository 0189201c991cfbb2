// Skeleton objects: creation from a loaded type, the object list's move, draw and delete passes, joint queries,
// and a real frame (Mesa software GL under Xvfb) of a skinned arm in two poses.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <vector>

#include "Objects/ObjectNodes.h"
#include "QD3D/FatalAlertExpect.h"
#include "QD3D/Renderer.h"
#include "QD3D/TextMesh.h"
#include "QD3D/View.h"
#include "Skeleton/SkeletonTestKit.h"
#include "System/StartUp.h"
#include "Toolbox/HostFiles.h"
#include "Toolbox/ScratchFolder.h"
#include "Toolbox/ToolboxLayer.h"
#include "lib/SkeletonWriter.h"
#include "support/GLTestWindow.h"

using namespace Mirel;

namespace {

class SkeletonObjects : public testing::Test
{
protected:
    void SetUp() override
    {
        InitToolboxLayer();
        InitSkeletons();
        InitObjectList();
        WriteSkeletonFiles(scratch / "Skeletons", "Ant", TestArmContent());
        gDataFolderSpec = ToFSSpec(scratch / "Skeletons");
    }
    void TearDown() override
    {
        DeleteAllObjNodes();
        FreeAllSkeletonTypes(-1);
    }

    ObjNode* MakeArm(int anim, float scale = 1)
    {
        gNewObjectDefinition.ModelType = SKELETON_TYPE_ANT;
        gNewObjectDefinition.StartAnim = uint8_t(anim);
        gNewObjectDefinition.Coord = Point3D{0, 0, 0};
        gNewObjectDefinition.Flags = STATUS_BIT_UNLIT | STATUS_BIT_NEVERCULL;
        gNewObjectDefinition.Slot = 100;
        gNewObjectDefinition.MoveCall = nullptr;
        gNewObjectDefinition.Rot = 0;
        gNewObjectDefinition.Scale = scale;
        return MakeNewSkeletonObject(&gNewObjectDefinition);
    }

    ScratchFolder scratch;
};

void ExpectPoint(const Point3D& p, float x, float y, float z)
{
    EXPECT_NEAR(p.x, x, 1e-3);
    EXPECT_NEAR(p.y, y, 1e-3);
    EXPECT_NEAR(p.z, z, 1e-3);
}

} // namespace

TEST_F(SkeletonObjects, NewObjectOwnsSkinnedCopiesOfTheReferenceMeshes)
{
    LoadASkeleton(SKELETON_TYPE_ANT);
    gNewObjectDefinition.Coord = Point3D{};
    ObjNode* arm = MakeArm(1, 2.0f);
    ASSERT_NE(arm, nullptr);
    EXPECT_EQ(arm->Category, SKELETON_GENRE);
    EXPECT_TRUE(arm->StatusBits & STATUS_BIT_ANIMATED);
    ASSERT_NE(arm->Skeleton, nullptr);
    EXPECT_EQ(arm->Skeleton->animNum, 1);
    EXPECT_EQ(arm->Skeleton->playRate, 1.0f);
    const SkeletonDef* def = gSkeletonTypes[SKELETON_TYPE_ANT];
    ASSERT_EQ(arm->NumMeshes, 2);
    for (int i = 0; i < 2; i++) {
        EXPECT_NE(arm->Meshes[i], def->decomposedTriMeshPtrs[i]);
        EXPECT_TRUE(arm->OwnsMesh[i]);
    }
    // Already skinned in the bent pose, scaled by 2: the forearm's tip (60, 4) points up from the elbow.
    ExpectPoint(arm->Meshes[1]->points[2], -8, 120, 0);
    ExpectPoint(arm->Meshes[0]->points[0], -120, -8, 0);
    // Cull sphere: the type's sphere scaled.
    const BoundingSphere& sphere = gSkeletonBoundingSpheres[SKELETON_TYPE_ANT];
    EXPECT_FLOAT_EQ(arm->CullSphere[3], sphere.radius * 2);
    EXPECT_FLOAT_EQ(arm->CullSphere[0], sphere.origin.x * 2);

    Point3D elbow;
    GetJointWorldPosition(arm, 1, &elbow);
    ExpectPoint(elbow, 0, 0, 0);
    Point3D tip;
    const Point3D local{60, 0, 0};
    GetPointOnJoint(arm, 1, &local, &tip);
    ExpectPoint(tip, 0, 120, 0);
}

TEST_F(SkeletonObjects, TheMovePassAnimatesAndDeletionFreesTheSkeleton)
{
    LoadASkeleton(SKELETON_TYPE_ANT);
    ObjNode* arm = MakeArm(0);
    const float before = arm->Skeleton->animClock;
    const float savedStep = gFrameStep;
    gFrameStep = 0.1f;
    MoveAllObjects();
    gFrameStep = savedStep;
    EXPECT_FLOAT_EQ(arm->Skeleton->animClock, before + 3.0f);
    DeleteObject(arm);                       // frees the SkeletonObj and the mesh copies (checked by ASan)
    EXPECT_EQ(arm->Skeleton, nullptr);
    UpdateSkinnedGeometry(arm);              // a deleted node is skipped
}

// A creature made from a parked body is what a fresh copy would be: the body of a deleted creature, skinned
// in another pose, comes back with the reference meshes' content and a cleared skeleton.
TEST_F(SkeletonObjects, ParkedBodiesComeBackAsFreshCopies)
{
    LoadASkeleton(SKELETON_TYPE_ANT);
    ObjNode* fresh = MakeArm(0);
    std::vector<Point3D> freshPoints;
    for (int m = 0; m < fresh->NumMeshes; m++)
        freshPoints.insert(freshPoints.end(), fresh->Meshes[m]->points, fresh->Meshes[m]->points + fresh->Meshes[m]->numPoints);

    ObjNode* bent = MakeArm(1);
    bent->Skeleton->animClock = 0.7f;
    bent->Meshes[0]->diffuseColor[0] = 0.25f;
    TriMeshData* bentMesh = bent->Meshes[0];
    const int parked = Skeleton_NumParkedBodies(SKELETON_TYPE_ANT);
    DeleteObject(bent);
    EXPECT_EQ(Skeleton_NumParkedBodies(SKELETON_TYPE_ANT), parked + 1);

    ObjNode* again = MakeArm(0);
    EXPECT_EQ(again->Meshes[0], bentMesh);          // the parked body, not a new one
    EXPECT_EQ(again->Skeleton->animNum, 0);
    EXPECT_FLOAT_EQ(again->Meshes[0]->diffuseColor[0], fresh->Meshes[0]->diffuseColor[0]);
    size_t k = 0;
    for (int m = 0; m < again->NumMeshes; m++)
        for (int p = 0; p < again->Meshes[m]->numPoints; p++, k++)
            ExpectPoint(again->Meshes[m]->points[p], freshPoints[k].x, freshPoints[k].y, freshPoints[k].z);
    EXPECT_EQ(k, freshPoints.size());
}

TEST_F(SkeletonObjects, MisuseIsFatal)
{
    EXPECT_TRUE(FatalAssertion([&] { MakeArm(0); }, "Skeleton data isn't loaded!"));
    LoadASkeleton(SKELETON_TYPE_ANT);
    EXPECT_TRUE(FatalAssertion([&] { MakeArm(2); }, "illegal animNum"));
    ObjNode* arm = MakeArm(0);
    Matrix4x4 m;
    SkeletonObj* saved = arm->Skeleton;
    arm->Skeleton = nullptr;
    EXPECT_TRUE(FatalAssertion([&] { FindJointFullMatrix(arm, 0, &m); }, "Node has no skeleton"));
    EXPECT_TRUE(FatalAssertion([&] { UpdateSkinnedGeometry(arm); }, "theNode->Skeleton"));
    arm->Skeleton = saved;
}

// ---- A real frame ----

namespace {

struct Frame {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    const uint8_t* At(int x, int y) const { return &rgba[4 * (size_t(height - 1 - y) * width + x)]; }
};

} // namespace

TEST_F(SkeletonObjects, RenderedFrameOfTwoPosesDiffersOnlyWhereTheForearmMoved)
{
    if (!GLTestWindow::Acquire())
        GTEST_SKIP() << "no GL window";
    LoadASkeleton(SKELETON_TYPE_ANT);

    // The view wants a font texture; this scratch data folder has none, so give it a plain one.
    static const uint8_t white[4 * 4 * 4] = {};
    TextMesh_SetFontTexture(Render_LoadTexture(GL_RGBA, 4, 4, GL_RGBA, GL_UNSIGNED_BYTE, white, 0));
    ViewDef def;
    QD3D_DefaultViewDef(&def);
    def.clearColor[0] = 0;
    def.clearColor[1] = 0;
    def.clearColor[2] = 1;
    def.cameraFrom = Point3D{0, 0, 200};
    def.useFog = false;
    ViewSetup* view = nullptr;
    QD3D_SetupWindow(&def, &view);

    ObjNode* arm = MakeArm(0);
    auto grab = [&] {
        Render_StartFrame();
        view->aspectRatio = float(Render_GetWindowWidth()) / (Render_GetWindowHeight() + 0.001f);
        glViewport(0, 0, Render_GetWindowWidth(), Render_GetWindowHeight());
        QD3D_ComputeCameraMatrices(view);
        DrawAllObjects(view);
        Render_EndFrame();
        Frame f;
        f.width = Render_GetWindowWidth();
        f.height = Render_GetWindowHeight();
        f.rgba.resize(size_t(f.width) * f.height * 4);
        glReadPixels(0, 0, f.width, f.height, GL_RGBA, GL_UNSIGNED_BYTE, f.rgba.data());
        return f;
    };

    const Frame straight = grab();
    SetSkeletonAnim(arm->Skeleton, 1);
    Skeleton_UpdateJoints(arm->Skeleton);
    const Frame bent = grab();
    QD3D_DisposeWindowSetup(&view);

    // The camera looks at the elbow (the origin): the upper arm is left of the centre column, the straight
    // forearm right of it, the bent forearm above the centre. The bent forearm is 8 units wide, so measure
    // the scale from the upper arm, whose end (x = -60) is the leftmost arm pixel of the straight frame.
    const int w = straight.width, h = straight.height, cx = w / 2, cy = h / 2;
    auto isArm = [](const uint8_t* p) { return p[0] > 128 && p[2] < 128; };   // yellow on blue
    int leftEnd = 0;
    while (leftEnd < cx && !isArm(straight.At(leftEnd, cy)))
        leftEnd++;
    ASSERT_LT(leftEnd, cx - 20) << "the upper arm is not on screen";
    const float pixelsPerUnit = float(cx - leftEnd) / 60.0f;
    const int margin = int(std::ceil(5 * pixelsPerUnit)) + 1;
    int changedRight = 0, changedAbove = 0, armLeft = 0;
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
            const uint8_t* a = straight.At(x, y);
            const uint8_t* b = bent.At(x, y);
            const bool changed = std::abs(a[0] - b[0]) > 8 || std::abs(a[1] - b[1]) > 8 || std::abs(a[2] - b[2]) > 8;
            if (x < cx - margin) {
                EXPECT_FALSE(changed) << "pixel " << x << "," << y << " changed left of the elbow";
                armLeft += isArm(a) && isArm(b);
            } else if (changed) {
                if (y > cy + margin)
                    ADD_FAILURE() << "pixel " << x << "," << y << " changed below the arm";
                changedRight += isArm(a) && !isArm(b) && x > cx + margin;
                changedAbove += !isArm(a) && isArm(b) && y < cy - margin;
            }
        }
    }
    EXPECT_GT(armLeft, 100);          // the upper arm is drawn, the same in both frames
    EXPECT_GT(changedRight, 100);     // the straight forearm is gone
    EXPECT_GT(changedAbove, 100);     // the bent forearm is there
}
