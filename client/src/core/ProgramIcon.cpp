#include "client/src/core/ProgramIcon.h"

#include <cmath>
#include <cstdint>

namespace {

constexpr int kSize = 32;
constexpr int kSamples = 4;  // per axis, for smooth edges

// The emblem: a gold ring round a deep blue disc crossed by a silver blade.
// Returns the colour at a point (0xRRGGBB) and whether the point is inside.
bool Emblem(double x, double y, uint32_t* rgb) {
  double cx = kSize / 2.0, cy = kSize / 2.0;
  double r = std::hypot(x - cx, y - cy);
  if (r > 15.5) return false;
  if (r > 12.5) {
    *rgb = 0xD8A830;  // ring
    return true;
  }
  bool blade = std::fabs(x - cx) < 1.6 && y > 6.0 && y < 24.0;
  bool guard = std::fabs(y - 19.0) < 1.2 && std::fabs(x - cx) < 6.0;
  bool hilt = std::fabs(x - cx) < 1.2 && y >= 24.0 && y < 27.5;
  if (blade) *rgb = 0xE8ECF4;
  else if (guard || hilt) *rgb = 0xD8A830;
  else *rgb = 0x1E3A78;
  return true;
}

plat::IconImage Make() {
  plat::IconImage icon;
  icon.width = icon.height = kSize;
  icon.argb.resize(kSize * kSize);
  for (int py = 0; py < kSize; ++py) {
    for (int px = 0; px < kSize; ++px) {
      uint32_t r = 0, g = 0, b = 0, inside = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          uint32_t rgb;
          if (!Emblem(px + (sx + 0.5) / kSamples, py + (sy + 0.5) / kSamples, &rgb)) continue;
          r += rgb >> 16;
          g += (rgb >> 8) & 0xFF;
          b += rgb & 0xFF;
          ++inside;
        }
      }
      if (inside == 0) continue;
      uint32_t a = inside * 255 / (kSamples * kSamples);
      icon.argb[py * kSize + px] = a << 24 | (r / inside) << 16 | (g / inside) << 8 | (b / inside);
    }
  }
  return icon;
}

}  // namespace

const plat::IconImage& ProgramIcon() {
  static const plat::IconImage icon = Make();
  return icon;
}
