// The baseline of the cold-start benchmark: a program that only initialises SDL, opens a
// window with a renderer and presents one frame. (A benchmark baseline, not engine code: it
// is the one place outside the SDL platform that includes SDL.)
#include <SDL.h>

#include <cstdio>

int main(int, char**) {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* w = SDL_CreateWindow("bare", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 540, 960, SDL_WINDOW_HIDDEN);
  if (!w) return 1;
  SDL_Renderer* r = SDL_CreateRenderer(w, -1, 0);
  if (!r) r = SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE);
  if (!r) return 1;
  SDL_SetRenderDrawColor(r, 30, 40, 60, 255);
  SDL_RenderClear(r);
  SDL_RenderPresent(r);
  // The cold-start benchmark stops its clock here.
  std::puts("presented");
  std::fflush(stdout);
  SDL_DestroyRenderer(r);
  SDL_DestroyWindow(w);
  SDL_Quit();
  return 0;
}
