// The settings pages: every item's choices, cycling with wrap-around, side effects and subtitles.
#include "Screens/Settings.h"

#include "Persistence/Prefs.h"
#include "System/StartUp.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

class SettingsTables : public testing::Test
{
protected:
	// Defaults are restored on both sides because the tests write into gPrefs through the items'
	// value pointers.
	void SetUp() override { gPrefs = DefaultPrefs(); gAntialiasingAtStartUp = 0; }
	void TearDown() override { gPrefs = DefaultPrefs(); }

	// Searches the page up to its null-label terminator. On a miss it records a failure and
	// returns the first item, so the test goes on without a bad reference.
	static const SettingsMenuItem& Find(const SettingsMenuItem* page, const char* label)
	{
		for (int i = 0; page[i].label; i++)
			if (std::strcmp(page[i].label, label) == 0)
				return page[i];
		ADD_FAILURE() << "no item " << label;
		return page[0];
	}
};

}  // namespace

TEST_F(SettingsTables, PagesHoldTheirItemsInOrderWithTheirPreferenceBytes)
{
	// value is compared by address: each item must point at the very gPrefs byte it edits.
	struct Row { const SettingsMenuItem* page; int index; const char* label; int kind; const uint8_t* value; int numChoices; };
	const Row rows[] = {
		{kSettingsPage, 0, "Kiddie mode", kSettingsItem_Cycler, &gPrefs.kiddieMode, 2},
		{kSettingsPage, 1, "Mouse sensitivity", kSettingsItem_LevelBar, &gPrefs.mouseSensitivity, 5},
		{kSettingsPage, 2, "Dragonfly steering", kSettingsItem_Cycler, &gPrefs.dragonflySteering, 4},
		{kSettingsPage, 3, "Video settings", kSettingsItem_Link, nullptr, 0},
		{kVideoSettingsPage, 0, "Fullscreen", kSettingsItem_Cycler, &gPrefs.fullscreen, 2},
		{kVideoSettingsPage, 1, "Bottom bar", kSettingsItem_Cycler, &gPrefs.bottomBar, 2},
		{kVideoSettingsPage, 2, "Level of detail", kSettingsItem_Cycler, &gPrefs.lowDetail, 2},
		{kVideoSettingsPage, 3, "Aspect ratio", kSettingsItem_Cycler, &gPrefs.force4x3, 2},
		{kVideoSettingsPage, 4, "Antialiasing", kSettingsItem_Cycler, &gPrefs.antialiasing, 4},
	};
	for (const Row& row : rows)
	{
		const SettingsMenuItem& item = row.page[row.index];
		ASSERT_NE(item.label, nullptr);
		EXPECT_STREQ(item.label, row.label);
		EXPECT_EQ(item.kind, row.kind) << row.label;
		EXPECT_EQ(item.value, row.value) << row.label;
		EXPECT_EQ(item.numChoices, row.numChoices) << row.label;
	}
	// Counts stop at the null-label terminator: four items on the main page, five on the video
	// page.
	EXPECT_EQ(CountSettingsItems(kSettingsPage), 4);
	EXPECT_EQ(CountSettingsItems(kVideoSettingsPage), 5);
	EXPECT_EQ(kSettingsPage[3].id, kSettingsLinkVideo);
	EXPECT_EQ(Find(kVideoSettingsPage, "Fullscreen").onChange, &ApplyFullscreenPreference);
}

TEST_F(SettingsTables, ChoiceTextsFollowTheValue)
{
	struct Case { const SettingsMenuItem* page; const char* label; uint8_t value; const char* text; };
	const Case cases[] = {
		{kSettingsPage, "Kiddie mode", 1, "Yes"},
		{kSettingsPage, "Mouse sensitivity", 0, "1"},
		{kSettingsPage, "Mouse sensitivity", 4, "5"},
		{kSettingsPage, "Dragonfly steering", 3, "Invert X & Y"},
		{kVideoSettingsPage, "Bottom bar", 0, "Hidden"},
		{kVideoSettingsPage, "Level of detail", 1, "Low"},
		{kVideoSettingsPage, "Aspect ratio", 0, "Fit to screen"},
		{kVideoSettingsPage, "Antialiasing", 3, "MSAA 8x"},
		{kVideoSettingsPage, "Antialiasing", 4, "?"},   // 16x from the command line has no choice here
	};
	for (const Case& c : cases)
	{
		const SettingsMenuItem& item = Find(c.page, c.label);
		*item.value = c.value;
		EXPECT_STREQ(GetSettingsChoiceText(item), c.text) << c.label << " " << int(c.value);
	}
}

TEST_F(SettingsTables, CyclingWrapsAtTheLastChoice)
{
	const SettingsMenuItem& sensitivity = Find(kSettingsPage, "Mouse sensitivity");
	gPrefs.mouseSensitivity = 4;
	// 4 is the last of five choices, so cycling wraps to 0, which displays as "1".
	CycleSettingsItem(sensitivity);
	EXPECT_EQ(gPrefs.mouseSensitivity, 0);
	EXPECT_STREQ(GetSettingsChoiceText(sensitivity), "1");

	const SettingsMenuItem& steering = Find(kSettingsPage, "Dragonfly steering");
	// Four choices cycle 1, 2, 3 and then back to 0.
	for (int i = 1; i <= 4; i++)
	{
		CycleSettingsItem(steering);
		EXPECT_EQ(gPrefs.dragonflySteering, i % 4);
	}

	// An out-of-range stored value (16x antialiasing) cycles back into the table.
	gPrefs.antialiasing = 4;
	CycleSettingsItem(Find(kVideoSettingsPage, "Antialiasing"));
	// A stored 4 is past the four choices; cycling gives 1, which is (4 + 1) mod 4.
	EXPECT_EQ(gPrefs.antialiasing, 1);
}

TEST_F(SettingsTables, SubtitlesAppearOnlyWhileTheirConditionHolds)
{
	const SettingsMenuItem& kiddie = Find(kSettingsPage, "Kiddie mode");
	// The default kiddie value shows no subtitle; one cycle turns it on and the subtitle appears.
	EXPECT_EQ(kiddie.subtitle(), nullptr);
	CycleSettingsItem(kiddie);
	EXPECT_STREQ(kiddie.subtitle(), "Player takes less damage");

	const SettingsMenuItem& detail = Find(kVideoSettingsPage, "Level of detail");
	EXPECT_EQ(detail.subtitle(), nullptr);
	gPrefs.lowDetail = 1;
	EXPECT_EQ(std::string(detail.subtitle()), "The \x93" "ATI Rage II\x94 look");

	const SettingsMenuItem& aa = Find(kVideoSettingsPage, "Antialiasing");
	// The subtitle compares the current choice with the start-up value. With both at 2 there is
	// none; each of the three other values shows it, and the fourth cycle comes back to 2 and
	// clears it.
	gAntialiasingAtStartUp = 2;
	gPrefs.antialiasing = 2;
	EXPECT_EQ(aa.subtitle(), nullptr);
	for (int step = 0; step < 3; step++)
	{
		CycleSettingsItem(aa);
		EXPECT_STREQ(aa.subtitle(), "Will apply when you restart the game");
	}
	CycleSettingsItem(aa);   // back to the start-up value
	EXPECT_EQ(gPrefs.antialiasing, 2);
	EXPECT_EQ(aa.subtitle(), nullptr);
}
