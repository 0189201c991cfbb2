// The high-score screen: the table scrolling past, and the name entry for a score that makes it.
#pragma once

#include "Persistence/HighScores.h"

#include <cstdint>

// The name being typed: 11 characters, initially spaces, and a cursor 0..10.
struct NameEntry
{
	char name[HIGH_SCORE_NAME_LENGTH];
	int cursor;
	bool cursorHidden;
	bool done;
};

// Name-entry key codes.
enum
{
	NAMEKEY_BACKSPACE = 8,
	NAMEKEY_DONE = 13,
	NAMEKEY_LEFT = 28,
	NAMEKEY_RIGHT = 29,
	NAMEKEY_UP = 30,
	NAMEKEY_DOWN = 31,
	NAMEKEY_DELETE = 127,
};

constexpr float NAME_ENTRY_REPEAT_SECONDS = 0.15f;
constexpr const char* kNameEntryLetters = " ABCDEFGHIJKLMNOPQRSTUVWXYZ";

void ResetNameEntry(NameEntry* entry);
// Applies one code (a key code above, or a printable character). Returns true when it plays the
// entry's sound (up, down, delete forward and typed characters).
bool HandleNameEntryKey(NameEntry* entry, int code);

// Repeat of held editing keys: a key acts when first seen and then every 0.15 s while it stays held.
struct NameEntryRepeat
{
	int heldCode;   // 0 none
	float timer;
};
// Returns the code to act on this frame, or 0.
int UpdateNameEntryRepeat(NameEntryRepeat* repeat, int heldCode, float dt);

// Shows the table; a score that makes it first runs the name entry and AddHighScore.
void LoadHighScores(int32_t score);
void EnterHighScoreName(int32_t score, NameEntry* entry);
