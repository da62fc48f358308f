// Switching the computer off at the end of an unattended session: a fixed
// command line run directly (never through a shell), waited for a bounded time.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace plat::sys {

// The command, program first; a program without a '/' is looked up on PATH.
// Default: "systemctl poweroff". An empty list restores the default.
void SetPowerOffCommand(const std::vector<std::string>& argv);
std::vector<std::string> PowerOffCommand();
// Splits a setting's text at spaces into the command (no quoting, no shell).
std::vector<std::string> SplitCommandLine(const std::string& text);

// Runs the command and waits at most 10 s for it. True when it was started.
bool PowerOff();

// Replaces what PowerOff runs (tests record the command); empty restores it.
void SetPowerOffRunner(std::function<bool(const std::vector<std::string>&)> runner);

}  // namespace plat::sys
