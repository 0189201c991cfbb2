// Level art: everything a level draws and plays, loaded in a fixed order before the level starts.
#pragma once

#include <cstdint>

constexpr int LEVEL_ART_MAX_MODEL_FILES = 2;
constexpr int LEVEL_ART_MAX_SKELETONS = 7;

struct LevelArtModelFile
{
	const char* path;      // colon path in the data folder
	int group;             // model group slot
};

struct LevelArtSkeleton
{
	int type;              // skeleton type number
	int onlyOnLevel;       // -1: always; else only on this level index
};

// What one level kind loads after the global art.
struct LevelArtEntry
{
	const char* playfield[2];                              // by area index
	LevelArtModelFile models[LEVEL_ART_MAX_MODEL_FILES];
	int numModels;
	LevelArtSkeleton skeletons[LEVEL_ART_MAX_SKELETONS];   // in load order
	int numSkeletons;
	int soundBank;
};

extern const LevelArtEntry kLevelArt[6];

// The playfield file of a level kind and area ("LoadLevelArt: unsupported level #" for an unknown kind).
const char* LevelPlayfieldPath(int levelKind, int areaIndex);

// Loads the current level's art from gLevelIndex, gLevelKind and gAreaIndex: global model groups 2 and 3, the
// main sound bank, the player's, lady bug's and buddy's skeletons, then the kind's playfield, models,
// skeletons and sound bank, and finally bakes the item shadows with the game view's first fill light.
void LoadLevelArt();
