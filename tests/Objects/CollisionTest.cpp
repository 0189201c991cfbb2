// Object collision: landing and resting, walls and their pushes over the three passes, impassable
// objects, the nodes no scan may return, trigger dispatch and its call counts, the list's 60-entry limit
// and the simple overlap tests.
#include "Objects/Collision.h"

#include <gtest/gtest.h>

#include <vector>

#include "Items/Triggers.h"
#include "Objects/ObjectNodes.h"
#include "QD3D/FatalAlertExpect.h"
#include "QD3D/View.h"
#include "Player/Player.h"
#include "QD3D/MeshEffects.h"
#include "QD3D/ModelGroups.h"
#include "QD3D/Renderer.h"
#include "System/DebugOverlay.h"

namespace {

constexpr uint32_t kMask = COLLTYPE_SOLID | COLLTYPE_TRIGGER;
constexpr float kStep = 0.02f;

// What the test trigger routines saw.
struct TriggerLog
{
	int calls = 0;
	bool answer = true;
	std::vector<float> moverX;        // gCurrentPosition.x at each call
	ObjNode* deleteOnCall = nullptr;  // deleted by the first call
};
TriggerLog gLog;

bool LoggingTrigger(ObjNode*, ObjNode*, uint32_t)
{
	gLog.calls++;
	gLog.moverX.push_back(gCurrentPosition.x);
	if (gLog.deleteOnCall) {
		DeleteObject(gLog.deleteOnCall);
		gLog.deleteOnCall = nullptr;
	}
	return gLog.answer;
}

class Collision : public ::testing::Test
{
protected:
	void SetUp() override
	{
		DeleteAllObjNodes();
		InitObjectList();
		mSavedStep = gFrameStep;
		gFrameStep = kStep;
		std::copy(std::begin(gTriggerTable), std::end(gTriggerTable), mSavedTable);
		gPlayerNode = nullptr;
		gLog = TriggerLog{};
		gNumCollisions = 0;
	}
	void TearDown() override
	{
		DeleteAllObjNodes();
		gFrameStep = mSavedStep;
		std::copy(std::begin(mSavedTable), std::end(mSavedTable), gTriggerTable);
		gPlayerNode = nullptr;
	}

	// A node with one box given relative to its position; its old box and position are the same.
	static ObjNode* MakeBox(uint16_t slot, Point3D at, float top, float bottom, float left, float right, float front,
		float back, uint32_t cType, uint32_t sides = SIDE_ALL)
	{
		NewObjectParams def{};
		def.Category = EVENT_GENRE;
		def.Slot = slot;
		def.Coord = at;
		def.Scale = 1;
		ObjNode* n = MakeNewObject(&def);
		n->CollisionType = cType;
		n->CollisionSides = sides;
		SetObjectBoxExtents(n, top, bottom, left, right, front, back);
		return n;
	}

	// A wall 20 thick in x (from x0 to x0 + 20), 200 high, ±100 in z.
	static ObjNode* MakeWallX(uint16_t slot, float x0, uint32_t cType = COLLTYPE_SOLID)
	{
		return MakeBox(slot, {x0, 0, 0}, 200, 0, 0, 20, 100, -100, cType);
	}

	// A 20 × 20 × 20 mover (box x ±10, z ±10, y 0 … 20) that was at `from` and is moving to `to`.
	static ObjNode* MakeMover(Point3D from, Point3D to, Vector3D velocity)
	{
		ObjNode* m = MakeBox(1, from, 20, 0, -10, 10, 10, -10, COLLTYPE_ENEMY);
		gCurrentPosition = to;
		gCurrentVelocity = velocity;
		return m;
	}

	float mSavedStep = 0;
	TriggerRoutine mSavedTable[NUM_TRIGGER_KINDS];
};

//============================================================================
// Landing and resting
//============================================================================

TEST_F(Collision, FallingOntoABoxLandsOneFrameStepAboveItsTop)
{
	MakeBox(10, {0, 0, 0}, 100, 0, -50, 50, 50, -50, COLLTYPE_SOLID);
	ObjNode* mover = MakeMover({0, 105, 0}, {0, 95, 0}, {0, -500, 0});

	const uint32_t sides = HandleCollisions(mover, kMask);

	EXPECT_EQ(sides, SIDE_BOTTOM);
	EXPECT_NEAR(gCurrentPosition.y, 100 + kStep, 1e-4);   // the overlap plus one frame step, not plus 1
	EXPECT_EQ(gCurrentVelocity.y, 0);
	EXPECT_TRUE(mover->StatusBits & STATUS_BIT_GROUNDED);
	EXPECT_EQ(gCollisionSideMask, SIDE_BOTTOM);
}

TEST_F(Collision, RestingExactlyOnTopKeepsLandingButTouchingSidesAreNotCrossed)
{
	MakeBox(10, {0, 0, 0}, 100, 0, -50, 50, 50, -50, COLLTYPE_SOLID);
	ObjNode* mover = MakeMover({0, 100, 0}, {0, 99, 0}, {0, -50, 0});   // old bottom = old top
	EXPECT_EQ(HandleCollisions(mover, kMask), SIDE_BOTTOM);
	EXPECT_NEAR(gCurrentPosition.y, 100 + kStep, 1e-4);

	// Sideways: the old boxes touch (mover right = wall left), so no face was crossed.
	DeleteAllObjNodes();
	InitObjectList();
	MakeWallX(10, 100);
	mover = MakeMover({90, 0, 0}, {95, 0, 0}, {250, 0, 0});
	EXPECT_EQ(HandleCollisions(mover, kMask), 0u);
	EXPECT_EQ(gCurrentPosition.x, 95);
	EXPECT_EQ(gNumCollisions, 0);
}

//============================================================================
// Walls
//============================================================================

TEST_F(Collision, SingleWallPushesOutByTheOverlapPlusOneAfterPushReleasePush)
{
	MakeWallX(10, 100);
	gTriggerTable[0] = nullptr;
	ObjNode* mover = MakeMover({85, 0, 0}, {95, 0, 0}, {300, 0, 40});   // right side 95 → 105

	EXPECT_EQ(HandleCollisions(mover, kMask), SIDE_RIGHT);
	EXPECT_EQ(gCurrentPosition.x, 95 - 6);      // overlap 5, plus 1
	EXPECT_EQ(gCurrentPosition.z, 0);
	EXPECT_EQ(gCurrentVelocity.x, 0);
	EXPECT_EQ(gCurrentVelocity.z, 40);
	EXPECT_FALSE(mover->StatusBits & STATUS_BIT_GROUNDED);
	// Pass 0 found the wall; pass 1 (pushed out) found nothing new and released; pass 2 found it again.
	EXPECT_EQ(gNumCollisions, 2);
}

TEST_F(Collision, EveryAxisPushesAwayFromTheFaceItCrossed)
{
	struct Case
	{
		Point3D from, to;
		Vector3D velocity;
		uint32_t side;
		Point3D end;
	};
	// A 100-unit cube centred at the origin (y 0 … 100); the mover (±10, 0 … 20) overlaps each face by 5.
	const Case cases[] = {
		{{-65, 40, 0}, {-55, 40, 0}, {100, 0, 0}, SIDE_RIGHT, {-61, 40, 0}},
		{{65, 40, 0}, {55, 40, 0}, {-100, 0, 0}, SIDE_LEFT, {61, 40, 0}},
		{{0, 40, -65}, {0, 40, -55}, {0, 0, 100}, SIDE_FRONT, {0, 40, -61}},
		{{0, 40, 65}, {0, 40, 55}, {0, 0, -100}, SIDE_BACK, {0, 40, 61}},
		{{0, -25, 0}, {0, -15, 0}, {0, 100, 0}, SIDE_TOP, {0, -21, 0}},
	};
	for (const Case& c : cases) {
		DeleteAllObjNodes();
		InitObjectList();
		MakeBox(10, {0, 0, 0}, 100, 0, -50, 50, 50, -50, COLLTYPE_SOLID);
		ObjNode* mover = MakeMover(c.from, c.to, c.velocity);
		EXPECT_EQ(HandleCollisions(mover, kMask), c.side) << c.side;
		EXPECT_NEAR(gCurrentPosition.x, c.end.x, 1e-4) << c.side;
		EXPECT_NEAR(gCurrentPosition.y, c.end.y, 1e-4) << c.side;
		EXPECT_NEAR(gCurrentPosition.z, c.end.z, 1e-4) << c.side;
	}
}

TEST_F(Collision, OfTwoOverlappingWallsOnOneAxisTheLargerPushWins)
{
	for (bool deepFirst : {true, false}) {
		DeleteAllObjNodes();
		InitObjectList();
		MakeWallX(deepFirst ? 10 : 11, 100);   // overlap 5: push 6
		MakeWallX(deepFirst ? 11 : 10, 102);   // overlap 3: push 4
		ObjNode* mover = MakeMover({85, 0, 0}, {95, 0, 0}, {300, 0, 0});
		EXPECT_EQ(HandleCollisions(mover, kMask), SIDE_RIGHT);
		EXPECT_EQ(gCurrentPosition.x, 89) << deepFirst;
	}
}

TEST_F(Collision, AMovingObjectIsJudgedByTheRelativeMotion)
{
	// The mover stands still; the wall moved onto it from the right faster than the mover moved.
	ObjNode* wall = MakeWallX(10, 100);
	wall->Velocity = {-400, 0, 0};
	wall->OldCollisionBoxes[0].left = 110;
	ObjNode* mover = MakeMover({95, 0, 0}, {95, 0, 0}, {0, 0, 0});
	mover->OldCollisionBoxes[0].right = 105;
	EXPECT_EQ(HandleCollisions(mover, kMask), SIDE_RIGHT);
	EXPECT_EQ(gCurrentPosition.x, 89);

	// A platform under the mover carries it: its velocity counts in the first pass.
	DeleteAllObjNodes();
	InitObjectList();
	MakeWallX(10, 100);
	ObjNode* carrier = MakeBox(20, {0, -500, 0}, 10, 0, -10, 10, 10, -10, COLLTYPE_PLATFORM);
	carrier->Velocity = {300, 0, 0};
	mover = MakeMover({85, 0, 0}, {95, 0, 0}, {0, 0, 0});
	mover->Platform = carrier;
	EXPECT_EQ(HandleCollisions(mover, kMask), SIDE_RIGHT);
}

//============================================================================
// Impassable objects
//============================================================================

TEST_F(Collision, AnImpassableEntryDiscardsEarlierPushesAndEndsThePasses)
{
	MakeWallX(10, 100);                                                    // x push 6
	MakeBox(11, {0, 0, 0}, 50, -100, 50, 150, 150, -150, COLLTYPE_SOLID);  // landing: y push 50 + step
	MakeBox(12, {95, 0, 100}, 200, 0, -100, 100, 20, 0, COLLTYPE_SOLID | COLLTYPE_IMPASSABLE);  // z from 100
	ObjNode* mover = MakeMover({85, 60, 85}, {95, 0, 95}, {300, -900, 300});

	const uint32_t sides = HandleCollisions(mover, kMask);

	EXPECT_EQ(sides, SIDE_RIGHT | SIDE_BOTTOM | SIDE_FRONT);
	EXPECT_EQ(gCurrentPosition.x, 95);       // back to p0: the wall's push was discarded
	EXPECT_EQ(gCurrentPosition.y, 0);        // and the landing's
	EXPECT_EQ(gCurrentPosition.z, 95 - 6);   // only the impassable's push
	EXPECT_EQ(gCurrentVelocity.x, 0);        // blocked axes are zeroed whichever push wins
	EXPECT_EQ(gCurrentVelocity.y, 0);
	EXPECT_EQ(gCurrentVelocity.z, 0);
	EXPECT_EQ(gNumCollisions, 3);            // a single pass
}

TEST_F(Collision, AnImpassableWithoutACrossedFaceIsRecordedButDoesNotPush)
{
	ObjNode* rock = MakeBox(10, {0, 0, 0}, 100, 0, -50, 50, 50, -50, COLLTYPE_SOLID | COLLTYPE_IMPASSABLE);
	MakeBox(11, {0, 0, 0}, 100, 0, -50, 50, 50, -50, COLLTYPE_SOLID);   // a plain solid there is not recorded
	ObjNode* mover = MakeMover({0, 40, 0}, {5, 40, 0}, {100, 0, 0});     // inside both already

	EXPECT_EQ(HandleCollisions(mover, kMask), 0u);
	ASSERT_EQ(gNumCollisions, 1);
	EXPECT_EQ(gCollisionList[0].objectPtr, rock);
	EXPECT_EQ(gCollisionList[0].sides, 0);
	EXPECT_EQ(gCurrentPosition.x, 5);
	EXPECT_EQ(gCurrentVelocity.x, 100);
}

//============================================================================
// Nodes that never collide
//============================================================================

TEST_F(Collision, ExcludedNodesNeverAppearInAnyResult)
{
	enum Exclusion { kNone, kSortKey, kNotSolid, kNoSides, kNoBoxes, kOtherType, kMover, kChained };
	struct Case
	{
		Exclusion what;
		bool simpleScansToo;   // the mover and its chained node are excluded from the mover's own tests only
	};
	const Case cases[] = {{kSortKey, true}, {kNotSolid, true}, {kNoSides, true}, {kNoBoxes, true},
		{kOtherType, true}, {kMover, false}, {kChained, false}};

	for (const Case& c : cases) {
		DeleteAllObjNodes();
		InitObjectList();
		ObjNode* wall = MakeWallX(c.what == kSortKey ? SLOT_OF_DUMB : 10, 100);
		ObjNode* mover = MakeMover({85, 0, 0}, {95, 0, 0}, {300, 0, 0});
		switch (c.what) {
		case kNotSolid: wall->StatusBits |= STATUS_BIT_NOTSOLID; break;
		case kNoSides: wall->CollisionSides = 0; break;
		case kNoBoxes: AllocateCollisionBoxMemory(wall, 1); wall->NumCollisionBoxes = 0; break;
		case kOtherType: wall->CollisionType = COLLTYPE_ENEMY; break;
		case kChained: mover->ChainedNode = wall; break;
		case kMover:
			// The mover itself is the solid thing in the way of its own box.
			DeleteObject(wall);
			mover->CollisionType = COLLTYPE_SOLID;
			break;
		default: break;
		}
		EXPECT_EQ(HandleCollisions(mover, kMask), 0u) << c.what;
		EXPECT_EQ(gNumCollisions, 0) << c.what;
		EXPECT_EQ(gCurrentPosition.x, 95) << c.what;
		if (c.simpleScansToo) {
			EXPECT_EQ(TestBoxAgainstObjects(200, 0, 0, 1000, 100, -100, kMask), 0) << c.what;
			const Point3D inside = {110, 50, 0};
			EXPECT_EQ(TestPointAgainstObjects(&inside, kMask), 0) << c.what;
		}
	}
}

TEST_F(Collision, AnObjectDeletedByATriggerEarlierInTheCallIsSkipped)
{
	ObjNode* trigger = MakeWallX(10, 100, COLLTYPE_TRIGGER);
	trigger->TriggerFaces = SIDE_ALL;
	ObjNode* wall = MakeWallX(11, 90);   // would push 16
	gTriggerTable[0] = LoggingTrigger;
	gLog.answer = false;
	gLog.deleteOnCall = wall;
	ObjNode* mover = MakeMover({75, 0, 0}, {95, 0, 0}, {300, 0, 0});

	HandleCollisions(mover, kMask);
	EXPECT_EQ(gCurrentPosition.x, 95);

	// A routine that deletes its own object and still blocks leaves nothing to push out of.
	DeleteAllObjNodes();
	InitObjectList();
	trigger = MakeWallX(10, 100, COLLTYPE_TRIGGER);
	trigger->TriggerFaces = SIDE_ALL;
	gLog = TriggerLog{};
	gLog.deleteOnCall = trigger;
	mover = MakeMover({85, 0, 0}, {95, 0, 0}, {300, 0, 0});
	HandleCollisions(mover, kMask);
	EXPECT_EQ(gLog.calls, 1);
	EXPECT_EQ(gCurrentPosition.x, 95);
}

//============================================================================
// Triggers
//============================================================================

TEST_F(Collision, APassingTriggerRunsOnceAndStillShowsItsSide)
{
	ObjNode* trigger = MakeWallX(10, 100, COLLTYPE_TRIGGER);
	trigger->TriggerFaces = SIDE_ALL;
	gTriggerTable[0] = LoggingTrigger;
	gLog.answer = false;
	ObjNode* mover = MakeMover({85, 0, 0}, {95, 0, 0}, {300, 0, 0});

	EXPECT_EQ(HandleCollisions(mover, kMask), SIDE_RIGHT);
	EXPECT_EQ(gLog.calls, 1);
	EXPECT_EQ(gCurrentPosition.x, 95);
	EXPECT_EQ(gCurrentVelocity.x, 300);
}

TEST_F(Collision, ABlockingTriggerRunsOncePerPassPlusOncePerDuplicateEntry)
{
	ObjNode* trigger = MakeWallX(10, 100, COLLTYPE_TRIGGER);
	trigger->TriggerFaces = SIDE_ALL;
	trigger->Variant = 12;
	gTriggerTable[12] = LoggingTrigger;
	ObjNode* mover = MakeMover({85, 0, 0}, {95, 0, 0}, {300, 0, 0});

	EXPECT_EQ(HandleCollisions(mover, kMask), SIDE_RIGHT);
	// Pass 0 at p0; pass 1 pushed out (the one entry again); pass 2 back at p0 with the entry found twice.
	EXPECT_EQ(gLog.calls, 4);
	EXPECT_EQ(gLog.moverX, (std::vector<float>{95, 89, 95, 95}));
	EXPECT_EQ(gCurrentPosition.x, 89);
}

TEST_F(Collision, PlayerOnlyTriggersBlockOtherMoversWithoutRunning)
{
	ObjNode* trigger = MakeWallX(10, 100, COLLTYPE_TRIGGER | COLLTYPE_PLAYERONLY);
	trigger->TriggerFaces = SIDE_ALL;
	gTriggerTable[0] = LoggingTrigger;
	gLog.answer = false;
	ObjNode* enemy = MakeMover({85, 0, 0}, {95, 0, 0}, {300, 0, 0});

	EXPECT_EQ(HandleCollisions(enemy, kMask), SIDE_RIGHT);
	EXPECT_EQ(gLog.calls, 0);
	EXPECT_EQ(gCurrentPosition.x, 89);

	gPlayerNode = enemy;   // the same mover as the player passes through
	gCurrentPosition = {95, 0, 0};
	gCurrentVelocity = {300, 0, 0};
	EXPECT_EQ(HandleCollisions(enemy, kMask), SIDE_RIGHT);
	EXPECT_EQ(gLog.calls, 1);
	EXPECT_EQ(gCurrentPosition.x, 95);
}

TEST_F(Collision, ATriggerRunsOnlyForTheFaceTheMoverMet)
{
	struct Case
	{
		Vector3D motion;
		uint32_t face;   // the trigger's face that the motion meets
	};
	const Case cases[] = {
		{{10, 0, 0}, SIDE_LEFT}, {{-10, 0, 0}, SIDE_RIGHT}, {{0, 0, 10}, SIDE_BACK},
		{{0, 0, -10}, SIDE_FRONT}, {{0, -10, 0}, SIDE_TOP}, {{0, 10, 0}, SIDE_BOTTOM},
	};
	for (const Case& c : cases)
		for (bool faceListed : {true, false}) {
			DeleteAllObjNodes();
			InitObjectList();
			ObjNode* trigger = MakeBox(10, {0, 0, 0}, 100, 0, -50, 50, 50, -50, COLLTYPE_TRIGGER);
			trigger->TriggerFaces = faceListed ? c.face : (SIDE_ALL & ~c.face);
			gTriggerTable[0] = LoggingTrigger;
			gLog = TriggerLog{};
			gLog.answer = false;
			// From 65 units out (old boxes apart) to 55 (overlapping by 5), on the face's axis.
			const Point3D centre = {0, 40, 0};
			const Point3D from = {centre.x - 6.5f * c.motion.x, centre.y - 6.5f * c.motion.y - (c.motion.y > 0 ? 2.0f : 0.0f),
				centre.z - 6.5f * c.motion.z};
			const Point3D to = {from.x + c.motion.x, from.y + c.motion.y, from.z + c.motion.z};
			ObjNode* mover = MakeMover(from, to, {c.motion.x * 30, c.motion.y * 30, c.motion.z * 30});
			HandleCollisions(mover, kMask);
			EXPECT_EQ(gLog.calls, faceListed ? 1 : 0) << c.face;
			EXPECT_EQ(gCurrentPosition.x == to.x && gCurrentPosition.y == to.y && gCurrentPosition.z == to.z,
				faceListed) << c.face;   // a face not listed blocks like a solid
		}
}

TEST_F(Collision, DispatchTriggerAsksAboutTheFirstSideInItsOrderOnly)
{
	NewObjectParams def{};
	def.Category = EVENT_GENRE;
	def.Slot = 10;
	def.Scale = 1;
	ObjNode* trigger = MakeNewObject(&def);
	ObjNode* mover = MakeNewObject(&def);
	trigger->CollisionType = COLLTYPE_TRIGGER;
	trigger->TriggerFaces = SIDE_TOP;
	gTriggerTable[0] = LoggingTrigger;
	gLog.answer = false;

	EXPECT_FALSE(DispatchTrigger(trigger, mover, SIDE_BOTTOM));
	EXPECT_TRUE(DispatchTrigger(trigger, mover, SIDE_BOTTOM | SIDE_BACK));   // back → front face, not listed
	EXPECT_TRUE(DispatchTrigger(trigger, mover, 0));
	EXPECT_EQ(gLog.calls, 1);

	gTriggerTable[0] = nullptr;   // a kind without a routine yet blocks
	EXPECT_TRUE(DispatchTrigger(trigger, mover, SIDE_BOTTOM));
	trigger->Variant = NUM_TRIGGER_KINDS;
	EXPECT_TRUE(FatalAssertion([&] { DispatchTrigger(trigger, mover, SIDE_BOTTOM); },
		"theNode->Variant < NUM_TRIGGER_KINDS"));
}

//============================================================================
// The list's limit
//============================================================================

// One node with n identical boxes: a wall from x 100 to 120 (touch-only when asked).
ObjNode* MakeManyBoxWall(int n, uint32_t sides)
{
	NewObjectParams def{};
	def.Category = EVENT_GENRE;
	def.Slot = 10;
	def.Scale = 1;
	ObjNode* wall = MakeNewObject(&def);
	wall->CollisionType = COLLTYPE_SOLID;
	wall->CollisionSides = sides;
	AllocateCollisionBoxMemory(wall, n);
	for (int i = 0; i < n; i++)
		wall->CollisionBoxes[i] = wall->OldCollisionBoxes[i] = CollisionBox{100, 120, 100, -100, 200, 0};
	return wall;
}

TEST_F(Collision, MoreThanSixtyEntriesIsFatal)
{
	MakeManyBoxWall(60, SIDE_TOUCH);
	ObjNode* mover = MakeMover({105, 0, 0}, {106, 0, 0}, {10, 0, 0});
	CalcObjectBoxFromCurrent(mover);
	CollisionDetect(mover, kMask, 0);
	EXPECT_EQ(gNumCollisions, 60);

	DeleteAllObjNodes();
	InitObjectList();
	MakeManyBoxWall(61, SIDE_TOUCH);
	mover = MakeMover({105, 0, 0}, {106, 0, 0}, {10, 0, 0});
	CalcObjectBoxFromCurrent(mover);
	EXPECT_TRUE(FatalAssertion([&] { CollisionDetect(mover, kMask, 0); }, "gNumCollisions <= MAX_COLLISIONS"));

	// Passes append: 30 crossed boxes fill the list exactly (found in passes 0 and 2), 31 overflow it.
	DeleteAllObjNodes();
	InitObjectList();
	MakeManyBoxWall(30, SIDE_ALL);
	mover = MakeMover({85, 0, 0}, {95, 0, 0}, {300, 0, 0});
	HandleCollisions(mover, kMask);
	EXPECT_EQ(gNumCollisions, 60);
	EXPECT_EQ(gCurrentPosition.x, 89);

	DeleteAllObjNodes();
	InitObjectList();
	MakeManyBoxWall(31, SIDE_ALL);
	mover = MakeMover({85, 0, 0}, {95, 0, 0}, {300, 0, 0});
	EXPECT_TRUE(FatalAssertion([&] { HandleCollisions(mover, kMask); }, "gNumCollisions <= MAX_COLLISIONS"));
}

TEST_F(Collision, SimpleTestsStopAtSixtyEntries)
{
	for (int i = 0; i < 70; i++)
		MakeBox(10, {0, 0, 0}, 10, -10, -10, 10, 10, -10, COLLTYPE_SOLID);
	EXPECT_EQ(TestBoxAgainstObjects(5, -5, -5, 5, 5, -5, COLLTYPE_SOLID), MAX_COLLISIONS);
	const Point3D origin = {0, 0, 0};
	EXPECT_EQ(TestPointAgainstObjects(&origin, COLLTYPE_SOLID), MAX_COLLISIONS);

	// The single-object tests still answer with a full list, and do not add to it.
	EXPECT_TRUE(TestBoxAgainstObject(5, -5, -5, 5, 5, -5, gFirstNodePtr));
	EXPECT_EQ(gNumCollisions, MAX_COLLISIONS);
}

//============================================================================
// Simple tests
//============================================================================

TEST_F(Collision, SimpleTestsCountTouchingBoundsAsOverlap)
{
	ObjNode* a = MakeBox(10, {0, 0, 0}, 100, 0, -50, 50, 50, -50, COLLTYPE_SOLID);
	ObjNode* b = MakeBox(11, {200, 0, 0}, 100, 0, -50, 50, 50, -50, COLLTYPE_SOLID | COLLTYPE_CAMERABLOCK);

	struct BoxCase
	{
		float top, bottom, left, right, front, back;
		uint32_t mask;
		std::vector<ObjNode*> found;
	};
	const BoxCase cases[] = {
		{10, 5, 50, 150, 10, -10, COLLTYPE_SOLID, {a, b}},          // touches a's right and b's left
		{10, 5, 51, 149, 10, -10, COLLTYPE_SOLID, {}},              // in the gap
		{10, 5, 50, 150, 10, -10, COLLTYPE_CAMERABLOCK, {b}},       // by type
		{120, 100, -10, 10, 10, -10, COLLTYPE_SOLID, {a}},          // bottom on a's top
		{-1, -20, -10, 10, 10, -10, COLLTYPE_SOLID, {}},            // below
		{10, 5, -10, 10, 70, 50, COLLTYPE_SOLID, {a}},              // back on a's front
	};
	for (const BoxCase& c : cases) {
		std::vector<ObjNode*> found;
		const int n = TestBoxAgainstObjects(c.top, c.bottom, c.left, c.right, c.front, c.back, c.mask);
		for (int i = 0; i < n; i++)
			found.push_back(gCollisionList[i].objectPtr);
		EXPECT_EQ(found, c.found) << c.left << " " << c.bottom << " " << c.back;
	}

	struct PointCase
	{
		Point3D p;
		int count;
	};
	for (const PointCase& c : {PointCase{{50, 100, -50}, 1}, PointCase{{50.5f, 50, 0}, 0},
		     PointCase{{150, 0, 50}, 1}, PointCase{{0, 100.5f, 0}, 0}})
		EXPECT_EQ(TestPointAgainstObjects(&c.p, COLLTYPE_SOLID), c.count) << c.p.x << "," << c.p.y;
}

TEST_F(Collision, BoxAgainstOneObjectAndThePlayer)
{
	ObjNode* rock = MakeBox(10, {0, 0, 0}, 100, 0, -50, 50, 50, -50, COLLTYPE_SOLID);
	EXPECT_FALSE(TestBoxAgainstPlayer(10, 0, -10, 10, 10, -10));   // no player yet

	gNumCollisions = 0;
	EXPECT_TRUE(TestBoxAgainstObject(10, 0, 50, 60, 10, -10, rock));
	ASSERT_EQ(gNumCollisions, 1);
	EXPECT_EQ(gCollisionList[0].objectPtr, rock);
	EXPECT_FALSE(TestBoxAgainstObject(10, 0, 51, 60, 10, -10, rock));
	EXPECT_EQ(gNumCollisions, 1);

	gPlayerNode = rock;
	EXPECT_TRUE(TestBoxAgainstPlayer(110, 100, -10, 10, 10, -10));
	EXPECT_FALSE(TestBoxAgainstPlayer(110, 101, -10, 10, 10, -10));
}

}  // namespace
