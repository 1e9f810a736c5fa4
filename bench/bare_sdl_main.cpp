// The machine's baseline for bench/idle.sh: a bare SDL window that presents a cleared frame at 60 fps,
// made the way the game makes its window (software rendering without GL when there is no GPU device).
//   bench_bare_sdl --seconds S     (or --frames N: present N frames, then exit; the start-up baseline)
#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
  double seconds = 10;
  long frames = -1;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--seconds") == 0) seconds = std::atof(argv[i + 1]);
    if (std::strcmp(argv[i], "--frames") == 0) frames = std::atol(argv[i + 1]);
  }
  std::error_code ec;
  if (!std::filesystem::exists("/dev/dri", ec)) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* w = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 405, 720, 0);
  SDL_Renderer* r = w ? SDL_CreateRenderer(w, -1, 0) : nullptr;
  if (!r) return 1;
  const Uint64 freq = SDL_GetPerformanceFrequency(), start = SDL_GetPerformanceCounter();
  Uint64 next = start;
  for (long frame = 0; frames >= 0 ? frame < frames : SDL_GetPerformanceCounter() - start < static_cast<Uint64>(seconds * freq);
       ++frame) {
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
    }
    SDL_SetRenderDrawColor(r, 40, 20, 70, 255);
    SDL_RenderClear(r);
    SDL_RenderPresent(r);
    next += freq / 60;
    Uint64 now = SDL_GetPerformanceCounter();
    if (next > now) SDL_Delay(static_cast<Uint32>((next - now) * 1000 / freq));
  }
  SDL_DestroyRenderer(r);
  SDL_DestroyWindow(w);
  SDL_Quit();
  return 0;
}
