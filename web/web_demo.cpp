// The demo in a browser: the native demo's frame (the screen filled black,
// the three-line message printed in a new colour) drawn once per animation
// frame by the browser's main loop instead of a while loop, with the screen
// locked once around the print. Emscripten's SDL keeps the screen in a
// canvas: the outer lock copies it into memory and the unlock copies it
// back, so the print stores straight into memory between them.
//
// The page passes its query as arguments:
//   --color RRGGBB   every frame in that colour, for checking the picture;
//   --lock none      no outer lock: each pixel locks the screen on its own;
//   --bench FRAMES   times FRAMES frames of each kind of frame instead.
// Module.framesDrawn counts the frames drawn, and Module.benchReport holds
// the timings as JSON once they are done.
#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "draw/draw.h"
#include "font/font.h"

namespace {

const char* kMessage = "This is a test of the font \n function!\n =)";

SDL_Surface* g_screen = nullptr;
SDL_Font g_font;
bool g_fixed = false, g_outer_lock = true;
Uint8 g_red, g_green, g_blue;
int g_frames = 0;

void draw_frame(SDL_Font* font, Uint32 color, bool outer_lock) {
    SDL_Rect window{0, 0, 640, 480};
    SDL_FillRect(g_screen, &window, 0);
    if (outer_lock) SDL_LockSurface(g_screen);
    SDL_PrintText(g_screen, font, 0, 0, color, "%s", kMessage);
    if (outer_lock) SDL_UnlockSurface(g_screen);
    SDL_UpdateRect(g_screen, 0, 0, 640, 480);
}

void frame() {
    // Three draws in this order: blue, green, red; 255 is never chosen.
    Uint8 blue = static_cast<Uint8>(std::rand() % 255), green = static_cast<Uint8>(std::rand() % 255),
          red = static_cast<Uint8>(std::rand() % 255);
    if (g_fixed) red = g_red, green = g_green, blue = g_blue;
    draw_frame(&g_font, SDL_MapRGB(g_screen->format, red, green, blue), g_outer_lock);
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
    }
    EM_ASM({ Module.framesDrawn = $0; }, ++g_frames);
}

// The message's pixels, as printing without the outer lock's shortcut
// would store them: one SDL_SetPixel each, every one locking and unlocking
// the screen (nested calls, while the outer lock is held).
std::vector<SDL_Rect> message_pixels() {
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, 640, 480, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    SDL_FillRect(s, nullptr, 0);
    SDL_LockSurface(s);
    SDL_PrintText(s, &g_font, 0, 0, 0xFFFFFFFF, "%s", kMessage);
    std::vector<SDL_Rect> at;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if (static_cast<Uint32*>(s->pixels)[y * s->pitch / 4 + x] != 0)
                at.push_back(SDL_Rect{static_cast<Sint16>(x), static_cast<Sint16>(y), 1, 1});
    SDL_UnlockSurface(s);
    SDL_FreeSurface(s);
    return at;
}

// Milliseconds per frame of each kind, and per print inside a held lock,
// as JSON.
std::string bench(int frames) {
    SDL_Font prepared;
    SDL_zero(&prepared);
    SDL_read_font(&prepared, "arial.mxf");
    SDL_prepare_font(&prepared);
    const std::vector<SDL_Rect> pixels = message_pixels();
    const Uint32 color = SDL_MapRGB(g_screen->format, 200, 150, 100);
    auto time = [&](int n, auto&& one) {
        const double start = emscripten_get_now();
        for (int i = 0; i < n; ++i) one();
        return (emscripten_get_now() - start) / n;
    };
    auto fill_and_update = [&] {
        SDL_Rect window{0, 0, 640, 480};
        SDL_FillRect(g_screen, &window, 0);
        SDL_UpdateRect(g_screen, 0, 0, 640, 480);
    };
    const double empty = time(frames, fill_and_update);
    const double lock_only = time(frames, [&] {
        SDL_LockSurface(g_screen);
        SDL_UnlockSurface(g_screen);
        fill_and_update();
    });
    const double frame_plain = time(frames, [&] { draw_frame(&g_font, color, true); });
    const double frame_prepared = time(frames, [&] { draw_frame(&prepared, color, true); });
    // The prints alone, while the screen's lock is held: many more of
    // them, as each takes microseconds and the browser's clock is coarse.
    const int prints = 20 * frames;
    SDL_LockSurface(g_screen);
    const double print_plain = time(prints, [&] { SDL_PrintText(g_screen, &g_font, 0, 0, color, "%s", kMessage); });
    const double print_prepared =
        time(prints, [&] { SDL_PrintText(g_screen, &prepared, 0, 0, color, "%s", kMessage); });
    const double print_each_pixel = time(prints, [&] {
        for (const SDL_Rect& p : pixels) SDL_SetPixel(g_screen, p.x, p.y, color);
    });
    SDL_UnlockSurface(g_screen);
    // Without the outer lock every pixel copies the canvas in and out: one
    // frame is enough to see it.
    const double unlocked = time(1, [&] { draw_frame(&g_font, color, false); });
    char out[640];
    std::snprintf(out, sizeof out,
                  "{\"frames\": %d, \"prints\": %d, \"pixels\": %zu, \"fill_and_update\": %.4f, \"with_lock_and_unlock\": %.4f, "
                  "\"frame_locked_once\": %.4f, \"frame_locked_once_prepared\": %.4f, "
                  "\"print_in_held_lock\": %.5f, \"print_in_held_lock_prepared\": %.5f, "
                  "\"print_in_held_lock_each_pixel_locked\": %.5f, \"frame_without_outer_lock\": %.1f}",
                  frames, prints, pixels.size(), empty, lock_only, frame_plain, frame_prepared, print_plain, print_prepared,
                  print_each_pixel, unlocked);
    SDL_free_font(&prepared);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    int bench_frames = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--color") == 0) {
            const unsigned long rgb = std::strtoul(argv[i + 1], nullptr, 16);
            g_fixed = true;
            g_red = static_cast<Uint8>(rgb >> 16), g_green = static_cast<Uint8>(rgb >> 8),
            g_blue = static_cast<Uint8>(rgb);
        } else if (std::strcmp(argv[i], "--lock") == 0) {
            g_outer_lock = std::strcmp(argv[i + 1], "none") != 0;
        } else if (std::strcmp(argv[i], "--bench") == 0) {
            bench_frames = std::atoi(argv[i + 1]);
        }
    }
    if (SDL_Init(SDL_INIT_VIDEO) < 0) {
        std::fputs("Error Initalizing SDL!\n", stderr);
        return EXIT_FAILURE;
    }
    g_screen = SDL_SetVideoMode(640, 480, 0, 0);
    if (g_screen == nullptr) {
        std::fputs("Error Setting Display Mode!\n", stderr);
        return EXIT_FAILURE;
    }
    SDL_zero(&g_font);
    if (!SDL_read_font(&g_font, "arial.mxf")) {
        std::fputs(" Error reading font arial.mxf ! \n", stderr);
        return EXIT_FAILURE;
    }
    if (bench_frames > 0) {
        const std::string report = bench(bench_frames);
        EM_ASM({ Module.benchReport = UTF8ToString($0); }, report.c_str());
        return 0;
    }
    emscripten_set_main_loop(frame, 0, 1);
    return 0;
}
