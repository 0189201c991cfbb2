// The developer model viewer.
#include "Screens/ModelViewer.h"

#include "Input/Input.h"
#include "Screens/ScreenFramework.h"
#include "System/GameFlow.h"
#include "System/GameVersion.h"
#include "System/StartUp.h"
#include "Skeleton/SkeletonFile.h"
#include "Objects/ObjectNodes.h"
#include "QD3D/MeshEffects.h"
#include "QD3D/ModelGroups.h"
#include "QD3D/Renderer.h"
#include "QD3D/View.h"
#include "System/DebugOverlay.h"

#include <SDL.h>

#include <cstdio>

// The model files that TAB cycles through in DGO mode, indexed by the file counter.
const char* const kModelViewerFiles[MODEL_VIEWER_NUM_FILES] = {
	":Models:Global_Models1.3dmf", ":Models:Global_Models2.3dmf", ":Models:Lawn_Models1.3dmf",
	":Models:Lawn_Models2.3dmf", ":Models:Pond_Models.3dmf", ":Models:Forest_Models.3dmf",
	":Models:BeeHive_Models.3dmf", ":Models:Night_Models.3dmf", ":Models:AntHill_Models.3dmf",
	":Models:Zefrin.3dmf", ":Models:Title.3dmf", ":Models:MainMenu.3dmf", ":Models:BonusScreen.3dmf",
	":Models:LevelIntro.3dmf", ":Models:HighScores.3dmf", ":Models:WinLose.3dmf",
};

namespace {
// Animation count of a skeleton type. It is 0 when the type is out of range or has no loaded
// definition.
int NumSkeletonAnims(int type)
{
	const SkeletonDef* def = type >= 0 && type < MAX_SKELETON_TYPES ? gSkeletonTypes[type] : nullptr;
	return def ? def->numAnims : 0;
}
}  // namespace

// Wraps forwards or backwards. Going backwards adds count - 1, so from 0 of 16 the result is 15. A
// count of 0 or less gives 0.
int ModelViewerStep(int index, int count, bool backwards)
{
	if (count <= 0)
		return 0;
	return (index + (backwards ? count - 1 : 1)) % count;
}

void RunModelViewer()
{
	gScreenCamera = {{0, 100, 500}, {0, 50, 0}, 1.0f, 10, 5000, {0.3f, 0.3f, 0.35f, 1}};
	Screen_SetupView();
	Screen_ShowCursor();

	bool showSkeletons = true;
	int skeleton = 0, anim = 0, file = 0, model = 0;
	float scale = 1.0f;
	ScreenItem* shown = nullptr;
	// The scene is rebuilt only on frames where a key has set this flag.
	bool rebuild = true;
	ClearAllInputs();

	for (;;)
	{
		if (rebuild)
		{
			Screen_DeleteAllItems();
			DeleteAllObjNodes();
			if (showSkeletons)
			{
				// Only the selected skeleton type stays loaded.
				Screen_FreeAllSkeletonTypes();
				Screen_LoadSkeletonType(skeleton);
				shown = Screen_AddSkeleton(skeleton, anim, {0, 0, 0}, scale, 0);
			}
			else
			{
				// Model group 0 is freed and reloaded from the selected file on each rebuild.
				Screen_FreeModelGroup(0);
				Screen_LoadModelFile(kModelViewerFiles[file], 0);
				shown = Screen_AddModel(0, model, {0, 0, 0}, scale, 0);
			}
			rebuild = false;
		}

		// The current selection and key help are shown in the window title each frame.
		char title[160];
		if (showSkeletons)
			std::snprintf(title, sizeof(title), "Skeleton %d/%d [TAB], Anim %d/%d [ENTER]. Press [SPACE] for DGOs.",
				skeleton + 1, MODEL_VIEWER_NUM_SKELETONS, anim + 1, NumSkeletonAnims(skeleton));
		else
			std::snprintf(title, sizeof(title), "3DMF Group %s (%d/%d) [TAB], DGO %d/%d [ENTER]. Press [SPACE] for skeletons.",
				kModelViewerFiles[file], file + 1, MODEL_VIEWER_NUM_FILES, model + 1, int(gNumObjectsInGroupList[0]));
		if (gMainWindow)
			SDL_SetWindowTitle(gMainWindow, title);

		// Nothing moves between the two calls. The frame only draws the shown item and polls
		// input.
		Screen_BeginFrame();
		Screen_EndFrame();

		const bool shift = GetScancodeState(SDL_SCANCODE_LSHIFT) || GetScancodeState(SDL_SCANCODE_RSHIFT);
		// MenuBack is read as held, not as newly pressed.
		if (GetKeyState(kKey_MenuBack))
			break;
		if (GetNewScancodeState(SDL_SCANCODE_SPACE))
		{
			showSkeletons = !showSkeletons;
			rebuild = true;
		}
		if (GetNewScancodeState(SDL_SCANCODE_TAB))
		{
			if (showSkeletons)
			{
				skeleton = ModelViewerStep(skeleton, MODEL_VIEWER_NUM_SKELETONS, shift);
				anim = 0;
			}
			else
			{
				file = ModelViewerStep(file, MODEL_VIEWER_NUM_FILES, shift);
				model = 0;
			}
			rebuild = true;
		}
		if (GetNewScancodeState(SDL_SCANCODE_RETURN))
		{
			if (showSkeletons)
			{
				// Changing the animation only sets the item's type, with no rebuild. With no
				// animations the index stays 0.
				anim = ModelViewerStep(anim, NumSkeletonAnims(skeleton), shift);
				if (shown)
					shown->type = int16_t(anim);
			}
			else
			{
				// The count is at least 1, so an empty group keeps the model index at 0.
				model = ModelViewerStep(model, gNumObjectsInGroupList[0] > 0 ? gNumObjectsInGroupList[0] : 1, shift);
				rebuild = true;
			}
		}
		if (GetNewScancodeState(SDL_SCANCODE_Z) && shown)
		{
			// Z halves the scale and Shift+Z doubles it. The value is kept, so rebuilt items start
			// at it.
			scale = shift ? scale * 2.0f : scale * 0.5f;
			shown->scale = scale;
		}
	}

	// Restores the game's window title after the viewer's titles.
	if (gMainWindow)
		SDL_SetWindowTitle(gMainWindow, kGameWindowTitle);
	Screen_DeleteAllItems();
	DeleteAllObjNodes();
	Screen_FreeModelGroup(0);
	Screen_FreeAllSkeletonTypes();
	Screen_DisposeView();
	Screen_HideCursor();
}
