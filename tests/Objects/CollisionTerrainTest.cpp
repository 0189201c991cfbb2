// Bodies against the terrain: lifted out of the floor (bounce and slope bend), pressed under the ceiling,
// and sent back when squeezed between both.
#include "Objects/Collision.h"

#include <gtest/gtest.h>

#include <cmath>

#include "QD3D/View.h"
#include "Terrain/SuperTileTestKit.h"
#include "Terrain/TerrainQueries.h"

namespace {

constexpr float kTerrainStep = 0.02f;
constexpr float kBottom = 30;   // feet 30 below the position
constexpr float kTop = 50;      // head 50 above it

class TerrainCollision : public ::testing::Test
{
protected:
	void SetUp() override
	{
		mSavedStep = gFrameStep;
		gFrameStep = kTerrainStep;
	}
	void TearDown() override { gFrameStep = mSavedStep; }

	float mSavedStep = 0;
};

float Length(const Vector3D& v)
{
	return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

TEST_F(TerrainCollision, NoCeilingLiftsABodyOutOfTheFloorAndLeavesOneAboveIt)
{
	TestPlayfield map(10, 10);
	map.SetHeights(0, [](int, int) { return 200.0f; });

	// Falling 10 into the floor: lifted to the floor, the downward speed bounced back up by 0.3.
	Point3D p = {400, 220, 400};
	const Point3D old = {400, 240, 400};
	Vector3D v = {100, -500, 0};
	EXPECT_TRUE(HandleTerrainCollision(&p, &old, &v, &v, kBottom, kTop, Length(v)));
	EXPECT_EQ(p.y, 230);
	EXPECT_NEAR(v.x, 100, 1e-3);
	EXPECT_NEAR(v.y, 150, 1e-3);

	// Exactly on the floor counts as a hit and changes nothing.
	p = {400, 230, 400};
	v = {100, 0, 0};
	EXPECT_TRUE(HandleTerrainCollision(&p, &old, &v, &v, kBottom, kTop, 100));
	EXPECT_EQ(p.y, 230);
	EXPECT_EQ(v.y, 0);

	// Above the floor: no hit, nothing changed.
	p = {400, 230.5f, 400};
	v = {100, -500, 0};
	EXPECT_FALSE(HandleTerrainCollision(&p, &old, &v, &v, kBottom, kTop, 510));
	EXPECT_EQ(p.y, 230.5f);
	EXPECT_EQ(v.y, -500);
}

TEST_F(TerrainCollision, RisingOutOfTheFloorBendsTheVelocityUpAtTheSameSpeed)
{
	TestPlayfield map(10, 10);
	map.SetHeights(0, [](int, int) { return 200.0f; });
	Point3D p = {400, 220, 400};
	const Point3D old = {395, 224, 400};   // walked up a step: the lift ends 6 above the old height
	Vector3D v = {300, 0, 0};
	const Vector3D incoming = v;
	EXPECT_TRUE(HandleTerrainCollision(&p, &old, &v, &incoming, kBottom, kTop, 300));
	EXPECT_EQ(p.y, 230);
	// (300, 6 / step, 0) rescaled to 300.
	const float k = 300 / std::sqrt(300.0f * 300 + 300.0f * 300);
	EXPECT_NEAR(v.x, 300 * k, 1e-3);
	EXPECT_NEAR(v.y, 300 * k, 1e-3);
	EXPECT_NEAR(Length(v), 300, 1e-3);

	// Speed 0: the lifted body stands still.
	p = {400, 220, 400};
	v = {0, 0, 0};
	EXPECT_TRUE(HandleTerrainCollision(&p, &old, &v, &v, kBottom, kTop, 0));
	EXPECT_EQ(Length(v), 0);
}

TEST_F(TerrainCollision, UnderACeilingBodiesAreLiftedAndPressedDown)
{
	TestPlayfield map(10, 10, true);
	map.SetHeights(0, [](int, int) { return 0.0f; });
	map.SetHeights(1, [](int, int) { return 300.0f; });
	const Point3D old = {400, 100, 400};

	// In the floor with room above: lifted, checked against the ceiling once more, a hit.
	Point3D p = {400, 20, 400};
	Vector3D v = {0, -100, 0};
	EXPECT_TRUE(HandleTerrainCollision(&p, &old, &v, &v, kBottom, kTop, 100));
	EXPECT_EQ(p.y, 30);
	EXPECT_NEAR(v.y, 30, 1e-4);

	// Head 10 into the ceiling: pressed down, the upward speed bounced, not a floor hit.
	p = {400, 260, 400};
	v = {0, 200, 0};
	EXPECT_FALSE(HandleTerrainCollision(&p, &old, &v, &v, kBottom, kTop, 200));
	EXPECT_EQ(p.y, 250);
	EXPECT_NEAR(v.y, -60, 1e-4);

	// In between: nothing.
	p = {400, 150, 400};
	v = {0, 200, 0};
	EXPECT_FALSE(HandleTerrainCollision(&p, &old, &v, &v, kBottom, kTop, 200));
	EXPECT_EQ(p.y, 150);
}

TEST_F(TerrainCollision, ASqueezedBodyGoesBackAndHeadsAwayFromBothSurfaces)
{
	// Floor y = x / 2 (200 at x 400), flat ceiling at 300: a body 30 + 100 tall does not fit at x 400.
	TestPlayfield map(10, 10, true);
	map.SetHeights(0, [](int, int c) { return c * 80.0f; });
	map.SetHeights(1, [](int, int) { return 300.0f; });
	const Point3D old = {300, 160, 400};
	const Vector3D incoming = {0, 0, -500};

	for (float y : {250.0f, 210.0f}) {   // pressed down into the floor, or in the floor without headroom
		Point3D p = {400, y, 400};
		Vector3D v = incoming;
		EXPECT_TRUE(HandleTerrainCollision(&p, &old, &v, &incoming, kBottom, 100, 500)) << y;
		EXPECT_EQ(p.x, old.x);
		EXPECT_EQ(p.y, old.y);
		EXPECT_EQ(p.z, old.z);

		// normalise(normalise(incoming) + 2 × normalise(floor normal + ceiling normal)) × speed
		const float s = 1 / std::sqrt(1.25f);
		const Vector3D sum = {-0.5f * s, s - 1, 0};
		const float sumLength = Length(sum);
		const Vector3D mixed = {2 * sum.x / sumLength, 2 * sum.y / sumLength, -1};
		const float mixedLength = Length(mixed);
		EXPECT_NEAR(v.x, 500 * mixed.x / mixedLength, 0.01) << y;
		EXPECT_NEAR(v.y, 500 * mixed.y / mixedLength, 0.01) << y;
		EXPECT_NEAR(v.z, 500 * mixed.z / mixedLength, 0.01) << y;
	}

	// Flat floor under a flat ceiling: the normals cancel and the body keeps its incoming heading.
	map.SetHeights(0, [](int, int) { return 200.0f; });
	Point3D p = {400, 250, 400};
	Vector3D v = incoming;
	EXPECT_TRUE(HandleTerrainCollision(&p, &old, &v, &incoming, kBottom, 100, 500));
	EXPECT_EQ(v.x, 0);
	EXPECT_EQ(v.y, 0);
	EXPECT_NEAR(v.z, -500, 1e-3);
}

}  // namespace
