// The level intro scenes and the win and lose scenes at the end of a game.
#pragma once

// The song of a level type's intro.
int LevelIntroSong(int levelKind);
// How long a level's intro script runs when nothing is skipped (seconds).
float LevelIntroSeconds(int levelIndex);

void RunLevelIntro();
void RunWinScreen();
void RunLoseScreen();
// Frame loop of the win and lose scenes; true when the player left early.
bool WaitAndDraw(float seconds, bool lose);
