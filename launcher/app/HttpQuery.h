// The launcher's short questions over HTTP: one GET returning the reply
// text, and the same question put to several servers at once, the first
// server to finish deciding the answer. Every wait has a time limit.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The most read from a reply that states no length.
inline constexpr size_t kHttpReplyCap = 30720;

// Time limits of every request (connection, whole request); the defaults
// are 10 and 30 seconds.
void SetHttpTimeouts(uint32_t connectMs, uint32_t totalMs);

// The reply text of a GET with a status of 200..299, or nothing (failure,
// other status, empty or truncated reply).
std::optional<std::string> HttpGetText(const std::string& url);

// Asks "<url>?<query>" of every URL at once (each worker tries twice).
// The first worker to finish decides: its reply, or nothing when it had none.
std::optional<std::string> HttpQueryServers(const std::vector<std::string>& urls, const std::string& query);
