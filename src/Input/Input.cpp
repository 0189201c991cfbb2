// Keyboard, mouse and game-controller input and the per-frame event pump.
//
// Invariants: states change only in PollInput (and by the explicit resets ClearAllInputs,
// SetMouseCapture, ForceActionRelease and the consuming GetNewClick). The mouse motion ring holds at
// most MOUSE_MOTION_RING_SIZE records, oldest first, and the running sums always equal the sum of the
// records in it.
#include "Input/Input.h"

#include "System/Alerts.h"
#include "Persistence/Prefs.h"
#include "QD3D/LevelCamera.h"
#include "QD3D/View.h"
#include "System/DebugOverlay.h"
#include "System/StartUp.h"
#include "Objects/ObjectNodes.h"
#include "QD3D/MeshEffects.h"
#include "QD3D/ModelGroups.h"
#include "QD3D/Renderer.h"

#include <SDL.h>

#include <cmath>
#include <cstdio>

// ---- The fixed binding table ----
#define NO_KEY 0
// Mouse slot 0 is never a real button, so a binding is tested with mouseButton > 0 and zero means
// none.
#define NO_MOUSE 0
// Controller buttons start at 0, so "none" has to be negative; bindings are tested with
// controllerButton >= 0.
#define NO_PAD (-1)

// Indexed by the kKey_ enum, so rows must stay in enum order. Keys are tested by truthiness, so
// scancode 0 can never be bound. Several menu rows reuse gameplay keys (Space, Escape, the
// arrows), so one physical press can set a gameplay action and a menu action in the same frame.
const KeyBinding kKeyBindings[kKey_MAX] = {
	{"Pause", SDL_SCANCODE_ESCAPE, NO_KEY, NO_MOUSE, SDL_CONTROLLER_BUTTON_START},
	{"Toggle Music", SDL_SCANCODE_M, NO_KEY, NO_MOUSE, NO_PAD},
	{"Swivel Camera Left", SDL_SCANCODE_COMMA, NO_KEY, NO_MOUSE, NO_PAD},
	{"Swivel Camera Right", SDL_SCANCODE_PERIOD, NO_KEY, NO_MOUSE, NO_PAD},
	{"Zoom In", SDL_SCANCODE_2, NO_KEY, NO_MOUSE, SDL_CONTROLLER_BUTTON_LEFTSHOULDER},
	{"Zoom Out", SDL_SCANCODE_1, NO_KEY, NO_MOUSE, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER},
	{"Morph Into Ball", SDL_SCANCODE_SPACE, NO_KEY, SDL_BUTTON_MIDDLE, SDL_CONTROLLER_BUTTON_B},
	{"Buddy Attack", SDL_SCANCODE_TAB, NO_KEY, NO_MOUSE, SDL_CONTROLLER_BUTTON_Y},
	{"Jump / Boost", SDL_SCANCODE_LALT, SDL_SCANCODE_RALT, SDL_BUTTON_RIGHT, SDL_CONTROLLER_BUTTON_A},
	{"Kick / Boost", SDL_SCANCODE_LCTRL, SDL_SCANCODE_RCTRL, SDL_BUTTON_LEFT, SDL_CONTROLLER_BUTTON_X},
	{"Auto-Walk", SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RSHIFT, NO_MOUSE, NO_PAD},
	{"Forward", SDL_SCANCODE_UP, SDL_SCANCODE_W, NO_MOUSE, SDL_CONTROLLER_BUTTON_DPAD_UP},
	{"Backward", SDL_SCANCODE_DOWN, SDL_SCANCODE_S, NO_MOUSE, SDL_CONTROLLER_BUTTON_DPAD_DOWN},
	{"Left", SDL_SCANCODE_LEFT, SDL_SCANCODE_A, NO_MOUSE, SDL_CONTROLLER_BUTTON_DPAD_LEFT},
	{"Right", SDL_SCANCODE_RIGHT, SDL_SCANCODE_D, NO_MOUSE, SDL_CONTROLLER_BUTTON_DPAD_RIGHT},
	{"DO_NOT_REBIND", SDL_SCANCODE_RETURN, SDL_SCANCODE_KP_ENTER, NO_MOUSE, NO_PAD},            // menu confirm
	{"DO_NOT_REBIND", SDL_SCANCODE_SPACE, NO_KEY, NO_MOUSE, NO_PAD},                            // menu skip
	{"DO_NOT_REBIND", SDL_SCANCODE_ESCAPE, NO_KEY, NO_MOUSE, NO_PAD},                           // menu back
	{"DO_NOT_REBIND", NO_KEY, NO_KEY, NO_MOUSE, SDL_CONTROLLER_BUTTON_A},                       // pad confirm
	{"DO_NOT_REBIND", NO_KEY, NO_KEY, NO_MOUSE, SDL_CONTROLLER_BUTTON_B},                       // pad back
	{"DO_NOT_REBIND", NO_KEY, NO_KEY, NO_MOUSE, SDL_CONTROLLER_BUTTON_BACK},                    // pad select
	{"DO_NOT_REBIND", SDL_SCANCODE_UP, NO_KEY, NO_MOUSE, SDL_CONTROLLER_BUTTON_DPAD_UP},        // menu up
	{"DO_NOT_REBIND", SDL_SCANCODE_DOWN, NO_KEY, NO_MOUSE, SDL_CONTROLLER_BUTTON_DPAD_DOWN},    // menu down
	{"DO_NOT_REBIND", SDL_SCANCODE_LEFT, NO_KEY, NO_MOUSE, SDL_CONTROLLER_BUTTON_DPAD_LEFT},    // menu left
	{"DO_NOT_REBIND", SDL_SCANCODE_RIGHT, NO_KEY, NO_MOUSE, SDL_CONTROLLER_BUTTON_DPAD_RIGHT},  // menu right
	{"DO_NOT_REBIND", SDL_SCANCODE_BACKSPACE, NO_KEY, NO_MOUSE, SDL_CONTROLLER_BUTTON_B},       // delete character
	{"DO_NOT_REBIND", SDL_SCANCODE_DELETE, NO_KEY, NO_MOUSE, NO_PAD},                           // delete forward
	{"DO_NOT_REBIND", SDL_SCANCODE_DELETE, NO_KEY, NO_MOUSE, SDL_CONTROLLER_BUTTON_A},          // done (name entry)
};

// Indexed by the clamped gPrefs.mouseSensitivity in ComputeSteering; at index 2 and a 1/60 s frame
// each mouse count becomes about 1.33 units of push.
const float kMouseSensitivityFactors[NUM_MOUSE_SENSITIVITIES] = {0.012f, 0.025f, 0.05f, 0.075f, 0.1f};

// Counts down once per PollInput. While above zero, mouse motion is dropped and mouse buttons are
// held stale.
int gInputSuppressFrames = 0;
// Recomputed by every PollInput from the four movement actions.
bool gSteeringKeysHeld = false;
// Reset at the start of each PumpEvents, so it holds at most one character for the frame that
// follows.
char gTextInputChar = 0;
// Overwritten with the drawable size by each PumpEvents while a window exists; the 640x480 start
// values hold only until then.
int gWindowWidth = 640;
int gWindowHeight = 480;

namespace {

// Steering push per second, multiplied by the frame time.
constexpr float kSteeringSpeed = 1600.0f;
// Longest mouse delta vector, in counts, that steering accepts before it scales the delta down.
constexpr float kMouseClampLength = 250.0f;
// Fraction of full stick deflection that reads as zero.
constexpr float kStickDeadZone = 0.33f;
// Virtual-cursor speed in drawable pixels per second at a 480-pixel-high reference size.
constexpr float kCursorSpeed = 300.0f;
constexpr float kSwivelKeySpeed = 2.0f;
constexpr float kSwivelStickSpeed = 3.0f;

// One ButtonState byte per scancode, advanced by UpdateScancodeStates.
uint8_t gKeyStates[NUM_SCANCODES];
// Indexed by SDL button number 1..5; slot 0 is never stepped.
uint8_t gMouseButtonStates[NUM_MOUSE_BUTTONS];
// One ButtonState per row of kKeyBindings.
uint8_t gActionStates[kKey_MAX];

struct MouseMotionRecord
{
	// SDL event time in milliseconds, compared against SDL_GetTicks in DropOldMouseMotion.
	uint32_t timestamp;
	int dx, dy;
};

// Circular buffer: the live records are the gMotionCount entries starting at gMotionFirst,
// wrapping modulo the ring size.
MouseMotionRecord gMotionRing[MOUSE_MOTION_RING_SIZE];
int gMotionFirst = 0;  // index of the oldest record
int gMotionCount = 0;
// Running totals of dx and dy over the live records, so GetMouseMotion does not walk the ring.
long gMotionSumX = 0;
long gMotionSumY = 0;

SDL_GameController* gController = nullptr;
// Matched against the removal event's device id so unplugging some other device is ignored.
SDL_JoystickID gControllerInstanceID = -1;

ScriptedKeySource gScriptedSource = nullptr;
// Buffer the scripted source fills on every poll; it is zeroed whenever a source is set.
uint8_t gScriptedKeys[NUM_SCANCODES];

// Kept as floats so small stick steps accumulate across frames instead of truncating to zero
// pixels.
float gCursorX = 0, gCursorY = 0;
bool gCursorMoved = false;
// Set when the stick last moved the cursor and cleared by real mouse movement; MenuConfirmPressed
// reads it.
bool gCursorDrivenByController = false;

// Stale buttons ignore the current press until they are let go, so a click already down when this
// runs cannot count as new.
void MakeMouseButtonsStale()
{
	for (uint8_t& state : gMouseButtonStates)
		state = KEYSTATE_STALE;
}

// Negative values are NO_PAD, so the check comes before asking SDL; with no controller open every
// button reads up.
bool ControllerButtonDown(int button)
{
	return gController && button >= 0
		&& SDL_GameControllerGetButton(gController, SDL_GameControllerButton(button)) != 0;
}

// Without a window this reports no focus, which makes PollInput clear all inputs.
bool HaveWindowFocus()
{
	return gMainWindow && (SDL_GetWindowFlags(gMainWindow) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

}  // namespace

//---------------------------------------------------------------------------------------------
// Button state machine
//---------------------------------------------------------------------------------------------
ButtonState StepButtonState(ButtonState state, bool down)
{
	// Held reads as bit 0 set: PRESSED (3) and HELD (1) are held, while UP, RELEASED and STALE are
	// not. STALE stays STALE while down and becomes UP on release, so it never jumps straight to
	// PRESSED.
	switch (state)
	{
		case KEYSTATE_HELD:
		case KEYSTATE_PRESSED:
			return down ? KEYSTATE_HELD : KEYSTATE_RELEASED;
		case KEYSTATE_STALE:
			return down ? KEYSTATE_STALE : KEYSTATE_UP;
		default:
			// UP and RELEASED land here. A press becomes PRESSED for exactly one frame, then HELD
			// on the next poll.
			return down ? KEYSTATE_PRESSED : KEYSTATE_UP;
	}
}

void UpdateScancodeStates(const uint8_t* keyboard, int numKeys)
{
	for (int i = 0; i < NUM_SCANCODES; i++)
	{
		// A null array, or an index past numKeys, reads as up, so every key is stepped toward
		// release.
		const bool down = keyboard && i < numKeys && keyboard[i] != 0;
		gKeyStates[i] = StepButtonState(ButtonState(gKeyStates[i]), down);
	}
}

void UpdateMouseButtonStates(uint32_t buttonMask)
{
	for (int button = 1; button < NUM_MOUSE_BUTTONS; button++)
		gMouseButtonStates[button] = StepButtonState(ButtonState(gMouseButtonStates[button]), (buttonMask & SDL_BUTTON(button)) != 0);
}

void UpdateActionStates(uint32_t, ControllerButtonQuery controllerButtonDown)
{
	for (int action = 0; action < kKey_MAX; action++)
	{
		// Runs after the scancode and mouse states have been stepped this poll, so an action
		// tracks its inputs in the same frame.
		const KeyBinding& binding = kKeyBindings[action];
		// A suppressed or stale mouse button must not press an action, so actions read the mouse
		// through its state machine rather than the raw mask.
		const bool down = (binding.key1 && IsButtonHeld(gKeyStates[binding.key1]))
			|| (binding.key2 && IsButtonHeld(gKeyStates[binding.key2]))
			|| (binding.mouseButton > 0 && IsButtonHeld(gMouseButtonStates[binding.mouseButton]))
			|| (binding.controllerButton >= 0 && controllerButtonDown && controllerButtonDown(binding.controllerButton));
		// An action made stale by ForceActionRelease or ClearAllInputs stays stale while any bound
		// input is held.
		gActionStates[action] = StepButtonState(ButtonState(gActionStates[action]), down);
	}
}

void CheckFullscreenToggleKey()
{
	// Uses the scancode states stepped earlier in this poll, so the toggle fires once per press of
	// Return.
	if (GetNewScancodeState(SDL_SCANCODE_RETURN)
		&& (GetScancodeState(SDL_SCANCODE_LALT) || GetScancodeState(SDL_SCANCODE_RALT)))
	{
		gPrefs.fullscreen = !gPrefs.fullscreen;
		ApplyFullscreenPreference();
		// Makes Return and Alt stale, so the same press does not also confirm a menu or trigger
		// Jump.
		ClearAllInputs();
	}
}

// Unlike ClearAllInputs, this leaves states UP rather than STALE, so a key still down at the next
// poll reads as newly pressed.
void ResetInputState()
{
	for (uint8_t& state : gKeyStates)
		state = KEYSTATE_UP;
	for (uint8_t& state : gMouseButtonStates)
		state = KEYSTATE_UP;
	for (uint8_t& state : gActionStates)
		state = KEYSTATE_UP;
	ClearMouseMotion();
	gInputSuppressFrames = 0;
	gSteeringKeysHeld = false;
	gTextInputChar = 0;
}

//---------------------------------------------------------------------------------------------
// PollInput
//---------------------------------------------------------------------------------------------
void PollInput()
{
	// Refreshes SDL's keyboard and mouse state arrays before they are read below.
	SDL_PumpEvents();

	if (gScriptedSource)
	{
		// The script is the only source: no focus test, no mouse, no controller, nothing wall-clock based.
		if (gInputSuppressFrames > 0)
			gInputSuppressFrames--;
		// A scripted run always steps the mouse buttons as up and keeps the motion ring empty.
		ClearMouseMotion();
		UpdateMouseButtonStates(0);
		gScriptedSource(gScriptedKeys);
		UpdateScancodeStates(gScriptedKeys, NUM_SCANCODES);
		UpdateActionStates(0, nullptr);
		// Suppression only counts down in this branch; scripted keys are still stepped during it.
		CheckFullscreenToggleKey();
	}
	else if (gInputSuppressFrames > 0)
	{
		// During suppression the keyboard is still stepped below, but the mouse buttons are
		// re-staled every frame.
		gInputSuppressFrames--;
		ClearMouseMotion();
		MakeMouseButtonsStale();
	}
	else
	{
		// Ages out motion older than the window before steering reads the sums.
		DropOldMouseMotion(SDL_GetTicks());
		UpdateMouseButtonStates(SDL_GetMouseState(nullptr, nullptr));
	}

	// Scripted keys were already stepped above, so the SDL keyboard is not read.
	if (gScriptedSource)
		;
	else if (HaveWindowFocus())
	{
		int numKeys = 0;
		const uint8_t* keyboard = SDL_GetKeyboardState(&numKeys);
		UpdateScancodeStates(keyboard, numKeys);
		UpdateActionStates(0, ControllerButtonDown);
		CheckFullscreenToggleKey();
	}
	else
		ClearAllInputs();  // nothing counts as pressed while the window is in the background

	gSteeringKeysHeld = GetKeyState(kKey_Forward) || GetKeyState(kKey_Backward)
		|| GetKeyState(kKey_Left) || GetKeyState(kKey_Right);

	// Rebuilt from zero every poll: the right stick's x gives up to 3 either way, and each swivel
	// key adds 2, so holding both keys cancels them out.
	gCamOrbitSpeed = 0;
	if (gController && !gScriptedSource)
		gCamOrbitSpeed -= kSwivelStickSpeed * GetControllerStick(true).x;
	if (GetKeyState(kKey_SwivelCameraLeft))
		gCamOrbitSpeed -= kSwivelKeySpeed;
	if (GetKeyState(kKey_SwivelCameraRight))
		gCamOrbitSpeed += kSwivelKeySpeed;
}

//---------------------------------------------------------------------------------------------
// PumpEvents
//---------------------------------------------------------------------------------------------
void PumpEvents()
{
	// The events are drained after the overlay update.
	UpdateDebugOverlay();

	gTextInputChar = 0;

	SDL_Event event;
	while (SDL_PollEvent(&event))
	{
		switch (event.type)
		{
			// Both quit paths call ShutdownAndQuit.
			case SDL_QUIT:
				ShutdownAndQuit();

			case SDL_WINDOWEVENT:
				if (event.window.event == SDL_WINDOWEVENT_CLOSE)
					ShutdownAndQuit();
				break;

			case SDL_TEXTINPUT:
				// Only the first byte of the text is taken, and only if it is printable ASCII; a
				// later event in the same drain overwrites an earlier one.
				if (!gScriptedSource && event.text.text[0] >= 32 && event.text.text[0] <= 126)
					gTextInputChar = event.text.text[0];
				break;

			case SDL_MOUSEMOTION:
				// Motion that arrives during suppression is discarded, not held back.
				if (gInputSuppressFrames == 0)
					AddMouseMotion(event.motion.timestamp, event.motion.xrel, event.motion.yrel);
				break;

			case SDL_CONTROLLERDEVICEADDED:
				// OpenFirstController returns at once if a controller is already open, so extra
				// devices are not adopted.
				OpenFirstController(false);
				break;

			case SDL_CONTROLLERDEVICEREMOVED:
				OnControllerRemoved(event.cdevice.which);
				break;

			default:
				break;
		}
	}

	if (gMainWindow)
		SDL_GL_GetDrawableSize(gMainWindow, &gWindowWidth, &gWindowHeight);

	// Reads the scancode state from the last PollInput, so the mode advances once per press of F8.
	if (GetNewScancodeState(SDL_SCANCODE_F8))
		DebugOverlay_NextMode();
}

//---------------------------------------------------------------------------------------------
// Queries
//---------------------------------------------------------------------------------------------
bool GetScancodeState(int scancode)
{
	return scancode >= 0 && scancode < NUM_SCANCODES && IsButtonHeld(gKeyStates[scancode]);
}

bool GetNewScancodeState(int scancode)
{
	return scancode >= 0 && scancode < NUM_SCANCODES && IsButtonNewlyPressed(gKeyStates[scancode]);
}

bool GetKeyState(int action)
{
	GAME_ASSERT_MESSAGE(action >= 0 && action < kKey_MAX, "key < kKey_MAX");
	return IsButtonHeld(gActionStates[action]);
}

bool GetNewKeyState(int action)
{
	GAME_ASSERT_MESSAGE(action >= 0 && action < kKey_MAX, "key < kKey_MAX");
	return IsButtonNewlyPressed(gActionStates[action]);
}

void ForceActionRelease(int action)
{
	GAME_ASSERT_MESSAGE(action >= 0 && action < kKey_MAX, "key < kKey_MAX");
	gActionStates[action] = KEYSTATE_STALE;
}

bool GetNewClick()
{
	// Consumes the click by moving it to HELD, so a second call in the same frame, including one
	// from UserWantsToLeave or MenuConfirmPressed, returns false.
	if (gMouseButtonStates[SDL_BUTTON_LEFT] != KEYSTATE_PRESSED)
		return false;
	gMouseButtonStates[SDL_BUTTON_LEFT] = KEYSTATE_HELD;
	return true;
}

bool UserWantsToLeave()
{
	// Walks the enum range MenuConfirm, MenuSkip, MenuBack, MenuPadConfirm and MenuPadBack, so it
	// depends on those five staying adjacent and in that order.
	for (int action = kKey_MenuConfirm; action <= kKey_MenuPadBack; action++)
		if (GetNewKeyState(action))
			return true;
	return GetNewClick();
}

bool MenuConfirmPressed()
{
	if (GetNewClick())
		return true;
	// Pad A counts as confirm only while the stick is steering the cursor; otherwise only a click
	// confirms.
	return gCursorDrivenByController && GetNewKeyState(kKey_MenuPadConfirm);
}

//---------------------------------------------------------------------------------------------
// Resets and capture
//---------------------------------------------------------------------------------------------
void ClearAllInputs()
{
	// Keys held through this call must be released and pressed again to register.
	for (uint8_t& state : gKeyStates)
		state = KEYSTATE_STALE;
	for (uint8_t& state : gActionStates)
		state = KEYSTATE_STALE;
	MakeMouseButtonsStale();
	ClearMouseMotion();
	gInputSuppressFrames = INPUT_SUPPRESS_FRAMES;
}

void SetMouseCapture(bool capture)
{
	// Pumps first so events queued before the mode change are drained into SDL state.
	SDL_PumpEvents();
	// A scripted run never reads the mouse: leave it free for whoever watches.
	if (!gScriptedSource)
		SDL_SetRelativeMouseMode(capture ? SDL_TRUE : SDL_FALSE);
	// The cursor is only hidden here; UpdateVirtualCursor shows it again.
	if (capture)
		SDL_ShowCursor(0);
	ClearMouseMotion();
	// The first few frames after a capture change ignore mouse motion and buttons.
	gInputSuppressFrames = INPUT_SUPPRESS_FRAMES;
	MakeMouseButtonsStale();
}

//---------------------------------------------------------------------------------------------
// Mouse motion
//---------------------------------------------------------------------------------------------
void AddMouseMotion(uint32_t timestampMs, int dx, int dy)
{
	// When the ring is full the oldest record is evicted and subtracted first, so the sums always
	// match the live records.
	if (gMotionCount == MOUSE_MOTION_RING_SIZE)
	{
		const MouseMotionRecord& oldest = gMotionRing[gMotionFirst];
		gMotionSumX -= oldest.dx;
		gMotionSumY -= oldest.dy;
		gMotionFirst = (gMotionFirst + 1) % MOUSE_MOTION_RING_SIZE;
		gMotionCount--;
	}
	// The slot just past the newest record, wrapping; for example first 60 and count 5 gives index
	// 1.
	gMotionRing[(gMotionFirst + gMotionCount) % MOUSE_MOTION_RING_SIZE] = {timestampMs, dx, dy};
	gMotionCount++;
	gMotionSumX += dx;
	gMotionSumY += dy;
}

void DropOldMouseMotion(uint32_t nowMs)
{
	while (gMotionCount > 0)
	{
		const MouseMotionRecord& oldest = gMotionRing[gMotionFirst];
		// Unsigned subtraction keeps the age correct across tick wraparound. With now 1000, a
		// record stamped 995 (age 5) is kept and one stamped 990 (age 10) is dropped. The loop
		// stops at the first young record, relying on timestamps being added in order.
		if (uint32_t(nowMs - oldest.timestamp) < MOUSE_MOTION_WINDOW_MS)
			break;
		gMotionSumX -= oldest.dx;
		gMotionSumY -= oldest.dy;
		gMotionFirst = (gMotionFirst + 1) % MOUSE_MOTION_RING_SIZE;
		gMotionCount--;
	}
}

void ClearMouseMotion()
{
	// Resetting first to 0 is harmless because count is zero.
	gMotionFirst = 0;
	gMotionCount = 0;
	gMotionSumX = 0;
	gMotionSumY = 0;
}

InputVector GetMouseMotion()
{
	return {float(gMotionSumX), float(gMotionSumY)};
}

//---------------------------------------------------------------------------------------------
// Steering and sticks
//---------------------------------------------------------------------------------------------
InputVector ApplyStickDeadZone(int16_t rawX, int16_t rawY)
{
	// Dividing by 32767 lets -32768 come out slightly below -1; the magnitude cap below absorbs
	// that.
	const float x = float(rawX) / 32767.0f;
	const float y = float(rawY) / 32767.0f;
	const float magnitudeSquared = x * x + y * y;
	if (magnitudeSquared < kStickDeadZone * kStickDeadZone)
		return {0, 0};
	// Rescales so strength grows from 0 at the dead-zone edge to 1 at full tilt, and is capped at
	// 1 when the squared magnitude passes 1. For raw (16384, 0): x is about 0.5, so strength is
	// (0.5 - 0.33) / 0.67, about 0.25.
	const float strength = magnitudeSquared > 1.0f ? 1.0f : (std::sqrt(magnitudeSquared) - kStickDeadZone) / (1.0f - kStickDeadZone);
	const float angle = std::atan2(y, x);
	// Rebuilds the vector along the original direction with the new length.
	return {std::cos(angle) * strength, std::sin(angle) * strength};
}

InputVector GetControllerStick(bool right)
{
	if (!gController)
		return {0, 0};
	const SDL_GameControllerAxis axisX = right ? SDL_CONTROLLER_AXIS_RIGHTX : SDL_CONTROLLER_AXIS_LEFTX;
	const SDL_GameControllerAxis axisY = right ? SDL_CONTROLLER_AXIS_RIGHTY : SDL_CONTROLLER_AXIS_LEFTY;
	return ApplyStickDeadZone(SDL_GameControllerGetAxis(gController, axisX), SDL_GameControllerGetAxis(gController, axisY));
}

InputVector ComputeSteering(const SteeringInputs& in)
{
	// For example 1600 times a 1/60 s frame is about 26.7 per axis.
	const float push = kSteeringSpeed * in.dt;

	// Keys beat the stick, and the stick beats the mouse. Left wins over right and forward over
	// backward, and forward is negative y.
	if (in.left || in.right || in.forward || in.backward)
	{
		InputVector result = {0, 0};
		if (in.left)
			result.x = -push;
		else if (in.right)
			result.x = push;
		if (in.forward)
			result.y = -push;
		else if (in.backward)
			result.y = push;
		return result;
	}

	// A dead-zoned stick at rest falls through to the mouse.
	if (in.haveStick && (in.stick.x != 0 || in.stick.y != 0))
		return {push * in.stick.x, push * in.stick.y};

	float dx = in.mouse.x;
	float dy = in.mouse.y;
	// Scales the delta to length 250, truncated toward zero. For example (300, 400) has length
	// 500, so the scale is 0.5 and the result is (150, 200).
	if (dx != 0 && dy != 0 && dx * dx + dy * dy > kMouseClampLength * kMouseClampLength)
	{
		const float scale = kMouseClampLength / std::sqrt(dx * dx + dy * dy);
		dx = std::trunc(dx * scale);
		dy = std::trunc(dy * scale);
	}
	// Out-of-range preferences are clamped to 0..4 rather than rejected.
	int sensitivity = in.sensitivity;
	if (sensitivity < 0)
		sensitivity = 0;
	if (sensitivity >= NUM_MOUSE_SENSITIVITIES)
		sensitivity = NUM_MOUSE_SENSITIVITIES - 1;
	const float factor = push * kMouseSensitivityFactors[sensitivity];
	return {dx * factor, dy * factor};
}

InputVector GetSteeringInput()
{
	SteeringInputs in = {};
	in.left = GetKeyState(kKey_Left);
	in.right = GetKeyState(kKey_Right);
	in.forward = GetKeyState(kKey_Forward);
	in.backward = GetKeyState(kKey_Backward);
	// A scripted run ignores the stick, although its value is still read.
	in.haveStick = gController != nullptr && !gScriptedSource;
	in.stick = GetControllerStick(false);
	in.mouse = GetMouseMotion();
	in.dt = gFrameStep;
	in.sensitivity = gPrefs.mouseSensitivity;
	return ComputeSteering(in);
}

//---------------------------------------------------------------------------------------------
// Virtual cursor
//---------------------------------------------------------------------------------------------
namespace {

// The mouse position converted from window coordinates to drawable pixels.
void GetMouseInDrawablePixels(float* x, float* y)
{
	int mouseX = 0, mouseY = 0;
	SDL_GetMouseState(&mouseX, &mouseY);
	int windowW = 1, windowH = 1;
	if (gMainWindow)
		SDL_GetWindowSize(gMainWindow, &windowW, &windowH);
	// Guards the division below against a zero window size.
	if (windowW <= 0) windowW = 1;
	if (windowH <= 0) windowH = 1;
	*x = float(mouseX) * float(gWindowWidth) / float(windowW);
	*y = float(mouseY) * float(gWindowHeight) / float(windowH);
}

}  // namespace

VirtualCursor UpdateVirtualCursor()
{
	// Each call shows the OS cursor again.
	SDL_ShowCursor(1);
	gCursorMoved = false;
	// Scripted runs freeze the cursor and report no movement.
	if (gScriptedSource)
		return {int(gCursorX), int(gCursorY), false};

	float mouseX = 0, mouseY = 0;
	GetMouseInDrawablePixels(&mouseX, &mouseY);

	// Compares whole pixels only, so tiny float differences from stick motion do not count as
	// mouse movement.
	if (int(mouseX) != int(gCursorX) || int(mouseY) != int(gCursorY))
	{
		gCursorX = mouseX;
		gCursorY = mouseY;
		gCursorMoved = true;
		gCursorDrivenByController = false;
	}
	else
	{
		const InputVector stick = GetControllerStick(false);
		if (stick.x != 0 || stick.y != 0)
		{
			const float width = float(gWindowWidth), height = float(gWindowHeight);
			// Speed scales with the smaller dimension relative to 640x480. At 1280x720, height is
			// smaller, so the speed is 300 times 720/480, or 450 pixels per second.
			const float speed = kCursorSpeed * (height < width ? height / 480.0f : width / 640.0f);
			gCursorX += stick.x * gFrameStep * speed;
			gCursorY += stick.y * gFrameStep * speed;
			if (gCursorX < 0) gCursorX = 0;
			if (gCursorY < 0) gCursorY = 0;
			if (gCursorX > width - 1) gCursorX = width - 1;
			if (gCursorY > height - 1) gCursorY = height - 1;
			if (gMainWindow && gWindowWidth > 0 && gWindowHeight > 0)
			{
				int windowW = 1, windowH = 1;
				SDL_GetWindowSize(gMainWindow, &windowW, &windowH);
				// Moves the real mouse to the cursor, converted back to window coordinates, so the
				// next call's pixel comparison does not see a mouse move and hand control back to
				// the mouse.
				SDL_WarpMouseInWindow(gMainWindow, int(gCursorX * float(windowW) / width), int(gCursorY * float(windowH) / height));
			}
			gCursorMoved = true;
			gCursorDrivenByController = true;
		}
	}

	return {int(gCursorX), int(gCursorY), gCursorMoved};
}

void ResetVirtualCursor()
{
	// Syncs to the real mouse, so the next UpdateVirtualCursor does not report a jump as movement.
	GetMouseInDrawablePixels(&gCursorX, &gCursorY);
}

void WarpMouseToCentre()
{
	if (!gMainWindow)
		return;
	int w = 0, h = 0;
	SDL_GetWindowSize(gMainWindow, &w, &h);
	SDL_WarpMouseInWindow(gMainWindow, w / 2, h / 2);
}

//---------------------------------------------------------------------------------------------
// Controller
//---------------------------------------------------------------------------------------------
_SDL_GameController* OpenFirstController(bool showMessage)
{
	// At most one controller is open at a time.
	if (gController)
	{
		std::printf("Already have a valid controller.\n");
		return gController;
	}

	const int numJoysticks = SDL_NumJoysticks();
	if (numJoysticks <= 0)
		return nullptr;

	for (int i = 0; i < numJoysticks; i++)
	{
		// Only devices SDL recognises as game controllers are considered, and the first one that
		// opens is kept.
		if (!SDL_IsGameController(i))
			continue;
		SDL_GameController* controller = SDL_GameControllerOpen(i);
		if (!controller)
			continue;
		gController = controller;
		// Stores the instance id, not the device index, because removal events report the instance
		// id.
		gControllerInstanceID = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
		const char* name = SDL_GameControllerName(controller);
		std::printf("Opened joystick %d as controller: %s\n", int(gControllerInstanceID), name ? name : "");
		return gController;
	}

	std::printf("Joystick(s) found, but none is suitable as an SDL_GameController.\n");
	if (showMessage)
	{
		// The message always names joystick 0.
		const char* name = SDL_JoystickNameForIndex(0);
		char message[1024];
		std::snprintf(message, sizeof(message),
			"The game does not support your controller yet (\"%s\").\n\nYou can play with the keyboard and mouse instead. Sorry!",
			name ? name : "");
		ShowMessageBox(SDL_MESSAGEBOX_WARNING, "Controller not supported", message, gMainWindow);
	}
	return nullptr;
}

void OnControllerRemoved(int32_t joystickInstanceID)
{
	// Ignores removals of devices other than the open controller.
	if (!gController || joystickInstanceID != gControllerInstanceID)
		return;

	std::printf("Current joystick was removed: %d\n", int(joystickInstanceID));
	SDL_GameControllerClose(gController);
	gController = nullptr;
	gControllerInstanceID = -1;

	// Falls back to any other attached controller without showing a message.
	if (SDL_NumJoysticks() > 0)
		OpenFirstController(false);
}

//---------------------------------------------------------------------------------------------
// Scripted input
//---------------------------------------------------------------------------------------------
void Input_SetScriptedSource(ScriptedKeySource source)
{
	gScriptedSource = source;
	// Starts each source from all keys up, so nothing carries over from an earlier script.
	for (uint8_t& key : gScriptedKeys)
		key = 0;
}

bool Input_IsScripted()
{
	return gScriptedSource != nullptr;
}
