// FTP replies and listing lines as a download server sends them: passive
// mode addresses and Unix long listings.
// fuzz-links: launcher_download
#include <cstddef>
#include <cstdint>
#include <string>

#include "launcher/download/FtpDownloadObject.h"
#include "launcher/download/LogSocket.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string host;
  uint16_t port = 0;
  CLogSocket::ParsePasvReply(text, &host, &port);
  CFtpDownloadObject info;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find("\r\n", pos);
    if (end == std::string::npos) end = text.size();
    info.ParseListLine(text.substr(pos, end - pos));
    pos = end + 2;
  }
  return 0;
}
