// Text drawn with the sample fonts' face, for pictures that carry a word
// (skill icons).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/formats/sprite/SpriteWriter.h"

namespace sampledata {

// The ink of a GBK text at `pixels` (FreeType's monochrome rendering), one
// byte per pixel (non-zero: ink), *width x *height; empty when the face or a
// character is missing.
std::vector<uint8_t> TextInk(const std::string& gbk, int pixels, int* width, int* height);

// A button's face of w x h that carries its word: the word in a light ink
// with a dark shade at its lower right, centred on the face, inside a
// 1-pixel border. Colours are RGB565. An empty frame when the word has no ink.
spritewriter::Frame WordFace(const std::string& gbk, int w, int h, uint16_t face, uint16_t border, uint16_t ink);

}  // namespace sampledata
