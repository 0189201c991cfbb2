// Minimal stand-ins for subsystems that have not been written yet (see the header).
#include "Player/Player.h"
#include "System/PendingSubsystems.h"

#include "Audio/Sound.h"
#include "Input/Input.h"
#include "Items/Liquids.h"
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


// ---- Enemies, items, liquids, particles ----
void ForgetSpecialObjectPointers() { gPlayerNode = nullptr; }
