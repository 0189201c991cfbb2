// The game's spine after start-up: the shell, the level sequence, level set-up, the level loop and fades.
#pragma once

#include <cstdint>

struct ViewSetup;

// ---- Levels ----
constexpr int NUM_LEVELS = 10;
constexpr int NUM_LEVEL_KINDS = 6;

enum LevelKind : int16_t
{
	LEVEL_KIND_LAWN = 0,
	LEVEL_KIND_POND = 1,
	LEVEL_KIND_FOREST = 2,
	LEVEL_KIND_HIVE = 3,
	LEVEL_KIND_NIGHT = 4,
	LEVEL_KIND_ANTHILL = 5,
};

// One entry of the fixed level table: level type, area within the type, and a byte no routine reads.
struct LevelTableEntry
{
	uint8_t levelKind;
	uint8_t areaIndex;
	uint8_t unused;
};

extern const LevelTableEntry kLevelTable[NUM_LEVELS];
extern const char* const kLevelNames[NUM_LEVELS];

// Per-level-type view settings read by SetUpLevel.
struct LevelViewStyle
{
	bool hasCyclorama;
	float autoFadeDistance;
	bool hasLensFlare;
	bool hasCeiling;
	int superTileRadius;
	float fogStart;          // fraction of yon
	float fogEnd;
	float fogColor[4];
	float skyClearColor[4];  // only used when the cyclorama is on
	float ambientColor[3];
	float fillColor1[3];
	float fillColor2[3];
	float fillDirection1[3]; // before normalising
};

extern const LevelViewStyle kLevelViewStyles[NUM_LEVEL_KINDS];

extern int16_t gLevelIndex;
extern int16_t gLevelKind;
extern int16_t gAreaIndex;
extern int16_t gLevelKindMask;

// ---- Flow flags ----
extern bool gWarpToLevel;     // start the sequence at gLevelIndex with the player info kept
extern bool gLevelCompleted;  // leave RunLevel with the level won
extern bool gGameIsOver;      // leave RunLevel and end the sequence
extern bool gPlayerIsDead;    // run the death countdown
extern bool gGameWon;         // show the win screen instead of the lose screen

// ---- Level view state set by SetUpLevel ----
extern bool gCycloramaOn;
extern bool gLensFlareOn;
extern bool gLevelHasCeiling;
extern int gSuperTileRadius;
extern float gDistanceFadeStart;
extern uint32_t gDistanceFadeStatusBits;
extern float gCycloramaScale;

// The view of the level being played (null outside a level).
extern ViewSetup* gGameView;

// ---- Fades ----
extern float gFadeFactor;  // 0 = black, 1 = full brightness; applied by every scene draw

void FadeOutScreen(bool fadeSound);  // blocking 300 ms fade to black
void StartFadeEvent(bool fadeIn);    // non-blocking fade carried by an event object
void SetFullBrightness();

// ---- The shell ----
[[noreturn]] void RunGameShell();
void CheckGameAssets();
void PlayLevelSequence();
void SetUpLevel();
void RunLevel();
void TearDownLevel();   // releases every level resource in the fixed order

// ---- Pieces of the flow, kept separate so that their rules can be checked on their own ----

// The death countdown length in seconds.
constexpr float DEATH_COUNTDOWN_SECONDS = 4.0f;

// Takes gLevelKind and gAreaIndex from the level table. An index outside the table is fatal.
void SelectLevelFromTable(int levelIndex);

// Everything SetUpLevel derives from the level type and the preferences.
struct LevelViewSettings
{
	bool cycloramaOn;
	bool lensFlareOn;
	bool hasCeiling;
	int superTileRadius;
	float distanceFadeStart;     // 0: no auto-fading
	float cycloramaScale;

	float clearColor[4];
	bool useCustomFogColor;
	float fogColor[4];
	int16_t paneInsets[4];       // top, left, bottom, right
	float hither;
	float yon;
	float fov;
	float fogStart;
	float fogEnd;
	float ambientBrightness;
	float ambientColor[3];
	int numFillLights;
	float fillDirection[2][3];   // normalised
	float fillColor[2][3];
	float fillBrightness[2];
};

LevelViewSettings ComputeLevelViewSettings(int levelKind, bool lowDetail, bool bottomBar);

// One frame of the death countdown while the player is dead; `timer` is the seconds left.
enum class DeathCountdownResult
{
	Waiting,     // still counting
	Respawn,     // a life was taken; put the player back
	GameOver,    // the last life was taken
};
DeathCountdownResult UpdateDeathCountdown(float* timer, float dt);

// The end checks of a level frame: true when RunLevel must leave (sets gGameWon after the last level).
bool ShouldLeaveLevel();

// The cheat keys, active while the grave-accent key is held.
void DoCheatKeys();

// The debug start keys "1".."9","0" in a raw keyboard array: the level index of the first held, or -1.
int FindDebugStartLevel(const uint8_t* keyboard, int numKeys);
