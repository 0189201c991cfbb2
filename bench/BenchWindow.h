// A GL window with the game's context for one benchmark (software GL under Xvfb).
#pragma once

#include "QD3D/Renderer.h"
#include "System/StartUp.h"

#include <SDL.h>

// Opens the window and the context; ok is false when there is no display.
struct BenchWindow
{
	BenchWindow()
	{
		if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
			return;
		gMainWindow = SDL_CreateWindow("Verdil bench", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 640, 480,
			SDL_WINDOW_OPENGL);
		if (!gMainWindow)
			return;
		Render_CreateContext();
		ok = true;
	}
	~BenchWindow()
	{
		if (!ok)
			return;
		Render_DeleteContext();
		SDL_DestroyWindow(gMainWindow);
		gMainWindow = nullptr;
	}
	bool ok = false;
};
