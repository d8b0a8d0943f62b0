// The draw tests link with SDL_LockSurface and SDL_UnlockSurface wrapped
// (ld --wrap): the wrappers count calls and can make the lock fail. They
// never reach SDL, so a plain software surface marked as needing a lock
// stands in for a hardware surface.
#ifndef MXFONT_TESTS_LOCK_COUNTER_H
#define MXFONT_TESTS_LOCK_COUNTER_H

struct LockCounter {
    int locks = 0;
    int unlocks = 0;
    bool fail = false;
};

extern LockCounter g_lock_counter;

#endif
