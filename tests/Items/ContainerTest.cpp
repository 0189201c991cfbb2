// Containers and power-ups on a flat playfield: what breaks a container (a fast ball or a kick, not a walk
// or a slow roll), every content it releases and what picking each up does, the buddy content with and
// without a buddy, regeneration, and the picked-up power-up rising away.
#include "Items/ItemTestKit.h"

#include "Enemies/Enemies.h"
#include "QD3D/FatalAlertExpect.h"

namespace {

constexpr float kContainerX = 1600, kContainerZ = 1600;

class Containers : public ItemScenario
{
protected:
	// A container of the contents at (kContainerX, kContainerZ) broken by a fast ball rolling in from −x; the power-up made.
	ObjNode* BreakOpen(uint8_t contents, uint8_t parm1 = 0, uint8_t parm3 = 0)
	{
		mItem = Item(ITEM_TYPE_POWERUP_CONTAINER, kContainerX, kContainerZ, contents, parm1, 0, parm3);
		mContainer = Add(AddPowerupContainer, mItem);
		EXPECT_TRUE(mContainer);
		RollBall({kContainerX - 300, 0, kContainerZ}, 1500, 30, [&] { return !IsLive(mContainer); });
		EXPECT_FALSE(IsLive(mContainer)) << "the fast ball did not break the container";
		return FindTrigger(TRIGGER_KIND_POWERUP);
	}

	// Rolls the ball slowly on through the power-up's place until it is picked up (20 frames at most).
	void RollThrough(ObjNode* powerup)
	{
		for (int i = 0; i < 20 && powerup->CollisionType != 0; i++)
			Push({400, 0, 0}, 1);
	}

	TerrainItemEntry mItem{};
	ObjNode* mContainer = nullptr;
};

TEST_F(Containers, AContainerIsMadeWithItsModelBoxAndTriggerSettings)
{
	TerrainItemEntry& item = Keep(Item(ITEM_TYPE_POWERUP_CONTAINER, kContainerX, kContainerZ, 3, 2, 7, 1));
	ObjNode* c = Add(AddPowerupContainer, item);
	ASSERT_TRUE(c);
	EXPECT_EQ(c->ModelGroup, 2);
	EXPECT_EQ(c->ModelType, 2);
	EXPECT_FLOAT_EQ(c->Scale.x, 1.7f);
	EXPECT_EQ(c->SortKey, 4);
	EXPECT_EQ(c->CollisionType, 0x8A08u);
	EXPECT_EQ(c->Variant, TRIGGER_KIND_CONTAINER);
	EXPECT_EQ(c->IntVars[0], 3);
	EXPECT_EQ(c->IntVars[1], 2);
	EXPECT_EQ(c->IntVars[3], 7);
	EXPECT_FLOAT_EQ(c->CollisionBoxes[0].top, 110);
	EXPECT_FLOAT_EQ(c->CollisionBoxes[0].right - c->CollisionBoxes[0].left, 120);
	EXPECT_TRUE(c->Shadow);
}

TEST_F(Containers, WalkingOrRollingSlowlyIntoItBlocksAndBreaksNothing)
{
	mItem = Item(ITEM_TYPE_POWERUP_CONTAINER, kContainerX, kContainerZ, POWERUP_HEALTH);
	mContainer = Add(AddPowerupContainer, mItem);

	MakeBug({kContainerX - 200, 0, kContainerZ}, BUGANIM_WALK);
	Push({500, 0, 0}, 20);
	EXPECT_TRUE(IsLive(mContainer));
	EXPECT_LT(gPlayerNode->Position.x, kContainerX - 60);   // held off by the box

	DeleteObject(gPlayerNode);
	RollBall({kContainerX - 300, 0, kContainerZ}, 700, 30, [] { return false; });
	EXPECT_TRUE(IsLive(mContainer));
	EXPECT_LT(gPlayerNode->Position.x, kContainerX - 60);
	EXPECT_FALSE(FindTrigger(TRIGGER_KIND_POWERUP));
}

TEST_F(Containers, EveryContentIsReleasedWithItsModelAndPickingItUpAppliesItOnce)
{
	struct Case
	{
		uint8_t contents;
		uint8_t parm1;
		int group, type;
		std::function<void()> before;
		std::function<void()> check;
	};
	const Case cases[] = {
		{POWERUP_BALLTIME, 0, 3, 2, [] { gPlayerInfo.ballTime = 0.3f; }, [] { EXPECT_GT(gPlayerInfo.ballTime, 0.97f); }},
		{POWERUP_KEY, 2, 0, 8, [] {}, [] { EXPECT_TRUE(HaveKey(2)); EXPECT_FALSE(HaveKey(1)); }},
		{POWERUP_MONEY, 0, 0, 9, [] {}, [] { EXPECT_EQ(gLevelCounters.money, 1); }},
		{POWERUP_HEALTH, 0, 3, 0, [] { gPlayerInfo.health = 0.3f; }, [] { EXPECT_FLOAT_EQ(gPlayerInfo.health, 0.8f); }},
		{POWERUP_LIFE, 0, 3, 3, [] {}, [] { EXPECT_EQ(gPlayerInfo.lives, 4); }},
		{POWERUP_COLLECTIBLE_A, 0, 3, 6, [] {}, [] { EXPECT_EQ(gLevelCounters.collectibleA, 1); }},
		{POWERUP_COLLECTIBLE_B, 0, 3, 5, [] {}, [] { EXPECT_EQ(gPlayerInfo.collectibleB, 1); }},
		{POWERUP_COLLECTIBLE_C, 0, 3, 7, [] {}, [] { EXPECT_EQ(gLevelCounters.collectibleC, 1); }},
		{POWERUP_SHIELD, 0, 3, 4, [] {}, [] { EXPECT_GT(gInvincibleTimer, 9.0f); }},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(testing::Message() << "contents " << int(c.contents));
		DeleteAllObjNodes();
		gPlayerInfo = {0, 3, 1.0f, 1.0f, 0};
		gInvincibleTimer = 0;
		InitLevelCounters();

		ObjNode* powerup = BreakOpen(c.contents, c.parm1);
		ASSERT_TRUE(powerup);
		EXPECT_EQ(powerup->ModelGroup, c.group);
		EXPECT_EQ(powerup->ModelType, c.type);
		EXPECT_EQ(powerup->IntVars[0], c.contents);
		EXPECT_FLOAT_EQ(powerup->Scale.x, 0.5f);
		EXPECT_EQ(mItem.flags & ITEM_FLAGS_INUSE, ITEM_FLAGS_INUSE) << "a broken container's item never comes back";

		c.before();
		RollThrough(powerup);
		EXPECT_EQ(powerup->CollisionType, 0u) << "not picked up";
		c.check();

		// A second touch of the same power-up in the frame does nothing more.
		EXPECT_FALSE(DoTrig_Powerup(powerup, gPlayerNode, SIDE_RIGHT));
		c.check();
	}
}

TEST_F(Containers, APickedUpPowerupRisesFadesAndIsGoneAfterTwoSeconds)
{
	ObjNode* powerup = BreakOpen(POWERUP_MONEY);
	ASSERT_TRUE(powerup);
	RollThrough(powerup);
	ASSERT_EQ(powerup->CollisionType, 0u);
	const float y0 = powerup->Position.y;
	for (int i = 0; i < 45; i++)
		Frame();
	ASSERT_TRUE(IsLive(powerup));
	EXPECT_GT(powerup->Position.y, y0 + 100);
	EXPECT_LT(powerup->DrawMods.diffuseColor[3], 1.0f);
	for (int i = 0; i < 20; i++)
		Frame();
	EXPECT_FALSE(IsLive(powerup));
}

TEST_F(Containers, LyingPowerupsSpinTheBallTimeOneSparklesAndOnlySomeLeaveWithTheArea)
{
	// One power-up of each kind made from a container standing at (kContainerX, kContainerZ).
	TerrainItemEntry& item = Keep(Item(ITEM_TYPE_POWERUP_CONTAINER, kContainerX, kContainerZ, 0, 1));
	ObjNode* container = Add(AddPowerupContainer, item);
	ObjNode* powerups[NUM_POWERUP_CONTENTS] = {};
	for (int c = 0; c < NUM_POWERUP_CONTENTS; c++) {
		if (c == POWERUP_BUDDY || c == POWERUP_CRITTER)
			continue;
		container->IntVars[0] = c;
		MakePowerup(container);
		for (ObjNode* n = gFirstNodePtr; n; n = n->Next)
			if (n->Variant == TRIGGER_KIND_POWERUP && n->IntVars[0] == c)
				powerups[c] = n;
		ASSERT_TRUE(powerups[c]) << c;
	}
	DeleteObject(container);

	for (int i = 0; i < 6; i++)
		Frame();
	EXPECT_NEAR(powerups[POWERUP_MONEY]->Rotation.y, 4.0f * 6 / 30, 1e-4);
	EXPECT_TRUE(IsParticleGroupValid(powerups[POWERUP_BALLTIME]->ParticleGroup));
	EXPECT_FALSE(IsParticleGroupValid(powerups[POWERUP_HEALTH]->ParticleGroup));

	// The area moves away beyond the 500 margin: ball time, health, life, counter A and the shield go; keys,
	// money and counters B and C stay.
	gItemActiveArea = {kContainerX + 1000, kContainerX + 3000, kContainerZ + 1000, kContainerZ + 3000};
	Frame();
	for (int c : {POWERUP_BALLTIME, POWERUP_HEALTH, POWERUP_LIFE, POWERUP_COLLECTIBLE_A, POWERUP_SHIELD})
		EXPECT_FALSE(IsLive(powerups[c])) << c;
	for (int c : {POWERUP_KEY, POWERUP_MONEY, POWERUP_COLLECTIBLE_B, POWERUP_COLLECTIBLE_C})
		EXPECT_TRUE(IsLive(powerups[c])) << c;
}

TEST_F(Containers, TheBuddyContentMakesTheBuddyOrIsStoredAsCounterAWhenOneExists)
{
	// No buddy yet: the buddy appears and there is no power-up.
	ObjNode* powerup = BreakOpen(POWERUP_BUDDY);
	EXPECT_FALSE(powerup);
	EXPECT_TRUE(gBuddyNode);

	// With a buddy the map item declines (it is offered again later).
	TerrainItemEntry& declined = Keep(Item(ITEM_TYPE_POWERUP_CONTAINER, kContainerX, kContainerZ + 600, POWERUP_BUDDY));
	EXPECT_FALSE(AddPowerupContainer(&declined, kContainerX, kContainerZ + 600));

	// A buddy container made before the buddy existed: its power-up holds 6, and picking it up counts A.
	DeleteAllObjNodes();
	gBuddyNode = nullptr;
	mItem = Item(ITEM_TYPE_POWERUP_CONTAINER, kContainerX, kContainerZ, POWERUP_BUDDY);
	mContainer = Add(AddPowerupContainer, mItem);
	CreateMyBuddy(kContainerX - 800, kContainerZ);
	RollBall({kContainerX - 300, 0, kContainerZ}, 1500, 30, [&] { return !IsLive(mContainer); });
	powerup = FindTrigger(TRIGGER_KIND_POWERUP);
	ASSERT_TRUE(powerup);
	EXPECT_EQ(powerup->IntVars[0], POWERUP_COLLECTIBLE_A);
	EXPECT_EQ(powerup->ModelType, 6);
	RollThrough(powerup);
	EXPECT_EQ(gLevelCounters.collectibleA, 1);
}

TEST_F(Containers, TheCritterContentReleasesTheCritterWhichAKickKills)
{
	EXPECT_FALSE(BreakOpen(POWERUP_CRITTER));
	ObjNode* critter = nullptr;
	for (ObjNode* n = gFirstNodePtr; n; n = n->Next)
		if (n->ModelGroup == 3 && n->ModelType == 8 && IsLive(n))
			critter = n;
	ASSERT_TRUE(critter);
	EXPECT_FLOAT_EQ(critter->Position.x, kContainerX);
	EXPECT_FLOAT_EQ(critter->Position.z, kContainerZ);
	EXPECT_EQ(critter->Variant, ENEMY_KIND_CRITTER);

	KickItem(critter);
	EXPECT_FALSE(IsLive(critter));
}

TEST_F(Containers, AKickBreaksItAndARegeneratingOneGivesItsItemBack)
{
	// Regenerating (parm[3] bit 0) off level 3: the item is released for the window to offer again.
	gLevelIndex = 0;
	mItem = Item(ITEM_TYPE_POWERUP_CONTAINER, kContainerX, kContainerZ, POWERUP_MONEY, 0, 0, 1);
	mContainer = Add(AddPowerupContainer, mItem);
	ASSERT_TRUE(gPlayerMoveHooks.itemKicked);
	gPlayerMoveHooks.itemKicked(mContainer);
	EXPECT_FALSE(IsLive(mContainer));
	EXPECT_TRUE(FindTrigger(TRIGGER_KIND_POWERUP));
	EXPECT_EQ(mItem.flags & ITEM_FLAGS_INUSE, 0);

	// On level 3 the same container does not regenerate.
	gLevelIndex = 3;
	TerrainItemEntry& bee = Keep(Item(ITEM_TYPE_POWERUP_CONTAINER, kContainerX, kContainerZ + 600, POWERUP_MONEY, 0, 0, 1));
	ObjNode* c = Add(AddPowerupContainer, bee);
	KickItem(c);
	EXPECT_EQ(bee.flags & ITEM_FLAGS_INUSE, ITEM_FLAGS_INUSE);
	gLevelIndex = 0;
}

TEST_F(Containers, InTheHiveAGatedContainerGoesForGoodWhenItsDetonatorFires)
{
	gLevelKind = LEVEL_KIND_HIVE;
	gDetonatorFired[4] = 1;
	TerrainItemEntry& fired = Keep(Item(ITEM_TYPE_POWERUP_CONTAINER, kContainerX, kContainerZ, POWERUP_MONEY, 0, 4, 2));
	EXPECT_TRUE(AddPowerupContainer(&fired, int(kContainerX), int(kContainerZ)));
	EXPECT_FALSE(FindTrigger(TRIGGER_KIND_CONTAINER));

	gDetonatorFired[4] = 0;
	mItem = Item(ITEM_TYPE_POWERUP_CONTAINER, kContainerX, kContainerZ, POWERUP_MONEY, 0, 4, 2);
	mContainer = Add(AddPowerupContainer, mItem);
	TerrainItemEntry& outOfTable = Keep(Item(ITEM_TYPE_POWERUP_CONTAINER, kContainerX, kContainerZ + 600, POWERUP_MONEY, 0, 255, 2));
	ObjNode* never = Add(AddPowerupContainer, outOfTable);   // detonator 255 is beyond the table: never fires
	Frame();
	EXPECT_TRUE(IsLive(mContainer));
	gDetonatorFired[4] = 1;
	Frame();
	EXPECT_FALSE(IsLive(mContainer));
	EXPECT_TRUE(IsLive(never));
	EXPECT_EQ(mItem.flags & ITEM_FLAGS_INUSE, ITEM_FLAGS_INUSE);   // gone for the level
	EXPECT_FALSE(FindTrigger(TRIGGER_KIND_POWERUP));             // and nothing released
}

TEST_F(Containers, BadContentsStopTheGameWithTheirTexts)
{
	TerrainItemEntry& item = Keep(Item(ITEM_TYPE_POWERUP_CONTAINER, kContainerX, kContainerZ, 11));
	ObjNode* c = Add(AddPowerupContainer, item);
	testing::internal::CaptureStdout();
	EXPECT_THROW(MakePowerup(c), QuitRequest);
	EXPECT_NE(testing::internal::GetCapturedStdout().find("MakePowerup: this type not supported yet"), std::string::npos);
	DeleteObject(c);

	ObjNode* p = BreakOpen(POWERUP_MONEY);
	ASSERT_TRUE(p);
	p->IntVars[0] = POWERUP_BUDDY;
	testing::internal::CaptureStdout();
	EXPECT_THROW(DoTrig_Powerup(p, gPlayerNode, SIDE_RIGHT), QuitRequest);
	EXPECT_NE(testing::internal::GetCapturedStdout().find("DoTrig_Powerup: powerup type not implemented yet"),
		std::string::npos);
}

}  // namespace
