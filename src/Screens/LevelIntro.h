// The level intros: before each level a short scene of its six letter models and its creature, with the
// level's song; any menu key or click skips it.
#pragma once

// The song of a level type's intro.
int LevelIntroSong(int levelKind);
// How long a level's intro script runs when nothing is skipped (seconds).
float LevelIntroSeconds(int levelIndex);
// The creature a level's intro needs (a skeleton type), or -1.
int LevelIntroCreature(int levelIndex);

// Where the intro's models stand: the top of the ground model.
constexpr float INTRO_GROUND_Y = -300.0f;

// The level's script: makes its actors (screen items; its creature type must be loaded for the
// creature to be seen), the camera and its drift. Stepping returns true once the script's time is used up.
void LevelIntro_BeginScript(int levelIndex);
bool LevelIntro_StepScript(float dt);

void RunLevelIntro();
