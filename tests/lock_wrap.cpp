/*
 * Counts lock and unlock calls without touching the surface; a failed lock still counts.
 */
#include <SDL.h>

#include "tests/lock_counter.h"

LockCounter g_lock_counter;

extern "C" int __wrap_SDL_LockSurface(SDL_Surface*) {
    ++g_lock_counter.locks;
    return g_lock_counter.fail ? -1 : 0;
}

extern "C" void __wrap_SDL_UnlockSurface(SDL_Surface*) { ++g_lock_counter.unlocks; }
