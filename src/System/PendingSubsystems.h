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


// ---- Enemies, items, liquids ----
void ForgetSpecialObjectPointers();                       // player, boss and event objects
