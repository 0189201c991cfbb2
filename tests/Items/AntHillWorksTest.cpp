// The ant hill's water works as the player meets them: a valve opened by walking into it, the flame jets
// it quenches exactly 3 s later (and that kill a bug that walks into them before), the pipes that start
// leaking and the water that rises with it, and the hanging roots that catch a jumping bug and let it go.
#include "Enemies/NightTestKit.h"

#include "Items/AntHillWorks.h"
#include "Items/ItemCommon.h"

namespace {

class AntHillWorks : public NightScenario
{
protected:
	void SetUp() override
	{
		NightScenario::SetUp();
		if (IsSkipped())
			return;
		LoadASkeleton(SKELETON_TYPE_ROOTSWING);
		LoadSoundBank(SOUND_BANK_ANTHILL);
		gLevelKind = LEVEL_KIND_ANTHILL;
		gNumObjectsInGroupList[0] = 32;
		ResetItemState();     // the ant hill's liquids
	}

	static ObjNode* FindModel(int group, int type)
	{
		for (ObjNode* n = gFirstNodePtr; n; n = n->Next)
			if (IsLive(n) && n->Category == DISPLAY_GROUP_GENRE && n->ModelGroup == group && n->ModelType == type)
				return n;
		return nullptr;
	}

	static int Fire() { return LiveParticles(PFLAG_FIRE | PFLAG_BURNPLAYER | PFLAG_HURTPLAYER); }
	static int Drips() { return LiveParticles(PFLAG_BOUNCE) - LiveParticles(PFLAG_BOUNCE | PFLAG_FIRE); }

	// The root swing hung with its top at y, its pose set for the current phase.
	ObjNode* HangSwing(uint8_t turnEighths, uint8_t group, float y, uint8_t size = 0)
	{
		ObjNode* swing = Add(AddRootSwing, Keep(Item(ITEM_TYPE_ROOT_SWING, kPX, kPZ, turnEighths, group, size)));
		EXPECT_TRUE(swing);
		swing->Position.y = y;
		RebuildObjectTransform(swing);
		return swing;
	}
};

TEST_F(AntHillWorks, WalkingIntoAValveOpensItOnceAndItStaysOpenWhenItComesBack)
{
	TerrainItemEntry& item = Keep(Item(ITEM_TYPE_WATER_VALVE, kPX + 200, kPZ, 7));
	ObjNode* valve = Add(AddWaterValve, item);
	ASSERT_TRUE(valve);
	ObjNode* handle = valve->ChainedNode;
	ASSERT_TRUE(handle);
	EXPECT_EQ(handle->ModelType, 1);
	EXPECT_FLOAT_EQ(handle->Position.y - valve->Position.y, 100);
	EXPECT_TRUE(valve->CollisionType & COLLTYPE_TRIGGER);
	EXPECT_TRUE(valve->CollisionType & COLLTYPE_JUMPTARGET);

	Player();
	Push({300, 0, 0}, 30);
	EXPECT_EQ(gValveOpened[7], 1);
	EXPECT_EQ(gValveOpened[6] + gValveOpened[8], 0);
	EXPECT_EQ(valve->CollisionType, uint32_t(COLLTYPE_SOLID));
	EXPECT_TRUE(item.flags & ITEM_FLAGS_TRIGGERED);
	EXPECT_NEAR(handle->Rotation.y, Items::kQuarterTurn, 1e-5f);
	EXPECT_LT(gPlayerNode->Position.x, valve->Position.x - 30);      // it blocked the bug

	// A second touch changes nothing: the handle stays a quarter round.
	DoTrig_WaterValve(valve, gPlayerNode, SIDE_ALL);
	EXPECT_NEAR(handle->Rotation.y, Items::kQuarterTurn, 1e-5f);

	// Out of the area and back: solid, handle turned, no trigger.
	DeleteObject(valve);
	Frames(1);
	ObjNode* again = Add(AddWaterValve, item);
	ASSERT_TRUE(again);
	EXPECT_EQ(again->CollisionType, uint32_t(COLLTYPE_SOLID | COLLTYPE_CAMERABLOCK));
	EXPECT_NEAR(again->ChainedNode->Rotation.y, Items::kQuarterTurn, 1e-5f);
}

TEST_F(AntHillWorks, LevelChecksAndTheSyncGroupLimit)
{
	gLevelKind = LEVEL_KIND_HIVE;
	TerrainItemEntry& valve = Keep(Item(ITEM_TYPE_WATER_VALVE, kPX, kPZ));
	EXPECT_TRUE(Fatal([&] { AddWaterValve(&valve, kPX, kPZ); }, "AddWaterValve: not on this level!"));
	TerrainItemEntry& swing = Keep(Item(ITEM_TYPE_ROOT_SWING, kPX, kPZ));
	EXPECT_TRUE(Fatal([&] { AddRootSwing(&swing, kPX, kPZ); }, "AddRootSwing: not on this level!"));

	gLevelKind = LEVEL_KIND_ANTHILL;
	TerrainItemEntry& bad = Keep(Item(ITEM_TYPE_ROOT_SWING, kPX, kPZ, 0, 4));
	EXPECT_TRUE(Fatal([&] { AddRootSwing(&bad, kPX, kPZ); }, "AddRootSwing: illegal Root Sync value"));
	EXPECT_TRUE(Add(AddRootSwing, Keep(Item(ITEM_TYPE_ROOT_SWING, kPX, kPZ, 0, 3))));
}

TEST_F(AntHillWorks, AFlameJetSpraysAlongItsLineAndBurnsExactlyThreeSecondsAfterItsValveOpens)
{
	struct Case
	{
		uint8_t tiles, direction;
		float dx, dz;      // the far end of the line from the jet
	};
	const Case cases[] = {
		{0, FLAME_JET_ALONG_X, 3 * 160, 0},      // length 0 means 3 tiles
		{2, FLAME_JET_ALONG_Z, 0, 2 * 160},
		{4, FLAME_JET_DIAGONAL, 4 * 160 * 0.7071f, 4 * 160 * 0.7071f},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(int(c.direction));
		ResetItemState();
		FreeParticleGroups();
		InitParticleGroups();
		TerrainItemEntry& item = Keep(Item(ITEM_TYPE_FLAME_JET, 800, 800, 5, c.tiles, c.direction));
		ObjNode* jet = Add(AddFlameJet, item);
		ASSERT_TRUE(jet);
		Frames(30);
		EXPECT_GT(Fire(), 0);
		// Every flame started within 25 of the line; after a second they have drifted at most 25 + 1 s × 25 sideways.
		for (int g = Pool_First(gParticleGroupPool); g >= 0; g = Pool_Next(gParticleGroupPool, g))
			for (int p = Pool_First(gParticleGroups[g].pool); p >= 0; p = Pool_Next(gParticleGroups[g].pool, p)) {
				const Point3D& q = gParticleGroups[g].pos[p];
				EXPECT_GE(q.x, 800 - 51);
				EXPECT_LE(q.x, 800 + c.dx + 51);
				EXPECT_GE(q.z, 800 - 51);
				EXPECT_LE(q.z, 800 + c.dz + 51);
			}

		gValveOpened[4] = 1;          // another valve
		Frames(10);
		ASSERT_TRUE(IsLive(jet));
		gValveOpened[5] = 1;
		Frames(89);                   // 89 of the 90 frames of 3 s: still burning
		ASSERT_TRUE(IsLive(jet));
		EXPECT_EQ(jet->MapItem, &item);
		Frames(1);
		EXPECT_FALSE(IsLive(jet));
		EXPECT_EQ(jet->MapItem, nullptr);     // never comes back in this level
		Frames(45);
		EXPECT_EQ(Fire(), 0);
	}
}

TEST_F(AntHillWorks, ALiveFlameJetKillsTheBugAndSetsItBurning)
{
	ObjNode* bug = Player(kPX, kPZ);
	ASSERT_TRUE(Add(AddFlameJet, Keep(Item(ITEM_TYPE_FLAME_JET, kPX - 240, kPZ, 1, 3, FLAME_JET_ALONG_X))));
	ASSERT_TRUE(bug);
	EXPECT_TRUE(StepUntil(60, [] { return gPlayerIsDead; }));
	EXPECT_TRUE(gPlayerBurning);
}

TEST_F(AntHillWorks, LeakyPipesLeakFromTheStartOrWhenTheirValveOpens)
{
	struct Case
	{
		bool (*add)(TerrainItemEntry*, int, int);
		uint8_t parm[4];
		int valveToOpen;
		bool leaksAtStart, leaksAfter;
	};
	const Case cases[] = {
		{AddVerticalLeakyPipe, {0, 2, 0, 1}, 2, false, true},     // vertical: valve in parm[1]
		{AddVerticalLeakyPipe, {0, 2, 0, 1}, 3, false, false},    // another valve
		{AddHorizontalLeakyPipe, {1, 20, 3, 1}, 3, false, true},  // horizontal: valve in parm[2]
		{AddHorizontalLeakyPipe, {1, 20, 3, 0}, 3, false, false}, // not linked
		{AddVerticalLeakyPipe, {0, 0, 0, 2}, -1, true, true},     // leaking from the start
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(int(&c - cases));
		ResetItemState();
		FreeParticleGroups();
		InitParticleGroups();
		ObjNode* pipe = Add(c.add, Keep(Item(ITEM_TYPE_VERTICAL_LEAKY_PIPE, kPX, kPZ, c.parm[0], c.parm[1], c.parm[2],
			c.parm[3])));
		ASSERT_TRUE(pipe);
		Frames(6);
		EXPECT_EQ(LeakyPipeIsLeaking(pipe), c.leaksAtStart);
		EXPECT_EQ(Drips() > 0, c.leaksAtStart);
		if (c.valveToOpen >= 0)
			gValveOpened[c.valveToOpen] = 1;
		Frames(6);
		EXPECT_EQ(LeakyPipeIsLeaking(pipe), c.leaksAfter);
		EXPECT_EQ(Drips() > 0, c.leaksAfter);
		EXPECT_EQ(pipe->SoundChannel >= 0, c.leaksAfter);
		DeleteObject(pipe);
		Frames(1);
	}

	// The horizontal pipe lies along x, raised by parm[1] tens; a quarter turn lays its 1000 along z.
	ObjNode* pipe = Add(AddHorizontalLeakyPipe, Keep(Item(ITEM_TYPE_HORIZONTAL_LEAKY_PIPE, kPX, kPZ, 1, 20, 0, 0)));
	ASSERT_TRUE(pipe);
	EXPECT_FLOAT_EQ(pipe->Position.y, TerrainHeightAt(kPX, kPZ, 0) + 200);
	const CollisionBox& b = pipe->CollisionBoxes[0];
	EXPECT_FLOAT_EQ(b.right - b.left, 200);
	EXPECT_FLOAT_EQ(b.front - b.back, 1000);
	EXPECT_FLOAT_EQ(b.top - pipe->Position.y, 300);
}

TEST_F(AntHillWorks, OpeningAValveQuenchesItsJetLeaksItsPipeAndRaisesItsWater)
{
	Player();
	ObjNode* valve = Add(AddWaterValve, Keep(Item(ITEM_TYPE_WATER_VALVE, kPX + 200, kPZ, 4)));
	ObjNode* jet = Add(AddFlameJet, Keep(Item(ITEM_TYPE_FLAME_JET, 400, 400, 4, 2, FLAME_JET_ALONG_Z)));
	ObjNode* pipe = Add(AddVerticalLeakyPipe, Keep(Item(ITEM_TYPE_VERTICAL_LEAKY_PIPE, 2400, 400, 0, 4, 0, 1)));
	// Valve water of valve 4 (parm[3] bit 1: its valve's height −370).
	ObjNode* water = Add(AddWaterPatch, Keep(Item(14, 2400, 2400, 4, 4, 4, 2)));
	ASSERT_TRUE(valve && jet && pipe && water);
	EXPECT_FLOAT_EQ(water->Position.y, -370);

	Push({300, 0, 0}, 20);
	ASSERT_EQ(gValveOpened[4], 1);
	Frames(95);
	EXPECT_FALSE(IsLive(jet));
	EXPECT_TRUE(LeakyPipeIsLeaking(pipe));
	Frames(120);
	EXPECT_FLOAT_EQ(water->Position.y, -170);
}

TEST_F(AntHillWorks, RootSwingPhasesAdvanceOnTheAntHillOnlyAndWrap)
{
	ResetItemState();
	for (int i = 0; i < 30; i++)
		UpdateRootSwingPhases();
	const float expected[4] = {0.45f, 0.70f, 0.95f, 0.20f};     // 0.75 + 0.45 wraps
	for (int g = 0; g < 4; g++)
		EXPECT_NEAR(gRootSwingPhase[g], expected[g], 1e-4f) << g;

	gLevelKind = LEVEL_KIND_HIVE;
	UpdateRootSwingPhases();
	EXPECT_NEAR(gRootSwingPhase[0], 0.45f, 1e-4f);

	// A swing shows its group's phase of the animation.
	gLevelKind = LEVEL_KIND_ANTHILL;
	ObjNode* swing = HangSwing(2, 1, 600);
	Frames(1);
	EXPECT_NEAR(swing->Skeleton->animClock, gRootSwingPhase[1] * swing->Skeleton->animLength, 1e-3f);
	EXPECT_NEAR(swing->Rotation.y, Items::kPi / 2, 1e-5f);
	EXPECT_FLOAT_EQ(swing->Scale.x, 1.4f);
}

TEST_F(AntHillWorks, AJumpingBugGrabsARootSwingHangsOnAndLetsGoWithTheJumpKey)
{
	ObjNode* swing = HangSwing(1, 0, 600, 1);
	EXPECT_FLOAT_EQ(swing->Scale.x, 1.7f);
	Frames(1);
	Point3D joint;
	GetJointWorldPosition(swing, 4, &joint);

	// Standing under it: nothing.
	ObjNode* bug = MakeBug({joint.x, 0, joint.z});
	Frames(2);
	EXPECT_NE(BugAnim(), BUGANIM_GRABJOINT);
	DeleteObject(bug);
	gPlayerNode = nullptr;

	// Falling past joint 4: caught there, heading turned by the swing's eighth.
	bug = MakeBug({joint.x, joint.y - 30, joint.z}, BUGANIM_FALL, 0.5f);
	gPlayerPosition = bug->Position;
	Frames(1);
	ASSERT_EQ(BugAnim(), BUGANIM_GRABJOINT);
	EXPECT_EQ(gJointTarget, swing);
	EXPECT_GE(gJointTargetJoint, ROOT_SWING_FIRST_GRAB_JOINT);
	EXPECT_LE(gJointTargetJoint, ROOT_SWING_LAST_GRAB_JOINT - 1);    // joint 6 holds at 5
	EXPECT_NEAR(gPlayerNode->Rotation.y, 0.5f + Items::kPi / 4, 1e-4f);

	// Hanging on, the bug goes where the joint goes as the root swings.
	for (int i = 0; i < 20; i++) {
		UpdateRootSwingPhases();
		Frames(1);
		ASSERT_EQ(BugAnim(), BUGANIM_GRABJOINT);
		Point3D hold;
		GetJointWorldPosition(swing, gJointTargetJoint, &hold);
		EXPECT_NEAR(gPlayerNode->Position.x, hold.x, 1.0f);
		EXPECT_NEAR(gPlayerNode->Position.y, hold.y, 1.0f);
	}

	// The jump key lets go, and the swing does not catch the bug again as it leaves.
	Frame({SDL_SCANCODE_LALT});
	MoveParticleGroups();
	EXPECT_EQ(BugAnim(), BUGANIM_FALL);
	for (int i = 0; i < 10; i++) {
		Frames(1);
		EXPECT_NE(BugAnim(), BUGANIM_GRABJOINT) << i;
	}
}

}  // namespace
