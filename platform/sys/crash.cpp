/*
 * Catches fatal signals, describes the fault to an installed handler, and gives that handler tools
 * for writing a report. Installation prepares what should not be set up during a crash: the module
 * table, the unwinder and an alternate stack. When a signal arrives, one thread claims the crash,
 * fills in the registers and calls the handler, and the process then dies by the default action if
 * the handler returns. Text building, file output and the module lookup for handlers work on fixed
 * buffers and static tables, because the heap may be damaged or locked at that point. A separate
 * lookup asks the loader afresh and is meant for use outside a handler.
 */
#include "platform/sys/crash.h"

#include <execinfo.h>
#include <fcntl.h>
#include <limits.h>
#include <link.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/sys/clock.h"

namespace plat::sys {
namespace {

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT};
constexpr size_t kAltStackSize = 64 * 1024;

std::atomic<CrashHandler> g_handler{nullptr};
// Where the signal handler returns to: the kernel's signal trampoline. Frames
// up to and including it belong to the signal machinery.
std::atomic<uintptr_t> g_trampoline{0};
// The thread inside the handler, so a second fault in it is not re-entered.
std::atomic<long> g_crashingThread{0};
void* g_altStack = nullptr;
size_t g_altStackSize = 0;

// Without a context, or on other processors, the register fields keep the values CrashInfo started
// with.
void FillFromContext(CrashInfo* info, const void* context) {
  if (!context) return;
  const auto* uc = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
  info->pc = static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
  info->sp = static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_RSP]);
  info->fp = static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_RBP]);
#elif defined(__aarch64__)
  info->pc = static_cast<uintptr_t>(uc->uc_mcontext.pc);
  info->sp = static_cast<uintptr_t>(uc->uc_mcontext.sp);
  info->fp = static_cast<uintptr_t>(uc->uc_mcontext.regs[29]);
#else
  (void)uc;
#endif
}

void DieWithDefaultAction(int sig) {
  // Returning re-runs a faulting instruction, which now meets the default
  // action; the raise covers signals that were sent rather than caused.
  signal(sig, SIG_DFL);
  raise(sig);
}

void SignalHandler(int sig, siginfo_t* si, void* context) {
  // The kernel enters this function directly, so its return address is the trampoline.
  // CaptureStack uses it to find where the handler's frames end, which would fail if this code
  // moved into a helper.
  g_trampoline.store(reinterpret_cast<uintptr_t>(__builtin_return_address(0)));
  const long self = syscall(SYS_gettid);
  // 0 means that no thread has crashed yet; thread ids are never 0. On failure the exchange puts
  // the current holder into expected, which tells a nested fault from a crash in another thread.
  long expected = 0;
  if (!g_crashingThread.compare_exchange_strong(expected, self)) {
    if (expected == self) {
      // The handler itself faulted: nothing more can be reported.
      DieWithDefaultAction(sig);
      // The signal is blocked while its handler runs, so the raise stays pending and takes effect
      // on this return.
      return;
    }
    // Another thread is reporting its crash and will end the process.
    for (;;) pause();
  }

  CrashInfo info;
  info.signal = sig;
  if (si) {
    info.code = si->si_code;
    info.faultAddress = reinterpret_cast<uintptr_t>(si->si_addr);
  }
  FillFromContext(&info, context);

  CrashHandler handler = g_handler.load();
  if (handler) handler(info);
  // A handler must end the process; if it did not, die as if none existed.
  DieWithDefaultAction(sig);
}

void EnsureAltStack() {
  if (!g_altStack) {
    size_t size = kAltStackSize;
    long minimum = sysconf(_SC_MINSIGSTKSZ);
    // The system's minimum grows with the processor's register state, so four times that value is
    // used when it exceeds 64 KiB.
    if (minimum > 0 && static_cast<size_t>(minimum) * 4 > size) size = static_cast<size_t>(minimum) * 4;
    long page = sysconf(_SC_PAGESIZE);
    // Rounds up to whole pages: with 4096-byte pages, 70000 becomes 18 pages or 73728, and 65536
    // stays as it is.
    if (page > 0) size = (size + page - 1) / page * page;
    void* mem = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // Without the mapping no alternate stack is registered, and handlers run on the interrupted
    // thread's own stack.
    if (mem == MAP_FAILED) return;
    g_altStack = mem;
    g_altStackSize = size;
  }
  stack_t ss{};
  ss.ss_sp = g_altStack;
  ss.ss_size = g_altStackSize;
  ss.ss_flags = 0;
  sigaltstack(&ss, nullptr);
}

struct ModuleQuery {
  uintptr_t address = 0;
  bool found = false;
  bool mainProgram = false;
  std::string path;
  int segment = 0;
  uintptr_t offset = 0;
};

int FindModule(dl_phdr_info* info, size_t, void* data) {
  auto* q = static_cast<ModuleQuery*>(data);
  int loadIndex = 0;
  for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& ph = info->dlpi_phdr[i];
    if (ph.p_type != PT_LOAD) continue;
    ++loadIndex;
    const uintptr_t start = info->dlpi_addr + ph.p_vaddr;
    // Subtracting first avoids computing start + p_memsz, which could wrap at the top of the
    // address space.
    if (q->address >= start && q->address - start < ph.p_memsz) {
      q->found = true;
      q->segment = loadIndex;
      q->offset = q->address - start;
      const char* name = info->dlpi_name;
      // The loader reports the main program with an empty name; ModuleOfAddress fills in its path
      // afterwards.
      q->mainProgram = !name || !*name;
      if (!q->mainProgram) q->path = name;
      // A non-zero result ends dl_iterate_phdr's walk, so the first match stands.
      return 1;
    }
  }
  return 0;
}

// The module table a handler looks addresses up in: loaded segments with
// their module's path in a pool. Two tables, so a refresh never changes the
// one a handler may be reading.
struct ModuleTable {
  struct Segment {
    uintptr_t start;
    uintptr_t size;
    int number;        // 1-based among the module's loaded segments
    uint32_t path;     // offset in paths
  };
  static constexpr int kMaxSegments = 1024;
  static constexpr size_t kPathBytes = 64 * 1024;
  Segment segments[kMaxSegments];
  int count = 0;
  char paths[kPathBytes];
  size_t pathsUsed = 0;
};
ModuleTable g_moduleTables[2];
std::atomic<ModuleTable*> g_modules{nullptr};

uint32_t AddPath(ModuleTable* t, const char* path) {
  const size_t n = strlen(path);
  // A path that does not fit is dropped whole and its segments refer to the empty string, so
  // addresses in them still resolve to a number and an offset.
  if (t->pathsUsed + n + 1 > ModuleTable::kPathBytes) return 0;  // offset 0 holds ""
  const auto at = static_cast<uint32_t>(t->pathsUsed);
  memcpy(t->paths + at, path, n + 1);
  t->pathsUsed += n + 1;
  return at;
}

int AddModule(dl_phdr_info* info, size_t, void* data) {
  auto* t = static_cast<ModuleTable*>(data);
  const char* name = info->dlpi_name;
  uint32_t path = 0;
  if (!name || !*name) {
    char exe[PATH_MAX];
    ssize_t len = readlink("/proc/self/exe", exe, sizeof exe - 1);
    // readlink adds no terminator, which is why one byte was held back; a failure gives an empty
    // path.
    exe[len > 0 ? len : 0] = '\0';
    path = AddPath(t, exe);
  } else {
    path = AddPath(t, name);
  }
  int number = 0;
  for (ElfW(Half) i = 0; i < info->dlpi_phnum && t->count < ModuleTable::kMaxSegments; ++i) {
    const ElfW(Phdr)& ph = info->dlpi_phdr[i];
    if (ph.p_type != PT_LOAD) continue;
    // Number counts only PT_LOAD entries and starts at 1 for each module, matching what FindModule
    // reports. Beyond kMaxSegments, further segments are left out.
    t->segments[t->count++] = {info->dlpi_addr + ph.p_vaddr, ph.p_memsz, ++number, path};
  }
  return 0;
}

char g_crashFolder[PATH_MAX] = ".";

}  // namespace

CrashText& CrashText::Add(const char* text, size_t length) {
  // One byte is reserved for the terminator. Text that does not fit is cut without notice, so the
  // buffer stays a valid string at every step.
  const size_t room = sizeof text_ - 1 - length_;
  if (length > room) length = room;
  memcpy(text_ + length_, text, length);
  length_ += length;
  text_[length_] = '\0';
  return *this;
}

CrashText& CrashText::Add(const char* text) { return text ? Add(text, strlen(text)) : *this; }

CrashText& CrashText::Dec(long long value, int minDigits) {
  char digits[24];
  int n = 0;
  const bool negative = value < 0;
  // Negating in unsigned arithmetic also works for the smallest long long, whose positive
  // counterpart does not fit the signed type.
  unsigned long long v = negative ? 0ull - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
  do {
    // Digits come out lowest first and are added in reverse. The sign is not counted in minDigits:
    // -5 with 3 digits gives -005.
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v && n < 24);
  while (n < minDigits && n < 24) digits[n++] = '0';
  if (negative) Add("-", 1);
  while (n > 0) Add(&digits[--n], 1);
  return *this;
}

CrashText& CrashText::Hex(unsigned long long value, int minDigits, bool upper) {
  const char* alphabet = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  char digits[20];
  int n = 0;
  do {
    // Each digit takes four bits, lowest first, so 0x1A2B with 8 digits and upper case becomes
    // 00001A2B.
    digits[n++] = alphabet[value & 15];
    value >>= 4;
  } while (value && n < 20);
  while (n < minDigits && n < 20) digits[n++] = '0';
  while (n > 0) Add(&digits[--n], 1);
  return *this;
}

void SetCrashFolder(const std::string& hostPath) {
  std::string path = hostPath.empty() ? "." : hostPath;
  // A relative folder is fixed against the current directory now, so a later chdir does not move
  // the reports: logs under /srv/app becomes /srv/app/logs.
  if (path[0] != '/') {
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd)) path = std::string(cwd) + "/" + path;
  }
  // A path that would not fit with its terminator is ignored, and the previous folder remains.
  if (path.size() >= sizeof g_crashFolder) return;
  memcpy(g_crashFolder, path.c_str(), path.size() + 1);
}

int OpenCrashFile(const char* name, bool truncate) {
  CrashText path;
  path.Add(g_crashFolder).Add("/").Add(name);
  // Without truncate, writes go to the end of the file, so several reports can share it.
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (truncate ? O_TRUNC : O_APPEND);
  int fd;
  do fd = open(path.data(), flags, 0644);
  while (fd < 0 && errno == EINTR);
  return fd;
}

bool WriteCrashFile(int file, const char* bytes, size_t length) {
  // write may take only part of the bytes, so the loop carries on behind what was accepted. An
  // interrupted call is repeated; any other failure, or a write of nothing, gives up.
  while (length > 0) {
    ssize_t n = write(file, bytes, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    length -= static_cast<size_t>(n);
  }
  return true;
}

void CloseCrashFile(int file) {
  if (file >= 0) close(file);
}

void CopyMemoryMap(int file) {
  int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  // The map is copied in pieces through a stack buffer, which needs no heap and no knowledge of
  // its length.
  char buf[4096];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || !WriteCrashFile(file, buf, static_cast<size_t>(n))) break;
  }
  close(fd);
}

void AppendCrashDump(const char* prefix, const char* text, bool withTime) {
  const LocalTime t = LocalNowSignalSafe();
  CrashText name;
  // The date makes one file per day and prefix: on 1 January 2026 the name is the prefix followed
  // by 20260101.dump, and later calls that day append to it.
  name.Add(prefix).Dec(t.year, 4).Dec(t.month, 2).Dec(t.day, 2).Add(".dump");
  const int file = OpenCrashFile(name.data(), false);
  if (file < 0) return;
  if (withTime) {
    CrashText stamp;
    // The year's two digits are a minimum, so 2026 is written in full. No separator follows the
    // stamp; the caller's text starts right after the seconds.
    stamp.Add("TIME").Dec(t.year, 2).Add("/").Dec(t.month, 2).Add("/").Dec(t.day, 2).Add(" ").Dec(t.hour, 2);
    stamp.Add(":").Dec(t.minute, 2).Add(":").Dec(t.second, 2);
    WriteCrashFile(file, stamp);
  }
  WriteCrashFile(file, text, strlen(text));
  CloseCrashFile(file);
}

void ForEachStackLine(const CrashInfo* info, bool inHandler, void (*line)(const char* text, bool inHandler)) {
  constexpr int kMaxFrames = 50;
  uintptr_t frames[kMaxFrames];
  const int count = CaptureStack(info, frames, kMaxFrames);
  CrashText text;
  for (int i = 0; i < count; ++i) {
    const char* path = "";
    int segment = 0;
    uintptr_t offset = 0;
    std::string found;  // outside a handler the loaded modules are asked afresh
    if (inHandler) {
      // Inside a handler the prepared table is used, which avoids the loader's lock and the heap;
      // found then stays empty and allocates nothing.
      CrashModuleOf(frames[i], &path, &segment, &offset);
    } else {
      ModuleOfAddress(frames[i], &found, &segment, &offset);
      path = found.c_str();
    }
    text.Clear();
    text.Hex(frames[i], 8, true).Add(" ").Add(path).Add(" offset:").Hex(static_cast<uint32_t>(offset)).Add(" \n");
    // The text buffer is reused for the next frame, so the callback must finish with the line
    // before it returns.
    line(text.data(), inHandler);
  }
}

void RefreshCrashModules() {
  ModuleTable* current = g_modules.load();
  // The table not currently published is refilled; on the first call, with none published, that is
  // the first one.
  ModuleTable* next = current == &g_moduleTables[0] ? &g_moduleTables[1] : &g_moduleTables[0];
  next->count = 0;
  next->paths[0] = '\0';
  // Byte 0 holds the empty string that AddPath's fallback refers to, so real paths start at 1.
  next->pathsUsed = 1;
  dl_iterate_phdr(AddModule, next);
  // Published only once it is complete, so a handler that loads the pointer sees the old table or
  // the finished new one.
  g_modules.store(next);
}

bool CrashModuleOf(uintptr_t address, const char** path, int* segment, uintptr_t* offset) {
  const ModuleTable* t = g_modules.load();
  for (int i = 0; t && i < t->count; ++i) {
    const ModuleTable::Segment& s = t->segments[i];
    if (address >= s.start && address - s.start < s.size) {
      // The path points into the static table rather than a copy, so it holds only until that
      // table is refilled by a later refresh.
      if (path) *path = t->paths + s.path;
      if (segment) *segment = s.number;
      if (offset) *offset = address - s.start;
      return true;
    }
  }
  if (path) *path = "";
  if (segment) *segment = 0;
  if (offset) *offset = 0;
  return false;
}

void InstallCrashSignals(CrashHandler handler) {
  g_handler.store(handler);
  // The handler, the table and the stack are all in place before the first sigaction, since a
  // signal may arrive as soon as it is registered.
  RefreshCrashModules();
  // backtrace loads libgcc's unwinder on first use; do it now, not in a crash.
  void* warmup[4];
  backtrace(warmup, 4);
  EnsureAltStack();

  struct sigaction sa {};
  sa.sa_sigaction = SignalHandler;
  // SA_SIGINFO supplies the fault address and registers. SA_ONSTACK moves the handler to the
  // alternate stack, which is needed when the fault is an overflow of the normal one.
  sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&sa.sa_mask);
  for (int sig : kCrashSignals) sigaction(sig, &sa, nullptr);
}

// Must stay out of line: without a CrashInfo, the built-in return address has to be the one into
// the caller. The result is the number of frames stored, at most maximum.
__attribute__((noinline)) int CaptureStack(const CrashInfo* info, uintptr_t* frames, int maximum) {
  if (!frames || maximum <= 0) return 0;
  constexpr int kCapacity = 256;
  void* raw[kCapacity];
  int n = backtrace(raw, kCapacity);

  int count = 0;
  if (!info) {
    // The caller's stack starts at the return address into it; what comes
    // before is this function (and whatever wraps backtrace).
    const auto caller = reinterpret_cast<uintptr_t>(__builtin_return_address(0));
    // If the caller is not found in the trace, only the first entry, this function itself, is
    // dropped.
    int first = 1;
    for (int i = 0; i < n; ++i) {
      if (reinterpret_cast<uintptr_t>(raw[i]) == caller) {
        first = i;
        break;
      }
    }
    for (int i = first; i < n && count < maximum; ++i) frames[count++] = reinterpret_cast<uintptr_t>(raw[i]);
    return count;
  }

  // The unwinder walks through the signal frame: the handler's own frames,
  // then the trampoline, then the faulting frame whose address is the pc.
  int start = -1;
  for (int i = 0; i < n; ++i) {
    if (reinterpret_cast<uintptr_t>(raw[i]) == info->pc) {
      // The pc is stored separately as the first frame, so copying starts behind it and it does
      // not appear twice.
      start = i + 1;
      break;
    }
  }
  // When the trace does not contain the pc, the trampoline marks the end of the handler's frames
  // instead, and what follows it is taken.
  if (start < 0) {
    const uintptr_t trampoline = g_trampoline.load();
    for (int i = 0; trampoline && i < n; ++i) {
      if (reinterpret_cast<uintptr_t>(raw[i]) == trampoline) {
        start = i + 1;
        break;
      }
    }
  }
  // The faulting address comes from the saved registers, so even a failed unwind yields one frame.
  frames[count++] = info->pc;
  if (start < 0) return count;  // nothing of the stack can be trusted
  for (int i = start; i < n && count < maximum; ++i) frames[count++] = reinterpret_cast<uintptr_t>(raw[i]);
  return count;
}

bool ModuleOfAddress(uintptr_t address, std::string* path, int* segment, uintptr_t* offset) {
  ModuleQuery q;
  q.address = address;
  // This walk takes the loader's lock and the result uses std::string, so a signal handler should
  // call CrashModuleOf instead.
  dl_iterate_phdr(FindModule, &q);
  if (!q.found) {
    if (path) path->clear();
    if (segment) *segment = 0;
    if (offset) *offset = 0;
    return false;
  }
  if (q.mainProgram) {
    char buf[PATH_MAX];
    ssize_t len = readlink("/proc/self/exe", buf, sizeof buf - 1);
    // If the link cannot be read the path stays empty, but the segment and offset are still
    // returned with true.
    if (len > 0) q.path.assign(buf, static_cast<size_t>(len));
  }
  if (path) *path = std::move(q.path);
  if (segment) *segment = q.segment;
  if (offset) *offset = q.offset;
  return true;
}

// _exit runs no exit handlers or static destructors and flushes no stdio buffers, so damaged
// program state is not touched again.
void EndProcess(int exitCode) { _exit(exitCode); }

// Translates a signal and its code into the Windows name for the same kind of fault. Signals
// without a counterpart here, SIGABRT among them, give an empty string, as do unlisted SIGFPE
// codes.
const char* FaultName(int signal, int code) {
  switch (signal) {
    case SIGSEGV:
      return "EXCEPTION_ACCESS_VIOLATION";
    case SIGBUS:
      // Only a misaligned access has its own name; other bus errors, such as touching a mapped
      // file beyond its end, count as paging failures.
      return code == BUS_ADRALN ? "EXCEPTION_DATATYPE_MISALIGNMENT" : "EXCEPTION_IN_PAGE_ERROR";
    case SIGILL:
      return code == ILL_PRVOPC || code == ILL_PRVREG ? "EXCEPTION_PRIV_INSTRUCTION"
                                                      : "EXCEPTION_ILLEGAL_INSTRUCTION";
    case SIGFPE:
      switch (code) {
        case FPE_INTDIV: return "EXCEPTION_INT_DIVIDE_BY_ZERO";
        case FPE_INTOVF: return "EXCEPTION_INT_OVERFLOW";
        case FPE_FLTDIV: return "EXCEPTION_FLT_DIVIDE_BY_ZERO";
        case FPE_FLTOVF: return "EXCEPTION_FLT_OVERFLOW";
        case FPE_FLTUND: return "EXCEPTION_FLT_UNDERFLOW";
        case FPE_FLTRES: return "EXCEPTION_FLT_INEXACT_RESULT";
        case FPE_FLTINV: return "EXCEPTION_FLT_INVALID_OPERATION";
        case FPE_FLTSUB: return "EXCEPTION_ARRAY_BOUNDS_EXCEEDED";
        default: return "";
      }
    case SIGTRAP:
      // A trace trap is a single step; other SIGTRAP codes are reported as a breakpoint.
      return code == TRAP_TRACE ? "EXCEPTION_SINGLE_STEP" : "EXCEPTION_BREAKPOINT";
    default:
      return "";
  }
}

}  // namespace plat::sys
