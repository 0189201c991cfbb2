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

struct ViewSetup;
using ViewDrawRoutine = void (*)(ViewSetup*);


// Renderer

// Objects
void StartFadeEventObject(bool fadeIn);                   // no event objects yet: jumps to the end value

// Model groups, skeletons, terrain
void FreeAll3DMFGroups();                                 // no model groups are loaded yet
void FreeAllSkeletonFiles();                              // no skeleton types are loaded yet
bool IsTerrainLoaded();                                   // no terrain yet
void DrawTerrain(ViewSetup* view);                        // nothing to draw

// Infobar
void DisposeInfobarArt();                                 // no infobar art loaded yet

// Audio
void StopAllEffectChannels();                             // no effects playing yet
void StopSong();                                          // no music playing yet
void ScaleSoundVolume(float factor);                      // no mixer yet

// Input
void PollInput();                                         // pumps SDL events only
void PumpEvents();                                        // window close and quit end the game
bool GetNewClick();                                       // never a click

// Toolbox layer
#include "Toolbox/ToolboxLayer.h"

// Data folder probe: whether <candidate>/Skeletons/DoodleBug.3dmf (or its ".rsrc" side file) exists.
// Stands in for ToFSSpec + FSMakeFSSpec through the host volume.
bool ProbeDataFolderCandidate(const char* candidatePath);

// Preferences (one byte per field)
struct PrefsType
{
	uint8_t kiddieMode;
	uint8_t playerRelativeKeys;
	uint8_t fullscreen;
	uint8_t lowDetail;
	uint8_t mouseSensitivity;
	uint8_t bottomBar;
	uint8_t force4x3;
	uint8_t antialiasing;
	uint8_t dragonflySteering;
};
extern PrefsType gPrefs;
void SetDefaultPrefs();                                   // defaults only; no prefs file yet


// View set-up with every default value (QD3D_DefaultViewDef + QD3D_SetupWindow once the renderer lands)
void QD3D_SetupDefaultWindow(ViewSetup** view);           // no view object yet: stays null

// Title screen and main menu: until the screens exist, keep the window up, drawing frames, until it
// is closed (PumpEvents turns the close into the orderly quit).
void RunTitleAndMenuPlaceholder();
