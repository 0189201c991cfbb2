// The settings screens: the "Settings" and "Video settings" pages as tables of items that edit bytes
// of gPrefs, and the screen that shows and edits them. The prefs are saved whenever the screen closes.
#pragma once

#include "Toolbox/ToolboxTypes.h"

#include <cstdint>

constexpr int SETTINGS_MAX_CHOICES = 33;
constexpr int SETTINGS_MAX_ITEMS = 8;

enum
{
	kSettingsItem_Cycler = 1,
	kSettingsItem_LevelBar = 2,
	kSettingsItem_Link = 3,
};

// One item of a settings page; a page ends with an item whose label is null.
struct SettingsMenuItem
{
	Mirel::OSType id;                   // identifies a link ('vide' for the video page)
	int32_t kind;
	uint8_t* value;                     // the byte of gPrefs the item edits
	const char* label;
	const char* (*subtitle)();          // a remark under the item, or null
	void (*onChange)();
	int32_t numChoices;
	const char* choices[SETTINGS_MAX_CHOICES];
};

constexpr Mirel::OSType kSettingsLinkVideo = Mirel::FourCC("vide");

extern const SettingsMenuItem kSettingsPage[];
extern const SettingsMenuItem kVideoSettingsPage[];

// Number of items before the terminator.
int CountSettingsItems(const SettingsMenuItem* page);

// Advances a cycler or level bar to its next value (wrapping), then runs its onChange.
void CycleSettingsItem(const SettingsMenuItem& item);

// The text shown for an item's current value ("?" for a value past its choices).
const char* GetSettingsChoiceText(const SettingsMenuItem& item);

// Pick IDs of the settings screen.
constexpr int32_t SETTINGS_PICK_VALUE = 0x10000000;
constexpr int32_t SETTINGS_PICK_LINK = 0x20000000;
constexpr int32_t SETTINGS_PICK_DONE = 0x40000000;

void RunSettingsScreen();
