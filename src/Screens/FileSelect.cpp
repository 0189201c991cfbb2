// The save/load slot screen: three slots with their saved level and time, delete labels, and either a
// "Don’t save" choice (save mode) or a BACK button (load mode).
#include "Screens/FileSelect.h"

#include "Input/Input.h"
#include "Persistence/SavedGames.h"
#include "Screens/ScreenFramework.h"
#include "System/Alerts.h"
#include "System/GameFlow.h"
#include "Objects/ObjectNodes.h"
#include "QD3D/MeshEffects.h"
#include "QD3D/ModelGroups.h"
#include "QD3D/Renderer.h"
#include "QD3D/View.h"
#include "System/DebugOverlay.h"

#include <cstdio>
#include <ctime>

namespace {

// Slot n sits at y 50 - 50n: 50, 0 and -50 for slots 0 to 2.
constexpr float kSlotTop = 50.0f;
constexpr float kSlotSpacing = 50.0f;
constexpr float kSlotTextScale = 0.3f;
constexpr float kSlotPickWidth = 200.0f;
constexpr float kSlotPickHeight = 40.0f;
constexpr float kDeletePickWidth = 50.0f;
constexpr float kDeletePickHeight = 16.0f;
constexpr float kChosenDelaySeconds = 1.0f;
constexpr float kTitleColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr float kDetailColor[4] = {0.6f, 1.0f, 0.8f, 1.0f};
constexpr float kDeleteColor[4] = {0.9f, 0.3f, 0.1f, 1.0f};
constexpr int kShatterNote = 54;
constexpr float kShatterVolume = 3.0f;

// All of a slot's items and pick quads share this key, so one slot can be torn down and rebuilt
// without disturbing the other slots or the screen's fixed items.
int32_t SlotSortKey(int slot) { return 10000 + slot; }

void MakeFileObjects(int slot)
{
	GAME_ASSERT_MESSAGE(slot >= 0 && slot < NUM_SAVE_FILES, "fileNumber >= 0 && fileNumber < NUM_SAVE_FILES");
	const int32_t key = SlotSortKey(slot);
	const float y = kSlotTop - kSlotSpacing * float(slot);

	SaveGameType save = {};
	// A slot counts as used only when its header reads back with no error. A used slot gets the
	// other icon model, the level and time texts, and the delete label and pick.
	const bool used = ReadSaveGameHeader(slot, &save) == Mirel::noErr;

	Screen_AddModel(1, used ? 2 : 1, {-110, y, 0}, 0.3f, key);
	char text[64];
	std::snprintf(text, sizeof(text), "File %c", 'A' + slot);
	Screen_AddText(text, {-40, y + 10, 0}, kSlotTextScale, kTitleColor, key);
	if (used)
	{
		char levelText[64], timeText[64];
		FormatSaveSlotTexts(save.level, save.timestamp, levelText, sizeof(levelText), timeText, sizeof(timeText));
		Screen_AddText(levelText, {40, y + 4, 0}, kSlotTextScale * 0.7f, kDetailColor, key);
		Screen_AddText(timeText, {40, y - 8, 0}, kSlotTextScale * 0.6f, kDetailColor, key);
		Screen_AddText("delete", {150, y, 0}, kSlotTextScale * 0.6f, kDeleteColor, key);
	}
	// The pick ID carries the slot in its low 16 bits under a kind flag. For example,
	// FILESELECT_PICK_DELETE | 1 is 0x20001, which ClassifyFileSelectPick splits apart again.
	Screen_NewPickQuad({-20, y, 0}, kSlotPickWidth, kSlotPickHeight, FILESELECT_PICK_SLOT | slot, key);
	if (used)
		Screen_NewPickQuad({150, y, 0}, kDeletePickWidth, kDeletePickHeight, FILESELECT_PICK_DELETE | slot, key);
}

// The slot icon breaks apart and the slot's objects go.
void ShatterSlotIcon(int slot)
{
	Screen_PlayEffectParms(EFFECT_POP, kShatterNote, kShatterVolume);
	Screen_DeleteItemsWithSortKey(SlotSortKey(slot));
	Screen_DeletePickTargetsWithSortKey(SlotSortKey(slot));
}

void DeleteFileInSlot(int slot)
{
	// An empty slot returns with no sound and no change.
	GAME_ASSERT_MESSAGE(slot >= 0 && slot < NUM_SAVE_FILES, "fileNumber >= 0 && fileNumber < NUM_SAVE_FILES");
	SaveGameType save = {};
	if (ReadSaveGameHeader(slot, &save) != Mirel::noErr)
		return;
	// The old items and picks are removed before the file is deleted. MakeFileObjects then reads
	// the header again, so the slot is redrawn from what remains on disk.
	ShatterSlotIcon(slot);
	DeleteSaveGame(slot);
	MakeFileObjects(slot);
}

}  // namespace

FileSelectAction ClassifyFileSelectPick(int32_t pickID, int* slot)
{
	// The cancel IDs are checked before the kind. 0x10002 gives Choose with slot 2, 0x20001 gives
	// Delete with slot 1, and 0x30000 or any negative ID gives Unsupported. *slot is written only
	// for Choose and Delete.
	const int32_t kind = pickID & ~0xFFFF;
	const int low = pickID & 0xFFFF;
	if (pickID == FILESELECT_PICK_DONTSAVE || pickID == FILESELECT_PICK_BACK)
		return FileSelectAction::Cancel;
	if ((kind == FILESELECT_PICK_SLOT || kind == FILESELECT_PICK_DELETE) && pickID >= 0)
	{
		*slot = low;
		return kind == FILESELECT_PICK_SLOT ? FileSelectAction::Choose : FileSelectAction::Delete;
	}
	return FileSelectAction::Unsupported;
}

void FormatSaveSlotTexts(int level, int64_t timestamp, char* levelText, int levelTextSize, char* timeText,
	int timeTextSize)
{
	// Levels are shown one-based, and an index outside 0..NUM_LEVELS-1 shows "?".
	const char* name = level >= 0 && level < NUM_LEVELS ? kLevelNames[level] : "?";
	std::snprintf(levelText, size_t(levelTextSize), "Level %d: %s", level + 1, name);
	const std::time_t t = std::time_t(timestamp);
	std::tm local = {};
	// Falls back to "?" when localtime_r fails, or when strftime returns 0 because the text does
	// not fit.
	if (!localtime_r(&t, &local) || std::strftime(timeText, size_t(timeTextSize), "%e %b %Y  %H:%M", &local) == 0)
		std::snprintf(timeText, size_t(timeTextSize), "?");
}

int FileSelect(int mode)
{
	MakeScreenBackground(0);

	if (mode == FILESELECT_MODE_SAVE)
	{
		char title[64];
		// gLevelIndex is zero-based and the save is for the level about to start, hence +2: index
		// 0 reads "Entering level 2".
		std::snprintf(title, sizeof(title), "Entering level %d. Save where?", gLevelIndex + 2);
		Screen_AddText(title, {0, 100, 0}, 0.4f, kTitleColor, 0);
		Screen_AddText("Don\x92t save", {140, -120, 0}, kSlotTextScale, kTitleColor, 0);
		Screen_AddModel(1, 14, {95, -120, 0}, 0.3f, 0);
		Screen_NewPickQuad({140, -120, 0}, 100, 25, FILESELECT_PICK_DONTSAVE);
	}
	else
		MakeSpiderButton({-140, -100, 0}, "BACK", FILESELECT_PICK_BACK);

	for (int slot = 0; slot < NUM_SAVE_FILES; slot++)
		MakeFileObjects(slot);

	Screen_ShowCursor();
	int result = -1;
	for (;;)
	{
		Screen_BeginFrame();
		GetHoveredPick();
		UpdateSpiderButtons();
		Screen_EndFrame();

		// The back keys leave with result still -1.
		if (GetNewKeyState(kKey_MenuBack) || GetNewKeyState(kKey_MenuPadSelect) || GetNewKeyState(kKey_MenuPadBack))
			break;
		if (!Screen_ChosePick())
			continue;

		int slot = -1;
		const FileSelectAction action = ClassifyFileSelectPick(gHoveredPick, &slot);
		if (action == FileSelectAction::Cancel)
			break;
		// Choosing a slot number at or beyond NUM_SAVE_FILES is reported like an unknown ID, and
		// the screen stays open.
		if (action == FileSelectAction::Unsupported || (action == FileSelectAction::Choose && slot >= NUM_SAVE_FILES))
		{
			ShowAlert("FileSelect: Unsupported pickID 0x%08x", unsigned(gHoveredPick));
			continue;
		}
		if (action == FileSelectAction::Delete)
		{
			DeleteFileInSlot(slot);
			continue;
		}

		// Only save mode shatters the chosen icon. Both modes then wait one second, moving shards
		// each frame, before returning the slot.
		if (mode == FILESELECT_MODE_SAVE)
			ShatterSlotIcon(slot);
		float timer = kChosenDelaySeconds;
		while (timer > 0)
		{
			timer -= Screen_BeginFrame();
			QD3D_MoveShards();
			Screen_EndFrame();
		}
		result = slot;
		break;
	}

	ScreenCleanup();
	return result;
}
