// The high-score table: ten 16-byte entries, best first, in the 160-byte file "HighScores".
#pragma once

#include "Toolbox/ToolboxTypes.h"

#include <cstddef>
#include <cstdint>

constexpr int NUM_HIGH_SCORES = 10;
constexpr int HIGH_SCORE_NAME_LENGTH = 11;
constexpr size_t HIGH_SCORE_ENTRY_SIZE = 16;
constexpr size_t HIGH_SCORE_FILE_SIZE = NUM_HIGH_SCORES * HIGH_SCORE_ENTRY_SIZE;	// 160
constexpr Mirel::OSType kHighScoresFileType = Mirel::FourCC("Skor");

struct HighScoreType
{
	char		name[HIGH_SCORE_NAME_LENGTH + 1];	// printable ASCII padded with spaces, then a zero
	int32_t		score;
};

extern HighScoreType gHighScores[NUM_HIGH_SCORES];

// Every name all spaces, every score 0.
void ClearHighScores();

// Loads the table. A missing file gives a blank table, which is saved at once; a file that can't be
// read completely is deleted (the table keeps what was read); any other failure to open it is the
// fatal alert "LoadHighScores: Error opening High Scores file!".
void LoadHighScores();

// Writes the table, replacing the old file only once the new one is complete; failure shows the alert
// "Unable to Save High Scores file!". Returns the failing result.
Mirel::OSErr SaveHighScores();

// The place a score would take (0..9), or -1 when it doesn't make the table. Scores compare as
// unsigned values and an equal score ranks below the one already there.
int HighScoreRank(int32_t score);

// Puts a score with the name the player entered at its rank, moving later entries down (the last one
// drops out), and saves the table. Returns the rank, or -1 when the score doesn't make the table (the
// caller asks for the name only when HighScoreRank says it will).
int AddHighScore(int32_t score, const char* name);

// File image of the table, and its decoding from however many bytes were read (entries past the end
// keep their current contents). Names are made printable: any other byte becomes a space.
void EncodeHighScores(const HighScoreType table[NUM_HIGH_SCORES], uint8_t out[HIGH_SCORE_FILE_SIZE]);
void DecodeHighScores(const uint8_t* bytes, size_t length, HighScoreType table[NUM_HIGH_SCORES]);
