// Keyboard, mouse and game-controller input, polled once per frame into small button state machines,
// and the per-frame event pump.
//
// Every button (512 scancodes, mouse buttons 1-5, the 28 actions) is one byte of state that advances
// only in PollInput: up -> pressed this frame -> held -> released this frame -> up. A button made
// stale by ClearAllInputs stays ignored until it has been released, so the key that opened a screen
// does not act again there.
#pragma once

#include <cstdint>

// ---- Button states ----
enum ButtonState : uint8_t
{
	KEYSTATE_UP = 0,
	KEYSTATE_HELD = 1,
	KEYSTATE_RELEASED = 2,
	KEYSTATE_PRESSED = 3,
	KEYSTATE_STALE = 4,
};

constexpr int NUM_SCANCODES = 512;
constexpr int NUM_MOUSE_BUTTONS = 6;      // SDL buttons 1-5; slot 0 unused
constexpr int MOUSE_MOTION_RING_SIZE = 64;
constexpr uint32_t MOUSE_MOTION_WINDOW_MS = 10;
constexpr int INPUT_SUPPRESS_FRAMES = 5;
constexpr int NUM_MOUSE_SENSITIVITIES = 5;

// One frame's transition for a button given whether it is physically down now.
ButtonState StepButtonState(ButtonState state, bool down);
inline bool IsButtonHeld(uint8_t state) { return (state & 1) != 0; }       // held or pressed this frame
inline bool IsButtonNewlyPressed(uint8_t state) { return state == KEYSTATE_PRESSED; }

// ---- Actions ----
enum
{
	kKey_Pause = 0,
	kKey_ToggleMusic,
	kKey_SwivelCameraLeft,
	kKey_SwivelCameraRight,
	kKey_ZoomIn,
	kKey_ZoomOut,
	kKey_MorphIntoBall,
	kKey_BuddyAttack,
	kKey_Jump,
	kKey_Kick,
	kKey_AutoWalk,
	kKey_Forward,
	kKey_Backward,
	kKey_Left,
	kKey_Right,
	kKey_MenuConfirm,
	kKey_MenuSkip,
	kKey_MenuBack,
	kKey_MenuPadConfirm,
	kKey_MenuPadBack,
	kKey_MenuPadSelect,
	kKey_MenuUp,
	kKey_MenuDown,
	kKey_MenuLeft,
	kKey_MenuRight,
	kKey_MenuBackspace,
	kKey_MenuDeleteForward,
	kKey_MenuDone,
	kKey_MAX
};

// One fixed binding: up to two keys (SDL scancodes, 0 = none), a mouse button (1-3, 0 = none) and a
// controller button (SDL game-controller button, -1 = none).
struct KeyBinding
{
	const char* name;
	int16_t key1;
	int16_t key2;
	int8_t mouseButton;
	int8_t controllerButton;
};

extern const KeyBinding kKeyBindings[kKey_MAX];
extern const float kMouseSensitivityFactors[NUM_MOUSE_SENSITIVITIES];

// ---- State read by other subsystems ----
extern int gInputSuppressFrames;
extern bool gSteeringKeysHeld;
extern char gTextInputChar;        // last printable character typed this frame, 0 if none
extern int gWindowWidth;           // drawable size in pixels, read by PumpEvents
extern int gWindowHeight;

// ---- Per frame ----
void PollInput();                  // once per frame before game logic
void PumpEvents();                 // once per frame after drawing (also runs the debug overlay)

// ---- Queries ----
bool GetScancodeState(int scancode);       // held
bool GetNewScancodeState(int scancode);    // newly pressed
bool GetKeyState(int action);              // held
bool GetNewKeyState(int action);           // newly pressed; action >= kKey_MAX is fatal
void ForceActionRelease(int action);       // the action becomes stale
bool GetNewClick();                        // left button newly pressed; consumes it
bool UserWantsToLeave();                   // a menu confirm/skip/back action, or a new left click
bool MenuConfirmPressed();                 // a new left click, or pad confirm while the pad drives the cursor

void ClearAllInputs();                     // everything stale, mouse deltas cleared, 5 frames of suppression
void SetMouseCapture(bool capture);        // relative mouse mode for play

struct InputVector
{
	float x, y;
};

InputVector GetSteeringInput();            // (x, z) push for this frame
InputVector GetControllerStick(bool right);
InputVector GetMouseMotion();              // (dx, dy) summed over the motion window

struct VirtualCursor
{
	int x, y;
	bool moved;
};
VirtualCursor UpdateVirtualCursor();
void ResetVirtualCursor();
void WarpMouseToCentre();

// ---- Controller ----
struct _SDL_GameController;
_SDL_GameController* OpenFirstController(bool showMessage);
void OnControllerRemoved(int32_t joystickInstanceID);

// ---- Pure pieces, shared by the SDL-facing code and the tests ----

// Steps the 512 scancode states from a keyboard array (entries beyond numKeys count as up).
void UpdateScancodeStates(const uint8_t* keyboard, int numKeys);
// Steps mouse buttons 1-5 from an SDL button mask.
void UpdateMouseButtonStates(uint32_t buttonMask);
// Steps every action from the scancode states, the mouse button mask and a controller query.
using ControllerButtonQuery = bool (*)(int controllerButton);
void UpdateActionStates(uint32_t mouseButtonMask, ControllerButtonQuery controllerButtonDown);
// Alt+Enter: Return newly pressed with an Alt held toggles fullscreen.
void CheckFullscreenToggleKey();

// The stick dead zone: raw axes in -32768..32767 -> direction scaled by strength, or (0, 0).
InputVector ApplyStickDeadZone(int16_t rawX, int16_t rawY);

// Mouse motion ring.
void AddMouseMotion(uint32_t timestampMs, int dx, int dy);
void DropOldMouseMotion(uint32_t nowMs);
void ClearMouseMotion();

// The steering rule with every input explicit.
struct SteeringInputs
{
	bool left, right, forward, backward;
	bool haveStick;
	InputVector stick;        // after the dead zone
	InputVector mouse;        // summed delta
	float dt;
	int sensitivity;          // 0..4
};
InputVector ComputeSteering(const SteeringInputs& in);

// Resets every state to up and forgets suppression (start-up and tests).
void ResetInputState();

// ---- Scripted input (deterministic runs) ----
// When a source is set, PollInput takes the keyboard from it instead of SDL, once per poll, and ignores the
// window focus, the mouse (motion and buttons) and the controller, so that a script alone drives the game.
// The keys still go through UpdateScancodeStates and UpdateActionStates like the physical keyboard's.
using ScriptedKeySource = void (*)(uint8_t keys[NUM_SCANCODES]);
void Input_SetScriptedSource(ScriptedKeySource source);   // null: back to SDL
bool Input_IsScripted();
