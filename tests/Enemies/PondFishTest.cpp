// Scenario tests of the pond fish on a pond with a deep part (floor −600) and a shallow shelf (floor −100
// from x 4000 on): the real object system and skeletons, a fixed 1/30 s frame step, state asserted.
#include "Enemies/CreatureTestKit.h"

namespace {

constexpr float kShelfX = 3920;         // the floor is −350 here: the fish's limit

class PondFish : public CreatureFixture
{
protected:
	void SetUp() override
	{
		SetUpLevel(LEVEL_KIND_POND, {SKELETON_TYPE_PONDFISH}, [](int, int col) { return col >= 25 ? -100.0f : -600.0f; });
		if (IsSkipped())
			return;
		PutPlayerAt(kPlayerX, -30, kPlayerZ);
	}

	ObjNode* AddFish(float x, float z)
	{
		EXPECT_TRUE(AddPondFish(&mItem, int(x), int(z)));
		return LastOfKind(ENEMY_KIND_PONDFISH);
	}

	// The player swims at the surface (the water marks it so), standing still.
	static void PlayerSwimsAt(float x, float z)
	{
		PutPlayerAt(x, -30, z);
		gPlayerNode->StatusBits |= STATUS_BIT_HIDESHADOW;
	}

	// Puts the bug into the roaming fish's mouth and lets the fish close it.
	void SwallowedBy(ObjNode* fish)
	{
		Frames(1);
		Point3D mouth;
		const Point3D offset = {0, -17, -40};
		GetPointOnJoint(fish, 4, &offset, &mouth);
		PutPlayerAt(mouth.x, mouth.y - 20, mouth.z);
		LetThePlayerMove();
		ASSERT_TRUE(StepUntil(3, [fish] { return gEatingFish == fish; })) << "not swallowed";
		EXPECT_EQ(CountEvents("EVENT swallowed "), 1);
	}

	TerrainItemEntry mItem{};
};

TEST_F(PondFish, AHuntingFishStaysAtItsDepthAndNeverSwimsIntoShallowWater)
{
	ObjNode* fish = AddFish(3300, kPlayerZ);
	EXPECT_FLOAT_EQ(fish->Position.y, -240);
	EXPECT_EQ(fish->CollisionType, 0u);
	PlayerSwimsAt(4800, kPlayerZ);                             // on the shelf, 1500 away
	float maxX = 0;
	for (int i = 0; i < 150; i++) {
		Frames(1);
		ASSERT_EQ(fish->State, 1) << "frame " << i;         // hunting the swimmer
		ASSERT_NE(Anim(fish), 1) << "no leap this far from the player";
		ASSERT_FLOAT_EQ(fish->Position.y, -240) << "frame " << i;
		maxX = std::max(maxX, fish->Position.x);
	}
	EXPECT_LE(maxX, kShelfX + 1);
	EXPECT_GT(maxX, kShelfX - 60);                             // it did swim up to the edge

	// Out of the water the player is not hunted: the fish goes back to roaming when it is far.
	PlayerSwimsAt(4800, kPlayerZ + 2000);
	Frames(1);
	EXPECT_EQ(fish->State, 0);
}

TEST_F(PondFish, ASwimmerWithin400IsLeaptAtAndTheFishFallsBackToItsDepth)
{
	ObjNode* fish = AddFish(kPlayerX, kPlayerZ + 350);         // heading 0 faces the player
	PlayerSwimsAt(kPlayerX, kPlayerZ);
	fish->FloatVars[1] = -1;                                   // no cool-down left
	ASSERT_TRUE(StepUntil(10, [fish] { return Anim(fish) == 1; })) << "never leapt";
	EXPECT_EQ(fish->EventFlags[3], 1);                         // aimed at the player
	float top = -240;
	ASSERT_TRUE(StepUntil(90, [fish, &top] {
		top = std::max(top, fish->Position.y);
		return Anim(fish) != 1;
	})) << "never came down";
	EXPECT_GT(top, 0);                                          // out of the water
	EXPECT_FLOAT_EQ(fish->Position.y, -240);
	EXPECT_FALSE(fish->EventFlags[1]);
	EXPECT_GE(fish->FloatVars[1], 2 - 0.05f);                  // cool-down 2 … 4
	EXPECT_LE(fish->FloatVars[1], 4);
}

TEST_F(PondFish, ASwallowedBugDiesAfterThreeSecondsAndTheFishHuntsAgainAfterTheRespawn)
{
	ObjNode* fish = AddFish(kPlayerX + 500, kPlayerZ);
	SwallowedBy(fish);
	EXPECT_EQ(BugAnim(), BUGANIM_BEINGEATEN);
	EXPECT_EQ(gPlayerNode->CollisionType, 0u);
	Frames(84);                                                // 2.8 s
	EXPECT_FALSE(gPlayerIsDead);
	Frames(8);                                                 // 3.07 s
	EXPECT_TRUE(gPlayerIsDead);
	EXPECT_EQ(gEatingFish, fish);                              // the body stays in its mouth meanwhile

	RespawnPlayer();
	Frames(1);
	EXPECT_EQ(gEatingFish, nullptr);
	PlayerSwimsAt(kPlayerX + 1000, kPlayerZ + 500);
	gPlayerNode->MoveFunc = nullptr;
	EXPECT_TRUE(StepUntil(150, [fish] { return fish->State == 1; }));   // once any leap is over
}

TEST_F(PondFish, AFishLeavingTheItemAreaWithThePlayerKillsItAtOnce)
{
	ObjNode* fish = AddFish(kPlayerX + 500, kPlayerZ);
	SwallowedBy(fish);
	EXPECT_FALSE(gPlayerIsDead);
	gItemActiveArea = {0, 1000, 0, 1000};
	Frames(1);
	EXPECT_FALSE(Alive(fish));
	EXPECT_EQ(gEatingFish, nullptr);
	EXPECT_TRUE(gPlayerIsDead);
	EXPECT_EQ(gEnemyCountByKind[ENEMY_KIND_PONDFISH], 0);
	EXPECT_EQ(gEnemyCount, 0);
}

TEST_F(PondFish, DamageNeverKillsAFish)
{
	ObjNode* fish = AddFish(kPlayerX + 500, kPlayerZ);
	EXPECT_FALSE(DamageEnemy(fish, 5));
	Frames(2);
	EXPECT_TRUE(Alive(fish));
	EXPECT_EQ(gEnemyCountByKind[ENEMY_KIND_PONDFISH], 1);
}

} // namespace
