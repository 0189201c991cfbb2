// The main menu: six pickable icons, the selected one lifted toward the camera, and a spider that walks to
// the chosen one.
#include "Screens/MainMenu.h"

#include "Input/Input.h"
#include "Persistence/SavedGames.h"
#include "Screens/FileSelect.h"
#include "Screens/HelpScreens.h"
#include "Screens/HighScoreScreen.h"
#include "Screens/ScreenFramework.h"
#include "Screens/Settings.h"
#include "System/Alerts.h"
#include "System/GameFlow.h"
#include "Objects/ObjectNodes.h"
#include "QD3D/MeshEffects.h"
#include "QD3D/ModelGroups.h"
#include "QD3D/Renderer.h"
#include "QD3D/View.h"
#include "System/DebugOverlay.h"

#include <cmath>

namespace {

// One menu icon: the model type shown and its x, y centre in the icons' plane, z 0.
struct MainMenuIcon
{
	int modelType;
	float x, y;
};

// Indexed by pick ID.
constexpr MainMenuIcon kMainMenuIcons[NUM_MAINMENU_PICKS] = {
	{0, -90, -67}, {2, 10, 50}, {3, -90, 30}, {4, 30, -110}, {5, 100, -40}, {6, 80, 30},
};

// The side length of the square pick quad centred on each icon.
constexpr float kIconPickSize = 40.0f;
// The selection glows as a disc around the icon, just in front of the backdrop leaf (whose face is 37 units
// behind the icons' plane).
constexpr SelectionStyle kIconSelection = {-34.0f, 30.0f, 50.0f};
// Walker speed in units per second. The turn rate counts half turns per second (maxTurn = rate × π
// × dt). Reach is the radius that counts as arrived.
constexpr float kWalkerSpeed = 40.0f;
constexpr float kWalkerTurnRate = 1.0f;
constexpr float kWalkerReach = 20.0f;
constexpr float kWalkerGiveUpSeconds = 6.0f;   // the walk never holds the menu longer than this
constexpr float kCameraPull = 600.0f;
constexpr float kCameraMinDistance = 20.0f;
constexpr Point3D kCameraRest = {0, 0, 250};

constexpr int kSpiderAnimIdle = 0;
constexpr int kSpiderAnimWalk = 2;

// Brings an angle into [-π, π] by whole turns, so any size works. For example, 4 becomes 4 - 2π ≈
// -2.28.
float WrapAngle(float a)
{
	while (a > float(M_PI))
		a -= 2.0f * float(M_PI);
	while (a < -float(M_PI))
		a += 2.0f * float(M_PI);
	return a;
}

// The camera floats toward its resting point with a pull that weakens with distance.
void FloatCamera(Vector3D* velocity, float dt)
{
	Point3D& eye = gScreenCamera.from;
	const Vector3D d = {kCameraRest.x - eye.x, kCameraRest.y - eye.y, kCameraRest.z - eye.z};
	const float dist = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
	// Skipping the pull at the rest point avoids dividing by a zero distance.
	if (dist > 0.0001f)
	{
		// The velocity gains pull × dt / max(dist, 20) along the unit direction to rest. At dist
		// 100 that is 6 × dt per frame, and it is capped at 30 × dt inside 20 units. Nothing damps
		// the velocity, so the eye keeps swinging around the rest point.
		const float k = kCameraPull * dt / std::fmax(dist, kCameraMinDistance) / dist;
		velocity->x += d.x * k;
		velocity->y += d.y * k;
		velocity->z += d.z * k;
	}
	eye.x += velocity->x * dt;
	eye.y += velocity->y * dt;
	eye.z += velocity->z * dt;
	// The view is refreshed after the eye moves.
	Screen_UpdateCamera();
}

// Clears old pick targets, then builds the camera, view, model group 1, spider skeleton and sound
// bank. It returns the spider item through walkerItem for the walk. Each icon model is bound to
// the pick it belongs to.
void BuildMainMenuScene(ScreenItem** walkerItem)
{
	Screen_DeletePickTargets();
	gScreenCamera = {{kCameraRest.x, kCameraRest.y, kCameraRest.z}, {0, 0, 0}, 1.0f, 40, 2000, {0, 0, 0, 1}};
	Screen_SetupView();
	Screen_LoadModelFile(":Models:MainMenu.3dmf", 1);
	Screen_LoadSkeletonType(SKELETON_TYPE_SPIDER);
	Screen_LoadSoundBank(SOUND_BANK_MENU);

	// The backdrop stands 40 units behind the icon plane.
	Screen_AddModel(1, 1, {0, 0, -40}, 1.0f, 0);   // the backdrop behind the icons
	Screen_SetSelectionStyle(kIconSelection);
	for (int pick = 0; pick < NUM_MAINMENU_PICKS; pick++)
	{
		const MainMenuIcon& icon = kMainMenuIcons[pick];
		Screen_BindItemToPick(Screen_AddModel(1, icon.modelType, {icon.x, icon.y, 0}, 1.0f, 0), pick);
		Screen_NewPickQuad({icon.x, icon.y, 0}, kIconPickSize, kIconPickSize, pick);
	}
	// The spider starts below the centre, 7 units in front of the icon plane.
	ScreenItem* walker = Screen_AddSkeleton(SKELETON_TYPE_SPIDER, kSpiderAnimIdle, {0, -40, 7}, 0.2f, 0);
	walker->heading = float(M_PI) / 2.0f;   // faces up the screen
	*walkerItem = walker;

	ClearAllInputs();
	StartFadeEvent(true);
}

// Undoes BuildMainMenuScene after the fade. fadeMusic is passed on to FadeOutScreen.
void TearDownMainMenu(bool fadeMusic)
{
	FadeOutScreen(fadeMusic);
	Screen_DeletePickTargets();
	Screen_DeleteAllItems();
	DeleteAllObjNodes();
	Screen_FreeAllSkeletonTypes();
	Screen_FreeAllModelGroups();
	Screen_DisposeSoundBank(SOUND_BANK_MENU);
	Screen_DisposeView();
}

// Walks the spider to the icon unless the player skips it.
void WalkToIcon(ScreenItem* walkerItem, int pick)
{
	// The walk runs on a copy of the spider's position and heading, which is written back to the
	// item each frame.
	MenuWalker walker = {walkerItem->position.x, walkerItem->position.y, walkerItem->heading};
	// For a skeleton item, type holds the animation, so this switches the spider to walking.
	walkerItem->type = kSpiderAnimWalk;
	float elapsed = 0;
	Vector3D cameraVelocity = {0, 0, 0};
	for (;;)
	{
		const float dt = Screen_BeginFrame();
		const bool arrived = StepMenuWalker(&walker, kMainMenuIcons[pick].x, kMainMenuIcons[pick].y, dt);
		walkerItem->position.x = walker.x;
		walkerItem->position.y = walker.y;
		walkerItem->heading = walker.heading;
		FloatCamera(&cameraVelocity, dt);
		Screen_EndFrame();
		elapsed += dt;
		// The walk ends on arrival or after kWalkerGiveUpSeconds, whichever comes first.
		if (arrived || elapsed > kWalkerGiveUpSeconds)
			break;
		// A click or confirm key cuts the walk short.
		if (GetNewClick() || GetNewKeyState(kKey_MenuPadConfirm) || GetNewKeyState(kKey_MenuConfirm))
			break;
	}
	walkerItem->type = kSpiderAnimIdle;
}

}  // namespace

//---------------------------------------------------------------------------------------------
// Pure pieces
//---------------------------------------------------------------------------------------------
bool StepMenuWalker(MenuWalker* walker, float targetX, float targetY, float dt)
{
	const float dx = targetX - walker->x;
	const float dy = targetY - walker->y;
	// A walker already within reach does not move.
	if (dx * dx + dy * dy <= kWalkerReach * kWalkerReach)
		return true;

	const float wanted = std::atan2(dy, dx);
	const float diff = WrapAngle(wanted - walker->heading);
	const float maxTurn = kWalkerTurnRate * float(M_PI) * dt;
	// The turn is clamped to ±maxTurn. At dt 0.1 it can turn at most about 0.31 rad, and it then
	// moves 4 units along the new heading.
	walker->heading = WrapAngle(walker->heading + std::fmax(-maxTurn, std::fmin(maxTurn, diff)));
	walker->x += std::cos(walker->heading) * kWalkerSpeed * dt;
	walker->y += std::sin(walker->heading) * kWalkerSpeed * dt;

	// Reach is tested again after the move, so arrival is reported in the same step.
	const float ex = targetX - walker->x, ey = targetY - walker->y;
	return ex * ex + ey * ey <= kWalkerReach * kWalkerReach;
}

bool UpdateIdleTimer(IdleTimer* timer, bool playerMoved, float dt)
{
	// Any movement restarts the count. Otherwise dt accumulates until MAINMENU_IDLE_SECONDS.
	if (playerMoved)
		timer->seconds = 0;
	else
		timer->seconds += dt;
	return timer->seconds >= MAINMENU_IDLE_SECONDS;
}

//---------------------------------------------------------------------------------------------
// RunMainMenu
//---------------------------------------------------------------------------------------------
bool RunMainMenu()
{
	// The menu is rebuilt from scratch each time a sub-screen or a failed restore returns here.
	for (;;)
	{
		Screen_PlaySong(SONG_MENU, true);
		gWarpToLevel = false;

		ScreenItem* walker = nullptr;
		BuildMainMenuScene(&walker);

		Screen_TraceReady("main-menu");
	// The camera starts at rest, so this first velocity is what sets it swinging.
	Vector3D cameraVelocity = {10, -5, 1};
		IdleTimer idle = {0};
		int pick = -1;
		bool stoodIdle = false;
		for (;;)
		{
			const float dt = Screen_BeginFrame();
			// GetHoveredPick's result is used as "player moved" for the idle timer.
			const bool moved = GetHoveredPick();
			FloatCamera(&cameraVelocity, dt);
			Screen_EndFrame();

			// Idle is tested before picks, so it wins if both happen in one frame.
			if (UpdateIdleTimer(&idle, moved, dt))
			{
				stoodIdle = true;
				break;
			}
			// A pick only counts when the hovered ID is one of the menu's picks.
			if (Screen_ChosePick() && gHoveredPick >= 0 && gHoveredPick < NUM_MAINMENU_PICKS)
			{
				pick = gHoveredPick;
				break;
			}
		}

		// Quit happens at once, with no walk or teardown.
		if (pick == MAINMENU_PICK_QUIT)
			ShutdownAndQuit();
		if (pick >= 0)
		{
			Screen_HideCursor();
			WalkToIcon(walker, pick);
		}

		// The music is faded only for high scores and new game.
		TearDownMainMenu(pick == MAINMENU_PICK_HIGHSCORES || pick == MAINMENU_PICK_NEWGAME);
		// The save slot is cleared after every menu exit, before any sub-screen runs.
		gCurrentSaveSlot = -1;

		if (stoodIdle)
			return true;

		switch (pick)
		{
			case MAINMENU_PICK_HELP:
				RunHelpScreens();
				break;

			case MAINMENU_PICK_HIGHSCORES:
				LoadHighScores(0);
				break;

			case MAINMENU_PICK_SETTINGS:
				RunSettingsScreen();
				break;

			case MAINMENU_PICK_RESTORE:
			{
				// A negative slot means no file was chosen, and the menu is shown again.
				const int slot = FileSelect(FILESELECT_MODE_LOAD);
				if (slot < 0)
					break;
				// On a load error the alert is shown and the menu is rebuilt. Only a successful
				// load leaves the menu with false.
				const Mirel::OSErr err = LoadSavedGame(slot);
				if (err != Mirel::noErr)
				{
					ShowAlert("Couldn't restore game: error %d", int(err));
					break;
				}
				return false;
			}

			case MAINMENU_PICK_NEWGAME:
				return false;

			default:
				break;
		}
	}
}
