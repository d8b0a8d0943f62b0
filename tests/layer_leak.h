// The SDL 1.2 compatibility layer over SDL2 keeps (never frees) the record
// of a file stream whose close fails; the leak is the layer's. A stream made
// to fail its close there is made and closed inside a LayerLeakGuard, which
// keeps the leak checker from counting what is allocated while it lives.
#ifndef MXFONT_TESTS_LAYER_LEAK_H
#define MXFONT_TESTS_LAYER_LEAK_H

#include <SDL.h>

#if defined(__SANITIZE_ADDRESS__)
#define MXFONT_LEAK_CHECKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MXFONT_LEAK_CHECKS 1
#endif
#endif

#ifdef MXFONT_LEAK_CHECKS
#include <sanitizer/lsan_interface.h>
#endif

class LayerLeakGuard {
public:
    // Active only when `needed`: on the layer, for a close that fails.
    explicit LayerLeakGuard(bool needed) : active_(needed) {
#ifdef MXFONT_LEAK_CHECKS
        if (active_) __lsan_disable();
#endif
    }
    ~LayerLeakGuard() {
#ifdef MXFONT_LEAK_CHECKS
        if (active_) __lsan_enable();
#endif
    }
    LayerLeakGuard(const LayerLeakGuard&) = delete;
    LayerLeakGuard& operator=(const LayerLeakGuard&) = delete;

private:
    bool active_;
};

// The compatibility layer (SDL 1.2.50 on) rather than SDL 1.2.15 itself.
inline bool on_compatibility_layer() { return SDL_Linked_Version()->patch >= 50; }

#endif
