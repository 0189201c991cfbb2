// The save/load slot screen.
#pragma once

#include <cstdint>

constexpr int FILESELECT_MODE_LOAD = 0;
constexpr int FILESELECT_MODE_SAVE = 1;

constexpr int32_t FILESELECT_PICK_SLOT = 0x10000;
constexpr int32_t FILESELECT_PICK_DELETE = 0x20000;
constexpr int32_t FILESELECT_PICK_DONTSAVE = 0x40000;
constexpr int32_t FILESELECT_PICK_BACK = 0x80000;

// The chosen slot 0..2, or -1 when cancelled.
int FileSelect(int mode);

// What a click on a pick ID does on the slot screen.
enum class FileSelectAction
{
	Choose,      // the slot in *slot
	Delete,      // the slot in *slot
	Cancel,
	Unsupported,
};
FileSelectAction ClassifyFileSelectPick(int32_t pickID, int* slot);

// The texts of a used slot: "Level %d: %s" and the save time as "%e %b %Y  %H:%M" in local time.
void FormatSaveSlotTexts(int level, int64_t timestamp, char* levelText, int levelTextSize, char* timeText,
	int timeTextSize);
