// Debugger output and the machine's memory status.
#pragma once
#include <cstdint>

namespace plat::sys {

// Text for a developer watching the process: standard error when the
// environment sets PLAT_DEBUG_OUTPUT (not "0"), nothing otherwise.
void DebugOutput(const char* text);

struct MemoryStatus {
  uint64_t totalPhys = 0;
  uint64_t totalVirtual = 0;
  uint64_t availPhys = 0;
  uint64_t availVirtual = 0;
};
bool GetMemoryStatus(MemoryStatus* status);

}  // namespace plat::sys
