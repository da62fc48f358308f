// Skin bitmaps: BMP files from the launcher's folder, and the shape and mask
// made from them.
// fuzz-links: platform_skin
#include <cstddef>
#include <cstdint>

#include "platform/skin/canvas.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plat::Canvas image;
  if (plat::DecodeBmp(data, size, &image) && image.width() <= 512 && image.height() <= 512) {
    plat::RegionFromMask(image, image.Pixel(0, 0));
    image.MakeMask(plat::kWhite);
  }
  return 0;
}
