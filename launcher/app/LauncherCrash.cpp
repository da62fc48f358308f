#include "launcher/app/LauncherCrash.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/fs/path.h"
#include "platform/sys/clock.h"
#include "platform/sys/process.h"

namespace {

constexpr int kMaxFrames = 50;

void DumpText(const char* text, bool withTime) { WriteErrorDump(text, strlen(text), withTime); }

void OnFatalSignal(const plat::sys::CrashInfo& info) { TopLevelExceptionFilter(&info); }

}  // namespace

const char* ExceptionName(int signal, int code) { return plat::sys::FaultName(signal, code); }

int WriteErrorDump(const void* bytes, size_t length, bool withTime) {
  if (!bytes) return 0;
  const plat::LocalTime t = plat::LocalNow();
  char name[64];
  snprintf(name, sizeof name, "Corvane%02d%02d%02d.dump", t.year, t.month, t.day);
  FILE* f = plat::fs::OpenFile(name, "ab");
  if (!f) return 0;
  if (withTime) {
    fprintf(f, "TIME%02d/%02d/%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
  }
  if (length) fwrite(bytes, 1, length, f);
  fclose(f);
  return 1;
}

void InstallCrashHandler() {
  if (plat::sys::DebuggerAttached()) return;
  plat::sys::InstallCrashSignals(&OnFatalSignal);
}

void TopLevelExceptionFilter(const plat::sys::CrashInfo* info) {
  DumpText("ENTER MY GLOBAL EXCEPT HANDLER\n", true);
  if (info) DumpCallStack(info);
  DumpText("LEAVE MY GLOBAL EXCEPT HANDLER\n", false);
  DumpText("COLSE_PROCESS\n", true);
  // A crash must not look like a clean exit to whoever started the launcher.
  plat::sys::EndProcess(kLauncherCrashExitCode);
}

int DumpCallStack(const plat::sys::CrashInfo* info) {
  DumpText("DUMP_CALL_STACK\n", true);
  char text[4200];
  snprintf(text, sizeof text, "AppCreateTime:%s %s\n", __DATE__, __TIME__);
  DumpText(text, false);
  const plat::sys::CrashInfo none;
  const plat::sys::CrashInfo& ci = info ? *info : none;
  snprintf(text, sizeof text, "异常类型:%s\n", ExceptionName(ci.signal, ci.code));
  DumpText(text, false);

  uintptr_t frames[kMaxFrames];
  const int count = plat::sys::CaptureStack(info, frames, kMaxFrames);
  for (int i = 0; i < count; ++i) {
    std::string path;
    int segment = 0;
    uintptr_t offset = 0;
    plat::sys::ModuleOfAddress(frames[i], &path, &segment, &offset);
    snprintf(text, sizeof text, "%08lX %s offset:%x \n", static_cast<unsigned long>(frames[i]), path.c_str(),
             static_cast<unsigned>(offset));
    DumpText(text, false);
  }
  DumpText("-------------------------------------------------\n", false);
  return 1;
}
