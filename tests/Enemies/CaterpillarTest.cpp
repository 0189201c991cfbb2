// Scenario test of the caterpillar against the real player: any segment of its body hurts the bug on
// touch, the tail as much as the head.
#include "Enemies/CrawlerTestKit.h"

namespace {

class Caterpillar : public CrawlerFixture
{
};

TEST_F(Caterpillar, EverySegmentHurtsTheBugOnTouch)
{
	MakeLoopSpline(3200, 3200, 1500, 600);
	ObjNode* body = PrimeOnSpline(37, 0.5f);
	ASSERT_NE(body, nullptr);
	Frames(1);
	const int joints = body->NumCollisionBoxes;
	ASSERT_GT(joints, 3);

	for (int segment : {0, joints - 1}) {
		SCOPED_TRACE(segment);
		gPlayerInfo.health = 1.0f;
		PlayerHurtTimer(gPlayerNode) = 0;
		gInvincibleTimer = 0;
		const CollisionBox& box = body->CollisionBoxes[segment];
		gPlayerNode->Position = {(box.left + box.right) / 2, gPlayerNode->Position.y, (box.front + box.back) / 2};
		gPlayerNode->Velocity = {0, 0, 0};
		gPlayerNode->MoveFunc = MovePlayerBug;
		ASSERT_TRUE(StepUntil(5, [] { return gPlayerInfo.health < 1.0f; })) << "never hurt";
		EXPECT_FLOAT_EQ(gPlayerInfo.health, 0.8f);
		gPlayerNode->MoveFunc = nullptr;
	}
}

} // namespace
