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

// ---- Writing a report from inside the handler
//
// Everything below is async-signal-safe: no allocation, no stdio, no locks.
// Reports are put together in a CrashText and written with write(2) to files
// in the crash folder, whose host path is fixed before any crash.

// Text in a fixed buffer; what does not fit is cut.
class CrashText {
 public:
  CrashText& Add(const char* text);
  CrashText& Add(const char* text, size_t length);
  CrashText& Dec(long long value, int minDigits = 1);   // zero-padded to minDigits
  CrashText& Hex(unsigned long long value, int minDigits = 1, bool upper = false);
  const char* data() const { return text_; }
  size_t size() const { return length_; }
  void Clear() { length_ = 0, text_[0] = '\0'; }

 private:
  char text_[1024] = {};
  size_t length_ = 0;
};

// The folder crash files are written to (a host path, as plat::fs resolves
// it); "." until set. Not for use while a crash is being reported.
void SetCrashFolder(const std::string& hostPath);

// A file of the crash folder opened for appending (created when missing),
// or truncated when `truncate`. -1 when it cannot be opened.
int OpenCrashFile(const char* name, bool truncate);
bool WriteCrashFile(int file, const char* bytes, size_t length);
inline bool WriteCrashFile(int file, const CrashText& text) { return WriteCrashFile(file, text.data(), text.size()); }
void CloseCrashFile(int file);
// Appends the process's memory map (what /proc/self/maps lists).
void CopyMemoryMap(int file);

// ModuleOfAddress from the table of modules read when the signals were
// installed (and at each RefreshCrashModules): the module's path stays valid
// until the next refresh.
bool CrashModuleOf(uintptr_t address, const char** path, int* segment, uintptr_t* offset);
// Reads the table again, for modules loaded after the signals were installed.
void RefreshCrashModules();

// Appends text to the day's dump "<prefix><yyyymmdd>.dump" of the crash
// folder, after "TIMEyyyy/mm/dd hh:mm:ss" when withTime.
void AppendCrashDump(const char* prefix, const char* text, bool withTime);

// The call-stack lines of a report, "<address, 8 hex digits> <module>
// offset:<hex> \n", one call of line() each; info null reports the calling
// thread. Inside a handler the modules come from the table read at start-up.
void ForEachStackLine(const CrashInfo* info, bool inHandler, void (*line)(const char* text, bool inHandler));

// The desktop's own name of the fault a signal stands for
// ("EXCEPTION_ACCESS_VIOLATION" for SIGSEGV, ...); empty for other signals.
const char* FaultName(int signal, int code);

// Ends the process at once with the exit code, running no destructors.
[[noreturn]] void EndProcess(int exitCode);

}  // namespace plat::sys
