// Scenario tests of the winged fire ant: breathing fire at mid range, taking off and cruising when the
// player comes near, landing when the player gets away, the fast ball's knock-down and the kill.
#include "Enemies/NightTestKit.h"

#include <cmath>
#include <iterator>

namespace {

class FireAnt : public NightScenario
{
protected:
	// A fire ant `ahead` units in front of the player along +z (its heading 0 faces the player).
	ObjNode* AntAhead(float ahead)
	{
		mItem = Item(15, kPX, kPZ + ahead);
		return Add(AddWingedFireAnt, mItem);
	}
	TerrainItemEntry mItem{};
};

TEST_F(FireAnt, MapLimitDeclinesATwelfthAntUnlessTheItemOverridesIt)
{
	struct Case
	{
		int16_t ants;
		uint8_t parm3;
		bool made;
	};
	const Case cases[] = {{11, 0, true}, {12, 0, false}, {12, 1, true}, {30, 1, true}};
	for (const Case& c : cases) {
		gEnemyCountByKind[ENEMY_KIND_FIREANT] = c.ants;
		TerrainItemEntry& item = Keep(Item(15, 800, 800, 0, 0, 0, c.parm3));
		EXPECT_EQ(AddWingedFireAnt(&item, 800, 800), c.made) << c.ants << " ants, parm3 " << int(c.parm3);
	}
}

TEST_F(FireAnt, AtMidRangeInLineItBreathesFireForFourSecondsWithoutTakingOff)
{
	Player();
	ObjNode* ant = AntAhead(650);
	ASSERT_TRUE(ant);
	EXPECT_FLOAT_EQ(ant->Position.y, 130);
	EXPECT_EQ(ant->CollisionType, COLLTYPE_ENEMY | COLLTYPE_CAMERABLOCK | COLLTYPE_KICKABLE | COLLTYPE_JUMPTARGET);

	Frames(2);
	ASSERT_EQ(Anim(ant), 2);
	EXPECT_EQ(ant->SoundChannel, -1);                     // no buzz on the ground
	int frames = 0;
	ASSERT_TRUE(StepUntil(200, [&] { return Anim(ant) != 2; }, &frames));
	EXPECT_NEAR(frames * kDt, 4.0f, 0.1f);
	EXPECT_EQ(Anim(ant), 0);
	EXPECT_GT(LiveParticles(PFLAG_FIRE | PFLAG_HURTPLAYER), 0);
	EXPECT_EQ(gPlayerInfo.health, 1.0f);                   // too far for the flames
	EXPECT_FLOAT_EQ(ant->Position.z, kPZ + 650);         // it stood its ground
}

TEST_F(FireAnt, OutOfRangeOrOutOfLineItOnlyTurnsAndSmokes)
{
	Player();
	ObjNode* far = AntAhead(950);
	TerrainItemEntry& behind = Keep(Item(15, kPX, kPZ - 700));
	ObjNode* turning = Add(AddWingedFireAnt, behind);    // heading 0 faces away: half a turn to make
	Frames(15);
	EXPECT_EQ(Anim(far), 0);
	EXPECT_EQ(Anim(turning), 0);
	EXPECT_GT(LiveParticles(PFLAG_FIRE), 0);              // smoke
	EXPECT_EQ(LiveParticles(PFLAG_FIRE | PFLAG_HURTPLAYER), 0);
	Frames(45);                                           // 2.4 rad/s brings it round within 1.4 s
	EXPECT_EQ(Anim(far), 0);
	EXPECT_EQ(Anim(turning), 2);
}

TEST_F(FireAnt, NearItTakesOffCruisesAt320AboveTheFloorAndLandsWhenThePlayerIsGone)
{
	Player();
	ObjNode* ant = AntAhead(450);
	Frames(1);
	ASSERT_EQ(Anim(ant), 3);
	ASSERT_TRUE(StepUntil(90, [&] { return ant->Position.y == 320.0f; }));
	EXPECT_EQ(ant->Velocity.y, 0.0f);
	const float zBefore = ant->Position.z;
	Frames(10);
	EXPECT_FLOAT_EQ(ant->Position.y, 320);
	EXPECT_LT(ant->Position.z, zBefore);                  // chasing the player
	EXPECT_NE(ant->SoundChannel, -1);                     // the buzz while flying
	EXPECT_GT(LiveParticles(PFLAG_FIRE | PFLAG_HURTPLAYER), 0);

	MovePlayerTo(kPX, 150);
	Frames(1);
	EXPECT_EQ(Anim(ant), 0);
	EXPECT_EQ(ant->SoundChannel, -1);
	ASSERT_TRUE(StepUntil(60, [&] { return ant->StatusBits & STATUS_BIT_GROUNDED; }));
	EXPECT_NEAR(ant->Position.y, 130, 1);
}

TEST_F(FireAnt, TheFastBallKnocksItDownAndTwoHitsKill)
{
	ObjNode* ant = AntAhead(1100);
	ObjNode* ball = MakeBall({kPX, 0, kPZ});
	ball->Velocity = {0, 0, 300};
	ball->Speed = 1400;
	EXPECT_FALSE(BallHitFireAnt(ball, ant));              // not faster than 1400: nothing
	EXPECT_EQ(Anim(ant), 0);
	EXPECT_FLOAT_EQ(ant->Health, 1);

	ball->Speed = 1500;
	EXPECT_FALSE(BallHitFireAnt(ball, ant));
	EXPECT_EQ(Anim(ant), 4);
	EXPECT_FLOAT_EQ(ant->Health, 0.5f);
	EXPECT_FLOAT_EQ(ant->Velocity.z, 240);
	EXPECT_FLOAT_EQ(ant->Velocity.y, 250);
	EXPECT_GT(LiveParticles(PFLAG_FIRE | PFLAG_BOUNCE), 0);   // the fire bursts
	EXPECT_FALSE(BallHitFireAnt(ball, ant));              // already down: no more damage
	EXPECT_FLOAT_EQ(ant->Health, 0.5f);

	// Up again after the two seconds, then the second hit kills it.
	gPlayerNode->MoveFunc = nullptr;
	ASSERT_TRUE(StepUntil(150, [&] { return Anim(ant) == 0; }));
	const int before = gEnemyCountByKind[ENEMY_KIND_FIREANT];
	BallHitFireAnt(ball, ant);
	EXPECT_TRUE(ant->EventFlags[2]);
	EXPECT_EQ(ant->CollisionType, COLLTYPE_SOLID);
	EXPECT_EQ(ant->MapItem, nullptr);
	EXPECT_TRUE(mItem.flags & ITEM_FLAGS_INUSE);          // never comes back
	int frames = 0;
	ASSERT_TRUE(StepUntil(90, [&] { return Anim(ant) == 6; }, &frames));
	EXPECT_NEAR(frames * kDt, 2.0f, 0.1f);
	EXPECT_EQ(gEnemyCountByKind[ENEMY_KIND_FIREANT], before);   // the body stays counted until it goes
}

TEST_F(FireAnt, FourQuartersOfFireDamageKillInSinglePrecision)
{
	ObjNode* ant = AntAhead(1100);
	for (int i = 0; i < 3; i++)
		EXPECT_FALSE(DamageEnemy(ant, 0.25f));
	EXPECT_FALSE(ant->EventFlags[2]);
	DamageEnemy(ant, 0.25f);
	EXPECT_TRUE(ant->EventFlags[2]);
	EXPECT_EQ(Anim(ant), 4);
	DamageEnemy(ant, 0.25f);                               // a dead ant is not killed twice
	EXPECT_EQ(ant->CollisionType, COLLTYPE_SOLID);
}

TEST_F(FireAnt, ItsFlamesHurtAPlayerWithinTheirReach)
{
	// Standing 520 away the ant still breathes from the ground; the flames carry that far.
	Player();
	AntAhead(520);
	Frames(60);
	EXPECT_LT(gPlayerInfo.health, 1.0f);
	EXPECT_GT(gPlayerInfo.health, 0.5f);                   // hurt times keep it to a few touches
}

}  // namespace
