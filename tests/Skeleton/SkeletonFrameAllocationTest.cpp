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

#if defined(__SANITIZE_ADDRESS__)
#define VERDIL_COUNT_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VERDIL_COUNT_ALLOCATIONS 0
#endif
#endif
#ifndef VERDIL_COUNT_ALLOCATIONS
#define VERDIL_COUNT_ALLOCATIONS 1
#endif

#if VERDIL_COUNT_ALLOCATIONS
#include <new>

extern "C" char __executable_start;
extern "C" char etext;

namespace {
thread_local bool tCounting = false;
std::atomic<int> gAllocations{0};

inline void CountIfOurs(void* caller)
{
	if (tCounting && caller >= (void*) &__executable_start && caller < (void*) &etext)
		gAllocations++;
}
}  // namespace

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void __libc_free(void*);

void* malloc(size_t size)
{
	CountIfOurs(__builtin_return_address(0));
	return __libc_malloc(size);
}

void* calloc(size_t n, size_t size)
{
	CountIfOurs(__builtin_return_address(0));
	return __libc_calloc(n, size);
}

void* realloc(void* p, size_t size)
{
	CountIfOurs(__builtin_return_address(0));
	return __libc_realloc(p, size);
}
}

void* operator new(size_t size)
{
	if (tCounting)
		gAllocations++;
	if (void* p = __libc_malloc(size ? size : 1))
		return p;
	throw std::bad_alloc();
}

void* operator new[](size_t size)
{
	return operator new(size);
}

void operator delete(void* p) noexcept
{
	__libc_free(p);
}

void operator delete[](void* p) noexcept
{
	__libc_free(p);
}

void operator delete(void* p, size_t) noexcept
{
	__libc_free(p);
}

void operator delete[](void* p, size_t) noexcept
{
	__libc_free(p);
}
#endif

TEST(SkeletonFrameAllocation, AnimatingAndSkinningAllocateNothing)
{
#if !VERDIL_COUNT_ALLOCATIONS
    GTEST_SKIP() << "allocation counting is off under the address sanitizer";
#else
    ScratchFolder scratch;
    Mirel::InitToolboxLayer();
    InitSkeletons();
    InitObjectList();
    WriteSkeletonFiles(scratch / "Skeletons", "Ant", TestCreatureContent());
    gDataFolderSpec = Mirel::ToFSSpec(scratch / "Skeletons");
    LoadASkeleton(SKELETON_TYPE_ANT);

    ObjNode* creatures[3];
    for (int i = 0; i < 3; i++) {
        gNewObjectDefinition.ModelType = SKELETON_TYPE_ANT;
        gNewObjectDefinition.StartAnim = uint8_t(i % 2);
        gNewObjectDefinition.Coord = Point3D{100.0f * i, 0, 0};
        gNewObjectDefinition.Flags = 0;
        gNewObjectDefinition.Slot = 100;
        gNewObjectDefinition.MoveCall = nullptr;
        gNewObjectDefinition.Scale = 1;
        creatures[i] = MakeNewSkeletonObject(&gNewObjectDefinition);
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
