// Level art: the global art, then the per-kind table (playfield first, then models, skeletons, sound bank).
#include "Terrain/LevelArt.h"

#include "Audio/Sound.h"
#include "QD3D/ModelGroups.h"
#include "QD3D/View.h"
#include "Skeleton/SkeletonDef.h"
#include "Skeleton/SkeletonFile.h"
#include "System/Alerts.h"
#include "System/GameFlow.h"
#include "System/StartUp.h"
#include "Terrain/ItemShadows.h"
#include "Terrain/Playfield.h"
#include "Toolbox/HostFiles.h"

// Indexed by level kind. numModels and numSkeletons must match the filled entries, because
// LoadLevelArt loops on them. Pond and night use the same playfield for both areas, and the ant
// king's 9 limits that skeleton to level index 9.
const LevelArtEntry kLevelArt[6] = {
	// 0 lawn
	{{":Terrain:Training.ter", ":Terrain:Lawn.ter"},
		{{":Models:Lawn_Models1.3dmf", MODEL_GROUP_LEVELSPECIFIC}, {":Models:Lawn_Models2.3dmf", MODEL_GROUP_LEVELEXTRA}}, 2,
		{{SKELETON_TYPE_BOXERFLY, -1}, {SKELETON_TYPE_SLUG, -1}, {SKELETON_TYPE_ANT, -1}}, 3,
		SOUND_BANK_LAWN},
	// 1 pond
	{{":Terrain:Pond.ter", ":Terrain:Pond.ter"},
		{{":Models:Pond_Models.3dmf", MODEL_GROUP_LEVELSPECIFIC}}, 1,
		{{SKELETON_TYPE_MOSQUITO, -1}, {SKELETON_TYPE_WATERBUG, -1}, {SKELETON_TYPE_PONDFISH, -1},
			{SKELETON_TYPE_SKIPPY, -1}, {SKELETON_TYPE_SLUG, -1}}, 5,
		SOUND_BANK_POND},
	// 2 forest
	{{":Terrain:Beach.ter", ":Terrain:Flight.ter"},
		{{":Models:Forest_Models.3dmf", MODEL_GROUP_LEVELSPECIFIC}}, 1,
		{{SKELETON_TYPE_DRAGONFLY, -1}, {SKELETON_TYPE_FOOT, -1}, {SKELETON_TYPE_SPIDER, -1},
			{SKELETON_TYPE_CATERPILLAR, -1}, {SKELETON_TYPE_BAT, -1}, {SKELETON_TYPE_FLYINGBEE, -1},
			{SKELETON_TYPE_ANT, -1}}, 7,
		SOUND_BANK_FOREST},
	// 3 hive
	{{":Terrain:BeeHive.ter", ":Terrain:QueenBee.ter"},
		{{":Models:BeeHive_Models.3dmf", MODEL_GROUP_LEVELSPECIFIC}}, 1,
		{{SKELETON_TYPE_LARVA, -1}, {SKELETON_TYPE_FLYINGBEE, -1}, {SKELETON_TYPE_WORKERBEE, -1},
			{SKELETON_TYPE_QUEENBEE, -1}}, 4,
		SOUND_BANK_HIVE},
	// 4 night
	{{":Terrain:Night.ter", ":Terrain:Night.ter"},
		{{":Models:Night_Models.3dmf", MODEL_GROUP_LEVELSPECIFIC}}, 1,
		{{SKELETON_TYPE_WINGEDFIREANT, -1}, {SKELETON_TYPE_FIREFLY, -1}, {SKELETON_TYPE_CATERPILLAR, -1},
			{SKELETON_TYPE_SLUG, -1}, {SKELETON_TYPE_ROACH, -1}, {SKELETON_TYPE_ANT, -1}}, 6,
		SOUND_BANK_NIGHT},
	// 5 ant hill
	{{":Terrain:AntHill.ter", ":Terrain:AntKing.ter"},
		{{":Models:AntHill_Models.3dmf", MODEL_GROUP_LEVELSPECIFIC}}, 1,
		{{SKELETON_TYPE_ANTKING, 9}, {SKELETON_TYPE_SLUG, -1}, {SKELETON_TYPE_ANT, -1},
			{SKELETON_TYPE_WINGEDFIREANT, -1}, {SKELETON_TYPE_ROOTSWING, -1}, {SKELETON_TYPE_ROACH, -1}}, 6,
		SOUND_BANK_ANTHILL},
};

namespace {

Mirel::FSSpec DataSpec(const char* colonPath)
{
	Mirel::FSSpec spec = {};
	// A missing file is reported by the loader that opens it.
	Mirel::FSMakeFSSpec(gDataFolderSpec.vRefNum, gDataFolderSpec.parID, colonPath, &spec);
	return spec;
}

void LoadModelFile(const char* colonPath, int group)
{
	const Mirel::FSSpec spec = DataSpec(colonPath);
	LoadGrouped3DMF(&spec, group);
}

}  // namespace

const char* LevelPlayfieldPath(int levelKind, int areaIndex)
{
	if (levelKind < 0 || levelKind >= NUM_LEVEL_KINDS)
		ShowFatalAlert("LoadLevelArt: unsupported level #");
	// Any area index other than 1 gets the kind's first playfield.
	return kLevelArt[levelKind].playfield[areaIndex == 1 ? 1 : 0];
}

void LoadLevelArt()
{
	// The global art is loaded before any level-kind art, so it is present whatever the kind.
	LoadModelFile(":Models:Global_Models1.3dmf", MODEL_GROUP_SHARED1);
	LoadModelFile(":Models:Global_Models2.3dmf", MODEL_GROUP_SHARED2);
	LoadSoundBank(SOUND_BANK_MAIN);
	LoadASkeleton(SKELETON_TYPE_DOODLEBUG);
	LoadASkeleton(SKELETON_TYPE_LADYBUG);
	LoadASkeleton(SKELETON_TYPE_BUDDY);

	// Checks gLevelKind before kLevelArt is indexed on the next line.
	const char* playfield = LevelPlayfieldPath(gLevelKind, gAreaIndex);
	const LevelArtEntry& entry = kLevelArt[gLevelKind];

	const Mirel::FSSpec spec = DataSpec(playfield);
	// The playfield is loaded before the kind's models and skeletons.
	LoadPlayfield(&spec);
	for (int i = 0; i < entry.numModels; i++)
		LoadModelFile(entry.models[i].path, entry.models[i].group);
	for (int i = 0; i < entry.numSkeletons; i++)
	{
		const LevelArtSkeleton& s = entry.skeletons[i];
		// −1 loads the skeleton on every level of the kind; any other value loads it only when it
		// equals gLevelIndex.
		if (s.onlyOnLevel < 0 || s.onlyOnLevel == gLevelIndex)
			LoadASkeleton(s.type);
	}
	LoadSoundBank(entry.soundBank);

	GAME_ASSERT(gGameView);
	// Must come after LoadPlayfield, since the shadows darken the loaded floor's vertex colours;
	// it uses the game view's first fill light.
	BakeItemShadows(gGameView->fillDirection[0]);
}
