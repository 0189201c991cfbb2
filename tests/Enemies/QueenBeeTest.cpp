// Scenario tests of the queen bee: her bases (order numbers, the fatal map without any), the stand → lay →
// fly → land cycle over three bases, her eggs (one per laying, growing, hatching larvae then bees, slowing
// the bug, sinking away), the eleven ball hits in single precision with the boss bar's update, the hit
// state that ignores further hits, and the level completing four seconds after her death.
#include "Enemies/CreatureTestKit.h"

#include "Screens/Infobar.h"
#include "System/GameFlow.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

class QueenBee : public CreatureFixture
{
protected:
	void SetUp() override
	{
		SetUpLevel(LEVEL_KIND_HIVE, {SKELETON_TYPE_QUEENBEE, SKELETON_TYPE_LARVA, SKELETON_TYPE_FLYINGBEE});
		gLevelIndex = 6;
		gLevelCompleted = false;
	}
	void TearDown() override
	{
		gLevelIndex = 0;
		gLevelCompleted = false;
		ForgetQueenBee();
		DeleteAllObjNodes();
		if (gMapItemList) {
			Mirel::DisposeHandle(reinterpret_cast<Mirel::Handle>(gMapItemList));
			gMapItemList = nullptr;
			gNumMapItems = 0;
		}
		CreatureFixture::TearDown();
	}

	static TerrainItemEntry Base(float x, float z, uint8_t order)
	{
		TerrainItemEntry item{};
		item.x = uint16_t(x / ITEM_COORD_SCALE);
		item.y = uint16_t(z / ITEM_COORD_SCALE);
		item.type = 49;
		item.parm[0] = order;
		return item;
	}

	static void UseMapItems(const std::vector<TerrainItemEntry>& entries)
	{
		Mirel::Handle h = Mirel::NewHandleClear(Mirel::Size(entries.size() * sizeof(TerrainItemEntry)));
		gMapItemList = reinterpret_cast<TerrainItemEntry**>(h);
		gNumMapItems = int(entries.size());
		for (size_t i = 0; i < entries.size(); i++)
			(*gMapItemList)[i] = entries[i];
	}

	// Adds every item of the list through the map table; returns the queen.
	static ObjNode* AddAll()
	{
		for (int i = 0; i < gNumMapItems; i++) {
			TerrainItemEntry& item = (*gMapItemList)[i];
			EXPECT_TRUE(gTerrainItemAddRoutines[49](&item, item.x * ITEM_COORD_SCALE, item.y * ITEM_COORD_SCALE));
		}
		return gQueenBeeObj;
	}

	// Two bases far apart, the queen made at the first; the player well away.
	ObjNode* QueenOnTwoBases()
	{
		UseMapItems({Base(1000, 1000, 0), Base(3000, 1000, 1)});
		PutPlayerAt(1000, 0, 3500);
		return AddAll();
	}

	static std::vector<ObjNode*> Eggs()
	{
		std::vector<ObjNode*> eggs;
		for (ObjNode* node = gFirstNodePtr; node; node = node->Next)
			if (Alive(node) && node->MoveFunc == MoveQueenEgg)
				eggs.push_back(node);
		return eggs;
	}

	// A fast ball hit through the player's reaction table.
	static bool BallHit(ObjNode* queen, float speed = 2000)
	{
		gPlayerNode->Speed = speed;
		gCurrentVelocity = {speed, 0, 0};
		return gPlayerMoveHooks.ballHitEnemy[ENEMY_KIND_QUEENBEE](gPlayerNode, queen);
	}
};

TEST_F(QueenBee, BasesComeFromEveryItem49AndOnlyOrderZeroMakesHer)
{
	UseMapItems({Base(2000, 1000, 0), Base(400, 400, 2), {}, Base(3000, 3000, 1)});
	(*gMapItemList)[2].type = 9;
	TerrainItemEntry& other = (*gMapItemList)[1];
	EXPECT_TRUE(AddQueenBee(&other, 400, 400));                   // another base: no queen
	EXPECT_EQ(gQueenBeeObj, nullptr);

	ObjNode* queen = AddQueenBee(&(*gMapItemList)[0], 2000, 1000) ? gQueenBeeObj : nullptr;
	ASSERT_TRUE(queen);
	EXPECT_EQ(gNumQueenBases, 3);
	const int orders[] = {0, 2, 1};
	for (int i = 0; i < 3; i++)
		EXPECT_EQ(gQueenBaseOrder[i], orders[i]) << i;
	EXPECT_FLOAT_EQ(gQueenBaseCoord[2][0], 3000);
	EXPECT_NEAR(queen->Position.x, 2000, 0.01f);
	EXPECT_NEAR(queen->Position.y, Floor(2000, 1000) + 90, 0.01f);
	EXPECT_FLOAT_EQ(queen->Health, 7.0f);
	EXPECT_EQ(GetInfobarBoss(), queen);
	EXPECT_EQ(gEnemyCountByKind[ENEMY_KIND_QUEENBEE], 1);
}

TEST_F(QueenBee, AMapWithoutAnyBaseIsFatal)
{
	UseMapItems({{}});
	TerrainItemEntry item{};
	item.type = 49;
	::testing::internal::CaptureStdout();
	bool quit = false;
	try {
		AddQueenBee(&item, 1000, 1000);
	} catch (const QuitRequest&) {
		quit = true;
	}
	const std::string out = ::testing::internal::GetCapturedStdout();
	EXPECT_TRUE(quit);
	EXPECT_NE(out.find("VERDIL FATAL ALERT: Assertion failed! FindQueenBases:"), std::string::npos) << out;
	EXPECT_NE(out.find("No bases found"), std::string::npos) << out;
}

TEST_F(QueenBee, StandsLaysOneEggThenFliesViaTheMidpointToTheNextBaseInOrderAndWraps)
{
	// Listed out of order: the queen starts at the first listed (order 0), then goes 1, 2, 0.
	UseMapItems({Base(1000, 1000, 0), Base(1000, 3000, 2), Base(3000, 1000, 1)});
	PutPlayerAt(2500, 0, 3500);
	ObjNode* queen = AddAll();
	ASSERT_TRUE(queen);

	int frames = 0;
	ASSERT_TRUE(StepUntil(200, [&] { return Anim(queen) == 1 || (++frames, false); }));
	EXPECT_NEAR(frames / 30.0f, 3.0f, 0.1f);                      // stood 3 s
	frames = 0;
	ASSERT_TRUE(StepUntil(200, [&] { return Anim(queen) == 2 || (++frames, false); }));
	EXPECT_NEAR(frames / 30.0f, 2.0f, 0.1f);                      // laid for 2 s
	EXPECT_EQ(Eggs().size(), 1u);                                 // exactly one egg
	EXPECT_FLOAT_EQ(gQueenTarget[0], 3000);
	EXPECT_FLOAT_EQ(gQueenMidPoint.x, (3000 + queen->Position.x) / 2);
	EXPECT_NEAR(gQueenMidPoint.y, Floor(gQueenMidPoint.x, gQueenMidPoint.z) + 400, 0.01f);

	ASSERT_TRUE(StepUntil(200, [&] { return queen->State == 1; })) << "never reached the midpoint";
	EXPECT_GT(queen->Position.y, Floor(queen->Position.x, queen->Position.z) + 250);
	frames = 0;
	ASSERT_TRUE(StepUntil(200, [&] { return queen->State == 2 || (++frames, false); }));
	EXPECT_NEAR(frames / 30.0f, 3.0f, 0.1f);                      // hovered 3 s
	ASSERT_TRUE(StepUntil(200, [&] { return Anim(queen) == 0; })) << "never landed";
	EXPECT_LT(CalcDistance2D(queen->Position.x, queen->Position.z, 3000, 1000), 100);
	frames = 0;
	ASSERT_TRUE(StepUntil(200, [&] { return Anim(queen) == 1 || (++frames, false); }));
	EXPECT_NEAR(frames / 30.0f, 1.5f, 0.1f);                      // stands 1.5 s after a flight

	for (float x : {1000.0f, 1000.0f}) {                          // order 2, then back to order 0
		ASSERT_TRUE(StepUntil(200, [&] { return Anim(queen) == 2; }));
		ASSERT_TRUE(StepUntil(600, [&] { return Anim(queen) == 0; }));
		EXPECT_NEAR(queen->Position.x, x, 100);
	}
	EXPECT_NEAR(queen->Position.z, 1000, 100);
	EXPECT_EQ(gQueenBaseIndex, 0);
}

TEST_F(QueenBee, EggsHatchLarvaeUntilHerSixthHitThenFlyingBeesAndSinkAwayAfterTheirLife)
{
	ObjNode* queen = QueenOnTwoBases();
	ASSERT_TRUE(queen);
	ASSERT_TRUE(StepUntil(200, [] { return !Eggs().empty(); }));
	ObjNode* egg = Eggs()[0];
	EXPECT_EQ(egg->CollisionType, COLLTYPE_SLOWING);
	int frames = 0;
	ASSERT_TRUE(StepUntil(300, [&] { return gEnemyCountByKind[ENEMY_KIND_LARVA] == 1 || (++frames, false); }));
	EXPECT_NEAR(frames / 30.0f, (2.2f - 0.15f) / 0.5f, 0.15f);   // ≈ 4.1 s of growing
	EXPECT_EQ(gEnemyCountByKind[ENEMY_KIND_FLYINGBEE], 0);

	// Health after five hits is still 3.5000007: larvae. After the sixth, bees.
	for (int hits = 5; hits <= 6; hits++) {
		queen->Health = 7.0f;
		for (int i = 0; i < hits; i++)
			queen->Health -= 0.7f;
		ObjNode* e = Eggs()[0];
		e->FloatVars[5] = 2.0f;
		e->EventFlags[0] = 0;
		const int larvae = gEnemyCountByKind[ENEMY_KIND_LARVA];
		const int bees = gEnemyCountByKind[ENEMY_KIND_FLYINGBEE];
		Frames(20);
		EXPECT_EQ(gEnemyCountByKind[ENEMY_KIND_LARVA] - larvae, hits == 5 ? 1 : 0) << hits;
		EXPECT_EQ(gEnemyCountByKind[ENEMY_KIND_FLYINGBEE] - bees, hits == 5 ? 0 : 1) << hits;
	}

	// After 80 s it sinks 40 a second and is gone 400 below the floor.
	egg = Eggs()[0];
	egg->FloatVars[0] = 0.01f;
	Frames(2);
	const float y0 = egg->Position.y;
	Frames(30);
	ASSERT_TRUE(Alive(egg));
	EXPECT_NEAR(y0 - egg->Position.y, 40, 1);
	EXPECT_TRUE(StepUntil(12 * 30, [egg] { return !Alive(egg); }));
}

TEST_F(QueenBee, AnEggSlowsTheWalkingBug)
{
	ObjNode* queen = QueenOnTwoBases();
	ASSERT_TRUE(StepUntil(200, [] { return !Eggs().empty(); }));
	queen->MoveFunc = nullptr;
	ObjNode* egg = Eggs()[0];
	Frames(30);
	egg->MoveFunc = nullptr;
	PutPlayerAt(egg->Position.x - 100, 0, egg->Position.z);
	LetThePlayerMove();
	gPlayerNode->Velocity = {500, 0, 0};
	Frames(3);
	EXPECT_TRUE(gPlayerNode->StatusBits & STATUS_BIT_SLOWED);
	EXPECT_LE(gPlayerNode->Speed, 120.0f);
}

TEST_F(QueenBee, ElevenFastBallHitsKillHerAndTheLevelEndsFourSecondsLater)
{
	ObjNode* queen = QueenOnTwoBases();
	ASSERT_TRUE(queen);
	EXPECT_FALSE(BallHit(queen, 1400));                           // not faster than 1400: nothing
	EXPECT_FLOAT_EQ(queen->Health, 7.0f);
	EXPECT_NE(Anim(queen), 3);

	for (int hit = 1; hit <= 11; hit++) {
		gInfobarUpdateBits = 0;
		const bool died = BallHit(queen);
		EXPECT_EQ(died, hit == 11) << hit;
		if (hit < 11) {
			EXPECT_EQ(Anim(queen), 3) << hit;
			EXPECT_TRUE(gInfobarUpdateBits & INFOBAR_UPDATE_BOSS) << hit;
			EXPECT_FALSE(BallHit(queen)) << "a second hit while reeling counts";   // ignored
			EXPECT_GT(queen->Velocity.y, 0);
		}
		if (hit == 5) {
			EXPECT_FLOAT_EQ(queen->Health, 3.5000007f);
		}
		if (hit == 10) {
			EXPECT_GT(queen->Health, 0.0f);                       // about 6e-7 left
		}
		if (hit < 11) {
			ASSERT_TRUE(StepUntil(90, [&] { return Anim(queen) != 3; })) << hit;
		}
	}
	EXPECT_EQ(Anim(queen), 4);
	EXPECT_EQ(queen->CollisionType, COLLTYPE_SOLID);
	EXPECT_EQ(CountEvents("EVENT boss kind=queen health="), 11);
	EXPECT_FLOAT_EQ(InfobarBossFraction(), std::fmax(queen->Health, 0.0f) / 7.0f);

	int frames = 0;
	ASSERT_TRUE(StepUntil(200, [&] { return gLevelCompleted || (++frames, false); }));
	EXPECT_NEAR(frames / 30.0f, 4.0f, 0.1f);
}

TEST_F(QueenBee, ARealRollingBallHitsHerAndSheStandsAndLaysAfterTheHit)
{
	ObjNode* queen = QueenOnTwoBases();
	ASSERT_TRUE(StepUntil(120, [&] { return (queen->StatusBits & STATUS_BIT_GROUNDED) != 0; }));
	ObjNode* ball = InitPlayer_Ball(gPlayerNode, &gPlayerNode->Position);
	PutPlayerAt(queen->Position.x - 400, queen->Position.y, queen->Position.z);
	ball->Velocity = {2200, 0, 0};
	LetThePlayerMove();
	gPlayerNode->MoveFunc = MovePlayerBall;
	ASSERT_TRUE(StepUntil(30, [&] { return queen->Health < 7.0f; })) << "the ball never hit her";
	EXPECT_FLOAT_EQ(queen->Health, 7.0f - 0.7f);
	EXPECT_EQ(Anim(queen), 3);
	gPlayerNode->MoveFunc = nullptr;
	// 2 s later she stands and lays again at once.
	ASSERT_TRUE(StepUntil(70, [&] { return Anim(queen) == 0; }));
	Frames(2);
	EXPECT_EQ(Anim(queen), 1);
}

} // namespace
