// Minimal stand-ins for subsystems that have not been written yet (see the header).
#include "System/PendingSubsystems.h"

#include "System/Alerts.h"
#include "System/GameFlow.h"
#include "System/StartUp.h"

#include <SDL.h>

#include <GL/gl.h>

float gFrameStep = 1.0f / 9.0f;
float gFrameRate = 9.0f;

namespace {
SDL_GLContext gPendingGLContext = nullptr;
uint64_t gPendingPreviousCounter = 0;
}  // namespace

void UpdateFrameTiming()
{
	const uint64_t frequency = SDL_GetPerformanceFrequency();
	const uint64_t now = SDL_GetPerformanceCounter();
	float rate = 9.0f;
	if (gPendingPreviousCounter != 0 && now != gPendingPreviousCounter)
		rate = float(double(frequency) / double(now - gPendingPreviousCounter));
	if (rate > 500.0f)
		rate = 500.0f;
	if (rate < 9.0f)
		rate = 9.0f;
	gPendingPreviousCounter = now;
	gFrameRate = rate;
	gFrameStep = 1.0f / rate;
}

void QD3D_DrawScene(ViewSetup*, ViewDrawRoutine)
{
	if (!gMainWindow || !gPendingGLContext)
		return;
	SDL_GL_MakeCurrent(gMainWindow, gPendingGLContext);
	glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
	glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
	SDL_GL_SwapWindow(gMainWindow);
}

ViewSetup* QD3D_GetActiveView() { return gGameView; }
void QD3D_DisposeWindowSetup(ViewSetup** view) { if (view) *view = nullptr; }
void QD3D_FreeShards() {}

void Render_CreateContext()
{
	if (gPendingGLContext)
		return;
	gPendingGLContext = SDL_GL_CreateContext(gMainWindow);
	GAME_ASSERT_MESSAGE(gPendingGLContext, "gGLContext");
	SDL_GL_SetSwapInterval(gLaunchOptions.vsyncMode);
}

void Render_DeleteContext()
{
	if (gPendingGLContext)
		SDL_GL_DeleteContext(gPendingGLContext);
	gPendingGLContext = nullptr;
}

void Render_FreeFadeOverlay() {}

void DeleteAllObjNodes() {}
void DrawAllObjects(ViewSetup*) {}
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

int32_t gDebugMode = 0;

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
