#include "client/src/core/crashHandler.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "client/src/core/debug_def.h"
#include "platform/fs/path.h"
#include "platform/sys/process.h"

namespace {

constexpr int kMaxFrames = 50;

void DumpText(const char* text, bool withTime) { WriteErrorDump(text, strlen(text), withTime); }

void OnFatalSignal(const plat::sys::CrashInfo& info) { TopLevelExceptionFilter(&info); }

const char* SignalName(int signal) {
  switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGTRAP: return "SIGTRAP";
    case SIGABRT: return "SIGABRT";
    default: return "?";
  }
}

// Appends /proc/self/maps to the dump file.
void CopyMaps(FILE* out) {
  int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  char buf[4096];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    fwrite(buf, 1, static_cast<size_t>(n), out);
  }
  close(fd);
}

}  // namespace

std::string FormatDumpTime(const plat::LocalTime& t) {
  char text[64];
  snprintf(text, sizeof text, "%d-%.2d-%.2d %.2d-%.2d-%.2d", t.year, t.month, t.day, t.hour,
           t.minute, t.second);
  return text;
}

const char* ExceptionName(int signal, int code) { return plat::sys::FaultName(signal, code); }

void InstallCrashHandler() {
  if (plat::sys::DebuggerAttached()) return;
  plat::fs::MakeDirectory("Errors");
  plat::sys::InstallCrashSignals(&OnFatalSignal);
}

void TopLevelExceptionFilter(const plat::sys::CrashInfo* info) {
  WriteMiniDump(info, kBuildNumber);
  WriteErrorDump("ENTER MY GLOBAL EXCEPT HANDLER\n", 31, true);
  if (info) DumpCallStack(info);
  WriteErrorDump("LEAVE MY GLOBAL EXCEPT HANDLER\n", 31, false);
  WriteErrorDump("CLOSE_PROCESS\n", 14, true);
  // A crash must not look like a clean exit to whoever started the client.
  plat::sys::EndProcess(kCrashExitCode);
}

int WriteMiniDump(const plat::sys::CrashInfo* info, const char* build) {
  std::string name = "Errors\\Crash" + FormatDumpTime(plat::LocalNow());
  if (build) {
    name += "(";
    name += build;
    name += ")";
  }
  name += ".dmp";
  FILE* f = plat::fs::OpenFile(name, "w");
  if (!f) return 1;

  plat::sys::CrashInfo none;
  const plat::sys::CrashInfo& ci = info ? *info : none;
  fprintf(f, "Crash report, build %s\n", build ? build : "");
  fprintf(f, "signal %d %s %s\n", ci.signal, SignalName(ci.signal), ExceptionName(ci.signal, ci.code));
  fprintf(f, "code %d\n", ci.code);
  fprintf(f, "address 0x%llx\n", static_cast<unsigned long long>(ci.faultAddress));
  fprintf(f, "pc 0x%llx sp 0x%llx fp 0x%llx\n", static_cast<unsigned long long>(ci.pc),
          static_cast<unsigned long long>(ci.sp), static_cast<unsigned long long>(ci.fp));

  uintptr_t frames[kMaxFrames];
  int count = plat::sys::CaptureStack(info, frames, kMaxFrames);
  fprintf(f, "frames %d\n", count);
  for (int i = 0; i < count; ++i) {
    std::string path;
    int segment = 0;
    uintptr_t offset = 0;
    plat::sys::ModuleOfAddress(frames[i], &path, &segment, &offset);
    fprintf(f, "#%d 0x%llx %s segment %d offset 0x%llx\n", i,
            static_cast<unsigned long long>(frames[i]), path.c_str(), segment,
            static_cast<unsigned long long>(offset));
  }
  fprintf(f, "maps\n");
  CopyMaps(f);

  if (fflush(f) != 0 || ferror(f)) {
    int error = errno;
    clearerr(f);
    fprintf(f, "write dumpfile error.(error code: %d)", error);
  }
  fclose(f);
  return 1;
}

void DumpExceptionType(const plat::sys::CrashInfo& info) {
  char text[128];
  snprintf(text, sizeof text, "异常类型:%s\n", ExceptionName(info.signal, info.code));
  DumpText(text, false);
}

int DumpCallStack(const plat::sys::CrashInfo* info) {
  DumpText("DUMP_CALL_STACK\n", true);
  char text[4200];
  snprintf(text, sizeof text, "SvnVersion:%s\n", kBuildNumber);
  DumpText(text, false);
  DumpExceptionType(info ? *info : plat::sys::CrashInfo{});

  uintptr_t frames[kMaxFrames];
  int count = plat::sys::CaptureStack(info, frames, kMaxFrames);
  for (int i = 0; i < count; ++i) {
    std::string path;
    int segment = 0;
    uintptr_t offset = 0;
    plat::sys::ModuleOfAddress(frames[i], &path, &segment, &offset);
    snprintf(text, sizeof text, "%08lX %s offset:%x \n", static_cast<unsigned long>(frames[i]),
             path.c_str(), static_cast<unsigned>(offset));
    DumpText(text, false);
  }
  DumpText("-------------------------------------------------\n", false);
  return 1;
}
