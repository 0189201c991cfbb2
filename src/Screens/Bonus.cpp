// The bonus screen: rescued lady bugs and collectible sets turned into points, the points moved into
// the score, then the offer to save.
#include "Screens/Bonus.h"

#include "Input/Input.h"
#include "Persistence/SavedGames.h"
#include "Screens/FileSelect.h"
#include "Screens/Infobar.h"
#include "Screens/ScreenFramework.h"
#include "System/GameFlow.h"
#include "Player/Player.h"
#include "System/Trace.h"
#include "Objects/ObjectNodes.h"
#include "QD3D/MeshEffects.h"
#include "QD3D/ModelGroups.h"
#include "QD3D/Renderer.h"
#include "QD3D/View.h"
#include "System/DebugOverlay.h"

#include <cmath>
#include <cstdio>

namespace {

// Every tally-row icon and every rescued bug uses this key, so one Screen_DeleteItemsWithSortKey
// call clears a finished row. The header model and the texts use key 0 and stay.
constexpr int32_t kTallySortKey = 50;
constexpr float kTextScale = 0.35f;
constexpr float kBonusColor[4] = {1.0f, 0.8f, 0.3f, 1.0f};
constexpr float kSaveColor[4] = {0.0f, 0.502f, 1.0f, 1.0f};
constexpr float kDontSaveColor[4] = {0.898f, 0.298f, 0.098f, 1.0f};

// Holds points tallied but not yet moved into the score. AddBonus raises it and MoveBonusStep
// lowers it.
int32_t gBonusTotal = 0;
ScreenItem* gBonusText = nullptr;
// Stays null until the score model appears, so during the tally ShowBonusTexts updates only the
// bonus line.
ScreenItem* gScoreText = nullptr;

void ShowBonusTexts()
{
	char text[48];
	std::snprintf(text, sizeof(text), "Bonus %d", int(gBonusTotal));
	Screen_SetText(gBonusText, text);
	if (gScoreText)
	{
		std::snprintf(text, sizeof(text), "Score %d", int(gPlayerInfo.score));
		Screen_SetText(gScoreText, text);
	}
}

// Runs frames for a while (the tally's pauses and steps).
void BonusWait(float seconds)
{
	while (seconds > 0)
	{
		// Subtracts the value Screen_BeginFrame returns, treated as elapsed seconds. At least one
		// frame is drawn, and the wait can overshoot by part of a frame.
		seconds -= Screen_BeginFrame();
		Screen_EndFrame();
	}
}

void AddBonus(int32_t points, int effect)
{
	gBonusTotal += points;
	ShowBonusTexts();
	Screen_PlayEffect(effect);
}

// Draws at most BONUS_MAX_ROW_ICONS icons but awards points for every counted item, with a 0.2 s
// pause after each. A count of zero or less skips the row, including its one-second pauses.
void TallyBonusRow(int count, int modelType, float spacing, float scale, int32_t points, int effect)
{
	if (count <= 0)
		return;
	BonusWait(1.0f);
	for (int i = 0; i < count; i++)
	{
		if (i < BONUS_MAX_ROW_ICONS)
		{
			const BonusIconPlace at = BonusRowIconPlace(i, count, spacing);
			ScreenItem* icon = Screen_AddModel(1, modelType, {at.x, at.y, 0}, scale, kTallySortKey);
			icon->heading = 3.0f * float(M_PI) / 2.0f;
		}
		AddBonus(points, effect);
		BonusWait(0.2f);
	}
	BonusWait(1.0f);
	Screen_DeleteItemsWithSortKey(kTallySortKey);
}

}  // namespace

// Rows hold BONUS_ICONS_PER_ROW icons. The first row is centred on its own length, and later rows
// share the left edge of a full row. With spacing 20 and count 5, firstRowCount is 4 and x runs
// -40, -20, 0, 20, 40. With count 20 the left edge is -130, so i 15 (row 1, column 1) lands at
// (-110, 5).
BonusIconPlace BonusRowIconPlace(int i, int count, float spacing)
{
	const int row = i / BONUS_ICONS_PER_ROW;
	const int column = i % BONUS_ICONS_PER_ROW;
	const int firstRowCount = count - 1 < BONUS_ICONS_PER_ROW - 1 ? count - 1 : BONUS_ICONS_PER_ROW - 1;
	const float left = row == 0 ? -spacing * float(firstRowCount) / 2.0f : -spacing * float(BONUS_ICONS_PER_ROW - 1) / 2.0f;
	return {left + spacing * float(column), 20.0f - 15.0f * float(row)};
}

int32_t BonusPointsForCounters(int counterA, int counterB, int counterC)
{
	// Only whole groups of four count for C and B, and the remainder is dropped. For A 3, B 9, C 5
	// the result is 600 + 3000 × 1 + 10000 × 2 = 23600.
	return BONUS_POINTS_A * counterA + BONUS_POINTS_C_SET * (counterC / 4) + BONUS_POINTS_B_SET * (counterB / 4);
}

int32_t MoveBonusStep(int32_t* bonus, int32_t* score)
{
	// A bonus of 1200 moves over in three calls: 500, 500, then 200.
	const int32_t amount = *bonus < BONUS_TRANSFER_STEP ? *bonus : BONUS_TRANSFER_STEP;
	*bonus -= amount;
	*score += amount;
	return amount;
}

//---------------------------------------------------------------------------------------------
// AskToSave
//---------------------------------------------------------------------------------------------
bool AskToSave()
{
	Screen_AddModel(1, 13, {-50, -170, 0}, 0.7f, 0);
	Screen_AddModel(1, 14, {50, -170, 0}, 0.7f, 0);
	// Each quad sits over one of the two models: the left one for saving, the right one for not
	// saving.
	Screen_NewPickQuad({-50, -140, 0}, 80, 80, SAVE_QUESTION_PICK_SAVE);
	Screen_NewPickQuad({50, -140, 0}, 80, 80, SAVE_QUESTION_PICK_DONT_SAVE);
	Screen_ShowCursor();
	Screen_TraceReady("save-question");

	float time = 0;
	bool labels = false;
	for (;;)
	{
		time += Screen_BeginFrame();
		GetHoveredPick();
		// The two labels are added once, and only after one second has passed.
		if (!labels && time >= 1.0f)
		{
			char save[32];
			if (gCurrentSaveSlot >= 0)
				std::snprintf(save, sizeof(save), "Save to file %c", 'A' + gCurrentSaveSlot);
			else
				std::snprintf(save, sizeof(save), "Save");
			Screen_AddText(save, {-50, -100, 0}, 0.2f, kSaveColor, 0);
			Screen_AddText("Don\x92t save yet", {50, -100, 0}, 0.2f, kDontSaveColor, 0);
			labels = true;
		}
		Screen_EndFrame();
		// Returns only when a pick is chosen while one of the two quads is hovered. A choice
		// anywhere else keeps the question open.
		if (Screen_ChosePick() && (gHoveredPick == SAVE_QUESTION_PICK_SAVE || gHoveredPick == SAVE_QUESTION_PICK_DONT_SAVE))
			return gHoveredPick == SAVE_QUESTION_PICK_SAVE;
	}
}

//---------------------------------------------------------------------------------------------
// RunBonusScreen
//---------------------------------------------------------------------------------------------
void RunBonusScreen()
{
	MakeScreenBackground(0);
	Screen_LoadSkeletonType(SKELETON_TYPE_LADYBUG);
	Screen_HideCursor();
	Screen_AddModel(1, 0, {0, 90, 0}, 1.0f, 0);
	gBonusTotal = 0;
	gScoreText = nullptr;
	gBonusText = Screen_AddText("Bonus 0", {0, 55, 0}, kTextScale, kBonusColor, 0);
	Screen_TraceReady("bonus");
	// The trace reports the whole bonus up front, using the same formula the tally below adds up
	// step by step.
	const int n = gLevelCounters.ladyBugsRescued;
	Trace_Printf(kTrace_Events, "EVENT bonus ladybugs=%d points=%d", n,
		int(n * BONUS_POINTS_LADYBUG +
			BonusPointsForCounters(gLevelCounters.collectibleA, gPlayerInfo.collectibleB, gLevelCounters.collectibleC)));
	BonusWait(1.0f);

	if (n > 0)
	{
		for (int i = 0; i < n && i < BONUS_MAX_ROW_ICONS; i++)
		{
			// Bugs stand 30 apart, centred on x 0: for n 3 they stand at -30, 0 and 30.
			ScreenItem* bug = Screen_AddSkeleton(SKELETON_TYPE_LADYBUG, 0, {-(float(n) - 1) * 15.0f + 30.0f * float(i), 20, 0},
				0.12f, kTallySortKey);
			bug->heading = float(M_PI);
			AddBonus(BONUS_POINTS_LADYBUG, EFFECT_CLICK);
			BonusWait(0.2f);
		}
		// Bugs past the icon limit add their points at once, with no model and no pause.
		for (int i = BONUS_MAX_ROW_ICONS; i < n; i++)
			AddBonus(BONUS_POINTS_LADYBUG, EFFECT_CLICK);
		BonusWait(1.0f);
		Screen_DeleteItemsWithSortKey(kTallySortKey);
	}

	// Each C and B icon stands for a set of four. B is read from gPlayerInfo, while A and C come
	// from the level counters, the same sources as in the trace.
	TallyBonusRow(gLevelCounters.collectibleA, 15, 20, 0.05f, BONUS_POINTS_A, EFFECT_CLICK);
	TallyBonusRow(gLevelCounters.collectibleC / 4, 17, 35, 0.1f, BONUS_POINTS_C_SET, EFFECT_BELL);
	TallyBonusRow(gPlayerInfo.collectibleB / 4, 16, 35, 0.1f, BONUS_POINTS_B_SET, EFFECT_BELL);

	BonusWait(1.0f);
	Screen_AddModel(1, 12, {0, -30, 0}, 0.9f, 0);
	gScoreText = Screen_AddText("", {0, -60, 0}, kTextScale, kWhite, 0);
	ShowBonusTexts();
	BonusWait(1.0f);

	// Transfers one step per 0.05 s with a click each. A bonus of 23600 takes 48 steps (47 × 500,
	// then 100), about 2.4 s.
	while (gBonusTotal > 0)
	{
		MoveBonusStep(&gBonusTotal, &gPlayerInfo.score);
		Screen_PlayEffect(EFFECT_CLICK);
		ShowBonusTexts();
		BonusWait(0.05f);
	}
	BonusWait(1.0f);

	// The save question is asked only before the final level. After the last level, the screen
	// holds for four seconds and closes.
	if (gLevelIndex < NUM_LEVELS - 1)
	{
		const bool save = AskToSave();
		ScreenCleanup();
		if (save)
		{
			// With no current slot, the file screen picks one. A cancel there returns -1, so
			// nothing is saved and the slot stays unset.
			if (gCurrentSaveSlot < 0)
				gCurrentSaveSlot = FileSelect(FILESELECT_MODE_SAVE);
			if (gCurrentSaveSlot >= 0)
				SaveGame(gCurrentSaveSlot);
		}
	}
	else
	{
		BonusWait(4.0f);
		ScreenCleanup();
	}
	gBonusText = gScoreText = nullptr;
}
