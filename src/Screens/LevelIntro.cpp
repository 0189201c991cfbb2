// The level intros (a short scene per level, skippable) and the win and lose scenes.
#include "Screens/LevelIntro.h"

#include "Input/Input.h"
#include "Screens/ScreenFramework.h"
#include "System/GameFlow.h"
#include "System/PendingSubsystems.h"

#include <cmath>

namespace {

// Per level type: the intro's clear colour.
constexpr float kIntroClearColors[NUM_LEVEL_KINDS][4] = {
	{0.35f, 0.55f, 1.0f, 1}, {0.5f, 0.7f, 0.9f, 1}, {1.0f, 0.5f, 0.2f, 1},
	{0.7f, 0.6f, 0.3f, 1},   {0.02f, 0.02f, 0.1f, 1}, {0.15f, 0.07f, 0.15f, 1},
};
// The creature each level's script needs (-1: none).
constexpr int kIntroSkeletons[NUM_LEVELS] = {SKELETON_TYPE_ANT, SKELETON_TYPE_BOXERFLY, SKELETON_TYPE_PONDFISH,
	SKELETON_TYPE_FOOT, SKELETON_TYPE_DRAGONFLY, SKELETON_TYPE_FLYINGBEE, -1, SKELETON_TYPE_WINGEDFIREANT, -1, -1};
constexpr float kFallSpeed = 400.0f;

int gCameraMode = 0;

// Frame loop of an intro: models fall into place while the camera drifts. True when skipped.
bool WaitIntro(float seconds)
{
	while (seconds > 0)
	{
		const float dt = Screen_BeginFrame();
		for (ScreenItem& item : gScreenItems)
			if (item.used && item.kind == kScreenItem_Model && item.intVar == 1)
			{
				item.position.y -= kFallSpeed * dt;
				if (item.position.y <= 0)
				{
					item.position.y = 0;
					item.intVar = 0;
				}
			}
		if (gCameraMode == 0)
		{
			gScreenCamera.to.x += 20 * dt;
			gScreenCamera.from.y += 10 * dt;
			gScreenCamera.from.z += 5 * dt;
		}
		else
		{
			gScreenCamera.from.z -= 10 * dt;
			gScreenCamera.from.x += 10 * dt;
			gScreenCamera.from.y += 5 * dt;
		}
		Screen_UpdateCamera();
		MoveParticleGroups();
		QD3D_MoveShards();
		Screen_EndFrame();
		if (UserWantsToLeave())
			return true;
		seconds -= dt;
	}
	return false;
}

// A model that drops from 800 above into place.
void DropModel(int type, float x)
{
	ScreenItem* item = Screen_AddModel(1, type, {x, 800, 0}, 1.0f, 0);
	item->intVar = 1;
}

// The six-letter word of a level: letters A..Z are types 20..45.
constexpr const char* kIntroWords[NUM_LEVELS] = {"BASICS", "MOWERS", "SPLASH", "FOREST", "NESTED",
	"STINGS", "", "FLAMES", "TUNNEL", ""};

bool RunIntroScript()
{
	const int level = gLevelIndex;
	const char* word = kIntroWords[level];
	if (level == 6 || level == 9)
	{
		if (WaitIntro(1.0f))
			return true;
		const int letters[5] = {11, 12, 13, 12, 11};
		float x = -300;
		for (int type : letters)
		{
			DropModel(type, x);
			x += 100;
			if (WaitIntro(0.5f))
				return true;
		}
		const int number = level + 1;
		if (number >= 10)
		{
			DropModel(1 + number / 10, x);
			x += 100;
			if (WaitIntro(0.5f))
				return true;
		}
		DropModel(1 + number % 10, x);
		return WaitIntro(5.0f);
	}

	for (int i = 0; word[i]; i++)
		DropModel(20 + (word[i] - 'A'), -250.0f + 100.0f * float(i));
	if (kIntroSkeletons[level] >= 0)
	{
		ScreenItem* creature = Screen_AddSkeleton(kIntroSkeletons[level], level == 0 ? 7 : 0, {-700, 0, 100},
			level == 4 ? 1.5f : 1.2f, 0);
		creature->heading = -float(M_PI) / 2.0f;
	}
	if (level == 4)
		gCameraMode = 1;
	if (level == 3)
		return WaitIntro(1.0f) || WaitIntro(4.0f);
	return WaitIntro(LevelIntroSeconds(level));
}

}  // namespace

int LevelIntroSong(int levelKind)
{
	switch (levelKind)
	{
		case LEVEL_KIND_POND: return 7;
		case LEVEL_KIND_FOREST: return 6;
		case LEVEL_KIND_HIVE: return 9;
		case LEVEL_KIND_NIGHT: return 5;
		case LEVEL_KIND_ANTHILL: return 8;
		default: return 1;
	}
}

float LevelIntroSeconds(int levelIndex)
{
	switch (levelIndex)
	{
		case 0: return 12.0f;
		case 3: return 5.0f;
		case 4: return 10.0f;
		case 6:
		case 9: return 1.0f + 2.5f + 0.5f * (levelIndex + 1 >= 10 ? 2.0f : 1.0f) + 5.0f;
		default: return 10.0f;
	}
}

void RunLevelIntro()
{
	Screen_PlaySong(LevelIntroSong(gLevelKind), true);
	Screen_LoadSoundBank(SOUND_BANK_MENU);
	gScreenCamera = {{0, 200, 900}, {0, 100, 0}, 1.0f, 70, 4000, {0, 0, 0, 1}};
	for (int c = 0; c < 4; c++)
		gScreenCamera.clearColor[c] = kIntroClearColors[gLevelKind][c];
	Screen_SetupView();
	Screen_LoadModelFile(":Models:LevelIntro.3dmf", 1);
	if (kIntroSkeletons[gLevelIndex] >= 0)
		Screen_LoadSkeletonType(kIntroSkeletons[gLevelIndex]);
	if (gLevelIndex != 4)
	{
		Screen_AddModel(1, 0, {0, -300, 0}, 1.5f, 0);
		for (int pair = 0; pair < 3; pair++)
		{
			Screen_AddModel(1, 17 + pair, {-500.0f - 150.0f * float(pair), -300, -200.0f * float(pair)}, 1.0f, 0);
			Screen_AddModel(1, 17 + pair, {500.0f + 150.0f * float(pair), -300, -200.0f * float(pair)}, 1.0f, 0);
		}
	}
	const int backdrop = gLevelKind == LEVEL_KIND_FOREST ? 15 : (gLevelKind == LEVEL_KIND_NIGHT || gLevelKind == LEVEL_KIND_ANTHILL) ? 16 : 14;
	Screen_AddModel(1, backdrop, {0, 0, 400}, 6.0f, 0);
	gCameraMode = 0;
	ClearAllInputs();
	StartFadeEvent(true);

	RunIntroScript();

	FadeOutScreen(false);
	GetNewClick();
	Screen_DeleteAllItems();
	DeleteAllObjNodes();
	FreeParticleGroups();
	Screen_FreeAllSkeletonTypes();
	Screen_FreeAllModelGroups();
	QD3D_FreeShards();
	Screen_DisposeSoundBank(SOUND_BANK_MENU);
	Screen_DisposeView();
}

//---------------------------------------------------------------------------------------------
// Win and lose
//---------------------------------------------------------------------------------------------
bool WaitAndDraw(float seconds, bool lose)
{
	(void)lose;
	while (seconds > 0)
	{
		const float dt = Screen_BeginFrame();
		gScreenCamera.from.z += 50.0f * dt;
		Screen_UpdateCamera();
		MoveParticleGroups();
		QD3D_MoveShards();
		Screen_EndFrame();
		if (UserWantsToLeave())
			return true;
		seconds -= dt;
	}
	return false;
}

namespace {

void RunEndScene(bool lose)
{
	Screen_StopSong();
	gScreenCamera = {{0, 150, 600}, {0, 80, 0}, 1.0f, 20, 4000, {0, 0, 0, 1}};
	Screen_SetupView();
	Screen_LoadModelFile(":Models:WinLose.3dmf", 1);
	const int figures[3] = {lose ? SKELETON_TYPE_WINGEDFIREANT : SKELETON_TYPE_LADYBUG, SKELETON_TYPE_DOODLEBUG,
		SKELETON_TYPE_ANTKING};
	for (int skeleton : figures)
		Screen_LoadSkeletonType(skeleton);
	Screen_AddModel(1, lose ? 0 : 1, {0, 0, 0}, 1.0f, 0);
	Screen_AddSkeleton(figures[0], 0, {-150, 0, 60}, 1.0f, 0);
	Screen_AddSkeleton(figures[1], 0, {150, 0, 60}, 1.0f, 0);
	Screen_AddSkeleton(figures[2], 0, {0, 60, -20}, 1.0f, 0);
	Screen_PlaySong(lose ? SONG_LOSE : SONG_WIN, false);
	ClearAllInputs();
	UpdateFrameTiming();
	UpdateFrameTiming();
	if (!WaitAndDraw(29.0f, lose))
	{
		StartFadeEvent(false);
		WaitAndDraw(1.0f, lose);
	}
	Screen_DeleteAllItems();
	DeleteAllObjNodes();
	if (lose)
		FreeParticleGroups();
	Screen_FreeAllSkeletonTypes();
	Screen_FreeAllModelGroups();
	Screen_DisposeView();
}

}  // namespace

void RunLoseScreen() { RunEndScene(true); }
void RunWinScreen() { RunEndScene(false); }
