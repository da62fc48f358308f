#include "client/src/core/ServiceCalls.h"

#include <cstdarg>
#include <cstdio>

namespace {
std::vector<std::string> g_calls;
constexpr size_t kKeep = 1000;
}  // namespace

void RecordServiceCall(const char* format, ...) {
  char line[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  if (g_calls.size() >= kKeep) g_calls.erase(g_calls.begin());
  g_calls.emplace_back(line);
}

const std::vector<std::string>& ServiceCalls() { return g_calls; }
void ClearServiceCalls() { g_calls.clear(); }

int CountServiceCalls(const char* line) {
  int n = 0;
  for (const std::string& call : g_calls) n += call == line;
  return n;
}
