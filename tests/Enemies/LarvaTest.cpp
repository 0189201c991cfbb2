// Scenario tests of the larva: its limits, waking and crawling, what a landing bug, a kick and damage do
// to it, and the spline larva that joins the counted enemies only when the player is almost on it.
#include "Enemies/CrawlerTestKit.h"

#include <iterator>

namespace {

class Larva : public CrawlerFixture
{
};

TEST_F(Larva, MapAndBroodLarvaeStopAtFiveAndMapOnesAlsoAtElevenEnemies)
{
	struct Case
	{
		int16_t total, larvae;
		bool mapAccepted, broodAccepted;
	};
	const Case cases[] = {
		{10, 4, true, true}, {11, 4, false, true}, {4, 5, false, false}, {0, 0, true, true},
	};
	TerrainItemEntry items[std::size(cases)] = {};
	for (size_t i = 0; i < std::size(cases); i++) {
		const Case& c = cases[i];
		gEnemyCount = c.total;
		gEnemyCountByKind[ENEMY_KIND_LARVA] = c.larvae;
		items[i].type = 46;
		EXPECT_EQ(gTerrainItemAddRoutines[46](&items[i], 1000, 1000), c.mapAccepted)
			<< "total " << c.total << " larvae " << c.larvae;
		gEnemyCount = c.total;
		gEnemyCountByKind[ENEMY_KIND_LARVA] = c.larvae;
		ObjNode* brood = MakeLarvaAt(1200, 1000);
		EXPECT_EQ(brood != nullptr, c.broodAccepted) << "total " << c.total << " larvae " << c.larvae;
		if (brood) {
			EXPECT_EQ(gEnemyCountByKind[ENEMY_KIND_LARVA], c.larvae + 1);
			EXPECT_EQ(brood->MapItem, nullptr);
		}
	}
	DeleteAllObjNodes();
	CreatePlayerAtLevelStart();
}

TEST_F(Larva, WaitsFacingThePlayerThenCrawlsAt100OnTheFloor)
{
	ObjNode* larva = MakeLarvaAt(kPlayerX + 800, kPlayerZ);
	ASSERT_NE(larva, nullptr);
	const uint32_t bits = COLLTYPE_CONTACTHARM | COLLTYPE_KICKABLE | COLLTYPE_JUMPTARGET | COLLTYPE_STOMPABLE
		| COLLTYPE_PULLJUMPER | COLLTYPE_ENEMY;
	EXPECT_EQ(larva->CollisionType & bits, bits);
	Frames(60);
	EXPECT_EQ(Anim(larva), 0);                                   // 800 away: it only turns
	EXPECT_NEAR(larva->Position.x, kPlayerX + 800, 0.01f);
	EXPECT_NEAR(larva->Rotation.y, PI / 2, 0.01f);               // facing −x, toward the player

	// A bump in the floor under its path: it crawls over it at floor height.
	mMap->SetHeights(0, [](int row, int col) { return (col == 14 && row == 10) ? 40.0f : 0.0f; });
	gPlayerNode->Position.x += 150;                               // the player steps closer: within 700
	gPlayerPosition = gPlayerNode->Position;
	Frames(1);
	EXPECT_EQ(Anim(larva), 1);
	const float x0 = larva->Position.x;
	Frames(30);
	EXPECT_NEAR(x0 - larva->Position.x, 100, 5);                 // 100 per second
	EXPECT_NEAR(larva->Position.y, TerrainHeightAt(larva->Position.x, larva->Position.z, TERRAIN_LAYER_FLOOR), 0.01f);
}

TEST_F(Larva, ABugLandingOnItSquashesItFlatAndWalkingIntoItHurts)
{
	ObjNode* squashed = MakeLarvaAt(kPlayerX, kPlayerZ);
	ObjNode* bug = gPlayerNode;
	bug->MoveFunc = MovePlayerBug;
	bug->Position.y += 250;
	const float scaleY = squashed->Scale.y;
	ASSERT_TRUE(StepUntil(60, [squashed] { return squashed->CollisionType == 0; })) << "never squashed";
	EXPECT_EQ(Anim(squashed), 2);
	EXPECT_FLOAT_EQ(squashed->Scale.y, scaleY * 0.2f);
	EXPECT_FLOAT_EQ(gPlayerInfo.health, 1.0f);
	const Point3D at = squashed->Position;
	Frames(30);
	EXPECT_EQ(squashed->Position.x, at.x);                       // it never moves again

	// A second larva crawls into the standing bug: 0.1 once, then the hurt timer protects the bug.
	ObjNode* crawler = MakeLarvaAt(gPlayerNode->Position.x + 200, gPlayerNode->Position.z);
	SetSkeletonAnim(crawler->Skeleton, 1);
	ASSERT_TRUE(StepUntil(90, [] { return gPlayerInfo.health < 1.0f; })) << "never hurt";
	EXPECT_FLOAT_EQ(gPlayerInfo.health, 0.9f);
}

TEST_F(Larva, AKickKillsItOutrightAndDamageKillsItInSinglePrecision)
{
	TerrainItemEntry item{};
	item.type = 46;
	ASSERT_TRUE(AddLarva(&item, int(kPlayerX + 200), int(kPlayerZ)));
	ObjNode* kicked = FindByMove(MoveLarva);
	ASSERT_NE(kicked, nullptr);
	ASSERT_NE(gPlayerMoveHooks.kickEnemy[SKELETON_TYPE_LARVA], nullptr);
	const Vector3D none = {0, 0, 0};
	gPlayerMoveHooks.kickEnemy[SKELETON_TYPE_LARVA](kicked, &none, 0);
	EXPECT_EQ(Anim(kicked), 3);
	EXPECT_EQ(kicked->MapItem, nullptr);                          // it never returns
	EXPECT_EQ(kicked->CollisionType, COLLTYPE_SOLID);
	Frames(10);
	EXPECT_TRUE(Alive(kicked));                                   // lies until it is culled
	kicked->StatusBits |= STATUS_BIT_CULLED;
	Frames(1);
	EXPECT_FALSE(Alive(kicked));
	EXPECT_EQ(gEnemyCountByKind[ENEMY_KIND_LARVA], 0);

	// Three burns of 0.3 leave about 0.1 of health; the fourth kills.
	ObjNode* hit = MakeLarvaAt(kPlayerX - 600, kPlayerZ);
	for (int i = 0; i < 3; i++)
		EXPECT_FALSE(DamageEnemy(hit, 0.3f));
	EXPECT_NE(Anim(hit), 3) << "health " << hit->Health;
	EXPECT_FALSE(DamageEnemy(hit, 0.3f));
	EXPECT_EQ(Anim(hit), 3);
}

TEST_F(Larva, SplineLarvaCrawlsUncountedAndUnkickableUntilThePlayerIsWithin80)
{
	// A 400-point loop of radius 1000 round (1600, 2700): its nearest point is 100 from the player.
	MakeLoopSpline(1600, 2700, 1000, 400);
	ObjNode* larva = PrimeOnSpline(46, 0.25f);
	ASSERT_NE(larva, nullptr);
	EXPECT_EQ(gEnemyCount, 0);
	EXPECT_FALSE(larva->CollisionType & COLLTYPE_KICKABLE);
	EXPECT_EQ(Anim(larva), 1);

	const float pos0 = larva->SplinePos;
	Frames(30);
	EXPECT_NEAR(larva->SplinePos - pos0, 70.0f / 400, 0.002f);   // 70 points per second
	EXPECT_NE(larva->SoundChannel, -1);                          // its crawling buzz
	EXPECT_EQ(gEnemyCount, 0);

	// Out of the built terrain it waits, silent, where it was.
	for (auto& row : gSupertileCellGrid)
		for (int& cell : row)
			cell = EMPTY_SUPERTILE;
	const float hidden = larva->SplinePos;
	Frames(10);
	EXPECT_EQ(larva->SplinePos, hidden);
	EXPECT_EQ(larva->SoundChannel, -1);
	for (auto& row : gSupertileCellGrid)
		for (int& cell : row)
			cell = 0;

	// Point 200 (placement 0.5) is the nearest to the player: 100 away, never within 80.
	ASSERT_FALSE(StepUntil(250, [larva] { return !(larva->StatusBits & STATUS_BIT_FOLLOWSPLINE); }));
	gPlayerPosition.z += 50;                                      // now the loop passes within 50
	gPlayerNode->Position.z += 50;
	ASSERT_TRUE(StepUntil(400, [larva] { return !(larva->StatusBits & STATUS_BIT_FOLLOWSPLINE); }));
	EXPECT_LT(DistanceToPlayer(larva), 80 + 3);
	EXPECT_EQ(gEnemyCountByKind[ENEMY_KIND_LARVA], 1);
	EXPECT_EQ(gEnemyCount, 1);
	EXPECT_EQ(larva->MoveFunc, MoveLarva);
	EXPECT_TRUE(larva->CollisionType & COLLTYPE_KICKABLE);
	EXPECT_EQ(larva->SoundChannel, -1);
}

} // namespace
