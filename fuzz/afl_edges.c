/* Edge coverage for AFL++ from GCC's -fsanitize-coverage=trace-pc hook: each
 * call site is hashed to a map cell and paired with the previous one, as
 * AFL's own instrumentation does. The map and the fork server are AFL++'s
 * runtime (afl-compiler-rt.o). This file itself is built without the hook. */
#include <stdint.h>

extern uint8_t* __afl_area_ptr;

static __thread uintptr_t g_previous;

void __sanitizer_cov_trace_pc(void) {
  uintptr_t pc = (uintptr_t)__builtin_return_address(0);
  uintptr_t cell = ((pc ^ (pc >> 15)) * 0x9E3779B1u) >> 16 & 0xFFFF;
  __afl_area_ptr[cell ^ g_previous]++;
  g_previous = cell >> 1;
}
