// The stump and its nest (the Hive Attack boss) and the bat: where the nest's boxes are, what a hit does
// (health in single precision, boss bar, swing, bees), the fire and the completion six seconds later; the
// bat's dive, its grab height, the grab ending a dragonfly ride, and only one bat at a time.
#include "Enemies/NightTestKit.h"

#include <algorithm>
#include <cmath>

#include "Items/Stump.h"
#include "Player/Rideables.h"
#include "Skeleton/SkeletonDef.h"

namespace {

class Stump : public NightScenario
{
protected:
	static constexpr float kStumpX = 400, kStumpZ = 1600;
	static constexpr float kNestX = kStumpX + 3250, kNestY = 3750;

	void SetUp() override
	{
		NightScenario::SetUp();
		if (IsSkipped())
			return;
		LoadASkeleton(SKELETON_TYPE_BAT);
		LoadASkeleton(SKELETON_TYPE_FLYINGBEE);
		LoadSoundBank(SOUND_BANK_FOREST);
		gLevelKind = LEVEL_KIND_FOREST;
		gLevelIndex = 4;
		ResetStumpState();
		SetInfobarBoss(nullptr);
	}

	void TearDown() override
	{
		if (IsSkipped())
			return;
		SetInfobarBoss(nullptr);
		gLevelIndex = 0;
		NightScenario::TearDown();
	}

	ObjNode* MakeStump()
	{
		ObjNode* stump = Add(AddStump, Keep(Item(ITEM_TYPE_STUMP, kStumpX, kStumpZ)));
		EXPECT_TRUE(stump);
		return stump;
	}

	static int BarSteps() { return int(std::max(InfobarBossFraction(), 0.0f) * 200); }

	static int ChannelsPlaying(int effect)
	{
		int n = 0;
		for (int c = 0; c < GetEffectChannelCount(); c++)
			n += GetEffectChannelInfo(c).effectNum == effect ? 1 : 0;
		return n;
	}

	static int Bats()
	{
		int n = 0;
		for (ObjNode* node = gFirstNodePtr; node; node = node->Next)
			n += IsLive(node) && node->Skeleton && node->ModelType == SKELETON_TYPE_BAT;
		return n;
	}

	static Point3D Claws(ObjNode* bat)
	{
		const Point3D origin = {0, 0, 0};
		Point3D p;
		GetPointOnJoint(bat, 1, &origin, &p);
		return p;
	}

	static inline int sDismounts = 0;
	static void CountDismount() { sDismounts++; }
};

TEST_F(Stump, OnlyInTheForest)
{
	gLevelKind = LEVEL_KIND_HIVE;
	TerrainItemEntry& item = Keep(Item(ITEM_TYPE_STUMP, kStumpX, kStumpZ));
	EXPECT_TRUE(Fatal([&] { AddStump(&item, int(kStumpX), int(kStumpZ)); }, "AddStump: not on this level, Bud"));
}

TEST_F(Stump, TheNestHangsFromTheBranchAndTheBossBarShowsIt)
{
	MakeStump();
	ObjNode* nest = GetLevelNest();
	ASSERT_TRUE(nest);
	EXPECT_EQ(nest->ModelGroup, NEST_MODEL_GROUP);
	EXPECT_EQ(nest->ModelType, NEST_MODEL_TYPE);
	EXPECT_FLOAT_EQ(nest->Position.x, kNestX);
	EXPECT_FLOAT_EQ(nest->Position.y, kNestY);
	EXPECT_EQ(GetInfobarBoss(), nest);
	EXPECT_EQ(BarSteps(), 200);

	// What a dragonfly shot (a ±20 box) finds first at points round the stump: its shots hit the nest only
	// on the nest's own boxes.
	struct Case
	{
		const char* where;
		float x, y, z;
		bool nest, stump;
	};
	const Case cases[] = {
		{"the nest's body", kNestX + 400, kNestY - 2500, kStumpZ - 400, true, false},
		{"the opening", kNestX, kNestY - 2600, kStumpZ + 650, true, false},
		{"the hanger", kNestX, kNestY - 1000, kStumpZ, true, false},
		{"below the nest", kNestX, kNestY - 3450, kStumpZ, false, false},
		{"beside the hanger", kNestX + 200, kNestY - 1000, kStumpZ, false, false},
		{"the branch", kStumpX + 2000, 3700, kStumpZ + 300, false, true},
		{"above the branch", kStumpX + 2000, 4100, kStumpZ, false, false},
		{"the trunk's top", kStumpX - 440, 9630, kStumpZ + 440, false, true},
		{"beside the trunk", kStumpX - 480, 500, kStumpZ, false, false},
	};
	for (const Case& c : cases) {
		const int n = TestBoxAgainstObjects(c.y + 20, c.y - 20, c.x - 20, c.x + 20, c.z + 20, c.z - 20, COLLTYPE_SOLID);
		const ObjNode* first = n > 0 ? gCollisionList[0].objectPtr : nullptr;
		EXPECT_EQ(first == nest, c.nest) << c.where;
		EXPECT_EQ(first && first != nest, c.stump) << c.where;
	}
}

// The nest's health is the level's progress: flying away must not bring it back whole.
TEST_F(Stump, TheStumpAndItsHitNestStayWhenTheItemAreaMovesAway)
{
	MakeStump();
	ObjNode* nest = GetLevelNest();
	HitNest(nest);
	gItemActiveArea = {20000, 30000, 20000, 30000};
	Frames(30);
	ASSERT_TRUE(IsLive(nest));
	EXPECT_FLOAT_EQ(nest->Health, 0.98f);
	EXPECT_EQ(GetInfobarBoss(), nest);
}

// A new level forgets the last one's nest, bat and boss, and gives the dragonfly its way to them.
TEST_F(Stump, ALevelStartForgetsTheLastNestBatAndBoss)
{
	Player();
	MakeStump();
	MakeBat(kPX, 0, kPZ);
	gRideHooks = {};
	DeleteAllObjNodes();
	InitLevelCounters();
	ResetItemState();
	EXPECT_EQ(GetLevelNest(), nullptr);
	EXPECT_EQ(GetBat(), nullptr);
	EXPECT_EQ(GetInfobarBoss(), nullptr);
	EXPECT_EQ(gRideHooks.makeBat, &MakeBat);
	EXPECT_EQ(gRideHooks.hitNest, &HitNest);
	gLevelIndex = 6;                                     // another boss level before its boss is made
	EXPECT_FLOAT_EQ(InfobarBossFraction(), 1.0f);
}

TEST_F(Stump, AHitSwingsTheNestAndSendsThreeBeesOutOfItsOpening)
{
	gItemActiveArea = {-1e9f, 1e9f, -1e9f, 1e9f};
	Player();
	MakeStump();
	ObjNode* nest = GetLevelNest();
	Frames(10);
	EXPECT_EQ(nest->Rotation.z, 0);

	gInfobarUpdateBits = 0;
	HitNest(nest);
	EXPECT_TRUE(gInfobarUpdateBits & INFOBAR_UPDATE_BOSS);
	EXPECT_EQ(BarSteps(), 196);
	EXPECT_EQ(gEnemyCountByKind[ENEMY_KIND_FLYINGBEE], 3);
	for (ObjNode* n = gFirstNodePtr; n; n = n->Next) {
		if (!IsLive(n) || !n->Skeleton || n->ModelType != SKELETON_TYPE_FLYINGBEE)
			continue;
		EXPECT_LE(std::fabs(n->Position.x - kNestX), 200);
		EXPECT_LE(std::fabs(n->Position.y - (kNestY - 2771)), 150);
		EXPECT_LE(std::fabs(n->Position.z - (kStumpZ + 340)), 100);
	}

	// It swings to and fro within 0.12 radians, slowly dying down.
	float most = 0, least = 0;
	for (int i = 0; i < 60; i++) {
		Frames(1);
		most = std::max(most, nest->Rotation.z);
		least = std::min(least, nest->Rotation.z);
	}
	EXPECT_GT(most, 0.1f);
	EXPECT_LE(most, 0.12f);
	EXPECT_LT(least, -0.1f);
	EXPECT_GE(least, -0.12f);
}

TEST_F(Stump, FiftyHitsLeaveTheNestAliveThe51stBurnsItAndTheLevelEndsSixSecondsLater)
{
	Player();
	MakeStump();
	ObjNode* nest = GetLevelNest();
	for (int hit = 1; hit <= 50; hit++) {
		HitNest(nest);
		ASSERT_GT(nest->Health, 0) << "hit " << hit;
	}
	// The bar reads empty, yet the nest lives on: nothing burns, the level goes on.
	EXPECT_EQ(BarSteps(), 0);
	Frames(8 * 30);
	EXPECT_FALSE(gLevelCompleted);
	EXPECT_EQ(LiveParticles(0), 0);
	EXPECT_EQ(ChannelsPlaying(EFFECT_FIRECRACKLE), 0);

	HitNest(nest);
	EXPECT_LE(nest->Health, 0);
	Frames(3 * 30);
	EXPECT_GT(LiveParticles(0), 0);                         // smoke
	EXPECT_EQ(ChannelsPlaying(EFFECT_FIRECRACKLE), 1);
	HitNest(nest);                                          // a hit on the burning nest changes nothing
	int frames = 0;
	EXPECT_TRUE(StepUntil(5 * 30, [] { return gLevelCompleted; }, &frames));
	EXPECT_NEAR(3 * 30 + frames, 6 * 30, 1);
}

TEST_F(Stump, TheBatDivesOntoTheBugGrabsItWithin30AndCarriesItOff)
{
	Player();
	MakeBat(kPX, 0, kPZ);
	MakeBat(kPX, 0, kPZ);                                  // one bat at a time
	EXPECT_EQ(Bats(), 1);
	ObjNode* bat = GetBat();
	ASSERT_TRUE(bat);
	EXPECT_FLOAT_EQ(bat->Position.y, 1400);

	float clawsAbove = 0, lastY = 0;
	ASSERT_TRUE(StepUntil(40, [&] {
		if (gCarryingBat)
			return true;
		if (lastY != 0) {
			EXPECT_NEAR(lastY - bat->Position.y, 2000.0f / 30, 0.1f);
		}
		lastY = bat->Position.y;
		clawsAbove = Claws(bat).y - gPlayerPosition.y;
		EXPECT_FLOAT_EQ(bat->Position.x, gPlayerPosition.x);
		return false;
	}));
	EXPECT_GT(clawsAbove, 30);                              // the frame before the grab
	EXPECT_LE(Claws(bat).y - gPlayerPosition.y, 30);
	EXPECT_EQ(gCarryingBat, bat);
	EXPECT_EQ(BugAnim(), BUGANIM_BEINGEATEN);
	EXPECT_EQ(gPlayerNode->CollisionType, 0u);
	EXPECT_TRUE(gPlayerIsDead);

	// It flies off level at 1500, the player hanging from its claws (a little ahead and below them).
	const Point3D grabbedAt = gPlayerPosition;
	Frames(45);
	EXPECT_NEAR(bat->Velocity.y, 0, 1e-3f);
	EXPECT_NEAR(std::hypot(bat->Velocity.x, bat->Velocity.z), 1500, 1);
	const Point3D claws = Claws(bat);
	EXPECT_GT(std::hypot(gPlayerPosition.x - grabbedAt.x, gPlayerPosition.z - grabbedAt.z), 1000);
	EXPECT_LT(std::hypot(gPlayerPosition.x - claws.x, gPlayerPosition.z - claws.z), 300);
	EXPECT_LT(std::fabs(gPlayerPosition.y - claws.y), 200);
	EXPECT_EQ(gCarryingBat, bat);

	// Back at the restart point the player is free; the bat goes once it is out of the area.
	RespawnPlayer();
	EXPECT_TRUE(StepUntil(5 * 30, [] { return !GetBat(); }));
	EXPECT_EQ(gCarryingBat, nullptr);
}

TEST_F(Stump, TheBatEndsADragonFlyRideButPassesABallAndDiesOnTheFloor)
{
	// A ball is not grabbed: the bat dives into the floor and is gone, and the next bat can come.
	MakeBall({kPX, 0, kPZ});
	gPlayerPosition = gPlayerNode->Position;
	MakeBat(kPX, 0, kPZ);
	EXPECT_TRUE(StepUntil(30, [] { return !GetBat(); }));
	EXPECT_EQ(gCarryingBat, nullptr);
	EXPECT_FALSE(gPlayerIsDead);

	// A rider high over the floor: the grab ends the ride through the dragonfly's dismount.
	DeleteAllObjNodes();
	ResetStumpState();
	ObjNode* bug = MakeBug({kPX, 3000, kPZ}, BUGANIM_RIDEDRAGONFLY);
	bug->MoveFunc = nullptr;                                 // the ride's own movement is not under test
	gPlayerPosition = bug->Position;
	ObjNode* dragonFly = MakeBlock({kPX, 2950, kPZ}, 0, 0, 10, -10, 10, 10);
	gRiddenDragonFly = dragonFly;
	sDismounts = 0;
	gPlayerMoveHooks.dismountDragonFly = CountDismount;
	MakeBat(kPX, 3000, kPZ);
	ASSERT_TRUE(StepUntil(40, [] { return gCarryingBat != nullptr; }));
	EXPECT_EQ(sDismounts, 1);
	EXPECT_EQ(gRiddenDragonFly, nullptr);
	EXPECT_EQ(BugAnim(), BUGANIM_BEINGEATEN);
}

}  // namespace
