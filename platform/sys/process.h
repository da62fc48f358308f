// Running processes, seen through /proc.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace plat::sys {

struct ProcessInfo {
  int pid = 0;
  std::string exePath;  // a path that opens the process's main executable ("/proc/PID/exe")
};

// Every process whose executable can be reached, this process included.
// When this process's environment sets PLAT_PROCESS_SCOPE (tests that run
// several programs side by side), only the processes whose environment holds
// the same setting are listed.
std::vector<ProcessInfo> ListProcesses();

// Replaces the process source (tests); an empty function restores /proc.
void SetProcessListSource(std::function<std::vector<ProcessInfo>()> source);

// A path that opens this process's own executable.
std::string SelfExePath();

// This process's id and the calling thread's id as the system numbers them.
int CurrentProcessId();
int CurrentThreadId();

// True when a tracer (a debugger) is attached to this process.
bool DebuggerAttached();

}  // namespace plat::sys
