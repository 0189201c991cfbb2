// Minimal stand-ins for subsystems that have not been written yet (see the header).
#include "System/PendingSubsystems.h"

#include "Input/Input.h"
#include "System/Alerts.h"
#include "System/GameFlow.h"
#include "System/StartUp.h"

#include <SDL.h>

#include <GL/gl.h>


// ---- Renderer and view ----
float gFrameStep = 1.0f / 9.0f;
float gFrameRate = 9.0f;
int32_t gDebugMode = 0;

namespace {
SDL_GLContext gPendingGLContext = nullptr;
uint64_t gPendingPreviousCounter = 0;
}  // namespace

void UpdateFrameTiming()
{
	const uint64_t frequency = SDL_GetPerformanceFrequency();
	const uint64_t now = SDL_GetPerformanceCounter();
	float rate = 9.0f;
	if (gPendingPreviousCounter != 0 && now != gPendingPreviousCounter)
		rate = float(double(frequency) / double(now - gPendingPreviousCounter));
	if (rate > 500.0f)
		rate = 500.0f;
	if (rate < 9.0f)
		rate = 9.0f;
	gPendingPreviousCounter = now;
	gFrameRate = rate;
	gFrameStep = 1.0f / rate;
}

void QD3D_DrawScene(ViewSetup*, ViewDrawRoutine)
{
	if (!gMainWindow || !gPendingGLContext)
		return;
	SDL_GL_MakeCurrent(gMainWindow, gPendingGLContext);
	glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
	glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
	SDL_GL_SwapWindow(gMainWindow);
}

ViewSetup* QD3D_GetActiveView() { return gGameView; }
void QD3D_SetupDefaultWindow(ViewSetup** view) { if (view) *view = nullptr; }
void QD3D_DisposeWindowSetup(ViewSetup** view) { if (view) *view = nullptr; }
void CreateLevelView(const LevelViewSettings&, ViewSetup** view) { if (view) *view = nullptr; }

void Render_CreateContext()
{
	if (gPendingGLContext)
		return;
	gPendingGLContext = SDL_GL_CreateContext(gMainWindow);
	GAME_ASSERT_MESSAGE(gPendingGLContext, "gGLContext");
	SDL_GL_SetSwapInterval(gLaunchOptions.vsyncMode);
}

void Render_DeleteContext()
{
	if (gPendingGLContext)
		SDL_GL_DeleteContext(gPendingGLContext);
	gPendingGLContext = nullptr;
}

void Render_FreeFadeOverlay() {}
void QD3D_CreateShards() {}
void QD3D_MoveShards() {}
void QD3D_FreeShards() {}
void FreeLensFlares() {}
void UpdateDebugOverlay() {}
void DebugOverlay_NextMode() { gDebugMode = (gDebugMode + 1) % 6; }

// ---- Level camera ----
float gCamOrbitSpeed = 0;
void StartLevelCamera() {}
void UpdateLevelCamera() {}

// ---- Objects ----
void InitObjectList() {}
void DeleteAllObjNodes() {}
void MoveAllObjects() {}
void DrawAllObjects(ViewSetup*) {}
void StartFadeEventObject(bool fadeIn) { gFadeFactor = fadeIn ? 1.0f : 0.0f; }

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

// ---- Audio ----
void InitSoundChannels() {}
void StopAllEffectChannels() {}
void StopSong() {}
void ScaleSoundVolume(float) {}
void DisposeAllSoundBanks() {}
