// The level intros: the scene (ground, side pieces, backdrop), each level's script of letter models and
// its creature, the camera drift, and the frame loop that a skip ends at once.
#include "Screens/LevelIntro.h"

#include "Input/Input.h"
#include "Objects/ObjNode.h"
#include "Screens/SceneActors.h"
#include "Screens/ScreenFramework.h"
#include "System/GameFlow.h"
#include "Items/Particles.h"
#include "Objects/ObjectNodes.h"
#include "QD3D/MeshEffects.h"
#include "QD3D/ModelGroups.h"
#include "QD3D/Renderer.h"
#include "QD3D/View.h"
#include "System/DebugOverlay.h"

#include <cmath>

namespace {

constexpr int INTRO_GROUP = 1;
// Model types of the intro file: ground, digits (d + 1), the word "LEVEL", backdrops, side pieces, A..Z.
constexpr int INTRO_MODEL_GROUND = 0;
constexpr int INTRO_MODEL_DIGIT0 = 1;
constexpr int INTRO_MODEL_L = 11, INTRO_MODEL_E = 12, INTRO_MODEL_V = 13;
constexpr int INTRO_MODEL_BACKDROP_DAY = 14, INTRO_MODEL_BACKDROP_FOREST = 15, INTRO_MODEL_BACKDROP_DARK = 16;
constexpr int INTRO_MODEL_SIDE_FIRST = 17;
constexpr int INTRO_MODEL_LETTER_A = 20;

constexpr float G = INTRO_GROUND_Y;
constexpr float kLetterSpacing = 100.0f;
constexpr float kDropHeight = 800.0f;      // letters fall from this far above their places
constexpr float kDropSpeed = 400.0f;
constexpr int kFirstHoverLevel = 4;
constexpr float kGroundShift = 150.0f;     // the ground model's z        // the one intro without ground: a dragonfly in the sky

// Per level type: the intro's clear colour.
constexpr float kIntroClearColors[NUM_LEVEL_KINDS][4] = {
	{0.35f, 0.55f, 1.0f, 1}, {0.5f, 0.7f, 0.9f, 1}, {1.0f, 0.5f, 0.2f, 1},
	{0.7f, 0.6f, 0.3f, 1},   {0.02f, 0.02f, 0.1f, 1}, {0.15f, 0.07f, 0.15f, 1},
};

// The creature each level's script needs (-1: none).
constexpr int kIntroSkeletons[NUM_LEVELS] = {SKELETON_TYPE_ANT, SKELETON_TYPE_BOXERFLY, SKELETON_TYPE_PONDFISH,
	SKELETON_TYPE_FOOT, SKELETON_TYPE_DRAGONFLY, SKELETON_TYPE_FLYINGBEE, -1, SKELETON_TYPE_WINGEDFIREANT, -1, -1};

// The six models of each scripted level, as characters (A..Z and 0..9); levels 6 and 9 show "LEVEL"
// and their number instead.
constexpr const char* kIntroModels[NUM_LEVELS] = {"TRAIN1", "MOWERS", "SPLASH", "FOREST", "NESTED",
	"STINGS", "", "FLAMES", "TUNNEL", ""};

constexpr float kIntroLength[NUM_LEVELS] = {12, 10, 8, 5, 10, 8, 0, 8, 6, 0};

// Creature animations the scripts use.
constexpr int ANT_ANIM_MARCH = 7;
constexpr int BOXERFLY_ANIM_FLY = 0, BOXERFLY_ANIM_PUNCH = 1;
constexpr int PONDFISH_ANIM_SWIM = 0, PONDFISH_ANIM_LEAP = 1;
constexpr int FOOT_ANIM_STAMP = 2;
constexpr int DRAGONFLY_ANIM_FLY = 0;
constexpr int FLYINGBEE_ANIM_FLY = 0;
constexpr int FIREANT_ANIM_STAND = 0, FIREANT_ANIM_BREATHE = 2, FIREANT_ANIM_FLY = 3;

int gCameraMode = 0;
float gScriptLength = 0;

int ModelTypeOf(char c) { return c >= '0' && c <= '9' ? INTRO_MODEL_DIGIT0 + (c - '0') : INTRO_MODEL_LETTER_A + (c - 'A'); }

float LetterX(int i) { return -2.5f * kLetterSpacing + kLetterSpacing * float(i); }

const float kRight = Scene_HeadingAlong(1, 0);
const float kLeft = Scene_HeadingAlong(-1, 0);

// A model that appears 800 above its place at `start` and falls into it at 400 per second.
SceneActor* DropModel(int type, float x, float start)
{
	SceneActor* a = Scene_AddModel(INTRO_GROUP, type, {x, G + kDropHeight, 0}, 1.0f, start);
	a->velocity = {0, -kDropSpeed, 0};
	a->lands = true;
	a->floorY = G;
	return a;
}

// A model that pops out of the ground at `start` and settles on it.
SceneActor* PopModel(int type, float x, float start)
{
	SceneActor* a = Scene_AddModel(INTRO_GROUP, type, {x, G - 140, 0}, 1.0f, start);
	a->velocity = {0, 700, 0};
	a->gravity = 1400;
	a->lands = true;
	a->floorY = G;
	return a;
}

void Hop(float time, const SceneActor* a, float speed, float spin = 0)
{
	Scene_AddCue(time, a, {0, speed, 0}, 1400, spin);
}

// Levels 6 and 9: "LEVEL" and the level's number fall into place one after another.
float ScriptLevelNumber(int level)
{
	const int word[5] = {INTRO_MODEL_L, INTRO_MODEL_E, INTRO_MODEL_V, INTRO_MODEL_E, INTRO_MODEL_L};
	float t = 1.0f;
	float x = -300.0f;
	for (int type : word)
	{
		DropModel(type, x, t);
		x += kLetterSpacing;
		t += 0.5f;
	}
	const int number = level + 1;
	if (number >= 10)
	{
		DropModel(INTRO_MODEL_DIGIT0 + number / 10, x, t);
		x += kLetterSpacing;
		t += 0.5f;
	}
	DropModel(INTRO_MODEL_DIGIT0 + number % 10, x, t);
	return t + 5.0f;
}

// Level 0: a file of ants marches through, each carrying one model over its head, out of step.
void ScriptMarchingAnts(const char* models)
{
	constexpr float kAntScale = 1.2f, kAntFeet = 107 * kAntScale;
	for (int i = 0; i < 6; i++)
	{
		// The last ant leads at x -1700; the others follow 150 apart, 300 behind the leader.
		const float x = i == 5 ? -1700.0f : -1850.0f - 150.0f * float(5 - i);
		SceneActor* ant = Scene_AddCreature(SKELETON_TYPE_ANT, ANT_ANIM_MARCH, {x, G + kAntFeet, 0}, kAntScale, 0);
		ant->item->heading = kRight;
		ant->velocity = {250, 0, 0};
		ant->animPhase = float(i) / 6.0f;
		SceneActor* load = Scene_AddModel(INTRO_GROUP, ModelTypeOf(models[i]), {x, G + kAntFeet + 75, 0}, 0.8f, 0);
		Scene_Carry(load, ant, {0, 75, 0});
	}
}

// Level 1: the word falls in; a boxer fly flies over, punches one letter into the air and flies off.
void ScriptBoxerFly(const char* models)
{
	SceneActor* letters[6];
	for (int i = 0; i < 6; i++)
		letters[i] = DropModel(ModelTypeOf(models[i]), LetterX(i), 0.5f + 0.4f * float(i));
	SceneActor* fly = Scene_AddCreature(SKELETON_TYPE_BOXERFLY, BOXERFLY_ANIM_FLY, {-950, G + 320, 40}, 1.0f, 0);
	fly->item->heading = kRight;
	fly->velocity = {200, 0, 0};
	Scene_AddCue(4.5f, fly, {0, -100, 0}, 0, 0);
	Scene_AddCue(5.5f, fly, {0, 0, 0}, 0, 0, BOXERFLY_ANIM_PUNCH);
	Scene_AddCue(5.8f, letters[2], {0, 550, 0}, 1100, 10);
	Scene_AddCue(6.8f, fly, {260, 120, 0}, 0, 0, BOXERFLY_ANIM_FLY);
}

// Level 2: the letters pop out of the ground; a fish leaps over them, there and back.
void ScriptPondFish(const char* models)
{
	for (int i = 0; i < 6; i++)
		PopModel(ModelTypeOf(models[i]), LetterX(i), 0.3f + 0.3f * float(i));
	SceneActor* fish = Scene_AddCreature(SKELETON_TYPE_PONDFISH, PONDFISH_ANIM_LEAP, {-650, G - 80, 60}, 1.5f, 3.0f);
	fish->item->heading = kRight;
	fish->velocity = {650, 720, 0};
	fish->gravity = 720;
	fish->lands = true;
	Scene_AddCue(5.1f, fish, {0, 0, 0}, 0, 0, PONDFISH_ANIM_SWIM);
	Scene_AddCue(5.6f, fish, {-650, 720, 0}, 720, 0, PONDFISH_ANIM_LEAP, kLeft);
}

// Level 3: the word stands; after a second a giant foot stamps down and scatters it.
void ScriptFoot(const char* models)
{
	constexpr float kStampTime = 1.0f, kFallSpeed = 1800.0f, kStartHeight = 900.0f;
	SceneActor* letters[6];
	for (int i = 0; i < 6; i++)
		letters[i] = Scene_AddModel(INTRO_GROUP, ModelTypeOf(models[i]), {LetterX(i), G, 0}, 1.0f, 0);
	SceneActor* foot = Scene_AddCreature(SKELETON_TYPE_FOOT, FOOT_ANIM_STAMP, {0, G + kStartHeight, -60}, 1.5f, kStampTime);
	foot->item->heading = kRight;
	foot->velocity = {0, -kFallSpeed, 0};
	foot->lands = true;
	foot->floorY = G;
	const float impact = kStampTime + kStartHeight / kFallSpeed;
	for (int i = 0; i < 6; i++)
		Scene_AddCue(impact, letters[i], {LetterX(i) * 2.4f, 700, 250}, 1500, i < 3 ? -7.0f : 7.0f);
}

// Level 4: no ground; a dragonfly crosses the sky towing the word behind it.
void ScriptDragonFly(const char* models)
{
	SceneActor* dragonfly = Scene_AddCreature(SKELETON_TYPE_DRAGONFLY, DRAGONFLY_ANIM_FLY, {-900, 700, 0}, 1.5f, 0);
	dragonfly->item->heading = kRight;
	dragonfly->velocity = {220, -35, 0};
	for (int i = 0; i < 6; i++)
	{
		SceneActor* letter = Scene_AddModel(INTRO_GROUP, ModelTypeOf(models[i]), {-900, 700, 0}, 1.0f, 0);
		Scene_Carry(letter, dragonfly, {-230.0f - 110.0f * float(5 - i), -70, 0});
	}
}

// Level 5: the word falls in while a bee circles it; the bee stings one letter, which jumps.
void ScriptBee(const char* models)
{
	SceneActor* letters[6];
	for (int i = 0; i < 6; i++)
		letters[i] = DropModel(ModelTypeOf(models[i]), LetterX(i), 0.5f + 0.4f * float(i));
	SceneActor* bee = Scene_AddCreature(SKELETON_TYPE_FLYINGBEE, FLYINGBEE_ANIM_FLY, {0, 0, 0}, 1.0f, 0);
	Scene_Orbit(bee, {0, G + 260, 0}, 380, float(M_PI), 1.2f);
	Scene_AddCue(5.0f, letters[2], {0, 500, 0}, 1000, 12);
}

// Level 7: the word falls in; a winged fire ant lands beside it, breathes fire, the letters jump, it leaves.
void ScriptFireAnt(const char* models)
{
	constexpr float kAntFeet = 108 * 1.2f;
	SceneActor* letters[6];
	for (int i = 0; i < 6; i++)
		letters[i] = DropModel(ModelTypeOf(models[i]), LetterX(i), 0.5f + 0.4f * float(i));
	SceneActor* ant = Scene_AddCreature(SKELETON_TYPE_WINGEDFIREANT, FIREANT_ANIM_FLY, {1070, G + 400, 60}, 1.2f, 0);
	ant->item->heading = kLeft;
	ant->velocity = {-260, -60, 0};
	ant->lands = true;
	ant->floorY = G + kAntFeet;
	Scene_AddCue(2.5f, ant, {0, -250, 0}, 0, 0);
	Scene_AddCue(3.2f, ant, {0, 0, 0}, 0, 0, FIREANT_ANIM_STAND);
	Scene_AddCue(4.0f, ant, {0, 0, 0}, 0, 0, FIREANT_ANIM_BREATHE);
	for (int i = 0; i < 6; i++)
		Hop(4.3f + 0.15f * float(5 - i), letters[i], 420);
	Scene_AddCue(6.0f, ant, {-120, 300, 0}, 0, 0, FIREANT_ANIM_FLY);
}

// Level 8: no creature; the letters pop out of the ant hill one by one, then hop in a wave.
void ScriptPopUp(const char* models)
{
	SceneActor* letters[6];
	for (int i = 0; i < 6; i++)
		letters[i] = PopModel(ModelTypeOf(models[i]), LetterX(i), 0.4f + 0.35f * float(i));
	for (int i = 0; i < 6; i++)
		Hop(4.0f + 0.12f * float(i), letters[i], 300);
}

using ScriptRoutine = void (*)(const char*);
constexpr ScriptRoutine kScripts[NUM_LEVELS] = {ScriptMarchingAnts, ScriptBoxerFly, ScriptPondFish, ScriptFoot,
	ScriptDragonFly, ScriptBee, nullptr, ScriptFireAnt, ScriptPopUp, nullptr};

// Per level: the camera's eye and target (the sky level looks up at its flight path).
void PlaceCamera(int level)
{
	const float lift = level == kFirstHoverLevel ? 650.0f : 0.0f;
	gScreenCamera.from = {0, G + 260 + lift, 750};
	gScreenCamera.to = {0, G + 110 + lift, 0};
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
	if (levelIndex < 0 || levelIndex >= NUM_LEVELS)
		return 0;
	if (!kScripts[levelIndex])   // "LEVEL", one or two digits, then 5 seconds
		return 1.0f + 2.5f + (levelIndex + 1 >= 10 ? 0.5f : 0.0f) + 5.0f;
	return kIntroLength[levelIndex];
}

int LevelIntroCreature(int levelIndex)
{
	return levelIndex >= 0 && levelIndex < NUM_LEVELS ? kIntroSkeletons[levelIndex] : -1;
}

void LevelIntro_BeginScript(int levelIndex)
{
	Scene_Reset();
	PlaceCamera(levelIndex);
	gCameraMode = levelIndex == kFirstHoverLevel ? 1 : 0;
	if (levelIndex < 0 || levelIndex >= NUM_LEVELS)
	{
		gScriptLength = 0;
		return;
	}
	if (kScripts[levelIndex])
	{
		kScripts[levelIndex](kIntroModels[levelIndex]);
		gScriptLength = kIntroLength[levelIndex];
	}
	else
		gScriptLength = ScriptLevelNumber(levelIndex);
}

bool LevelIntro_StepScript(float dt)
{
	Scene_Step(dt);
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
	return gSceneTimeline.time >= gScriptLength;
}

void RunLevelIntro()
{
	const int level = gLevelIndex;
	Screen_PlaySong(LevelIntroSong(gLevelKind), true);
	Screen_LoadSoundBank(SOUND_BANK_MENU);
	gScreenCamera = {{0, 0, 800}, {0, 0, 0}, 1.0f, 70, 4000, {0, 0, 0, 1}};
	for (int c = 0; c < 4; c++)
		gScreenCamera.clearColor[c] = kIntroClearColors[gLevelKind][c];
	PlaceCamera(level);
	Screen_SetupView();
	Screen_LoadModelFile(":Models:LevelIntro.3dmf", INTRO_GROUP);
	if (LevelIntroCreature(level) >= 0)
		Screen_LoadSkeletonType(LevelIntroCreature(level));
	InitParticleGroups();

	if (level != kFirstHoverLevel)
	{
		// The ground reaches further toward the camera than behind the letters, so that it fills the view.
		Screen_AddModel(INTRO_GROUP, INTRO_MODEL_GROUND, {0, G, kGroundShift}, 1.5f, 0);
		for (int pair = 0; pair < 3; pair++)
			for (float side : {-1.0f, 1.0f})
			{
				ScreenItem* piece = Screen_AddModel(INTRO_GROUP, INTRO_MODEL_SIDE_FIRST + pair,
					{side * (520.0f + 110.0f * float(pair)), G, 120.0f - 170.0f * float(pair)}, 1.0f, 0);
				piece->heading = side * 0.4f * float(pair + 1);
			}
	}
	// The backdrop stands behind the scene, as seen from the camera (the models face +z).
	const int backdrop = gLevelKind == LEVEL_KIND_FOREST ? INTRO_MODEL_BACKDROP_FOREST
		: (gLevelKind == LEVEL_KIND_NIGHT || gLevelKind == LEVEL_KIND_ANTHILL) ? INTRO_MODEL_BACKDROP_DARK
		: INTRO_MODEL_BACKDROP_DAY;
	ScreenItem* sky = Screen_AddModel(INTRO_GROUP, backdrop, {0, level == kFirstHoverLevel ? 400.0f : 0.0f, -400}, 6.0f, 0);
	if (sky->node)
		sky->node->StatusBits |= STATUS_BIT_UNLIT | STATUS_BIT_NOZWRITE | STATUS_BIT_FOGFREE;

	LevelIntro_BeginScript(level);
	ClearAllInputs();
	StartFadeEvent(true);
	Screen_TraceReady("level-intro");

	for (;;)
	{
		const float dt = Screen_BeginFrame();
		const bool over = LevelIntro_StepScript(dt);
		Screen_UpdateCamera();
		MoveParticleGroups();
		QD3D_MoveShards();
		Screen_EndFrame();
		if (over || UserWantsToLeave())
			break;
	}

	FadeOutScreen(false);
	GetNewClick();
	Scene_Reset();
	Screen_DeleteAllItems();
	DeleteAllObjNodes();
	FreeParticleGroups();
	Screen_FreeAllSkeletonTypes();
	Screen_FreeAllModelGroups();
	QD3D_FreeShards();
	Screen_DisposeSoundBank(SOUND_BANK_MENU);
	Screen_DisposeView();
}
