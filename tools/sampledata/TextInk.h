// Text drawn with the sample fonts' face, for pictures that carry a word
// (skill icons).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace sampledata {

// The ink of a GBK text at `pixels` (FreeType's monochrome rendering), one
// byte per pixel (non-zero: ink), *width x *height; empty when the face or a
// character is missing.
std::vector<uint8_t> TextInk(const std::string& gbk, int pixels, int* width, int* height);

}  // namespace sampledata
