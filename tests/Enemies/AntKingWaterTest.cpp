// Scenario tests of the king's water pipes: what sets one gushing (the ball at 500 or more, the kick; never
// the bug), the four-second gush and the five-second rest, and the gush putting out a king who stands in it.
#include "Enemies/AntKingTestKit.h"

namespace {

class KingPipe : public AntKingScenario
{
protected:
	ObjNode* Pipe(float x, float z, uint8_t number)
	{
		TerrainItemEntry& item = Keep(Item(63, x, z, number));
		return Add(AddKingWaterPipe, item);
	}
};

} // namespace

TEST_F(KingPipe, OnlyTheBallAtFiveHundredOrMoreSetsItGushingAndItAlwaysBlocks)
{
	struct Case
	{
		const char* what;
		bool ball;
		float speed;
		bool gushes;
	};
	const Case cases[] = {
		{"walking bug", false, 900, false},
		{"slow ball", true, 499, false},
		{"ball at 500", true, 500, true},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		DeleteAllObjNodes();
		ObjNode* pipe = Pipe(kPX + 400, kPZ, 0);
		ASSERT_TRUE(pipe);
		EXPECT_EQ(pipe->Variant, TRIGGER_KIND_KING_WATER_PIPE);
		ObjNode* who = c.ball ? MakeBall({kPX, 0, kPZ}) : MakeBug({kPX, 0, kPZ});
		who->Speed = c.speed;
		EXPECT_TRUE(DoTrig_KingWaterPipe(pipe, who, SIDE_LEFT));
		EXPECT_EQ(KingWaterPipeGushing(pipe), c.gushes);
	}
}

TEST_F(KingPipe, AGushSpraysWaterForFourSecondsThenThePipeRestsFiveSeconds)
{
	ObjNode* pipe = Pipe(kPX + 400, kPZ, 2);
	ObjNode* ball = MakeBall({kPX, 0, kPZ});
	ball->MoveFunc = nullptr;
	ball->Speed = 800;
	DoTrig_KingWaterPipe(pipe, ball, SIDE_LEFT);
	DoTrig_KingWaterPipe(pipe, ball, SIDE_LEFT);        // the same frame's second pass: one gush
	EXPECT_EQ(CountEvents("EVENT pipe number=2"), 1);
	Frames(1);
	EXPECT_NE(pipe->SoundChannel, -1);
	EXPECT_GT(LiveParticles(PFLAG_WATER), 0);

	int frames = 0;
	ASSERT_TRUE(StepUntil(200, [&] { return !KingWaterPipeGushing(pipe); }, &frames));
	EXPECT_NEAR((frames + 1) / 30.0f, KING_PIPE_GUSH_SECONDS, 0.07f);
	EXPECT_EQ(pipe->SoundChannel, -1);

	// Resting: the ball clangs it in vain for five seconds, then it gushes again.
	Frames(140);                                         // 4.67 s
	DoTrig_KingWaterPipe(pipe, ball, SIDE_LEFT);
	EXPECT_FALSE(KingWaterPipeGushing(pipe));
	EXPECT_EQ(LiveParticles(PFLAG_WATER), 0);            // the last drops are gone
	Frames(12);
	DoTrig_KingWaterPipe(pipe, ball, SIDE_LEFT);
	EXPECT_TRUE(KingWaterPipeGushing(pipe));
	EXPECT_EQ(CountEvents("EVENT pipe number=2"), 2);
}

TEST_F(KingPipe, AKickOrARealBallRollingIntoItSetsItGushing)
{
	ObjNode* kicked = Pipe(kPX, kPZ + 1000, 0);
	KickItem(kicked);
	EXPECT_TRUE(KingWaterPipeGushing(kicked));

	ObjNode* rolled = Pipe(kPX + 500, kPZ, 1);
	RollBall({kPX, 0, kPZ}, 900, 45, [&] { return KingWaterPipeGushing(rolled); });
	EXPECT_TRUE(KingWaterPipeGushing(rolled));
	EXPECT_LT(gPlayerNode->Position.x, kPX + 500 - 120);   // blocked by the pipe
}

TEST_F(KingPipe, ItsSprayPutsOutAKingStandingInIt)
{
	MakeBug({kPX - 1400, 0, kPZ - 1400});                   // too far away to wake him
	ObjNode* king = King(kPX + 300, kPZ + 250);
	ObjNode* pipe = Pipe(kPX, kPZ, 0);
	Frames(5);
	ASSERT_TRUE(AntKingBurning(king));
	KickItem(pipe);
	int frames = 0;
	ASSERT_TRUE(StepUntil(90, [&] { return !AntKingBurning(king); }, &frames));
	EXPECT_LT(frames, 45);
	EXPECT_EQ(CountEvents("EVENT douse kind=king"), 1);
}

TEST_F(KingPipe, ItBelongsToTheKingsLevelOnly)
{
	gLevelIndex = 8;
	TerrainItemEntry& item = Keep(Item(63, kPX, kPZ));
	EXPECT_TRUE(Fatal([&] { AddKingWaterPipe(&item, int(kPX), int(kPZ)); }, "AddKingWaterPipe: not on this level!"));
}
