// The screens a run opens with: the version screen, the developer logo and the title.
#pragma once

void RunVersionScreen();
void DoZefrinLogo();
void RunTitleScreen();

// The version screen's bottom line: the years of the first release and of this version, and the trademark.
extern const char kVersionCreditLine[];

// Seconds each of them stands when the player presses nothing.
constexpr float VERSION_SCREEN_SECONDS = 8.0f;
constexpr float LOGO_FADE_START_SECONDS = 7.0f;
constexpr float TITLE_SCREEN_SECONDS = 14.0f;
constexpr float TITLE_FADE_SECONDS = 1.3f;
