// The launcher's crash report: when a fatal signal reaches the launcher, a
// call-stack report is appended to "Corvane<yyyymmdd>.dump" in the current
// folder and the process ends with a non-zero exit code.
#pragma once
#include "platform/sys/crash.h"

inline constexpr int kLauncherCrashExitCode = 3;

// Does nothing under a debugger; otherwise installs the fatal-signal handler.
void InstallCrashHandler();
// The handler itself (never returns).
[[noreturn]] void TopLevelExceptionFilter(const plat::sys::CrashInfo* info);
// Appends bytes to today's dump file, after "TIMEyyyy/mm/dd hh:mm:ss" when
// withTime. Returns 1 when written, 0 otherwise.
int WriteErrorDump(const void* bytes, size_t length, bool withTime);
// The call-stack report; info null reports the calling thread.
int DumpCallStack(const plat::sys::CrashInfo* info);
// The fault's name in the system's own words ("EXCEPTION_ACCESS_VIOLATION").
const char* ExceptionName(int signal, int code);
