// Screen fades: the blocking fade to black and the non-blocking fade carried by an event object.
#include "System/GameFlow.h"

#include "Audio/Sound.h"
#include "Input/Input.h"
#include "System/PendingSubsystems.h"

#include <SDL.h>

float gFadeFactor = 1.0f;

namespace {
constexpr float kFadeOutSeconds = 0.3f;
}

//---------------------------------------------------------------------------------------------
// FadeOutScreen
//---------------------------------------------------------------------------------------------
// Takes 300 ms of wall-clock time whatever the frame rate: the factor follows the clock, not frames.
void FadeOutScreen(bool fadeSound)
{
	if (gFadeFactor != 0.0f)
	{
		const uint64_t start = SDL_GetTicks64();
		for (;;)
		{
			const float elapsed = float(SDL_GetTicks64() - start) / 1000.0f;
			gFadeFactor = 1.0f - elapsed / kFadeOutSeconds;
			if (gFadeFactor < 0.0f)
				gFadeFactor = 0.0f;

			PollInput();
			if (ViewSetup* view = QD3D_GetActiveView())
				QD3D_DrawScene(view, IsTerrainLoaded() ? DrawTerrain : DrawAllObjects);
			if (fadeSound)
				ScaleSoundVolume(gFadeFactor);
			UpdateFrameTiming();
			PumpEvents();

			if (gFadeFactor <= 0.0f)
				break;
		}
	}

	gFadeFactor = 1.0f;
	if (fadeSound)
	{
		StopAllEffectChannels();
		StopSong();
		ScaleSoundVolume(1.0f);
	}
	GetNewClick();
}

//---------------------------------------------------------------------------------------------
// StartFadeEvent / SetFullBrightness
//---------------------------------------------------------------------------------------------
void StartFadeEvent(bool fadeIn)
{
	StartFadeEventObject(fadeIn);
}

void SetFullBrightness()
{
	gFadeFactor = 1.0f;
}
