#include "client/src/core/ServiceCalls.h"

#include <cstdarg>
#include <cstdio>
#include <deque>

namespace {
// The last kKeep lines; a flood of calls drops the oldest at the front
// without moving the others. The vector the readers see is made from them
// only when asked for after a change.
std::deque<std::string> g_calls;
std::vector<std::string> g_view;
bool g_viewStale = false;
constexpr size_t kKeep = 1000;
}  // namespace

void RecordServiceCall(const char* format, ...) {
  char line[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  if (g_calls.size() >= kKeep) g_calls.pop_front();
  g_calls.emplace_back(line);
  g_viewStale = true;
}

const std::vector<std::string>& ServiceCalls() {
  if (g_viewStale) {
    g_view.assign(g_calls.begin(), g_calls.end());
    g_viewStale = false;
  }
  return g_view;
}

void ClearServiceCalls() {
  g_calls.clear();
  g_view.clear();
  g_viewStale = false;
}

int CountServiceCalls(const char* line) {
  int n = 0;
  for (const std::string& call : g_calls) n += call == line;
  return n;
}
