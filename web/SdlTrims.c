// Parts of SDL that the browser build leaves out, linked ahead of SDL's own library so that the
// linker never pulls SDL's versions in.
//
// The game draws with WebGL only and never blits an SDL surface (no software window surface, no
// colour cursors, no window icons), yet SDL's surface code reaches its whole table of software
// blitters through one function: about 150 KB of WebAssembly. Without them a blit fails with an
// error instead of drawing.
#include <SDL.h>

int SDL_CalculateBlit(SDL_Surface* surface);

int SDL_CalculateBlit(SDL_Surface* surface) {
    (void)surface;
    return SDL_SetError("volley-run: the browser build has no software blits");
}

// Run-length encoded surfaces are made for software blits only, of which there are none (above):
// no surface ever carries the encoding, so there is never anything to encode or decode, and
// SDL's encoder and its blitters stay out (about 3 KB compressed).
int SDL_RLESurface(SDL_Surface* surface);
void SDL_UnRLESurface(SDL_Surface* surface, int recode);

int SDL_RLESurface(SDL_Surface* surface) {
    (void)surface;
    return SDL_SetError("volley-run: the browser build has no encoded surfaces");
}

void SDL_UnRLESurface(SDL_Surface* surface, int recode) {
    (void)surface;
    (void)recode;
}
