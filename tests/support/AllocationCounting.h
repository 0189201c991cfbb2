// Allocation counting for the steady-state tests: replaces malloc, calloc, realloc and operator new for the
// whole test executable, so include it in exactly one source file of an executable. While tCounting is set on
// a thread, that thread's operator new calls and the malloc-family calls made from this program's own code are
// counted in gAllocations; the GL driver's own allocations are not the game's to avoid. Under AddressSanitizer
// the allocator belongs to the sanitizer and VERDIL_COUNT_ALLOCATIONS is 0.
#pragma once

#include <atomic>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#define VERDIL_COUNT_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VERDIL_COUNT_ALLOCATIONS 0
#endif
#endif
#ifndef VERDIL_COUNT_ALLOCATIONS
#define VERDIL_COUNT_ALLOCATIONS 1
#endif

#if VERDIL_COUNT_ALLOCATIONS
#include <new>

extern "C" char __executable_start;
extern "C" char etext;

namespace {
thread_local bool tCounting = false;
std::atomic<int> gAllocations{0};

inline void CountIfOurs(void* caller)
{
	if (tCounting && caller >= (void*) &__executable_start && caller < (void*) &etext)
		gAllocations++;
}
}  // namespace

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void __libc_free(void*);

void* malloc(size_t size)
{
	CountIfOurs(__builtin_return_address(0));
	return __libc_malloc(size);
}

void* calloc(size_t n, size_t size)
{
	CountIfOurs(__builtin_return_address(0));
	return __libc_calloc(n, size);
}

void* realloc(void* p, size_t size)
{
	CountIfOurs(__builtin_return_address(0));
	return __libc_realloc(p, size);
}
}

void* operator new(size_t size)
{
	if (tCounting)
		gAllocations++;
	if (void* p = __libc_malloc(size ? size : 1))
		return p;
	throw std::bad_alloc();
}

void* operator new[](size_t size)
{
	return operator new(size);
}

void operator delete(void* p) noexcept
{
	__libc_free(p);
}

void operator delete[](void* p) noexcept
{
	__libc_free(p);
}

void operator delete(void* p, size_t) noexcept
{
	__libc_free(p);
}

void operator delete[](void* p, size_t) noexcept
{
	__libc_free(p);
}
#endif
