// The rules of the screens that do not need a window: picking and keyboard focus, name entry, the
// bonus tally, the pause menu, the slot screen's pick IDs, the main menu's idle timer and walker.
#include "Screens/Bonus.h"
#include "Screens/FileSelect.h"
#include "Screens/HighScoreScreen.h"
#include "Screens/LevelIntro.h"
#include "Screens/LevelSelect.h"
#include "Screens/PauseMenu.h"
#include "Screens/MainMenu.h"
#include "Screens/ModelViewer.h"
#include "Screens/ScreenFramework.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

class ScreenPicking : public testing::Test
{
protected:
	void SetUp() override
	{
		Screen_DeletePickTargets();
		// The camera stands 250 in front of the origin and looks at it, with the 1-radian vertical
		// field that the pixel maths in the first test assumes.
		gScreenCamera = {{0, 0, 250}, {0, 0, 0}, 1.0f, 40, 2000, {0, 0, 0, 1}};
	}
	void TearDown() override { Screen_DeletePickTargets(); }
};

}  // namespace

TEST_F(ScreenPicking, TheCentreOfTheWindowPicksTheQuadOnTheAxisAndEdgesMiss)
{
	Screen_NewPickQuad({0, 0, 0}, 40, 40, 7);
	Screen_NewPickQuad({100, 0, 0}, 40, 40, 8);
	// 319.5, 239.5 is the middle of a 640 × 480 window, which looks straight down the axis onto
	// quad 7. The corner at 0, 0 misses both quads.
	EXPECT_EQ(Screen_PickAt(319.5f, 239.5f, 640, 480), 7);
	EXPECT_EQ(Screen_PickAt(0, 0, 640, 480), NO_PICK);
	// x 100 at distance 250 with a vertical field of 1 radian lies at 320 + 320 * 100 / (250 tan 0.5 * 4/3).
	const float x = 320.0f + 320.0f * 100.0f / (250.0f * std::tan(0.5f) * 4.0f / 3.0f);
	EXPECT_EQ(Screen_PickAt(x, 240, 640, 480), 8);
	// The same point in a zero-sized window picks nothing.
	EXPECT_EQ(Screen_PickAt(x, 240, 0, 0), NO_PICK);
}

TEST_F(ScreenPicking, LaterTargetsLieOnTop)
{
	Screen_NewPickQuad({0, 0, 0}, 100, 100, 1);
	Screen_NewPickQuad({0, 0, 0}, 20, 20, 2);
	// Both quads cover the centre; the one added later wins even though it is smaller.
	EXPECT_EQ(Screen_PickAt(320, 240, 640, 480), 2);
}

TEST_F(ScreenPicking, KeyboardFocusWrapsBothWaysAndSurvivesDeletingOthers)
{
	// With no targets, focus cannot move and the call reports false.
	EXPECT_FALSE(Screen_MoveFocus(+1));
	for (int id = 0; id < 3; id++)
		Screen_NewPickQuad({float(id) * 50, 0, 0}, 10, 10, id, id == 1 ? 5 : 0);
	// From no focus, -1 lands on the last target and +1 then wraps to the first; -1 wraps back to
	// the last.
	EXPECT_TRUE(Screen_MoveFocus(-1));
	EXPECT_EQ(gMenuFocus, 2);
	Screen_MoveFocus(+1);
	EXPECT_EQ(gMenuFocus, 0);
	Screen_MoveFocus(-1);
	EXPECT_EQ(gMenuFocus, 2);

	Screen_DeletePickTargetsWithSortKey(5);
	ASSERT_EQ(Screen_NumPickTargets(), 2);
	// After target 1 is removed, the focus index still names pick ID 2, now at index 1 of two
	// targets.
	EXPECT_EQ(Screen_GetPickTarget(gMenuFocus).pickID, 2);

	Screen_MovePickTarget(0, {7, 8, 9});
	EXPECT_EQ(Screen_GetPickTarget(0).position.y, 8);
}

TEST(ScreenItems, TextsCanBeFoundEditedAndDeletedBySortKey)
{
	Screen_DeleteAllItems();
	ScreenItem* a = Screen_AddText("DONE", {0, 0, 0}, 1, kWhite, 3);
	Screen_AddModel(1, 16, {0, 0, 0}, 1, 3);
	Screen_AddText("keep", {0, 0, 0}, 1, kWhite, 4);
	EXPECT_EQ(Screen_FindText("DONE"), a);
	// A 200-character text is cut to SCREEN_TEXT_LENGTH - 1 characters, leaving room for the
	// terminator.
	Screen_SetText(a, std::string(200, 'x').c_str());
	EXPECT_EQ(std::strlen(a->text), size_t(SCREEN_TEXT_LENGTH - 1));
	// Deletes the text and the model that share key 3, leaving only "keep".
	Screen_DeleteItemsWithSortKey(3);
	EXPECT_EQ(Screen_CountItems(), 1);
	EXPECT_NE(Screen_FindText("keep"), nullptr);
	Screen_DeleteAllItems();
	EXPECT_EQ(Screen_CountItems(), 0);
}

TEST(Tweens, EaseAndClampAtBothEnds)
{
	// Arguments run easing, time, duration, start, end. Times before 0 and after the duration
	// clamp to the ends; at 1 of 2 the sine ease gives 10 + 10 sin(π/4), about 17.07.
	EXPECT_FLOAT_EQ(TweenFloat(EaseSine, -1, 2, 10, 20), 10);
	EXPECT_FLOAT_EQ(TweenFloat(EaseSine, 3, 2, 10, 20), 20);
	EXPECT_NEAR(TweenFloat(EaseSine, 1, 2, 10, 20), 10 + 10 * std::sin(float(M_PI) / 4), 1e-5);
	// Linear at 1 of 4 is a quarter of the way: (1, 2, -1).
	const Point3D p = TweenPoint(EaseLinear, 1, 4, {0, 0, 0}, {4, 8, -4});
	EXPECT_FLOAT_EQ(p.x, 1);
	EXPECT_FLOAT_EQ(p.y, 2);
	EXPECT_FLOAT_EQ(p.z, -1);
}

TEST(NameEntry, EditingKeysFollowTheTable)
{
	NameEntry e;
	ResetNameEntry(&e);
	EXPECT_EQ(std::string(e.name, 11), std::string(11, ' '));

	EXPECT_TRUE(HandleNameEntryKey(&e, 'B'));
	EXPECT_TRUE(HandleNameEntryKey(&e, 'O'));
	EXPECT_TRUE(HandleNameEntryKey(&e, 'B'));
	EXPECT_EQ(e.cursor, 3);
	// After typing BOB the cursor is at 3. LEFT moves it to 2, and BACKSPACE removes index 1,
	// shifts the rest left and moves the cursor back to 1.
	HandleNameEntryKey(&e, NAMEKEY_LEFT);
	HandleNameEntryKey(&e, NAMEKEY_BACKSPACE);   // removes the O
	EXPECT_EQ(std::string(e.name, 3), "BB ");
	EXPECT_EQ(e.name[1], 'B');
	EXPECT_EQ(e.cursor, 1);

	HandleNameEntryKey(&e, NAMEKEY_DELETE);      // removes the B at the cursor
	EXPECT_EQ(std::string(e.name, 11), "B          ");

	// The letter cycle runs A…Z then space and wraps: DOWN goes forward and UP backward. Cycling
	// hides the cursor until it moves again.
	HandleNameEntryKey(&e, NAMEKEY_UP);          // space -> Z
	EXPECT_EQ(e.name[1], 'Z');
	EXPECT_TRUE(e.cursorHidden);
	HandleNameEntryKey(&e, NAMEKEY_DOWN);        // Z -> space
	EXPECT_EQ(e.name[1], ' ');
	HandleNameEntryKey(&e, NAMEKEY_DOWN);
	EXPECT_EQ(e.name[1], 'A');
	e.name[1] = '7';
	HandleNameEntryKey(&e, NAMEKEY_DOWN);        // not in the list: a space, never a zero byte
	EXPECT_EQ(e.name[1], ' ');
	HandleNameEntryKey(&e, NAMEKEY_RIGHT);
	EXPECT_FALSE(e.cursorHidden);

	// Typing stops the cursor at 10, the last of the 11 cells; holding LEFT stops it at 0.
	for (int i = 0; i < 20; i++)
		HandleNameEntryKey(&e, 'X');
	EXPECT_EQ(e.cursor, 10);
	for (int i = 0; i < 20; i++)
		HandleNameEntryKey(&e, NAMEKEY_LEFT);
	EXPECT_EQ(e.cursor, 0);
	HandleNameEntryKey(&e, NAMEKEY_BACKSPACE);   // nothing before the cursor
	EXPECT_EQ(e.name[0], 'B');
	EXPECT_FALSE(HandleNameEntryKey(&e, 1));     // control characters are ignored
	HandleNameEntryKey(&e, NAMEKEY_DONE);
	EXPECT_TRUE(e.done);
}

TEST(NameEntry, HeldKeysRepeatEveryFifteenHundredths)
{
	// A zeroed repeat state means no key is held.
	NameEntryRepeat r = {0, 0};
	int acted = 0;
	const float dt = 0.01f;
	for (int frame = 0; frame < 100; frame++)   // one second held
		acted += UpdateNameEntryRepeat(&r, NAMEKEY_UP, dt) ? 1 : 0;
	EXPECT_EQ(acted, 7);   // at 0, 0.15, ... 0.90
	// A frame with no key reports 0 and ends the hold. The next press acts at once, and so does a
	// change of key.
	EXPECT_EQ(UpdateNameEntryRepeat(&r, 0, dt), 0);
	EXPECT_EQ(UpdateNameEntryRepeat(&r, NAMEKEY_UP, dt), NAMEKEY_UP);   // released and pressed again
	EXPECT_EQ(UpdateNameEntryRepeat(&r, NAMEKEY_DOWN, dt), NAMEKEY_DOWN);
}

TEST(BonusTally, RowsOfFourteenFifteenApart)
{
	const int count = 30;
	int perRow[3] = {0, 0, 0};
	for (int i = 0; i < count; i++)
	{
		const BonusIconPlace p = BonusRowIconPlace(i, count, 20);
		// Rows start at y 20 and step down 15, so the row number is (20 - y) / 15 rounded. 30
		// icons fill two rows of 14 and a third of 2.
		const int row = int((20.0f - p.y) / 15.0f + 0.5f);
		ASSERT_LT(row, 3);
		perRow[row]++;
	}
	EXPECT_EQ(perRow[0], 14);
	EXPECT_EQ(perRow[1], 14);
	EXPECT_EQ(perRow[2], 2);
	// Icons are 20 apart: a row of three centred on 0 starts at -20, and a full row of 14 starts
	// at -13 * 20 / 2 = -130.
	EXPECT_FLOAT_EQ(BonusRowIconPlace(0, 3, 20).x, -20);      // a short row is centred
	EXPECT_FLOAT_EQ(BonusRowIconPlace(14, 30, 20).x, -130);   // later rows start at the full row's left
}

TEST(BonusTally, PointsAndTransfer)
{
	EXPECT_EQ(BonusPointsForCounters(0, 0, 7), 3000);
	EXPECT_EQ(BonusPointsForCounters(0, 3, 0), 0);
	EXPECT_EQ(BonusPointsForCounters(2, 8, 4), 400 + 20000 + 3000);

	int32_t bonus = 1234, score = 100;
	// Each step moves at most 500 from bonus to score: 1234 goes as 500, 500, 234, leaving score
	// 1334. An empty bonus moves 0.
	EXPECT_EQ(MoveBonusStep(&bonus, &score), 500);
	EXPECT_EQ(MoveBonusStep(&bonus, &score), 500);
	EXPECT_EQ(MoveBonusStep(&bonus, &score), 234);
	EXPECT_EQ(bonus, 0);
	EXPECT_EQ(score, 1334);
	EXPECT_EQ(MoveBonusStep(&bonus, &score), 0);
}

TEST(PauseMenu, EntriesByHeightAndByKeys)
{
	struct Case { float x, y; int entry; };
	// Entries lie at y 0, -0.1 and -0.2 near x 0. A y of 0.1 or -0.3, or an x of 0.5, hits
	// nothing.
	const Case cases[] = {
		{0, 0.1f, PAUSE_NONE}, {0, 0.0f, PAUSE_RESUME}, {0, -0.1f, PAUSE_END_GAME},
		{0, -0.2f, PAUSE_QUIT}, {0, -0.3f, PAUSE_NONE}, {0.5f, 0.0f, PAUSE_NONE},
	};
	for (const Case& c : cases)
		EXPECT_EQ(PauseEntryAt(c.x, c.y), c.entry) << c.x << "," << c.y;
	// From no entry either direction selects the first. Moving clamps at both ends instead of
	// wrapping.
	EXPECT_EQ(MovePauseEntry(PAUSE_NONE, +1), PAUSE_RESUME);
	EXPECT_EQ(MovePauseEntry(PAUSE_NONE, -1), PAUSE_RESUME);
	EXPECT_EQ(MovePauseEntry(PAUSE_RESUME, -1), PAUSE_RESUME);
	EXPECT_EQ(MovePauseEntry(PAUSE_QUIT, +1), PAUSE_QUIT);
	EXPECT_EQ(MovePauseEntry(PAUSE_RESUME, +1), PAUSE_END_GAME);
}

TEST(FileSelectScreen, PickIDsAndSlotTexts)
{
	int slot = -1;
	// A pick ID is a kind flag ORed with the slot number; classifying splits the two and writes
	// the slot through the pointer.
	EXPECT_EQ(ClassifyFileSelectPick(FILESELECT_PICK_SLOT | 2, &slot), FileSelectAction::Choose);
	EXPECT_EQ(slot, 2);
	EXPECT_EQ(ClassifyFileSelectPick(FILESELECT_PICK_DELETE | 1, &slot), FileSelectAction::Delete);
	EXPECT_EQ(slot, 1);
	EXPECT_EQ(ClassifyFileSelectPick(FILESELECT_PICK_DONTSAVE, &slot), FileSelectAction::Cancel);
	EXPECT_EQ(ClassifyFileSelectPick(FILESELECT_PICK_BACK, &slot), FileSelectAction::Cancel);
	// An ID matching no known flag, or a negative one, is Unsupported.
	EXPECT_EQ(ClassifyFileSelectPick(0x123, &slot), FileSelectAction::Unsupported);
	EXPECT_EQ(ClassifyFileSelectPick(-1, &slot), FileSelectAction::Unsupported);

	char level[64], time[64];
	// Slot levels count from 0 but display from 1, so 3 shows as "Level 4: Forest"; a level with
	// no known name shows "?". A zero save time is formatted as the epoch, not left blank.
	FormatSaveSlotTexts(3, 0, level, sizeof(level), time, sizeof(time));
	EXPECT_STREQ(level, "Level 4: Forest");
	EXPECT_NE(std::string(time).find("1970"), std::string::npos);
	FormatSaveSlotTexts(200, 0, level, sizeof(level), time, sizeof(time));
	EXPECT_STREQ(level, "Level 201: ?");
}

TEST(MainMenuRules, IdleTimerRunsOutAfterTwentySecondsWithoutMovement)
{
	IdleTimer idle = {0};
	// 1900 frames of 0.01 s are 19 s with no movement, still short of the limit.
	for (int frame = 0; frame < 1900; frame++)
		ASSERT_FALSE(UpdateIdleTimer(&idle, false, 0.01f));
	EXPECT_FALSE(UpdateIdleTimer(&idle, true, 0.01f));   // a movement restarts it
	bool out = false;
	// After the restart the timer must run out within 2001 frames, about 20 s.
	for (int frame = 0; frame < 2001 && !out; frame++)
		out = UpdateIdleTimer(&idle, false, 0.01f);
	EXPECT_TRUE(out);
}

TEST(MainMenuRules, TheWalkerReachesEveryIcon)
{
	const float targets[][2] = {{-90, -67}, {10, 50}, {-90, 30}, {30, -110}, {100, -40}, {80, 30}};
	for (const auto& t : targets)
	{
		// Every run starts from (0, -40) facing π/2 and must reach its icon within 600 frames, 10
		// s at 60 fps.
		MenuWalker w = {0, -40, float(M_PI) / 2};
		bool arrived = false;
		for (int frame = 0; frame < 600 && !arrived; frame++)
			arrived = StepMenuWalker(&w, t[0], t[1], 1.0f / 60);
		EXPECT_TRUE(arrived) << t[0] << "," << t[1];
	}
}

TEST(TransitionRules, IntroSongsAndViewerStepping)
{
	const int songs[6] = {1, 7, 6, 9, 5, 8};
	for (int kind = 0; kind < 6; kind++)
		EXPECT_EQ(LevelIntroSong(kind), songs[kind]);
	// The arguments are the current model, the model count and the direction. Stepping back from 0
	// of 16 wraps to 15, forward from 15 wraps to 0, and with no models the result is 0.
	EXPECT_EQ(ModelViewerStep(0, 16, true), 15);
	EXPECT_EQ(ModelViewerStep(15, 16, false), 0);
	EXPECT_EQ(ModelViewerStep(3, 0, false), 0);
}
