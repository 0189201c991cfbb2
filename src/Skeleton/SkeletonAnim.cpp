// Skeleton animation playback: the animation clock, events, blending, keyframe interpolation and joint matrices.
//
// The clock runs in animation ticks (30 per second, scaled by playRate). Each frame either advances the blend or
// advances the clock and fires the events it passed; then every joint's pose is interpolated from its keyframes
// (or blended) and turned into a matrix relative to its parent joint.
#include "Skeleton/SkeletonAnim.h"

#include <cmath>
#include <cstring>

#include "Skeleton/SkeletonAssert.h"
#include "Skeleton/SkeletonSound.h"

// Smoothstep table read by AccelerationPercent; BuildAccelerationCurve must fill it before any
// eased keyframe is interpolated, or every lookup reads zero.
float gAccelerationCurve[ACCELERATION_CURVE_SIZE];
bool gMuteSkeletonSounds = false;

namespace {

constexpr int kMaxFlagsInObjNode = 4;      // the size of an object's EventFlags
constexpr int kMaxJumpsPerUpdate = 2;      // loop and zigzag events handled in one frame

// First event of the animation whose time is at or after t; 0 when there is none.
uint8_t FirstEventAtOrAfter(const SkeletonDef* def, int anim, float t)
{
    // Returns 0 also when every event is before t, the same index as the first event, so callers
    // cannot tell the two cases apart.
    const int n = def->NumAnimEvents[anim];
    const AnimEvent* events = def->AnimEventTable[anim];
    for (int i = 0; i < n; i++) {
        if (static_cast<float>(events[i].time) >= t)
            return static_cast<uint8_t>(i);
    }
    return 0;
}

// Largest keyframe tick of an animation over all joints.
float CalcAnimLength(const SkeletonDef* def, int anim)
{
    float length = 0.0f;
    for (int j = 0; j < def->NumBones; j++) {
        const int n = def->JointKeyframes[j].numKeyFrames[anim];
        const JointKeyframe* keys = def->JointKeyframes[j].keyFrames[anim];
        for (int k = 0; k < n; k++) {
            const float t = static_cast<float>(keys[k].time);
            if (t > length)
                length = t;
        }
    }
    return length;
}

// Puts the clock, mark, events, direction, blend and rate back to the start of animNum; loopMode
// is left as it was.
void ResetPlayback(SkeletonObj* skeleton, int animNum)
{
    skeleton->animNum = static_cast<uint8_t>(animNum);
    skeleton->animClock = 0.0f;
    skeleton->markTime = 0.0f;
    skeleton->nextEvent = 0;
    skeleton->playDirection = false;
    skeleton->animLength = CalcAnimLength(skeleton->definition, animNum);
    skeleton->stopped = false;
    skeleton->blending = false;
    skeleton->playRate = 1.0f;
}

// Uniform scale shared by blending and interpolation: the z scales weighted, unless both poses are unscaled.
Vector3D MixScale(const Vector3D& from, const Vector3D& to, float wFrom, float wTo)
{
    // Only the x components decide whether scaling applies, and the result is uniform from the z
    // components: from (1,1,1) to (2,2,2) at weights 0.5 each gives (1.5,1.5,1.5).
    if (from.x != 1.0f || to.x != 1.0f) {
        const float s = wFrom * from.z + wTo * to.z;
        return Vector3D{s, s, s};
    }
    return Vector3D{1.0f, 1.0f, 1.0f};
}

void MixPose(JointKeyframe* out, const JointKeyframe& from, const JointKeyframe& to, float wFrom, float wTo)
{
    out->position.x = wFrom * from.position.x + wTo * to.position.x;
    out->position.y = wFrom * from.position.y + wTo * to.position.y;
    out->position.z = wFrom * from.position.z + wTo * to.position.z;
    out->rotation.x = wFrom * from.rotation.x + wTo * to.rotation.x;
    out->rotation.y = wFrom * from.rotation.y + wTo * to.rotation.y;
    out->rotation.z = wFrom * from.rotation.z + wTo * to.rotation.z;
    out->scale = MixScale(from.scale, to.scale, wFrom, wTo);
}

// Interpolates one joint's keyframes at the clock.
void InterpolateJoint(JointKeyframe* pose, const JointKeyframe* keys, int numKeys, float clock)
{
    // Finds the first keyframe at or after the clock; numKeys must be at least 1, which
    // Skeleton_UpdateJoints ensures by stopping at a joint with none.
    int k = 0;
    while (k < numKeys && static_cast<float>(keys[k].time) < clock)
        k++;

    if (k == numKeys) {                                // no keyframe reaches the clock: hold the last
        *pose = keys[numKeys - 1];
        return;
    }
    // A clock at or before the first keyframe, or exactly on one, takes that keyframe whole.
    if (k == 0 || static_cast<float>(keys[k].time) == clock) {
        *pose = keys[k];
        return;
    }

    const JointKeyframe& a = keys[k - 1];
    const JointKeyframe& b = keys[k];
    const float t0 = static_cast<float>(a.time);
    const float t1 = static_cast<float>(b.time);
    float e = (clock - t0) / (t1 - t0);                // in (0, 1]: t0 < clock <= t1
    // Keys at ticks 10 and 20 with the clock at 14 give e = 0.4 toward b and f = 0.6 toward a.
    float f = 1.0f - e;

    switch (a.easing) {
    case kKeyframeEasing_InOut:
        // Eases the weight of a through the smoothstep table: f = 0.6 reads index 1199, about
        // 0.647, so e becomes about 0.353.
        f = AccelerationPercent(f);
        e = 1.0f - f;
        break;
    case kKeyframeEasing_In: {
        // Uses the first half of the curve, which rises from 0 to 0.5, doubled: f = 0.6 reads
        // index 599, giving g ≈ 0.431; the clamps keep the weights within [0, 1].
        const float g = 2.0f * AccelerationPercent(f * 0.5f);
        if (g > 1.0f) {
            f = 1.0f;
            e = 0.0f;
        } else {
            f = g > 0.0f ? g : 0.0f;
            e = 1.0f - f;
        }
        break;
    }
    case kKeyframeEasing_Out: {
        // Mirror of the In case on the weight of b: e = 0.4 reads index 399, about 0.104, giving e
        // ≈ 0.207 and f ≈ 0.793.
        const float g = 2.0f * AccelerationPercent(e * 0.5f);
        if (g > 1.0f) {
            e = 1.0f;
            f = 0.0f;
        } else {
            e = g > 0.0f ? g : 0.0f;
            f = 1.0f - e;
        }
        break;
    }
    default:                                           // linear (and any unknown mode)
        break;
    }

    MixPose(pose, a, b, f, e);
    // MixPose leaves time and easing alone; the pose takes them from the earlier keyframe.
    pose->time = a.time;
    pose->easing = a.easing;
}

void HandleSoundEvent(int value, const Point3D& objectPosition)
{
    if (gMuteSkeletonSounds)
        return;
    Skeleton_PlayEventSound(value, objectPosition);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// BuildAccelerationCurve: a smoothstep table, entry i = (3 - 2t) t^2 with t = i / 2000.

void BuildAccelerationCurve()
{
    for (int i = 0; i < ACCELERATION_CURVE_SIZE; i++) {
        // The last entry, i = 1999, is close to 1 but not exactly, since t stops at 0.9995.
        const float t = static_cast<float>(i) / static_cast<float>(ACCELERATION_CURVE_SIZE);
        gAccelerationCurve[i] = (3.0f - 2.0f * t) * t * t;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// AccelerationPercent

float AccelerationPercent(float percent)
{
    GAME_ASSERT(percent >= 0.0f);
    GAME_ASSERT(percent <= 1.0f);
    // Scales by SIZE - 1 so percent 1 reads the last entry, 1999; the asserts before keep the
    // index within the table.
    const int i = static_cast<int>(percent * static_cast<float>(ACCELERATION_CURVE_SIZE - 1));
    GAME_ASSERT(gAccelerationCurve[i] >= 0.0f);
    GAME_ASSERT(gAccelerationCurve[i] <= 1.0f);
    return gAccelerationCurve[i];
}

// ---------------------------------------------------------------------------------------------------------------
// SetSkeletonAnim

void SetSkeletonAnim(SkeletonObj* skeleton, int animNum)
{
    GAME_ASSERT(skeleton);
    // Unlike BlendToSkeletonAnim, a bad animNum is a fatal assertion here rather than a silent
    // return.
    GAME_ASSERT_MESSAGE(animNum >= 0 && animNum < skeleton->definition->numAnims, "illegal animNum");
    ResetPlayback(skeleton, animNum);
}

// ---------------------------------------------------------------------------------------------------------------
// BlendToSkeletonAnim

void BlendToSkeletonAnim(SkeletonObj* skeleton, int animNum, float speed)
{
    if (!skeleton)
        return;
    const SkeletonDef* def = skeleton->definition;
    if (animNum < 0 || animNum >= def->numAnims)
        return;

    // Blending ends on each joint's first keyframe, the same pose the new animation shows at clock
    // 0, so the switch from blend to playback has no jump.
    ResetPlayback(skeleton, animNum);
    skeleton->blendRate = speed;
    skeleton->blendAmount = 0.0f;
    skeleton->blending = true;

    for (int j = 0; j < def->NumBones; j++) {
        // blendFrom takes the pose currently shown; a joint with no keyframe in the new animation
        // blends to its own pose and so stays still.
        skeleton->blendFrom[j] = skeleton->jointPose[j];
        if (def->JointKeyframes[j].numKeyFrames[animNum] > 0)
            skeleton->blendTo[j] = def->JointKeyframes[j].keyFrames[animNum][0];
        else
            skeleton->blendTo[j] = skeleton->jointPose[j];
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Skeleton_Animate

void Skeleton_Animate(SkeletonObj* skeleton, float frameStep, uint8_t* eventFlags, const Point3D& objectPosition)
{
    if (!skeleton)
        return;

    if (skeleton->blending) {
        // The clock and events wait while blending: speed 2 finishes in half a second. The flag is
        // cleared before the joints update, so the finishing frame already shows the pose at clock
        // 0.
        skeleton->blendAmount += frameStep * skeleton->blendRate;
        if (skeleton->blendAmount >= 1.0f)
            skeleton->blending = false;
        Skeleton_UpdateJoints(skeleton);
        return;
    }

    const SkeletonDef* def = skeleton->definition;
    const int anim = skeleton->animNum;
    // Seconds to ticks: at 60 frames per second and playRate 1 a frame moves the clock half a
    // tick.
    const float step = frameStep * ANIMATION_TICKS_PER_SECOND * skeleton->playRate;
    float time;
    bool backwards = skeleton->playDirection;
    int nextEvent = skeleton->nextEvent;

    if (!backwards) {
        time = skeleton->animClock + step;
    } else {
        time = skeleton->animClock - step;
        // Passing below the mark reflects the clock off it: mark 10, clock 11, step 3 gives 8,
        // reflected to 12. After a zigzag play turns forward again; otherwise the animation is
        // marked stopped.
        if (time < skeleton->markTime) {
            time = 2.0f * skeleton->markTime - time;
            if (skeleton->loopMode == 2) {
                backwards = false;
                nextEvent = skeleton->markTime == 0.0f ? 0 : FirstEventAtOrAfter(def, anim, time);
            } else {
                skeleton->stopped = true;
            }
        }
    }

    // Events passed by the clock. Loop and zigzag events jump the clock; two jumps per frame at most, so a
    // degenerate animation can never keep this loop spinning.
    const int numEvents = def->NumAnimEvents[anim];
    const AnimEvent* events = def->AnimEventTable[anim];
    int jumps = 0;
    while (nextEvent < numEvents && static_cast<float>(events[nextEvent].time) <= time
           && jumps < kMaxJumpsPerUpdate) {
        const AnimEvent& ev = events[nextEvent];
        const float eventTime = static_cast<float>(ev.time);
        switch (ev.type) {
        case kAnimEventStop:
            skeleton->stopped = true;
            nextEvent++;
            break;

        case kAnimEventLoop:
            if (skeleton->markTime != 0.0f) {
                // Jumps back past the mark by the overshoot: mark 10, loop event at 40, time 42
                // gives 12, and events resume from the first at or after 12.
                time = skeleton->markTime + (time - eventTime);
                nextEvent = FirstEventAtOrAfter(def, anim, time);
                jumps++;
            } else if (ev.time == 0) {
                // A loop back to its own tick 0 would loop forever without moving: it ends the animation.
                skeleton->stopped = true;
                nextEvent++;
            } else {
                // Without a mark the loop restarts from tick 0 keeping the overshoot: event at 40,
                // time 42 gives 2, and every event can fire again.
                time = time - eventTime;
                nextEvent = 0;
                jumps++;
            }
            break;

        case kAnimEventZigZag:
            // Mirrors the clock about the event and plays backwards from then on: event at 40,
            // time 42 gives 38; the loop only compares forward, so later events wait until play
            // turns forward.
            skeleton->loopMode = 2;
            backwards = true;
            time = 2.0f * eventTime - time;
            nextEvent++;
            jumps++;
            break;

        case kAnimEventSetLoopBack:
            // Sets the tick a later loop event jumps back to and that backward play reflects off.
            skeleton->markTime = eventTime;
            nextEvent++;
            break;

        case kAnimEventSound:
            HandleSoundEvent(ev.value, objectPosition);
            nextEvent++;
            break;

        case kAnimEventSetFlag:
        case kAnimEventClearFlag: {
            const int eventValue = ev.value;
            // Flag values index the four-entry flag array, so values 4 and above fail the
            // assertion.
            GAME_ASSERT_MESSAGE(eventValue < kMaxFlagsInObjNode, "eventValue < MAX_FLAGS_IN_OBJNODE");
            if (eventFlags)
                eventFlags[eventValue] = ev.type == kAnimEventSetFlag ? 1 : 0;
            nextEvent++;
            break;
        }

        default:
            nextEvent++;
            break;
        }
    }

    // The clock, event index and direction are written back only after every event is handled,
    // since the events above work on the local copies.
    skeleton->animClock = time;
    skeleton->nextEvent = static_cast<uint8_t>(nextEvent);
    skeleton->playDirection = backwards;

    Skeleton_UpdateJoints(skeleton);
}

// ---------------------------------------------------------------------------------------------------------------
// Skeleton_UpdateJoints

void Skeleton_UpdateJoints(SkeletonObj* skeleton)
{
    if (skeleton->meshesInWorldSpace)
        return;

    const SkeletonDef* def = skeleton->definition;
    const int anim = skeleton->animNum;

    for (int j = 0; j < def->NumBones; j++) {
        JointKeyframe* pose = &skeleton->jointPose[j];
        if (skeleton->blending) {
            const float p = skeleton->blendAmount;
            // blendAmount 0.25 gives 75% of the old pose and 25% of the first keyframe.
            MixPose(pose, skeleton->blendFrom[j], skeleton->blendTo[j], 1.0f - p, p);
        } else {
            const int n = def->JointKeyframes[j].numKeyFrames[anim];
            if (n <= 0)
                break;                      // this joint and the later ones keep their last pose
            InterpolateJoint(pose, def->JointKeyframes[j].keyFrames[anim], n, skeleton->animClock);
        }
        Skeleton_MakeJointMatrix(*pose, &skeleton->jointTransforms[j]);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Skeleton_MakeJointMatrix

void Skeleton_MakeJointMatrix(const JointKeyframe& pose, Matrix4x4* out)
{
    const float sx = std::sin(pose.rotation.x), cx = std::cos(pose.rotation.x);
    const float sy = std::sin(pose.rotation.y), cy = std::cos(pose.rotation.y);
    const float sz = std::sin(pose.rotation.z), cz = std::cos(pose.rotation.z);

    float (*m)[4] = out->value;
    m[0][0] = cy * cz;
    m[0][1] = cy * sz;
    m[0][2] = -sy;
    m[1][0] = sx * sy * cz - cx * sz;
    m[1][1] = sx * sy * sz + cx * cz;
    m[1][2] = sx * cy;
    m[2][0] = cx * sy * cz + sx * sz;
    m[2][1] = cx * sy * sz - sx * cz;
    m[2][2] = cx * cy;

    const Vector3D& s = pose.scale;
    // Scale multiplies each column of the rotation, x into column 0 and so on; unit scale skips
    // the work.
    if (!(s.x == 1.0f && s.y == 1.0f && s.z == 1.0f)) {
        for (int r = 0; r < 3; r++) {
            m[r][0] *= s.x;
            m[r][1] *= s.y;
            m[r][2] *= s.z;
        }
    }
    m[0][3] = m[1][3] = m[2][3] = 0.0f;
    m[3][0] = pose.position.x;
    m[3][1] = pose.position.y;
    m[3][2] = pose.position.z;
    m[3][3] = 1.0f;
}

// ---------------------------------------------------------------------------------------------------------------
// Skeleton_JointFullMatrix

void Skeleton_JointFullMatrix(const SkeletonObj* skeleton, int jointNum, const Matrix4x4& objectTransform,
                              Matrix4x4* outMatrix)
{
    const SkeletonDef* def = skeleton->definition;
    if (jointNum < 0 || jointNum >= def->NumBones)
        ShowFatalAlert("FindJointFullMatrix: illegal jointNum!");

    // For joint 3 with parent 1 whose parent is 0, m becomes J3 · J1 · J0 and then times
    // objectTransform: each ancestor multiplies on the right.
    Matrix4x4 m = skeleton->jointTransforms[jointNum];
    Matrix4x4 tmp;
    // The loader guarantees parents form a tree, so this walk ends within NumBones steps.
    for (int parent = def->Bones[jointNum].parent; parent >= 0; parent = def->Bones[parent].parent) {
        MatrixMultiplyFast(&m, &skeleton->jointTransforms[parent], &tmp);
        m = tmp;
    }
    MatrixMultiplyFast(&m, &objectTransform, outMatrix);
}
