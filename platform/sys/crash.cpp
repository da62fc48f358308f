#include "platform/sys/crash.h"

#include <execinfo.h>
#include <limits.h>
#include <link.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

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
  g_trampoline.store(reinterpret_cast<uintptr_t>(__builtin_return_address(0)));
  const long self = syscall(SYS_gettid);
  long expected = 0;
  if (!g_crashingThread.compare_exchange_strong(expected, self)) {
    if (expected == self) {
      // The handler itself faulted: nothing more can be reported.
      DieWithDefaultAction(sig);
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
    if (minimum > 0 && static_cast<size_t>(minimum) * 4 > size) size = static_cast<size_t>(minimum) * 4;
    long page = sysconf(_SC_PAGESIZE);
    if (page > 0) size = (size + page - 1) / page * page;
    void* mem = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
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
    if (q->address >= start && q->address - start < ph.p_memsz) {
      q->found = true;
      q->segment = loadIndex;
      q->offset = q->address - start;
      const char* name = info->dlpi_name;
      q->mainProgram = !name || !*name;
      if (!q->mainProgram) q->path = name;
      return 1;
    }
  }
  return 0;
}

}  // namespace

void InstallCrashSignals(CrashHandler handler) {
  g_handler.store(handler);
  // backtrace loads libgcc's unwinder on first use; do it now, not in a crash.
  void* warmup[4];
  backtrace(warmup, 4);
  EnsureAltStack();

  struct sigaction sa {};
  sa.sa_sigaction = SignalHandler;
  sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&sa.sa_mask);
  for (int sig : kCrashSignals) sigaction(sig, &sa, nullptr);
}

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
      start = i + 1;
      break;
    }
  }
  if (start < 0) {
    const uintptr_t trampoline = g_trampoline.load();
    for (int i = 0; trampoline && i < n; ++i) {
      if (reinterpret_cast<uintptr_t>(raw[i]) == trampoline) {
        start = i + 1;
        break;
      }
    }
  }
  frames[count++] = info->pc;
  if (start < 0) return count;  // nothing of the stack can be trusted
  for (int i = start; i < n && count < maximum; ++i) frames[count++] = reinterpret_cast<uintptr_t>(raw[i]);
  return count;
}

bool ModuleOfAddress(uintptr_t address, std::string* path, int* segment, uintptr_t* offset) {
  ModuleQuery q;
  q.address = address;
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
    if (len > 0) q.path.assign(buf, static_cast<size_t>(len));
  }
  if (path) *path = std::move(q.path);
  if (segment) *segment = q.segment;
  if (offset) *offset = q.offset;
  return true;
}

void EndProcess(int exitCode) { _exit(exitCode); }

const char* FaultName(int signal, int code) {
  switch (signal) {
    case SIGSEGV:
      return "EXCEPTION_ACCESS_VIOLATION";
    case SIGBUS:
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
      return code == TRAP_TRACE ? "EXCEPTION_SINGLE_STEP" : "EXCEPTION_BREAKPOINT";
    default:
      return "";
  }
}

}  // namespace plat::sys
