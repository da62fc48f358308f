// An HTTP reply header as a download server sends it: status line, header
// values, dates.
// fuzz-links: launcher_download
#include <cstddef>
#include <cstdint>
#include <string>

#include "launcher/download/HttpDownloadObject.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string reply(reinterpret_cast<const char*>(data), size);
  CHttpDownloadObject info;  // id -1: reads the size too
  info.ParseReply(reply);
  ParseHttpStatus(reply.substr(0, reply.find("\r\n")));
  GetHeaderValue(reply, "content-range:");
  ParseHttpDate(reply);
  return 0;
}
