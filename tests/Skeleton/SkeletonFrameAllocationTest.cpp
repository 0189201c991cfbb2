// Steady-state animation and skinning allocate nothing: frames of skeleton objects moved by the object list
// and skinned for drawing, counted after a warm-up frame. Counted are, on this thread, every operator new and
// every malloc-family call made from this program's own code.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>

#include "Objects/ObjectNodes.h"
#include "QD3D/View.h"
#include "Skeleton/SkeletonTestKit.h"
#include "System/StartUp.h"
#include "Toolbox/HostFiles.h"
#include "Toolbox/ScratchFolder.h"
#include "Toolbox/ToolboxLayer.h"
#include "lib/SkeletonWriter.h"

#include "support/AllocationCounting.h"

#if VERDIL_COUNT_ALLOCATIONS
namespace {

// A fresh object list and the test ant skeleton, written to `scratch` and loaded as the ant type.
void LoadTestAnts(const ScratchFolder& scratch)
{
    Mirel::InitToolboxLayer();
    InitSkeletons();
    InitObjectList();
    WriteSkeletonFiles(scratch / "Skeletons", "Ant", TestCreatureContent());
    gDataFolderSpec = Mirel::ToFSSpec(scratch / "Skeletons");
    LoadASkeleton(SKELETON_TYPE_ANT);
}

ObjNode* MakeAnt(int startAnim, float x)
{
    gNewObjectDefinition.ModelType = SKELETON_TYPE_ANT;
    gNewObjectDefinition.StartAnim = uint8_t(startAnim);
    gNewObjectDefinition.Coord = Point3D{x, 0, 0};
    gNewObjectDefinition.Flags = 0;
    gNewObjectDefinition.Slot = 100;
    gNewObjectDefinition.MoveCall = nullptr;
    gNewObjectDefinition.Scale = 1;
    return MakeNewSkeletonObject(&gNewObjectDefinition);
}

}  // namespace
#endif

TEST(SkeletonFrameAllocation, AnimatingAndSkinningAllocateNothing)
{
#if !VERDIL_COUNT_ALLOCATIONS
    GTEST_SKIP() << "allocation counting is off under the address sanitizer";
#else
    ScratchFolder scratch;
    LoadTestAnts(scratch);

    ObjNode* creatures[3];
    for (int i = 0; i < 3; i++) {
        creatures[i] = MakeAnt(i % 2, 100.0f * i);
    }
    BlendToSkeletonAnim(creatures[2]->Skeleton, 0, 2.0f);

    const float savedStep = gFrameStep;
    gFrameStep = 1.0f / 60.0f;
    MoveAllObjects();
    gAllocations = 0;
    tCounting = true;
    for (int frame = 0; frame < 120; frame++) {
        MoveAllObjects();
        for (ObjNode* node : creatures)
            UpdateSkinnedGeometry(node);
    }
    tCounting = false;
    gFrameStep = savedStep;
    EXPECT_EQ(gAllocations.load(), 0);
    EXPECT_GT(creatures[0]->Skeleton->animClock, 0.0f);

    DeleteAllObjNodes();
    FreeAllSkeletonTypes(-1);
#endif
}

// Creatures coming into range and leaving during play take the bodies made as their type loaded and park them
// again: no allocation however many come and go, up to as many at once as were made ahead.
TEST(SkeletonFrameAllocation, CreaturesComingAndGoingAllocateNothing)
{
#if !VERDIL_COUNT_ALLOCATIONS
    GTEST_SKIP() << "allocation counting is off under the address sanitizer";
#else
    ScratchFolder scratch;
    LoadTestAnts(scratch);
    const int madeAhead = Skeleton_NumParkedBodies(SKELETON_TYPE_ANT);
    ASSERT_GE(madeAhead, 4);

    gAllocations = 0;
    tCounting = true;
    for (int wave = 0; wave < 10; wave++) {
        ObjNode* creatures[4];
        for (int i = 0; i < 4; i++) {
            creatures[i] = MakeAnt((wave + i) % 2, 100.0f * i);
        }
        for (ObjNode* node : creatures)
            DeleteObject(node);
        MoveAllObjects();   // the deferred releases
    }
    tCounting = false;
    EXPECT_EQ(gAllocations.load(), 0);
    EXPECT_EQ(Skeleton_NumParkedBodies(SKELETON_TYPE_ANT), madeAhead);

    DeleteAllObjNodes();
    FreeAllSkeletonTypes(-1);
    EXPECT_EQ(Skeleton_NumParkedBodies(SKELETON_TYPE_ANT), 0);
#endif
}
