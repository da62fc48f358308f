#include "client/src/render/JpegPicture.h"

#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

#include "client/src/core/FileSystem.h"
#include "client/src/render/Bitmap16.h"

namespace {

struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
};

void OnError(j_common_ptr info) { std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1); }
void OnMessage(j_common_ptr) {}

}  // namespace

Bitmap16* LoadJpegPicture(const char* name) {
  size_t length = 0;
  uint8_t* data = ReadWholeFile(name, &length, false);
  if (!data) return nullptr;
  jpeg_decompress_struct info{};
  ErrorManager err{};
  info.err = jpeg_std_error(&err.base);
  err.base.error_exit = OnError;
  err.base.output_message = OnMessage;
  Bitmap16* volatile picture = nullptr;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&info);
    FreeBitmap16(picture);
    FreeFileData(data);
    return nullptr;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data, static_cast<unsigned long>(length));
  jpeg_read_header(&info, TRUE);
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  picture = Bitmap16::Create(static_cast<int>(info.output_width), static_cast<int>(info.output_height));
  if (picture) {
    std::vector<uint8_t> row(static_cast<size_t>(info.output_width) * 3);
    while (info.output_scanline < info.output_height) {
      JSAMPROW rows[1] = {row.data()};
      int y = static_cast<int>(info.output_scanline);
      jpeg_read_scanlines(&info, rows, 1);
      uint16_t* dst = picture->pixels + static_cast<size_t>(y) * picture->pitch;
      for (int x = 0; x < picture->width; ++x) dst[x] = MakeColor(row[x * 3], row[x * 3 + 1], row[x * 3 + 2]);
    }
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  FreeFileData(data);
  return picture;
}
