// Starting other programs: a program path and a fixed list of arguments,
// never through a shell, with this process's environment and current folder.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace plat::sys {

// Starts the program (a host path) with argv[0] = the path and then args.
// Returns the process id, or -1 when the program could not be started
// (missing, not a runnable file, no run permission).
int StartProgram(const std::string& program, const std::vector<std::string>& args);

// Waits at most timeoutMs for a started process to end and collects it.
// True when it ended within the time; otherwise it keeps running and is
// collected later in the background.
bool WaitProgram(int pid, uint32_t timeoutMs);

}  // namespace plat::sys
