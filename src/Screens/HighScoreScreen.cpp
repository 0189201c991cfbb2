// The high-score screen and the name entry.
#include "Screens/HighScoreScreen.h"

#include "Input/Input.h"
#include "Screens/ScreenFramework.h"
#include "System/GameFlow.h"
#include "Objects/ObjectNodes.h"
#include "QD3D/MeshEffects.h"
#include "QD3D/ModelGroups.h"
#include "QD3D/Renderer.h"
#include "QD3D/View.h"
#include "System/DebugOverlay.h"

#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// The camera descends 45 units/s while the rows descend 20, so the table drifts up the view at 25
// units/s. Starting from y 0, the camera passes kCameraEndY after about 11.1 s.
constexpr float kCameraScrollSpeed = 45.0f;
constexpr float kTableScrollSpeed = 20.0f;
constexpr float kCameraEndY = -500.0f;
constexpr float kRowSpacing = 22.0f;
constexpr float kRowScale = 0.35f;
constexpr int32_t kTableSortKey = 10;
constexpr float kRankColor[4] = {1.0f, 0.8f, 0.3f, 1.0f};
constexpr float kEntryColor[4] = {0.6f, 1.0f, 0.8f, 1.0f};
constexpr float kLetterSpacing = 18.0f;
constexpr float kLetterScale = 0.5f;
constexpr float kStickThreshold = 0.5f;

// lround rounds halves away from zero: 0.5 gives 1 and -0.49 gives 0.
int RoundAxis(float v) { return int(std::lround(v)); }

// The editing key held this frame, in the table's order of precedence.
int HeldNameEntryCode()
{
	const InputVector stick = GetControllerStick(false);
	// A stick axis counts only at magnitude 0.5 or more. A stick at (0.7, 0.2) gives sx 1 and sy
	// 0, so RIGHT.
	const int sx = std::abs(RoundAxis(stick.x)) >= 1 && std::fabs(stick.x) >= kStickThreshold ? RoundAxis(stick.x) : 0;
	const int sy = std::abs(RoundAxis(stick.y)) >= 1 && std::fabs(stick.y) >= kStickThreshold ? RoundAxis(stick.y) : 0;
	// With both axes past the threshold the push is diagonal and the stick is ignored, though keys
	// still count. (0.7, -0.6) returns 0 unless a key is held.
	const bool diagonal = sx != 0 && sy != 0;
	if (GetKeyState(kKey_MenuLeft) || (!diagonal && sx < 0))
		return NAMEKEY_LEFT;
	if (GetKeyState(kKey_MenuRight) || (!diagonal && sx > 0))
		return NAMEKEY_RIGHT;
	if (GetKeyState(kKey_MenuBackspace))
		return NAMEKEY_BACKSPACE;
	if (GetKeyState(kKey_MenuDeleteForward))
		return NAMEKEY_DELETE;
	if (GetKeyState(kKey_MenuUp) || (!diagonal && sy < 0))
		return NAMEKEY_UP;
	if (GetKeyState(kKey_MenuDown) || (!diagonal && sy > 0))
		return NAMEKEY_DOWN;
	return 0;
}

// A character typed this frame by a key that went down this frame (held keys that repeat don't type).
char NewlyTypedCharacter()
{
	// Only printable ASCII, 0x20 to 0x7E, is accepted.
	if (gTextInputChar < 0x20 || gTextInputChar > 0x7E)
		return 0;
	// Any scancode newly pressed this frame lets the pending character through. Repeats of a held
	// key find no new scancode and return 0.
	for (int sc = 0; sc < NUM_SCANCODES; sc++)
		if (GetNewScancodeState(sc))
			return gTextInputChar;
	return 0;
}

// One text item per letter, indexed like NameEntry::name.
ScreenItem* gLetterItems[HIGH_SCORE_NAME_LENGTH];
ScreenItem* gCursorItem = nullptr;

void ShowNameEntry(const NameEntry& entry)
{
	for (int i = 0; i < HIGH_SCORE_NAME_LENGTH; i++)
	{
		const char text[2] = {entry.name[i], 0};
		Screen_SetText(gLetterItems[i], text);
	}
	if (gCursorItem)
	{
		gCursorItem->hidden = entry.cursorHidden;
		// Uses the same x formula as the letters, so cursor 0 sits at -90 and cursor 3 at -36.
		gCursorItem->position.x = kLetterSpacing * (float(entry.cursor) - 5.0f);
	}
}

}  // namespace

//---------------------------------------------------------------------------------------------
// Name entry rules
//---------------------------------------------------------------------------------------------
void ResetNameEntry(NameEntry* entry)
{
	// Fills the name with spaces and adds no terminator, so callers copy it into a buffer one
	// longer.
	std::memset(entry->name, ' ', sizeof(entry->name));
	entry->cursor = 0;
	entry->cursorHidden = false;
	entry->done = false;
}

// A true return makes the caller play the select effect. Delete, up/down and typed characters
// return true. Left, right, backspace, done and unknown codes return false.
bool HandleNameEntryKey(NameEntry* entry, int code)
{
	const int last = HIGH_SCORE_NAME_LENGTH - 1;
	switch (code)
	{
		case NAMEKEY_LEFT:
			if (entry->cursor > 0)
				entry->cursor--;
			entry->cursorHidden = false;
			return false;

		case NAMEKEY_RIGHT:
			if (entry->cursor < last)
				entry->cursor++;
			entry->cursorHidden = false;
			return false;

		case NAMEKEY_BACKSPACE:
			if (entry->cursor > 0)
			{
				// Shifts name[cursor..last] one place left over the character before the cursor
				// and blanks the last place. A name beginning "ABC" with the cursor at 2 becomes
				// "AC" plus spaces, with the cursor at 1.
				std::memmove(&entry->name[entry->cursor - 1], &entry->name[entry->cursor], size_t(last - entry->cursor + 1));
				entry->name[last] = ' ';
				entry->cursor--;
			}
			entry->cursorHidden = false;
			return false;

		case NAMEKEY_DELETE:
			// Removes the character under the cursor and pulls the rest left; the cursor stays
			// put. At the last place nothing moves and that place is blanked.
			std::memmove(&entry->name[entry->cursor], &entry->name[entry->cursor + 1], size_t(last - entry->cursor));
			entry->name[last] = ' ';
			entry->cursorHidden = false;
			return true;

		case NAMEKEY_UP:
		case NAMEKEY_DOWN:
		{
			const int n = int(std::strlen(kNameEntryLetters));
			const char* found = std::strchr(kNameEntryLetters, entry->name[entry->cursor]);
			// strchr also matches the terminating null, so a zero character is treated as not
			// found.
			int index = found && entry->name[entry->cursor] ? int(found - kNameEntryLetters) : -1;
			if (index < 0)
				index = 0;   // a character not in the list becomes the space either way
			else
				index = (index + (code == NAMEKEY_UP ? n - 1 : 1)) % n;
			entry->name[entry->cursor] = kNameEntryLetters[index];
			// The cursor is hidden while letters are cycled, and any other editing key shows it
			// again.
			entry->cursorHidden = true;
			return true;
		}

		case NAMEKEY_DONE:
			entry->done = true;
			return false;

		default:
			if (code >= 0x20 && code <= 0x7E)
			{
				// Overwrites the character at the cursor and advances. At the last place the
				// cursor stays, so further typing keeps replacing the last letter.
				entry->name[entry->cursor] = char(code);
				if (entry->cursor < last)
					entry->cursor++;
				entry->cursorHidden = false;
				return true;
			}
			return false;
	}
}

// A new code fires at once and arms the timer, then repeats each time the timer runs out. A code
// of 0 resets the state, so pressing the same key again fires at once.
int UpdateNameEntryRepeat(NameEntryRepeat* repeat, int heldCode, float dt)
{
	if (heldCode == 0)
	{
		repeat->heldCode = 0;
		repeat->timer = 0;
		return 0;
	}
	if (heldCode != repeat->heldCode)
	{
		repeat->heldCode = heldCode;
		repeat->timer = NAME_ENTRY_REPEAT_SECONDS;
		return heldCode;
	}
	repeat->timer -= dt;
	if (repeat->timer <= 0)
	{
		repeat->timer += NAME_ENTRY_REPEAT_SECONDS;
		// If a long frame leaves the timer still at or below zero after one interval is added
		// back, it restarts at a full interval. At most one repeat fires per frame, and no backlog
		// builds up.
		if (repeat->timer <= 0)
			repeat->timer = NAME_ENTRY_REPEAT_SECONDS;
		return heldCode;
	}
	return 0;
}

//---------------------------------------------------------------------------------------------
// EnterHighScoreName
//---------------------------------------------------------------------------------------------
void EnterHighScoreName(int32_t score, NameEntry* entry)
{
	ResetNameEntry(entry);
	char scoreText[32];
	std::snprintf(scoreText, sizeof(scoreText), "%d", int(score));
	Screen_AddText("Enter your name", {0, 80, 0}, kRowScale, kWhite, 0);
	Screen_AddText(scoreText, {0, 55, 0}, kRowScale, kRankColor, 0);
	for (int i = 0; i < HIGH_SCORE_NAME_LENGTH; i++)
		gLetterItems[i] = Screen_AddText(" ", {kLetterSpacing * (float(i) - 5.0f), 0, 0}, kLetterScale, kEntryColor, 0);
	gCursorItem = Screen_AddModel(1, 1, {kLetterSpacing * -5.0f, -14, 0}, 1.0f, 0);

	gHighScoreNameEntryActive = true;
	ClearAllInputs();
	Screen_TraceReady("name-entry");
	NameEntryRepeat repeat = {0, 0};
	float time = 0;
	while (!entry->done)
	{
		const float dt = Screen_BeginFrame();
		time += dt;

		// The done keys override any held or typed code. A typed character is read only when no
		// editing key produced a code.
		int code = UpdateNameEntryRepeat(&repeat, HeldNameEntryCode(), dt);
		if (GetNewKeyState(kKey_MenuDone) || GetNewScancodeState(SDL_SCANCODE_RETURN) ||
			GetNewScancodeState(SDL_SCANCODE_KP_ENTER))
			code = NAMEKEY_DONE;
		else if (code == 0)
			code = NewlyTypedCharacter();

		if (code && HandleNameEntryKey(entry, code))
			Screen_PlayEffect(EFFECT_SELECT);
		ShowNameEntry(*entry);

		// Bobs the camera up and down by up to 50 units as time passes.
		gScreenCamera.from.y = 50.0f * std::sin(time);
		Screen_UpdateCamera();
		Screen_EndFrame();
	}

	// Clears the entry screen's items and nodes before the caller builds the table.
	Screen_DeleteAllItems();
	DeleteAllObjNodes();
	gCursorItem = nullptr;
	gHighScoreNameEntryActive = false;
}

//---------------------------------------------------------------------------------------------
// LoadHighScores (the screen)
//---------------------------------------------------------------------------------------------
void LoadHighScores(int32_t score)
{
	Screen_PlaySong(SONG_HIGHSCORES, true);
	Screen_DeleteAllItems();
	DeleteAllObjNodes();
	gScreenCamera = {{0, 0, 300}, {0, 0, 0}, 1.0f, 5, 2000, {0, 0, 0, 1}};
	Screen_SetupView();
	Screen_LoadModelFile(":Models:HighScores.3dmf", 1);
	LoadHighScores();
	Screen_LoadSoundBank(SOUND_BANK_MENU);
	StartFadeEvent(true);

	// A rank of zero or more means the score enters the table, so the name is asked for first.
	if (HighScoreRank(score) >= 0)
	{
		NameEntry entry;
		EnterHighScoreName(score, &entry);
		char name[HIGH_SCORE_NAME_LENGTH + 1];
		// The entered name has no terminator, so it is copied into a buffer with one. It keeps the
		// trailing spaces.
		std::memcpy(name, entry.name, HIGH_SCORE_NAME_LENGTH);
		name[HIGH_SCORE_NAME_LENGTH] = 0;
		AddHighScore(score, name);
		// Undoes the bob from name entry, so the scroll starts from y 0.
		gScreenCamera.from = {0, 0, 300};
	}

	// The table: a trophy and ten rows, all scrolling together.
	ScreenItem* rows[NUM_HIGH_SCORES + 2];
	int numRows = 0;
	// The rows array holds the trophy, the title and one row per score, NUM_HIGH_SCORES + 2 items
	// in all, moved together each frame.
	rows[numRows++] = Screen_AddModel(1, 2, {0, 100, -50}, 1.0f, kTableSortKey);
	rows[numRows++] = Screen_AddText("High Scores", {0, 80, 0}, kRowScale * 1.3f, kWhite, kTableSortKey);
	for (int i = 0; i < NUM_HIGH_SCORES; i++)
	{
		char line[64];
		char name[HIGH_SCORE_NAME_LENGTH + 1];
		std::memcpy(name, gHighScores[i].name, HIGH_SCORE_NAME_LENGTH);
		name[HIGH_SCORE_NAME_LENGTH] = 0;
		// Rank padded to two places, then the space-padded name and the score.
		std::snprintf(line, sizeof(line), "%2d. %s  %u", i + 1, name, unsigned(gHighScores[i].score));
		rows[numRows++] = Screen_AddText(line, {0, 50 - kRowSpacing * float(i), 0}, kRowScale, i == 0 ? kRankColor : kWhite,
			kTableSortKey);
	}

	Screen_TraceReady("high-scores");
	ClearAllInputs();
	for (;;)
	{
		const float dt = Screen_BeginFrame();
		gScreenCamera.from.y -= kCameraScrollSpeed * dt;
		gScreenCamera.to.y -= kCameraScrollSpeed * dt;
		for (int i = 0; i < numRows; i++)
			rows[i]->position.y -= kTableScrollSpeed * dt;
		Screen_UpdateCamera();
		Screen_EndFrame();
		// Leaves when the camera passes kCameraEndY or the user asks to leave, whichever comes
		// first.
		if (gScreenCamera.from.y < kCameraEndY || UserWantsToLeave())
			break;
	}

	FadeOutScreen(true);
	Screen_DeleteAllItems();
	DeleteAllObjNodes();
	// Teardown disposes of what the setup above created: the view, model group 1 and the menu
	// sound bank.
	Screen_DisposeView();
	Screen_FreeModelGroup(1);
	Screen_DisposeSoundBank(SOUND_BANK_MENU);
	GetNewClick();
}
