// Doors and keys, checkpoints and the restart point, the level exit, lady-bug cages, the trigger table, the
// level's item state and the cyclorama, on a flat playfield with the real player; and every trigger run
// twice in one frame doing its work once.
#include "Items/ItemTestKit.h"

#include "QD3D/FatalAlertExpect.h"

namespace {

// The item position for every trigger in this file; door hinges, checkpoint posts and the exit
// gate are placed relative to it.
constexpr float kTriggerX = 1600, kTriggerZ = 1600;

//============================================================================
// Doors and keys
//============================================================================

class Doors : public ItemScenario
{
protected:
	// A lawn door for key 1 with its hinge at (kTriggerX, kTriggerZ) and the panel along +x (orientation 0).
	ObjNode* MakeDoor(uint8_t orientation = 0)
	{
		// Item arguments after the position: key number 1, then the orientation in quarter turns.
		mItem = Item(ITEM_TYPE_LAWN_DOOR, kTriggerX, kTriggerZ, 1, orientation);
		return Add(AddLawnDoor, mItem);
	}
	// A fixture member, so the item outlives the door and its flags can be read after the door is
	// triggered.
	TerrainItemEntry mItem{};
};

TEST_F(Doors, WithoutTheKeyTheDoorBlocksAndTheKeysStayAsTheyAre)
{
	ObjNode* door = MakeDoor();
	ASSERT_TRUE(door);
	EXPECT_EQ(door->ModelType, 2);   // lawn model base 1 + key 1
	GetKey(0);
	MakeBug({kTriggerX + 300, 0, kTriggerZ + 200}, BUGANIM_WALK);
	// The walk toward −z runs into the panel, which has to stop it short of the hinge line.
	Push({0, 0, -500}, 20);
	EXPECT_GT(gPlayerNode->Position.z, kTriggerZ + 40);   // held off by the panel
	EXPECT_EQ(door->State, 0);
	// Key 0 was given, but the door needs key 1, so key 0 must be left unused.
	EXPECT_TRUE(HaveKey(0));
}

TEST_F(Doors, AsABallEvenWithTheKeyTheDoorStaysShut)
{
	ObjNode* door = MakeDoor();
	GetKey(1);
	ObjNode* ball = MakeBall({kTriggerX + 300, 0, kTriggerZ + 200});
	(void) ball;
	// Even with key 1 held, the ball pushing into the panel must not open it or use the key.
	Push({0, 0, -900}, 15);
	EXPECT_EQ(door->State, 0);
	EXPECT_TRUE(HaveKey(1));
}

TEST_F(Doors, WithTheKeyTheBugOpensItAwayFromItselfAndUsesTheKeyUp)
{
	struct Case
	{
		uint8_t orientation;
		Point3D from;        // where the bug starts
		Vector3D walk;
		float swing;         // expected turn of the door
	};
	const Case cases[] = {
		{0, {kTriggerX + 300, 0, kTriggerZ + 200}, {0, 0, -500}, +PI / 2},   // player on +z: the panel swings to −z
		{0, {kTriggerX + 300, 0, kTriggerZ - 200}, {0, 0, 500}, -PI / 2},
		{1, {kTriggerX - 200, 0, kTriggerZ - 300}, {500, 0, 0}, -PI / 2},    // panel along −z, player on −x
		{1, {kTriggerX + 200, 0, kTriggerZ - 300}, {-500, 0, 0}, +PI / 2},
	};
	// Each case starts from an empty node list and fresh level counters, so the last case's door
	// and key don't carry over.
	for (const Case& c : cases) {
		SCOPED_TRACE(testing::Message() << "orientation " << int(c.orientation) << " from " << c.from.x << "," << c.from.z);
		DeleteAllObjNodes();
		InitLevelCounters();
		ObjNode* door = MakeDoor(c.orientation);
		const float start = door->Rotation.y;
		GetKey(1);
		MakeBug(c.from, BUGANIM_WALK);
		// Walks one frame at a time, stopping at the first frame the door leaves state 0, at most
		// 20 frames.
		for (int i = 0; i < 20 && door->State == 0; i++)
			Push(c.walk, 1);
		// State 1 is the swing, with collision off; after enough frames it reaches state 2 at its
		// final angle.
		ASSERT_EQ(door->State, 1);
		EXPECT_EQ(door->CollisionType, 0u);
		EXPECT_FALSE(HaveKey(1));
		// The item keeps the triggered flag, which lets a door made again later come back already
		// open (next test).
		EXPECT_TRUE(mItem.flags & ITEM_FLAGS_TRIGGERED);
		for (int i = 0; i < 40; i++)   // a quarter turn at 1.5 rad/s takes ~1.05 s
			Frame();
		EXPECT_EQ(door->State, 2);
		EXPECT_FLOAT_EQ(door->Rotation.y, start + c.swing);
	}
}

TEST_F(Doors, AnOpenedDoorComesBackOpenAQuarterTurnOnAndOnlyOnTheLawnOrAtNight)
{
	// Key 3 and orientation 2, flagged as already triggered, as if an opened door were made again.
	mItem = Item(ITEM_TYPE_LAWN_DOOR, kTriggerX, kTriggerZ, 3, 2);
	mItem.flags |= ITEM_FLAGS_TRIGGERED;
	gLevelKind = LEVEL_KIND_NIGHT;
	ObjNode* door = Add(AddLawnDoor, mItem);
	EXPECT_EQ(door->ModelType, 16);   // night base 13 + key 3
	EXPECT_EQ(door->State, 2);
	// IntVars[2] holds the item's key number, 3.
	EXPECT_EQ(door->IntVars[2], 3);
	// Orientation 2 plus the quarter turn of an opened door gives 3 quarter turns, 3π/2.
	EXPECT_FLOAT_EQ(door->Rotation.y, 3 * PI / 2);
	// Orientation 3: the panel along +z.
	EXPECT_FLOAT_EQ(door->CollisionBoxes[0].front - kTriggerZ, 600);
	EXPECT_FLOAT_EQ(door->CollisionBoxes[0].back - kTriggerZ, 0);

	// Outside the lawn and night levels the routine is fatal even for an already-opened door.
	gLevelKind = LEVEL_KIND_POND;
	testing::internal::CaptureStdout();
	EXPECT_THROW(AddLawnDoor(&mItem, int(kTriggerX), int(kTriggerZ)), QuitRequest);
	EXPECT_NE(testing::internal::GetCapturedStdout().find("AddLawnDoor: not on this level!"), std::string::npos);
}

//============================================================================
// Checkpoints
//============================================================================

class Checkpoints : public ItemScenario
{
protected:
	// Jumps the bug into the flag of the checkpoint post at (x, z): it starts beside the flag at its height.
	void JumpIntoFlag(float x, float z)
	{
		// Starts 120 short of the flag's x (kTriggerX + 288) at height 250, so the jump toward +x
		// meets the flag.
		MakeBug({x + 288 - 120, 250, z}, BUGANIM_JUMP);
		Push({700, 0, 0}, 6);
	}
};

TEST_F(Checkpoints, TouchingAHigherFlagMovesTheRestartPointAndAimAndTheFlagGoes)
{
	// Checkpoint number 2 with parameter 1, which shows up as the restart angle π/2.
	TerrainItemEntry& item = Keep(Item(ITEM_TYPE_CHECKPOINT, kTriggerX, kTriggerZ, 2, 1));
	ObjNode* post = Add(AddCheckpoint, item);
	ASSERT_TRUE(post);
	ObjNode* flag = post->ChainedNode;
	ASSERT_TRUE(flag);
	EXPECT_EQ(flag->ChainOwner, post);
	EXPECT_FLOAT_EQ(flag->Position.x, kTriggerX + 288);
	EXPECT_FLOAT_EQ(flag->Position.y, 336);
	EXPECT_EQ(flag->CollisionType, COLLTYPE_TRIGGER | COLLTYPE_PLAYERONLY | COLLTYPE_JUMPTARGET | COLLTYPE_PULLJUMPER);

	// A restart point far from the post, so any move is visible.
	gRestartPoint = {100, 0, 100};
	gRestartAngle = 0;
	JumpIntoFlag(kTriggerX, kTriggerZ);
	EXPECT_EQ(gCheckpointReached, 2);
	EXPECT_FLOAT_EQ(gRestartPoint.x, kTriggerX + 288);
	EXPECT_FLOAT_EQ(gRestartPoint.z, kTriggerZ);
	EXPECT_FLOAT_EQ(gRestartAngle, PI / 2);
	EXPECT_FALSE(IsLive(flag));
	EXPECT_TRUE(IsLive(post));
	// Touching the flag deletes it, and the post drops its chain pointer, so it holds no dead
	// node.
	EXPECT_EQ(post->ChainedNode, nullptr);

	// The player starts its next life there.
	RespawnPlayer();
	EXPECT_FLOAT_EQ(gPlayerNode->Position.x, kTriggerX + 288);
	EXPECT_FLOAT_EQ(gPlayerNode->Position.z, kTriggerZ);
	EXPECT_FLOAT_EQ(gPlayerNode->Rotation.y, PI / 2);
}

TEST_F(Checkpoints, ALowerFlagTouchedLaterChangesNothingAndANewPostBelowTheBestHasNoFlag)
{
	// Checkpoint 3 is already reached, so a new post numbered 3 (not above the best) is made
	// without a flag.
	gCheckpointReached = 3;
	gRestartPoint = {100, 0, 100};
	TerrainItemEntry& low = Keep(Item(ITEM_TYPE_CHECKPOINT, kTriggerX, kTriggerZ, 3));
	ObjNode* post = Add(AddCheckpoint, low);
	EXPECT_EQ(post->ChainedNode, nullptr);

	// A flag made before a higher one was reached: touching it takes the flag but keeps the restart point.
	DeleteAllObjNodes();
	// −1 lets post 1 get its flag; raising the best to 3 before the jump gives the case of a flag
	// left over from earlier.
	gCheckpointReached = -1;
	TerrainItemEntry& older = Keep(Item(ITEM_TYPE_CHECKPOINT, kTriggerX, kTriggerZ, 1));
	post = Add(AddCheckpoint, older);
	ObjNode* flag = post->ChainedNode;
	gCheckpointReached = 3;
	JumpIntoFlag(kTriggerX, kTriggerZ);
	EXPECT_FALSE(IsLive(flag));
	EXPECT_EQ(gCheckpointReached, 3);
	EXPECT_FLOAT_EQ(gRestartPoint.x, 100);
}

//============================================================================
// Level exit
//============================================================================

class LevelExit : public ItemScenario
{
};

TEST_F(LevelExit, RollingThroughTheOpeningCompletesTheLevelAndThePostsOnlyBlock)
{
	TerrainItemEntry& item = Keep(Item(ITEM_TYPE_LEVEL_EXIT, kTriggerX, kTriggerZ, 0));
	ObjNode* gate = Add(AddLevelExit, item);
	ASSERT_TRUE(gate);
	// Two posts and the lintel; the lintel is box 2 (see the next test).
	EXPECT_EQ(gate->NumCollisionBoxes, 3);

	// Into a post: blocked, not completed.
	MakeBall({kTriggerX - 280, 0, kTriggerZ + 900});
	Push({0, 0, -900}, 30);
	EXPECT_FALSE(gLevelCompleted);
	EXPECT_GT(gPlayerNode->Position.z, kTriggerZ + 624);
	// The blocked ball is removed so the next ball is the only player.
	DeleteObject(gPlayerNode);

	// Through the opening.
	MakeBall({kTriggerX, 0, kTriggerZ + 900});
	// Pushes one frame at a time and stops as soon as the exit fires, at most 30 frames.
	for (int i = 0; i < 30 && !gLevelCompleted; i++)
		Push({0, 0, -900}, 1);
	EXPECT_TRUE(gLevelCompleted);
}

TEST_F(LevelExit, TheGateAndItsTriggerTurnByQuarterTurns)
{
	struct Case
	{
		uint8_t turns;
		CollisionBox lintel, trigger;   // relative to the item
	};
	// The boxes are relative to the item's x and z; top and bottom are absolute. Each quarter turn
	// rotates the x and z extents, so the lintel's z span 624 / −408 at 0 turns becomes the x span
	// −408 / 624 at 1 turn.
	const Case cases[] = {
		{0, {-180, 180, 624, -408, 540, 336}, {-180, 180, 480, 144, 336, 0}},
		{1, {-408, 624, 180, -180, 540, 336}, {144, 480, 180, -180, 336, 0}},
		{2, {-180, 180, 408, -624, 540, 336}, {-180, 180, -144, -480, 336, 0}},
		{3, {-624, 408, 180, -180, 540, 336}, {-480, -144, 180, -180, 336, 0}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(testing::Message() << int(c.turns) << " quarter turns");
		DeleteAllObjNodes();
		TerrainItemEntry& item = Keep(Item(ITEM_TYPE_LEVEL_EXIT, kTriggerX, kTriggerZ, c.turns));
		ObjNode* gate = Add(AddLevelExit, item);
		ObjNode* trigger = gate->ChainedNode;
		ASSERT_TRUE(trigger);
		EXPECT_EQ(trigger->Variant, TRIGGER_KIND_LEVEL_EXIT);
		auto expectBox = [](const CollisionBox& b, const CollisionBox& want) {
			EXPECT_FLOAT_EQ(b.left - kTriggerX, want.left);
			EXPECT_FLOAT_EQ(b.right - kTriggerX, want.right);
			EXPECT_FLOAT_EQ(b.front - kTriggerZ, want.front);
			EXPECT_FLOAT_EQ(b.back - kTriggerZ, want.back);
			EXPECT_FLOAT_EQ(b.top, want.top);
			EXPECT_FLOAT_EQ(b.bottom, want.bottom);
		};
		expectBox(gate->CollisionBoxes[2], c.lintel);
		expectBox(trigger->CollisionBoxes[0], c.trigger);
	}
}

//============================================================================
// Lady-bug cages
//============================================================================

class LadyBugCages : public ItemScenario
{
protected:
	ObjNode* MakeCage()
	{
		mItem = Item(ITEM_TYPE_LADYBUG_BONUS, kTriggerX, kTriggerZ);
		ObjNode* first = Add(AddLadyBugBonus, mItem);
		EXPECT_TRUE(first);
		// The first node and three more nodes along the chain are passed over to reach the cage
		// (model 9); the lady bug skeleton is chained after the cage.
		ObjNode* n = first;
		for (int i = 0; i < 3; i++)
			n = n->ChainedNode;
		mCage = n->ChainedNode;
		EXPECT_EQ(mCage->ModelType, 9);
		mBug = mCage->ChainedNode;
		EXPECT_EQ(mBug->Category, SKELETON_GENRE);
		mFirstPost = first;
		return mCage;
	}
	TerrainItemEntry mItem{};
	ObjNode *mFirstPost = nullptr, *mCage = nullptr, *mBug = nullptr;
};

TEST_F(LadyBugCages, AFastBallFreesTheLadyBugWhichFliesAwayAndTheRescueCounts)
{
	MakeCage();
	// Rolls the ball at speed 1500 from 400 to the west, for at most 30 frames or until the cage
	// is gone.
	RollBall({kTriggerX - 400, 0, kTriggerZ}, 1500, 30, [&] { return !IsLive(mCage); });
	ASSERT_FALSE(IsLive(mCage));
	EXPECT_EQ(gLevelCounters.ladyBugsRescued, 1);
	// The post lets go of the item, and the item stays in use, so the cage is never made again.
	EXPECT_EQ(mFirstPost->MapItem, nullptr);
	EXPECT_EQ(mItem.flags & ITEM_FLAGS_INUSE, ITEM_FLAGS_INUSE);   // never offered again
	ASSERT_TRUE(IsLive(mBug));
	EXPECT_EQ(mBug->ChainOwner, nullptr);
	const float y0 = mBug->Position.y;
	for (int i = 0; i < 90; i++)
		Frame();
	EXPECT_GT(mBug->Position.y, y0);
	EXPECT_TRUE(IsLive(mFirstPost));   // the posts stay
}

TEST_F(LadyBugCages, ASlowBallOrTheBugOnlyBumpIntoItButAKickFreesIt)
{
	MakeCage();
	// At speed 800 the ball only bumps the cage; the predicate never ends the roll early.
	RollBall({kTriggerX - 400, 0, kTriggerZ}, 800, 30, [] { return false; });
	EXPECT_TRUE(IsLive(mCage));
	EXPECT_EQ(gLevelCounters.ladyBugsRescued, 0);

	// A kick frees the lady bug whatever the speed.
	KickItem(mCage);
	EXPECT_FALSE(IsLive(mCage));
	EXPECT_EQ(gLevelCounters.ladyBugsRescued, 1);
}

//============================================================================
// Every trigger twice in one frame
//============================================================================

TEST_F(ItemScenario, EachTriggerRunTwiceInOneFrameDoesItsWorkOnce)
{
	MakeBall({400, 0, 400});
	ObjNode* player = gPlayerNode;
	// The ball's speed is set to 1500, enough to break a cage (see the slow-ball test).
	player->Speed = 1500;

	struct Case
	{
		const char* name;
		std::function<ObjNode*()> make;   // the trigger
		std::function<void()> check;
	};
	// Static, so the capture-free lambdas can reach these entries and they outlive the nodes that
	// point at them.
	static TerrainItemEntry items[5];
	const Case cases[] = {
		{"container",
			[] {
				items[0] = Item(ITEM_TYPE_POWERUP_CONTAINER, kTriggerX, kTriggerZ, POWERUP_MONEY);
				return Add(AddPowerupContainer, items[0]);
			},
			[] {
				int powerups = 0;
				for (ObjNode* n = gFirstNodePtr; n; n = n->Next)
					powerups += n->Variant == TRIGGER_KIND_POWERUP && n->CollisionType == (COLLTYPE_TRIGGER | COLLTYPE_PLAYERONLY | COLLTYPE_CAMERABLOCK);
				EXPECT_EQ(powerups, 1);
			}},
		{"power-up",
			[] {
				items[1] = Item(ITEM_TYPE_POWERUP_CONTAINER, kTriggerX, kTriggerZ, POWERUP_LIFE);
				ObjNode* c = Add(AddPowerupContainer, items[1]);
				KickItem(c);
				for (ObjNode* n = gFirstNodePtr; n; n = n->Next)
					if (n->Variant == TRIGGER_KIND_POWERUP && n->IntVars[0] == POWERUP_LIFE)
						return n;
				return static_cast<ObjNode*>(nullptr);
			},
			[] { EXPECT_EQ(gPlayerInfo.lives, 4); }},
		{"checkpoint",
			[] {
				items[2] = Item(ITEM_TYPE_CHECKPOINT, kTriggerX, kTriggerZ, 0);
				return Add(AddCheckpoint, items[2])->ChainedNode;
			},
			[] { EXPECT_EQ(gCheckpointReached, 0); }},
		{"cage",
			[] {
				items[4] = Item(ITEM_TYPE_LADYBUG_BONUS, kTriggerX, kTriggerZ);
				AddLadyBugBonus(&items[4], int(kTriggerX), int(kTriggerZ));
				return FindTrigger(TRIGGER_KIND_LADYBUG_CAGE);
			},
			[] { EXPECT_EQ(gLevelCounters.ladyBugsRescued, 1); }},
		{"door",
			[] {
				GetKey(1);
				items[3] = Item(ITEM_TYPE_LAWN_DOOR, kTriggerX, kTriggerZ, 1, 0);
				return Add(AddLawnDoor, items[3]);
			},
			[] { EXPECT_FALSE(HaveKey(1)); }},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		ObjNode* trigger = c.make();
		ASSERT_TRUE(trigger);
		if (std::string(c.name) == "door") {
			// The door opens for the bug only.
			ObjNode* ball = gPlayerNode;
			MakeBug({kTriggerX + 300, 0, kTriggerZ + 200});
			DeleteObject(ball);
		}
		// Calls the trigger's table routine directly, twice, with the same player and side, as two
		// contacts in one frame would.
		const TriggerRoutine routine = gTriggerTable[trigger->Variant];
		ASSERT_TRUE(routine);
		const bool first = routine(trigger, gPlayerNode, SIDE_RIGHT);
		// A second key 1 is given between the calls; the door has already used one and must not
		// take this one too.
		if (std::string(c.name) == "door")
			GetKey(1);   // a second copy of the key must not be used by the same door
		const bool second = routine(trigger, gPlayerNode, SIDE_RIGHT);
		EXPECT_EQ(first, second);
		if (std::string(c.name) == "door") {
			EXPECT_TRUE(HaveKey(1));
			// Uses up the second key, so the case's check sees no key 1 left.
			UseKey(1);
		}
		c.check();
	}

	// The exit: completed once, passing both times.
	TerrainItemEntry& exit = Keep(Item(ITEM_TYPE_LEVEL_EXIT, kTriggerX + 1000, kTriggerZ, 0));
	ObjNode* trigger = Add(AddLevelExit, exit)->ChainedNode;
	// The exit's routine returns false both times and completes the level.
	EXPECT_FALSE(DoTrig_LevelExit(trigger, gPlayerNode, SIDE_FRONT));
	EXPECT_FALSE(DoTrig_LevelExit(trigger, gPlayerNode, SIDE_FRONT));
	EXPECT_TRUE(gLevelCompleted);
}

//============================================================================
// Level state and the cyclorama
//============================================================================

TEST_F(ItemScenario, ResetItemStateStartsTheLevelsItemStateAfresh)
{
	// Each item-state global is set to a non-reset value and the kick hook is cleared, so the
	// reset can be seen to restore every one of them.
	gDetonatorFired[7] = 1;
	gValveOpened[254] = 1;
	gRootSwingPhase[2] = 0.9f;
	gCheckpointReached = 4;
	gPlayerMoveHooks.itemKicked = nullptr;
	ResetItemState();
	EXPECT_EQ(gDetonatorFired[7], 0);
	EXPECT_EQ(gValveOpened[254], 0);
	EXPECT_FLOAT_EQ(gRootSwingPhase[0], 0);
	// The reset spaces the root swing phases a quarter apart: 0, 0.25, 0.5, 0.75.
	EXPECT_FLOAT_EQ(gRootSwingPhase[1], 0.25f);
	EXPECT_FLOAT_EQ(gRootSwingPhase[2], 0.5f);
	EXPECT_FLOAT_EQ(gRootSwingPhase[3], 0.75f);
	EXPECT_EQ(gCheckpointReached, -1);
	EXPECT_EQ(gPlayerMoveHooks.itemKicked, KickItem);

	gSpecialItemIndex = 3;
	ResetSpecialItemIndex();
	EXPECT_EQ(gSpecialItemIndex, -1);
}

TEST_F(ItemScenario, TheCycloramaIsMadeOnceHiddenFromTheObjectPassAndForgottenAtTeardown)
{
	// The cyclorama takes this scale, as Scale.x shows below.
	gCycloramaScale = 81;
	CreateCyclorama();
	ObjNode* sky = GetCycloramaObject();
	ASSERT_TRUE(sky);
	EXPECT_EQ(sky->StatusBits & 0x42044u, 0x42044u);
	EXPECT_EQ(sky->DrawMods.drawOrder, -127);
	EXPECT_FLOAT_EQ(sky->Scale.x, 81);
	// A second CreateCyclorama while one exists is a fatal assertion.
	EXPECT_TRUE(FatalAssertion([] { CreateCyclorama(); }, "cyclorama already created"));

	DeleteAllObjNodes();
	// After the nodes are gone, ForgetCycloramaObject clears the held object, so
	// GetCycloramaObject returns null.
	ForgetCycloramaObject();
	EXPECT_EQ(GetCycloramaObject(), nullptr);
	SubmitCyclorama();   // nothing to draw: no effect
}

}  // namespace
