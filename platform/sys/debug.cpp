#include "platform/sys/debug.h"

#include <sys/sysinfo.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace plat::sys {
namespace {

// "MemAvailable:" from /proc/meminfo in bytes: free memory plus the page cache
// and reclaimable memory the kernel can hand out without swapping.
bool ReadMemAvailable(uint64_t* bytes) {
  FILE* f = std::fopen("/proc/meminfo", "r");
  if (!f) return false;
  char line[256];
  bool found = false;
  while (std::fgets(line, sizeof line, f)) {
    unsigned long long kb = 0;
    if (std::sscanf(line, "MemAvailable: %llu kB", &kb) == 1) {
      *bytes = static_cast<uint64_t>(kb) * 1024;
      found = true;
      break;
    }
  }
  std::fclose(f);
  return found;
}

}  // namespace

// Debug output is for a developer watching the process, as a debugger would:
// it reaches standard error only when PLAT_DEBUG_OUTPUT is set, so a player's
// terminal stays quiet.
void DebugOutput(const char* text) {
  const char* watched = std::getenv("PLAT_DEBUG_OUTPUT");
  if (!text || !watched || !*watched || std::strcmp(watched, "0") == 0) return;
  std::fputs(text, stderr);
  std::fflush(stderr);
}

// Physical memory: RAM and what of it is available (MemAvailable, or free plus
// buffer memory where the kernel does not report it). Virtual memory is taken
// as what the machine can back: RAM plus swap in total, and available RAM plus
// free swap as what is left of it.
bool GetMemoryStatus(MemoryStatus* status) {
  if (!status) return false;
  struct sysinfo si {};
  if (sysinfo(&si) != 0) return false;
  const uint64_t unit = si.mem_unit ? si.mem_unit : 1;
  MemoryStatus s;
  s.totalPhys = static_cast<uint64_t>(si.totalram) * unit;
  uint64_t avail = 0;
  if (!ReadMemAvailable(&avail)) {
    avail = (static_cast<uint64_t>(si.freeram) + si.bufferram) * unit;
  }
  s.availPhys = avail < s.totalPhys ? avail : s.totalPhys;
  s.totalVirtual = s.totalPhys + static_cast<uint64_t>(si.totalswap) * unit;
  s.availVirtual = s.availPhys + static_cast<uint64_t>(si.freeswap) * unit;
  *status = s;
  return true;
}

}  // namespace plat::sys
