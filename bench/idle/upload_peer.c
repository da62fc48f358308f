/* The idle benchmark's peer: an SDL2 program that does what an idle game
 * frame must at least do. Each frame it uploads an 800x600 RGB565 picture
 * into a streaming texture (row by row, as the client does), copies it to
 * the window and presents it, with the renderer the client would pick.
 *   upload_peer <frames per second> [clear]
 * A frame is due every 1000/fps ms (whole milliseconds, as the client's
 * frame time is); between frames the peer sleeps. "clear" only clears and
 * presents. It runs until killed. */
#include <SDL.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char** argv) {
  int fps = argc > 1 ? atoi(argv[1]) : 50;
  int clearOnly = argc > 2 && strcmp(argv[2], "clear") == 0;
  Uint32 frameMs = fps > 0 ? (Uint32)(1000 / fps) : 0;
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* window = SDL_CreateWindow("upload peer", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 800, 600, 0);
  if (!window) return 1;
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
  if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer) return 1;
  SDL_Texture* texture =
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING, 800, 600);
  uint16_t* picture = malloc(800 * 600 * 2);
  for (int i = 0; i < 800 * 600; ++i) picture[i] = (uint16_t)(i * 2654435761u >> 16);
  Uint32 next = SDL_GetTicks();
  for (;;) {
    SDL_Event e;
    while (SDL_PollEvent(&e))
      if (e.type == SDL_QUIT) return 0;
    Uint32 now = SDL_GetTicks();
    if ((Sint32)(next - now) > 0) {
      SDL_WaitEventTimeout(NULL, (int)(next - now));
      continue;
    }
    next += frameMs;
    if ((Sint32)(now - next) > 100) next = now;  /* fell far behind: start again from now */
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    if (!clearOnly) {
      void* pixels;
      int pitch;
      if (SDL_LockTexture(texture, NULL, &pixels, &pitch) == 0) {
        for (int r = 0; r < 600; ++r) memcpy((uint8_t*)pixels + (size_t)r * pitch, picture + r * 800, 800 * 2);
        SDL_UnlockTexture(texture);
      }
      SDL_RenderCopy(renderer, texture, NULL, NULL);
    }
    SDL_RenderPresent(renderer);
  }
}
