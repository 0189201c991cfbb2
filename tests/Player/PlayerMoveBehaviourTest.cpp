// The bug's behaviours: the dispatcher by animation, jumping and kicking, liquids, the kick's reach, and
// the behaviours that hang the bug on other creatures.
#include "Player/PlayerMoveTestKit.h"

#include "System/Trace.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Spawn point on flat ground, shared by most tests.
constexpr Point3D kHere = {1600, 0, 1600};

// Runs fn and returns what it printed on stdout; true in *quit when it ended in a fatal alert.
template <typename Fn>
std::string Capture(Fn&& fn, bool* quit = nullptr)
{
	// Capture starts before fn runs, so output printed just before a fatal alert is kept.
	testing::internal::CaptureStdout();
	bool ended = false;
	try {
		fn();
	} catch (const QuitRequest&) {
		ended = true;
	}
	// The flag is written only when the caller passes a pointer.
	if (quit)
		*quit = ended;
	// Reached on both paths, so stdout capture always ends.
	return testing::internal::GetCapturedStdout();
}

//============================================================================
// Dispatcher
//============================================================================

TEST_F(PlayerMoveTest, TheBehaviourFollowsTheAnimation)
{
	// On flat ground at 500/s along x, one frame of each behaviour: its friction shows in the speed left.
	struct Case
	{
		int anim;
		// Deceleration that the behaviour applies over one frame of kDt.
		float friction;        // units/s²
		float keepFactor;      // of the horizontal speed after friction (landing halves it)
		// Animation expected after one frame.
		int animAfter;
		// Expected value of gPlayerCanControl after the frame.
		bool canControl;
		// Whether the bug still has a nonzero CollisionType.
		bool collides;
	};
	// For example, WALK loses 600*kDt from 500. FALL loses the same and then, on landing, halves
	// what is left.
	const Case cases[] = {
		{BUGANIM_STAND, 600, 1, BUGANIM_WALK, true, true},       // moving: starts walking
		{BUGANIM_WALK, 600, 1, BUGANIM_WALK, true, true},
		{BUGANIM_CURLUP, 2000, 1, BUGANIM_CURLUP, false, true},
		{BUGANIM_UNCURL, 2000, 1, BUGANIM_UNCURL, false, true},
		{BUGANIM_KICK, 4000, 1, BUGANIM_KICK, false, true},
		{BUGANIM_JUMP, 600, 1, BUGANIM_LAND, true, true},        // on the ground: lands
		{BUGANIM_FALL, 600, 0.5f, BUGANIM_LAND, true, true},     // lands and loses half its speed
		{BUGANIM_LAND, 600, 1, BUGANIM_STAND, false, true},      // not blending into LAND: stands
		{BUGANIM_SWIM, 100, 1, BUGANIM_STAND, true, true},       // not in a liquid: climbs out
		{BUGANIM_KNOCKBACK, 2000, 1, BUGANIM_KNOCKBACK, false, true},
		{BUGANIM_DEATH, 3000, 1, BUGANIM_DEATH, false, false},
		{BUGANIM_CAUGHT, 3000, 1, BUGANIM_CAUGHT, false, false},
		{BUGANIM_TRAPPED, 6000, 1, BUGANIM_TRAPPED, false, false},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(testing::Message() << "animation " << c.anim);
		// ballTime is reset to full each case, so the CAUGHT drain of 0.1 per second is measured
		// from 1.
		gPlayerInfo.ballTime = 1;
		ObjNode* bug = MakeBug(kHere, c.anim);
		bug->Velocity = {500, 0, 0};
		MovePlayerBug(bug);
		EXPECT_NEAR(bug->Velocity.x, (500 - c.friction * kDt) * c.keepFactor, 0.01f);
		EXPECT_EQ(bug->Skeleton->animNum, c.animAfter);
		EXPECT_EQ(gPlayerCanControl, c.canControl);
		EXPECT_EQ(bug->CollisionType != 0, c.collides);
		// The position advances by the speed left after friction but before the landing halves it,
		// so the check divides keepFactor back out.
		EXPECT_NEAR(bug->Position.x, kHere.x + bug->Velocity.x / c.keepFactor * kDt, 0.5f);
		if (c.anim == BUGANIM_CAUGHT)
			EXPECT_NEAR(gPlayerInfo.ballTime, 1 - 0.1f * kDt, 1e-6);
		// Clears all nodes so each case starts with only its own bug.
		DeleteAllObjNodes();
	}
}

TEST_F(PlayerMoveTest, TheCurlEndsInTheBallAndTheKickAndKnockBackEndStanding)
{
	// A finished curl-up, with its skeleton stopped, swaps the bug for the ball: gPlayerIsBug
	// becomes false and gPlayerNode becomes a new node.
	ObjNode* bug = MakeBug(kHere, BUGANIM_CURLUP);
	bug->Skeleton->stopped = true;
	MovePlayerBug(bug);
	EXPECT_FALSE(gPlayerIsBug);
	EXPECT_NE(gPlayerNode, bug);

	DeleteAllObjNodes();
	// Kick and uncurl both return to standing once their animation stops.
	for (int anim : {BUGANIM_KICK, BUGANIM_UNCURL}) {
		bug = MakeBug(kHere, anim);
		bug->Skeleton->stopped = true;
		MovePlayerBug(bug);
		EXPECT_EQ(bug->Skeleton->animNum, BUGANIM_STAND) << anim;
		DeleteAllObjNodes();
	}
}

//============================================================================
// Jump and kick keys
//============================================================================

TEST_F(PlayerMoveTest, AWalkingBugThatLeftTheGroundCanStillJumpButNotKick)
{
	// Event tracing makes the jump and the kick print the EVENT lines that the checks search for.
	setenv("VERDIL_TRACE", "events", 1);
	Trace_ReloadFromEnvironment();

	// The bug is 300 above the ground and falling, but still in the walk animation.
	ObjNode* bug = MakeBug({1600, 300, 1600}, BUGANIM_WALK);
	bug->Velocity = {200, -500, 0};
	gHeightAboveGround = 300;
	// An empty key frame comes before each press, so the key goes from up to down between frames.
	Keys({});
	Keys({SDL_SCANCODE_LCTRL});
	MovePlayerBug(bug);
	EXPECT_EQ(bug->Skeleton->animNum, BUGANIM_WALK) << "kicked in the air";

	Keys({});
	Keys({SDL_SCANCODE_LALT});
	const std::string out = Capture([&] { MovePlayerBug(bug); });
	EXPECT_EQ(bug->Skeleton->animNum, BUGANIM_JUMP);
	// Launch speed 2000, less one frame of gravity at 5200 per second.
	EXPECT_NEAR(bug->Velocity.y, 2000 - 5200 * kDt, 0.01f);
	EXPECT_NE(out.find("EVENT jump\n"), std::string::npos) << out;

	// On the ground the kick key kicks.
	DeleteAllObjNodes();
	bug = MakeBug(kHere, BUGANIM_STAND);
	gHeightAboveGround = 0;
	Keys({});
	Keys({SDL_SCANCODE_LCTRL});
	const std::string kick = Capture([&] { MovePlayerBug(bug); });
	EXPECT_EQ(bug->Skeleton->animNum, BUGANIM_KICK);
	EXPECT_NE(kick.find("EVENT kick\n"), std::string::npos) << kick;

	// Switches tracing back off for the tests that follow.
	unsetenv("VERDIL_TRACE");
	Trace_ReloadFromEnvironment();
}

TEST_F(PlayerMoveTest, FromTheWaterTheJumpIsLowerAndSilent)
{
	ObjNode* bug = MakeBug(kHere, BUGANIM_SWIM);
	Keys({});
	Keys({SDL_SCANCODE_LALT});
	MovePlayerBug(bug);
	EXPECT_EQ(bug->Skeleton->animNum, BUGANIM_JUMP);
	// The launch from water is lower than the 2000 from land; gravity is applied the same way.
	EXPECT_NEAR(bug->Velocity.y, 1428.5714f - 5200 * kDt, 0.01f);
}

//============================================================================
// Liquids
//============================================================================

class PlayerLiquidTest : public PlayerMoveTest
{
protected:
	// A liquid of the given kind whose surface (box top) is at y 100, over a floor at 0.
	ObjNode* MakeLiquid(uint8_t kind)
	{
		ObjNode* liquid = MakeBlock({1600, 100, 1600}, COLLTYPE_LIQUID, SIDE_TOUCH, 1000, -400, 0, 1000);
		// Variant picks the liquid kind. Per the cases below, 0 is harmless, 1 to 3 kill, and 3
		// also burns.
		liquid->Variant = kind;
		return liquid;
	}
};

TEST_F(PlayerLiquidTest, InWaterTheBugSwimsOneUnitUnderTheSurfaceAtNoMoreThan250)
{
	MakeLiquid(0);
	ObjNode* bug = MakeBug(kHere, BUGANIM_WALK);
	bug->Velocity = {700, 0, 0};
	for (int frame = 0; frame < 10; frame++) {
		Frame();
		ASSERT_EQ(gPlayerNode, bug);
		EXPECT_TRUE(bug->StatusBits & STATUS_BIT_HIDESHADOW);
		// Held one unit below the surface at 100 on every frame.
		EXPECT_NEAR(bug->Position.y, 99, 0.01f) << "frame " << frame;
		// Frame 0 is skipped because the bug enters at 700; the cap of 250 applies from then on.
		if (frame > 0)
			EXPECT_LE(bug->Speed, 250.01f) << "frame " << frame;
	}
	EXPECT_EQ(bug->Skeleton->animNum, BUGANIM_SWIM);
	EXPECT_FALSE(gPlayerIsDead);
	EXPECT_EQ(gLiquidType, 0);
	EXPECT_EQ(gLiquidY, 100);
}

TEST_F(PlayerLiquidTest, TheBallFallingIntoWaterBecomesASwimmingBug)
{
	MakeLiquid(0);
	MakeBall({1600, 150, 1600});
	gPlayerNode->Velocity = {0, -1000, 0};
	// The first frame drops the ball from 150 through the surface at 100; by the second frame it
	// has become a swimming bug.
	Frame();
	Frame();
	ASSERT_TRUE(gPlayerIsBug);
	EXPECT_EQ(gPlayerNode->Skeleton->animNum, BUGANIM_SWIM);
	EXPECT_NEAR(gPlayerNode->Position.y, 99, 0.01f);
}

TEST_F(PlayerLiquidTest, DeadlyLiquidsSinkAndKillUnlessTheCheatIsOn)
{
	const struct
	{
		uint8_t kind;
		bool cheat;
		bool dies;
		bool burns;
	} cases[] = {
		{1, false, true, false},
		{2, false, true, false},
		{3, false, true, true},
		{3, true, false, false},
		{0, false, false, false},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(testing::Message() << "kind " << int(c.kind) << " cheat " << c.cheat);
		// Reset for each case, because the previous case may have killed or burned the player.
		gPlayerIsDead = false;
		gPlayerBurning = false;
		gLiquidCheat = c.cheat;
		MakeLiquid(c.kind);
		ObjNode* bug = MakeBug(kHere, BUGANIM_WALK);
		// On the first frame the bug floats at 99 in every kind of liquid.
		Frame();   // in: floats at the surface
		EXPECT_NEAR(bug->Position.y, 99, 0.01f);
		for (int frame = 0; frame < 30; frame++)
			Frame();
		EXPECT_EQ(gPlayerIsDead, c.dies);
		EXPECT_EQ(gPlayerBurning, c.burns);
		if (c.dies)
			EXPECT_NEAR(bug->Position.y, 99 - 30 * 30 * kDt, 0.05f);   // sinking 30 per second
		else
			EXPECT_NEAR(bug->Position.y, 99, 0.01f);
		DeleteAllObjNodes();
	}
}

//============================================================================
// Kick
//============================================================================

std::vector<ObjNode*> gItemsKicked;
// Filled by the enemy hook, in step with gItemsKicked.
std::vector<Vector3D> gEnemyKickVelocities;
std::vector<float> gEnemyKickDamages;
// Stands in for gPlayerMoveHooks.itemKicked and records each item reached.
void RecordItemKick(ObjNode* item)
{
	gItemsKicked.push_back(item);
}
void RecordEnemyKick(ObjNode* enemy, const Vector3D* v, float damage)
{
	// Enemies also go into gItemsKicked, so its size counts items and enemies together.
	gItemsKicked.push_back(enemy);
	gEnemyKickVelocities.push_back(*v);
	gEnemyKickDamages.push_back(damage);
}

TEST_F(PlayerMoveTest, TheKickReachesOnlyKickableObjectsInsideTheCubeAroundTheFoot)
{
	gItemsKicked.clear();
	gEnemyKickVelocities.clear();
	gEnemyKickDamages.clear();
	gPlayerMoveHooks.itemKicked = RecordItemKick;
	gPlayerMoveHooks.kickEnemy[SKELETON_TYPE_ANT] = RecordEnemyKick;
	// Loads the ant skeleton so MakeNewSkeletonObject can build the ant below.
	LoadASkeleton(SKELETON_TYPE_ANT);

	const float heading = 0.5f;
	ObjNode* bug = MakeBug(kHere, BUGANIM_KICK, heading);
	Point3D foot;
	const Point3D footOffset = {0, -10, -50};
	// Joint 0 with the offset is transformed by the bug's pose. Every test object is then placed
	// relative to this foot point.
	GetPointOnJoint(bug, 0, &footOffset, &foot);

	// Each block is offset along x from the foot, with the collision type and model group/type
	// that decide whether the kick reacts.
	auto item = [&](float dx, uint32_t type, uint8_t group, uint8_t modelType) {
		ObjNode* node = MakeBlock({foot.x + dx, foot.y, foot.z}, type, SIDE_ALL, 10, -10, 10, 10);
		node->ModelGroup = group;
		node->ModelType = modelType;
		return node;
	};
	ObjNode* container = item(30, COLLTYPE_KICKABLE | COLLTYPE_SOLID, 2, 2);     // box reaches to 20: in
	item(0, COLLTYPE_SOLID, 2, 2);                                                // not kickable
	item(60, COLLTYPE_KICKABLE, 2, 9);                                            // box from 50: out of reach
	item(-20, COLLTYPE_KICKABLE, 1, 1);                                           // kickable, no reaction
	item(10, COLLTYPE_KICKABLE, 0, 5);                                            // the king's pipe: level 9 only
	ObjNode* cage = item(-30, COLLTYPE_KICKABLE, 2, 9);
	// A cage with two boxes in reach is kicked once.
	AllocateCollisionBoxMemory(cage, 2);
	cage->CollisionBoxes[0] = cage->CollisionBoxes[1] = {foot.x - 40, foot.x - 20, foot.z + 10, foot.z - 10,
		foot.y + 10, foot.y - 10};

	gNewObjectDefinition = NewObjectParams{};
	gNewObjectDefinition.ModelType = SKELETON_TYPE_ANT;
	// The ant sits 20 along z from the foot and is both enemy and kickable, so the ant hook
	// receives it.
	gNewObjectDefinition.Coord = {foot.x, foot.y, foot.z + 20};
	gNewObjectDefinition.Slot = 100;
	gNewObjectDefinition.Scale = 1;
	ObjNode* ant = MakeNewSkeletonObject(&gNewObjectDefinition);
	ant->CollisionType = COLLTYPE_ENEMY | COLLTYPE_KICKABLE;
	ant->CollisionSides = SIDE_ALL;
	SetObjectBoxExtents(ant, 10, -10, -10, 10, 10, -10);

	DoPlayerKick();
	// Three reports: the container, the cage and the ant. The blocks that are not kickable, out of
	// reach, in group 1, or the pipe off level 9 are not reported.
	ASSERT_EQ(gItemsKicked.size(), 3u);
	EXPECT_EQ(std::count(gItemsKicked.begin(), gItemsKicked.end(), container), 1);
	EXPECT_EQ(std::count(gItemsKicked.begin(), gItemsKicked.end(), cage), 1);
	ASSERT_EQ(gEnemyKickVelocities.size(), 1u);
	// The ant flies off along the bug's facing (heading at the time of the hit) and up, and takes 0.4.
	const float r = gPlayerNode->Rotation.y;
	EXPECT_NEAR(gEnemyKickVelocities[0].x, -700 * std::sin(r), 0.01f);
	EXPECT_NEAR(gEnemyKickVelocities[0].y, 700, 0.01f);
	EXPECT_NEAR(gEnemyKickVelocities[0].z, -700 * std::cos(r), 0.01f);
	EXPECT_FLOAT_EQ(gEnemyKickDamages[0], 0.4f);

	// On level 9 the pipe answers too.
	gItemsKicked.clear();
	gLevelIndex = 9;
	DoPlayerKick();
	// The pipe makes the fourth report.
	EXPECT_EQ(gItemsKicked.size(), 4u);

	// In the kick behaviour, the animation's hit event sets the kick off once.
	gItemsKicked.clear();
	// The flag stands for the animation's hit event. MovePlayerBug kicks once and clears it, so
	// the next frame kicks nothing.
	bug->EventFlags[0] = 1;
	MovePlayerBug(bug);
	EXPECT_EQ(bug->EventFlags[0], 0);
	EXPECT_FALSE(gItemsKicked.empty());
	gItemsKicked.clear();
	MovePlayerBug(bug);
	EXPECT_TRUE(gItemsKicked.empty());
}

//============================================================================
// Held by other creatures
//============================================================================

TEST_F(PlayerMoveTest, ACarriedBugHangsUnderItsCarrierAndFallsWhenItIsGone)
{
	// The carrier is at y 900, and the bug hangs 180 below it at 720, taking the carrier's x, z
	// and heading.
	ObjNode* carrier = MakeBlock({1500, 900, 1400}, 0, 0, 10, -10, 10, 10);
	carrier->Rotation.y = 1.25f;
	gCarrier = carrier;
	ObjNode* bug = MakeBug(kHere, BUGANIM_CARRIED);
	MovePlayerBug(bug);
	EXPECT_FALSE(gPlayerCanControl);
	EXPECT_NEAR(bug->Position.x, 1500, 1e-3);
	EXPECT_NEAR(bug->Position.y, 720, 1e-3);
	EXPECT_NEAR(bug->Position.z, 1400, 1e-3);
	EXPECT_FLOAT_EQ(bug->Rotation.y, 1.25f);
	EXPECT_FLOAT_EQ(gPlayerPosition.y, 720);

	gCarrier = nullptr;
	// Once the carrier is gone, the bug switches to falling and drops.
	MovePlayerBug(bug);
	EXPECT_EQ(bug->Skeleton->animNum, BUGANIM_FALL);
	EXPECT_LT(bug->Position.y, 720);
}

TEST_F(PlayerMoveTest, BeingEatenNeedsAnEaterOfThisLevelKind)
{
	ObjNode* bug = MakeBug(kHere, BUGANIM_BEINGEATEN);
	bool quit = false;
	// With no eater of this level's kind, the behaviour ends in a fatal alert, which Capture
	// reports through quit.
	const std::string out = Capture([&] { MovePlayerBug(bug); }, &quit);
	EXPECT_TRUE(quit);
	EXPECT_NE(out.find("MovePlayerBug_BeingEaten: how did we get here?"), std::string::npos) << out;

	// On the pond with no fish holding it, the player dies.
	gLevelKind = LEVEL_KIND_POND;
	MovePlayerBug(bug);
	EXPECT_TRUE(gPlayerIsDead);
}

TEST_F(PlayerMoveTest, RidingWithoutItsCreatureTheBugFallsOff)
{
	// Each riding or grabbing animation, without its creature, drops into falling or jumping.
	for (int anim : {BUGANIM_RIDEWATERBUG, BUGANIM_RIDEDRAGONFLY, BUGANIM_GRABJOINT}) {
		ObjNode* bug = MakeBug({1600, 200, 1600}, anim);
		MovePlayerBug(bug);
		EXPECT_TRUE(bug->Skeleton->animNum == BUGANIM_FALL || bug->Skeleton->animNum == BUGANIM_JUMP) << anim;
		// The bug rises by less than one frame at 2000 per second.
		EXPECT_LT(bug->Position.y, 200 + 2000 * kDt) << anim;
		DeleteAllObjNodes();
	}
}

} // namespace
