/* Preloaded into a program under measurement: counts SDL_RenderPresent
 * calls into the 8-byte file named by IDLE_FRAME_COUNT (mapped shared, so
 * the measuring program reads it while the program runs). */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

typedef struct SDL_Renderer SDL_Renderer;

static volatile uint64_t* counter;
static void (*real_present)(SDL_Renderer*);

static void Open(void) {
  const char* path = getenv("IDLE_FRAME_COUNT");
  if (!path) return;
  int fd = open(path, O_RDWR);
  if (fd < 0) return;
  void* p = mmap(NULL, sizeof(uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  close(fd);
  if (p != MAP_FAILED) counter = (volatile uint64_t*)p;
}

void SDL_RenderPresent(SDL_Renderer* renderer) {
  if (!real_present) {
    real_present = (void (*)(SDL_Renderer*))dlsym(RTLD_NEXT, "SDL_RenderPresent");
    Open();
  }
  real_present(renderer);
  if (counter) __atomic_add_fetch(counter, 1, __ATOMIC_RELAXED);
}
