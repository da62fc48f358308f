// Fatal-signal reporting: the stand-in for the unhandled-exception filter.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace plat::sys {

// What the faulting thread knew when the signal arrived.
struct CrashInfo {
  int signal = 0;
  int code = 0;                // si_code
  uintptr_t faultAddress = 0;  // si_addr
  uintptr_t pc = 0;            // instruction pointer of the faulting frame
  uintptr_t sp = 0;
  uintptr_t fp = 0;
};

using CrashHandler = void (*)(const CrashInfo& info);

// Installs the handler for SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP and
// SIGABRT, on an alternate stack so a stack overflow is reported too. The
// handler must not return; it ends the process with EndProcess.
void InstallCrashSignals(CrashHandler handler);

// Return addresses of the stack that starts at the crash (pc first); with
// info null, the calling thread's stack. Returns the frame count.
int CaptureStack(const CrashInfo* info, uintptr_t* frames, int maximum);

// The loaded module (executable or shared object) holding the address: its
// path, the 1-based number of the loaded segment and the offset inside it.
// false, with an empty path and zeros, when no module holds it.
bool ModuleOfAddress(uintptr_t address, std::string* path, int* segment, uintptr_t* offset);

// The desktop's own name of the fault a signal stands for
// ("EXCEPTION_ACCESS_VIOLATION" for SIGSEGV, ...); empty for other signals.
const char* FaultName(int signal, int code);

// Ends the process at once with the exit code, running no destructors.
[[noreturn]] void EndProcess(int exitCode);

}  // namespace plat::sys
