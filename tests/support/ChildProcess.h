// A program run by a test: started in a folder with extra environment, its
// standard error kept in a file, ended by signal or waited for.
#pragma once
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace testsupport {

class ChildProcess {
 public:
  // env: "NAME=value" entries added to the test's own environment.
  ChildProcess(const std::string& program, const std::string& folder, const std::vector<std::string>& env);
  ~ChildProcess();  // kills a child still running
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }
  void Signal(int signal);
  // Exit code, or 128 + signal for a child ended by a signal; -1 on time-out.
  int Wait(int timeoutMs);
  std::string Stderr() const;
  // Waits until the file (relative to the folder) holds the text.
  bool WaitForText(const std::string& file, const std::string& text, int timeoutMs) const;
  // Waits until ok holds for the standard error written so far; it is read
  // again each time something in the folder is written.
  bool WaitForStderr(const std::function<bool(const std::string&)>& ok, int timeoutMs) const;

 private:
  pid_t pid_ = -1;
  std::string folder_;
  std::string stderrPath_;
  int status_ = -1;
};

// Waits until the process has ended, whether it is a child of the test or
// not (woken by its end, not by polling); true once it has ended or when
// there is no such process.
bool WaitForExit(pid_t pid, int timeoutMs);
// Ends a process the test found (not its child) and waits until it is gone.
void KillAndWait(pid_t pid, int timeoutMs = 5000);

// What a shell command writes to its standard output.
std::string CommandOutput(const std::string& command);

// How long a test waits at most for a game client's reveal to end: it takes
// a second's worth of the configured frame rate in steps (up to a thousand),
// which a loaded machine running the sanitizer build makes far slower.
constexpr int kRevealWaitMs = 90000;

// Waits while a game client holds its input (a splash or a reveal on show:
// "input held" on its standard error without a later "input open"); false
// when it still holds it after ms.
bool WaitForClientInput(const ChildProcess& client, int ms = kRevealWaitMs);
// How often the child has written the text to its standard error, and a wait
// until it has written it n times.
int StderrCount(const ChildProcess& child, const std::string& text);
bool WaitForStderrCount(const ChildProcess& child, const std::string& text, int n, int ms = 20000);

}  // namespace testsupport
