// The skeleton writer: resource layout and the content it refuses.
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

#include "Toolbox/ResourceFork.h"
#include "lib/SkeletonWriter.h"

namespace {

// A valid base for every test. The split at x = 9 gives each joint two points: (0,0,0) and (5,1,0)
// on the shoulder, (10,0,0) and (15,1,0) on the elbow.
SkeletonFileContent TwoJointArm()
{
    SkeletonFileContent c;
    c.joints = {{"Shoulder", -1, {0, 0, 0}}, {"Elbow", 0, {10, 0, 0}}};
    ThreeDMFMesh& mesh = c.model.models.emplace_back().meshes.emplace_back();
    mesh.points = {{0, 0, 0}, {5, 1, 0}, {10, 0, 0}, {15, 1, 0}};
    mesh.normals = {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {1, 0, 0}};
    mesh.triangles = {0, 1, 2, 1, 2, 3};
    c.jointOfPoint = [](const Point3D& p) { return p.x < 9 ? 0 : 1; };
    SkeletonAnimContent& a = c.animations.emplace_back();
    a.name = "Wave";
    // The shoulder gets two keys and the elbow one, which is what the KeyF sizes below check.
    a.keyframes = {{SkeletonKey(0, {0, 0, 0}), SkeletonKey(30, {0, 0, 0}, {0, 0, 1.2f})}, {SkeletonKey(0, {10, 0, 0})}};
    a.events = {{30, kAnimEventLoop, 0}};
    return c;
}

// Linear search by type and id. A missing resource records a non-fatal failure and returns 0, so
// the caller's check also fails and the test continues.
size_t SizeOf(const ResourceForkBuilder& fork, const char (&type)[5], int id)
{
    for (const ResourceForkItem& item : fork.Items())
        if (item.type == MakeResType(type) && item.id == id)
            return item.data.size();
    ADD_FAILURE() << type << " " << id << " missing";
    return 0;
}

} // namespace

TEST(SkeletonWriter, WritesEveryResourceAtItsSizeAndTheForkParses)
{
    const ResourceForkBuilder fork = BuildSkeletonResources(TwoJointArm());
    EXPECT_EQ(SizeOf(fork, "Hedr", 1000), 8u);
    EXPECT_EQ(SizeOf(fork, "Bone", 1000), 84u);
    EXPECT_EQ(SizeOf(fork, "Bone", 1001), 84u);
    EXPECT_EQ(SizeOf(fork, "BonP", 1000), 4u);           // two points each
    EXPECT_EQ(SizeOf(fork, "BonP", 1001), 4u);
    // The elbow's two points use (0,1,0) and (1,0,0), so it holds two normal indices.
    EXPECT_EQ(SizeOf(fork, "BonN", 1000), 2u);           // one shared normal on the shoulder
    EXPECT_EQ(SizeOf(fork, "BonN", 1001), 4u);
    // Four decomposed points, one 12-byte record each.
    EXPECT_EQ(SizeOf(fork, "RelP", 1000), 4 * 12u);
    EXPECT_EQ(SizeOf(fork, "AnHd", 1000), 36u);
    EXPECT_EQ(SizeOf(fork, "Evnt", 1000), 4u);
    EXPECT_EQ(SizeOf(fork, "NumK", 1000), 2u);
    EXPECT_EQ(SizeOf(fork, "KeyF", 1000), 2 * 44u);
    EXPECT_EQ(SizeOf(fork, "KeyF", 1001), 44u);

    // Serialises the fork and reads it back. The 9 types are Hedr, Bone, BonP, BonN, RelP, AnHd,
    // Evnt, NumK and KeyF.
    const ByteVector bytes = fork.Build();
    std::istringstream stream(std::string(bytes.begin(), bytes.end()));
    const Mirel::ResourceTypeMap map = Mirel::ReadResourceMap(stream, 1);
    EXPECT_EQ(map.size(), 9u);
    EXPECT_EQ(map.at(MakeResType("KeyF")).size(), 2u);

    // Big-endian header: version 272, 1 animation, 2 joints.
    const ByteVector& hedr = fork.Items().front().data;
    // Each pair of bytes is read high byte first.
    EXPECT_EQ((hedr[0] << 8) | hedr[1], 272);
    EXPECT_EQ((hedr[2] << 8) | hedr[3], 1);
    EXPECT_EQ((hedr[4] << 8) | hedr[5], 2);
}

TEST(SkeletonWriter, RefusesContentTheLoaderCannotHold)
{
    // Each case damages a fresh valid arm, and the builder must throw invalid_argument. The case
    // name is streamed so a failure says which case did not throw.
    struct Case { const char* what; void (*damage)(SkeletonFileContent&); };
    const Case cases[] = {
        {"too many joints", [](SkeletonFileContent& c) { c.joints.resize(MAX_JOINTS + 1, {"x", 0, {}}); }},
        {"too many animations", [](SkeletonFileContent& c) { c.animations.resize(MAX_ANIMATIONS + 1); }},
        {"no animation", [](SkeletonFileContent& c) { c.animations.clear(); }},
        {"too many events", [](SkeletonFileContent& c) { c.animations[0].events.resize(MAX_EVENTS_PER_ANIM + 1); }},
        {"too many keys", [](SkeletonFileContent& c) { c.animations[0].keyframes[0].resize(MAX_KEYFRAMES + 1); }},
        {"keys for a missing joint", [](SkeletonFileContent& c) { c.animations[0].keyframes.resize(3); }},
        {"root not first", [](SkeletonFileContent& c) { c.joints[0].parent = 1; }},
        {"own parent", [](SkeletonFileContent& c) { c.joints[1].parent = 1; }},
        {"missing parent", [](SkeletonFileContent& c) { c.joints[1].parent = 7; }},
        {"no normals", [](SkeletonFileContent& c) { c.model.models[0].meshes[0].normals.clear(); }},
        {"bad joint", [](SkeletonFileContent& c) { c.jointOfPoint = [](const Point3D&) { return 2; }; }},
        {"no binding", [](SkeletonFileContent& c) { c.jointOfPoint = nullptr; }},
        {"split point", [](SkeletonFileContent& c) {
             // The new point lies 0.0001 from vertex 2, yet the list gives it joint 0 while vertex
             // 2 gets joint 1.
             c.model.models[0].meshes[0].points.push_back({10, 0, 0.0001f});
             c.model.models[0].meshes[0].normals.push_back({0, 1, 0});
             c.vertexJoints = {{0, 0, 1, 1, 0}};
         }},
        {"too many shared vertices", [](SkeletonFileContent& c) {
             ThreeDMFMesh& m = c.model.models[0].meshes[0];
             // All vertices share one position, so together they exceed MAX_POINT_REFS references
             // to a single point.
             m.points.assign(MAX_POINT_REFS + 1, Point3D{1, 1, 1});
             m.normals.assign(MAX_POINT_REFS + 1, Vector3D{0, 1, 0});
             m.triangles = {0, 1, 2};
         }},
    };
    for (const Case& c : cases) {
        SkeletonFileContent content = TwoJointArm();
        c.damage(content);
        EXPECT_THROW(BuildSkeletonResources(content), std::invalid_argument) << c.what;
    }
}

TEST(SkeletonWriter, VertexJointsBindByMeshAndVertex)
{
    SkeletonFileContent c = TwoJointArm();
    c.jointOfPoint = nullptr;
    // With jointOfPoint null, the joints come from this list: vertex 0 goes to the shoulder and
    // three vertices to the elbow, giving 2 and 6 bytes.
    c.vertexJoints = {{0, 1, 1, 1}};
    const ResourceForkBuilder fork = BuildSkeletonResources(c);
    EXPECT_EQ(SizeOf(fork, "BonP", 1000), 2u);
    EXPECT_EQ(SizeOf(fork, "BonP", 1001), 6u);
    // Two entries for a four-vertex mesh must be refused.
    c.vertexJoints = {{0, 1}};
    EXPECT_THROW(BuildSkeletonResources(c), std::invalid_argument);
}
