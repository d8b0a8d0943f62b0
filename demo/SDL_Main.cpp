// The demo: a 640 x 480 window showing a three-line test message, redrawn
// every frame in a new colour until the window is closed.
#include <cstdio>
#include <cstdlib>

#include "draw/draw.h"
#include "font/font.h"

int main(int, char**) {
    std::atexit(SDL_Quit);
    if (SDL_Init(SDL_INIT_VIDEO) < 0) {
        std::fputs("Error Initalizing SDL!\n", stderr);
        return EXIT_FAILURE;
    }
    SDL_Surface* screen = SDL_SetVideoMode(640, 480, 0, 0);
    if (screen == nullptr) {
        std::fputs("Error Setting Display Mode!\n", stderr);
        return EXIT_FAILURE;
    }
    SDL_Font font;
    SDL_zero(&font);
    if (!SDL_read_font(&font, "arial.mxf")) {
        std::fputs(" Error reading font arial.mxf ! \n", stderr);
        SDL_free_font(&font);  // a failed read may leave the blank fallback font
        return EXIT_FAILURE;
    }

    bool running = true;
    SDL_Event event;
    while (running) {
        SDL_Rect window{0, 0, 640, 480};
        SDL_FillRect(screen, &window, 0);
        // Three draws in this order: blue, green, red; 255 is never chosen.
        const Uint8 blue = static_cast<Uint8>(std::rand() % 255);
        const Uint8 green = static_cast<Uint8>(std::rand() % 255);
        const Uint8 red = static_cast<Uint8>(std::rand() % 255);
        const Uint32 color = SDL_MapRGB(screen->format, red, green, blue);
        SDL_PrintText(screen, &font, 0, 0, color, "This is a test of the font \n function!\n =)");
        while (SDL_PollEvent(&event))
            if (event.type == SDL_QUIT) running = false;
        SDL_UpdateRect(screen, 0, 0, 640, 480);
    }

    SDL_FreeSurface(screen);
    SDL_free_font(&font);
    return 0;
}
