#include "launcher/app/LauncherCrash.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "launcher/app/FileUtil.h"
#include "platform/fs/path.h"
#include "platform/sys/clock.h"
#include "platform/sys/process.h"

namespace {

using plat::sys::CrashText;

void OnFatalSignal(const plat::sys::CrashInfo& info) { TopLevelExceptionFilter(&info); }

// The day's dump "Corvane<yyyymmdd>.dump", written without allocation or
// stdio (inside the handler).
void DumpText(const char* text, bool withTime) { plat::sys::AppendCrashDump("Corvane", text, withTime); }

// The report goes through the signal-safe writer inside the handler and
// through WriteErrorDump elsewhere.
void Emit(bool inHandler, const char* text, bool withTime) {
  if (inHandler)
    DumpText(text, withTime);
  else
    WriteErrorDump(text, strlen(text), withTime);
}

}  // namespace

const char* ExceptionName(int signal, int code) { return plat::sys::FaultName(signal, code); }

int WriteErrorDump(const void* bytes, size_t length, bool withTime) {
  if (!bytes) return 0;
  const plat::LocalTime t = plat::LocalNow();
  char name[64];
  snprintf(name, sizeof name, "Corvane%02d%02d%02d.dump", t.year, t.month, t.day);
  FILE* f = OpenOwnFileToAppend(name);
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
  // Everything the handler needs is found now: the folder, the zone, the modules.
  plat::sys::SetCrashFolder(".");
  plat::PrepareSignalSafeTime();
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
  const bool inHandler = info != nullptr;
  Emit(inHandler, "DUMP_CALL_STACK\n", true);
  CrashText text;
  text.Add("AppCreateTime:").Add(__DATE__).Add(" ").Add(__TIME__).Add("\n");
  Emit(inHandler, text.data(), false);
  const plat::sys::CrashInfo none;
  const plat::sys::CrashInfo& ci = info ? *info : none;
  text.Clear();
  text.Add("异常类型:").Add(ExceptionName(ci.signal, ci.code)).Add("\n");
  Emit(inHandler, text.data(), false);

  plat::sys::ForEachStackLine(info, inHandler, [](const char* line, bool handler) { Emit(handler, line, false); });
  Emit(inHandler, "-------------------------------------------------\n", false);
  return 1;
}
