/*
 * Makes a forked child crash for real after installing a handler, so that the test program itself
 * survives, and checks the text of a report piece by piece.
 */
#include "tests/support/Crash.h"

#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {
namespace {

// The pointer itself is volatile, so it is loaded from memory at each use and not folded to a
// known null.
int* volatile g_null = nullptr;

}  // namespace

// The compiler cannot see that the pointer is null, so the load really happens.
__attribute__((noinline, no_sanitize("undefined"))) int ReadThroughNull() { return *g_null; }

int CrashChild(void (*install)()) {
  pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    install();
    int value = ReadThroughNull();
    _exit(value == 0 ? 100 : 101);  // not reached
  }
  int status = 0;
  return waitpid(child, &status, 0) == child ? status : -1;
}

::testing::AssertionResult PartsInOrder(const std::string& text, const std::vector<std::string>& parts) {
  // Text between the parts is allowed, but not after the last: "abc" passes with "a", "c" and
  // fails with "a", "b".
  size_t at = 0;
  for (const std::string& part : parts) {
    size_t found = text.find(part, at);
    if (found == std::string::npos)
      return ::testing::AssertionFailure() << "missing after " << at << ": " << part << "\n" << text;
    at = found + part.size();
  }
  if (at != text.size()) return ::testing::AssertionFailure() << "more after the last part:\n" << text.substr(at);
  return ::testing::AssertionSuccess();
}

}  // namespace testsupport
