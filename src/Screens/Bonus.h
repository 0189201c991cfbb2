// The bonus tally after a completed level, with the offer to save.
#pragma once

#include <cstdint>

constexpr int BONUS_MAX_ROW_ICONS = 98;
constexpr int BONUS_ICONS_PER_ROW = 14;
constexpr int32_t BONUS_POINTS_LADYBUG = 1500;
constexpr int32_t BONUS_POINTS_A = 200;
constexpr int32_t BONUS_POINTS_C_SET = 3000;
constexpr int32_t BONUS_POINTS_B_SET = 10000;
constexpr int32_t BONUS_TRANSFER_STEP = 500;

// Where icon i of a tally row of count icons goes (rows of 14, 15 apart, starting at y 20).
struct BonusIconPlace
{
	float x, y;
};
BonusIconPlace BonusRowIconPlace(int i, int count, float spacing);

// The points of the three collectible rows: A each, C and B per whole set of four.
int32_t BonusPointsForCounters(int counterA, int counterB, int counterC);

// One step of moving the bonus into the score: min(500, bonus). Returns the amount moved.
int32_t MoveBonusStep(int32_t* bonus, int32_t* score);

bool AskToSave();
// The save question's pick IDs ("Save", "Don't save yet").
constexpr int32_t SAVE_QUESTION_PICK_SAVE = 0;
constexpr int32_t SAVE_QUESTION_PICK_DONT_SAVE = 1;
void RunBonusScreen();
