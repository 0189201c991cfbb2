// Minimal stand-ins for subsystems that have not been written yet (see the header).
#include "System/PendingSubsystems.h"

#include "System/Alerts.h"
#include "System/GameFlow.h"
#include "System/StartUp.h"

#include <SDL.h>

#include <GL/gl.h>

void StartFadeEventObject(bool fadeIn) { gFadeFactor = fadeIn ? 1.0f : 0.0f; }

void FreeAll3DMFGroups() {}
void FreeAllSkeletonFiles() {}
bool IsTerrainLoaded() { return false; }
void DrawTerrain(ViewSetup*) {}

void DisposeInfobarArt() {}

void StopAllEffectChannels() {}
void StopSong() {}
void ScaleSoundVolume(float) {}

void PollInput() { SDL_PumpEvents(); }

void PumpEvents()
{
	SDL_Event event;
	while (SDL_PollEvent(&event))
	{
		if (event.type == SDL_QUIT
			|| (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE))
			ShutdownAndQuit();
	}
}

bool GetNewClick() { return false; }


#include <filesystem>

bool ProbeDataFolderCandidate(const char* candidatePath)
{
	std::error_code error;
	const std::filesystem::path file = std::filesystem::path(candidatePath) / "Skeletons" / "DoodleBug.3dmf";
	return std::filesystem::exists(file, error)
		|| std::filesystem::is_regular_file(std::filesystem::path(file) += ".rsrc", error);
}

PrefsType gPrefs{};

void SetDefaultPrefs()
{
	gPrefs = PrefsType{};
	gPrefs.fullscreen = 1;
	gPrefs.mouseSensitivity = 2;
	gPrefs.bottomBar = 1;
}


void QD3D_SetupDefaultWindow(ViewSetup** view) { if (view) *view = nullptr; }

void RunTitleAndMenuPlaceholder()
{
	for (;;)
	{
		PollInput();
		QD3D_DrawScene(nullptr, nullptr);
		UpdateFrameTiming();
		PumpEvents();
		SDL_Delay(10);
	}
}
