// Shared GL test fixture (see the header).
#include "support/GLTestWindow.h"

#include "QD3D/Renderer.h"
#include "System/StartUp.h"

#include <SDL.h>
#include <GL/gl.h>
#include <cstdlib>

namespace GLTestWindow {

static bool gVideoReady = false;
static int gOpenWidth = 0, gOpenHeight = 0;

static SDL_Window* MakeWindow(int width, int height)
{
	SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
	for (const int depthBits : {24, 16}) {
		SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depthBits);
		SDL_Window* window = SDL_CreateWindow("Verdil GL test", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
		                                      width, height, SDL_WINDOW_OPENGL);
		if (window)
			return window;
	}
	return nullptr;
}

static void Close()
{
	Render_DeleteContext();
	if (gMainWindow)
		SDL_DestroyWindow(gMainWindow);
	gMainWindow = nullptr;
	gOpenWidth = gOpenHeight = 0;
}

// A window of exactly this size. X servers resize windows asynchronously and software GL buffers do not
// always follow, so another size means a new window and context (GL objects of the old one are gone).
static bool Open(int width, int height)
{
	if (gMainWindow && Render_HasContext() && gOpenWidth == width && gOpenHeight == height)
		return true;
	if (!gVideoReady) {
		if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
			return false;
		gVideoReady = true;
		std::atexit(Close);
	}
	Close();
	gMainWindow = MakeWindow(width, height);
	if (!gMainWindow)
		return false;
	Render_CreateContext();
	gOpenWidth = width;
	gOpenHeight = height;
	return Render_HasContext();
}

bool Acquire(int width, int height, float clearR, float clearG, float clearB)
{
	if (!Open(width, height))
		return false;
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

bool Near(RGBA8 a, RGBA8 b, int tolerance)
{
	return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

}  // namespace GLTestWindow
