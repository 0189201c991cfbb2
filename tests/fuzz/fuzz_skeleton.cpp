// Fuzz target for the skeleton loader: the input is the resource fork of a .skeleton file (seeds are forks
// written by the tools library); the reference model beside it is fixed. A load must end in success, a fatal
// alert or a clear error; a successful load is then played and skinned through every animation.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "QD3D/TriMesh.h"
#include "Skeleton/SkeletonAnim.h"
#include "Skeleton/SkeletonFile.h"
#include "System/Alerts.h"
#include "System/StartUp.h"
#include "Toolbox/HostFiles.h"
#include "Toolbox/ToolboxLayer.h"
#include "lib/AppleDoubleWriter.h"
#include "lib/SkeletonWriter.h"

namespace {

std::filesystem::path gFolder;

// Every input is written to a file; a memory-backed folder keeps that from dominating the run time.
std::filesystem::path ScratchRoot()
{
    std::error_code ec;
    if (std::filesystem::is_directory("/dev/shm", ec))
        return "/dev/shm";
    return std::filesystem::temp_directory_path();
}

// The fixed reference model: a small three-joint body (the seeds' forks are written for it).
SkeletonFileContent SeedContent()
{
    SkeletonFileContent c;
    c.joints = {{"Body", -1, {0, 0, 0}}, {"Head", 0, {0, 0, -10}}, {"Tail", 0, {0, 0, 10}}};
    ThreeDMFMesh& mesh = c.model.models.emplace_back().meshes.emplace_back();
    mesh.points = {{-2, 0, -2}, {2, 0, -2}, {0, 3, 0}, {0, 0, -12}, {0, 2, -11}, {0, 0, 14}};
    mesh.normals = {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 1, -1}, {0, 0, 1}};
    mesh.triangles = {0, 1, 2, 3, 4, 0, 5, 2, 1};
    c.jointOfPoint = [](const Point3D& p) { return p.z < -9 ? 1 : p.z > 9 ? 2 : 0; };
    SkeletonAnimContent& a = c.animations.emplace_back();
    a.keyframes = {{SkeletonKey(0, {0, 0, 0}), SkeletonKey(10, {0, 1, 0}, {0, 1, 0}, {1, 1, 1}, 1)},
                   {SkeletonKey(0, {0, 0, -10}), SkeletonKey(6, {0, 0, -10}, {1, 0, 0}, {1, 1, 1}, 2)},
                   {SkeletonKey(0, {0, 0, 10}), SkeletonKey(4, {0, 0, 10}, {0, 0, 1}, {2, 2, 2}, 3)}};
    a.events = {{2, kAnimEventSetLoopBack, 0}, {5, kAnimEventSetFlag, 1}, {10, kAnimEventZigZag, 0}};
    SkeletonAnimContent& b = c.animations.emplace_back();
    b.keyframes = {{SkeletonKey(0, {0, 0, 0})}, {}, {SkeletonKey(3, {1, 0, 10})}};
    b.events = {{3, kAnimEventStop, 0}, {4, kAnimEventLoop, 0}};
    return c;
}

void PlayAndSkin(SkeletonDef* def)
{
    SkeletonObj s;
    std::memset(&s, 0, sizeof(s));
    s.definition = def;
    uint8_t flags[4] = {};
    std::vector<TriMeshData*> copies;
    for (int i = 0; i < def->numDecomposedTriMeshes; i++)
        copies.push_back(TriMesh_Clone(def->decomposedTriMeshPtrs[i]));
    Matrix4x4 m;
    Q3Matrix4x4_SetIdentity(&m);
    try {
        for (int a = 0; a < def->numAnims; a++) {
            SetSkeletonAnim(&s, a);
            for (int f = 0; f < 40; f++) {
                Skeleton_Animate(&s, 0.1f, flags, Point3D{0, 0, 0});
                Skeleton_SkinMeshes(&s, m, copies.data(), int(copies.size()));
            }
            BlendToSkeletonAnim(&s, (a + 1) % def->numAnims, 4.0f);
            Skeleton_Animate(&s, 0.1f, flags, Point3D{0, 0, 0});
        }
        for (int j = 0; j < def->NumBones; j++) {
            Matrix4x4 full;
            Skeleton_JointFullMatrix(&s, j, m, &full);
        }
    } catch (const QuitRequest&) {
        // fatal alerts of playback (a flag event outside the object's flags, a bad joint tree) are fine
    }
    for (TriMeshData* t : copies)
        TriMesh_Free(t);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("VERDIL_NO_DIALOGS", "1", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Mirel::InitToolboxLayer();
    InitSkeletons();
    gMuteSkeletonSounds = true;     // the sounds themselves are the mixer's business
    std::string pattern = (ScratchRoot() / "verdil-fuzz-skeleton-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        std::abort();
    gFolder = std::filesystem::path(pattern.c_str()) / "Skeletons";
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(gFolder.parent_path(), ignored);
    });
    WriteSkeletonFiles(gFolder, "Ant", SeedContent());
    gDataFolderSpec = Mirel::ToFSSpec(gFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    WriteBytesToFile(gFolder / "Ant.skeleton.rsrc",
                     BuildResourceSideFile(ByteVector(data, data + size)));
    try {
        LoadASkeleton(SKELETON_TYPE_ANT);
    } catch (const QuitRequest&) {
        return 0;
    } catch (const std::exception&) {
        return 0;
    }
    PlayAndSkin(gSkeletonTypes[SKELETON_TYPE_ANT]);
    FreeSkeletonType(SKELETON_TYPE_ANT);
    return 0;
}
