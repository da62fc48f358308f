// Download URLs and server addresses from the update server's reply.
// fuzz-links: launcher_download
#include <cstddef>
#include <cstdint>
#include <string>

#include "launcher/download/DownloadServer.h"
#include "launcher/download/PathUtil.h"

// Parses the input as a download URL and, if that succeeds, splits its path and checks the
// sanitized file name. Either way the whole text also goes through CDownloadServer, whose host is
// split as an address, and through SanitizePath.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string url(reinterpret_cast<const char*>(data), size);
  std::string host, path, scheme;
  uint16_t port = 0;
  if (ParseDownloadUrl(url, &host, &path, &port, &scheme)) {
    std::string folder, name, extension;
    SplitPathParts(path, &folder, &name, &extension);
    IsAcceptableFileName(SanitizePath(name, true));
  }
  CDownloadServer server(url);
  std::string addressHost;
  SplitAddressText(server.host(), &addressHost, &port);
  SanitizePath(url, false);
  return 0;
}
