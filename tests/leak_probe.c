/* A program that sets a video mode and, when given an argument, forgets
   to free a surface of its own: the leak checks must stay quiet about the
   first and report the second, on every SDL. */
#include <SDL.h>

int main(int argc, char** argv) {
    SDL_Surface* screen;
    (void)argv;
    if (SDL_Init(SDL_INIT_VIDEO) < 0) return 2;
    screen = SDL_SetVideoMode(64, 64, 0, 0);
    if (screen == NULL) return 3;
    if (argc > 1 && SDL_CreateRGBSurface(SDL_SWSURFACE, 8, 8, 32, 0, 0, 0, 0) == NULL) return 4;
    SDL_FreeSurface(screen);
    SDL_Quit();
    return 0;
}
