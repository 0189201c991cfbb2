// The selection highlight follows gHoveredPick: the plate stands behind the selected target at its size plus
// the margin, hides when nothing is selected, and items bound to a target lift while it is selected and settle
// when the selection moves on.
#include "Screens/ScreenFramework.h"

#include <gtest/gtest.h>

namespace {

class SelectionHighlight : public testing::Test
{
protected:
	void SetUp() override
	{
		Screen_DeleteAllItems();
		Screen_DeletePickTargets();
	}
	void TearDown() override
	{
		Screen_DeleteAllItems();
		Screen_DeletePickTargets();
	}
};

}  // namespace

TEST_F(SelectionHighlight, PlateAndLiftFollowTheSelection)
{
	Screen_NewPickQuad({-50, 10, 0}, 40, 20, 7);
	Screen_NewPickQuad({60, -30, 0}, 30, 30, 8);
	ScreenItem* first = Screen_AddModel(1, 0, {-50, 10, 0}, 1.0f, 0);
	ScreenItem* second = Screen_AddModel(1, 1, {60, -30, 0}, 1.0f, 0);
	Screen_BindItemToPick(first, 7);
	Screen_BindItemToPick(second, 8);

	gHoveredPick = NO_PICK;
	Screen_UpdateSelection(0.1f);
	EXPECT_TRUE(Screen_GetSelectionPlate() == nullptr || Screen_GetSelectionPlate()->hidden);

	gHoveredPick = 7;
	for (int frame = 0; frame < 30; frame++)
		Screen_UpdateSelection(1.0f / 30);
	const ScreenItem* plate = Screen_GetSelectionPlate();
	ASSERT_NE(plate, nullptr);
	EXPECT_FALSE(plate->hidden);
	EXPECT_FLOAT_EQ(plate->position.x, -50);
	EXPECT_FLOAT_EQ(plate->position.y, 10);
	EXPECT_FLOAT_EQ(plate->position.z, SELECTION_DEFAULT_STYLE.depth);
	EXPECT_FLOAT_EQ(plate->plateWidth, 40 + 2 * SELECTION_DEFAULT_STYLE.margin);
	EXPECT_FLOAT_EQ(plate->plateHeight, 20 + 2 * SELECTION_DEFAULT_STYLE.margin);
	EXPECT_GT(plate->opacity, 0.2f);
	EXPECT_GT(first->lift, 0.9f);
	EXPECT_FLOAT_EQ(second->lift, 0.0f);

	// The selection moves: the plate goes along at the new target's size, the lift changes hands.
	Screen_SetSelectionStyle({5.0f, 10.0f, 50.0f});
	gHoveredPick = 8;
	for (int frame = 0; frame < 30; frame++)
		Screen_UpdateSelection(1.0f / 30);
	EXPECT_FLOAT_EQ(plate->position.x, 60);
	EXPECT_FLOAT_EQ(plate->position.z, 5.0f);
	EXPECT_FLOAT_EQ(plate->plateWidth, 30 + 2 * 10.0f);
	EXPECT_LT(first->lift, 0.1f);
	EXPECT_GT(second->lift, 0.9f);

	// A pick ID that names no target (the pause menu's entries, a deleted slot) shows no plate.
	gHoveredPick = 99;
	Screen_UpdateSelection(0.1f);
	EXPECT_TRUE(plate->hidden);
	Screen_DeletePickTargets();
	gHoveredPick = NO_PICK;
	Screen_UpdateSelection(0.1f);
	EXPECT_TRUE(plate->hidden);
}
