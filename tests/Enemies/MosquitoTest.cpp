// Scenario tests of the mosquito: chasing, the bite that catches and sucks (through invincibility), the
// miss that sticks its snout in the ground, the pond's lowest height, and a death that frees the player.
#include "Enemies/FlyerTestKit.h"

namespace {

class Mosquito : public FlyerFixture
{
protected:
	// A map mosquito whose home is far from the player, put chasing near it, facing it.
	ObjNode* ChasingMosquito(float distance)
	{
		ObjNode* m = AddFromMap(mItem, 31, kPlayerX + 1100, kPlayerZ);
		EXPECT_NE(m, nullptr);
		m->Position.x = kPlayerX + distance;
		m->State = 2;
		m->Rotation.y = PI / 2;
		gPlayerNode->MoveFunc = MovePlayerBug;                 // the player stands, and can be caught
		return m;
	}

	TerrainItemEntry mItem{};
};

TEST_F(Mosquito, HoversAt350WatchesAndChasesWithin400)
{
	ObjNode* m = AddFromMap(mItem, 31, kPlayerX + 600, kPlayerZ);
	ASSERT_NE(m, nullptr);
	Frames(10);
	EXPECT_EQ(m->State, 0);
	EXPECT_NEAR(m->Position.y, 350 + 10 * std::sin(m->FloatVars[2]), 1e-3f);
	EXPECT_NEAR(m->FloatVars[2], 10 * 11.0f / 30, 1e-4f);
	EXPECT_FLOAT_EQ(m->Skeleton->playRate, 2);

	m->Position.x = kPlayerX + 390;
	Frames(1);
	EXPECT_EQ(m->State, 2);
	const float before = DistanceToPlayer(m);
	Frames(3);
	EXPECT_NEAR(before - DistanceToPlayer(m), 460 * 3 / 30.0f, 2);
}

TEST_F(Mosquito, ABiteCatchesThePlayerHurtsEvenThroughInvincibilityAndLetsGoAfterTheMeal)
{
	ObjNode* m = ChasingMosquito(300);
	gInvincibleTimer = 5;
	ASSERT_TRUE(StepUntil(60, [m] { return Anim(m) == 1; })) << "never bit";
	EXPECT_LT(DistanceToPlayer(m), 160 + 16);
	ASSERT_TRUE(StepUntil(60, [m] { return Anim(m) == 3; })) << "the snout never found the player";
	EXPECT_FLOAT_EQ(gPlayerInfo.health, 0.8f);
	EXPECT_EQ(BugAnim(), BUGANIM_CAUGHT);
	EXPECT_EQ(gPlayerNode->Velocity.y, 0);

	// While sucking, the snout stays on the player's head.
	Frames(5);
	Point3D head, snout;
	const Point3D headPoint = {0, 18, -17}, snoutPoint = {0, -28, 92};
	GetPointOnJoint(gPlayerNode, 7, &headPoint, &head);
	GetPointOnJoint(m, 4, &snoutPoint, &snout);
	EXPECT_NEAR(snout.x, head.x, 3);
	EXPECT_NEAR(snout.y, head.y, 3);
	EXPECT_NEAR(snout.z, head.z, 3);

	ASSERT_TRUE(StepUntil(200, [m] { return Anim(m) != 3; })) << "the meal never ended";
	EXPECT_EQ(Anim(m), 4);
	EXPECT_EQ(m->State, 3);
	EXPECT_EQ(BugAnim(), BUGANIM_STAND);
	EXPECT_EQ(gPlayerNode->CollisionType, COLLTYPE_PLAYER);
	EXPECT_FLOAT_EQ(gPlayerInfo.health, 0.8f);                  // one bite, one hurt

	// Back up to its hover height, then home.
	ASSERT_TRUE(StepUntil(200, [m] { return m->State == 1; }));
	EXPECT_GE(m->Position.y, 340);
}

// The snout hangs behind and below the body: on a floor rising behind a diving mosquito it reaches the
// ground before the body does.
class MosquitoOnASlope : public Mosquito
{
protected:
	MosquitoOnASlope()
	{
		mFloorHeights = [](int, int column) { return float(column) * 160.0f; };   // rises 1 per unit of x
	}
};

TEST_F(MosquitoOnASlope, AMissSticksTheSnoutInTheGroundFor11SecondsThenItRisesAndFliesHome)
{
	ObjNode* m = ChasingMosquito(2000);
	SetSkeletonAnim(m->Skeleton, 1);                             // diving far from the player
	ASSERT_TRUE(StepUntil(40, [m] { return m->EventFlags[0] != 0; })) << "never hit the ground";
	const Point3D stuckAt = m->Position;
	EXPECT_FLOAT_EQ(m->Velocity.x, 0);
	int stuckFrames = 0;
	while (m->EventFlags[0] && stuckFrames < 60) {
		Frames(1);
		stuckFrames++;
	}
	EXPECT_NEAR(stuckFrames, 33, 1);                              // 1.1 s at 30 frames per second
	EXPECT_EQ(m->State, 3);
	EXPECT_FLOAT_EQ(m->Position.x, stuckAt.x);

	// Rising at 150 per second.
	Frames(3);
	const float y = m->Position.y;
	Frames(6);
	EXPECT_NEAR(m->Position.y - y, 150 * 6 / 30.0f, 0.5f);
	EXPECT_LT(m->Position.y, Floor(m->Position.x, m->Position.z) + 350);
	ASSERT_TRUE(StepUntil(90, [m] { return m->State == 1; })) << "never rose";
	ASSERT_TRUE(StepUntil(200, [m] { return m->State == 0; })) << "never got home";
	EXPECT_LT(QuickDistance2D(m->Position.x, m->Position.z, m->StartPosition.x, m->StartPosition.z), 150);
	EXPECT_FLOAT_EQ(gPlayerInfo.health, 1.0f);
}

TEST_F(Mosquito, OnThePondItNeverDivesBelow150)
{
	gLevelKind = LEVEL_KIND_POND;
	ObjNode* m = ChasingMosquito(2000);
	SetSkeletonAnim(m->Skeleton, 1);
	float lowest = m->Position.y;
	for (int i = 0; i < 120 && m->State != 1; i++) {
		Frames(1);
		lowest = std::min(lowest, m->Position.y);
	}
	EXPECT_FLOAT_EQ(lowest, 150);
	EXPECT_FALSE(m->EventFlags[0]);
	EXPECT_EQ(m->State, 1);                                      // rose back and heads home
}

TEST_F(Mosquito, KilledWhileSuckingItLetsThePlayerGo)
{
	ObjNode* m = ChasingMosquito(300);
	ASSERT_TRUE(StepUntil(120, [m] { return Anim(m) == 3; }));
	ASSERT_EQ(BugAnim(), BUGANIM_CAUGHT);
	Frames(2);
	EXPECT_EQ(gPlayerNode->CollisionType, 0u);                  // the caught bug is untouchable
	const Vector3D kick = {700, 700, 0};
	gPlayerMoveHooks.kickEnemy[SKELETON_TYPE_MOSQUITO](m, &kick, 0);
	EXPECT_EQ(Anim(m), 2);
	EXPECT_EQ(BugAnim(), BUGANIM_STAND);
	EXPECT_EQ(gPlayerNode->CollisionType, COLLTYPE_PLAYER);
}

} // namespace
