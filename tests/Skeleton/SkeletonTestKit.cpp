/*
 * Builds skeleton definitions and skeleton file contents in memory, so tests need no files.
 * TestSkeleton allocates every array of its SkeletonDef up front at fixed capacities. AddKey and
 * AddEvent append into those arrays. Bind then decomposes meshes into the def and fills per-joint
 * point and normal lists, and each Bone keeps pointers into those lists. MakeTestSkeletonObj wraps
 * the def in a zeroed object, so the TestSkeleton must outlive it. The two content functions feed
 * the skeleton writer.
 */
#include "Skeleton/SkeletonTestKit.h"

#include <cstring>

#include "System/Alerts.h"
#include "lib/SkeletonWriter.h"

TestSkeleton::TestSkeleton(int numJoints, int numAnims)
{
    // Both counts are narrowed to uint8_t, so they must fit in 0..255 for the loops and the
    // destructor to match the allocations.
    def.NumBones = static_cast<uint8_t>(numJoints);
    def.numAnims = static_cast<uint8_t>(numAnims);
    // Value-initialised to zero, because AddEvent uses each count as the next free slot.
    def.NumAnimEvents = new uint8_t[numAnims]();
    def.AnimEventTable = Alloc2DArrayOf<AnimEvent>(numAnims, MAX_EVENTS_PER_ANIM);
    def.Bones = new Bone[numJoints]();
    for (int j = 0; j < numJoints; j++) {
        // Default hierarchy is a chain: with 3 joints the parents are -1, 0 and 1. SetParent
        // overrides it.
        def.Bones[j].parent = j - 1;
        // One row of MAX_KEYFRAMES keys per animation for each joint. numKeyFrames starts at zero
        // because def is value-initialised.
        def.JointKeyframes[j].keyFrames = Alloc2DArrayOf<JointKeyframe>(numAnims, MAX_KEYFRAMES);
    }
    // Fixed-capacity buffers that DecomposeATriMesh fills during Bind.
    def.decomposedTriMeshPtrs = new TriMeshData*[MAX_DECOMPOSED_TRIMESHES]();
    def.decomposedPointList = new DecomposedPoint[MAX_DECOMPOSED_POINTS]();
    def.decomposedNormalsList = new Vector3D[MAX_DECOMPOSED_NORMALS]();
    // One list per joint. Bind fills them, and the Bones point into their storage.
    mPointLists.resize(numJoints);
    mNormalLists.resize(numJoints);
}

TestSkeleton::~TestSkeleton()
{
    delete[] def.NumAnimEvents;
    Free2DArrayOf(def.AnimEventTable);
    delete[] def.Bones;
    // Loops over def.NumBones, so that field must still equal the joint count the constructor
    // used.
    for (int j = 0; j < def.NumBones; j++)
        Free2DArrayOf(def.JointKeyframes[j].keyFrames);
    delete[] def.decomposedTriMeshPtrs;
    delete[] def.decomposedPointList;
    delete[] def.decomposedNormalsList;
}

// Keys are stored in call order at slot numKeyFrames[anim]. Fewer than MAX_KEYFRAMES keys may be
// added per joint and animation.
void TestSkeleton::AddKey(int joint, int anim, int time, Point3D position, Vector3D rotation, Vector3D scale,
                          int easing)
{
    // A reference, so the post-increment below advances the count stored in def.
    int8_t& n = def.JointKeyframes[joint].numKeyFrames[anim];
    JointKeyframe& k = def.JointKeyframes[joint].keyFrames[anim][n++];
    k.time = time;
    k.easing = easing;
    k.position = position;
    k.rotation = rotation;
    k.scale = scale;
}

void TestSkeleton::AddEvent(int anim, int time, int type, int value)
{
    // Same append pattern as AddKey, capped by MAX_EVENTS_PER_ANIM. time is narrowed to int16_t,
    // and type and value to uint8_t.
    AnimEvent& e = def.AnimEventTable[anim][def.NumAnimEvents[anim]++];
    e.time = static_cast<int16_t>(time);
    e.type = static_cast<uint8_t>(type);
    e.value = static_cast<uint8_t>(value);
}

void TestSkeleton::Bind(std::vector<TriMeshData*> meshes, const std::vector<Point3D>& restPositions,
                        int (*jointOfPoint)(const Point3D& modelPosition))
{
    // Meshes are decomposed in vector order, and that order is the mesh index the point references
    // record.
    for (TriMeshData* mesh : meshes)
        DecomposeATriMesh(&def, mesh);

    // Clearing first lets Bind run again. restPositions needs at least NumBones entries.
    for (int j = 0; j < def.NumBones; j++) {
        mPointLists[j].clear();
        mNormalLists[j].clear();
        def.Bones[j].restPosition = restPositions[j];
    }
    for (int p = 0; p < def.numDecomposedPoints; p++) {
        DecomposedPoint& dp = def.decomposedPointList[p];
        // The returned joint must be in 0..NumBones-1, since it indexes restPositions and the
        // lists.
        const int j = jointOfPoint(dp.modelPosition);
        const Point3D& rest = restPositions[j];
        // The offset is absolute: point (15,0,0) on a joint resting at (10,0,0) gives (5,0,0).
        dp.jointOffset = Point3D{dp.modelPosition.x - rest.x, dp.modelPosition.y - rest.y,
                                 dp.modelPosition.z - rest.z};
        mPointLists[j].push_back(static_cast<int16_t>(p));
        // Each normal the point references is added once per joint. Two shoulder points sharing
        // one normal give a single entry.
        for (int r = 0; r < dp.refCount; r++) {
            bool have = false;
            for (int16_t n : mNormalLists[j])
                have = have || n == dp.refNormal[r];
            if (!have)
                mNormalLists[j].push_back(dp.refNormal[r]);
        }
    }
    // Pointers are taken only after every push_back, because a reallocation would leave earlier
    // data() pointers dangling.
    for (int j = 0; j < def.NumBones; j++) {
        def.Bones[j].pointCount = static_cast<uint16_t>(mPointLists[j].size());
        def.Bones[j].pointList = mPointLists[j].data();
        def.Bones[j].normalCount = static_cast<uint16_t>(mNormalLists[j].size());
        def.Bones[j].normalList = mNormalLists[j].data();
    }
}

std::unique_ptr<SkeletonObj> MakeTestSkeletonObj(TestSkeleton& skeleton)
{
    auto obj = std::make_unique<SkeletonObj>();
    // Zeroes every field before the definition and play rate are set.
    std::memset(obj.get(), 0, sizeof(SkeletonObj));
    obj->definition = &skeleton.def;
    obj->playRate = 1.0f;
    return obj;
}

TriMeshData* MakeTestMesh(const std::vector<Point3D>& points)
{
    const int n = static_cast<int>(points.size());
    // n / 3 triangles: with 7 points, the seventh is stored but belongs to no triangle.
    TriMeshData* mesh = TriMesh_New(n / 3, n, kMeshHasNormals);
    for (int i = 0; i < n; i++)
        mesh->points[i] = points[i];
    for (int t = 0; t < n / 3; t++)
        for (int c = 0; c < 3; c++)
            mesh->triangles[3 * t + c] = static_cast<uint32_t>(3 * t + c);
    return mesh;
}

// A three-joint creature: body (root), head (child of the body) and tail (child of the body), two meshes.
SkeletonFileContent TestCreatureContent()
{
    SkeletonFileContent c;
    // Each joint is name, parent index and rest position.
    c.joints = {{"Body", -1, {0, 0, 0}}, {"Head", 0, {0, 0, -10}}, {"Tail", 0, {0, 0, 10}}};
    ThreeDMFModel& model = c.model.models.emplace_back();
    ThreeDMFMesh& body = model.meshes.emplace_back();
    body.points = {{-2, 0, -2}, {2, 0, -2}, {0, 3, 0}, {0, 0, -12}, {0, 2, -11}, {0, 0, 14}};
    body.normals = {{0, 1, 0}, {0, 1, 0}, {0, 2, 0}, {0, 0, -1}, {0, 1, -1}, {0, 0, 1}};
    body.triangles = {0, 1, 2, 3, 4, 0, 5, 2, 1};
    ThreeDMFMesh& eye = model.meshes.emplace_back();
    eye.points = {{0, 2, -11}, {0.0005f, 2, -11}, {1, 2, -11}};   // two of them merge with the head point
    eye.normals = {{0, 1, -1}, {0, 1, -1}, {1, 0, 0}};
    eye.triangles = {0, 1, 2};
    // Chooses the joint by z: (0,0,-12) and (0,2,-11) go to the head, (0,0,14) to the tail, and
    // the rest to the body.
    c.jointOfPoint = [](const Point3D& p) { return p.z < -9 ? 1 : p.z > 9 ? 2 : 0; };

    SkeletonAnimContent& walk = c.animations.emplace_back();
    walk.name = "Walk";
    // Outer index is the joint and inner entries are its keys, so the body has 2 keys, the head 3
    // and the tail 1.
    walk.keyframes = {
        {SkeletonKey(0, {0, 0, 0}), SkeletonKey(10, {0, 1, 0}, {0, 0.5f, 0}, {1, 1, 1}, kKeyframeEasing_InOut)},
        {SkeletonKey(0, {0, 0, -10}), SkeletonKey(5, {0, 0, -10}, {0.3f, 0, 0}), SkeletonKey(10, {0, 0, -10})},
        {SkeletonKey(0, {0, 0, 10}, {0, 0, 0}, {2, 2, 2})},
    };
    walk.events = {{3, kAnimEventSetFlag, 1}, {10, kAnimEventLoop, 0}};
    SkeletonAnimContent& wag = c.animations.emplace_back();
    wag.name = "Wag";
    // The head's empty list gives that joint no keys in this animation.
    wag.keyframes = {{SkeletonKey(0, {0, 0, 0})}, {}, {SkeletonKey(0, {0, 0, 10}), SkeletonKey(4, {1, 0, 10})}};
    wag.events = {{4, kAnimEventZigZag, 0}};
    return c;
}


// Upper arm from x = -60 to -4 (joint 0 at -60), forearm from 4 to 60 (joint 1, the elbow, at 0); flat quads
// 8 high facing +z. "Straight" holds the rest pose; "Bent" turns the elbow 90 degrees about z (forearm up).
SkeletonFileContent TestArmContent()
{
    SkeletonFileContent c;
    c.joints = {{"Shoulder", -1, {-60, 0, 0}}, {"Elbow", 0, {0, 0, 0}}};
    ThreeDMFModel& model = c.model.models.emplace_back();
    // Two quads, each 56 wide, starting at x = -60 and x = 4.
    for (float x0 : {-60.0f, 4.0f}) {
        ThreeDMFMesh& m = model.meshes.emplace_back();
        m.points = {{x0, -4, 0}, {x0 + 56, -4, 0}, {x0 + 56, 4, 0}, {x0, 4, 0}};
        m.normals.assign(4, Vector3D{0, 0, 1});
        m.triangles = {0, 1, 2, 0, 2, 3};
        m.diffuse[0] = 1;
        m.diffuse[1] = 1;
        m.diffuse[2] = 0;
    }
    // x < 0 puts the whole upper-arm quad on the shoulder and the forearm quad on the elbow.
    c.jointOfPoint = [](const Point3D& p) { return p.x < 0 ? 0 : 1; };
    SkeletonAnimContent& straight = c.animations.emplace_back();
    straight.name = "Straight";
    straight.keyframes = {{SkeletonKey(0, {-60, 0, 0})}, {SkeletonKey(0, {60, 0, 0})}};
    SkeletonAnimContent& bent = c.animations.emplace_back();
    bent.name = "Bent";
    bent.keyframes = {{SkeletonKey(0, {-60, 0, 0})}, {SkeletonKey(0, {60, 0, 0}, {0, 0, 1.5707963f})}};
    return c;
}
