// The game shell, the level sequence, level set-up and the per-frame level loop.
#include "System/GameFlow.h"

#include "System/Alerts.h"
#include "System/PendingSubsystems.h"
#include "System/StartUp.h"

#include <SDL.h>

// ---- Level table ----
const LevelTableEntry kLevelTable[NUM_LEVELS] = {
	{LEVEL_KIND_LAWN, 0, 0},    {LEVEL_KIND_LAWN, 1, 0},   {LEVEL_KIND_POND, 0, 0},    {LEVEL_KIND_FOREST, 0, 0},
	{LEVEL_KIND_FOREST, 1, 1},  {LEVEL_KIND_HIVE, 0, 0},   {LEVEL_KIND_HIVE, 1, 1},    {LEVEL_KIND_NIGHT, 0, 0},
	{LEVEL_KIND_ANTHILL, 0, 0}, {LEVEL_KIND_ANTHILL, 1, 1},
};

const char* const kLevelNames[NUM_LEVELS] = {
	"Training", "Lawn", "Pond", "Forest", "Hive Attack", "Bee Hive", "Queen Bee", "Night Attack", "Ant Hill", "Ant King",
};

// ---- Per-level-type view styles ----
const LevelViewStyle kLevelViewStyles[NUM_LEVEL_KINDS] = {
	// lawn
	{true, 2900, true, false, 5, 0.5f, 0.9f, {0.05f, 0.25f, 0.05f, 1}, {0.352f, 0.38f, 1.0f, 1},
	 {1.0f, 1.0f, 0.9f}, {1.0f, 1.0f, 0.6f}, {1.0f, 1.0f, 1.0f}, {0.4f, -0.35f, 1.0f}},
	// pond
	{false, 0, true, false, 4, 0.4f, 1.0f, {0.9f, 0.9f, 0.85f, 1}, {0, 0, 0, 1},
	 {1.0f, 1.0f, 0.9f}, {1.0f, 1.0f, 0.6f}, {1.0f, 1.0f, 1.0f}, {0.4f, -0.45f, 1.0f}},
	// forest
	{true, 0, true, false, 5, 0.6f, 0.85f, {1.0f, 0.29f, 0.063f, 1}, {1.0f, 0.29f, 0.063f, 1},
	 {1.0f, 0.6f, 0.3f}, {1.0f, 0.8f, 0.3f}, {1.0f, 0.9f, 0.3f}, {0.4f, -0.15f, 1.0f}},
	// hive
	{false, 0, false, true, 4, 0.85f, 1.0f, {0.7f, 0.6f, 0.4f, 1}, {0, 0, 0, 1},
	 {1.0f, 1.0f, 0.8f}, {1.0f, 1.0f, 0.7f}, {1.0f, 1.0f, 0.9f}, {0.4f, -0.35f, 1.0f}},
	// night
	{true, 2250, true, false, 4, 0.4f, 0.9f, {0.02f, 0.02f, 0.08f, 1}, {0.02f, 0.02f, 0.08f, 1},
	 {0.5f, 0.5f, 0.5f}, {0.8f, 1.0f, 0.8f}, {0.6f, 0.8f, 0.7f}, {0.4f, -0.35f, 1.0f}},
	// ant hill
	{false, 0, false, true, 4, 0.65f, 1.0f, {0.15f, 0.07f, 0.15f, 1}, {0, 0, 0, 1},
	 {0.5f, 0.5f, 0.6f}, {0.7f, 0.7f, 0.8f}, {1.0f, 1.0f, 1.0f}, {0.4f, -0.35f, 1.0f}},
};

int16_t gLevelIndex = 0;
int16_t gLevelKind = 0;
int16_t gAreaIndex = 0;
int16_t gLevelKindMask = 1;

bool gWarpToLevel = false;
bool gLevelCompleted = false;
bool gGameIsOver = false;
bool gPlayerIsDead = false;
bool gGameWon = false;

bool gCycloramaOn = false;
bool gLensFlareOn = false;
bool gLevelHasCeiling = false;
int gSuperTileRadius = 5;
float gDistanceFadeStart = 0;
uint32_t gDistanceFadeStatusBits = 0;
float gCycloramaScale = 81;

ViewSetup* gGameView = nullptr;

//---------------------------------------------------------------------------------------------
// RunGameShell
//---------------------------------------------------------------------------------------------
void RunGameShell()
{
	Render_CreateContext();
	ApplyFullscreenPreferenceAtStartUp();
	RunTitleAndMenuPlaceholder();
	ShutdownAndQuit();
}
