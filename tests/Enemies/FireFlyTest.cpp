// Scenario tests of the firefly: only on the night level, it follows a player who walks under it (one
// firefly at a time), lifts the player, carries it to the drop marker of its own number and lets go there;
// without any marker the pick-up stops the game with its fatal text.
#include "Enemies/NightTestKit.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "System/Trace.h"

namespace {

std::vector<std::string> gEventLines;

void KeepEventLine(TraceChannel channel, const char* line)
{
	if (channel == kTrace_Events && std::string(line).rfind("EVENT firefly", 0) == 0)
		gEventLines.push_back(line);
}

class FireFly : public NightScenario
{
protected:
	// The firefly made from the map list's entry `index`, with the player put right under its home.
	ObjNode* FlyFromList(int index)
	{
		TerrainItemEntry* item = &(*gMapItemList)[index];
		item->flags |= ITEM_FLAGS_INUSE;
		ObjNode* fly = Add(AddFireFly, *item);
		return fly;
	}
	static bool Live(const ObjNode* node) { return node->CollisionType != OBJNODE_DELETED_MARKER; }
};

TEST_F(FireFly, OnlyOnTheNightLevelAndNotCountedAmongTheEnemies)
{
	TerrainItemEntry& item = Keep(Item(38, kPX, kPZ));
	for (int kind : {LEVEL_KIND_LAWN, LEVEL_KIND_HIVE, LEVEL_KIND_ANTHILL}) {
		gLevelKind = int16_t(kind);
		EXPECT_TRUE(Fatal([&] { AddFireFly(&item, kPX, kPZ); }, "AddFireFly: not on this level, bud!")) << kind;
	}
	gLevelKind = LEVEL_KIND_NIGHT;
	ObjNode* fly = Add(AddFireFly, item);
	ASSERT_TRUE(fly);
	EXPECT_EQ(gEnemyCount, 0);
	EXPECT_EQ(gEnemyCountByKind[ENEMY_KIND_FIREFLY], 1);
	EXPECT_EQ(fly->CollisionType, COLLTYPE_ENEMY);
	EXPECT_EQ(fly->CollisionSides, SIDE_TOUCH);
	EXPECT_NEAR(fly->Position.y, 400, 150);
	ASSERT_TRUE(fly->ChainedNode);                        // the glow
	EXPECT_TRUE(fly->ChainedNode->StatusBits & STATUS_BIT_ADDITIVE);
	EXPECT_TRUE(KillFireFly(fly));
	EXPECT_EQ(gEnemyCountByKind[ENEMY_KIND_FIREFLY], 0);
}

TEST_F(FireFly, LiftsThePlayerAndDropsItAtTheMarkerOfItsOwnNumber)
{
	// Markers 1 and 2 lie on opposite sides; the carrying firefly wants number 2, a second firefly stays put.
	UseMapItems({
		Item(FIREFLY_DROP_MARKER_ITEM, 400, 400, 1),
		Item(FIREFLY_DROP_MARKER_ITEM, 2800, 2600, 2),
		Item(38, 1000, 1000, 2),
		Item(38, 1200, 1000, 1),
	});
	ObjNode* fly = FlyFromList(2);
	ObjNode* other = FlyFromList(3);
	ASSERT_TRUE(fly && other);
	Player(fly->StartPosition.x, fly->StartPosition.z);
	gEventLines.clear();
	Trace_SetObserver(KeepEventLine);

	Frames(1);
	EXPECT_EQ(gFollowingFireFly, fly);
	EXPECT_EQ(fly->State, 1);
	ASSERT_TRUE(StepUntil(300, [&] { return fly->State == 2; }));
	EXPECT_EQ(gCarrier, fly);
	EXPECT_EQ(gFireFlyTargetX, 2800);
	EXPECT_EQ(gFireFlyTargetZ, 2600);
	Frames(3);
	EXPECT_EQ(BugAnim(), BUGANIM_CARRIED);
	EXPECT_FLOAT_EQ(gPlayerNode->Position.y, fly->Position.y - 180);
	EXPECT_EQ(other->State, 0);                           // only one follows

	float topSpeed = 0;
	ASSERT_TRUE(StepUntil(400, [&] {
		if (fly->State == 2)
			topSpeed = std::max(topSpeed, fly->Speed);
		return fly->State == 3;
	}));
	EXPECT_EQ(gCarrier, nullptr);
	EXPECT_EQ(gFollowingFireFly, nullptr);
	EXPECT_FLOAT_EQ(topSpeed, 1000);                     // the carrying speed's cap
	EXPECT_LT(QuickDistance2D(fly->Position.x, fly->Position.z, 2800, 2600), 200 + 1000 * kDt);
	Trace_SetObserver(nullptr);
	ASSERT_EQ(gEventLines.size(), 2u);
	EXPECT_EQ(gEventLines[0].find("EVENT firefly action=lift "), 0u) << gEventLines[0];
	EXPECT_NE(gEventLines[0].find(" to-x=2800.0 to-z=2600.0"), std::string::npos) << gEventLines[0];
	EXPECT_EQ(gEventLines[1].find("EVENT firefly action=drop "), 0u) << gEventLines[1];
	EXPECT_GE(fly->Position.y, 250);                      // kept above the floor + 250 band
	Frames(2);
	EXPECT_NE(BugAnim(), BUGANIM_CARRIED);                // let go
	const float vy = fly->Velocity.y;
	Frames(10);
	EXPECT_NEAR(fly->Velocity.y - vy, 800 * 10 * kDt, 0.5f);   // and off it flies, climbing ever faster
}

TEST_F(FireFly, TheBallIsLiftedAsTheBugButNotADyingBug)
{
	UseMapItems({Item(FIREFLY_DROP_MARKER_ITEM, 2800, 2800, 0), Item(38, 1000, 1000, 0), Item(38, 2000, 1000, 0)});
	ObjNode* fly = FlyFromList(1);
	MakeBall({fly->StartPosition.x, 0, fly->StartPosition.z});
	gPlayerNode->MoveFunc = nullptr;                      // the ball rests where it is
	gPlayerPosition = gPlayerNode->Position;
	ASSERT_TRUE(StepUntil(300, [&] { return fly->State == 2; }));
	EXPECT_TRUE(gPlayerIsBug);
	EXPECT_EQ(BugAnim(), BUGANIM_CARRIED);

	// A bug in its death animation is left alone.
	KillFireFly(fly);
	DeleteObject(gPlayerNode);
	ObjNode* second = FlyFromList(2);
	MakeBug({second->StartPosition.x, 0, second->StartPosition.z}, BUGANIM_DEATH);
	gPlayerNode->MoveFunc = nullptr;
	gPlayerPosition = gPlayerNode->Position;
	Frames(200);
	EXPECT_EQ(second->State, 1);
	EXPECT_EQ(gCarrier, nullptr);
}

TEST_F(FireFly, WithoutAnyMarkerThePickUpIsFatal)
{
	UseMapItems({Item(38, 1000, 1000, 0)});
	ObjNode* fly = FlyFromList(0);
	Player(fly->StartPosition.x, fly->StartPosition.z);
	EXPECT_TRUE(Fatal([&] { StepUntil(300, [&] { return fly->State == 2; }); },
		"FindFireFlyTarget: no targets found!"));
}

TEST_F(FireFly, WithoutItsNumberItFliesToTheFirstMarker)
{
	UseMapItems({
		Item(FIREFLY_DROP_MARKER_ITEM, 2400, 800, 5),
		Item(FIREFLY_DROP_MARKER_ITEM, 400, 400, 6),
		Item(38, 1000, 1000, 9),
	});
	ObjNode* fly = FlyFromList(2);
	Player(fly->StartPosition.x, fly->StartPosition.z);
	ASSERT_TRUE(StepUntil(300, [&] { return fly->State == 2; }));
	EXPECT_EQ(gFireFlyTargetX, 2400);
	EXPECT_EQ(gFireFlyTargetZ, 800);
}

TEST_F(FireFly, KilledWhileCarryingItLetsThePlayerFall)
{
	UseMapItems({Item(FIREFLY_DROP_MARKER_ITEM, 2800, 2800, 0), Item(38, 1000, 1000, 0)});
	ObjNode* fly = FlyFromList(1);
	Player(fly->StartPosition.x, fly->StartPosition.z);
	ASSERT_TRUE(StepUntil(300, [&] { return fly->State == 2; }));
	Frames(5);
	EXPECT_TRUE(DamageEnemy(fly, 1.1f));
	EXPECT_EQ(gCarrier, nullptr);
	EXPECT_EQ(gFollowingFireFly, nullptr);
	Frames(1);
	EXPECT_EQ(BugAnim(), BUGANIM_FALL);
	EXPECT_FALSE(Live(fly));
}

}  // namespace
