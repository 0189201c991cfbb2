// Alerts, the orderly quit, 2D arrays, the random generator and friction.
//
// The random generator is three 32-bit words (s, a, b) stepped with unsigned wrap-around arithmetic;
// its sequence is part of the game's behaviour and must stay bit-exact.
#include "System/Alerts.h"

#include "Audio/Sound.h"
#include "Input/Input.h"
#include "Screens/Infobar.h"
#include "System/GameFlow.h"
#include "Skeleton/SkeletonFile.h"
#include "System/StartUp.h"
#include "Toolbox/Memory.h"
#include "Objects/ObjectNodes.h"
#include "QD3D/MeshEffects.h"
#include "QD3D/ModelGroups.h"
#include "QD3D/Renderer.h"
#include "QD3D/View.h"
#include "System/DebugOverlay.h"

#include <SDL.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// vsnprintf cuts longer messages to 1023 characters plus the terminator, so the stdout line and
// the box both show the cut text.
constexpr size_t kAlertBufferSize = 1024;
constexpr const char* kAlertTitle = "Verdil";

// Set on the first ShutdownAndQuit, so a repeated call skips the teardown and runs only the sound
// and GL cleanup.
bool gShutdownTeardownDone = false;

// Formats, prints and shows one alert; `prefix` is the stdout line's lead-in.
void PresentAlert(const char* prefix, const char* format, va_list args)
{
	if (gMainWindow)
		SDL_SetWindowFullscreen(gMainWindow, 0);  // a box behind a fullscreen window can't be seen

	char message[kAlertBufferSize];
	// This consumes `args`. The caller supplies a freshly started va_list and ends it after this
	// returns.
	std::vsnprintf(message, sizeof(message), format, args);

	std::printf("%s%s\n", prefix, message);
	std::fflush(stdout);

	// The stdout line above is printed even when dialogs are suppressed; only the box is skipped.
	ShowMessageBox(SDL_MESSAGEBOX_ERROR, kAlertTitle, message, gMainWindow);
}

}  // namespace

//---------------------------------------------------------------------------------------------
// AreDialogsSuppressed
//---------------------------------------------------------------------------------------------
bool AreDialogsSuppressed()
{
	const char* value = std::getenv("VERDIL_NO_DIALOGS");
	// Unset, empty and "0" all leave dialogs on; any other value, such as "1" or "no", turns them
	// off. The variable is read on every call.
	return value && value[0] != '\0' && std::strcmp(value, "0") != 0;
}

//---------------------------------------------------------------------------------------------
// ShowMessageBox
//---------------------------------------------------------------------------------------------
void ShowMessageBox(uint32_t flags, const char* title, const char* message, SDL_Window* parent)
{
	if (AreDialogsSuppressed())
		return;
	SDL_ShowSimpleMessageBox(flags, title, message, parent);
}

//---------------------------------------------------------------------------------------------
// ShowAlert / ShowFatalAlert
//---------------------------------------------------------------------------------------------
void ShowAlert(const char* format, ...)
{
	va_list args;
	va_start(args, format);
	PresentAlert("VERDIL ALERT: ", format, args);
	va_end(args);
}

void ShowFatalAlert(const char* format, ...)
{
	va_list args;
	va_start(args, format);
	PresentAlert("VERDIL FATAL ALERT: ", format, args);
	va_end(args);
	// Thrown only after va_end, so the argument list is closed before the stack unwinds.
	throw QuitRequest();
}

//---------------------------------------------------------------------------------------------
// ShutdownAndQuit
//---------------------------------------------------------------------------------------------
void ShutdownAndQuit()
{
	if (!gShutdownTeardownDone)
	{
		// Marked before the fade: the fade pumps events, and a second close or quit event arriving
		// during it must not start the teardown again from inside the first one.
		gShutdownTeardownDone = true;
		FadeOutScreen(true);
		DeleteAllObjNodes();
		FreeAll3DMFGroups();
		FreeAllSkeletonTypes(-1);
		QD3D_FreeShards();
		if (gGameView)
			QD3D_DisposeWindowSetup(&gGameView);
		GetNewClick();
		FreeInfobar();
		DisposeInfobarArt();
	}

	// These steps run on every call, repeated ones included, so sound and the GL context are
	// released even if the first teardown was interrupted.
	StopAllEffectChannels();
	StopSong();
	SDL_ShowCursor(1);
	Render_FreeFadeOverlay();
	Render_DeleteContext();

	throw QuitRequest();
}

//---------------------------------------------------------------------------------------------
// Alloc2DArray / Free2DArray
//---------------------------------------------------------------------------------------------
void** Alloc2DArray(size_t elementSize, int n, int m)
{
	GAME_ASSERT_MESSAGE(n > 0, "Alloc2DArray n*m: n cannot be 0");
	GAME_ASSERT_MESSAGE(m >= 0, "Alloc2DArray n*m: m cannot be negative");

	// The row table is zero-filled. Its entries are all set below, so none stays null.
	void** rows = reinterpret_cast<void**>(Mirel::NewPtrClear(Mirel::Size(sizeof(void*) * size_t(n))));
	GAME_ASSERT_MESSAGE(rows, "array");

	// Computed in size_t so that n*m*elementSize cannot wrap an int: n=3, m=4, elementSize=8 gives
	// 96 bytes. m=0 gives an empty block.
	const size_t blockSize = size_t(n) * size_t(m) * elementSize;
	GAME_ASSERT_MESSAGE(blockSize <= size_t(INT32_MAX), "Alloc2DArray n*m: array too large");
	rows[0] = Mirel::NewPtrClear(Mirel::Size(blockSize));
	GAME_ASSERT_MESSAGE(rows[0], "array[0]");

	// Each row starts m elements after the previous one. With m=4 and elementSize 8, rows 0, 1 and
	// 2 sit at byte offsets 0, 32 and 64 of the one block.
	for (int i = 1; i < n; i++)
		rows[i] = static_cast<char*>(rows[i - 1]) + elementSize * size_t(m);
	return rows;
}

void Free2DArray(void** rows)
{
	GAME_ASSERT_MESSAGE(rows, "array");
	// Only rows[0] owns memory; the other rows point inside its block and are freed with it.
	Mirel::DisposePtr(static_cast<Mirel::Ptr>(rows[0]));
	Mirel::DisposePtr(reinterpret_cast<Mirel::Ptr>(rows));
}

//---------------------------------------------------------------------------------------------
// Random generator
//---------------------------------------------------------------------------------------------
namespace {
uint32_t gRandomSeed = 0x2A80CE30;
uint32_t gRandomA = 0;
uint32_t gRandomB = 0;
}  // namespace

uint32_t RandomU32()
{
	// The order is fixed: A uses the old B, the seed steps on its own, then B mixes in the new A
	// and the new seed. Any reordering changes the sequence.
	gRandomA = ((gRandomB >> 5) * 0x5D7BD927u) ^ gRandomA;
	gRandomSeed = 0xBB40E62Du - gRandomSeed * 0x44BF19D3u;
	gRandomB = gRandomB ^ (((gRandomA >> 7) + gRandomSeed) * 0x91290C71u);
	return gRandomB;
}

float RandomUnitFloat()
{
	// Only the low 12 bits of one draw are kept, so at most 4096 distinct floats come out; bits
	// 0xFFF give the top value.
	return float(RandomU32() & 0xFFF) * 0.00024420026f;
}

void SeedRandom(uint32_t seed)
{
	gRandomSeed = seed;
	// A and B are reset along with the seed, so the sequence depends only on `seed` and a replay
	// with the same seed repeats it exactly.
	gRandomA = 0;
	gRandomB = 0;
}

//---------------------------------------------------------------------------------------------
// Friction
//---------------------------------------------------------------------------------------------
float ApplyFrictionToComponent(float amount, float component)
{
	// Zero stays zero. With amount 3, -2 becomes 1 and is clamped to 0, and 5 becomes 2.
	if (component < 0.0f)
	{
		component += amount;
		if (component > 0.0f)
			component = 0.0f;
	}
	else if (component > 0.0f)
	{
		component -= amount;
		if (component < 0.0f)
			component = 0.0f;
	}
	return component;
}
