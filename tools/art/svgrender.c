/* Rasterises SVG files with SDL2_image, the same rasteriser the game uses, and saves them as PNG.
 * Each line of standard input is "WIDTH HEIGHT IN.svg OUT.png" (anything after that is ignored).
 * Art tool only: not part of the game. */
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <stdio.h>

int main(void)
{
    char line[8192], in[4096], out[4096];
    int w, h, failed = 0;
    if (SDL_Init(0) != 0) return 2;
    while (fgets(line, sizeof line, stdin)) {
        if (sscanf(line, "%d %d %4095s %4095s", &w, &h, in, out) != 4) continue;
        SDL_RWops *rw = SDL_RWFromFile(in, "rb");
        SDL_Surface *s = rw ? IMG_LoadSizedSVG_RW(rw, w, h) : NULL;
        if (rw) SDL_RWclose(rw);
        if (!s || IMG_SavePNG(s, out) != 0) {
            fprintf(stderr, "svgrender: %s: %s\n", in, SDL_GetError());
            failed = 1;
        }
        if (s) SDL_FreeSurface(s);
    }
    SDL_Quit();
    return failed;
}
