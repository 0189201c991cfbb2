// The developer model viewer (F1 at start-up): every skeleton type with each of its animations, and
// every model of the game's model files.
#pragma once

constexpr int MODEL_VIEWER_NUM_SKELETONS = 24;
constexpr int MODEL_VIEWER_NUM_FILES = 16;

extern const char* const kModelViewerFiles[MODEL_VIEWER_NUM_FILES];

// Steps an index forward or backward through count entries, wrapping.
int ModelViewerStep(int index, int count, bool backwards);

void RunModelViewer();
