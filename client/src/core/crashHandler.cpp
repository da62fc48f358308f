/*
 * Turns a fatal signal into a dump file and a call-stack report in the day's error dump, then ends
 * the process. InstallCrashHandler prepares the folder and local time data first, so that the
 * signal path can build its texts in CrashText and write them through plat::sys. That path runs
 * from OnFatalSignal through TopLevelExceptionFilter to WriteMiniDump and DumpCallStack. The
 * report can also be made outside a crash, in which case Emit sends it through the ordinary error
 * dump.
 */
#include "client/src/core/crashHandler.h"

#include <cerrno>
#include <csignal>
#include <cstring>

#include "client/src/core/debug_def.h"
#include "platform/fs/path.h"
#include "platform/sys/process.h"

namespace {

constexpr int kMaxFrames = 50;

using plat::sys::CrashText;

// Passing the address of a reference means info is not null on this route, which selects the
// signal-safe writer in DumpCallStack.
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

// "2026-12-14 14-19-14"
void AddDumpTime(CrashText& text, const plat::LocalTime& t) {
  // The time is joined with dashes because WriteMiniDump puts this text in a file name, where
  // Windows allows no colon.
  text.Dec(t.year).Add("-").Dec(t.month, 2).Add("-").Dec(t.day, 2).Add(" ").Dec(t.hour, 2).Add("-");
  text.Dec(t.minute, 2).Add("-").Dec(t.second, 2);
}

// What WriteErrorDump does, without allocation or stdio: appends to the
// day's "Errors\<yyyymmdd>.dump", after "TIMEyyyy/mm/dd hh:mm:ss" when withTime.
void DumpText(const char* text, bool withTime) { plat::sys::AppendCrashDump("", text, withTime); }

}  // namespace

// Returns a std::string, which may allocate, so the signal path calls AddDumpTime directly
// instead.
std::string FormatDumpTime(const plat::LocalTime& t) {
  CrashText text;
  AddDumpTime(text, t);
  return text.data();
}

const char* ExceptionName(int signal, int code) { return plat::sys::FaultName(signal, code); }

void InstallCrashHandler() {
  if (plat::sys::DebuggerAttached()) return;
  plat::fs::MakeDirectory("Errors");
  // Everything the handler needs is found now: the folder, the zone, the modules.
  plat::sys::SetCrashFolder(plat::fs::ResolvePath("Errors"));
  plat::PrepareSignalSafeTime();
  // Installed last: from here on a signal can arrive at any moment, and the handler relies on the
  // folder and time data set above.
  plat::sys::InstallCrashSignals(&OnFatalSignal);
}

void TopLevelExceptionFilter(const plat::sys::CrashInfo* info) {
  // The dump file is written and closed before the text report starts, so a second fault during
  // the report does not cost the dump.
  WriteMiniDump(info, kBuildNumber);
  DumpText("ENTER MY GLOBAL EXCEPT HANDLER\n", true);
  // With null info DumpCallStack would switch to the ordinary writer, which uses stdio, so the
  // report is left out.
  if (info) DumpCallStack(info);
  DumpText("LEAVE MY GLOBAL EXCEPT HANDLER\n", false);
  DumpText("CLOSE_PROCESS\n", true);
  // A crash must not look like a clean exit to whoever started the client.
  plat::sys::EndProcess(kCrashExitCode);
}

// With build "14878" the name becomes "Crash2026-12-14 14-19-14(14878).dmp"; a null build drops
// the parentheses.
int WriteMiniDump(const plat::sys::CrashInfo* info, const char* build) {
  CrashText name;
  name.Add("Crash");
  AddDumpTime(name, plat::LocalNowSignalSafe());
  if (build) name.Add("(").Add(build).Add(")");
  name.Add(".dmp");
  int file = plat::sys::OpenCrashFile(name.data(), true);
  if (file < 0) return 1;

  // Null info prints the defaults of an empty CrashInfo, while CaptureStack below still receives
  // the null pointer itself.
  const plat::sys::CrashInfo none;
  const plat::sys::CrashInfo& ci = info ? *info : none;
  CrashText text;
  text.Add("Crash report, build ").Add(build ? build : "").Add("\n");
  text.Add("signal ").Dec(ci.signal).Add(" ").Add(SignalName(ci.signal)).Add(" ");
  text.Add(ExceptionName(ci.signal, ci.code)).Add("\n");
  text.Add("code ").Dec(ci.code).Add("\n");
  text.Add("address 0x").Hex(ci.faultAddress).Add("\n");
  text.Add("pc 0x").Hex(ci.pc).Add(" sp 0x").Hex(ci.sp).Add(" fp 0x").Hex(ci.fp).Add("\n");
  bool ok = plat::sys::WriteCrashFile(file, text);

  uintptr_t frames[kMaxFrames];
  int count = plat::sys::CaptureStack(info, frames, kMaxFrames);
  text.Clear();
  text.Add("frames ").Dec(count).Add("\n");
  // The write stands left of && so that it still runs after an earlier one has failed; ok stays
  // false once any write fails.
  ok = plat::sys::WriteCrashFile(file, text) && ok;
  for (int i = 0; i < count; ++i) {
    const char* path = "";
    int segment = 0;
    uintptr_t offset = 0;
    plat::sys::CrashModuleOf(frames[i], &path, &segment, &offset);
    text.Clear();
    text.Add("#").Dec(i).Add(" 0x").Hex(frames[i]).Add(" ").Add(path).Add(" segment ").Dec(segment);
    text.Add(" offset 0x").Hex(offset).Add("\n");
    ok = plat::sys::WriteCrashFile(file, text) && ok;
  }
  text.Clear();
  text.Add("maps\n");
  ok = plat::sys::WriteCrashFile(file, text) && ok;
  plat::sys::CopyMemoryMap(file);
  if (!ok) {
    text.Clear();
    text.Add("write dumpfile error.(error code: ").Dec(errno).Add(")");
    plat::sys::WriteCrashFile(file, text);
  }
  plat::sys::CloseCrashFile(file);
  return 1;
}

namespace {

// The call-stack report, through the signal-safe writer inside the handler
// and through the ordinary error dump elsewhere.
void Emit(bool inHandler, const char* text, bool withTime) {
  if (inHandler)
    DumpText(text, withTime);
  else
    WriteErrorDump(text, strlen(text), withTime);
}

// Takes inHandler as a parameter because DumpExceptionType uses the signal-safe writer
// unconditionally, while DumpCallStack may use either.
void EmitExceptionType(bool inHandler, const plat::sys::CrashInfo& info) {
  CrashText text;
  text.Add("异常类型:").Add(ExceptionName(info.signal, info.code)).Add("\n");
  Emit(inHandler, text.data(), false);
}

}  // namespace

void DumpExceptionType(const plat::sys::CrashInfo& info) { EmitExceptionType(true, info); }

int DumpCallStack(const plat::sys::CrashInfo* info) {
  const bool inHandler = info != nullptr;
  Emit(inHandler, "DUMP_CALL_STACK\n", true);
  CrashText text;
  text.Add("SvnVersion:").Add(kBuildNumber).Add("\n");
  Emit(inHandler, text.data(), false);
  EmitExceptionType(inHandler, info ? *info : plat::sys::CrashInfo{});

  // The lambda captures nothing, which lets it convert to a plain function pointer; the choice of
  // writer reaches it as an argument.
  plat::sys::ForEachStackLine(info, inHandler, [](const char* line, bool handler) { Emit(handler, line, false); });
  Emit(inHandler, "-------------------------------------------------\n", false);
  return 1;
}
