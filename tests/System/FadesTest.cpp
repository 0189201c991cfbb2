/*
 * Tests the fade event. StartFadeEvent adds an object node, found by its sort key 3000, and
 * MoveAllObjects then moves gFadeFactor toward full or zero each frame until the node deletes
 * itself. Starting a fade while one runs reverses it instead of adding a second node.
 */
#include "System/GameFlow.h"

#include "Objects/ObjectNodes.h"
#include "QD3D/View.h"

#include <gtest/gtest.h>

namespace {

// Fade events are recognised by their sort key alone.
int CountFadeEvents()
{
	int count = 0;
	for (ObjNode* node = gFirstNodePtr; node; node = node->Next)
		if (node->SortKey == 3000)
			count++;
	return count;
}

class FadeEvents : public testing::Test
{
protected:
	void SetUp() override
	{
		InitObjectList();
		DeleteAllObjNodes();
		// A fixed step of 0.1 s makes progress exact: at 3 per second each move changes the factor
		// by 0.3.
		gFrameStep = 0.1f;
	}
	void TearDown() override
	{
		DeleteAllObjNodes();
		// Restores full brightness so later tests do not start dimmed.
		gFadeFactor = 1.0f;
	}
};

}  // namespace

TEST_F(FadeEvents, FadeInRisesToFullAndRemovesItself)
{
	StartFadeEvent(true);
	EXPECT_FLOAT_EQ(gFadeFactor, 0.01f);
	EXPECT_EQ(CountFadeEvents(), 1);

	MoveAllObjects();
	// 0.01 + 3 × 0.1 = 0.31.
	EXPECT_NEAR(gFadeFactor, 0.31f, 1e-5);  // 3 per second

	for (int i = 0; i < 5; i++)
		MoveAllObjects();
	// Five more moves would reach 1.81; the factor stops at 1 and the event is gone.
	EXPECT_FLOAT_EQ(gFadeFactor, 1.0f);
	EXPECT_EQ(CountFadeEvents(), 0);
}

TEST_F(FadeEvents, SecondStartReversesTheRunningFade)
{
	StartFadeEvent(true);
	MoveAllObjects();
	MoveAllObjects();
	const float reached = gFadeFactor;

	StartFadeEvent(false);  // reverses; no second event, the factor is not restarted
	EXPECT_EQ(CountFadeEvents(), 1);
	EXPECT_FLOAT_EQ(gFadeFactor, reached);

	for (int i = 0; i < 5; i++)
		MoveAllObjects();
	// From about 0.61, five moves down by 0.3 pass zero and stop at 0.
	EXPECT_FLOAT_EQ(gFadeFactor, 0.0f);
	EXPECT_EQ(CountFadeEvents(), 0);
}

TEST_F(FadeEvents, FullBrightness)
{
	gFadeFactor = 0.2f;
	SetFullBrightness();
	EXPECT_FLOAT_EQ(gFadeFactor, 1.0f);
}
