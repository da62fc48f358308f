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

using plat::sys::CrashText;

void OnFatalSignal(const plat::sys::CrashInfo& info) { TopLevelExceptionFilter(&info); }

// The day's dump, written without allocation or stdio (inside the handler);
// the time stamp is "TIMEyyyy/mm/dd hh:mm:ss".
void DumpText(const char* text, bool withTime) {
  const plat::LocalTime t = plat::LocalNowSignalSafe();
  CrashText name;
  name.Add("Corvane").Dec(t.year, 2).Dec(t.month, 2).Dec(t.day, 2).Add(".dump");
  const int file = plat::sys::OpenCrashFile(name.data(), false);
  if (file < 0) return;
  if (withTime) {
    CrashText stamp;
    stamp.Add("TIME").Dec(t.year, 2).Add("/").Dec(t.month, 2).Add("/").Dec(t.day, 2).Add(" ").Dec(t.hour, 2);
    stamp.Add(":").Dec(t.minute, 2).Add(":").Dec(t.second, 2);
    plat::sys::WriteCrashFile(file, stamp);
  }
  plat::sys::WriteCrashFile(file, text, strlen(text));
  plat::sys::CloseCrashFile(file);
}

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

  uintptr_t frames[kMaxFrames];
  const int count = plat::sys::CaptureStack(info, frames, kMaxFrames);
  for (int i = 0; i < count; ++i) {
    const char* path = "";
    int segment = 0;
    uintptr_t offset = 0;
    std::string found;  // outside the handler the loaded modules are asked afresh
    if (inHandler) {
      plat::sys::CrashModuleOf(frames[i], &path, &segment, &offset);
    } else {
      plat::sys::ModuleOfAddress(frames[i], &found, &segment, &offset);
      path = found.c_str();
    }
    text.Clear();
    text.Hex(frames[i], 8, true).Add(" ").Add(path).Add(" offset:").Hex(static_cast<uint32_t>(offset)).Add(" \n");
    Emit(inHandler, text.data(), false);
  }
  Emit(inHandler, "-------------------------------------------------\n", false);
  return 1;
}
