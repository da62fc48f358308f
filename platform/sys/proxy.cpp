#include "platform/sys/proxy.h"

#include <cstdlib>
#include <string_view>

namespace plat::sys {
namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

const char* ProxyEnvironment() {
  for (const char* name : {"all_proxy", "ALL_PROXY"}) {
    const char* value = std::getenv(name);
    // An empty all_proxy does not hide ALL_PROXY; the search goes on.
    if (value && *value) return value;
  }
  return nullptr;
}

bool IsSocksScheme(const std::string& scheme) {
  return scheme == "socks" || scheme == "socks4" || scheme == "socks4a" || scheme == "socks5" ||
         scheme == "socks5h";
}

}  // namespace

bool ReadProxySetting(std::string* server, uint32_t* enable) {
  const char* value = ProxyEnvironment();
  if (!value) return false;

  std::string_view text(value);
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);

  std::string scheme;
  if (size_t sep = text.find("://"); sep != std::string_view::npos) {
    for (char c : text.substr(0, sep)) scheme += Lower(c);
    text.remove_prefix(sep + 3);
  }
  // host:port only: no path (nor the trailing "/"), no "user:pass@".
  if (size_t slash = text.find('/'); slash != std::string_view::npos) text = text.substr(0, slash);
  // Searching from the right keeps a password containing '@' from leaking into the host.
  if (size_t at = text.rfind('@'); at != std::string_view::npos) text.remove_prefix(at + 1);
  if (text.empty()) return false;

  std::string result;
  // Without a scheme the host stands alone, with no "=" before it.
  if (scheme.empty()) {
    result.assign(text);
  } else {
    result = IsSocksScheme(scheme) ? "socks" : scheme;
    result += '=';
    result.append(text);
  }
  if (server) *server = std::move(result);
  if (enable) *enable = 1;
  return true;
}

}  // namespace plat::sys
