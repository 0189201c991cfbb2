/*
 * Tests the game's flow decisions: the level table and level selection, per-kind view settings,
 * the death countdown and lives, leaving a level or winning, cheat keys gated by the grave key,
 * and the debug start level read from held number keys. These functions read and write globals, so
 * the fixture clears input and the game flags before and after each test.
 */
#include "System/GameFlow.h"

#include "Input/Input.h"
#include "Screens/Infobar.h"
#include "System/Alerts.h"
#include "Player/PlayerMove.h"
#include "Player/Player.h"
#include "Objects/ObjectNodes.h"
#include "QD3D/MeshEffects.h"
#include "QD3D/ModelGroups.h"
#include "QD3D/Renderer.h"
#include "QD3D/View.h"
#include "System/DebugOverlay.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Feeds one input frame with only the given scancodes down and no controller data. A frame with
// keys, following one without them, makes those keys new presses.
void KeyFrame(std::initializer_list<int> keysDown)
{
	std::vector<uint8_t> keyboard(SDL_NUM_SCANCODES, 0);
	for (int key : keysDown)
		keyboard[size_t(key)] = 1;
	UpdateScancodeStates(keyboard.data(), int(keyboard.size()));
	UpdateActionStates(0, nullptr);
}

float Length(const float v[3])
{
	// Used to check that both fill-light directions are unit vectors.
	return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

class FlowFlags : public testing::Test
{
protected:
	void SetUp() override
	{
		ResetInputState();
		gGameIsOver = gLevelCompleted = gGameWon = gPlayerIsDead = gWarpToLevel = false;
		// Three lives, which the death-countdown tests count down from.
		gPlayerInfo = {0, 3, 1.0f, 1.0f, 0};
		gInfobarUpdateBits = 0;
	}
	// Repeating the reset on teardown keeps the flags from leaking into the next test.
	void TearDown() override { SetUp(); }
};

}  // namespace

TEST(LevelTable, TenLevelsInOrder)
{
	struct Row
	{
		const char* name;
		int kind, area, third;
	};
	// The expected name, kind, area and third column of every level, in table order.
	const Row rows[NUM_LEVELS] = {
		{"Training", 0, 0, 0}, {"Lawn", 0, 1, 0},     {"Pond", 1, 0, 0},         {"Forest", 2, 0, 0}, {"Hive Attack", 2, 1, 1},
		{"Bee Hive", 3, 0, 0}, {"Queen Bee", 3, 1, 1}, {"Night Attack", 4, 0, 0}, {"Ant Hill", 5, 0, 0}, {"Ant King", 5, 1, 1},
	};
	for (int i = 0; i < NUM_LEVELS; i++)
	{
		EXPECT_EQ(std::string(kLevelNames[i]), rows[i].name);
		EXPECT_EQ(kLevelTable[i].levelKind, rows[i].kind) << i;
		EXPECT_EQ(kLevelTable[i].areaIndex, rows[i].area) << i;
		EXPECT_EQ(kLevelTable[i].unused, rows[i].third) << i;
		// Selecting a level copies its kind and area into the globals that the level code reads.
		SelectLevelFromTable(i);
		EXPECT_EQ(gLevelKind, rows[i].kind);
		EXPECT_EQ(gAreaIndex, rows[i].area);
	}

	testing::internal::CaptureStdout();
	// An index one past the table throws QuitRequest. Stdout is captured only to keep its message
	// out of the test output.
	EXPECT_THROW(SelectLevelFromTable(NUM_LEVELS), QuitRequest);
	testing::internal::GetCapturedStdout();
}

TEST(LevelView, PerLevelTypeSettings)
{
	struct Row
	{
		int kind;
		bool lowDetail;
		bool cyclorama, flare, ceiling;
		int radius;
		float fade, yon, scale;
		float clearR;
	};
	// Low detail turns off the cyclorama and lens flare and drops the distance fade to 0. A custom
	// fog colour goes with the cyclorama.
	const Row rows[] = {
		{LEVEL_KIND_LAWN, false, true, true, false, 5, 2900, 4200, 81, 0.352f},
		{LEVEL_KIND_LAWN, true, false, false, false, 5, 0, 4200, 81, 0.05f},
		{LEVEL_KIND_POND, false, false, true, false, 4, 0, 2500, 50, 0.9f},
		{LEVEL_KIND_FOREST, false, true, true, false, 5, 0, 4200, 81, 1.0f},
		{LEVEL_KIND_HIVE, false, false, false, true, 4, 0, 2500, 50, 0.7f},
		{LEVEL_KIND_NIGHT, false, true, true, false, 4, 2250, 2500, 50, 0.02f},
		{LEVEL_KIND_NIGHT, true, false, false, false, 4, 0, 2500, 50, 0.02f},
		{LEVEL_KIND_ANTHILL, false, false, false, true, 4, 0, 2500, 50, 0.15f},
	};
	for (const Row& row : rows)
	{
		const LevelViewSettings v = ComputeLevelViewSettings(row.kind, row.lowDetail, true);
		SCOPED_TRACE(testing::Message() << "kind " << row.kind << " lowDetail " << row.lowDetail);
		EXPECT_EQ(v.cycloramaOn, row.cyclorama);
		EXPECT_EQ(v.useCustomFogColor, row.cyclorama);
		EXPECT_EQ(v.lensFlareOn, row.flare);
		EXPECT_EQ(v.hasCeiling, row.ceiling);
		EXPECT_EQ(v.superTileRadius, row.radius);
		EXPECT_FLOAT_EQ(v.distanceFadeStart, row.fade);
		EXPECT_FLOAT_EQ(v.yon, row.yon);
		EXPECT_FLOAT_EQ(v.cycloramaScale, row.scale);
		EXPECT_FLOAT_EQ(v.clearColor[0], row.clearR);
		// The fog colour always comes from the style of the level's kind.
		EXPECT_FLOAT_EQ(v.fogColor[0], kLevelViewStyles[row.kind].fogColor[0]);
		EXPECT_NEAR(Length(v.fillDirection[0]), 1.0f, 1e-5);
		EXPECT_NEAR(Length(v.fillDirection[1]), 1.0f, 1e-5);
		EXPECT_EQ(v.paneInsets[0], 62);
		EXPECT_EQ(v.paneInsets[2], 60);
	}

	// The second fill light comes from above under a ceiling, from the side otherwise.
	EXPECT_GT(ComputeLevelViewSettings(LEVEL_KIND_HIVE, false, true).fillDirection[1][1], 0.0f);
	EXPECT_LT(ComputeLevelViewSettings(LEVEL_KIND_LAWN, false, true).fillDirection[1][1], 0.0f);
	// With the third argument false, the lower pane inset is 0 instead of 60.
	EXPECT_EQ(ComputeLevelViewSettings(LEVEL_KIND_LAWN, false, false).paneInsets[2], 0);
}

TEST_F(FlowFlags, DeathCountdownTakesALifeAfterFourSeconds)
{
	// Four one-second steps only wait. The extra half second crosses zero, which takes a life,
	// restarts the timer and flags the lives display.
	float timer = DEATH_COUNTDOWN_SECONDS;
	for (int i = 0; i < 4; i++)
		EXPECT_EQ(UpdateDeathCountdown(&timer, 1.0f), DeathCountdownResult::Waiting);
	EXPECT_EQ(gPlayerInfo.lives, 3);

	EXPECT_EQ(UpdateDeathCountdown(&timer, 0.5f), DeathCountdownResult::Respawn);
	EXPECT_EQ(gPlayerInfo.lives, 2);
	EXPECT_FLOAT_EQ(timer, DEATH_COUNTDOWN_SECONDS);
	EXPECT_TRUE(gInfobarUpdateBits & INFOBAR_UPDATE_LIVES);
	EXPECT_FALSE(gGameIsOver);
}

TEST_F(FlowFlags, LosingTheLastLifeEndsTheGame)
{
	gPlayerInfo.lives = 1;
	// The last life and an almost expired timer: the step ends the game, so the level is left
	// without a win.
	float timer = 0.01f;
	EXPECT_EQ(UpdateDeathCountdown(&timer, 0.1f), DeathCountdownResult::GameOver);
	EXPECT_TRUE(gGameIsOver);
	EXPECT_TRUE(ShouldLeaveLevel());
	EXPECT_FALSE(gGameWon);
}

TEST_F(FlowFlags, CompletingTheLastLevelWinsTheGame)
{
	struct Case
	{
		bool over, completed;
		int level;
		bool leave, won;
	};
	// Only completing level index 9, the last, wins the game. A game over with the level completed
	// is still no win.
	const Case cases[] = {
		{false, false, 9, false, false},
		{false, true, 8, true, false},
		{false, true, 9, true, true},
		{true, true, 9, true, false},  // game over is checked first
	};
	for (const Case& c : cases)
	{
		gGameIsOver = c.over;
		gLevelCompleted = c.completed;
		gGameWon = false;
		gLevelIndex = int16_t(c.level);
		EXPECT_EQ(ShouldLeaveLevel(), c.leave);
		EXPECT_EQ(gGameWon, c.won);
	}
}

TEST_F(FlowFlags, CheatKeysNeedTheGraveKey)
{
	// F1 without the grave key changes nothing.
	KeyFrame({SDL_SCANCODE_F1});
	DoCheatKeys();
	EXPECT_FALSE(gLevelCompleted);

	// An empty frame first makes F1 a new press in the next frame.
	KeyFrame({});
	KeyFrame({SDL_SCANCODE_GRAVE, SDL_SCANCODE_F1});
	DoCheatKeys();
	EXPECT_TRUE(gLevelCompleted);
}

TEST_F(FlowFlags, CheatKeysNewVersusHeld)
{
	gLiquidCheat = false;
	KeyFrame({SDL_SCANCODE_GRAVE, SDL_SCANCODE_F6, SDL_SCANCODE_F4});
	gPlayerInfo.ballTime = 0.2f;
	DoCheatKeys();
	EXPECT_TRUE(gLiquidCheat);
	EXPECT_FLOAT_EQ(gPlayerInfo.ballTime, 1.0f);

	for (int i = 0; i < 3; i++)  // F6 toggles once per press; F4 refills every frame
	{
		gPlayerInfo.ballTime = 0.2f;
		KeyFrame({SDL_SCANCODE_GRAVE, SDL_SCANCODE_F6, SDL_SCANCODE_F4});
		DoCheatKeys();
		EXPECT_TRUE(gLiquidCheat);
		EXPECT_FLOAT_EQ(gPlayerInfo.ballTime, 1.0f);
		EXPECT_TRUE(gInfobarUpdateBits & INFOBAR_UPDATE_BALLTIME);
	}

	// A grave-only frame lets F2 count as new in the next frame; F2 gives ten seconds of
	// invincibility.
	KeyFrame({SDL_SCANCODE_GRAVE});
	KeyFrame({SDL_SCANCODE_GRAVE, SDL_SCANCODE_F2});
	DoCheatKeys();
	EXPECT_FLOAT_EQ(gInvincibleTimer, 10.0f);
	gLiquidCheat = false;
	gInvincibleTimer = 0;
}

TEST(DebugStartKeys, FirstHeldNumberKeyPicksTheLevel)
{
	std::vector<uint8_t> keyboard(SDL_NUM_SCANCODES, 0);
	// With nothing held there is no start level.
	EXPECT_EQ(FindDebugStartLevel(keyboard.data(), int(keyboard.size())), -1);

	keyboard[SDL_SCANCODE_3] = 1;
	EXPECT_EQ(FindDebugStartLevel(keyboard.data(), int(keyboard.size())), 2);  // "Pond"

	keyboard[SDL_SCANCODE_1] = 1;
	// With 1 and 3 both held, 1 wins; key 0 stands for the tenth level.
	EXPECT_EQ(FindDebugStartLevel(keyboard.data(), int(keyboard.size())), 0);

	std::fill(keyboard.begin(), keyboard.end(), 0);
	keyboard[SDL_SCANCODE_0] = 1;
	EXPECT_EQ(FindDebugStartLevel(keyboard.data(), int(keyboard.size())), 9);
	// In SDL the number-key scancodes lie beyond index 20, so a 20-entry array holds none of them.
	EXPECT_EQ(FindDebugStartLevel(keyboard.data(), 20), -1);  // a short keyboard array is read safely
}
