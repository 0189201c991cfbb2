// Playback: the clock, events, interpolation, blending and joint matrices against hand-computed poses.
#include <gtest/gtest.h>

#include <cmath>

#include "QD3D/FatalAlertExpect.h"
#include "Skeleton/SkeletonTestKit.h"

namespace {

constexpr float kStep60 = 1.0f / 60.0f;      // one frame at 60 fps: 0.5 ticks

// The acceleration curve is built before every test, since eased interpolation and
// AccelerationPercent read it.
struct AnimTest : ::testing::Test {
    void SetUp() override { BuildAccelerationCurve(); }

    void Animate(SkeletonObj* s, float frameStep = kStep60)
    {
        // Passes the fixture's flags as the object's flag bytes, so flag events show up in them.
        Skeleton_Animate(s, frameStep, flags, Point3D{0, 0, 0});
    }

    // Four flag bytes: an event naming flag 4 is out of range and fatal.
    uint8_t flags[4] = {};
};

// One joint, animation 0 from (0,0,0) at tick 0 to (10,20,-40) at tick 10, with the given easing.
void AddRamp(TestSkeleton& sk, int easing, int anim = 0)
{
    sk.AddKey(0, anim, 0, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, easing);
    sk.AddKey(0, anim, 10, {10, 20, -40}, {1, 0, 0}, {1, 1, 1}, easing);
}

// Builds a fresh object, sets the clock directly and updates the joints without advancing. Key 1
// has x 10, so x / 10 is the fraction of the way.
float PoseAt(TestSkeleton& sk, float clock)
{
    auto s = MakeTestSkeletonObj(sk);
    SetSkeletonAnim(s.get(), 0);
    s->animClock = clock;
    Skeleton_UpdateJoints(s.get());
    return s->jointPose[0].position.x / 10.0f;      // fraction of the way from key 0 to key 1
}

} // namespace

TEST_F(AnimTest, ClockAdvancesThirtyTicksPerSecondTimesPlayRate)
{
    TestSkeleton sk(1, 1);
    AddRamp(sk, 0);
    auto s = MakeTestSkeletonObj(sk);
    SetSkeletonAnim(s.get(), 0);
    // 1/60 s at 30 ticks per second is 0.5. At play rate 2 the next frame adds 1.0, reaching 1.5;
    // the length is the last key's tick, 10.
    Animate(s.get());
    EXPECT_FLOAT_EQ(s->animClock, 0.5f);
    s->playRate = 2.0f;
    Animate(s.get());
    EXPECT_FLOAT_EQ(s->animClock, 1.5f);
    EXPECT_FLOAT_EQ(s->animLength, 10.0f);
}

TEST_F(AnimTest, LinearInterpolationGivesTheExactMidpointPoseAndMatrix)
{
    TestSkeleton sk(1, 1);
    AddRamp(sk, kKeyframeEasing_Linear);
    auto s = MakeTestSkeletonObj(sk);
    SetSkeletonAnim(s.get(), 0);
    // Clock 5 is halfway between ticks 0 and 10: position (5, 10, -20) and rotation 0.5 about x.
    s->animClock = 5.0f;
    Skeleton_UpdateJoints(s.get());

    const JointKeyframe& p = s->jointPose[0];
    EXPECT_FLOAT_EQ(p.position.x, 5.0f);
    EXPECT_FLOAT_EQ(p.position.y, 10.0f);
    EXPECT_FLOAT_EQ(p.position.z, -20.0f);
    EXPECT_FLOAT_EQ(p.rotation.x, 0.5f);
    // Rotation of 0.5 rad about x, translated to the pose position.
    const Matrix4x4& m = s->jointTransforms[0];
    EXPECT_NEAR(m.value[1][1], std::cos(0.5f), 1e-6);
    EXPECT_NEAR(m.value[1][2], std::sin(0.5f), 1e-6);
    EXPECT_NEAR(m.value[2][1], -std::sin(0.5f), 1e-6);
    EXPECT_FLOAT_EQ(m.value[3][0], 5.0f);
    EXPECT_FLOAT_EQ(m.value[3][1], 10.0f);
    EXPECT_FLOAT_EQ(m.value[3][2], -20.0f);
    EXPECT_FLOAT_EQ(m.value[3][3], 1.0f);
}

TEST_F(AnimTest, EasingModesFollowTheAccelerationCurve)
{
    // Curve entries used: i / 2000 = t, value (3 - 2t) t^2.
    auto curve = [](int i) { double t = i / 2000.0; return (3 - 2 * t) * t * t; };
    struct Case { int easing; float clock; double fraction; };
    const Case cases[] = {
        {kKeyframeEasing_Linear, 2.5f, 0.25},
        {kKeyframeEasing_InOut, 5.0f, 1 - curve(999)},          // within 0.001 of the midpoint
        {kKeyframeEasing_InOut, 2.5f, 1 - curve(1499)},         // about 0.157 of the way
        {kKeyframeEasing_In, 2.5f, 1 - 2 * curve(749)},         // f = 2 AP(0.375)
        {kKeyframeEasing_In, 7.5f, 1 - 2 * curve(249)},         // f = 2 AP(0.125)
        {kKeyframeEasing_Out, 2.5f, 2 * curve(249)},            // e = 2 AP(0.125)
        {kKeyframeEasing_Out, 7.5f, 2 * curve(749)},            // e = 2 AP(0.375)
        {99, 2.5f, 0.25},                                       // unknown easing: linear
    };
    // Each case builds its own skeleton so the keys' easing is the only difference.
    for (const Case& c : cases) {
        TestSkeleton sk(1, 1);
        AddRamp(sk, c.easing);
        EXPECT_NEAR(PoseAt(sk, c.clock), c.fraction, 1e-5) << "easing " << c.easing << " clock " << c.clock;
    }
    // The same InOut curve checked against round numbers: midpoint 0.5 and quarter point about
    // 0.157.
    TestSkeleton sk(1, 1);
    AddRamp(sk, kKeyframeEasing_InOut);
    EXPECT_NEAR(PoseAt(sk, 5.0f), 0.5, 0.001);
    EXPECT_NEAR(PoseAt(sk, 2.5f), 0.157, 0.001);
}

TEST_F(AnimTest, ClockOutsideTheKeyframesHoldsTheEndPoses)
{
    TestSkeleton sk(1, 1);
    // Keys at ticks 4 and 8 with x 1 and 3. PoseAt divides by 10, hence the * 10; tick 6 is
    // halfway, giving x 2.
    sk.AddKey(0, 0, 4, {1, 0, 0});
    sk.AddKey(0, 0, 8, {3, 0, 0});
    EXPECT_FLOAT_EQ(PoseAt(sk, 0.0f) * 10, 1.0f);      // before the first key: key 0
    EXPECT_FLOAT_EQ(PoseAt(sk, 8.0f) * 10, 3.0f);      // exactly on a key
    EXPECT_FLOAT_EQ(PoseAt(sk, 50.0f) * 10, 3.0f);     // past the last: the last
    EXPECT_FLOAT_EQ(PoseAt(sk, 6.0f) * 10, 2.0f);
}

TEST_F(AnimTest, ScaleIsUniformFromTheZScalesUnlessBothPosesAreUnscaled)
{
    TestSkeleton sk(1, 1);
    sk.AddKey(0, 0, 0, {0, 0, 0}, {0, 0, 0}, {1, 1, 1});
    // The z scales 1 and 3 meet at 2 halfway and apply on all three axes; the x and y scales of
    // the second key (2 and 5) play no part.
    sk.AddKey(0, 0, 10, {0, 0, 0}, {0, 0, 0}, {2, 5, 3});
    auto s = MakeTestSkeletonObj(sk);
    SetSkeletonAnim(s.get(), 0);
    s->animClock = 5.0f;
    Skeleton_UpdateJoints(s.get());
    EXPECT_FLOAT_EQ(s->jointPose[0].scale.x, 2.0f);     // (1 + 3) / 2 on every axis
    EXPECT_FLOAT_EQ(s->jointPose[0].scale.y, 2.0f);
    EXPECT_FLOAT_EQ(s->jointPose[0].scale.z, 2.0f);
    EXPECT_FLOAT_EQ(s->jointTransforms[0].value[0][0], 2.0f);
    EXPECT_FLOAT_EQ(s->jointTransforms[0].value[2][2], 2.0f);
}

TEST_F(AnimTest, JointMatrixRotatesXThenYThenZThenScalesThenTranslates)
{
    JointKeyframe pose{};
    pose.rotation = {0.3f, -0.7f, 1.1f};
    pose.scale = {2, 3, 4};
    pose.position = {5, 6, 7};
    Matrix4x4 m;
    Skeleton_MakeJointMatrix(pose, &m);

    // The expected matrix is built as Rx · Ry · Rz · S · T, with the translation ending in row 3
    // as in the midpoint test.
    Matrix4x4 rx, ry, rz, s, t, a, b, c, expected;
    Q3Matrix4x4_SetRotate_X(&rx, 0.3f);
    Q3Matrix4x4_SetRotate_Y(&ry, -0.7f);
    Q3Matrix4x4_SetRotate_Z(&rz, 1.1f);
    Q3Matrix4x4_SetScale(&s, 2, 3, 4);
    Q3Matrix4x4_SetTranslate(&t, 5, 6, 7);
    MatrixMultiply(&rx, &ry, &a);
    MatrixMultiply(&a, &rz, &b);
    MatrixMultiply(&b, &s, &c);
    MatrixMultiply(&c, &t, &expected);
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
            EXPECT_NEAR(m.value[i][j], expected.value[i][j], 1e-5) << i << "," << j;
}

TEST_F(AnimTest, LoopEventWithoutMarkRestartsFromEventZero)
{
    TestSkeleton sk(1, 1);
    AddRamp(sk, 0);
    sk.AddEvent(0, 40, kAnimEventLoop);
    auto s = MakeTestSkeletonObj(sk);
    SetSkeletonAnim(s.get(), 0);
    s->animClock = 41.0f;
    // 41.5 passes the loop at tick 40. With no mark, the clock goes back to 0 plus the overshoot:
    // 1.5.
    Animate(s.get());                                   // reaches 41.5
    EXPECT_FLOAT_EQ(s->animClock, 1.5f);
    EXPECT_EQ(s->nextEvent, 0);
    EXPECT_FALSE(s->stopped);
}

TEST_F(AnimTest, LoopEventWithMarkReturnsToTheMark)
{
    TestSkeleton sk(1, 1);
    AddRamp(sk, 0);
    sk.AddEvent(0, 10, kAnimEventSetLoopBack);
    sk.AddEvent(0, 40, kAnimEventLoop);
    auto s = MakeTestSkeletonObj(sk);
    SetSkeletonAnim(s.get(), 0);
    s->animClock = 41.0f;
    // nextEvent starts at 0, so the mark at tick 10 is passed on the way to the loop. The clock
    // becomes 10 + 1.5 = 11.5.
    Animate(s.get());
    EXPECT_FLOAT_EQ(s->markTime, 10.0f);
    EXPECT_FLOAT_EQ(s->animClock, 11.5f);
    EXPECT_EQ(s->nextEvent, 1);                         // the loop event is the first one at or after 11.5
}

TEST_F(AnimTest, ZigZagPlaysBackwardsThenForwardsAgainFromTheStart)
{
    TestSkeleton sk(1, 1);
    AddRamp(sk, 0);
    sk.AddEvent(0, 5, kAnimEventSetFlag, 2);
    sk.AddEvent(0, 40, kAnimEventZigZag);
    auto s = MakeTestSkeletonObj(sk);
    SetSkeletonAnim(s.get(), 0);
    s->animClock = 40.0f;
    // Starting at event 1 skips the flag event at tick 5.
    s->nextEvent = 1;
    // Reaching 41 passes the zig-zag at 40; the clock is reflected to 40 - 1 = 39 and play turns
    // backwards.
    Animate(s.get(), 1.0f / 30.0f);                     // reaches 41
    EXPECT_FLOAT_EQ(s->animClock, 39.0f);
    EXPECT_TRUE(s->playDirection);
    EXPECT_EQ(s->loopMode, 2);
    Animate(s.get());
    EXPECT_FLOAT_EQ(s->animClock, 38.5f);

    s->animClock = 0.0f;
    // Going back past 0 reflects again, from -0.5 to 0.5: play turns forward and restarts from
    // event 0.
    Animate(s.get());                                   // -0.5 turns forwards at 0.5
    EXPECT_FLOAT_EQ(s->animClock, 0.5f);
    EXPECT_FALSE(s->playDirection);
    EXPECT_EQ(s->nextEvent, 0);
    EXPECT_FALSE(s->stopped);
}

TEST_F(AnimTest, PlayingBackwardsPastTheStartWithoutZigZagStops)
{
    TestSkeleton sk(1, 1);
    AddRamp(sk, 0);
    auto s = MakeTestSkeletonObj(sk);
    SetSkeletonAnim(s.get(), 0);
    s->playDirection = true;
    // Backwards from 0.25 by 0.5 reaches -0.25. With no zig-zag playback stops, and the clock
    // reflects about the mark at 0 to 0.25.
    s->animClock = 0.25f;
    Animate(s.get());
    EXPECT_TRUE(s->stopped);
    EXPECT_FLOAT_EQ(s->animClock, 0.25f);               // reflected about the mark
}

TEST_F(AnimTest, StopAndFlagEvents)
{
    TestSkeleton sk(1, 1);
    AddRamp(sk, 0);
    sk.AddEvent(0, 0, kAnimEventSetFlag, 3);
    sk.AddEvent(0, 1, kAnimEventClearFlag, 1);
    sk.AddEvent(0, 1, 3);                               // type 3 and unknown types do nothing
    sk.AddEvent(0, 1, 200);
    sk.AddEvent(0, 2, kAnimEventStop);
    auto s = MakeTestSkeletonObj(sk);
    SetSkeletonAnim(s.get(), 0);
    // Flag 1 starts set so that clearing it can be seen.
    flags[1] = 1;
    // At clock 1 the four events at ticks 0 and 1 are used, so nextEvent is 4; the stop at tick 2
    // waits for the next frame.
    Animate(s.get(), 1.0f / 30.0f);                     // clock 1
    EXPECT_EQ(flags[3], 1);
    EXPECT_EQ(flags[1], 0);
    EXPECT_EQ(s->nextEvent, 4);
    EXPECT_FALSE(s->stopped);
    Animate(s.get(), 1.0f / 30.0f);                     // clock 2
    EXPECT_TRUE(s->stopped);
    EXPECT_EQ(s->nextEvent, 5);
}

TEST_F(AnimTest, FlagEventOutsideTheObjectsFlagsIsFatal)
{
    TestSkeleton sk(1, 1);
    AddRamp(sk, 0);
    sk.AddEvent(0, 0, kAnimEventSetFlag, 4);
    auto s = MakeTestSkeletonObj(sk);
    SetSkeletonAnim(s.get(), 0);
    // Flag 4 is past the four flag bytes, and the event must end in the named fatal assertion.
    EXPECT_TRUE(FatalAssertion([&] { Animate(s.get()); }, "eventValue < MAX_FLAGS_IN_OBJNODE"));
}

TEST_F(AnimTest, AtMostTwoJumpsPerFrameAndALoopAtTickZeroStops)
{
    TestSkeleton sk(1, 1);
    AddRamp(sk, 0);
    sk.AddEvent(0, 2, kAnimEventLoop);
    auto s = MakeTestSkeletonObj(sk);
    SetSkeletonAnim(s.get(), 0);
    // One step reaches clock 10. The loop at 2 pulls it back to 8 and then to 6, and after two
    // jumps that frame jumps no more.
    Animate(s.get(), 10.0f / 30.0f);                    // clock 10: loops to 8, then to 6, then no more
    EXPECT_FLOAT_EQ(s->animClock, 6.0f);

    TestSkeleton sk0(1, 1);
    AddRamp(sk0, 0);
    sk0.AddEvent(0, 0, kAnimEventLoop);
    auto s0 = MakeTestSkeletonObj(sk0);
    SetSkeletonAnim(s0.get(), 0);
    // A loop at tick 0 would land on itself again. Instead playback stops, the loop is used up and
    // the clock keeps its 0.5.
    Animate(s0.get());
    EXPECT_TRUE(s0->stopped);
    EXPECT_EQ(s0->nextEvent, 1);
    EXPECT_FLOAT_EQ(s0->animClock, 0.5f);
}

TEST_F(AnimTest, JointWithoutKeyframesEndsTheJointUpdate)
{
    TestSkeleton sk(3, 2);
    for (int j = 0; j < 3; j++)
        sk.AddKey(j, 0, 0, {float(j), 0, 0});
    sk.AddKey(0, 1, 0, {7, 0, 0});
    // Animation 1 has keys for joints 0 and 2 only.
    sk.AddKey(2, 1, 0, {9, 0, 0});                      // joint 1 has none in animation 1
    auto s = MakeTestSkeletonObj(sk);
    SetSkeletonAnim(s.get(), 0);
    Animate(s.get());
    SetSkeletonAnim(s.get(), 1);
    Animate(s.get());
    // Joint 0 takes animation 1's key. The update ends at joint 1, so joint 1 and joint 2 keep
    // their animation-0 poses, and joint 2's matrix is left as it was.
    EXPECT_FLOAT_EQ(s->jointPose[0].position.x, 7.0f);
    EXPECT_FLOAT_EQ(s->jointPose[1].position.x, 1.0f);
    EXPECT_FLOAT_EQ(s->jointPose[2].position.x, 2.0f);  // kept: the update stopped at joint 1
    EXPECT_FLOAT_EQ(s->jointTransforms[2].value[3][0], 2.0f);
}

TEST_F(AnimTest, BlendMovesFromTheCurrentPoseToTheNewAnimationsFirstKey)
{
    TestSkeleton sk(2, 2);
    sk.AddKey(0, 0, 0, {0, 0, 0}, {0, 0, 0}, {1, 1, 1});
    sk.AddKey(1, 0, 0, {4, 0, 0});
    sk.AddKey(0, 1, 0, {8, -4, 2}, {0, 1, 0}, {3, 3, 3});
    sk.AddKey(0, 1, 10, {100, 100, 100});
    auto s = MakeTestSkeletonObj(sk);
    SetSkeletonAnim(s.get(), 0);
    // One animate gives every joint its animation-0 pose before the blend starts.
    Animate(s.get());

    BlendToSkeletonAnim(s.get(), 1, 4.0f);
    EXPECT_TRUE(s->blending);
    EXPECT_EQ(s->animNum, 1);
    // At speed 4, 0.125 s is half the blend. Joint 0 is halfway from (0, 0, 0) to (8, -4, 2): x 4,
    // y -2, rotation y 0.5, scale (1 + 3) / 2 = 2.
    Animate(s.get(), 0.125f);                           // half way
    EXPECT_TRUE(s->blending);
    EXPECT_FLOAT_EQ(s->jointPose[0].position.x, 4.0f);
    EXPECT_FLOAT_EQ(s->jointPose[0].position.y, -2.0f);
    EXPECT_FLOAT_EQ(s->jointPose[0].rotation.y, 0.5f);
    EXPECT_FLOAT_EQ(s->jointPose[0].scale.y, 2.0f);    // z scales mixed, on every axis
    EXPECT_FLOAT_EQ(s->jointPose[1].position.x, 4.0f); // no keys in the new animation: stays put
    EXPECT_FLOAT_EQ(s->animClock, 0.0f);               // the clock waits for the blend

    // A second 0.125 s completes the blend at 4 × 0.25 = 1, leaving joint 0 on the first key. The
    // clock then advances one tick in 1/30 s.
    Animate(s.get(), 0.125f);                           // 0.25 s at speed 4: done
    EXPECT_FALSE(s->blending);
    EXPECT_FLOAT_EQ(s->jointPose[0].position.x, 8.0f);
    Animate(s.get(), 1.0f / 30.0f);
    EXPECT_FLOAT_EQ(s->animClock, 1.0f);
}

TEST_F(AnimTest, IllegalAnimationNumbers)
{
    TestSkeleton sk(1, 2);
    AddRamp(sk, 0);
    auto s = MakeTestSkeletonObj(sk);
    SetSkeletonAnim(s.get(), 0);
    s->animClock = 3.0f;
    // With two animations, number 2 is illegal: setting it is fatal, while blending to it or
    // blending a null object changes nothing.
    EXPECT_TRUE(FatalAssertion([&] { SetSkeletonAnim(s.get(), 2); }, "illegal animNum"));
    BlendToSkeletonAnim(s.get(), 2, 4.0f);
    BlendToSkeletonAnim(nullptr, 0, 4.0f);
    EXPECT_FALSE(s->blending);
    EXPECT_FLOAT_EQ(s->animClock, 3.0f);
}

TEST_F(AnimTest, SetSkeletonAnimResetsPlayback)
{
    TestSkeleton sk(1, 2);
    AddRamp(sk, 0);
    sk.AddKey(0, 1, 25, {0, 0, 0});
    auto s = MakeTestSkeletonObj(sk);
    // Every playback field is dirtied so the test can check that SetSkeletonAnim resets each one.
    s->animClock = 12;
    s->markTime = 3;
    s->nextEvent = 2;
    s->playDirection = true;
    s->stopped = true;
    s->blending = true;
    s->playRate = 3;
    SetSkeletonAnim(s.get(), 1);
    EXPECT_EQ(s->animNum, 1);
    EXPECT_EQ(s->animClock, 0);
    EXPECT_EQ(s->markTime, 0);
    EXPECT_EQ(s->nextEvent, 0);
    EXPECT_FALSE(s->playDirection || s->stopped || s->blending);
    EXPECT_EQ(s->playRate, 1);
    // The length comes from animation 1's last key, at tick 25.
    EXPECT_EQ(s->animLength, 25);
}

TEST_F(AnimTest, AccelerationPercentRangeAndValues)
{
    EXPECT_FLOAT_EQ(AccelerationPercent(0.0f), 0.0f);
    EXPECT_NEAR(AccelerationPercent(1.0f), 1.0f, 1e-5);
    EXPECT_NEAR(AccelerationPercent(0.5f), 0.5f, 0.001);
    EXPECT_TRUE(FatalAssertion([] { AccelerationPercent(-0.01f); }, "percent >= 0.0f"));
    EXPECT_TRUE(FatalAssertion([] { AccelerationPercent(1.01f); }, "percent <= 1.0f"));
    // NaN fails the lower-bound check, since any comparison with NaN is false.
    EXPECT_TRUE(FatalAssertion([] { AccelerationPercent(std::nanf("")); }, "percent >= 0.0f"));
}

TEST_F(AnimTest, MeshesInWorldSpaceLeavesTheJointMatricesToGameCode)
{
    TestSkeleton sk(1, 1);
    AddRamp(sk, 0);
    auto s = MakeTestSkeletonObj(sk);
    SetSkeletonAnim(s.get(), 0);
    // In world-space mode the joint matrix set by hand stays as it is, while the clock still
    // advances by 0.5.
    s->meshesInWorldSpace = true;
    Q3Matrix4x4_SetTranslate(&s->jointTransforms[0], 1, 2, 3);
    Animate(s.get());
    EXPECT_FLOAT_EQ(s->jointTransforms[0].value[3][1], 2.0f);
    EXPECT_FLOAT_EQ(s->animClock, 0.5f);
}

TEST_F(AnimTest, SoundEventsStaySilentWhileMutedAndForUnknownValues)
{
    // No sound bank is loaded here: an effect that reached the mixer would end in a fatal alert.
    TestSkeleton sk(1, 1);
    AddRamp(sk, 0);
    // Three sound events: values 0 and 1 at tick 0 and 9 at tick 1.
    sk.AddEvent(0, 0, kAnimEventSound, 0);
    sk.AddEvent(0, 0, kAnimEventSound, 1);
    sk.AddEvent(0, 1, kAnimEventSound, 9);
    auto s = MakeTestSkeletonObj(sk);
    SetSkeletonAnim(s.get(), 0);
    // The first step is muted and uses the two events at tick 0. The second reaches 1.5 unmuted
    // and uses value 9; nextEvent 3 shows all three were passed without a fatal alert.
    gMuteSkeletonSounds = true;
    Animate(s.get());
    gMuteSkeletonSounds = false;
    Animate(s.get(), 1.0f / 30.0f);
    EXPECT_EQ(s->nextEvent, 3);
}
