// Shared GL test fixture (see the header).
#include "support/GLTestWindow.h"

#include "QD3D/Renderer.h"
#include "System/StartUp.h"

#include <SDL.h>
#include <GL/gl.h>
#include <cstdlib>

namespace GLTestWindow {

static bool gTriedToOpen = false;
static bool gOpen = false;

static bool Open()
{
	if (gTriedToOpen)
		return gOpen;
	gTriedToOpen = true;

	if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
		return false;
	SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
	SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
	SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
	SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
	gMainWindow = SDL_CreateWindow("Verdil GL test", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kWidth, kHeight,
	                               SDL_WINDOW_OPENGL);
	if (!gMainWindow) {
		SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
		gMainWindow = SDL_CreateWindow("Verdil GL test", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kWidth,
		                               kHeight, SDL_WINDOW_OPENGL);
	}
	if (!gMainWindow)
		return false;
	Render_CreateContext();
	gOpen = Render_HasContext();
	std::atexit([] {
		Render_DeleteContext();
		if (gMainWindow)
			SDL_DestroyWindow(gMainWindow);
		gMainWindow = nullptr;
	});
	return gOpen;
}

bool Acquire(int width, int height, float clearR, float clearG, float clearB)
{
	if (!Open())
		return false;
	int w = 0, h = 0;
	SDL_GetWindowSize(gMainWindow, &w, &h);
	if (w != width || h != height) {
		SDL_SetWindowSize(gMainWindow, width, height);
		SDL_PumpEvents();
	}
	SDL_GL_MakeCurrent(gMainWindow, gGLContext);
	Render_UpdateWindowSize();
	glViewport(0, 0, Render_GetWindowWidth(), Render_GetWindowHeight());
	glMatrixMode(GL_PROJECTION);
	glLoadIdentity();
	glMatrixMode(GL_MODELVIEW);
	glLoadIdentity();
	Render_SetDefaultState(clearR, clearG, clearB);
	return true;
}

RGBA8 ReadPixel(int x, int y)
{
	RGBA8 p{};
	glReadBuffer(GL_BACK);
	glReadPixels(x, Render_GetWindowHeight() - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &p);
	return p;
}

RGBA8 ReadFrontPixel(int x, int y)
{
	RGBA8 p{};
	glReadBuffer(GL_FRONT);
	glReadPixels(x, Render_GetWindowHeight() - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &p);
	glReadBuffer(GL_BACK);
	return p;
}

bool Near(RGBA8 a, RGBA8 b, int tolerance)
{
	return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

}  // namespace GLTestWindow
