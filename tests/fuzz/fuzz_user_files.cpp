// Fuzz target: the three user-file readers (prefs, saved game, high scores) on arbitrary file contents.
// The first input byte picks the reader; the rest is the file. Whatever the file holds, the values the
// game goes on with must be safe to use as table indices and texts.
#include "Persistence/HighScores.h"
#include "Persistence/Prefs.h"
#include "Persistence/SavedGames.h"
#include "System/GameFlow.h"
#include "Player/Player.h"
#include "Toolbox/ToolboxLayer.h"
#include "Objects/ObjectNodes.h"
#include "QD3D/MeshEffects.h"
#include "QD3D/ModelGroups.h"
#include "QD3D/Renderer.h"
#include "QD3D/View.h"
#include "System/DebugOverlay.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace Mirel;

static std::filesystem::path gGameFolder;

// Every input is written to a file; a memory-backed folder keeps that from dominating the run time.
static std::filesystem::path ScratchRoot()
{
	std::error_code ec;
	if (std::filesystem::is_directory("/dev/shm", ec))
		return "/dev/shm";
	return std::filesystem::temp_directory_path();
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	setenv("SDL_AUDIODRIVER", "dummy", 1);
	setenv("VERDIL_NO_DIALOGS", "1", 1);
	const std::filesystem::path config =
		ScratchRoot() / ("verdil-fuzz-userfiles-" + std::to_string(getpid()));
	setenv("XDG_CONFIG_HOME", config.c_str(), 1);
	gGameFolder = config / "Verdil";
	std::filesystem::create_directories(gGameFolder);
	std::atexit([] { std::error_code ec; std::filesystem::remove_all(gGameFolder.parent_path(), ec); });
	InitToolboxLayer();
	return 0;
}

static void WriteFile(const char* name, const uint8_t* data, size_t size)
{
	std::ofstream out(gGameFolder / name, std::ios::binary | std::ios::trunc);
	out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	if (size == 0)
		return 0;
	const uint8_t which = data[0] % 3;
	data++;
	size--;

	switch (which)
	{
		case 0:
		{
			WriteFile("Prefs", data, size);
			SetDefaultPrefs();
			if (gPrefs.mouseSensitivity > MAX_MOUSE_SENSITIVITY)
				__builtin_trap();
			break;
		}
		case 1:
		{
			WriteFile("SaveA", data, size);
			gLevelIndex = 0;
			SaveGameType header;
			if (ReadSaveGameHeader(0, &header) == noErr && header.level >= NUM_LEVELS)
				__builtin_trap();
			if (LoadSavedGame(0) == noErr)
			{
				if (gLevelIndex < 0 || gLevelIndex >= NUM_LEVELS || !std::isfinite(gPlayerInfo.health)
					|| !std::isfinite(gPlayerInfo.ballTime))
					__builtin_trap();
			}
			break;
		}
		default:
		{
			WriteFile("HighScores", data, size);
			LoadHighScores();
			for (const HighScoreType& e : gHighScores)
			{
				if (e.name[HIGH_SCORE_NAME_LENGTH] != '\0')
					__builtin_trap();
				for (int i = 0; i < HIGH_SCORE_NAME_LENGTH; i++)
					if (e.name[i] < 0x20 || e.name[i] > 0x7E)
						__builtin_trap();
			}
			break;
		}
	}
	return 0;
}
