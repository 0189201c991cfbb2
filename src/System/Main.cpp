// Process entry point: the game runs inside RunVerdil, which turns every way out into an exit code.
//
// The level benchmark's option, `--bench-frames N`, is taken here, before the game reads its command line:
// it switches the frame timing on and counts the heap allocations that the game's own code makes on the
// main thread. Counting needs the allocator replaced for the whole program, which only the executable can do;
// the check costs a thread-local flag test per allocation when the option is not given.
#include "System/FrameTimes.h"
#include "System/StartUp.h"

#include <cstdio>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#define VERDIL_GAME_COUNTS_ALLOCATIONS 0     // the sanitizer owns the allocator
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VERDIL_GAME_COUNTS_ALLOCATIONS 0
#endif
#endif
#if !defined(VERDIL_GAME_COUNTS_ALLOCATIONS) && defined(__GLIBC__)
#define VERDIL_GAME_COUNTS_ALLOCATIONS 1
#endif
#ifndef VERDIL_GAME_COUNTS_ALLOCATIONS
#define VERDIL_GAME_COUNTS_ALLOCATIONS 0
#endif

#if VERDIL_GAME_COUNTS_ALLOCATIONS
#include <execinfo.h>
#include <link.h>

#include <cstdlib>
#include <new>

extern "C" char __executable_start;
extern "C" char etext;

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void __libc_free(void*);
}

namespace {

thread_local bool tCountAllocations = false;   // set on the main thread only
thread_local bool tWalkingStack = false;
long gGameAllocations = 0;                      // only the counting thread writes it

// The code of the C++ library (a string or container of the game may allocate from inside its out-of-line
// parts) and of the C library (which starts the program: the bottom of every stack of the main thread).
struct TextRange
{
	const char* name;
	uintptr_t start, end;
};
TextRange gLibraries[] = {{"libstdc++", 0, 0}, {"libc.so", 0, 0}};

bool InGame(const void* address)
{
	return address >= (const void*) &__executable_start && address < (const void*) &etext;
}

bool InLibraries(const void* address)
{
	const uintptr_t at = uintptr_t(address);
	for (const TextRange& library : gLibraries)
		if (at >= library.start && at < library.end)
			return true;
	return false;
}

int FindLibraryText(struct dl_phdr_info* info, size_t, void*)
{
	for (TextRange& library : gLibraries) {
		if (!info->dlpi_name || !std::strstr(info->dlpi_name, library.name))
			continue;
		for (int i = 0; i < info->dlpi_phnum; i++) {
			const ElfW(Phdr)& segment = info->dlpi_phdr[i];
			if (segment.p_type == PT_LOAD && (segment.p_flags & PF_X)) {
				library.start = info->dlpi_addr + segment.p_vaddr;
				library.end = library.start + segment.p_memsz;
			}
		}
	}
	return 0;
}

// Whether an allocation on the counted thread is the game's own: every frame near the top of its stack is the
// game's code or the C and C++ libraries'. The GL driver also allocates on this thread (its shader compiler even
// runs string code that the executable holds), and that is not the game's to avoid. Walking the stack is
// slow, but it happens only on a benchmark run, inside a level's frames.
bool MadeByGame(const void* caller)
{
	if (!tCountAllocations || !FrameTimes_InLevelFrames() || tWalkingStack || !(InGame(caller) || InLibraries(caller)))
		return false;
	tWalkingStack = true;   // the unwinder may allocate when it is first used
	void* frames[16];
	const int n = backtrace(frames, 16);
	bool game = true;
	for (int i = 0; i < n && game; i++)
		game = InGame(frames[i]) || InLibraries(frames[i]);
	tWalkingStack = false;
	return game;
}

inline void Count(const void* caller)
{
	if (MadeByGame(caller))
		gGameAllocations++;
}

long ReadGameAllocations()
{
	return gGameAllocations;
}

void StartCountingAllocations()
{
	dl_iterate_phdr(FindLibraryText, nullptr);
	tCountAllocations = true;
	FrameTimes_SetAllocationCounter(ReadGameAllocations);
}

void* NewOrThrow(size_t size)
{
	if (void* p = __libc_malloc(size ? size : 1))
		return p;
	throw std::bad_alloc();
}

}  // namespace

extern "C" {
void* malloc(size_t size)
{
	Count(__builtin_return_address(0));
	return __libc_malloc(size);
}

void* calloc(size_t n, size_t size)
{
	Count(__builtin_return_address(0));
	return __libc_calloc(n, size);
}

void* realloc(void* p, size_t size)
{
	Count(__builtin_return_address(0));
	return __libc_realloc(p, size);
}
}

void* operator new(size_t size)
{
	Count(__builtin_return_address(0));
	return NewOrThrow(size);
}

void* operator new[](size_t size)
{
	Count(__builtin_return_address(0));
	return NewOrThrow(size);
}

void* operator new(size_t size, const std::nothrow_t&) noexcept
{
	Count(__builtin_return_address(0));
	return __libc_malloc(size ? size : 1);
}

void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
	Count(__builtin_return_address(0));
	return __libc_malloc(size ? size : 1);
}

void operator delete(void* p) noexcept { __libc_free(p); }
void operator delete[](void* p) noexcept { __libc_free(p); }
void operator delete(void* p, size_t) noexcept { __libc_free(p); }
void operator delete[](void* p, size_t) noexcept { __libc_free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { __libc_free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { __libc_free(p); }
#else
namespace {
void StartCountingAllocations() {}
}  // namespace
#endif

namespace {

// Takes `--bench-frames N` out of the arguments; false with a message when N is missing or out of range.
bool TakeBenchOption(int* argc, char** argv)
{
	int kept = 1;
	for (int i = 1; i < *argc; i++) {
		if (!argv[i] || std::strcmp(argv[i], "--bench-frames") != 0) {
			argv[kept++] = argv[i];
			continue;
		}
		const char* value = i + 1 < *argc ? argv[++i] : nullptr;
		char* end = nullptr;
		const long frames = value ? std::strtol(value, &end, 10) : 0;
		if (!value || *end != '\0' || !FrameTimes_Configure(frames > 0 && frames <= FRAMETIMES_MAX_FRAMES ? int(frames) : 0)) {
			std::fprintf(stderr, "--bench-frames needs a number of frames from 1 to %d\n", FRAMETIMES_MAX_FRAMES);
			return false;
		}
		StartCountingAllocations();
	}
	*argc = kept;
	argv[kept] = nullptr;
	return true;
}

}  // namespace

int main(int argc, char** argv)
{
	if (!TakeBenchOption(&argc, argv))
		return 1;
	return RunVerdil(argc, argv);
}
