// The game shell, the level sequence, level set-up and the per-frame level loop.
#include "System/GameFlow.h"

#include "Audio/Sound.h"
#include "Enemies/AntKing.h"
#include "Enemies/Enemies.h"
#include "System/Alerts.h"
#include "Persistence/Prefs.h"
#include "Persistence/UserFiles.h"
#include "Player/PlayerMove.h"
#include "Screens/Bonus.h"
#include "Screens/FileSelect.h"
#include "Screens/HighScoreScreen.h"
#include "Screens/Infobar.h"
#include "Screens/LevelIntro.h"
#include "Screens/LevelSelect.h"
#include "Screens/PauseMenu.h"
#include "Screens/MainMenu.h"
#include "Screens/ModelViewer.h"
#include "Screens/Settings.h"
#include "Screens/TitleScreens.h"
#include "Screens/WinLose.h"
#include "Skeleton/SkeletonFile.h"
#include "QD3D/LevelCamera.h"
#include "Items/AntHillWorks.h"
#include "Items/HiveWorks.h"
#include "Items/Items.h"
#include "Items/Liquids.h"
#include "Items/Particles.h"
#include "Items/Stump.h"
#include "Player/Player.h"
#include "System/RouteRunner.h"
#include "Terrain/Fences.h"
#include "Terrain/Splines.h"
#include "Terrain/SuperTiles.h"
#include "System/StartUp.h"
#include "System/Trace.h"
#include "Terrain/LevelArt.h"
#include "Input/Input.h"
#include "Toolbox/Clock.h"
#include "Toolbox/HostFiles.h"
#include "Objects/ObjectNodes.h"
#include "QD3D/MeshEffects.h"
#include "QD3D/ModelGroups.h"
#include "QD3D/Renderer.h"
#include "QD3D/View.h"
#include "System/DebugOverlay.h"
#include "System/FrameTimes.h"

#include <SDL.h>

#include <cmath>

// ---- Level table ----
const LevelTableEntry kLevelTable[NUM_LEVELS] = {
	{LEVEL_KIND_LAWN, 0, 0},    {LEVEL_KIND_LAWN, 1, 0},   {LEVEL_KIND_POND, 0, 0},    {LEVEL_KIND_FOREST, 0, 0},
	{LEVEL_KIND_FOREST, 1, 1},  {LEVEL_KIND_HIVE, 0, 0},   {LEVEL_KIND_HIVE, 1, 1},    {LEVEL_KIND_NIGHT, 0, 0},
	{LEVEL_KIND_ANTHILL, 0, 0}, {LEVEL_KIND_ANTHILL, 1, 1},
};

// Indexed by level index, the same as kLevelTable. The last entry is the level whose completion
// sets gGameWon in ShouldLeaveLevel.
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
// One bit per level kind, set to 1 << gLevelKind by SetUpLevel.
int16_t gLevelKindMask = 1;

bool gWarpToLevel = false;
bool gLevelCompleted = false;
bool gGameIsOver = false;
bool gPlayerIsDead = false;
bool gGameWon = false;

bool gCycloramaOn = false;
bool gLensFlareOn = false;
bool gLevelHasCeiling = false;
// SetUpLevel overwrites these from ComputeLevelViewSettings for each level. The initial values
// match the wide-range case, radius 5 and cyclorama scale 81.
int gSuperTileRadius = 5;
float gDistanceFadeStart = 0;
uint32_t gDistanceFadeStatusBits = 0;
float gCycloramaScale = 81;

ViewSetup* gGameView = nullptr;

namespace {

constexpr int kNoLevelKey = -1;
constexpr float kCheatInvincibleSeconds = 10.0f;
constexpr float kCheatHurtDamage = 1.0f / 60.0f;
constexpr float kCheatHurtTime = 1.0f / 60.0f;
constexpr int kNumCheatKeys = 5;

// Adds the smallest normal float to the length, so a zero vector gives zero instead of dividing by
// zero. Example: {0.4, -0.35, 1.0} has length about 1.1325 and becomes about {0.353, -0.309,
// 0.883}.
void Normalize3(const float in[3], float out[3])
{
	const float length = std::sqrt(in[0] * in[0] + in[1] * in[1] + in[2] * in[2]);
	const float scale = 1.0f / (length + 1.17549435e-38f);
	for (int i = 0; i < 3; i++)
		out[i] = in[i] * scale;
}

void Copy(const float* in, float* out, int n)
{
	for (int i = 0; i < n; i++)
		out[i] = in[i];
}

// The physical keyboard, outside the per-frame states. A scripted run has no physical keyboard.
bool RawKeyHeld(int scancode)
{
	if (Input_IsScripted())
		return false;
	int numKeys = 0;
	const uint8_t* keyboard = SDL_GetKeyboardState(&numKeys);
	// A null keyboard or a scancode outside the array's reported size reads as not held.
	return keyboard && scancode >= 0 && scancode < numKeys && keyboard[scancode];
}

// The draw routine of the current game view: terrain when a terrain is loaded, else the objects.
ViewDrawRoutine LevelDrawRoutine()
{
	// Read at each call, so the same level loop draws objects only when no terrain is loaded.
	return IsTerrainLoaded() ? DrawTerrain : DrawAllObjects;
}

// The level's view: the defaults with the level type's fog, lights and sky, then the live view.
void CreateLevelView(const LevelViewSettings& settings, ViewSetup** view)
{
	ViewDef def;
	QD3D_DefaultViewDef(&def);

	for (int i = 0; i < 4; i++)
	{
		def.clearColor[i] = settings.clearColor[i];
		def.fogColor[i] = settings.fogColor[i];
		def.paneInsets[i] = settings.paneInsets[i];
	}
	def.useCustomFogColor = settings.useCustomFogColor;
	def.hither = settings.hither;
	def.yon = settings.yon;
	def.fov = settings.fov;
	// Fog is always switched on for a level view; only its colour and range come from the
	// settings.
	def.useFog = true;
	def.fogStart = settings.fogStart;
	def.fogEnd = settings.fogEnd;
	def.ambientBrightness = settings.ambientBrightness;
	for (int c = 0; c < 3; c++)
		def.ambientColor[c] = settings.ambientColor[c];

	def.numFillLights = settings.numFillLights;
	// Only numFillLights entries are copied, and ComputeLevelViewSettings always sets two.
	for (int light = 0; light < settings.numFillLights; light++)
	{
		def.fillDirection[light] = {settings.fillDirection[light][0], settings.fillDirection[light][1], settings.fillDirection[light][2]};
		for (int c = 0; c < 3; c++)
			def.fillColor[light][c] = settings.fillColor[light][c];
		def.fillBrightness[light] = settings.fillBrightness[light];
	}

	QD3D_SetupWindow(&def, view);
}

// After the objects are gone: every pointer other subsystems keep to the player, the boss or an event object
// of the level would dangle until the next level's set-up.
void ForgetSpecialObjectPointers()
{
	gPlayerNode = nullptr;
	SetInfobarBoss(nullptr);
	ForgetAntKing();
	ForgetQueenBee();
	ForgetFireFlies();
	ResetStumpState();
	ResetPlayerMoveState();
}

}  // namespace

// Tears a level down in the fixed order; every step tolerates what was never made.
void TearDownLevel()
{
	// Effect channels are stopped before the sound banks are disposed at the end.
	StopAllEffectChannels();
	FreeSplineObjects();
	DeleteAllObjNodes();
	ForgetCycloramaObject();
	FreeAllSkeletonTypes(-1);
	FreeSuperTileMemoryList();
	DisposeTerrain();
	FreeParticleGroups();
	DisposeFences();
	FreeLensFlares();
	DisposeLiquids();
	FreeAll3DMFGroups();
	FreeInfobar();
	QD3D_FreeShards();
	// The view is disposed only if one was made, so tearing down a half-built level still works.
	if (gGameView)
		QD3D_DisposeWindowSetup(&gGameView);
	DisposeAllSoundBanks();
	ForgetSpecialObjectPointers();
	GetNewClick();
}

//---------------------------------------------------------------------------------------------
// Level table and view settings
//---------------------------------------------------------------------------------------------
void SelectLevelFromTable(int levelIndex)
{
	// The index is checked before the table is read; kind and area then select the level's art and
	// view style elsewhere.
	GAME_ASSERT(levelIndex >= 0 && levelIndex < NUM_LEVELS);
	gLevelKind = kLevelTable[levelIndex].levelKind;
	gAreaIndex = kLevelTable[levelIndex].areaIndex;
}

LevelViewSettings ComputeLevelViewSettings(int levelKind, bool lowDetail, bool bottomBar)
{
	GAME_ASSERT(levelKind >= 0 && levelKind < NUM_LEVEL_KINDS);
	const LevelViewStyle& style = kLevelViewStyles[levelKind];
	LevelViewSettings v = {};

	// Low detail turns off the cyclorama and the lens flare, and with them the distance fade,
	// which exists only with a cyclorama.
	v.cycloramaOn = style.hasCyclorama && !lowDetail;
	v.lensFlareOn = style.hasLensFlare && !lowDetail;
	v.hasCeiling = style.hasCeiling;
	v.superTileRadius = style.superTileRadius;
	v.distanceFadeStart = v.cycloramaOn ? style.autoFadeDistance : 0.0f;

	// A super-tile radius of 5 selects the far range: yon 4200 and cyclorama scale 81. Any other
	// radius gives yon 2500 and scale 50.
	const bool wideRange = v.superTileRadius == 5;
	v.yon = wideRange ? 4200.0f : 2500.0f;
	v.cycloramaScale = wideRange ? 81.0f : 50.0f;

	// With a cyclorama the clear colour is the sky colour and the fog colour is applied
	// explicitly. Without one, the clear colour is the fog colour itself, so the background
	// matches the fog.
	if (v.cycloramaOn)
	{
		Copy(style.skyClearColor, v.clearColor, 4);
		v.useCustomFogColor = true;
	}
	else
	{
		Copy(style.fogColor, v.clearColor, 4);
		v.useCustomFogColor = false;
	}
	Copy(style.fogColor, v.fogColor, 4);

	// The first inset is always 62; the third is 60 only with the bottom bar.
	v.paneInsets[0] = 62;
	v.paneInsets[1] = 0;
	v.paneInsets[2] = bottomBar ? 60 : 0;
	v.paneInsets[3] = 0;
	v.hither = 20.0f;
	v.fov = 1.1f;
	v.fogStart = style.fogStart;
	v.fogEnd = style.fogEnd;
	v.ambientBrightness = 0.2f;
	Copy(style.ambientColor, v.ambientColor, 3);

	v.numFillLights = 2;
	Normalize3(style.fillDirection1, v.fillDirection[0]);
	Copy(style.fillColor1, v.fillColor[0], 3);
	v.fillBrightness[0] = 1.1f;

	const float ceilingFill[3] = {-0.8f, 1.0f, -0.2f};
	const float openFill[3] = {-0.2f, -0.7f, -0.1f};
	// The second fill light's direction depends only on whether the level has a ceiling; its
	// colour still comes from the style.
	Normalize3(v.hasCeiling ? ceilingFill : openFill, v.fillDirection[1]);
	Copy(style.fillColor2, v.fillColor[1], 3);
	v.fillBrightness[1] = 0.5f;
	return v;
}

//---------------------------------------------------------------------------------------------
// Frame rules
//---------------------------------------------------------------------------------------------
DeathCountdownResult UpdateDeathCountdown(float* timer, float dt)
{
	*timer -= dt;
	// The timer counts down by dt each dead frame. Example: a timer of 0.01 with dt 0.0167 drops
	// to about -0.0067, so a life is taken and the timer restarts.
	if (*timer >= 0.0f)
		return DeathCountdownResult::Waiting;

	*timer = DEATH_COUNTDOWN_SECONDS;
	gInfobarUpdateBits |= INFOBAR_UPDATE_LIVES;
	gPlayerInfo.lives -= 1;
	// Lives reaching zero or below end the game. gGameIsOver makes PlayLevelSequence stop before
	// the bonus screen.
	if (gPlayerInfo.lives <= 0)
	{
		gGameIsOver = true;
		Trace_Printf(kTrace_Events, "EVENT lose");
		return DeathCountdownResult::GameOver;
	}
	return DeathCountdownResult::Respawn;
}

bool ShouldLeaveLevel()
{
	// Game over takes precedence over a completed level. Completing the last level, index
	// NUM_LEVELS - 1, is what wins the game.
	if (gGameIsOver)
		return true;
	if (gLevelCompleted)
	{
		if (gLevelIndex == NUM_LEVELS - 1)
			gGameWon = true;
		return true;
	}
	return false;
}

namespace {

// Cheats that acted in the previous frame (bit n for Fn), so that a held cheat is reported once per use.
uint32_t gCheatsActingLastFrame = 0;

// Reports the cheats that start acting this frame on the "events" channel.
void TraceCheatsUsed(uint32_t acting)
{
	// Only bits newly set are reported. Example: F3 held for three frames sets bit 3 each frame,
	// but only the first frame logs it.
	const uint32_t started = acting & ~gCheatsActingLastFrame;
	gCheatsActingLastFrame = acting;
	for (int key = 1; key <= 7; key++)
		if (started & (1u << key))
			Trace_Printf(kTrace_Events, "EVENT cheat key=F%d", key);
}

}  // namespace

void DoCheatKeys()
{
	// Cheats act only while the grave key is held. Releasing it clears the memory, so the next use
	// is reported again.
	if (!GetScancodeState(SDL_SCANCODE_GRAVE))
	{
		gCheatsActingLastFrame = 0;
		return;
	}

	// Bit n: the cheat of Fn acts this frame. Reported before it acts, so that its effects' lines follow.
	uint32_t acting = 0;
	// F1, F2 and F6 act once per press through the new-press state. F3, F4, F5 and F7 act on every
	// frame they are held, so F3 adds health and F7 hurts on each frame.
	if (GetNewScancodeState(SDL_SCANCODE_F1)) acting |= 1u << 1;
	if (GetNewScancodeState(SDL_SCANCODE_F2)) acting |= 1u << 2;
	if (GetScancodeState(SDL_SCANCODE_F3)) acting |= 1u << 3;
	if (GetScancodeState(SDL_SCANCODE_F4)) acting |= 1u << 4;
	if (GetScancodeState(SDL_SCANCODE_F5)) acting |= 1u << 5;
	if (GetNewScancodeState(SDL_SCANCODE_F6)) acting |= 1u << 6;
	if (GetScancodeState(SDL_SCANCODE_F7)) acting |= 1u << 7;
	TraceCheatsUsed(acting);

	if (acting & (1u << 1))
		gLevelCompleted = true;

	if (acting & (1u << 2))
		gInvincibleTimer = kCheatInvincibleSeconds;

	if (acting & (1u << 3))
		AddHealth(1.0f);

	if (acting & (1u << 4))
	{
		gPlayerInfo.ballTime = 1.0f;
		gInfobarUpdateBits |= INFOBAR_UPDATE_BALLTIME;
	}

	if (acting & (1u << 5))
	{
		AddMoney();
		for (int key = 0; key < kNumCheatKeys; key++)
			GetKey(key);
	}

	// F6 is edge-triggered, so holding it toggles the liquid cheat only once.
	if (acting & (1u << 6))
		gLiquidCheat = !gLiquidCheat;

	if (acting & (1u << 7))
		HurtPlayer(nullptr, kCheatHurtDamage, true, false, true, kCheatHurtTime);
}

int FindDebugStartLevel(const uint8_t* keyboard, int numKeys)
{
	// Scancodes 30..39 are the number keys "1".."9","0", which pick levels 0..9.
	for (int level = 0; level < NUM_LEVELS; level++)
	{
		// The lowest held number key wins. A null keyboard or a scancode beyond numKeys is
		// skipped, and no key held gives kNoLevelKey.
		const int scancode = SDL_SCANCODE_1 + level;
		if (keyboard && scancode < numKeys && keyboard[scancode])
			return level;
	}
	return kNoLevelKey;
}

//---------------------------------------------------------------------------------------------
// CheckGameAssets
//---------------------------------------------------------------------------------------------
void CheckGameAssets()
{
	Mirel::FSSpec skeletons = {};
	if (Mirel::FSMakeFSSpec(gDataFolderSpec.vRefNum, gDataFolderSpec.parID, ":Skeletons", &skeletons) != Mirel::noErr)
	{
		ShowAlert("Can't find game assets!");
		ShutdownAndQuit();
	}
	// Points the data folder at the Skeletons folder once it is found, and locates the prefs
	// folder after that.
	gDataFolderSpec = skeletons;
	FindPrefsFolder(false);
}

//---------------------------------------------------------------------------------------------
// RunGameShell
//---------------------------------------------------------------------------------------------
void RunGameShell()
{
	OpenFirstController(true);

	CheckGameAssets();

	SetDefaultPrefs();
	// The route's fixed prefs are applied after the defaults, so they override them.
	if (Route_IsActive())
	{
		Route_ApplyFixedPrefs();
		Route_StartFromLaunchOptions();
	}

	Render_CreateContext();
	ApplyFullscreenPreferenceAtStartUp();

	InitTerrainManager();
	InitSkeletons();
	InitSoundChannels();
	InitModelGroups();
	InitFenceManager();
	InitObjectList();
	LoadSpriteResources();

	// A route seeds the generator with a constant; normal play seeds it with the current time.
	if (Route_IsActive())
		SeedRandom(ROUTE_RANDOM_SEED);   // a route plays the same way every run
	else
	{
		Mirel::UInt32 now = 0;
		Mirel::GetDateTime(&now);
		SeedRandom(now);
	}

	// A route has its own shell: it starts the levels its script names, without the title screens.
	if (Route_IsActive())
		Route_RunShell();

	RunVersionScreen();
	SDL_ShowCursor(0);
	WarpMouseToCentre();

	// Debug start keys, read once from the raw keyboard.
	if (RawKeyHeld(SDL_SCANCODE_F1))
		RunModelViewer();
	else if (RawKeyHeld(SDL_SCANCODE_F2))
	{
		FileSelect(FILESELECT_MODE_SAVE);
		FileSelect(FILESELECT_MODE_LOAD);
	}
	else if (RawKeyHeld(SDL_SCANCODE_F3))
	{
		RunLoseScreen();
		RunWinScreen();
	}
	else if (RawKeyHeld(SDL_SCANCODE_F4))
		RunSettingsScreen();
	else
	{
		int numKeys = 0;
		const uint8_t* keyboard = SDL_GetKeyboardState(&numKeys);
		const int level = FindDebugStartLevel(keyboard, numKeys);
		if (level != kNoLevelKey)
		{
			ResetPlayerInfo();
			gLevelIndex = int16_t(level);
			gWarpToLevel = true;
			PlayLevelSequence();
		}
	}

	DoZefrinLogo();

	// The shell never returns: after each game it goes back to the title screen. A main menu left
	// standing idle loops back without playing.
	for (;;)
	{
		RunTitleScreen();
		const bool stoodIdle = RunMainMenu();
		if (!stoodIdle)
			PlayLevelSequence();
	}
}

//---------------------------------------------------------------------------------------------
// PlayLevelSequence
//---------------------------------------------------------------------------------------------
void PlayLevelSequence()
{
	ResetPlayerInfo();  // keeps the player info when warping
	gGameIsOver = false;
	PollInput();

	// Cancelling the level select returns at once, skipping the win or lose screen and the high
	// scores.
	if (RawKeyHeld(SDL_SCANCODE_F10))
	{
		if (!DoLevelSelect())
			return;
	}
	else if (!gWarpToLevel)
		gLevelIndex = 0;

	while (gLevelIndex < NUM_LEVELS)
	{
		SelectLevelFromTable(gLevelIndex);

		RunLevelIntro();
		Route_OnLevelSetUp();
		Trace_HeapCounters("level-setup", gLevelIndex);
		// Load timing starts before SetUpLevel, and FrameTimes_EndLoad in RunLevel stops it after
		// the first drawn frame.
		FrameTimes_BeginLoad();
		SetUpLevel();
		// The warp is cleared after the first level it reaches, so later levels start normally.
		gWarpToLevel = false;
		RunLevel();

		FadeOutScreen(true);
		TearDownLevel();
		Trace_HeapCounters("level-teardown", gLevelIndex);

		// A game over skips the bonus screen. Completing the last level makes gLevelIndex reach
		// NUM_LEVELS, which ends the loop.
		if (gGameIsOver)
			break;

		RunBonusScreen();
		gLevelIndex++;
	}

	// SetUpLevel clears gGameWon for every level, so only completing the final level leads to the
	// win screen.
	if (gGameWon)
		RunWinScreen();
	else
		RunLoseScreen();
	LoadHighScores(gPlayerInfo.score);
}

//---------------------------------------------------------------------------------------------
// SetUpLevel
//---------------------------------------------------------------------------------------------
void SetUpLevel()
{
	gLevelCompleted = false;
	gPlayerIsBug = true;
	gPlayerNode = nullptr;
	gLevelKindMask = int16_t(1 << gLevelKind);

	const LevelViewSettings view = ComputeLevelViewSettings(gLevelKind, gPrefs.lowDetail != 0, gPrefs.bottomBar != 0);
	gCycloramaOn = view.cycloramaOn;
	gDistanceFadeStart = view.distanceFadeStart;
	// The distance-fade status bit is used only when the view has a fade start, that is, only with
	// a cyclorama.
	gDistanceFadeStatusBits = gDistanceFadeStart > 0 ? STATUS_BIT_DISTANCEFADE : 0;
	gLensFlareOn = view.lensFlareOn;
	gLevelHasCeiling = view.hasCeiling;
	gSuperTileRadius = view.superTileRadius;
	gCycloramaScale = view.cycloramaScale;

	ResetSpecialItemIndex();

	CreateLevelView(view, &gGameView);

	LoadLevelArt();

	// The end-of-level flags are cleared for each level, so a previous level's outcome cannot
	// leave this one straight away.
	gGameIsOver = false;
	gPlayerIsDead = false;
	gGameWon = false;

	InitLevelCounters();
	InitInfobar();
	CreateSuperTileMemoryList();
	QD3D_CreateShards();
	InitParticleGroups();
	ResetItemState();
	CreatePlayerAtLevelStart();
	ResetEnemyCounts();
	StartLevelCamera();
	BuildInitialSupertiles(false);

	// The cyclorama is created only when low detail and the level style allow it.
	if (gCycloramaOn)
		CreateCyclorama();
}

//---------------------------------------------------------------------------------------------
// RunLevel
//---------------------------------------------------------------------------------------------
void RunLevel()
{
	SetMouseCapture(true);
	PollInput();
	UpdateFrameTiming();
	UpdateFrameTiming();  // twice, so that the first frame's step is short

	gFadeFactor = 0.0f;
	// The first frame is drawn with a fade factor of 0 before the fade-in starts, and that draw
	// ends the load timing.
	QD3D_DrawScene(gGameView, LevelDrawRoutine());
	FrameTimes_EndLoad(gLevelIndex);
	StartFadeEvent(true);
	// Input gathered during set-up is cleared, so it does not act in the first frame.
	ClearAllInputs();

	float deathTimer = DEATH_COUNTDOWN_SECONDS;
	Trace_Printf(kTrace_Events, "EVENT level-start level=%d", int(gLevelIndex));

	for (;;)
	{
		// Taken at the top of the frame: the step measured by the previous frame's
		// UpdateFrameTiming.
		const float dt = gFrameStep;

		// BeginFrame closes the previous frame. With the benchmark's N frames done, it calls the
		// done handler, which by default exits.
		FrameTimes_BeginFrame();
		PollInput();
		CheckMorphKey();

		UpdateLiquidAnimation();
		UpdateHoneyTubeTextureAnimation();
		UpdateRootSwingPhases();

		MoveAllObjects();

		UpdateSplineObjects();
		QD3D_MoveShards();
		MoveParticleGroups();

		UpdateLevelCamera();
		RefreshInfobar();
		DoMyTerrainUpdate();

		// Logic ends before drawing. Skinning done inside the draw is credited back to logic by
		// the skinning scope.
		FrameTimes_EndLogic();
		if (!QD3D_DrawScene(gGameView, LevelDrawRoutine()))
			CullTestAllObjects();   // what the camera sees steers play even when the frame is not shown
		FrameTimes_EndDraw();

		UpdateFrameTiming();
		PumpEvents();

		gDisableDrawDelay = false;

		if (GetNewKeyState(kKey_Pause))
		{
			SetMouseCapture(false);
			DoPaused();
			SetMouseCapture(true);
		}

		// Leaving is checked before the cheat keys, so an F1 cheat completes the level at the next
		// frame's check.
		if (ShouldLeaveLevel())
		{
			if (gLevelCompleted)
				Trace_Printf(kTrace_Events, "EVENT level-complete level=%d", int(gLevelIndex));
			break;
		}

		DoCheatKeys();

		if (gPlayerIsDead)
		{
			const DeathCountdownResult result = UpdateDeathCountdown(&deathTimer, dt);
			if (result == DeathCountdownResult::GameOver)
				break;
			if (result == DeathCountdownResult::Respawn)
			{
				FadeOutScreen(false);
				RespawnPlayer();
				StartLevelCamera();
				ResetTerrainWindow();
				BuildInitialSupertiles(true);
				StartFadeEvent(true);
				// gGameIsOver is checked again after the respawn, in case it is set during the
				// respawn sequence.
				if (gGameIsOver)
					break;
			}
			ClearAllInputs();  // nothing pressed while dead acts after the respawn
		}
	}

	// Prints the benchmark line if the level ended before its N frames were timed.
	FrameTimes_EndLevel();
	SetMouseCapture(false);
}
