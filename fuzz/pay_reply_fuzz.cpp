// The payment site's reply to the top-up order query from outside bytes:
// the text joined and cut at its first comma, the Base64 picture decoded
// into its 10240-byte buffer.
// fuzz-links: client_app
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "client/src/windows/npc/TopUpMenu.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string reply(reinterpret_cast<const char*>(data), size);
  std::string text;
  std::vector<uint8_t> picture;
  if (TopUpMenu::PictureText(reply.c_str(), &text)) TopUpMenu::DecodePicture(text, &picture);
  return 0;
}
