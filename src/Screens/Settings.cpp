// The settings screens: page tables, value cycling and the screen loop.
#include "Screens/Settings.h"

#include "Input/Input.h"
#include "Persistence/Prefs.h"
#include "Screens/ScreenFramework.h"
#include "System/Alerts.h"
#include "System/StartUp.h"

#include <cstdio>

namespace {

// Each subtitle function returns null when it has no remark. MakeSettingsRow then neither raises
// the row nor adds a subtitle text.
const char* KiddieSubtitle() { return gPrefs.kiddieMode ? "Player takes less damage" : nullptr; }
// The quotation marks are the font's curly quotes (0x93, 0x94).
const char* DetailSubtitle() { return gPrefs.lowDetail ? "The \x93" "ATI Rage II\x94 look" : nullptr; }
const char* AntialiasingSubtitle()
{
	// The remark shows only while the chosen level differs from the level the game started with.
	// Cycling back to the start-up value hides it again, because RedrawSettingsRow asks for the
	// subtitle afresh.
	return gPrefs.antialiasing != gAntialiasingAtStartUp ? "Will apply when you restart the game" : nullptr;
}

constexpr float kTitleY = 100.0f;
constexpr float kTitleScale = 0.5f;
// Row i rests at kRowTop - kRowSpacing*i, so row 2 sits at 60 - 56 = 4. A row with a subtitle
// rises by kSubtitleRise to 8.2, and its subtitle sits kSubtitleDrop below that, at -1.8.
constexpr float kRowTop = 60.0f;
constexpr float kRowSpacing = 28.0f;
constexpr float kRowScale = 0.3f;
constexpr float kSubtitleRise = 4.2f;
constexpr float kSubtitleDrop = 10.0f;
constexpr float kLabelX = -120.0f;
constexpr float kValueX = 60.0f;
constexpr float kPickWidth = 120.0f;
constexpr float kPickHeight = 21.0f;
constexpr float kPipSpacing = 12.0f;
constexpr float kPipScale = 0.05f;
constexpr float kPipDimOpacity = 0.25f;
// Row i's items use the sort key kRowSortKeyBase | i, so row 3 gets 0x2003. The page's own texts
// use kPageSortKey, which differs from every row key, so deleting one row's items leaves the title
// and the other rows alone.
constexpr int32_t kRowSortKeyBase = 0x2000;
constexpr int32_t kPageSortKey = 0x1FFF;
// Link and DONE clicks play at this note instead of NOTE_DEFAULT (60).
constexpr int kLinkNote = 48;
constexpr float kLabelColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr float kValueColor[4] = {1.0f, 0.8f, 0.3f, 1.0f};
constexpr float kSubtitleColor[4] = {0.6f, 0.8f, 1.0f, 1.0f};
constexpr float kNoteColor[4] = {0.6f, 0.6f, 0.6f, 1.0f};

// Builds row i of a page: its texts, pips and pick quad, all under the row's sort key.
void MakeSettingsRow(const SettingsMenuItem* page, int i, bool makePick = true)
{
	const SettingsMenuItem& item = page[i];
	const int32_t sortKey = kRowSortKeyBase | i;
	// The subtitle is fetched once per build, so the row's height and the subtitle text shown
	// always agree.
	const char* subtitle = item.subtitle ? item.subtitle() : nullptr;
	const float y = kRowTop - kRowSpacing * float(i) + (subtitle ? kSubtitleRise : 0.0f);

	// A link is a single centred text with its pick quad at x = 0. Other kinds put the label on
	// the left and the value and its pick quad on the right.
	if (item.kind == kSettingsItem_Link)
	{
		Screen_AddText(item.label, {0, y, 0}, kRowScale, kLabelColor, sortKey);
		// A redraw passes makePick false and moves the existing quad instead. Making a new quad
		// would append it to the end of the keyboard order and repeat the pick ID.
		if (makePick)
			Screen_NewPickQuad({0, y, 0}, kPickWidth, kPickHeight, SETTINGS_PICK_LINK | i, sortKey);
		else
			Screen_MovePickTarget(SETTINGS_PICK_LINK | i, {0, y, 0});
	}
	else
	{
		Screen_AddText(item.label, {kLabelX, y, 0}, kRowScale, kLabelColor, sortKey);
		if (item.kind == kSettingsItem_LevelBar)
		{
			// The pips are centred on kValueX. With 5 choices, left = 60 - 12*4*0.5 = 36, so the
			// pips sit at 36, 48, 60, 72 and 84.
			const float left = kValueX - kPipSpacing * float(item.numChoices - 1) * 0.5f;
			for (int c = 0; c < item.numChoices; c++)
			{
				ScreenItem* pip = Screen_AddModel(1, 16, {left + kPipSpacing * float(c), y, 0}, kPipScale, sortKey);
				// Pips up to and including the current value are fully opaque, and later ones are
				// dimmed. A value of 2 lights pips 0 to 2.
				pip->opacity = c > *item.value ? kPipDimOpacity : 1.0f;
			}
		}
		else
			Screen_AddText(GetSettingsChoiceText(item), {kValueX, y, 0}, kRowScale, kValueColor, sortKey);
		if (makePick)
			Screen_NewPickQuad({kValueX, y, 0}, kPickWidth, kPickHeight, SETTINGS_PICK_VALUE | i, sortKey);
		else
			Screen_MovePickTarget(SETTINGS_PICK_VALUE | i, {kValueX, y, 0});
	}

	if (subtitle)
		Screen_AddText(subtitle, {0, y - kSubtitleDrop, 0}, kRowScale * 0.5f, kSubtitleColor, sortKey);
}

void MakeSettingsPage(const SettingsMenuItem* page, const char* title, bool video)
{
	MakeScreenBackground(0);
	Screen_AddText(title, {0, kTitleY, 0}, kTitleScale, kWhite, kPageSortKey);
	const int n = CountSettingsItems(page);
	for (int i = 0; i < n; i++)
		MakeSettingsRow(page, i);
	// The DONE button is made after every row, so its pick quad comes last in the keyboard order.
	MakeSpiderButton({-100, -100, 0}, "DONE", SETTINGS_PICK_DONE);
	if (video)
		Screen_AddText("The new antialiasing level will take effect when you restart the game.", {0, -125, 0},
			kRowScale * 0.5f, kNoteColor, kPageSortKey);
}

// Rebuilds row i's objects; its pick quad keeps its place in the keyboard order.
void RedrawSettingsRow(const SettingsMenuItem* page, int i)
{
	// Only row i's scene items are deleted. Its pick quad survives and is moved by the rebuild,
	// because a subtitle appearing or vanishing shifts the row by kSubtitleRise.
	Screen_DeleteItemsWithSortKey(kRowSortKeyBase | i);
	MakeSettingsRow(page, i, false);
}

}  // namespace

//---------------------------------------------------------------------------------------------
// Page tables
//---------------------------------------------------------------------------------------------
const SettingsMenuItem kSettingsPage[] = {
	{0, kSettingsItem_Cycler, &gPrefs.kiddieMode, "Kiddie mode", KiddieSubtitle, nullptr, 2, {"No", "Yes"}},
	{0, kSettingsItem_LevelBar, &gPrefs.mouseSensitivity, "Mouse sensitivity", nullptr, nullptr, 5,
		{"1", "2", "3", "4", "5"}},
	{0, kSettingsItem_Cycler, &gPrefs.dragonflySteering, "Dragonfly steering", nullptr, nullptr, 4,
		{"Normal", "Invert Y axis", "Invert X axis", "Invert X & Y"}},
	{kSettingsLinkVideo, kSettingsItem_Link, nullptr, "Video settings", nullptr, nullptr, 0, {}},
	{0, 0, nullptr, nullptr, nullptr, nullptr, 0, {}},
};

const SettingsMenuItem kVideoSettingsPage[] = {
	{0, kSettingsItem_Cycler, &gPrefs.fullscreen, "Fullscreen", nullptr, ApplyFullscreenPreference, 2, {"No", "Yes"}},
	{0, kSettingsItem_Cycler, &gPrefs.bottomBar, "Bottom bar", nullptr, nullptr, 2, {"Hidden", "Visible"}},
	{0, kSettingsItem_Cycler, &gPrefs.lowDetail, "Level of detail", DetailSubtitle, nullptr, 2, {"High", "Low"}},
	{0, kSettingsItem_Cycler, &gPrefs.force4x3, "Aspect ratio", nullptr, nullptr, 2, {"Fit to screen", "4:3"}},
	{0, kSettingsItem_Cycler, &gPrefs.antialiasing, "Antialiasing", AntialiasingSubtitle, nullptr, 4,
		{"None", "MSAA 2x", "MSAA 4x", "MSAA 8x"}},
	{0, 0, nullptr, nullptr, nullptr, nullptr, 0, {}},
};

int CountSettingsItems(const SettingsMenuItem* page)
{
	int n = 0;
	// Counts up to the item whose label is null. The assert keeps the row indices small enough to
	// fit the low bits of sort keys and pick IDs.
	while (page[n].label)
		n++;
	GAME_ASSERT(n <= SETTINGS_MAX_ITEMS);
	return n;
}

void CycleSettingsItem(const SettingsMenuItem& item)
{
	// Links have no value, so they do nothing here, and the check on numChoices also prevents a
	// modulo by zero.
	if (!item.value || item.numChoices <= 0)
		return;
	*item.value = uint8_t((*item.value + 1) % item.numChoices);
	// onChange runs after the new byte is stored, so a callback such as ApplyFullscreenPreference
	// reads the new value. For example, a 5-choice level bar at 4 wraps to 0.
	if (item.onChange)
		item.onChange();
}

const char* GetSettingsChoiceText(const SettingsMenuItem& item)
{
	// The check against SETTINGS_MAX_CHOICES also keeps the index inside the choices array when
	// numChoices exceeds its size.
	if (!item.value || *item.value >= item.numChoices || *item.value >= SETTINGS_MAX_CHOICES)
		return "?";
	return item.choices[*item.value];
}

//---------------------------------------------------------------------------------------------
// RunSettingsScreen
//---------------------------------------------------------------------------------------------
void RunSettingsScreen()
{
	const SettingsMenuItem* page = kSettingsPage;
	MakeSettingsPage(page, "Settings", false);

	Screen_TraceReady("settings");
	for (;;)
	{
		Screen_BeginFrame();
		// The hover is read before UpdateSpiderButtons, so the buttons react to this frame's
		// gHoveredPick.
		GetHoveredPick();
		UpdateSpiderButtons();
		Screen_EndFrame();

		// Either back key leaves the whole screen, even from the video page. There is no return to
		// the first page.
		if (GetNewKeyState(kKey_MenuBack) || GetNewKeyState(kKey_MenuPadBack))
			break;
		if (!Screen_ChosePick())
			continue;

		// A pick ID keeps its category in the high bits and the row in the low 16 bits.
		// SETTINGS_PICK_VALUE|2 = 0x10000002 decodes to row 2, a value pick. DONE is tested before
		// any decoding.
		const int32_t pick = gHoveredPick;
		if (pick == SETTINGS_PICK_DONE)
		{
			Screen_PlayEffectParms(EFFECT_CLICK, kLinkNote, 1.0f);
			break;
		}
		const int i = pick & 0xFFFF;
		// This rejects row indices beyond the current page. For example, NO_PICK (-1) yields i =
		// 0xFFFF.
		if (i >= CountSettingsItems(page))
			continue;
		if ((pick & ~0xFFFF) == SETTINGS_PICK_VALUE)
		{
			CycleSettingsItem(page[i]);
			// The row is redrawn so the new value and any changed subtitle show.
			RedrawSettingsRow(page, i);
			Screen_PlayEffect(EFFECT_CLICK);
		}
		else if ((pick & ~0xFFFF) == SETTINGS_PICK_LINK)
		{
			Screen_PlayEffectParms(EFFECT_CLICK, kLinkNote, 1.0f);
			if (page[i].id == kSettingsLinkVideo)
			{
				// The first page is cleared before the video page is built. From here on, page
				// points at the video table, so later picks index that table.
				ScreenCleanup();
				page = kVideoSettingsPage;
				MakeSettingsPage(page, "Video settings", true);
				Screen_TraceReady("video-settings");
			}
		}
	}

	// Every exit path, whether back keys or DONE, clears the screen and then saves the prefs.
	ScreenCleanup();
	SavePrefs();
}
