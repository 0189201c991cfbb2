// Model type numbers inside the screen model files: the one list of them, for the generator and the screens.
//
// Types the screens name themselves (main-menu icons, bonus-screen icons, level-intro ground, digits, word and
// backdrops) keep those numbers; the others are chosen here.
#pragma once

namespace ScreenModelTypes {

// ":Models:Zefrin.3dmf" — the developer logo.
enum Zefrin { kZefrin_Emblem = 0, kZefrin_Lettering = 1, kZefrin_Count };

// ":Models:Title.3dmf" — the six title letters along the slope, then the slope itself.
enum Title {
	kTitle_LetterV = 0, kTitle_LetterE, kTitle_LetterR, kTitle_LetterD, kTitle_LetterI, kTitle_LetterL,
	kTitle_Slope = 6,
	kTitle_Count
};

// ":Models:MainMenu.3dmf" — the pickable icons; type 1 is the backdrop leaf behind them.
enum MainMenu {
	kMainMenu_Help = 0, kMainMenu_Backdrop = 1, kMainMenu_HighScores = 2, kMainMenu_NewGame = 3, kMainMenu_Quit = 4,
	kMainMenu_Restore = 5, kMainMenu_Settings = 6,
	kMainMenu_Count
};

// ":Models:BonusScreen.3dmf" — bonus, save, file-select and settings screens.
enum BonusScreen {
	kBonus_Title = 0,          // the word "BONUS" over the tally
	kBonus_SaveSlotEmpty = 1,  // file-select icon of an empty slot
	kBonus_SaveSlotUsed = 2,   // file-select icon of a saved game (shatters when chosen)
	kBonus_LadyBugBadge = 3,   // decoration beside the rescued lady bugs
	kBonus_ScorePlaque = 4,    // plaque behind the score text
	kBonus_Arrow = 5,          // pointer for highlighted choices
	kBonus_DecoFlower = 6,
	kBonus_DecoMushroom = 7,
	kBonus_DecoLeaf = 8,
	kBonus_DecoPebble = 9,
	kBonus_Decoration = 10,    // the slowly turning sunburst behind menu screens
	kBonus_TotalTitle = 11,    // the word "TOTAL"
	kBonus_Total = 12,         // the bonus total object
	kBonus_Save = 13,          // "Save" icon
	kBonus_DontSave = 14,      // "Don't save" icon
	kBonus_CounterA = 15,      // counter-A icon (tally rows)
	kBonus_CounterB = 16,      // counter-B icon; also the settings level-bar pip
	kBonus_CounterC = 17,      // counter-C icon
	kBonus_Gamepad = 18,       // the game pad of the "Gamepad Controls" help page
	kBonus_Count
};

// The game pad's meshes, one per control, built facing +z (the menu camera) in these units: the help page
// places each label by the centre of its control (listed beside each mesh).
enum GamepadMesh {
	kPad_Body = 0,
	kPad_LeftStick,      // (-62, 10)
	kPad_RightStick,     // (30, -14)
	kPad_DPad,           // (-30, -14)
	kPad_ButtonA,        // (62, -8)  south
	kPad_ButtonB,        // (78, 8)   east
	kPad_ButtonX,        // (46, 8)   west
	kPad_ButtonY,        // (62, 24)  north
	kPad_LeftShoulder,   // (-66, 54)
	kPad_RightShoulder,  // (66, 54)
	kPad_Start,          // (0, 16)
	kPad_MeshCount
};

// ":Models:LevelIntro.3dmf".
enum LevelIntro {
	kIntro_Ground = 0,
	kIntro_Digit0 = 1,         // digit d is type d + 1
	kIntro_WordL = 11, kIntro_WordE = 12, kIntro_WordV = 13,  // "LEVEL" is 11 12 13 12 11
	kIntro_BackdropDay = 14, kIntro_BackdropForest = 15, kIntro_BackdropNight = 16,
	kIntro_SideGrass = 17,     // the three pairs of side pieces: grass, rock, flower
	kIntro_SideRock = 18,
	kIntro_SideFlower = 19,
	kIntro_LetterA = 20,       // letters A..Z are types 20..45, for the per-level six-letter words
	kIntro_Count = 46
};
// Six-letter words for the per-level intro tables (levels 0-9; levels 6 and 9 show "LEVEL" and the number).
inline constexpr const char* kIntroWords[10] = {"BASICS", "MOWERS", "SPLASH", "FOREST", "NESTED",
                                                 "STINGS", "", "FLAMES", "TUNNEL", ""};

// ":Models:HighScores.3dmf".
enum HighScores { kHighScores_Table = 0, kHighScores_Cursor = 1, kHighScores_Trophy = 2, kHighScores_Count };

// ":Models:WinLose.3dmf" — two thrones: the lose throne's mesh 5 is lava, the win throne's mesh 23 is water.
enum WinLose { kWinLose_LoseThrone = 0, kWinLose_WinThrone = 1, kWinLose_Count };
inline constexpr int kLoseThroneLavaMesh = 5;
inline constexpr int kWinThroneWaterMesh = 23;

}  // namespace ScreenModelTypes
