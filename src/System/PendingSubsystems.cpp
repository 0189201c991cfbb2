// Minimal stand-ins for subsystems that have not been written yet (see the header).
#include "System/PendingSubsystems.h"

#include "Audio/Sound.h"
#include "Input/Input.h"
#include "System/Alerts.h"
#include "System/GameFlow.h"
#include "QD3D/TextMesh.h"
#include "System/StartUp.h"
#include "Terrain/SuperTiles.h"
#include "Terrain/TerrainQueries.h"

#include <SDL.h>

#include <GL/gl.h>


// ---- Level view (game flow) ----

// ---- Objects ----

// ---- Model groups and skeletons ----

// ---- Terrain, level art, splines, fences ----
void PrimeSplines() {}
void PrimeFences() {}
void DrawFences(ViewSetup*) {}
void UpdateSplineObjects() {}
void FreeSplineObjects() {}
void InitFenceManager() {}
void DisposeFences() {}

// ---- Player ----
PlayerInfo gPlayerInfo = {0, 3, 1.0f, 1.0f, 0};
ObjNode* gPlayerNode = nullptr;
Point3D gPlayerPosition = {0, 0, 0};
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
void SubmitCyclorama() {}
void ForgetCycloramaObject() {}
void ForgetSpecialObjectPointers() { gPlayerNode = nullptr; }
void UpdateHoneyTubeTextureAnimation() {}
void UpdateRootSwingPhases() {}
void UpdateLiquidAnimation() {}
void DisposeLiquids() {}
void InitParticleGroups() {}
void MoveParticleGroups() {}
void DrawParticleGroup() {}
void FreeParticleGroups() {}
int32_t NewParticleGroup(uint8_t, uint8_t, float, float, float, float, float, uint8_t) { return -1; }
bool AddParticleToGroup(int32_t, const Point3D*, const Vector3D*, float, float) { return true; }
bool IsParticleGroupValid(int32_t) { return false; }
