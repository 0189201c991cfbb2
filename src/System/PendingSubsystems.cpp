// Minimal stand-ins for subsystems that have not been written yet (see the header).
#include "System/PendingSubsystems.h"

#include "Input/Input.h"
#include "System/Alerts.h"
#include "System/GameFlow.h"
#include "QD3D/TextMesh.h"
#include "System/StartUp.h"

#include <SDL.h>

#include <GL/gl.h>


// ---- Level view (game flow) ----

// ---- Level camera ----
float gCamOrbitSpeed = 0;
void StartLevelCamera() {}
void UpdateLevelCamera() {}

// ---- Objects ----

// ---- Model groups and skeletons ----

// ---- Terrain, level art, splines, fences ----
bool gDisableDrawDelay = false;
void InitTerrainManager() {}
bool IsTerrainLoaded() { return false; }
void DrawTerrain(ViewSetup*) {}
void CreateSuperTileMemoryList() {}
void FreeSuperTileMemoryList() {}
void DisposeTerrain() {}
void ResetTerrainWindow() {}
void BuildInitialSupertiles(bool) {}
void DoMyTerrainUpdate() {}
void LoadLevelArt() {}
void UpdateSplineObjects() {}
void FreeSplineObjects() {}
void InitFenceManager() {}
void DisposeFences() {}

// ---- Player ----
PlayerInfo gPlayerInfo = {0, 3, 1.0f, 1.0f, 0};
ObjNode* gPlayerNode = nullptr;
bool gPlayerIsBug = true;
float gInvincibleTimer = 0;
bool gLiquidCheat = false;

void ResetPlayerInfo()
{
	if (!gWarpToLevel)
		gPlayerInfo = {0, 3, 1.0f, 1.0f, 0};
}

void CreatePlayerAtLevelStart() {}
void RespawnPlayer() { gPlayerIsDead = false; }
void CheckMorphKey() {}
void AddHealth(float amount)
{
	gPlayerInfo.health += amount;
	if (gPlayerInfo.health > 1.0f)
		gPlayerInfo.health = 1.0f;
}
void HurtPlayer(ObjNode*, float damage, bool, bool, bool, float)
{
	gPlayerInfo.health -= damage;
	if (gPlayerInfo.health <= 0.0f)
	{
		gPlayerInfo.health = 0.0f;
		gPlayerIsDead = true;
	}
}

// ---- Enemies, items, liquids, particles ----
void ResetEnemyCounts() {}
void ResetSpecialItemIndex() {}
void ResetItemState() {}
void CreateCyclorama() {}
void ForgetCycloramaObject() {}
void ForgetSpecialObjectPointers() { gPlayerNode = nullptr; }
void UpdateHoneyTubeTextureAnimation() {}
void UpdateRootSwingPhases() {}
void UpdateLiquidAnimation() {}
void DisposeLiquids() {}
void InitParticleGroups() {}
void MoveParticleGroups() {}
void FreeParticleGroups() {}

// ---- Infobar ----
uint32_t gInfobarUpdateBits = 0;
void LoadSpriteResources() {}
void DisposeInfobarArt() {}
void InitLevelCounters() {}
void InitInfobar() {}
void RefreshInfobar() { gInfobarUpdateBits = 0; }
void FreeInfobar() {}
void AddMoney() {}
void GetKey(int) {}


// ---- Screens ----
void RunVersionScreen() {}
void DoZefrinLogo() {}

void RunTitleScreen()
{
	// Until the screens exist: the game's name and version on the bitmap font, through the real frame.
	ViewSetup* view = nullptr;
	QD3D_SetupDefaultWindow(&view);
	TextStyle style;
	TextMesh_DefaultStyle(&style);
	style.align = kTextMeshAlignCenter;
	style.position = Point3D{0, 30, 0};
	style.scale = 1.5f;
	TextMesh_Create(&style, "VERDIL");
	style.position = Point3D{0, -20, 0};
	style.scale = 0.6f;
	TextMesh_Create(&style, "Version " VERDIL_VERSION);
	for (;;)
	{
		PollInput();
		MoveAllObjects();
		QD3D_DrawScene(view, DrawAllObjects);
		UpdateFrameTiming();
		PumpEvents();
	}
}

bool RunMainMenu() { return true; }
void RunSettingsScreen() {}
bool DoLevelSelect() { return false; }
void DoPaused() {}
void RunLevelIntro() {}
void RunBonusScreen() {}
int FileSelect(int) { return -1; }
void LoadHighScores(int32_t) {}
void RunWinScreen() {}
void RunLoseScreen() {}
void RunModelViewer() {}
