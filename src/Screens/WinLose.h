// The scenes at the end of a game: the lose scene (the ant king on his lava throne, the captured hero,
// fire-ant guards) and the win scene (the hero hopping on the garden throne, rescued lady bugs circling,
// the beaten ant king), each with its song, for 30 seconds or until skipped.
#pragma once

constexpr int WINLOSE_GROUP = 1;
constexpr int WINLOSE_MODEL_LOSE_THRONE = 0;
constexpr int WINLOSE_MODEL_WIN_THRONE = 1;
constexpr int LOSE_THRONE_LAVA_MESH = 5;
constexpr int WIN_THRONE_WATER_MESH = 23;
constexpr float WINLOSE_CAMERA_BACK_SPEED = 50.0f;   // units per second along z
constexpr float LAVA_EMIT_INTERVAL = 0.02f;          // seconds

// The scene's figures and camera (screen items; the skeleton types must be loaded for them to show).
void EndScene_Begin(bool lose);
// One step: figures, camera, and on the lose scene the lava timer.
void EndScene_Step(float dt, bool lose);
// Lava bursts emitted since EndScene_Begin.
int EndScene_LavaBursts();

void RunWinScreen();
void RunLoseScreen();
// Frame loop of the win and lose scenes; true when the player left early.
bool WaitAndDraw(float seconds, bool lose);
