// Sprites drawn by a pixel function, for the sample data's writers.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tools/formats/sprite/SpriteWriter.h"

namespace sampledata::pictures {

constexpr uint16_t kClear = 0xF81F;

inline uint16_t Rgb(int r, int g, int b) { return spritewriter::Rgb565(r, g, b); }

// A w x h frame whose pixels pixel(x, y) gives (kClear: transparent).
template <typename Pixel>
spritewriter::Frame Picture(int w, int h, int hotX, int hotY, Pixel pixel) {
  std::vector<uint16_t> px(static_cast<size_t>(w * h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) px[static_cast<size_t>(y * w + x)] = pixel(x, y);
  return spritewriter::FrameFromPicture(w, h, px, kClear, hotX, hotY);
}

// Whether (x, y) lies on the border of a w x h picture.
inline bool Edge(int x, int y, int w, int h) { return x == 0 || y == 0 || x == w - 1 || y == h - 1; }

// A window panel: a double gold frame, a title band of 24 rows, a dark face.
inline spritewriter::Frame Panel(int w, int h) {
  return Picture(w, h, 0, 0, [w, h](int x, int y) {
    if (Edge(x, y, w, h) || Edge(x - 1, y - 1, w - 2, h - 2)) return Rgb(200, 160, 80);
    return y < 24 ? Rgb(46, 52, 70) : Rgb(24, 28, 40);
  });
}

// Writes the frames as the sprite file root/rel, making its folder.
inline bool Write(const std::filesystem::path& root, const std::string& rel, std::vector<spritewriter::Frame> frames) {
  spritewriter::SpriteFile file;
  file.frames = std::move(frames);
  std::filesystem::create_directories((root / rel).parent_path());
  return spritewriter::WriteFile((root / rel).string(), file);
}

}  // namespace sampledata::pictures
