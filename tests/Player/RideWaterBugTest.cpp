// Scenario tests of the water bug: only on the pond; it floats at the water line; without money the bug
// landing on it gets a notice for 2 s (one notice, its time renewed) and no ride; the first ride costs one
// money and is remembered on its map item; ridden it paddles up to 1200 and no faster, turns at most
// 4.7996554 rad/s and stays off the shore; left alone it drifts and goes back to its start once out of view.
#include "Player/RideTestKit.h"

#include <cmath>

namespace {

class WaterBug : public RideScenario
{
protected:
	void SetUp() override
	{
		RideScenario::SetUp();
		if (IsSkipped())
			return;
		gLevelKind = LEVEL_KIND_POND;
		gLevelIndex = 2;
		// The pond: the floor 200 under the water everywhere but a bank along the north edge.
		map.SetHeights(0, [](int row, int) { return row <= 3 ? 300.0f : -200.0f; });
	}

	ObjNode* MakeWaterBug(TerrainItemEntry& item) { return Add(AddWaterBug, item); }
};

TEST_F(WaterBug, OnlyOnThePondAndFloatsAtTheWaterLine)
{
	TerrainItemEntry& item = Keep(Item(16, kPX, kPZ, 8));
	for (int kind : {LEVEL_KIND_LAWN, LEVEL_KIND_FOREST, LEVEL_KIND_NIGHT}) {
		gLevelKind = int16_t(kind);
		EXPECT_TRUE(Fatal([&] { AddWaterBug(&item, kPX, kPZ); }, "AddWaterBug: wrong level")) << kind;
	}
	gLevelKind = LEVEL_KIND_POND;
	ObjNode* waterBug = MakeWaterBug(item);
	ASSERT_TRUE(waterBug);
	EXPECT_EQ(gTriggerTable[1], DoTrig_WaterBug);
	EXPECT_EQ(waterBug->CollisionType, 0x101208u);
	EXPECT_NEAR(waterBug->FloatVars[0], 3.14159265f, 1e-5f);
	waterBug->Position.y = 400;                           // dropped in, it settles on the water
	Frames(30);
	EXPECT_FLOAT_EQ(waterBug->Position.y, 90);
}

TEST_F(WaterBug, WithoutMoneyOneNoticeForTwoSecondsAndNoRide)
{
	ObjNode* waterBug = MakeWaterBug(Keep(Item(16, kPX, kPZ)));
	ObjNode* bug = MakeBug({kPX, 200, kPZ});
	bug->MoveFunc = nullptr;                              // not standing on it: one touch at a time
	EXPECT_TRUE(DoTrig_WaterBug(waterBug, bug, SIDE_BOTTOM));
	ObjNode* notice = waterBug->ChainedNode;
	ASSERT_TRUE(notice);
	EXPECT_EQ(notice->ChainOwner, waterBug);
	EXPECT_EQ(notice->ModelType, 11);
	EXPECT_EQ(gRiddenWaterBug, nullptr);
	EXPECT_EQ(waterBug->State, 0);

	Frames(45);                                           // 1.5 s, then touched again: the same notice, renewed
	EXPECT_TRUE(DoTrig_WaterBug(waterBug, bug, SIDE_BOTTOM));
	EXPECT_EQ(waterBug->ChainedNode, notice);
	EXPECT_FLOAT_EQ(notice->FloatVars[0], 2.0f);
	Frames(50);
	EXPECT_TRUE(IsLive(notice));
	Frames(12);
	EXPECT_FALSE(IsLive(notice));
	EXPECT_EQ(waterBug->ChainedNode, nullptr);
	EXPECT_EQ(gRiddenWaterBug, nullptr);
}

TEST_F(WaterBug, TheFirstRideCostsOneMoneyRememberedOnItsItem)
{
	TerrainItemEntry& item = Keep(Item(16, kPX, kPZ));
	ObjNode* waterBug = MakeWaterBug(item);
	AddMoney();
	ASSERT_TRUE(HaveMoney());
	DropBug(kPX, 500, kPZ);
	ASSERT_TRUE(StepUntil(60, [&] { return gRiddenWaterBug == waterBug; }));
	EXPECT_FALSE(HaveMoney());
	EXPECT_TRUE(item.flags & ITEM_FLAGS_TRIGGERED);
	EXPECT_EQ(waterBug->State, 2);
	EXPECT_EQ(waterBug->CollisionType & (COLLTYPE_JUMPTARGET | COLLTYPE_PULLJUMPER), 0u);
	EXPECT_EQ(waterBug->ChainedNode, nullptr);            // no notice
	Frames(3);
	EXPECT_EQ(BugAnim(), BUGANIM_RIDEWATERBUG);

	// Gone with the item area and made again: it is paid, and boards without money.
	DeleteAllObjNodes();
	gRiddenWaterBug = nullptr;
	item.flags |= ITEM_FLAGS_INUSE;
	waterBug = MakeWaterBug(item);
	EXPECT_EQ(waterBug->EventFlags[0], 1);
	ObjNode* bug = MakeBug({kPX, 200, kPZ});
	EXPECT_TRUE(DoTrig_WaterBug(waterBug, bug, SIDE_BOTTOM));
	EXPECT_EQ(gRiddenWaterBug, waterBug);
	EXPECT_EQ(waterBug->ChainedNode, nullptr);
}

TEST_F(WaterBug, RiddenItPaddlesToItsTopSpeedTurnsAtItsRateAndStaysOffTheShore)
{
	// Heading north (parm 0) from the south of the pond, toward the bank.
	TerrainItemEntry& item = Keep(Item(16, kPX, 2600));
	item.flags |= ITEM_FLAGS_TRIGGERED;                   // paid
	ObjNode* waterBug = MakeWaterBug(item);
	DropBug(kPX, 500, 2600);
	ASSERT_TRUE(StepUntil(60, [&] { return gRiddenWaterBug == waterBug; }));

	// Straight on north until the bank: never onto ground above its water line, never past 1200.
	float topSpeed = 0;
	for (int i = 0; i < 120; i++) {
		Frame();
		ASSERT_LE(Floor(waterBug->Position.x, waterBug->Position.z), waterBug->Position.y - 90) << i;
		topSpeed = std::max(topSpeed, waterBug->Speed);
	}
	EXPECT_FLOAT_EQ(topSpeed, 1200);
	EXPECT_LT(waterBug->Position.z, 4 * 160 + 200);       // it did reach the bank

	// Turning about: at most 4.7996554 rad/s; then it gets free of the bank.
	float maxTurn = 0;
	for (int i = 0; i < 20; i++) {
		const float heading = waterBug->Rotation.y;
		Frame({SDL_SCANCODE_RIGHT});
		maxTurn = std::max(maxTurn, std::fabs(waterBug->Rotation.y - heading));
		ASSERT_LE(waterBug->Speed, 1200) << i;
	}
	EXPECT_LE(maxTurn, 4.7996554f / 30 + 1e-5f);
	EXPECT_GT(maxTurn, 4.7f / 30);
	Frames(40);
	EXPECT_EQ(gRiddenWaterBug, waterBug);
	EXPECT_GT(waterBug->Position.z, 4 * 160 + 200);
	EXPECT_EQ(BugAnim(), BUGANIM_RIDEWATERBUG);
}

TEST_F(WaterBug, LeftAloneItDriftsThenGoesBackToItsStartOutOfView)
{
	TerrainItemEntry& item = Keep(Item(16, kPX, 2400, 2));
	item.flags |= ITEM_FLAGS_TRIGGERED;
	ObjNode* waterBug = MakeWaterBug(item);
	const Point3D start = waterBug->Position;
	DropBug(kPX, 500, 2400);
	ASSERT_TRUE(StepUntil(60, [&] { return gRiddenWaterBug == waterBug; }));
	Frames(30);
	Frame({SDL_SCANCODE_LALT});                           // the rider jumps off
	EXPECT_EQ(waterBug->State, 1);
	const float speed = std::hypot(waterBug->Velocity.x, waterBug->Velocity.z);
	Frames(10);
	EXPECT_LT(std::hypot(waterBug->Velocity.x, waterBug->Velocity.z), speed);   // slowing down
	EXPECT_EQ(waterBug->State, 1);

	waterBug->StatusBits |= STATUS_BIT_CULLED;            // out of view
	Frames(1);
	EXPECT_EQ(waterBug->State, 0);
	EXPECT_FLOAT_EQ(waterBug->Position.x, start.x);
	EXPECT_FLOAT_EQ(waterBug->Position.z, start.z);
	EXPECT_NEAR(waterBug->Rotation.y, 2 * 3.14159265f / 8, 1e-5f);
	EXPECT_EQ(waterBug->Velocity.x, 0);
	EXPECT_EQ(waterBug->CollisionType, 0x101208u);        // waits to be boarded again, as when it was made
}

}  // namespace
