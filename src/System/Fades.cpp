// Screen fades: the blocking fade to black and the non-blocking fade carried by an event object.
#include "System/GameFlow.h"

#include "Audio/Sound.h"
#include "Input/Input.h"
#include "System/Alerts.h"
#include "Objects/ObjectNodes.h"
#include "Terrain/SuperTiles.h"
#include "QD3D/MeshEffects.h"
#include "QD3D/ModelGroups.h"
#include "QD3D/Renderer.h"
#include "QD3D/View.h"
#include "System/DebugOverlay.h"

#include <SDL.h>

float gFadeFactor = 1.0f;

namespace {

constexpr float kFadeOutSeconds = 0.3f;
constexpr uint16_t kFadeEventSortKey = 3000;
constexpr uint8_t kEventCategory = 3;
constexpr float kFadeEventRate = 3.0f;  // full range per third of a second
constexpr int kFadeDirectionVar = 0;    // IntVars slot: 1 fading in, 0 fading out

// The fade event's move routine: walks gFadeFactor toward its end and removes itself there.
void MoveFadeEvent(ObjNode* node)
{
	const float step = kFadeEventRate * gFrameStep;
	if (node->IntVars[kFadeDirectionVar])
	{
		gFadeFactor += step;
		if (gFadeFactor >= 1.0f)
		{
			gFadeFactor = 1.0f;
			DeleteObject(node);
		}
	}
	else
	{
		gFadeFactor -= step;
		if (gFadeFactor <= 0.0f)
		{
			gFadeFactor = 0.0f;
			DeleteObject(node);
		}
	}
}

ObjNode* FindFadeEvent()
{
	for (ObjNode* node = gFirstNodePtr; node; node = node->Next)
		if (node->SortKey == kFadeEventSortKey && node->MoveFunc == MoveFadeEvent)
			return node;
	return nullptr;
}

}  // namespace

//---------------------------------------------------------------------------------------------
// FadeOutScreen
//---------------------------------------------------------------------------------------------
// Takes 300 ms of wall-clock time whatever the frame rate: the factor follows the clock, not frames.
// With a fixed frame step (deterministic runs) it follows game time instead, so that it always lasts the
// same number of frames.
void FadeOutScreen(bool fadeSound)
{
	if (gFadeFactor != 0.0f)
	{
		const uint64_t start = SDL_GetTicks64();
		int frames = 0;
		for (;;)
		{
			const float elapsed = QD3D_IsFrameStepFixed() ? float(frames++) * gFrameStep
				: float(SDL_GetTicks64() - start) / 1000.0f;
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
	if (ObjNode* running = FindFadeEvent())
	{
		running->IntVars[kFadeDirectionVar] = fadeIn ? 1 : 0;  // reverse or keep the running fade
		return;
	}

	NewObjectParams def = {};
	def.Category = kEventCategory;
	def.Slot = kFadeEventSortKey;
	def.MoveCall = MoveFadeEvent;
	def.Scale = 1.0f;
	ObjNode* event = MakeNewObject(&def);
	GAME_ASSERT(event);
	event->IntVars[kFadeDirectionVar] = fadeIn ? 1 : 0;
	gFadeFactor = fadeIn ? 0.01f : 0.99f;
}

void SetFullBrightness()
{
	gFadeFactor = 1.0f;
}
