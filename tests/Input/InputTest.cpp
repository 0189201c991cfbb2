/*
 * Tests the input layer: the per-button state machine, per-frame scancode and action states fed by
 * a fake keyboard and mouse mask, input suppression after ClearAllInputs, the Alt+Enter fullscreen
 * toggle, and mouse motion kept in a ring and summed over a time window. It also covers the pure
 * steering and stick dead-zone functions and the binding table. The InputFrames fixture feeds one
 * frame by updating mouse buttons, scancodes and actions in that order, then checking the toggle
 * key.
 */
#include "Input/Input.h"

#include "System/Alerts.h"
#include "Persistence/Prefs.h"
#include "Objects/ObjectNodes.h"
#include "QD3D/MeshEffects.h"
#include "QD3D/ModelGroups.h"
#include "QD3D/Renderer.h"
#include "QD3D/View.h"
#include "System/DebugOverlay.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// A fake keyboard: the keys listed are down for one PollInput-equivalent step.
class InputFrames : public testing::Test
{
protected:
	// Input state is global, so it is reset both before and after each test. Otherwise held keys,
	// the suppression counter or the mouse ring would carry into the next test.
	void SetUp() override { ResetInputState(); }
	void TearDown() override { ResetInputState(); }

	void Frame(std::initializer_list<int> keysDown, uint32_t mouseMask = 0)
	{
		// A full SDL_NUM_SCANCODES array with only the listed keys set, so every other key reads
		// as up this frame.
		std::vector<uint8_t> keyboard(SDL_NUM_SCANCODES, 0);
		for (int key : keysDown)
			keyboard[size_t(key)] = 1;
		UpdateMouseButtonStates(mouseMask);
		UpdateScancodeStates(keyboard.data(), int(keyboard.size()));
		UpdateActionStates(mouseMask, nullptr);
		CheckFullscreenToggleKey();
	}
};

}  // namespace

TEST(ButtonState, TransitionTable)
{
	struct Case
	{
		ButtonState from;
		bool down;
		ButtonState to;
	};
	// A new press is PRESSED on its first down frame and HELD after that. A release is RELEASED on
	// its first up frame, then UP. Going down again from RELEASED gives PRESSED. A STALE button
	// stays STALE while down and returns to UP only when let go.
	const Case cases[] = {
		{KEYSTATE_UP, false, KEYSTATE_UP},          {KEYSTATE_UP, true, KEYSTATE_PRESSED},
		{KEYSTATE_PRESSED, true, KEYSTATE_HELD},    {KEYSTATE_PRESSED, false, KEYSTATE_RELEASED},
		{KEYSTATE_HELD, true, KEYSTATE_HELD},       {KEYSTATE_HELD, false, KEYSTATE_RELEASED},
		{KEYSTATE_RELEASED, true, KEYSTATE_PRESSED}, {KEYSTATE_RELEASED, false, KEYSTATE_UP},
		{KEYSTATE_STALE, true, KEYSTATE_STALE},     {KEYSTATE_STALE, false, KEYSTATE_UP},
	};
	for (const Case& c : cases)
		EXPECT_EQ(StepButtonState(c.from, c.down), c.to) << int(c.from) << " down=" << c.down;

	// A PRESSED button also counts as held. A STALE one does not, even though it is down.
	EXPECT_TRUE(IsButtonHeld(KEYSTATE_PRESSED));
	EXPECT_TRUE(IsButtonHeld(KEYSTATE_HELD));
	EXPECT_FALSE(IsButtonHeld(KEYSTATE_STALE));
	EXPECT_FALSE(IsButtonNewlyPressed(KEYSTATE_HELD));
}

TEST_F(InputFrames, NewPressOnlyOnTheFirstFrame)
{
	Frame({SDL_SCANCODE_SPACE});
	EXPECT_TRUE(GetNewScancodeState(SDL_SCANCODE_SPACE));
	EXPECT_TRUE(GetScancodeState(SDL_SCANCODE_SPACE));
	EXPECT_TRUE(GetNewKeyState(kKey_MorphIntoBall));
	EXPECT_TRUE(GetNewKeyState(kKey_MenuSkip));  // one key may drive several actions

	Frame({SDL_SCANCODE_SPACE});
	EXPECT_FALSE(GetNewScancodeState(SDL_SCANCODE_SPACE));
	EXPECT_TRUE(GetScancodeState(SDL_SCANCODE_SPACE));
	EXPECT_FALSE(GetNewKeyState(kKey_MorphIntoBall));
	EXPECT_TRUE(GetKeyState(kKey_MorphIntoBall));

	Frame({});
	EXPECT_FALSE(GetScancodeState(SDL_SCANCODE_SPACE));
	EXPECT_FALSE(GetKeyState(kKey_MorphIntoBall));
}

TEST_F(InputFrames, KeysHeldThroughClearAllInputsAreIgnoredUntilPressedAgain)
{
	// Escape is down when ClearAllInputs runs. For the next 3 frames it is still held, yet neither
	// the scancode nor its Pause and MenuBack actions read.
	Frame({SDL_SCANCODE_ESCAPE});
	ClearAllInputs();
	EXPECT_EQ(gInputSuppressFrames, INPUT_SUPPRESS_FRAMES);

	for (int i = 0; i < 3; i++)
	{
		Frame({SDL_SCANCODE_ESCAPE});
		EXPECT_FALSE(GetScancodeState(SDL_SCANCODE_ESCAPE));
		EXPECT_FALSE(GetKeyState(kKey_Pause));
		EXPECT_FALSE(GetNewKeyState(kKey_MenuBack));
	}

	// One frame with Escape up is needed before the next press registers as new.
	Frame({});
	Frame({SDL_SCANCODE_ESCAPE});
	EXPECT_TRUE(GetNewKeyState(kKey_Pause));
	EXPECT_TRUE(GetNewKeyState(kKey_MenuBack));
}

TEST_F(InputFrames, EitherBoundKeyOrMouseButtonDrivesAnAction)
{
	Frame({SDL_SCANCODE_W});
	EXPECT_TRUE(GetKeyState(kKey_Forward));
	// W and Up both bind Forward. Switching from one to the other between frames keeps Forward
	// held instead of newly pressed.
	Frame({SDL_SCANCODE_UP});
	EXPECT_TRUE(GetKeyState(kKey_Forward));
	EXPECT_FALSE(GetNewKeyState(kKey_Forward));  // still held across the change of key

	Frame({}, SDL_BUTTON(SDL_BUTTON_LEFT));
	EXPECT_TRUE(GetNewKeyState(kKey_Kick));
	Frame({}, SDL_BUTTON(SDL_BUTTON_RIGHT));
	EXPECT_TRUE(GetNewKeyState(kKey_Jump));
}

TEST_F(InputFrames, NewClickIsConsumedOnce)
{
	Frame({}, SDL_BUTTON(SDL_BUTTON_LEFT));
	// A click is reported once: a second call in the same frame returns false. A click does not
	// count as wanting to leave, but Return does.
	EXPECT_TRUE(GetNewClick());
	EXPECT_FALSE(GetNewClick());
	EXPECT_FALSE(UserWantsToLeave());

	Frame({SDL_SCANCODE_RETURN});
	EXPECT_TRUE(UserWantsToLeave());
}

TEST_F(InputFrames, AltEnterTogglesFullscreenOncePerPress)
{
	const uint8_t before = gPrefs.fullscreen;
	// Alt goes down one frame earlier, so the Return frame is the new press. Holding both for 5
	// more frames leaves fullscreen as toggled, because it flips only on the press frame.
	Frame({SDL_SCANCODE_LALT});
	Frame({SDL_SCANCODE_LALT, SDL_SCANCODE_RETURN});
	EXPECT_NE(gPrefs.fullscreen, before);
	EXPECT_FALSE(GetNewKeyState(kKey_MenuConfirm));  // the toggle swallows the press

	for (int i = 0; i < 5; i++)
		Frame({SDL_SCANCODE_LALT, SDL_SCANCODE_RETURN});
	EXPECT_NE(gPrefs.fullscreen, before);

	gPrefs.fullscreen = before;
}

TEST_F(InputFrames, ActionIndexOutOfRangeIsFatal)
{
	testing::internal::CaptureStdout();
	// kKey_MAX is one past the last action. GetNewKeyState prints the failed condition and throws
	// QuitRequest, while GetScancodeState just returns false outside [0, NUM_SCANCODES).
	EXPECT_THROW(GetNewKeyState(kKey_MAX), QuitRequest);
	EXPECT_NE(testing::internal::GetCapturedStdout().find("key < kKey_MAX"), std::string::npos);
	EXPECT_FALSE(GetScancodeState(NUM_SCANCODES));
	EXPECT_FALSE(GetScancodeState(-1));
}

TEST_F(InputFrames, MouseMotionIsSummedOverTenMilliseconds)
{
	// Two records, at 100 ms (5, 5) and at 105 ms (3, 0). At 109 both are younger than 10 ms,
	// giving (8, 5). At 110 the first is exactly 10 old and is dropped, leaving (3, 0). At 1000
	// none remain.
	AddMouseMotion(100, 5, 5);
	AddMouseMotion(105, 3, 0);
	DropOldMouseMotion(109);
	EXPECT_EQ(GetMouseMotion().x, 8);
	EXPECT_EQ(GetMouseMotion().y, 5);

	DropOldMouseMotion(110);
	EXPECT_EQ(GetMouseMotion().x, 3);
	EXPECT_EQ(GetMouseMotion().y, 0);

	DropOldMouseMotion(1000);
	EXPECT_EQ(GetMouseMotion().x, 0);
}

TEST_F(InputFrames, FullMotionRingDropsTheOldestRecord)
{
	// All records share time 50, so none drop by age. The 6 extra records overwrite the oldest, so
	// y counts the survivors, which equals the ring size.
	for (int i = 0; i < MOUSE_MOTION_RING_SIZE + 6; i++)
		AddMouseMotion(50, i, 1);
	// Records 6 .. 69 remain.
	int expected = 0;
	for (int i = 6; i < MOUSE_MOTION_RING_SIZE + 6; i++)
		expected += i;
	EXPECT_EQ(GetMouseMotion().x, expected);
	EXPECT_EQ(GetMouseMotion().y, MOUSE_MOTION_RING_SIZE);

	ClearAllInputs();
	EXPECT_EQ(GetMouseMotion().x, 0);
}

TEST(Steering, KeysStickAndMouse)
{
	// push = 1600 × 0.01 = 16, and −y means forward. Mouse cases scale by push times the factor of
	// sensitivity level 2. (300, 400) comes out as (150, 200). Level 9 is out of range and uses
	// 0.1. A centred stick falls through to the mouse even when marked active.
	const float dt = 0.01f;
	const float push = 1600.0f * dt;
	struct Case
	{
		const char* what;
		SteeringInputs in;
		InputVector expected;
	};
	const float factor = push * kMouseSensitivityFactors[2];
	const Case cases[] = {
		{"left and right steer left", {true, true, false, false, false, {0, 0}, {0, 0}, dt, 2}, {-push, 0}},
		{"forward wins over backward", {false, false, true, true, false, {0, 0}, {0, 0}, dt, 2}, {0, -push}},
		{"right and backward", {false, true, false, true, false, {0, 0}, {0, 0}, dt, 2}, {push, push}},
		{"keys win over the stick", {true, false, false, false, true, {0.5f, 0.5f}, {0, 0}, dt, 2}, {-push, 0}},
		{"stick", {false, false, false, false, true, {0.5f, -0.25f}, {40, 40}, dt, 2}, {push * 0.5f, -push * 0.25f}},
		{"mouse clamped to 250", {false, false, false, false, false, {0, 0}, {300, 400}, dt, 2}, {150 * factor, 200 * factor}},
		{"mouse on one axis not clamped", {false, false, false, false, false, {0, 0}, {300, 0}, dt, 2}, {300 * factor, 0}},
		{"centred stick falls through to the mouse", {false, false, false, false, true, {0, 0}, {10, 0}, dt, 2}, {10 * factor, 0}},
		{"sensitivity out of range is clamped", {false, false, false, false, false, {0, 0}, {10, 0}, dt, 9}, {10 * push * 0.1f, 0}},
	};
	for (const Case& c : cases)
	{
		const InputVector v = ComputeSteering(c.in);
		EXPECT_FLOAT_EQ(v.x, c.expected.x) << c.what;
		EXPECT_FLOAT_EQ(v.y, c.expected.y) << c.what;
	}
}

TEST(Steering, StickDeadZoneAndStrength)
{
	// 0.3 of full deflection lies inside the dead zone and reads zero. Full deflection on one axis
	// reads 1, and a full corner is scaled back to strength 1.
	const InputVector rest = ApplyStickDeadZone(int16_t(0.3f * 32767), 0);
	EXPECT_EQ(rest.x, 0);
	EXPECT_EQ(rest.y, 0);

	const InputVector full = ApplyStickDeadZone(32767, 0);
	EXPECT_NEAR(full.x, 1.0f, 1e-5);
	EXPECT_NEAR(full.y, 0.0f, 1e-5);

	const InputVector corner = ApplyStickDeadZone(32767, 32767);  // beyond the unit circle: strength 1
	EXPECT_NEAR(std::hypot(corner.x, corner.y), 1.0f, 1e-5);

	const InputVector half = ApplyStickDeadZone(0, int16_t(-0.665f * 32767));  // (0.665 - 0.33) / 0.67 = 0.5
	EXPECT_NEAR(half.y, -0.5f, 1e-3);
}

TEST(Bindings, TableMatchesTheActions)
{
	// kKey_MAX is pinned at 28, so adding or removing an action fails here. Every action from
	// MenuConfirm up to the end is named DO_NOT_REBIND.
	EXPECT_EQ(kKey_MAX, 28);
	EXPECT_STREQ(kKeyBindings[kKey_Jump].name, "Jump / Boost");
	EXPECT_EQ(kKeyBindings[kKey_Jump].key2, SDL_SCANCODE_RALT);
	EXPECT_EQ(kKeyBindings[kKey_MenuPadSelect].controllerButton, SDL_CONTROLLER_BUTTON_BACK);
	for (int action = kKey_MenuConfirm; action < kKey_MAX; action++)
		EXPECT_STREQ(kKeyBindings[action].name, "DO_NOT_REBIND");
}
