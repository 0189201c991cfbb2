// Alerts, the orderly quit, the fatal-assertion convention and the small utility routines
// (2D arrays, the game's random generator, friction) that every subsystem leans on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>

namespace Mirel {

// Thrown by every path that leaves the game normally (quit item, window close, fatal alert).
// `main` catches it, shuts the layers down and exits with code 0.
class QuitRequest : public std::exception
{
public:
	const char* what() const noexcept override { return "the user has requested to quit the application"; }
};

}  // namespace Mirel

using Mirel::QuitRequest;

// True when VERDIL_NO_DIALOGS is set (to anything but "0"): message boxes are not shown and the
// program goes on as if the user had closed them. Texts still reach stdout/stderr.
bool AreDialogsSuppressed();

// Every message box of the game goes through here so that VERDIL_NO_DIALOGS is honoured in one place.
// `flags` are SDL message-box flags; `parent` is an SDL_Window* or null.
struct SDL_Window;
void ShowMessageBox(uint32_t flags, const char* title, const char* message, SDL_Window* parent);

// Non-fatal alert: leaves fullscreen, prints "VERDIL ALERT: <msg>" to stdout, shows a box, returns.
void ShowAlert(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Fatal alert: as ShowAlert with "VERDIL FATAL ALERT: <msg>", then throws QuitRequest.
[[noreturn]] void ShowFatalAlert(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Tears the game down once (fade, objects, models, skeletons, shards, view, infobar art), then always
// stops the sound, shows the cursor, frees the fade overlay and the GL context, and throws QuitRequest.
[[noreturn]] void ShutdownAndQuit();

// Fatal assertions: "Assertion failed! <routine>:<line>: <condition or message>". They stay on in
// every build; a failed one never returns.
#define GAME_ASSERT(condition)                                                                       \
	do {                                                                                             \
		if (!(condition))                                                                            \
			ShowFatalAlert("Assertion failed! %s:%d: %s", __func__, __LINE__, #condition);          \
	} while (0)

#define GAME_ASSERT_MESSAGE(condition, message)                                                      \
	do {                                                                                             \
		if (!(condition))                                                                            \
			ShowFatalAlert("Assertion failed! %s:%d: %s", __func__, __LINE__, (message));           \
	} while (0)

// ---- 2D arrays ----
// Two blocks: a table of n row pointers and one zero-filled block of n*m elements; row i starts at
// element i*m. The caller keeps the row table and frees it with Free2DArray.
void** Alloc2DArray(size_t elementSize, int n, int m);
void Free2DArray(void** rows);

// Typed convenience over Alloc2DArray: T** rows = Alloc2DArrayOf<T>(n, m).
template <typename T>
T** Alloc2DArrayOf(int n, int m)
{
	return reinterpret_cast<T**>(Alloc2DArray(sizeof(T), n, m));
}

template <typename T>
void Free2DArrayOf(T** rows)
{
	Free2DArray(reinterpret_cast<void**>(rows));
}

// ---- The game's random generator ----
// Bit-exact: after SeedRandom(0) the first RandomU32 is 0x0CA4B5DD.
uint32_t RandomU32();
float RandomUnitFloat();  // k/4095 for k = 0..4095; 0 and 1 are both possible
void SeedRandom(uint32_t seed);

// ---- Friction ----
// Moves one velocity component toward 0 by `amount` without crossing 0.
float ApplyFrictionToComponent(float amount, float component);

// Slows the x and z components of a velocity by `amount` each; y is untouched.
template <typename Vector>
void ApplyFrictionXZ(float amount, Vector& velocity)
{
	velocity.x = ApplyFrictionToComponent(amount, velocity.x);
	velocity.z = ApplyFrictionToComponent(amount, velocity.z);
}
