// JPEG pictures from outside bytes: a damaged picture gives null, never ends
// the program (libjpeg's error exit returns to the decoder).
// fuzz-links: client_render
#include <cstddef>
#include <cstdint>

#include "client/src/render/Bitmap16.h"
#include "client/src/render/JpegPicture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (Bitmap16* picture = DecodeJpegPicture(data, static_cast<unsigned long>(size))) FreeBitmap16(picture);
  return 0;
}
