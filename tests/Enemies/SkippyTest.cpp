// Scenario tests of the skippy on a pond (floor −100) beside land (floor +50 from x 2560 on): the real object
// system and skeletons, a fixed 1/30 s frame step, state asserted.
#include "Enemies/CreatureTestKit.h"

#include <vector>

namespace {

constexpr float kShoreX = 2400 + 160 * 100.0f / 150;     // the floor rises through 0 here

class Skippy : public CreatureFixture
{
protected:
	void SetUp() override
	{
		SetUpLevel(LEVEL_KIND_POND, {SKELETON_TYPE_SKIPPY}, [](int, int col) { return col >= 16 ? 50.0f : -100.0f; });
		if (IsSkipped())
			return;
		PutPlayerAt(3200, 50, kPlayerZ);                       // on land, beyond the shore
	}

	ObjNode* AddMapSkippy(float x, float z)
	{
		mItems.emplace_back();
		EXPECT_TRUE(AddSkippy(&mItems.back(), int(x), int(z)));
		return LastOfKind(ENEMY_KIND_SKIPPY);
	}

	std::vector<TerrainItemEntry> mItems = std::vector<TerrainItemEntry>(0);
};

TEST_F(Skippy, EachStrokeSetsSpeed400WhichRunsDownAndItNeverSkatesOntoLand)
{
	mItems.reserve(4);
	ObjNode* skippy = AddMapSkippy(2000, kPlayerZ);
	const float dropPerFrame = 500.0f / 30;
	int strokes = 0;
	float maxX = 0, last = skippy->Speed;
	for (int i = 0; i < 150; i++) {
		Frames(1);
		const float speed = skippy->Speed;
		if (Floor(skippy->Position.x, skippy->Position.z) < -60) {   // (at the shore the ground lifts it a little)
			ASSERT_FLOAT_EQ(skippy->Position.y, 6) << "frame " << i;
		}
		ASSERT_LE(skippy->Position.x, kShoreX + 1) << "frame " << i;
		if (speed > last + 1) {
			strokes++;
			EXPECT_NEAR(speed, 400 - dropPerFrame, 0.01f) << "frame " << i;
		} else if (speed > 0 && last - speed > 1) {
			EXPECT_NEAR(last - speed, dropPerFrame, 0.01f) << "frame " << i;
		}
		maxX = std::max(maxX, skippy->Position.x);
		last = speed;
	}
	EXPECT_GE(strokes, 3);
	EXPECT_GT(maxX, kShoreX - 20);                             // it skated up to the shore and stayed
}

TEST_F(Skippy, KilledInSinglePrecisionItStopsAndNeverReturns)
{
	struct Case
	{
		float first, second;
		bool dies;
	};
	// 0.5 − 0.4 − 0.1 is just below 0 in single precision.
	const Case cases[] = {{0.4f, 0.1f, true}, {0.25f, 0.25f, true}, {0.3f, 0.1f, false}};
	mItems.reserve(std::size(cases));
	for (size_t i = 0; i < std::size(cases); i++) {
		const Case& c = cases[i];
		ObjNode* skippy = AddMapSkippy(1000, 800 + 300 * float(i));
		ASSERT_NE(gEnemyKillRoutines[ENEMY_KIND_SKIPPY], nullptr);
		DamageEnemy(skippy, c.first);
		DamageEnemy(skippy, c.second);
		EXPECT_EQ(Anim(skippy) == 1, c.dies) << i;
		if (!c.dies)
			continue;
		EXPECT_EQ(skippy->MapItem, nullptr);
		EXPECT_EQ(skippy->CollisionType, COLLTYPE_SOLID);
		const Point3D at = skippy->Position;
		Frames(20);
		EXPECT_EQ(skippy->Position.x, at.x);
		EXPECT_EQ(skippy->Position.z, at.z);
		EXPECT_EQ(Anim(skippy), 1);
	}
}

TEST_F(Skippy, ASplineSkippySkatesItsSplineUntilThePlayerIsWithin500)
{
	MakeRoundSpline(1200, 1600, 800, 400);                     // x 400 … 2000: all on the water
	SplineItemEntry item{};
	item.type = 54;
	item.placement = 0.75f;                                    // (400, 1600), far from the player
	ASSERT_TRUE(gSplineItemAddRoutines[54](0, &item));
	ObjNode* skippy = gSplineObjectList[0];
	Frames(15);
	EXPECT_NEAR(std::fmod(skippy->SplinePos - 0.75f + 1.0f, 1.0f), 100.0f / 400, 0.01f);   // 200 points per second
	EXPECT_EQ(gEnemyCount, 0);
	EXPECT_FLOAT_EQ(skippy->Position.y, 0);

	PutPlayerAt(1600, -100, 1600);
	ASSERT_TRUE(StepUntil(200, [skippy] { return !(skippy->StatusBits & STATUS_BIT_FOLLOWSPLINE); }));
	EXPECT_EQ(skippy->MoveFunc, MoveSkippy);
	EXPECT_EQ(gEnemyCountByKind[ENEMY_KIND_SKIPPY], 1);
	Frames(2);
	EXPECT_FLOAT_EQ(skippy->Position.y, 6);
}

} // namespace
