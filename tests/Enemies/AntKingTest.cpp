// Scenario tests of the ant king: the burning king laughs off the ball and the kick, water opens a five-second
// window (renewed by further splashes) in which hits count, the kill counts in single precision, the boss bar,
// the level's completion four seconds after his death, and his fireballs.
#include "Enemies/AntKingTestKit.h"

#include <cmath>

namespace {

class AntKing : public AntKingScenario
{
protected:
	// A ball held still at the player's start (no move routine) with a fast speed along +x.
	ObjNode* FastBall(float speed)
	{
		ObjNode* ball = MakeBall({kPX, 0, kPZ});
		ball->MoveFunc = nullptr;
		ball->Speed = speed;
		ball->Velocity = {speed, 0, 0};
		gCurrentVelocity = ball->Velocity;
		return ball;
	}

	// Too far from the player for him to wake: he stands and turns.
	static constexpr float kFarX = 3000, kFarZ = 3000;

	ObjNode* FireballInFlight()
	{
		for (ObjNode* n = gFirstNodePtr; n; n = n->Next)
			if (IsLive(n) && n->MoveFunc == MoveAntKingFireball)
				return n;
		return nullptr;
	}
};

} // namespace

TEST_F(AntKing, TheItemMakesTheBossWithHisStaffAndOnlyWhenParm3IsClear)
{
	TerrainItemEntry& spare = Keep(Item(59, 2400, 2400, 0, 0, 0, 1));
	EXPECT_TRUE(AddAntKing(&spare, 2400, 2400));
	EXPECT_EQ(gAntKingObj, nullptr);
	EXPECT_EQ(gEnemyCountByKind[ENEMY_KIND_KINGANT], 0);

	ObjNode* king = King(2400, 2400);
	ASSERT_TRUE(king);
	EXPECT_EQ(gAntKingObj, king);
	EXPECT_EQ(GetInfobarBoss(), king);
	EXPECT_FLOAT_EQ(InfobarBossFraction(), 1.0f);
	EXPECT_FLOAT_EQ(king->Position.y, 220);
	EXPECT_EQ(king->CollisionType, COLLTYPE_ENEMY | COLLTYPE_CAMERABLOCK | COLLTYPE_KICKABLE);
	ASSERT_TRUE(king->ChainedNode);
	EXPECT_EQ(king->ChainedNode->ChainOwner, king);
	EXPECT_TRUE(AntKingBurning(king));

	ForgetAntKing();            // a new level: no boss behind the bar
	EXPECT_EQ(gAntKingObj, nullptr);
	EXPECT_EQ(GetInfobarBoss(), nullptr);
}

TEST_F(AntKing, BurningHeLaughsOffTheBallAndTheKickDousedTheFastBallHurtsHim)
{
	ObjNode* king = King(kFarX, kFarZ);
	ObjNode* ball = FastBall(2000);
	Frames(1);

	EXPECT_FALSE(BallHitAntKing(ball, king));
	EXPECT_FALSE(KickAntKing(king, 300, 0, 0.4f));
	EXPECT_EQ(king->Health, ANTKING_HEALTH);
	EXPECT_NE(Anim(king), ANTKING_ANIM_HIT);
	EXPECT_EQ(gInfobarUpdateBits & INFOBAR_UPDATE_BOSS, 0u);

	Splash(king->Position);
	Frames(1);
	ASSERT_TRUE(Doused(king));
	EXPECT_EQ(CountEvents("EVENT douse kind=king"), 1);

	ball->Speed = ANTKING_BALL_HIT_SPEED;      // not faster than 1400: nothing
	EXPECT_FALSE(BallHitAntKing(ball, king));
	EXPECT_EQ(king->Health, ANTKING_HEALTH);

	ball->Speed = 1500;
	gCurrentVelocity = {1500, 0, 0};
	EXPECT_FALSE(BallHitAntKing(ball, king));
	EXPECT_FLOAT_EQ(king->Health, 4.4f);
	EXPECT_EQ(Anim(king), ANTKING_ANIM_HIT);
	EXPECT_FLOAT_EQ(king->Velocity.y, 600);
	EXPECT_FLOAT_EQ(gCurrentVelocity.x, 300);  // the ball is slowed to a fifth
	EXPECT_NE(gInfobarUpdateBits & INFOBAR_UPDATE_BOSS, 0u);
	EXPECT_FLOAT_EQ(InfobarBossFraction(), 4.4f / 5);
	EXPECT_EQ(CountEvents("EVENT boss kind=king health=4.4000"), 1);

	// While the hit lasts neither the ball nor the kick counts again.
	EXPECT_FALSE(BallHitAntKing(ball, king));
	EXPECT_FALSE(KickAntKing(king, 300, 0, 0.4f));
	EXPECT_FLOAT_EQ(king->Health, 4.4f);
	int frames = 0;
	ASSERT_TRUE(StepUntil(90, [&] { return Anim(king) != ANTKING_ANIM_HIT; }, &frames));
	EXPECT_NEAR(frames / 30.0f, ANTKING_HIT_SECONDS, 0.07f);
}

TEST_F(AntKing, WaterPutsHisFireOutForFiveSecondsAndEverySplashRenewsTheWindow)
{
	ObjNode* king = King(kFarX, kFarZ);
	MakeBug({kPX, 0, kPZ});
	Frames(3);
	EXPECT_NE(king->SoundChannel, -1);                            // the crackle of his fire
	EXPECT_GT(LiveParticles(PFLAG_FIRE | PFLAG_CEILING), 0);      // smoke and staff flames

	Splash(king->Position);
	Frames(1);
	ASSERT_TRUE(Doused(king));
	EXPECT_EQ(king->SoundChannel, -1);
	int frames = 0;
	ASSERT_TRUE(StepUntil(200, [&] { return !Doused(king); }, &frames));
	EXPECT_NEAR(frames / 30.0f, ANTKING_DOUSE_SECONDS, 0.07f);

	// Splashes at 0 s and 3 s: still out at 7.5 s, burning again by 8.1 s; one douse event per window.
	Events().clear();
	Splash(king->Position);
	Frames(90);
	Splash(king->Position);
	Frames(135);
	EXPECT_TRUE(Doused(king));
	Frames(20);
	EXPECT_FALSE(Doused(king));
	EXPECT_EQ(CountEvents("EVENT douse kind=king"), 1);
}

TEST_F(AntKing, KillCountsInSinglePrecisionAndTheLevelEndsFourSecondsAfterHisDeath)
{
	struct Case
	{
		const char* what;
		bool ball;
		float damage;
		int hitsToKill;
	};
	const Case cases[] = {{"ball", true, ANTKING_BALL_DAMAGE, 9}, {"kick", false, 0.4f, 13}};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		ForgetAntKing();
		DeleteAllObjNodes();
		gLevelCompleted = false;
		ObjNode* king = King(kFarX, kFarZ);
		ObjNode* ball = FastBall(2000);
		for (int hit = 1; hit <= c.hitsToKill; hit++) {
			ASSERT_TRUE(StepUntil(120, [&] { return Anim(king) != ANTKING_ANIM_HIT; }));
			Splash(king->Position);
			Frames(1);
			const bool died = c.ball ? BallHitAntKing(ball, king) : KickAntKing(king, 300, 0, c.damage);
			ASSERT_EQ(died, hit == c.hitsToKill) << "hit " << hit << ", health " << king->Health;
		}
		EXPECT_EQ(Anim(king), ANTKING_ANIM_DEAD);
		EXPECT_EQ(king->CollisionType, COLLTYPE_SOLID);
		EXPECT_EQ(king->MapItem, nullptr);
		EXPECT_FLOAT_EQ(InfobarBossFraction(), 0);
		EXPECT_EQ(CountEvents("EVENT kill kind=14"), 1);
		EXPECT_TRUE(DamageEnemy(king, 1));             // a second kill changes nothing
		EXPECT_EQ(Anim(king), ANTKING_ANIM_DEAD);

		Frames(117);                                   // 3.9 s
		EXPECT_FALSE(gLevelCompleted);
		Frames(6);
		EXPECT_TRUE(gLevelCompleted);
		EXPECT_TRUE(IsLive(king));                     // the body stays
		Events().clear();
	}
}

TEST_F(AntKing, ARealFastBallRollingIntoTheDousedKingHurtsHimAndSlowBallsDoNot)
{
	ObjNode* king = King(kPX + 700, kPZ);
	king->MoveFunc = nullptr;                          // he holds still for the ball
	king->FloatVars[0] = 100;                          // doused for the whole test
	ObjNode* ball = MakeBall({kPX, 0, kPZ});
	for (const float speed : {900.0f, 2400.0f}) {
		ball->Position = ball->OldPosition = {kPX, ball->Position.y, kPZ};
		for (int i = 0; i < 60 && king->Health == ANTKING_HEALTH; i++) {
			ball->Velocity = {speed, ball->Velocity.y, 0};
			Frame();
		}
		if (speed < ANTKING_BALL_HIT_SPEED) {
			EXPECT_EQ(king->Health, ANTKING_HEALTH);
		}
	}
	EXPECT_FLOAT_EQ(king->Health, 4.4f);
}

TEST_F(AntKing, BurningAndNearHeThrowsOneFireballEveryTwoSecondsDousedHeNeverThrows)
{
	for (const bool doused : {false, true}) {
		SCOPED_TRACE(doused ? "doused" : "burning");
		ForgetAntKing();
		DeleteAllObjNodes();
		gPlayerInfo.health = 1;
		MakeBug({kPX, 0, kPZ});
		ObjNode* king = King(kPX, kPZ + 560);
		if (doused)
			king->FloatVars[0] = 100;
		Frames(2);
		if (doused) {
			Frames(90);
			EXPECT_EQ(FireballInFlight(), nullptr);
			EXPECT_NE(Anim(king), ANTKING_ANIM_THROW);
			continue;
		}
		ASSERT_EQ(Anim(king), ANTKING_ANIM_THROW);
		int frames = 0;
		ASSERT_TRUE(StepUntil(90, [&] { return FireballInFlight() != nullptr; }, &frames));
		EXPECT_NEAR(frames / 30.0f, ANTKING_FIREBALL_DELAY, 0.1f);
		EXPECT_EQ(Anim(king), ANTKING_ANIM_STAND);
		ObjNode* fireball = FireballInFlight();
		const Vector3D& v = fireball->Velocity;
		EXPECT_NEAR(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), ANTKING_FIREBALL_SPEED, 1);
		EXPECT_LT(v.z, -700);                          // at the player, who stands to the north
		// It reaches the player and bursts into flames that hurt.
		ASSERT_TRUE(StepUntil(60, [&] { return !IsLive(fireball); }));
		EXPECT_GT(LiveParticles(PFLAG_FIRE | PFLAG_HURTPLAYER), 0);
		Frames(3);
		EXPECT_LT(gPlayerInfo.health, 1.0f);
	}
}
