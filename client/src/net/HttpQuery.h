// Short HTTP GET queries whose replies are text (line loads, top-up
// orders). They block the calling thread: callers run them on workers.
#pragma once
#include <vector>

// The text of the reply to "address?query" ("address" when query is null),
// a malloc block the caller frees; null for a failure, a status outside
// 200-299 or an empty body. Waits at most the query time limit.
char* WebGetAsync(const char* address, const char* query);

class HttpQuery {
 public:
  static HttpQuery& Instance();
  char* Get(const char* address, const char* query) { return WebGetAsync(address, query); }
  void Free(char* text);
  // Asks every address at once; the first query to finish decides (its
  // text, or null when both its attempts failed).
  char* GetFirstOf(const std::vector<const char*>& addresses, const char* query);

  // The time limit of one query (milliseconds).
  static void SetTimeoutMs(int ms);
  static int TimeoutMs();
};
