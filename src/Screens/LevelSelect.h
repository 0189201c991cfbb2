// The level-select screen (F10 held when a game starts).
#pragma once

// True with gLevelIndex set to the picked level; false when left.
bool DoLevelSelect();
