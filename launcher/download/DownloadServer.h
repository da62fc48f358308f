// Download URLs and the download servers every HTTP request is raced
// across.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Splits a URL into host (lower case), path (from its first "/", case kept),
// port (80, or 21 for ftp, when none is given) and scheme (lower case). A URL
// without a scheme is http; one without a path is refused.
bool ParseDownloadUrl(std::string_view url, std::string* host, std::string* path, uint16_t* port, std::string* scheme);

class CDownloadServer {
 public:
  explicit CDownloadServer(std::string_view url);

  // Fills the addresses: a host that does not start with a letter is its
  // only address; a name is followed by each IPv4 address it resolves to.
  bool Resolve();
  void Destroy() { m_addresses.clear(); }

  const std::string& host() const { return m_host; }
  const std::string& path() const { return m_path; }
  const std::vector<std::string>& addresses() const { return m_addresses; }

 private:
  std::string m_host;  // as written, possibly with ":port"
  std::string m_path;  // without leading and trailing "/"
  std::vector<std::string> m_addresses;
};

// The servers that resolved and the path of the file being fetched, handed
// to every CDownloadModule of a download manager.
struct DownloadServerSet {
  std::vector<std::unique_ptr<CDownloadServer>> servers;
  std::string currentFile;

  void SetCurrentFile(std::string_view path) { currentFile = std::string(path.substr(0, 259)); }
  void AddServer(std::unique_ptr<CDownloadServer> server) { servers.push_back(std::move(server)); }
};

// Splits an address text at its first ":" into host and port (80 without).
void SplitAddressText(std::string_view text, std::string* host, uint16_t* port);
