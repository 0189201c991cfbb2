// The version screen, the developer logo and the title screen.
#include "Screens/TitleScreens.h"

#include "Input/Input.h"
#include "Screens/ScreenFramework.h"
#include "System/GameFlow.h"
#include "System/GameVersion.h"
#include "Objects/ObjectNodes.h"
#include "QD3D/MeshEffects.h"
#include "QD3D/ModelGroups.h"
#include "QD3D/Renderer.h"
#include "QD3D/View.h"
#include "System/DebugOverlay.h"

namespace {

constexpr float kVersionColor[4] = {0.6f, 1.0f, 0.8f, 1.0f};
constexpr float kGrey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
constexpr float kVersionScale = 0.3f;
constexpr float kAddressScale = 0.2f;
constexpr float kAddressSpacing = 13.0f;
// How long the logo stands when no song can be played (the song normally decides).
constexpr float kLogoSecondsWithoutSong = 7.5f;
// When no song plays, the logo ends this long after its fade-out starts, unless the fixed limit
// comes first.
constexpr float kLogoFadeOutSeconds = 0.5f;

}  // namespace

// The game was first released this year, and this version is of the same year.
const char kVersionCreditLine[] = "First released 2026. This version 2026. Verdil is a trademark of its makers.";

//---------------------------------------------------------------------------------------------
// RunVersionScreen
//---------------------------------------------------------------------------------------------
void RunVersionScreen()
{
	MakeScreenBackground(1);

	Screen_AddText(kGameWindowTitle, {0, 30, 0}, kVersionScale, kVersionColor, 0);
	Screen_AddText("www.verdil-game.example", {0, 5, 0}, kAddressScale, kWhite, 0);
	Screen_AddText("github.com/verdil-game", {0, 5 - kAddressSpacing, 0}, kAddressScale, kWhite, 0);
	// The credit line is drawn at two thirds of the address scale, about 0.133.
	Screen_AddText(kVersionCreditLine, {0, -100, 0}, kAddressScale * 2.0f / 3.0f, kGrey, 0);

	Screen_TraceReady("version");
	GetNewClick();
	// The timer falls by each frame step that Screen_BeginFrame returns, and the player can cut it
	// short.
	float timer = VERSION_SCREEN_SECONDS;
	while (timer > 0)
	{
		timer -= Screen_BeginFrame();
		QD3D_MoveShards();
		Screen_EndFrame();
		if (UserWantsToLeave())
			break;
	}
	ScreenCleanup();
}

//---------------------------------------------------------------------------------------------
// DoZefrinLogo
//---------------------------------------------------------------------------------------------
void DoZefrinLogo()
{
	// The camera sits 300 units in front of the origin, with a vertical field of view of 1 radian,
	// over a near-black clear colour.
	gScreenCamera = {{0, 0, 300}, {0, 0, 0}, 1.0f, 10, 2000, {0.02f, 0.02f, 0.05f, 1}};
	Screen_SetupView();
	Screen_LoadModelFile(":Models:Zefrin.3dmf", 1);
	Screen_AddModel(1, 0, {0, 20, 0}, 1.0f, 0);
	Screen_AddModel(1, 1, {0, -60, 0}, 1.0f, 0);
	ClearAllInputs();
	StartFadeEvent(true);
	Screen_PlaySong(SONG_ZEFRIN, false);
	// Whether a song is playing is checked right after it starts. That choice decides whether the
	// song's end or a fixed time ends the logo.
	const bool haveSong = Screen_IsSongPlaying();

	Screen_TraceReady("logo");
	float elapsed = 0;
	bool fadingOut = false;
	for (;;)
	{
		elapsed += Screen_BeginFrame();
		Screen_EndFrame();

		if (UserWantsToLeave())
		{
			// Leaving before the timed fade has begun fades out at once. Leaving after it has
			// begun just ends the loop.
			if (!fadingOut)
				FadeOutScreen(true);
			break;
		}
		// The fade-out event starts only once, after LOGO_FADE_START_SECONDS.
		if (!fadingOut && elapsed > LOGO_FADE_START_SECONDS)
		{
			StartFadeEvent(false);
			fadingOut = true;
		}
		// With a song, the loop waits for the song to end. Without one, it ends at
		// kLogoSecondsWithoutSong or half a second after the fade starts, whichever comes first.
		if (haveSong ? !Screen_IsSongPlaying() : elapsed > kLogoSecondsWithoutSong)
			break;
		if (fadingOut && !haveSong && elapsed > LOGO_FADE_START_SECONDS + kLogoFadeOutSeconds)
			break;
	}

	// Items are deleted before DeleteAllObjNodes, so no item is left holding a node that call
	// removes.
	Screen_DeleteAllItems();
	DeleteAllObjNodes();
	Screen_FreeModelGroup(1);
	Screen_DisposeView();
	Screen_StopSong();
	GetNewClick();
}

//---------------------------------------------------------------------------------------------
// RunTitleScreen
//---------------------------------------------------------------------------------------------
void RunTitleScreen()
{
	// The menu song starts before the scene is loaded and loops.
	Screen_PlaySong(SONG_MENU, true);

	gScreenCamera = {{0, 60, 420}, {0, 20, 0}, 1.0f, 20, 3000, {0.35f, 0.55f, 1.0f, 1}};
	Screen_SetupView();
	Screen_LoadModelFile(":Models:Title.3dmf", 1);
	Screen_LoadModelFile(":Models:Global_Models1.3dmf", 2);
	Screen_LoadSkeletonType(SKELETON_TYPE_DOODLEBUG);
	Screen_LoadSkeletonType(SKELETON_TYPE_WINGEDFIREANT);
	Screen_LoadSkeletonType(SKELETON_TYPE_LADYBUG);

	// The six title letters climb the slope from left to right.
	for (int letter = 0; letter < 6; letter++)
		Screen_AddModel(1, letter, {-150.0f + 60.0f * float(letter), 40.0f + 12.0f * float(letter), 0}, 1.0f, 0);
	Screen_AddModel(1, 6, {0, -40, 0}, 1.0f, 0);
	Screen_AddSkeleton(SKELETON_TYPE_DOODLEBUG, 1, {-260, -30, 40}, 0.8f, 0);
	Screen_AddSkeleton(SKELETON_TYPE_WINGEDFIREANT, 3, {240, 30, -40}, 0.7f, 0);
	Screen_AddSkeleton(SKELETON_TYPE_LADYBUG, 0, {120, 80, 20}, 0.6f, 0);

	ClearAllInputs();
	StartFadeEvent(true);
	Screen_TraceReady("title");
	// WaitWithCameraDrift returns true when the player left early. Only a full wait starts the
	// fade event and drifts for TITLE_FADE_SECONDS more, and both paths then fade the screen out.
	if (!WaitWithCameraDrift(TITLE_SCREEN_SECONDS))
	{
		StartFadeEvent(false);
		WaitWithCameraDrift(TITLE_FADE_SECONDS);
	}
	FadeOutScreen(false);

	// Teardown frees the skeleton types before the model groups and disposes of the view last.
	Screen_DeleteAllItems();
	DeleteAllObjNodes();
	Screen_FreeAllSkeletonTypes();
	Screen_FreeAllModelGroups();
	Screen_DisposeView();
}
