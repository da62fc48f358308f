// The payment site of the top-up window: order queries in, "ok," and a
// Base64 payment code picture out.
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

#include "tools/localservers/LocalServers.h"

namespace localservers {

// Packs three bytes into 24 bits and cuts them into four 6-bit digits: "ok," is 0x6F6B2C, digits
// 27, 54, 44, 44, so "b2ss".
std::string Base64Encode(const std::string& bytes) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  size_t i = 0;
  // Written as i + 2 < size because size() - 2 would wrap for strings shorter than two bytes.
  for (; i + 2 < bytes.size(); i += 3) {
    // The casts stop bytes above 127 from being sign-extended into the other positions.
    uint32_t v = static_cast<uint8_t>(bytes[i]) << 16 | static_cast<uint8_t>(bytes[i + 1]) << 8 |
                 static_cast<uint8_t>(bytes[i + 2]);
    for (int k = 3; k >= 0; --k) out += kDigits[(v >> (6 * k)) & 63];
  }
  // One byte left gives two digits and "==" ("o" becomes "bw=="); two give three digits and "="
  // ("ok" becomes "b2s=").
  if (i < bytes.size()) {
    uint32_t v = static_cast<uint8_t>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) v |= static_cast<uint8_t>(bytes[i + 1]) << 8;
    out += kDigits[v >> 18 & 63];
    out += kDigits[v >> 12 & 63];
    out += i + 1 < bytes.size() ? kDigits[v >> 6 & 63] : '=';
    out += '=';
  }
  return out;
}

std::string SamplePayJpeg() {
  // A 37 x 37 grid of 4-pixel modules: three finder squares and a fixed
  // scatter, dark on white.
  constexpr int kModules = 37, kScale = 4, kSize = kModules * kScale;
  // Finder squares start at modules (0,0), (30,0) and (0,30): a dark ring, a light ring and a dark
  // 3 x 3 core.
  auto dark = [](int mx, int my) {
    for (int f = 0; f < 3; ++f) {
      int fx = f == 1 ? kModules - 7 : 0, fy = f == 2 ? kModules - 7 : 0;
      int x = mx - fx, y = my - fy;
      if (x >= 0 && x < 7 && y >= 0 && y < 7)
        return x == 0 || y == 0 || x == 6 || y == 6 || (x >= 2 && x <= 4 && y >= 2 && y <= 4);
      // Keeps a light margin one module wide round each finder, so the scatter never touches it.
      if (x >= -1 && x <= 7 && y >= -1 && y <= 7) return false;
    }
    // Module (10,9) gives 187 ^ 90 = 225, and 225 % 5 = 0, so it is dark.
    return ((mx * 7 + my * 13) ^ (mx * my)) % 5 < 2;
  };
  std::vector<uint8_t> rows(static_cast<size_t>(kSize * kSize * 3));
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      uint8_t v = dark(x / kScale, y / kScale) ? 16 : 240;
      uint8_t* p = &rows[static_cast<size_t>((y * kSize + x) * 3)];
      p[0] = p[1] = p[2] = v;
    }
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  // The error manager must be set before jpeg_create_compress, which may already report through
  // it.
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  // Starting from null and 0 makes jpeg_mem_dest allocate the buffer itself; the caller frees it.
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = kSize;
  c.image_height = kSize;
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 60, TRUE);
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    JSAMPROW row = &rows[static_cast<size_t>(c.next_scanline) * kSize * 3];
    jpeg_write_scanlines(&c, &row, 1);
  }
  // Flushes the last data and sets out and size, so both are read only after this call.
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::string bytes(reinterpret_cast<char*>(out), size);
  std::free(out);
  return bytes;
}

// server_ is declared last, so it starts once the mutex, list and reply exist, and is destroyed
// first, joining its threads while those are still alive.
PayServer::PayServer(uint16_t port)
    : reply_("ok," + Base64Encode(SamplePayJpeg())),
      server_(
          [this](int fd) {
            std::string request = ReadHttpRequest(fd);
            if (request.empty()) return;
            // "GET /pay?<query> HTTP/1.1"
            size_t start = request.find('?'), end = request.find(' ', request.find(' ') + 1);
            // For "GET /pay?a=1 HTTP/1.1" start is 8 and end is 12, giving "a=1". A '?' found only
            // past the target, in a header, counts as no query; the request is still recorded, as
            // "".
            std::string query =
                start != std::string::npos && start < end ? request.substr(start + 1, end - start - 1) : "";
            std::string body;
            {
              // The reply is copied under the lock and sent after it, so a slow client does not
              // hold up other requests.
              std::lock_guard<std::mutex> lock(mutex_);
              queries_.push_back(query);
              body = reply_;
            }
            arrived_.notify_all();
            SendAll(fd, "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) +
                            "\r\nConnection: close\r\n\r\n" + body);
          },
          port) {}

std::string PayServer::Url() const { return "http://127.0.0.1:" + std::to_string(port()) + "/pay"; }

std::vector<std::string> PayServer::Queries() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return queries_;
}

// The predicate is tested before waiting, so queries that came earlier return at once. The result
// is the whole list, not just the new part; the caller skips the first `known`.
std::vector<std::string> PayServer::WaitForQueries(size_t known, int ms) const {
  std::unique_lock<std::mutex> lock(mutex_);
  arrived_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return queries_.size() > known; });
  return queries_;
}

void PayServer::SetReply(std::string body) {
  std::lock_guard<std::mutex> lock(mutex_);
  reply_ = std::move(body);
}

}  // namespace localservers
