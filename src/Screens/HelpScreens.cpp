// The help and credits pages: the mouse and keyboard table, the game pad picture and the credits.
#include "Screens/HelpScreens.h"

#include "Input/Input.h"
#include "QD3D/TextMesh.h"
#include "Screens/ScreenFramework.h"
#include "Objects/ObjectNodes.h"
#include "QD3D/MeshEffects.h"
#include "QD3D/ModelGroups.h"
#include "QD3D/Renderer.h"
#include "QD3D/View.h"
#include "System/DebugOverlay.h"

#include <algorithm>

namespace {

// Every page item uses this key. MakeHelpPage deletes by it first, so each page replaces the last
// while the background stays.
constexpr int32_t kHelpPageSortKey = 1337;
constexpr float kHelpTitleScale = 0.4f;
constexpr float kHelpTextScale = 0.22f;
constexpr float kHelpRowSpacing = 16.0f;
constexpr float kHelpTableTop = 80.0f;
constexpr float kHelpColumnGap = 14.0f;
constexpr float kPadLabelScale = 0.2f;
// Labels float in front of the pad so that its body never hides them; they are pulled toward the view axis
// and shrunk so that they look as if they lay in the pad's plane.
constexpr float kPadLabelDepth = 30.0f;
// Used only to scale the pad labels: k = (250 - 30) / 250 = 0.88.
constexpr float kMenuCameraDistance = 250.0f;
constexpr float kHelpKeyColor[4] = {1.0f, 0.8f, 0.3f, 1.0f};
constexpr float kHelpAltColor[4] = {0.75f, 0.75f, 0.75f, 1.0f};
constexpr float kHelpNoteColor[4] = {0.6f, 0.8f, 1.0f, 1.0f};

struct KeyboardHelpRow
{
	const char* key;
	const char* alternative;   // "" when the action has no mouse alternative
	const char* action;
};

// Five rows have an empty alternative and yield two texts instead of three, so the table produces
// 22 texts.
constexpr KeyboardHelpRow kKeyboardHelp[NUM_KEYBOARD_HELP_ROWS] = {
	{"Shift (when using mouse)", "", "Auto-Walk"},
	{"Arrows", "or     Mouse", "Walk/Roll"},
	{"Ctrl", "or     Left click", "Kick/Boost"},
	{"Alt", "or     Right click", "Jump"},
	{"Space", "or     Middle click", "Morph"},
	{"Tab", "", "Buddy Bug"},
	{"< / >", "", "Turn Camera"},
	{"1 / 2", "", "Zoom in/out"},
	{"ESC", "", "Pause"},
};

// Each label sits beside its control, on the side where the pad leaves room: dx, dy from the control's centre
// on the screen.
struct GamepadLabelDef
{
	const char* text;
	int mesh;
	float controlX, controlY;   // the control's centre in the pad model
	float dx, dy;
	int align;
};

constexpr GamepadLabelDef kGamepadLabels[NUM_GAMEPAD_LABELS] = {
	{"Kick", GAMEPAD_MESH_BUTTON_X, 46, 8, -11, -4, kTextMeshAlignRight},
	{"Buddy Bug", GAMEPAD_MESH_BUTTON_Y, 62, 24, 10, 8, kTextMeshAlignLeft},
	{"Morph", GAMEPAD_MESH_BUTTON_B, 78, 8, 11, -4, kTextMeshAlignLeft},
	{"Jump/Boost", GAMEPAD_MESH_BUTTON_A, 62, -8, 10, -12, kTextMeshAlignLeft},
	{"Camera", GAMEPAD_MESH_RIGHT_STICK, 30, -14, -4, -30, kTextMeshAlignCenter},
	{"Walk/Roll", GAMEPAD_MESH_LEFT_STICK, -62, 10, -32, -4, kTextMeshAlignRight},
	{"Zoom in", GAMEPAD_MESH_LEFT_SHOULDER, -66, 54, 0, 12, kTextMeshAlignCenter},
	{"Zoom out", GAMEPAD_MESH_RIGHT_SHOULDER, 66, 54, 0, 12, kTextMeshAlignCenter},
};

struct CreditRow
{
	const char* role;
	const char* names;
};

constexpr CreditRow kCredits[] = {
	{"Designed & Developed by", "The Verdil Team"},
	{"Programming", "The Verdil Team"},
	{"Art Direction", "The Verdil Team"},
	{"Musical Direction", "The Verdil Team"},
	{"Enhanced Update", "The Verdil Team"},
};

// The alignment is set on the created item, because Screen_AddText takes none.
void AddHelpText(const HelpText& t)
{
	ScreenItem* item = Screen_AddText(t.text, t.position, t.scale, t.color, kHelpPageSortKey);
	Screen_SetTextAlign(item, t.align);
}

void MakeHelpPage(int page)
{
	Screen_DeleteItemsWithSortKey(kHelpPageSortKey);
	const int32_t k = kHelpPageSortKey;
	if (page == 0)
	{
		Screen_AddText("Mouse & Keyboard Controls", {0, 110, 0}, kHelpTitleScale, kWhite, k);
		// Room for three texts per row, the most LayOutKeyboardHelp can write.
		HelpText texts[3 * NUM_KEYBOARD_HELP_ROWS];
		const int n = LayOutKeyboardHelp(texts, 3 * NUM_KEYBOARD_HELP_ROWS);
		for (int i = 0; i < n; i++)
			AddHelpText(texts[i]);
		Screen_AddText("We strongly recommend using the mouse and the shift key for motion.", {0, -100, 0},
			kHelpTextScale * 0.8f, kHelpNoteColor, k);
		Screen_AddText("This combo gives you the most accurate control over the player.", {0, -112, 0},
			kHelpTextScale * 0.8f, kHelpNoteColor, k);
	}
	else if (page == 1)
	{
		Screen_AddText("Gamepad Controls", {0, 110, 0}, kHelpTitleScale, kWhite, k);
		// The pad model and its labels read the same position and scale constants, so the labels
		// stay over their controls if either constant changes.
		Screen_AddModel(1, GAMEPAD_MODEL_TYPE, GAMEPAD_HELP_POSITION, GAMEPAD_HELP_SCALE, k);
		GamepadLabel labels[NUM_GAMEPAD_LABELS];
		LayOutGamepadHelp(labels);
		for (const GamepadLabel& label : labels)
			AddHelpText(label.placed);
	}
	else
	{
		// Any page number other than 0 or 1 shows the credits.
		Screen_AddText("Credits", {0, 110, 0}, kHelpTitleScale, kWhite, k);
		float y = 80;
		for (const CreditRow& row : kCredits)
		{
			Screen_AddText(row.role, {0, y, 0}, kHelpTextScale, kHelpKeyColor, k);
			Screen_AddText(row.names, {0, y - kHelpRowSpacing, 0}, kHelpTextScale, kWhite, k);
			// Each credit takes 2.5 row spacings, or 40 units. Roles sit at y 80, 40, 0, -40 and
			// -80, with names 16 below each.
			y -= kHelpRowSpacing * 2.5f;
		}
		Screen_AddText("www.verdil-game.example", {0, -115, 0}, kHelpTextScale, kHelpNoteColor, k);
	}
}

}  // namespace

// Widths are measured at kHelpTextScale, then everything, gaps included, is scaled by shrink. A
// natural width of 440 gives shrink 0.75, text scale 0.165 and keyX -165, so the table spans -165
// to 165.
int LayOutKeyboardHelp(HelpText* out, int capacity)
{
	// Column widths at the normal size; the whole table shrinks when it would be too wide.
	float keyWidth = 0, altWidth = 0, actionWidth = 0;
	for (const KeyboardHelpRow& row : kKeyboardHelp)
	{
		keyWidth = std::max(keyWidth, Screen_TextWidth(row.key, kHelpTextScale));
		altWidth = std::max(altWidth, Screen_TextWidth(row.alternative, kHelpTextScale));
		actionWidth = std::max(actionWidth, Screen_TextWidth(row.action, kHelpTextScale));
	}
	const float natural = keyWidth + altWidth + actionWidth + 2 * kHelpColumnGap;
	const float shrink = natural > HELP_TABLE_MAX_WIDTH ? HELP_TABLE_MAX_WIDTH / natural : 1.0f;
	const float scale = kHelpTextScale * shrink;
	const float keyX = -natural * shrink * 0.5f;
	const float altX = keyX + (keyWidth + kHelpColumnGap) * shrink;
	const float actionX = altX + (altWidth + kHelpColumnGap) * shrink;

	int n = 0;
	float y = kHelpTableTop;
	for (const KeyboardHelpRow& row : kKeyboardHelp)
	{
		const HelpText texts[3] = {
			{row.key, {keyX, y, 0}, scale, kTextMeshAlignLeft, kHelpKeyColor},
			{row.alternative, {altX, y, 0}, scale, kTextMeshAlignLeft, kHelpAltColor},
			{row.action, {actionX, y, 0}, scale, kTextMeshAlignLeft, kWhite},
		};
		for (const HelpText& t : texts)
			if (t.text[0] && n < capacity)
				out[n++] = t;
		// Rows step down 16 from y 80, so the ninth row sits at y -48.
		y -= kHelpRowSpacing;
	}
	return n;
}

int LayOutGamepadHelp(GamepadLabel* out)
{
	for (int i = 0; i < NUM_GAMEPAD_LABELS; i++)
	{
		const GamepadLabelDef& d = kGamepadLabels[i];
		// For Kick, the control lands at (0 + 46 × 0.95, -14 + 8 × 0.95) = (43.7, -6.4). With
		// offset (-11, -4) and k 0.88, the label goes to (28.776, -9.152, 30) at scale 0.176.
		const Point3D control = {GAMEPAD_HELP_POSITION.x + d.controlX * GAMEPAD_HELP_SCALE,
			GAMEPAD_HELP_POSITION.y + d.controlY * GAMEPAD_HELP_SCALE, GAMEPAD_HELP_POSITION.z};
		const float k = (kMenuCameraDistance - kPadLabelDepth) / kMenuCameraDistance;
		out[i] = {d.text, d.mesh, d.controlX, d.controlY,
			{d.text, {(control.x + d.dx) * k, (control.y + d.dy) * k, kPadLabelDepth}, kPadLabelScale * k, d.align,
				kHelpKeyColor}};
	}
	return NUM_GAMEPAD_LABELS;
}

void RunHelpScreens()
{
	MakeScreenBackground(1);
	Screen_HideCursor();
	// Shows the three pages in turn, each held until UserWantsToLeave reports true. There is no
	// way back to an earlier page.
	for (int page = 0; page < 3; page++)
	{
		MakeHelpPage(page);
		// Inputs are cleared at the start of each page's wait.
		ClearAllInputs();
		for (;;)
		{
			Screen_BeginFrame();
			Screen_EndFrame();
			if (UserWantsToLeave())
				break;
		}
	}
	ScreenCleanup();
}
