// The screen framework shared by every menu and transition screen: the screen's scene (a table of the
// texts, models and creatures it shows), its pick targets with mouse, keyboard and controller
// selection (gHoveredPick), the selection highlight, the frame loop, the shared menu background, spider
// buttons and tweens.
//
// Invariants: at most MAX_SCREEN_ITEMS scene items and MAX_PICK_TARGETS pick targets exist; pick
// targets keep the order in which they were made, which is also the keyboard order; gMenuFocus is -1
// or the index of a live pick target. Every frame drawn while gHoveredPick names a live pick target
// shows the selection plate behind that target; no plate is shown otherwise.
#pragma once

#include "Audio/Sound.h"
#include "QD3D/QD3DMath.h"
#include "Skeleton/SkeletonDef.h"

#include <cstdint>

struct ViewSetup;
struct ObjNode;

constexpr int MAX_SCREEN_ITEMS = 320;
constexpr int MAX_PICK_TARGETS = 64;
constexpr int SCREEN_TEXT_LENGTH = 96;
constexpr int32_t NO_PICK = -1;

// ---- Scene items ----
enum ScreenItemKind : uint8_t
{
	kScreenItem_Text = 0,
	kScreenItem_Model,      // a model of a model group
	kScreenItem_Skeleton,   // a creature of a skeleton type
	kScreenItem_Plate,      // a flat rounded panel, plateWidth x plateHeight (the selection highlight)
};

struct ScreenItem
{
	bool used;
	uint8_t kind;
	bool hidden;
	int32_t sortKey;
	Point3D position;
	float scale;
	float heading;
	float opacity;
	float color[4];
	int16_t group;          // model group, or skeleton type
	int16_t type;           // model type, or skeleton animation
	float animSpeed;
	int32_t intVar;         // a pick ID kept by buttons
	char text[SCREEN_TEXT_LENGTH];
	int8_t align;           // texts: kTextMeshAlign*
	float plateWidth;
	float plateHeight;
	// Items bound to a pick target lift toward the camera, grow and sway while it is selected; lift
	// eases between 0 (resting) and 1 (selected).
	int32_t selectPick;
	float lift;

	// The renderer's object that shows the item (null while none could be made), and what it shows.
	ObjNode* node;
	bool textChanged;
	float shownColor[4];
	int16_t shownAnim;
};

// The view every screen sets up; its camera drives mouse picking.
struct ScreenCamera
{
	Point3D from;
	Point3D to;
	float fov;              // vertical, radians
	float hither;
	float yon;
	float clearColor[4];
};

extern ScreenItem gScreenItems[MAX_SCREEN_ITEMS];
extern ScreenCamera gScreenCamera;
extern int32_t gHoveredPick;
extern int gMenuFocus;

constexpr float kWhite[4] = {1, 1, 1, 1};

ScreenItem* Screen_AddText(const char* text, const Point3D& position, float scale, const float color[4],
	int32_t sortKey);
ScreenItem* Screen_AddModel(int group, int type, const Point3D& position, float scale, int32_t sortKey);
ScreenItem* Screen_AddSkeleton(int skeletonType, int anim, const Point3D& position, float scale, int32_t sortKey);
void Screen_SetText(ScreenItem* item, const char* text);
// Texts are centred on their position unless aligned otherwise (kTextMeshAlignLeft, ...Right).
void Screen_SetTextAlign(ScreenItem* item, int align);
// The width of a text at a scale, in the units of the screen's scene (0 while no font is loaded).
float Screen_TextWidth(const char* text, float scale);
void Screen_DeleteItem(ScreenItem* item);
void Screen_DeleteItemsWithSortKey(int32_t sortKey);
void Screen_DeleteAllItems();
int Screen_CountItems();
// The first live text item with exactly this text, or null (for tests and for screens that edit texts).
ScreenItem* Screen_FindText(const char* text);

// ---- Pick targets ----
struct PickTarget
{
	int32_t pickID;
	Point3D position;       // centre of a quad in the x-y plane, facing the camera
	float width;
	float height;
	int32_t sortKey;
};

void Screen_NewPickQuad(const Point3D& position, float width, float height, int32_t pickID, int32_t sortKey = 0);
// Moves a target without changing its place in the keyboard order.
void Screen_MovePickTarget(int32_t pickID, const Point3D& position);
void Screen_DeletePickTargets();
void Screen_DeletePickTargetsWithSortKey(int32_t sortKey);
int Screen_NumPickTargets();
const PickTarget& Screen_GetPickTarget(int index);

// The pick ID under a point of the drawable area (pixels, origin top-left), or NO_PICK. The ray
// from the screen camera through the point is met with each target's plane; later targets lie on top.
int32_t Screen_PickAt(float windowX, float windowY, int windowWidth, int windowHeight);

// Keyboard and d-pad selection: down/right move to the next target, up/left to the previous one,
// wrapping; from no selection they go to the first and the last. Returns true when the focus moved.
bool Screen_MoveFocus(int direction);   // +1 next, -1 previous

// Reads the cursor and the menu keys and sets gHoveredPick: the keyboard focus until the cursor moves
// again, else what lies under the cursor. Returns true when the player moved the cursor or the focus.
bool GetHoveredPick();

// ---- Selection highlight ----
// The plate drawn behind the selected pick target: `depth` in front of the target's plane (negative: behind
// it), `margin` wider than the target on every side, with corners of radius `corner` (half the plate's smaller
// side or more makes it round). Screens whose targets sit in front of a backdrop move the plate forward;
// Screen_DeletePickTargets restores the default.
struct SelectionStyle
{
	float depth;
	float margin;
	float corner;
};
constexpr SelectionStyle SELECTION_DEFAULT_STYLE = {-2.0f, 6.0f, 6.0f};
void Screen_SetSelectionStyle(const SelectionStyle& style);
// The item lifts while the target with this pick ID is selected.
void Screen_BindItemToPick(ScreenItem* item, int32_t pickID);
// The plate's item while one exists (it is made on the first frame with a selection), else null.
const ScreenItem* Screen_GetSelectionPlate();
// Places the plate on the selected target and eases bound items; Screen_EndFrame does this before every
// draw, and tests call it to see the picture a frame would show.
void Screen_UpdateSelection(float dt);

// The player chose the hovered pick: a new click, or the confirm keys of the keyboard or pad while a
// target has the focus.
bool Screen_ChosePick();

// The system cursor over the window (menus show it, screens without picks hide it).
void Screen_HideCursor();
void Screen_ShowCursor();

// With the trace channel "screens" on (VERDIL_TRACE=screens), prints "SCREEN <n> <name>" on stdout each time a screen starts
// taking input (n counts from 1), so that scripted runs can wait for a screen instead of guessing.
void Screen_TraceReady(const char* name);

// ---- Frame loop ----
// One screen frame is Screen_BeginFrame (input, objects), the screen's own updates, Screen_EndFrame
// (draw, frame timing, events). Begin returns the frame step in seconds.
float Screen_BeginFrame();
void Screen_EndFrame();

// Sets up the screen's view from gScreenCamera and disposes of it.
void Screen_SetupView();
void Screen_DisposeView();
ViewSetup* Screen_GetView();

// Moves the camera of the live view to gScreenCamera.
void Screen_UpdateCamera();

// ---- Sound used by the screens ----
void Screen_PlaySong(int song, bool loop);
void Screen_StopSong();
bool Screen_IsSongPlaying();
void Screen_PlayEffect(int effect);
void Screen_PlayEffectParms(int effect, int note, float volume);
void Screen_LoadSoundBank(int bank);
void Screen_DisposeSoundBank(int bank);

constexpr int NOTE_DEFAULT = 60;
constexpr int SOUND_BANK_MENU = SOUND_BANK_MAIN;
constexpr int SOUND_BANK_MENU_EXTRA = SOUND_BANK_BONUS;

// ---- Model groups and skeletons the screens load ----
void Screen_LoadModelFile(const char* colonPath, int group);
void Screen_FreeModelGroup(int group);
void Screen_FreeAllModelGroups();
void Screen_LoadSkeletonType(int skeletonType);
void Screen_FreeAllSkeletonTypes();


// ---- Shared menu scene ----
void MakeScreenBackground(int variant);
void ScreenCleanup();
// A pickable spider button: a pick quad, the spider (its pick ID in intVar) and the label under it.
ScreenItem* MakeSpiderButton(const Point3D& position, const char* label, int32_t pickID);
// Blends every spider button to its hover animation while gHoveredPick is its pick ID.
void UpdateSpiderButtons();

// Frame loop in which the camera drifts; true when the player left early.
bool WaitWithCameraDrift(float seconds);

// ---- Tweens ----
using EaseFunction = float (*)(float);
float EaseSine(float x);
float EaseLinear(float x);
void Tween(EaseFunction ease, float time, float duration, int count, float* out, const float* from, const float* to);
float TweenFloat(EaseFunction ease, float time, float duration, float from, float to);
Point3D TweenPoint(EaseFunction ease, float time, float duration, const Point3D& from, const Point3D& to);
