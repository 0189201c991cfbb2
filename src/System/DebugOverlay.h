// Debug overlay: the debug display mode (F8), the statistics text in the top-left corner, and the
// collision-box view.

#pragma once

#include "QD3D/TriMesh.h"

#include <cstddef>
#include <cstdint>

struct ObjNode;
struct ViewSetup;

constexpr int DEBUG_MODE_COUNT = 6;
constexpr int DEBUG_TEXT_MAX_CHARS = 1024;
constexpr int DEBUG_TEXT_BUFFER_SIZE = 1024;

enum
{
	kDebugMode_Off = 0,
	kDebugMode_Stats = 1,
	kDebugMode_Collisions = 2,
	kDebugMode_Splines = 3,
	kDebugMode_Wireframe = 4,
	kDebugMode_NoTextures = 5,
};

extern int32_t gDebugMode;
extern TriMeshData* gDebugTextMesh;

// What the overlay reads from the terrain and spline managers, which install these at start-up; an
// empty slot reads as "not there" (no terrain set up, no splines to draw).
struct DebugOverlaySources
{
	bool (*terrainInfo)(long* slotsInUse, long* slotBudget);    // false: no terrain set up
	void (*drawSplines)();                                     // mode 3
};
extern DebugOverlaySources gDebugOverlaySources;

// Once per frame (start of PumpEvents): rebuilds the text in modes 1 to 3.
void UpdateDebugOverlay();
// F8 newly pressed (end of PumpEvents): next mode, text off, polygon mode for the new mode.
void DebugOverlay_NextMode();
void SetDebugText(const char* text);
// Formats the statistics into buffer (at most DEBUG_TEXT_BUFFER_SIZE bytes); returns the length.
int DebugOverlay_FormatStats(char* buffer, size_t size);

void DrawCollisionBoxes(const ObjNode* node);
// Mode 2 and 3 drawing at the end of a level's 3D drawing (plain state is set here).
void DebugOverlay_DrawLevelDebug(const ViewSetup* setup);
