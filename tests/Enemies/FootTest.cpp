// Scenario tests of the stomping foot in the forest: its lift / stamp / planted cycle along a spline, its
// three boxes, and what touching it costs. Real object system and skeletons, a fixed 1/30 s frame step.
#include "Enemies/CreatureTestKit.h"

#include <iterator>

namespace {

class Foot : public CreatureFixture
{
protected:
	void SetUp() override
	{
		SetUpLevel(LEVEL_KIND_FOREST, {SKELETON_TYPE_FOOT});
		if (IsSkipped())
			return;
		// Round (1600, 2600) with radius 1000: placement 0.5 is the player's spot (1600, 1600).
		MakeRoundSpline(kPlayerX, kPlayerZ + 1000, 1000, 400);
	}

	ObjNode* PrimeAt(float placement)
	{
		mItem.type = 35;
		mItem.placement = placement;
		EXPECT_TRUE(gSplineItemAddRoutines[35](0, &mItem));
		return gSplineObjectList[gNumSplineObjects - 1];
	}

	SplineItemEntry mItem{};
};

TEST_F(Foot, OneCycleLiftsForASecondStampsForThreeQuartersAndStandsPlantedForHalfASecond)
{
	ObjNode* foot = PrimeAt(0.0f);                                // (1600, 3600): far from the player
	EXPECT_EQ(gEnemyCount, 0);                                   // a hazard, not a counted enemy
	EXPECT_EQ(foot->NumCollisionBoxes, FOOT_NUM_BOXES);
	foot->State = FOOT_STATE_PLANTED;
	foot->FloatVars[0] = 0.5f;                                   // lifts on the next frame
	foot->Position.y = 0;
	Frames(1);
	ASSERT_EQ(foot->State, FOOT_STATE_LIFTING);

	struct Phase
	{
		int state;
		int frames;          // until the next state
		int anim;            // the animation while in it
	};
	const Phase phases[] = {{FOOT_STATE_LIFTING, 30, 1}, {FOOT_STATE_STAMPING, 23, 2}, {FOOT_STATE_PLANTED, 15, 0}};
	for (const Phase& ph : phases) {
		SCOPED_TRACE(ph.state);
		EXPECT_EQ(Anim(foot), ph.anim);
		int frames = 0;
		float top = 0, placementBefore = foot->SplinePos;
		while (foot->State == ph.state && frames < 60) {
			Frames(1);
			frames++;
			top = std::max(top, foot->Position.y);
		}
		EXPECT_NEAR(frames, ph.frames, 1);
		if (ph.state == FOOT_STATE_LIFTING) {
			EXPECT_NEAR(top, 950, 1);
		}
		if (ph.state == FOOT_STATE_STAMPING) {
			EXPECT_FLOAT_EQ(foot->Position.y, 0);                 // down on the floor as it plants
		}
		if (ph.state == FOOT_STATE_PLANTED) {
			EXPECT_NEAR(foot->SplinePos, placementBefore, 1.0f / 400);   // at most the frame it lifted
			EXPECT_LT(foot->Position.y, 50);
		} else {
			EXPECT_NE(foot->SplinePos, placementBefore);          // it travels while it is up
		}
	}
}

TEST_F(Foot, TheThreeBoxesFollowTheCornerTableTurnedByTheHeading)
{
	ObjNode* foot = PrimeAt(0.0f);
	struct Box
	{
		float left, right, back, front, height;
	};
	struct Case
	{
		float heading;
		Box boxes[FOOT_NUM_BOXES];
	};
	const Case cases[] = {
		{0, {{-200, 260, -670, -240, 500}, {-200, 260, -240, 60, 500}, {-150, 180, 60, 490, 3000}}},
		// A quarter turn takes a corner (x, z) to (z, −x).
		{PI / 2, {{-670, -240, -260, 200, 500}, {-240, 60, -260, 200, 500}, {60, 490, -180, 150, 3000}}},
	};
	const Point3D at = {1000, 40, 2000};
	for (const Case& c : cases) {
		foot->Position = at;
		foot->Rotation.y = c.heading;
		CalcFootBoxes(foot);
		for (int b = 0; b < FOOT_NUM_BOXES; b++) {
			const CollisionBox& box = foot->CollisionBoxes[b];
			const Box& e = c.boxes[b];
			SCOPED_TRACE(testing::Message() << "heading " << c.heading << " box " << b);
			EXPECT_NEAR(box.left, at.x + e.left, 0.01f);
			EXPECT_NEAR(box.right, at.x + e.right, 0.01f);
			EXPECT_NEAR(box.back, at.z + e.back, 0.01f);
			EXPECT_NEAR(box.front, at.z + e.front, 0.01f);
			EXPECT_FLOAT_EQ(box.bottom, at.y);
			EXPECT_FLOAT_EQ(box.top, at.y + e.height);
		}
	}
}

TEST_F(Foot, APlantedFootOnThePlayerCostsPointThreeAndKnocksItBack)
{
	LetThePlayerMove();
	ObjNode* foot = PrimeAt(0.5f);                                // on the player
	foot->State = FOOT_STATE_PLANTED;
	foot->FloatVars[0] = 0;
	foot->Position.y = 0;
	Frames(2);
	EXPECT_NEAR(gPlayerInfo.health, 0.7f, 1e-5f);
	EXPECT_EQ(BugAnim(), BUGANIM_KNOCKBACK);
}

} // namespace
