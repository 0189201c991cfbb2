// The level benchmark's frame table: a level's phases timed on a scripted clock, the skinning moved from the
// drawing to the logic, nearest-rank medians and 99th percentiles, allocations counted only in steady play, and
// one line per level, printed when its frames are all timed or when it ends sooner.
#include "System/FrameTimes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

uint64_t gWallNs = 0;
uint64_t gCpuNs = 0;
uint64_t gThreadCpuNs = 0;
long gAllocationCount = 0;
int gDoneCalls = 0;

uint64_t FakeWall() { return gWallNs; }
uint64_t FakeCpu() { return gCpuNs; }
uint64_t FakeThreadCpu() { return gThreadCpuNs; }
long FakeAllocations() { return gAllocationCount; }
void CountDone() { gDoneCalls++; }

constexpr uint64_t kMs = 1000000;

class FrameTimes : public testing::Test
{
protected:
	void SetUp() override
	{
		gWallNs = gCpuNs = gThreadCpuNs = 0;
		gAllocationCount = 0;
		gDoneCalls = 0;
		static const FrameTimesClock clock = {FakeWall, FakeCpu, FakeThreadCpu};
		FrameTimes_SetClock(&clock);
		FrameTimes_SetDoneHandler(CountDone);
		FrameTimes_SetAllocationCounter(FakeAllocations);
	}
	void TearDown() override
	{
		FrameTimes_Shutdown();
		FrameTimes_SetClock(nullptr);
		FrameTimes_SetDoneHandler(nullptr);
		FrameTimes_SetAllocationCounter(nullptr);
	}

	static void Advance(uint64_t ns)
	{
		gWallNs += ns;
		gCpuNs += ns / 2;
		gThreadCpuNs += ns / 4;   // the main thread waits for a core three quarters of the time
	}

	// One level frame: `logicMs` of moves, then drawing that holds `skinMs` of skinning in its `drawMs`.
	static void PlayFrame(double logicMs, double drawMs, double skinMs, long allocations)
	{
		FrameTimes_BeginFrame();
		Advance(uint64_t(logicMs * kMs));
		gAllocationCount += allocations;
		FrameTimes_EndLogic();
		FrameTimes_AddSkinning(uint64_t(skinMs * kMs), uint64_t(skinMs * kMs) / 4);
		Advance(uint64_t(drawMs * kMs));
		FrameTimes_EndDraw();
		Advance(kMs / 10);   // the rest of the loop
	}

	static void LoadLevel(int level, double loadMs)
	{
		FrameTimes_BeginLoad();
		Advance(uint64_t(loadMs * kMs));
		gAllocationCount += 1000;   // loading allocates freely
		FrameTimes_EndLoad(level);
	}
};

TEST_F(FrameTimes, ALevelsFramesGiveOneLineWithItsFigures)
{
	ASSERT_TRUE(FrameTimes_Configure(100));
	LoadLevel(3, 300);
	EXPECT_TRUE(FrameTimes_InLevelFrames());
	for (int i = 0; i < 100; i++)
		PlayFrame(i == 50 || i == 51 ? 10 : 1, 5, 0.5, i == 30 ? 1 : i == 80 ? 2 : 0);
	EXPECT_EQ(gDoneCalls, 0);

	testing::internal::CaptureStdout();
	FrameTimes_BeginFrame();        // the 100th frame is over
	FrameTimes_BeginFrame();        // nothing more is timed or printed
	FrameTimes_EndLevel();
	const std::string out = testing::internal::GetCapturedStdout();
	EXPECT_EQ(gDoneCalls, 1);
	EXPECT_FALSE(FrameTimes_InLevelFrames());
	EXPECT_EQ(out.find("BENCH level=3 frames=100 load_ms=300.0 "), 0u) << out;
	EXPECT_EQ(out.find("BENCH", 1), std::string::npos) << out;

	const FrameTimesSummary s = FrameTimes_Summarize();
	EXPECT_EQ(s.frames, 100);
	EXPECT_NEAR(s.loadMs, 300, 1e-6);
	EXPECT_NEAR(s.loadCpuMs, 150, 1e-6);
	EXPECT_NEAR(s.logicMedianMs, 1.5, 1e-6);     // the skinning counts as logic ...
	EXPECT_NEAR(s.drawMedianMs, 4.5, 1e-6);      // ... and not as drawing
	EXPECT_NEAR(s.logicP99Ms, 10.5, 1e-6);       // nearest rank: the 99th of 100 is the lower outlier
	EXPECT_NEAR(s.logicThreadCpuMedianMs, 1.5 / 4, 1e-6);
	EXPECT_NEAR(s.logicThreadCpuP99Ms, 10.5 / 4, 1e-6);
	EXPECT_EQ(s.worstLogicFrame, 50);
	EXPECT_NEAR(s.drawP99Ms, 4.5, 1e-6);
	EXPECT_NEAR(s.frameMedianMs, 6.1, 1e-6);
	EXPECT_NEAR(s.fpsMedian, 1000 / 6.1, 1e-3);
	EXPECT_NEAR(s.cpuFrameMedianMs, 3.05, 1e-6);
	EXPECT_EQ(s.steadyFrames, 100 - FRAMETIMES_STEADY_AFTER);
	EXPECT_EQ(s.steadyAllocations, 2);           // frame 30's is before steady play
	EXPECT_EQ(s.worstAllocFrame, 80);
	EXPECT_NEAR(s.allocsPerFrame, 2.0 / (100 - FRAMETIMES_STEADY_AFTER), 1e-9);
}

TEST_F(FrameTimes, ALevelEndingSoonerPrintsWhatItTimedAndTheNextLevelStartsAfresh)
{
	ASSERT_TRUE(FrameTimes_Configure(50));
	LoadLevel(4, 120);
	for (int i = 0; i < 10; i++)
		PlayFrame(1, 2, 0, 0);
	FrameTimes_BeginFrame();   // a frame broken off before drawing: the level is won
	Advance(kMs);
	testing::internal::CaptureStdout();
	FrameTimes_EndLevel();
	FrameTimes_EndLevel();
	std::string out = testing::internal::GetCapturedStdout();
	EXPECT_EQ(out.find("BENCH level=4 frames=11 "), 0u) << out;
	EXPECT_EQ(out.find("BENCH", 1), std::string::npos) << out;
	EXPECT_EQ(gDoneCalls, 0);
	FrameTimesSummary s = FrameTimes_Summarize();
	EXPECT_EQ(s.steadyFrames, 0);
	EXPECT_EQ(s.steadyAllocations, 0);
	EXPECT_NEAR(s.logicMedianMs, 1, 1e-6);

	// Frames outside a level (menus, the bonus screen) are not timed.
	FrameTimes_BeginFrame();
	EXPECT_EQ(FrameTimes_Summarize().frames, 11);

	LoadLevel(5, 80);
	for (int i = 0; i < 3; i++)
		PlayFrame(2, 3, 0, 0);
	testing::internal::CaptureStdout();
	FrameTimes_EndLevel();
	out = testing::internal::GetCapturedStdout();
	EXPECT_EQ(out.find("BENCH level=5 frames=3 load_ms=80.0 "), 0u) << out;
	s = FrameTimes_Summarize();
	EXPECT_NEAR(s.logicMedianMs, 2, 1e-6);
}

TEST_F(FrameTimes, OffUnlessConfiguredWithAFrameCountInRange)
{
	for (int frames : {0, -1, FRAMETIMES_MAX_FRAMES + 1}) {
		EXPECT_FALSE(FrameTimes_Configure(frames)) << frames;
		EXPECT_FALSE(FrameTimes_IsOn()) << frames;
	}
	// Off, the hooks do nothing and print nothing.
	testing::internal::CaptureStdout();
	LoadLevel(1, 10);
	PlayFrame(1, 1, 1, 1);
	FrameTimes_EndLevel();
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
	EXPECT_FALSE(FrameTimes_InLevelFrames());

	EXPECT_TRUE(FrameTimes_Configure(FRAMETIMES_MAX_FRAMES));
	EXPECT_TRUE(FrameTimes_IsOn());
}

TEST_F(FrameTimes, UncountedAllocationsShowAsNotAvailable)
{
	FrameTimes_SetAllocationCounter(nullptr);
	ASSERT_TRUE(FrameTimes_Configure(70));
	LoadLevel(0, 1);
	for (int i = 0; i < 70; i++)
		PlayFrame(1, 1, 0, 5);
	testing::internal::CaptureStdout();
	FrameTimes_BeginFrame();
	const std::string out = testing::internal::GetCapturedStdout();
	EXPECT_NE(out.find(" allocs_per_frame=n/a"), std::string::npos) << out;
	EXPECT_EQ(FrameTimes_Summarize().steadyAllocations, -1);
}

}  // namespace
