// The high-score table and its file.
//
// Invariant: gHighScores is always ten entries whose names are eleven printable characters followed
// by a zero, whatever the file held.
#include "Persistence/HighScores.h"

#include "Persistence/Prefs.h"
#include "Persistence/UserFiles.h"
#include "System/Alerts.h"

#include <cstring>

using namespace Mirel;

static constexpr const char* kHighScoresFileName = "HighScores";

HighScoreType gHighScores[NUM_HIGH_SCORES];

namespace {

// Accepts the printable ASCII range from space through tilde.
bool IsPrintable(char c) { return c >= 0x20 && c <= 0x7E; }

// Copies up to the first zero and then pads with spaces; a null name counts as empty, and any
// unprintable character becomes a space. For example, "Ann" becomes "Ann" followed by eight spaces
// and a zero. It never reads past the name's terminator or past eleven characters.
void SetName(HighScoreType& entry, const char* name)
{
	bool ended = (name == nullptr);
	for (int i = 0; i < HIGH_SCORE_NAME_LENGTH; i++)
	{
		if (!ended && name[i] == '\0')
			ended = true;
		const char c = ended ? ' ' : name[i];
		entry.name[i] = IsPrintable(c) ? c : ' ';
	}
	entry.name[HIGH_SCORE_NAME_LENGTH] = '\0';
}

// Static construction clears the table, so the names are already space-filled before any load.
struct ClearOnStart
{
	ClearOnStart() { ClearHighScores(); }
} gClearOnStart;

}

void ClearHighScores()
{
	for (HighScoreType& entry : gHighScores)
	{
		SetName(entry, "");
		entry.score = 0;
	}
}

//----------------------------------------------------------------------------------------------------
// File image (scores little-endian)
//----------------------------------------------------------------------------------------------------

void EncodeHighScores(const HighScoreType table[NUM_HIGH_SCORES], uint8_t out[HIGH_SCORE_FILE_SIZE])
{
	for (int i = 0; i < NUM_HIGH_SCORES; i++)
	{
		// Each entry takes 16 bytes: the name in bytes 0 to 10, a zero in byte 11, and the score
		// in bytes 12 to 15, low byte first. A score of 0x01020304 is stored as 04 03 02 01.
		uint8_t* p = out + i * HIGH_SCORE_ENTRY_SIZE;
		std::memcpy(p, table[i].name, HIGH_SCORE_NAME_LENGTH);
		p[HIGH_SCORE_NAME_LENGTH] = 0;
		const uint32_t score = uint32_t(table[i].score);
		for (int b = 0; b < 4; b++)
			p[12 + b] = uint8_t(score >> (8 * b));
	}
}

void DecodeHighScores(const uint8_t* bytes, size_t length, HighScoreType table[NUM_HIGH_SCORES])
{
	if (length > HIGH_SCORE_FILE_SIZE)
		length = HIGH_SCORE_FILE_SIZE;
	// Byte by byte, so that a table cut short keeps exactly what was read, as a partial read would.
	for (size_t at = 0; at < length; at++)
	{
		// The offset gives both the entry and the field: byte 37 is entry 2, name character 5, and
		// byte 44 is entry 2, score shift 0. Field 11, the terminator, is skipped.
		HighScoreType& entry = table[at / HIGH_SCORE_ENTRY_SIZE];
		const size_t field = at % HIGH_SCORE_ENTRY_SIZE;
		if (field < size_t(HIGH_SCORE_NAME_LENGTH))
			entry.name[field] = IsPrintable(char(bytes[at])) ? char(bytes[at]) : ' ';
		else if (field >= 12)
		{
			const int shift = int(8 * (field - 12));
			uint32_t score = uint32_t(entry.score);
			// Only one byte of the score is replaced, so a score cut short keeps its remaining old
			// bytes.
			score = (score & ~(0xFFu << shift)) | (uint32_t(bytes[at]) << shift);
			entry.score = int32_t(score);
		}
	}
	// Decoding never writes the terminator, so it is restored for every entry here.
	for (int i = 0; i < NUM_HIGH_SCORES; i++)
		table[i].name[HIGH_SCORE_NAME_LENGTH] = '\0';
}

//----------------------------------------------------------------------------------------------------
// LoadHighScores / SaveHighScores
//----------------------------------------------------------------------------------------------------

void LoadHighScores()
{
	FindPrefsFolder(false);
	FSSpec spec;
	MakeUserFileSpec(kHighScoresFileName, &spec);

	uint8_t bytes[HIGH_SCORE_FILE_SIZE];
	SInt32 count = SInt32(sizeof(bytes));
	bool opened = false;
	OSErr iErr = ReadUserFile(spec, bytes, &count, nullptr, &opened);
	if (iErr == fnfErr)
	{
		ClearHighScores();
		SaveHighScores();
		return;
	}
	if (!opened)
		ShowFatalAlert("LoadHighScores: Error opening High Scores file!");

	DecodeHighScores(bytes, size_t(count), gHighScores);
	// A short read still decodes what arrived. A 40-byte read fills entries 0 and 1 and the first
	// eight name characters of entry 2, and the rest of the table is left as it was.
	if (count != SInt32(sizeof(bytes)))
		FSpDelete(&spec);	// recreated blank next time
}

OSErr SaveHighScores()
{
	FindPrefsFolder(true);
	FSSpec spec;
	OSErr iErr = MakeUserFileSpec(kHighScoresFileName, &spec);
	// A file-not-found result is accepted, because the file is created by ReplaceUserFile.
	if (iErr != noErr && iErr != fnfErr)
	{
		ShowAlert("Unable to Save High Scores file!");
		return iErr;
	}

	uint8_t bytes[HIGH_SCORE_FILE_SIZE];
	EncodeHighScores(gHighScores, bytes);
	iErr = ReplaceUserFile(spec, kGameCreator, kHighScoresFileType, bytes, SInt32(sizeof(bytes)));
	if (iErr != noErr)
		ShowAlert("Unable to Save High Scores file!");
	return iErr;
}

//----------------------------------------------------------------------------------------------------
// Ranking
//----------------------------------------------------------------------------------------------------

int HighScoreRank(int32_t score)
{
	// Returns the first entry whose score is strictly lower as unsigned, so negative scores rank
	// as large values. With scores 500, 300, 300, 0, a score of 300 gets rank 3.
	for (int i = 0; i < NUM_HIGH_SCORES; i++)
		if (uint32_t(gHighScores[i].score) < uint32_t(score))
			return i;
	return -1;
}

int AddHighScore(int32_t score, const char* name)
{
	const int rank = HighScoreRank(score);
	if (rank < 0)
		return -1;
	// Shifts from the bottom up to the rank, so the last entry is overwritten.
	for (int i = NUM_HIGH_SCORES - 1; i > rank; i--)
		gHighScores[i] = gHighScores[i - 1];
	SetName(gHighScores[rank], name);
	gHighScores[rank].score = score;
	// The save result is not returned; on failure SaveHighScores shows its own alert.
	SaveHighScores();
	return rank;
}
