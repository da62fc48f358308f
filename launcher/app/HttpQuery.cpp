#include "launcher/app/HttpQuery.h"

std::optional<std::string> HttpGetText(const std::string&) { return std::nullopt; }
std::optional<std::string> HttpQueryServers(const std::vector<std::string>&, const std::string&) { return std::nullopt; }
void SetHttpTimeouts(uint32_t, uint32_t) {}
