/*
 * Takes download URLs apart and turns a server's host into a list of addresses. ParseDownloadUrl
 * lower-cases the host, while a CDownloadServer keeps it as written. The address list stays empty
 * until Resolve has succeeded. ParseDownloadUrl and SplitAddressText share PortNumber, so both
 * read ports alike.
 */
#include "launcher/download/DownloadServer.h"

#include <cstdlib>

#include "launcher/download/DownloadLog.h"
#include "launcher/download/DownloadTimings.h"
#include "platform/sock/socket.h"

namespace {

uint16_t PortNumber(std::string_view digits) {
  unsigned long value = 0;
  for (char c : digits) {
    // Reading stops at the first character that is no digit: "8080x" gives 8080, and empty text
    // gives 0.
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
    if (value > 0xFFFFFFFFul) break;
  }
  return static_cast<uint16_t>(value);
}

}  // namespace

bool ParseDownloadUrl(std::string_view url, std::string* host, std::string* path, uint16_t* port, std::string* scheme) {
  if (url.empty()) return false;
  host->clear();
  path->clear();
  *port = 0;
  std::string text(Trim(url, " \t\r\n"));
  for (char& c : text) {
    if (c == '\\') c = '/';
  }
  // Positions found in lower are used to cut both strings, so the two must stay equally long; text
  // keeps the case of the path. "Host:2121/Dir/F.zip" becomes http, "host", 2121 and "/Dir/F.zip".
  std::string lower = AsciiLower(text);
  size_t sep = lower.find("://");
  if (sep == std::string::npos) {
    text = "http://" + text;
    lower = "http://" + lower;
    sep = 4;
  }
  *scheme = lower.substr(0, sep);
  text.erase(0, sep + 3);
  lower.erase(0, sep + 3);
  size_t slash = lower.find('/');
  if (slash == std::string::npos) return false;
  *path = text.substr(slash);
  std::string hostPart = lower.substr(0, slash);
  size_t colon = hostPart.find(':');
  if (colon == std::string::npos) {
    *host = hostPart;
    *port = *scheme == "ftp" ? 21 : 80;
  } else {
    *host = hostPart.substr(0, colon);
    *port = PortNumber(std::string_view(hostPart).substr(colon + 1));
  }
  return true;
}

void SplitAddressText(std::string_view text, std::string* host, uint16_t* port) {
  size_t colon = text.find(':');
  if (colon == std::string_view::npos) {
    *host = std::string(text);
    *port = 80;
  } else {
    *host = std::string(text.substr(0, colon));
    *port = PortNumber(text.substr(colon + 1));
  }
}

CDownloadServer::CDownloadServer(std::string_view url) {
  size_t sep = url.find("://");
  std::string_view rest = sep == std::string_view::npos ? url : url.substr(sep + 3);
  size_t slash = rest.find('/');
  if (slash == std::string_view::npos) {
    m_host = std::string(rest);
    return;
  }
  m_host = std::string(rest.substr(0, slash));
  m_path = std::string(rest.substr(slash + 1));
  // A base of "host/a/b/" leaves "a/b"; one closing slash is taken off.
  if (!m_path.empty() && m_path.back() == '/') m_path.pop_back();
}

bool CDownloadServer::Resolve() {
  m_addresses.clear();
  if (m_host.empty()) return false;
  const char first = m_host[0];
  if (!((first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z'))) {
    m_addresses.push_back(m_host);
    return true;
  }
  std::vector<uint32_t> found;
  for (int attempt = 0; attempt < Timings().resolveAttempts; ++attempt) {
    plat::sock::ResolveResult r = plat::sock::Resolve(m_host, &found);
    if (r == plat::sock::kResolved) {
      m_addresses.push_back(m_host);
      for (uint32_t a : found) m_addresses.push_back(plat::sock::DottedText(a));
      return true;
    }
    // Only a temporary failure is worth another lookup; other results end the loop with the
    // address list empty.
    if (r != plat::sock::kTryAgain) break;
  }
  return false;
}
