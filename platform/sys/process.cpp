/*
 * Lists processes by walking the numeric folders of /proc, and answers questions about this
 * process from the same place. ListProcesses prefers an installed source and otherwise scans
 * /proc, keeping a process only if its executable link can be read and, when a scope is set, its
 * environment carries the same entry.
 */
#include "platform/sys/process.h"

#include <dirent.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace plat::sys {
namespace {

std::mutex g_sourceMutex;
std::function<std::vector<ProcessInfo>()> g_source;

bool IsPidName(const char* name) {
  if (!*name) return false;
  for (const char* p = name; *p; ++p) {
    if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
  }
  return true;
}

constexpr char kScopeName[] = "PLAT_PROCESS_SCOPE";

// True when the process's environment holds the entry exactly.
bool EnvironHolds(long pid, const std::string& entry) {
  std::string path = "/proc/" + std::to_string(pid) + "/environ";
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::string current;
  bool found = false;
  int c;
  while (!found && (c = std::fgetc(f)) != EOF) {
    // Entries end in a zero byte, and only a completed entry is compared.
    if (c == '\0') {
      found = current == entry;
      current.clear();
    } else if (current.size() <= entry.size()) {
      // Storing stops one character past the wanted length, enough to make a longer entry unequal
      // without keeping it all.
      current.push_back(static_cast<char>(c));
    }
  }
  std::fclose(f);
  return found;
}

std::vector<ProcessInfo> ListFromProc() {
  std::vector<ProcessInfo> list;
  const char* scope = std::getenv(kScopeName);
  // An unset or empty scope leaves this empty, which turns the filter off.
  const std::string scopeEntry = scope && *scope ? std::string(kScopeName) + "=" + scope : std::string();
  DIR* dir = opendir("/proc");
  if (!dir) return list;
  while (dirent* entry = readdir(dir)) {
    if (!IsPidName(entry->d_name)) continue;
    long pid = std::strtol(entry->d_name, nullptr, 10);
    if (pid <= 0 || pid > INT_MAX) continue;
    std::string exe = std::string("/proc/") + entry->d_name + "/exe";
    // Kernel threads and other users' processes have no readable link.
    char target[PATH_MAX];
    // Only success matters here: the target is neither zero-terminated nor used. The /proc link
    // itself is returned, since it opens the executable even after its file was renamed or
    // deleted.
    if (readlink(exe.c_str(), target, sizeof target) < 0) continue;
    if (!scopeEntry.empty() && !EnvironHolds(pid, scopeEntry)) continue;
    ProcessInfo info;
    info.pid = static_cast<int>(pid);
    info.exePath = std::move(exe);
    list.push_back(std::move(info));
  }
  closedir(dir);
  return list;
}

}  // namespace

std::vector<ProcessInfo> ListProcesses() {
  std::function<std::vector<ProcessInfo>()> source;
  {
    std::lock_guard<std::mutex> lock(g_sourceMutex);
    source = g_source;
  }
  // Called on a copy, outside the lock, so a source may itself call SetProcessListSource.
  return source ? source() : ListFromProc();
}

void SetProcessListSource(std::function<std::vector<ProcessInfo>()> source) {
  std::lock_guard<std::mutex> lock(g_sourceMutex);
  g_source = std::move(source);
}

std::string SelfExePath() { return "/proc/self/exe"; }

bool DebuggerAttached() {
  FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return false;
  char line[256];
  bool attached = false;
  while (std::fgets(line, sizeof line, f)) {
    if (std::strncmp(line, "TracerPid:", 10) == 0) {
      // The number is the tracer's process id, 0 when there is none; strtol skips the tab before
      // it.
      attached = std::strtol(line + 10, nullptr, 10) != 0;
      break;
    }
  }
  std::fclose(f);
  return attached;
}

int CurrentProcessId() { return static_cast<int>(getpid()); }
int CurrentThreadId() { return static_cast<int>(syscall(SYS_gettid)); }

}  // namespace plat::sys
