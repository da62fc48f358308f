// Crash reports: when a fatal signal reaches the client, a dump file
// "Errors\Crash<time>(<build>).dmp" and a call-stack report in the day's
// error dump are written and the process ends with a non-zero exit code.
#pragma once
#include <cstdint>
#include <string>

#include "platform/sys/clock.h"
#include "platform/sys/crash.h"

inline constexpr const char* kBuildNumber = "14878";
inline constexpr int kCrashExitCode = 3;

// Does nothing under a debugger; otherwise creates "Errors" and installs the
// fatal-signal handler.
void InstallCrashHandler();

// The handler itself (never returns).
[[noreturn]] void TopLevelExceptionFilter(const plat::sys::CrashInfo* info);

// Writes the dump file; returns 1 in every case.
int WriteMiniDump(const plat::sys::CrashInfo* info, const char* build);
// The text report in the error dump; info null reports the calling thread.
int DumpCallStack(const plat::sys::CrashInfo* info);
// "异常类型:%s\n" with the name of the fault, without time prefix.
void DumpExceptionType(const plat::sys::CrashInfo& info);
// The name of the fault in the system's own words ("EXCEPTION_ACCESS_VIOLATION").
const char* ExceptionName(int signal, int code);
std::string FormatDumpTime(const plat::LocalTime& time);
