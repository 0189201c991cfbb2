// The help and credits pages shown from the main menu: the mouse and keyboard table, the game pad with its
// labels, and the credits. The page layouts are pure functions of the font, so they can be checked alone.
#pragma once

#include "QD3D/QD3DMath.h"

void RunHelpScreens();

// One text of a help page, where and how it is drawn.
struct HelpText
{
	const char* text;
	Point3D position;
	float scale;
	int align;              // kTextMeshAlign*
	const float* color;     // four floats
};

// Lays out the "Mouse & Keyboard Controls" table: one row per binding, with the key, its "or ..." alternative
// (when it has one) and the action in three left-aligned columns, the whole table centred and no wider than
// HELP_TABLE_MAX_WIDTH. Returns the number of texts written (at most `capacity`).
constexpr float HELP_TABLE_MAX_WIDTH = 330.0f;
constexpr int NUM_KEYBOARD_HELP_ROWS = 9;
int LayOutKeyboardHelp(HelpText* out, int capacity);

// The game pad picture: where the pad model stands, its scale, and for each of the eight labels of the page the
// control it names (its centre in the pad model's units) and where the label is drawn.
constexpr int NUM_GAMEPAD_LABELS = 8;
constexpr Point3D GAMEPAD_HELP_POSITION = {0, -14, 0};
constexpr float GAMEPAD_HELP_SCALE = 0.95f;

struct GamepadLabel
{
	const char* text;
	int mesh;               // the pad model's mesh of the control
	float controlX, controlY;
	HelpText placed;
};
// Fills the eight labels (texts, controls and placements); returns NUM_GAMEPAD_LABELS.
int LayOutGamepadHelp(GamepadLabel* out);

// The model type of the pad in the menu model group (":Models:BonusScreen.3dmf") and its meshes.
constexpr int GAMEPAD_MODEL_TYPE = 18;
enum
{
	GAMEPAD_MESH_BODY = 0,
	GAMEPAD_MESH_LEFT_STICK,
	GAMEPAD_MESH_RIGHT_STICK,
	GAMEPAD_MESH_DPAD,
	GAMEPAD_MESH_BUTTON_A,
	GAMEPAD_MESH_BUTTON_B,
	GAMEPAD_MESH_BUTTON_X,
	GAMEPAD_MESH_BUTTON_Y,
	GAMEPAD_MESH_LEFT_SHOULDER,
	GAMEPAD_MESH_RIGHT_SHOULDER,
	GAMEPAD_MESH_START,
};
