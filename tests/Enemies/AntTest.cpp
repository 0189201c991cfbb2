// Scenario tests of the enemy framework and the ant: the real object system and skeletons on a flat
// playfield, a fixed 1/30 s frame step, N frames stepped, state asserted.
#include "Player/PlayerTestKit.h"

#include "Enemies/Enemies.h"
#include "Objects/Collision.h"
#include "Terrain/ItemDispatch.h"
#include "Terrain/Splines.h"
#include "Terrain/SuperTiles.h"
#include "Terrain/TerrainItems.h"
#include "Toolbox/Memory.h"

#include <cmath>
#include <iterator>
#include <string>

namespace {

constexpr float kPlayerX = 1600, kPlayerZ = 1600;

class Enemies : public PlayerFixture
{
protected:
	void SetUp() override
	{
		// The 40 × 40 playfield is set before the base SetUp is called, and a skipped base returns
		// before any of the ant's data is loaded.
		mMap = std::make_unique<TestPlayfield>(40, 40);
		PlayerFixture::SetUp();
		if (IsSkipped())
			return;
		LoadASkeleton(SKELETON_TYPE_ANT);
		Mirel::FSSpec spec{};
		Mirel::FSMakeFSSpec(gDataFolderSpec.vRefNum, gDataFolderSpec.parID, ":Models:Global_Models2.3dmf", &spec);
		LoadGrouped3DMF(&spec, MODEL_GROUP_SHARED2);
		// Both sets of hooks go in before any test calls AddItemsInCellRange or
		// gSplineItemAddRoutines[9].
		InstallTerrainItemHooks();
		InstallSplineHooks();
		// Counters start at zero so the limit and count checks below measure only what each test
		// makes.
		ResetEnemyCounts();
		// Kind 0 keeps dead ants from rising as ghosts; only the ghost test switches to kind 5.
		gLevelKind = 0;
		// An active area that spans the whole float range keeps any object from being culled for
		// leaving the item area during a test.
		gItemActiveArea = {-1e9f, 1e9f, -1e9f, 1e9f};
		CreatePlayerAtLevelStart();
		// With no move routine the player never moves; gPlayerPosition is copied so enemies aim at
		// it from the first frame.
		gPlayerNode->MoveFunc = nullptr;       // the player stands still where it was made
		gPlayerPosition = gPlayerNode->Position;
	}

	void TearDown() override
	{
		// Spline objects go first; the grid goes back to empty because the spline test marks every
		// cell built.
		FreeSplineObjects();
		for (auto& row : gSupertileCellGrid)
			for (int& cell : row)
				cell = EMPTY_SUPERTILE;
		DeleteAllObjNodes();
		// Only the spline test fills gSplineTable; its copy of mSpline shares pointList, so
		// disposing mSpline's list and the table frees both handles.
		if (gSplineTable) {
			Mirel::DisposeHandle(reinterpret_cast<Mirel::Handle>(mSpline.pointList));
			Mirel::DisposeHandle(reinterpret_cast<Mirel::Handle>(gSplineTable));
			gSplineTable = nullptr;
			gSplineCount = 0;
		}
		// Reset because the ghost test leaves it at 5.
		gLevelKind = 0;
		PlayerFixture::TearDown();
	}

	// A frame is MoveAllObjects then UpdateSplineObjects; the player's position is copied after
	// each one so the next frame's enemies read where it now stands.
	static void Frames(int n)
	{
		for (int i = 0; i < n; i++) {
			MoveAllObjects();
			UpdateSplineObjects();
			if (gPlayerNode)
				gPlayerPosition = gPlayerNode->Position;
		}
	}

	// Steps until the predicate holds (true) or the frames run out (false).
	template <typename Pred>
	static bool StepUntil(int maxFrames, Pred pred)
	{
		// The predicate is checked before each step and once after the last, so true on entry
		// costs no frames and a condition met on the final frame still counts; maxFrames 0 just
		// returns pred().
		for (int i = 0; i < maxFrames; i++) {
			if (pred())
				return true;
			Frames(1);
		}
		return pred();
	}

	// Numbers used below: 0 stand and 1 walk (WaitUntilUp), 4 knocked down, 5 seen before getting
	// up, 6 lying dead.
	static int Anim(const ObjNode* ant) { return ant->Skeleton->animNum; }
	// A deleted node stays readable, marked only by OBJNODE_DELETED_MARKER in CollisionType.
	static bool Alive(const ObjNode* node) { return node->CollisionType != OBJNODE_DELETED_MARKER; }

	static int CountObjects(bool (*pred)(const ObjNode*))
	{
		int n = 0;
		for (ObjNode* node = gFirstNodePtr; node; node = node->Next)
			if (Alive(node) && pred(node))
				n++;
		return n;
	}

	// A ball rolling at the given speed along +x.
	ObjNode* FastBall(float speed)
	{
		// The player node is the ball; only speed and velocity change, so the hit comes from where
		// the ant was placed.
		ObjNode* ball = gPlayerNode;
		ball->Speed = speed;
		ball->Velocity = {speed, 0, 0};
		return ball;
	}

	// Waits until the knocked ant is back on its feet (standing or walking).
	bool WaitUntilUp(ObjNode* ant)
	{
		// 200 frames is about 6.7 s at 1/30 s each.
		return StepUntil(200, [ant] { return Anim(ant) == 0 || Anim(ant) == 1; });
	}

	SplinePath mSpline{};
};

//============================================================================
// Framework
//============================================================================

TEST_F(Enemies, KindLimitsDeclineMapAntsAndTheDeclinedItemAppearsOnALaterScan)
{
	struct Case
	{
		int16_t total, ants;
		bool accepted;
	};
	// The items outlive the ants made from them: deleting an ant releases its item.
	const Case cases[] = {{10, 4, true}, {11, 0, false}, {6, 5, false}, {10, 3, true}};
	// Each ant keeps a pointer to its entry in MapItem, so the entries must live until the ants
	// are deleted below.
	TerrainItemEntry items[std::size(cases)] = {};
	for (size_t i = 0; i < std::size(cases); i++) {
		const Case& c = cases[i];
		gEnemyCount = c.total;
		gEnemyCountByKind[ENEMY_KIND_ANT] = c.ants;
		TerrainItemEntry& item = items[i];
		item.type = 9;
		const bool made = AddAnt(&item, 1000, 1000);
		EXPECT_EQ(made, c.accepted) << "total " << c.total << " ants " << c.ants;
		if (made) {
			EXPECT_EQ(gEnemyCountByKind[ENEMY_KIND_ANT], c.ants + 1);
		}
	}
	// Deleting every node also deletes the player, so it is made again and frozen for the scan.
	DeleteAllObjNodes();
	ResetEnemyCounts();
	CreatePlayerAtLevelStart();
	gPlayerNode->MoveFunc = nullptr;

	// Seven ant items in one strip: five ants are made; the other two stay unflagged and are offered again.
	Mirel::Handle h = Mirel::NewHandleClear(7 * sizeof(TerrainItemEntry));
	gMapItemList = reinterpret_cast<TerrainItemEntry**>(h);
	gNumMapItems = 7;
	for (int i = 0; i < 7; i++) {
		TerrainItemEntry& e = (*gMapItemList)[i];
		e.x = uint16_t(100 + 20 * i);
		e.y = 600;
		e.type = 9;
	}
	BuildTerrainItemList();
	// The scan's printed output is captured and dropped.
	testing::internal::CaptureStdout();
	AddItemsInCellRange(0, 7, 0, 7);
	testing::internal::GetCapturedStdout();
	EXPECT_EQ(gEnemyCountByKind[ENEMY_KIND_ANT], 5);
	EXPECT_EQ(gEnemyCount, 5);
	// Only the five made ants flag their entries in use; the other two stay clear, so a later scan
	// offers them again.
	int flagged = 0;
	for (int i = 0; i < 7; i++)
		flagged += ((*gMapItemList)[i].flags & ITEM_FLAGS_INUSE) ? 1 : 0;
	EXPECT_EQ(flagged, 5);

	// One ant leaves (deleted as when it leaves the item area): its item is released, and the next scan
	// makes a declined one.
	ObjNode* first = nullptr;
	// The Skeleton check skips ant-variant nodes that have no skeleton; the first skeletal ant is
	// taken.
	for (ObjNode* node = gFirstNodePtr; node; node = node->Next)
		if (node->Variant == ENEMY_KIND_ANT && node->Skeleton && !first)
			first = node;
	ASSERT_NE(first, nullptr);
	TerrainItemEntry* firstItem = first->MapItem;
	DeleteEnemy(first);
	EXPECT_EQ(gEnemyCountByKind[ENEMY_KIND_ANT], 4);
	EXPECT_FALSE(firstItem->flags & ITEM_FLAGS_INUSE);
	testing::internal::CaptureStdout();
	AddItemsInCellRange(0, 7, 0, 7);
	testing::internal::GetCapturedStdout();
	EXPECT_EQ(gEnemyCountByKind[ENEMY_KIND_ANT], 5);

	// Nodes are deleted before the item list and its handle are disposed.
	DeleteAllObjNodes();
	DisposeTerrainItemList();
	Mirel::DisposeHandle(h);
	gMapItemList = nullptr;
	gNumMapItems = 0;
}

TEST_F(Enemies, DeleteEnemyOnAnEmptyCounterAlertsAndStaysAtZero)
{
	ObjNode* ant = MakeAntObject(1000, 1000, false, false);
	// Zeroing the counters under a live ant makes DeleteEnemy underflow; it prints the alert and
	// leaves both at zero.
	gEnemyCountByKind[ENEMY_KIND_ANT] = 0;
	gEnemyCount = 0;
	testing::internal::CaptureStdout();
	DeleteEnemy(ant);
	const std::string out = testing::internal::GetCapturedStdout();
	EXPECT_NE(out.find("DeleteEnemy: < 0"), std::string::npos) << out;
	EXPECT_EQ(gEnemyCountByKind[ENEMY_KIND_ANT], 0);
	EXPECT_EQ(gEnemyCount, 0);
}

TEST_F(Enemies, NearestEnemyUsesTheApproximateMetricAndReportsNoneFarAway)
{
	float d = 0;
	// With no enemy it returns null and writes the ENEMY_NO_NEAREST_DISTANCE sentinel; the player
	// node is not counted.
	EXPECT_EQ(NearestEnemy(0, 0, &d), nullptr);
	EXPECT_EQ(d, ENEMY_NO_NEAREST_DISTANCE);
	// The metric is the larger offset plus 0.375 of the smaller: 1000 + 0.375 × 400 = 1150 for a,
	// 2000 + 0.375 × 1000 = 2375 for b.
	ObjNode* a = MakeAntObject(1000, 1400, false, true);    // from (0, 1000): dx 1000, dz 400 → 1150
	ObjNode* b = MakeAntObject(2000, 2000, false, true);    // dx 2000, dz 1000 → 2375
	EXPECT_EQ(NearestEnemy(0, 1000, &d), a);
	EXPECT_FLOAT_EQ(d, 1000 + 0.375f * 400);
	(void)b;
}

// An ant starts at health 1: 1 − 0.5 − 0.5 reaches zero, while 1 − 0.4 − 0.4 leaves about 0.2 and
// needs a third kick.
TEST_F(Enemies, KillCountsInSinglePrecision)
{
	// Two fast ball hits (0.5 each) kill; two kicks (0.4 each) do not, the third does.
	ObjNode* ant = MakeAntObject(kPlayerX + 300, kPlayerZ, false, false);
	ObjNode* ball = FastBall(1500);
	EXPECT_FALSE(BallHitAnt(ball, ant));
	EXPECT_EQ(Anim(ant), 4);
	EXPECT_FALSE(BallHitAnt(ball, ant));                   // already down: nothing more
	EXPECT_FLOAT_EQ(ant->Health, 0.5f);
	ASSERT_TRUE(WaitUntilUp(ant));
	// EventFlags[2] marks the death, after which the body is only solid.
	BallHitAnt(ball, ant);
	EXPECT_TRUE(ant->EventFlags[2]);
	EXPECT_EQ(ant->CollisionType, COLLTYPE_SOLID);

	ObjNode* kicked = MakeAntObject(kPlayerX - 600, kPlayerZ, false, false);
	const Vector3D kick = {0, 700, -700};
	for (int i = 0; i < 2; i++) {
		EXPECT_FALSE(KnockAnt(kicked, &kick, 0.4f));
		EXPECT_FALSE(kicked->EventFlags[2]) << "kick " << i + 1;
		ASSERT_TRUE(WaitUntilUp(kicked));
	}
	KnockAnt(kicked, &kick, 0.4f);
	EXPECT_TRUE(kicked->EventFlags[2]);
}

TEST_F(Enemies, ABallAtExactly1400OnlyBumps)
{
	ObjNode* ant = MakeAntObject(kPlayerX + 300, kPlayerZ, false, false);
	// A ball must go faster than 1400 to hurt; at exactly 1400 the ant keeps standing at full
	// health.
	EXPECT_FALSE(BallHitAnt(FastBall(1400), ant));
	EXPECT_EQ(Anim(ant), 0);
	EXPECT_FLOAT_EQ(ant->Health, 1.0f);
}

//============================================================================
// The ant's behaviours
//============================================================================

TEST_F(Enemies, SpearAntThrowsWalksToItsSpearAndPicksItUp)
{
	// EventFlags[1] and ChainedNode show the spear in hand before the throw.
	ObjNode* ant = MakeAntObject(kPlayerX, kPlayerZ - 800, false, false);   // in front, inside 900
	ant->EventFlags[3] = 1;                                                   // a walker
	ASSERT_TRUE(ant->EventFlags[1]);
	ASSERT_NE(ant->ChainedNode, nullptr);

	// State 1 follows the throw: spear and ant point at each other through TargetNode, and the
	// spear flies hurting the player for 0.12.
	ASSERT_TRUE(StepUntil(120, [ant] { return ant->State == 1; })) << "never threw";
	ObjNode* spear = ant->TargetNode;
	ASSERT_NE(spear, nullptr);
	EXPECT_EQ(spear->TargetNode, ant);
	EXPECT_EQ(spear->CollisionType, COLLTYPE_HURTSPLAYER);
	EXPECT_FLOAT_EQ(spear->Damage, 0.12f);
	EXPECT_NEAR(spear->Rotation.y, ant->Rotation.y + 0.1f, 0.05f);
	EXPECT_FALSE(ant->EventFlags[1]);
	EXPECT_EQ(ant->ChainedNode, nullptr);

	// State 2 follows the landing: the spear turns solid and the ant walks to it, playing
	// animation 3 when it picks it up.
	ASSERT_TRUE(StepUntil(120, [ant] { return ant->State == 2; })) << "spear never landed";
	EXPECT_EQ(spear->CollisionType, COLLTYPE_SOLID);
	EXPECT_EQ(Anim(ant), 1);
	ASSERT_TRUE(StepUntil(300, [ant] { return Anim(ant) == 3; })) << "never reached its spear";
	ASSERT_TRUE(StepUntil(120, [ant] { return ant->EventFlags[1] != 0; })) << "never picked it up";
	// The thrown spear is either deleted or no longer tied to the ant, and a new one is chained in
	// its hand.
	EXPECT_FALSE(Alive(spear) && spear->TargetNode == ant);
	EXPECT_NE(ant->ChainedNode, nullptr);
	ASSERT_TRUE(StepUntil(120, [ant] { return Anim(ant) != 3; }));
	EXPECT_EQ(Anim(ant), 1);                                                  // a walker walks on
}

TEST_F(Enemies, WalkingAntApproachesAndStopsWithin400)
{
	ObjNode* ant = MakeAntObject(kPlayerX, kPlayerZ - 1500, false, true);
	SetSkeletonAnim(ant->Skeleton, 1);
	// A yaw of PI faces +z, toward the player 1500 away; 15 frames is half a second, so 400 per
	// second closes about 200.
	ant->Rotation.y = PI;                                     // facing +z, toward the player
	const float startDistance = 1500;
	Frames(15);
	const float d = QuickDistance2D(ant->Position.x, ant->Position.z, kPlayerX, kPlayerZ);
	EXPECT_NEAR(startDistance - d, 400 * 0.5f, 30);                          // 400 units per second
	// It stops walking once within 400; 20 units of slack cover a frame's step.
	ASSERT_TRUE(StepUntil(200, [ant] { return Anim(ant) != 1; }));
	EXPECT_LT(QuickDistance2D(ant->Position.x, ant->Position.z, kPlayerX, kPlayerZ), 400 + 20);
}

TEST_F(Enemies, RockThrowerPicksUpARockAndThrowsItAndTheRockShatters)
{
	ObjNode* ant = MakeAntObject(kPlayerX, kPlayerZ - 700, false, true);
	EXPECT_EQ(ant->ChainedNode, nullptr);
	ASSERT_TRUE(StepUntil(120, [ant] { return ant->ChainedNode != nullptr; })) << "no rock";
	ObjNode* rock = ant->ChainedNode;
	// The rock is held as ChainedNode; releasing it clears ChainedNode and makes the rock hurt the
	// player.
	EXPECT_EQ(rock->ModelType, 6);
	ASSERT_TRUE(StepUntil(120, [ant] { return ant->ChainedNode == nullptr; })) << "never threw";
	EXPECT_EQ(rock->CollisionType, COLLTYPE_HURTSPLAYER);
	// Launched at 300 upward, less one frame's gravity, so above 200.
	EXPECT_GT(rock->Velocity.y, 200);                        // launched upward (300, less a frame's fall)
	ASSERT_TRUE(StepUntil(120, [rock] { return !Alive(rock); })) << "rock never shattered";
}

TEST_F(Enemies, ABallHitMakesARockThrowerDropItsRock)
{
	ObjNode* ant = MakeAntObject(kPlayerX, kPlayerZ - 700, false, true);
	ASSERT_TRUE(StepUntil(120, [ant] { return ant->ChainedNode != nullptr; }));
	ObjNode* rock = ant->ChainedNode;
	// A hurting ball hit deletes the held rock and clears the chain.
	BallHitAnt(FastBall(1500), ant);
	EXPECT_FALSE(Alive(rock));
	EXPECT_EQ(ant->ChainedNode, nullptr);
}

TEST_F(Enemies, KnockedDownAntGetsUpAndAKilledOneStaysDownThenLiesDead)
{
	ObjNode* ant = MakeAntObject(kPlayerX + 500, kPlayerZ, false, false);
	const Vector3D v = {300, 500, 0};
	KnockAnt(ant, &v, 0.4f);
	// Knocked down, the box top drops from 80 to 40 and comes back once it stands.
	EXPECT_EQ(ant->BoxTop, 40);
	Frames(30);                                               // 1 s: still down
	EXPECT_EQ(Anim(ant), 4);
	ASSERT_TRUE(StepUntil(40, [ant] { return Anim(ant) == 5; }));
	ASSERT_TRUE(WaitUntilUp(ant));
	EXPECT_EQ(ant->BoxTop, 80);

	KnockAnt(ant, &v, 0.4f);
	ASSERT_TRUE(WaitUntilUp(ant));
	// 0.4 three times drains the 1.0 health, so this kick kills; it lies in animation 4, then 6.
	KnockAnt(ant, &v, 0.4f);                                  // third kick: dead
	EXPECT_TRUE(ant->EventFlags[2]);
	EXPECT_EQ(Anim(ant), 4);
	ASSERT_TRUE(StepUntil(70, [ant] { return Anim(ant) != 4; }));
	EXPECT_EQ(Anim(ant), 6);
	Frames(30);
	EXPECT_TRUE(Alive(ant));                                  // lies until culled and far away
	// One skeletal ant remains: on level kind 0 no ghost rises from the body.
	EXPECT_EQ(CountObjects([](const ObjNode* n) { return n->Variant == ENEMY_KIND_ANT && n->Skeleton; }), 1);
}

TEST_F(Enemies, AnAntInLiquidDiesAndNeverReturns)
{
	TerrainItemEntry item{};
	item.type = 9;
	// Made through AddAnt so the ant has a MapItem that the death must clear.
	ASSERT_TRUE(AddAnt(&item, int(kPlayerX + 700), int(kPlayerZ)));
	ObjNode* ant = nullptr;
	for (ObjNode* node = gFirstNodePtr; node; node = node->Next)
		if (node->Variant == ENEMY_KIND_ANT && node->Skeleton)
			ant = node;
	ASSERT_NE(ant, nullptr);
	// A liquid box round the ant's position; touching it kills the ant within two frames.
	NewObjectParams def{};
	def.Category = EVENT_GENRE;
	def.Slot = 100;
	def.Scale = 1;
	def.Coord = ant->Position;
	ObjNode* water = MakeNewObject(&def);
	water->CollisionType = COLLTYPE_LIQUID;
	water->CollisionSides = SIDE_TOUCH;
	SetObjectBoxExtents(water, 400, -400, -300, 300, 300, -300);
	Frames(2);
	EXPECT_TRUE(ant->EventFlags[2]);
	// With MapItem cleared the entry is released, so the ant never comes back.
	EXPECT_EQ(ant->MapItem, nullptr);
	EXPECT_EQ(ant->CollisionType, COLLTYPE_SOLID);
}

TEST_F(Enemies, OnTheAntHillADeadAntRisesAsAnUntouchableGhost)
{
	// Kind 5 is the ant hill; kind 0 is the control.
	for (int kind : {0, 5}) {
		gLevelKind = int16_t(kind);
		ObjNode* ant = MakeAntObject(kPlayerX + 700, kPlayerZ + 200 * kind, false, false);
		DamageEnemy(ant, 1.0f);
		ASSERT_TRUE(ant->EventFlags[2]);
		ASSERT_TRUE(StepUntil(70, [ant] { return Anim(ant) == 6; }));
		// Twenty frames past animation 6 is more than half a second, when a ghost, a skeletal ant
		// with no collision, has risen on kind 5.
		Frames(20);                                           // past half a second
		const int ghosts = CountObjects([](const ObjNode* n) {
			return n->Skeleton && n->Variant == ENEMY_KIND_ANT && n->CollisionType == 0;
		});
		EXPECT_EQ(ghosts, kind == 5 ? 1 : 0) << "level kind " << kind;
		if (kind != 5) {
			// The kind-0 body is deleted so it cannot rise once the next pass switches to kind 5.
			DeleteEnemy(ant);                                 // this body must not rise on the ant hill
			continue;
		}
		{
			// ExtraFlags[0] is set on the body; each ghost draws additive, with no z write and no
			// fog, at the body's x.
			EXPECT_TRUE(ant->ExtraFlags[0]);
			for (ObjNode* n = gFirstNodePtr; n; n = n->Next)
				if (n->Skeleton && n->Variant == ENEMY_KIND_ANT && n->CollisionType == 0) {
					const uint32_t bits = STATUS_BIT_ADDITIVE | STATUS_BIT_NOZWRITE | STATUS_BIT_FOGFREE;
					EXPECT_EQ(n->StatusBits & bits, bits);
					EXPECT_NEAR(n->Position.x, ant->Position.x, 1);
				}
		}
	}
}

TEST_F(Enemies, SplineAntIsNotCountedUntilItLeavesItsSplineNearThePlayer)
{
	// A loop of 400 points (world units) round (1600, 3000), radius 1000: from the far side the ant walks
	// to within 600 of the player at (1600, 1600).
	constexpr int n = 400;
	mSpline.numPoints = n;
	mSpline.pointList = reinterpret_cast<SplinePoint**>(Mirel::NewHandleClear(n * sizeof(SplinePoint)));
	for (int i = 0; i < n; i++) {
		// Point i lies at angle 2πi/400; point 0 is (1600, 4000), and the nearest, (1600, 2000),
		// is 400 from the player.
		const float a = float(i) / n * 6.2831853f;
		(*mSpline.pointList)[i] = {1600 + 1000 * std::sin(a), 3000 + 1000 * std::cos(a)};   // 0: (1600, 4000)
	}
	gSplineTable = reinterpret_cast<SplinePath**>(Mirel::NewHandleClear(sizeof(SplinePath)));
	(*gSplineTable)[0] = mSpline;
	gSplineCount = 1;
	gSplinePointsInWorldUnits = true;
	for (auto& row : gSupertileCellGrid)
		for (int& cell : row)
			cell = 0;                                           // every cell built: the ant is in view

	SplineItemEntry item{};
	item.type = 9;
	// Placement 0.9 starts near point 360, about (1012, 3809), some 2430 from the player by the
	// approximate metric.
	item.placement = 0.9f;
	ASSERT_TRUE(gSplineItemAddRoutines[9](0, &item));
	ObjNode* ant = gSplineObjectList[0];
	ASSERT_NE(ant, nullptr);
	// While following its spline the ant is in neither count.
	EXPECT_EQ(gEnemyCount, 0);
	EXPECT_EQ(gEnemyCountByKind[ENEMY_KIND_ANT], 0);
	EXPECT_TRUE(ant->StatusBits & STATUS_BIT_FOLLOWSPLINE);

	// 100 points per second on a 400-point loop: a quarter turn in a second.
	const float pos0 = ant->SplinePos;
	Frames(30);
	// Adding 1 before fmod handles the wrap past 1.0: from 0.9 to 0.15 gives fmod(1.25, 1) = 0.25.
	EXPECT_NEAR(std::fmod(ant->SplinePos - pos0 + 1.0f, 1.0f), 0.25f, 0.01f);
	EXPECT_EQ(gEnemyCount, 0);

	// It leaves the spline once within 600 (10 of slack), is counted then, and moves under
	// MoveAnt.
	ASSERT_TRUE(StepUntil(200, [ant] { return !(ant->StatusBits & STATUS_BIT_FOLLOWSPLINE); }));
	EXPECT_LT(QuickDistance2D(ant->Position.x, ant->Position.z, kPlayerX, kPlayerZ), 600 + 10);
	EXPECT_EQ(gEnemyCount, 1);
	EXPECT_EQ(gEnemyCountByKind[ENEMY_KIND_ANT], 1);
	EXPECT_EQ(ant->MoveFunc, MoveAnt);
	Frames(5);
	EXPECT_TRUE(Alive(ant));
}

//============================================================================
// The critter
//============================================================================

TEST_F(Enemies, CritterCrawlsIsSquashedByALandingAndShattersWhenKilled)
{
	const Point3D at = {kPlayerX + 500, 0, kPlayerZ};
	ObjNode* critter = MakeCritter(&at);
	EXPECT_EQ(gEnemyCountByKind[ENEMY_KIND_CRITTER], 1);
	EXPECT_EQ(gEnemyCount, 1);
	// Two seconds at about 100 per second once it faces the player; the bounds allow for the turn.
	Frames(60);
	const float moved = 500 - QuickDistance2D(critter->Position.x, critter->Position.z, kPlayerX, kPlayerZ);
	EXPECT_GT(moved, 100);                                    // about 100 per second once it faces the player
	EXPECT_LT(moved, 210);

	ASSERT_NE(gPlayerMoveHooks.stompEnemy[ENEMY_KIND_CRITTER], nullptr);
	// The stomp hook is called directly as a landing would call it; the squashed critter loses
	// collision and stops moving.
	gPlayerMoveHooks.stompEnemy[ENEMY_KIND_CRITTER](gPlayerNode, critter);
	EXPECT_EQ(critter->CollisionType, 0u);
	const Point3D squashedAt = critter->Position;
	Frames(10);
	EXPECT_EQ(critter->Position.x, squashedAt.x);

	ObjNode* second = MakeCritter(&at);
	// Killing the second deletes it at once and uncounts it; the squashed one is still counted,
	// leaving 1.
	EXPECT_TRUE(DamageEnemy(second, 1.0f));
	EXPECT_FALSE(Alive(second));
	EXPECT_EQ(gEnemyCountByKind[ENEMY_KIND_CRITTER], 1);
}

} // namespace
