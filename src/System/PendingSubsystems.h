// Entry points of subsystems that have not been written yet, with minimal safe behaviour so that the
// shell runs end to end. Each owner deletes its entries here (declaration and definition) when the
// real routine lands, and includes its own header where these are called.
#pragma once

#include <cstdint>

#include "Objects/ObjectNodes.h"
#include "QD3D/MeshEffects.h"
#include "QD3D/Renderer.h"
#include "QD3D/View.h"
#include "System/DebugOverlay.h"

struct ObjNode;
struct ViewSetup;
struct LevelViewSettings;
using ViewDrawRoutine = void (*)(ViewSetup*);

// ---- Model groups and skeletons ----
#include "QD3D/ModelGroups.h"

// ---- Terrain, level art, splines, fences ----
void PrimeSplines();                                      // called when the terrain window is first built
void PrimeFences();
void DrawFences(ViewSetup* view);                         // from DrawTerrain
void UpdateSplineObjects();
void FreeSplineObjects();
void InitFenceManager();
void DisposeFences();

// ---- Player ----
struct PlayerInfo
{
	int32_t score;
	int16_t lives;
	float health;
	float ballTime;
	int16_t collectibleB;
};
extern PlayerInfo gPlayerInfo;
extern ObjNode* gPlayerNode;
extern Point3D gPlayerPosition;                           // kept in step with the player node's position
extern bool gPlayerIsBug;
extern float gInvincibleTimer;
extern bool gLiquidCheat;
void ResetPlayerInfo();                                   // fresh info unless gWarpToLevel
void CreatePlayerAtLevelStart();
void RespawnPlayer();                                     // the player is alive again
void CheckMorphKey();
void AddHealth(float amount);
void HurtPlayer(ObjNode* attacker, float damage, bool ignoreInvincibility, bool setWorkingVelocity,
	bool knockback, float hurtTime);

// ---- Enemies, items, liquids, particles ----
void ResetEnemyCounts();
void ResetSpecialItemIndex();                             // the items' special-item index back to -1
void ResetItemState();
void CreateCyclorama();
void SubmitCyclorama();                                   // from DrawTerrain, before everything else
void ForgetCycloramaObject();
void ForgetSpecialObjectPointers();                       // player, boss and event objects
void UpdateHoneyTubeTextureAnimation();
void UpdateRootSwingPhases();
void UpdateLiquidAnimation();
void DisposeLiquids();
void InitParticleGroups();
void MoveParticleGroups();
void DrawParticleGroup();                                 // from DrawTerrain
void FreeParticleGroups();
int32_t NewParticleGroup(uint8_t type, uint8_t flags, float gravityPull, float magnetPull, float particleSize,
	float sizeLoss, float alphaLoss, uint8_t imageIndex);          // -1: no group yet
bool AddParticleToGroup(int32_t groupID, const Point3D* where, const Vector3D* delta, float scale,
	float alpha);                                              // true: not added
bool IsParticleGroupValid(int32_t groupID);
