// View maths without a window: frame timing, pane rectangles, frustum tests and camera moves.
#include "Persistence/Prefs.h"
#include "QD3D/View.h"

#include <gtest/gtest.h>

namespace {

// A microsecond counter that advances by `perRead` at every read and by 1 ms at every sleep.
struct FakeClock
{
	static inline uint64_t now = 1000000;
	static inline uint64_t perRead = 0;
	static inline int sleeps = 0;
	static uint64_t Now()
	{
		now += perRead;
		return now;
	}
	static uint64_t Frequency() { return 1000000; }
	static void Sleep(uint32_t ms)
	{
		sleeps++;
		now += 1000 * ms;
	}
};

class FrameTiming : public ::testing::Test
{
protected:
	void SetUp() override
	{
		static const FrameClock clock = {FakeClock::Now, FakeClock::Frequency, FakeClock::Sleep};
		QD3D_SetFrameClock(&clock);
		FakeClock::perRead = 0;
		FakeClock::sleeps = 0;
		UpdateFrameTiming();   // the first frame sets the reference point
	}
	void TearDown() override { QD3D_SetFrameClock(nullptr); }

	// Runs one frame that took `micros` before its timing, reading the clock `perRead` apart.
	void FrameOf(uint64_t micros, uint64_t perRead = 0)
	{
		FakeClock::now += micros;
		FakeClock::perRead = perRead;
		FakeClock::sleeps = 0;
		UpdateFrameTiming();
		FakeClock::perRead = 0;
	}
};

TEST_F(FrameTiming, SlowFramesClampToNinePerSecond)
{
	FrameOf(500000);
	EXPECT_FLOAT_EQ(gFrameRate, 9);
	EXPECT_FLOAT_EQ(gFrameStep, 1.0f / 9);
	FrameOf(1000000 / 60);
	EXPECT_NEAR(gFrameRate, 60, 0.01);
	EXPECT_NEAR(gFrameStep, 1.0f / 60, 1e-6);
}

TEST_F(FrameTiming, FastFramesWaitUntilTwoMillisecondsHavePassed)
{
	FrameOf(1000, 100);   // 1000 per second: below 1500, so it spins
	EXPECT_EQ(FakeClock::sleeps, 0);
	EXPECT_NEAR(gFrameRate, 500, 0.01);

	FrameOf(100, 10);     // 10000 per second: sleeps first
	EXPECT_GE(FakeClock::sleeps, 1);
	EXPECT_LE(gFrameRate, 500);
}

TEST_F(FrameTiming, AnUnchangedCounterCountsAsTheSlowestFrame)
{
	FrameOf(0);
	EXPECT_FLOAT_EQ(gFrameRate, 9);
}

TEST(PaneRect, FourThreeFitsTheLogicalScreenIntoTheWindow)
{
	const int16_t none[4] = {0, 0, 0, 0};
	gPrefs.force4x3 = 0;
	WindowRect r = Render_PaneToWindowRectIn(none, 640, 480, 1920, 1080);
	EXPECT_FLOAT_EQ(r.left, 0);
	EXPECT_FLOAT_EQ(r.right, 1920);
	gPrefs.force4x3 = 1;
	r = Render_PaneToWindowRectIn(none, 640, 480, 1920, 1080);
	EXPECT_FLOAT_EQ(r.left, 240);
	EXPECT_FLOAT_EQ(r.right, 1680);
	EXPECT_FLOAT_EQ(r.top, 0);
	EXPECT_FLOAT_EQ(r.bottom, 1080);
	gPrefs.force4x3 = 0;

	const int16_t insets[4] = {10, 20, 30, 40};   // top, left, bottom, right
	r = Render_PaneToWindowRectIn(insets, 640, 480, 640, 480);
	EXPECT_FLOAT_EQ(r.left, 20);
	EXPECT_FLOAT_EQ(r.top, 10);
	EXPECT_FLOAT_EQ(r.right, 600);
	EXPECT_FLOAT_EQ(r.bottom, 450);
}

class Camera : public ::testing::Test
{
protected:
	ViewSetup view{};
	void SetUp() override
	{
		view.cameraFrom = Point3D{0, 0, 0};
		view.cameraTo = Point3D{0, 0, -100};
		view.cameraUp = Vector3D{0, 1, 0};
		view.fov = 0.9f;
		view.hither = 10;
		view.yon = 3000;
		view.aspectRatio = 4.0f / 3.0f;
		QD3D_CalcCameraMatrices(&view);
	}
};

TEST_F(Camera, FrustumPlanesBoundWhatTheCameraSees)
{
	const struct
	{
		Point3D c;
		float radius;
		bool visible;
		bool visibleXZ;
	} cases[] = {
		{{0, 0, -500}, 10, true, true},       // straight ahead
		{{0, 0, 500}, 10, false, false},      // behind
		{{0, 0, -4000}, 10, false, false},    // beyond yon
		{{0, 0, -5}, 1, false, false},        // nearer than hither
		{{0, 2000, -500}, 10, false, true},   // high above: only the full test rejects it
		{{3000, 0, -500}, 10, false, false},  // far to the side
		{{0, 0, -3005}, 10, true, true},      // its radius reaches back inside
	};
	for (const auto& c : cases) {
		EXPECT_EQ(IsSphereVisible(&c.c, c.radius), c.visible) << c.c.x << "," << c.c.y << "," << c.c.z;
		EXPECT_EQ(IsSphereVisibleXZ(&c.c, c.radius), c.visibleXZ) << c.c.x << "," << c.c.y << "," << c.c.z;
	}
}

TEST_F(Camera, DepthKeyGrowsWithDistance)
{
	const Point3D nearP = {0, 0, -100}, farP = {0, 0, -1000};
	const auto& W = gViewProjectionMatrix.value;
	auto key = [&](const Point3D& p) { return p.x * W[0][2] + p.y * W[1][2] + p.z * W[2][2]; };
	EXPECT_LT(key(nearP), key(farP));
}

TEST_F(Camera, CameraOperationsMoveTheCamera)
{
	const Point3D from = {100, 0, 0}, to = {100, 0, -50};
	QD3D_SetCameraPositionAndTarget(&view, &from, &to);
	const Vector3D delta = {0, 0, 10};
	QD3D_OffsetCamera(&view, &delta, &delta);
	EXPECT_FLOAT_EQ(view.cameraFrom.z, 10);
	EXPECT_FLOAT_EQ(view.cameraTo.z, -40);
	const Point3D back = {0, 0, 0};
	QD3D_SetCameraPosition(&view, &back);
	EXPECT_FLOAT_EQ(view.cameraFrom.x, 0);
	EXPECT_FLOAT_EQ(view.cameraTo.x, 100);
}

}  // namespace
