// What AviPlayer reads an AVI file through: its video stream decompressed
// into a 16-bit target format, and its sound as PCM samples.
//
// OpenAviSource reads files with the platform's video reader (FFmpeg's
// decoders). Tests put a source of their own in with SetAviSourceFactory.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>

struct AviVideoInfo {
  int width = 0;
  int height = 0;
  uint32_t scale = 1;  // frames per second = rate / scale
  uint32_t rate = 0;
  int start = 0;       // first frame
  int length = 0;      // frames
};

// The decompressor's output: a bottom-up bitmap of 16-bit pixels with
// bit-field masks, rows padded to a multiple of 4 pixels.
struct AviTargetFormat {
  int width = 0;
  int height = 0;
  int planes = 1;
  int bitsPerPixel = 16;
  uint32_t redMask = 0, greenMask = 0, blueMask = 0, alphaMask = 0;
  uint32_t imageSize = 0;  // bytes
  int stride() const { return (width + 3) / 4 * 4; }  // pixels a row
};

struct AviAudioFormat {
  int rate = 0;
  int channels = 0;
  int bits = 0;
};

class AviSource {
 public:
  virtual ~AviSource() = default;
  // False when the file has no video stream.
  virtual bool GetVideoInfo(AviVideoInfo* info) = 0;
  // Prepares the decompressor for the target; false when it cannot.
  virtual bool SetTarget(const AviTargetFormat& target) = 0;
  // Decodes a frame into the target's layout (imageSize bytes).
  virtual bool DecodeFrame(int frame, uint16_t* pixels) = 0;
  // False when the file has no audio stream.
  virtual bool GetAudioFormat(AviAudioFormat* format) = 0;
  // Samples (frames of all channels) from `sample` on; the count read.
  virtual int ReadAudio(int64_t sample, int count, uint8_t* out) = 0;
};

// Opens a file's streams; null when it cannot.
std::unique_ptr<AviSource> OpenAviSource(const char* path);

// Replaces what opens sources (tests); an empty factory puts the platform's
// reader back. Returns the previous one.
using AviSourceFactory = std::function<std::unique_ptr<AviSource>(const char* path)>;
AviSourceFactory SetAviSourceFactory(AviSourceFactory factory);
