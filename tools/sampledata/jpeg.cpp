// JPEG pictures of the sample (the wallpapers, the intro's frames).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "tools/sampledata/sampledata.h"

#include <jpeglib.h>

namespace sampledata {

// Compresses a picture to JPEG in memory with libjpeg, asking pixel for the three bytes of each
// point, row by row from the top. Only one row is held unpacked at a time.
std::vector<uint8_t> EncodeJpeg(int w, int h, int quality,
                                const std::function<void(int x, int y, unsigned char* rgb)>& pixel) {
  jpeg_compress_struct info{};
  jpeg_error_mgr err{};
  info.err = jpeg_std_error(&err);
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &out, &size);
  info.image_width = static_cast<JDIMENSION>(w);
  info.image_height = static_cast<JDIMENSION>(h);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // Reads in_color_space, so that has to be set before, and the quality after, or it would be
  // reset.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<unsigned char> row(static_cast<size_t>(w) * 3);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) pixel(x, y, &row[static_cast<size_t>(x) * 3]);
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  // The buffer and its size are final only after jpeg_finish_compress. libjpeg allocated it and
  // leaves it to the caller, hence the copy and the free below.
  std::vector<uint8_t> bytes(out, out + size);
  jpeg_destroy_compress(&info);
  std::free(out);
  return bytes;
}

}  // namespace sampledata
