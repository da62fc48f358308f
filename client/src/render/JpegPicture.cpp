/*
 * Converts JPEG streams to 16-bit pictures and back with libjpeg, one RGB scanline at a time
 * through a malloc'd row buffer. Loading reads the whole file into memory for the decoder; saving
 * writes straight to a stdio stream. Pixels pass through g_pixelOps, so the display format has to
 * be chosen first. A libjpeg error does not exit the process: it jumps back into the function that
 * was coding, which frees what it holds and reports failure.
 */
#include "client/src/render/JpegPicture.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

#include "client/src/core/FileSystem.h"
#include "client/src/render/Bitmap16.h"
#include "platform/fs/path.h"

namespace {

// The standard error manager, its exit jumping back to the caller.
struct ErrorManager {
  // Has to stay the first member: OnError gets a pointer to it and casts that to the whole
  // ErrorManager.
  jpeg_error_mgr base;
  std::jmp_buf jump;
};

[[noreturn]] void OnError(j_common_ptr info) { std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1); }
void OnMessage(j_common_ptr) {}

}  // namespace

Bitmap16* DecodeJpegPicture(const unsigned char* data, unsigned long size) {
  if (!data || size == 0) return nullptr;
  jpeg_decompress_struct info{};
  ErrorManager err{};
  info.err = jpeg_std_error(&err.base);
  err.base.error_exit = OnError;
  err.base.output_message = OnMessage;
  // Volatile because both change after setjmp; an ordinary local could be stale after the jump,
  // and the cleanup would free the wrong pointer.
  Bitmap16* volatile picture = nullptr;
  unsigned char* volatile row = nullptr;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&info);
    FreeBitmap16(picture);
    std::free(row);
    return nullptr;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data, size);
  jpeg_read_header(&info, TRUE);
  info.out_color_space = JCS_RGB;  // grey pictures come out as grey RGB
  jpeg_start_decompress(&info);
  if (info.output_components != 3 || info.output_width > 32768 || info.output_height > 32768) {
    jpeg_destroy_decompress(&info);
    return nullptr;
  }
  picture = CreateBitmap16(static_cast<int>(info.output_width), static_cast<int>(info.output_height), 0);
  row = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(info.output_width) * 3));
  if (!picture || !row) {
    jpeg_destroy_decompress(&info);
    FreeBitmap16(picture);
    std::free(row);
    return nullptr;
  }
  uint16_t (*make)(int, int, int) = g_pixelOps->MakeColor;
  while (info.output_scanline < info.output_height) {
    // Read before the call below, which advances output_scanline.
    int y = static_cast<int>(info.output_scanline);
    JSAMPROW rows[1] = {row};
    if (jpeg_read_scanlines(&info, rows, 1) != 1) break;
    uint16_t* dst = picture->rows[y];
    const unsigned char* p = row;
    for (int x = 0; x < picture->width; ++x, p += 3) dst[x] = make(p[0], p[1], p[2]);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  std::free(row);
  return picture;
}

Bitmap16* LoadJpegPicture(const char* path) {
  size_t length = 0;
  uint8_t* data = ReadWholeFile(path, &length, false);
  if (!data) return nullptr;
  Bitmap16* picture = DecodeJpegPicture(data, static_cast<unsigned long>(length));
  FreeFileData(data);
  return picture;
}

bool SaveJpegPicture(const Bitmap16* bitmap, const char* path, int quality) {
  if (!bitmap || !path) return false;
  FILE* volatile out = plat::fs::OpenFile(path, "wb");
  if (!out) return false;
  unsigned char* volatile row = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(bitmap->width) * 3));
  jpeg_compress_struct info{};
  ErrorManager err{};
  info.err = jpeg_std_error(&err.base);
  err.base.error_exit = OnError;
  err.base.output_message = OnMessage;
  // A null row takes the same exit before the compressor is created; info is zeroed, so destroying
  // it then does nothing.
  if (!row || setjmp(err.jump)) {
    jpeg_destroy_compress(&info);
    std::fclose(out);
    std::free(row);
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, out);
  info.image_width = static_cast<JDIMENSION>(bitmap->width);
  info.image_height = static_cast<JDIMENSION>(bitmap->height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // Needs in_color_space set and fills in default quality tables, so it sits between the two.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  void (*split)(uint16_t, int*, int*, int*) = g_pixelOps->SplitColor;
  for (int y = 0; y < bitmap->height; ++y) {
    const uint16_t* src = bitmap->rows[y];
    unsigned char* p = row;
    for (int x = 0; x < bitmap->width; ++x, p += 3) {
      int r, g, b;
      // The low bits come back as zero: 0xFFFF in 565 gives 248, 252, 248.
      split(src[x], &r, &g, &b);
      p[0] = static_cast<unsigned char>(r);
      p[1] = static_cast<unsigned char>(g);
      p[2] = static_cast<unsigned char>(b);
    }
    JSAMPROW rows[1] = {row};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  // Closing can still fail while buffered bytes are written out, so its result decides success.
  bool ok = std::fclose(out) == 0;
  std::free(row);
  return ok;
}
