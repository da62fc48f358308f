// Reading a video file's pictures and sound on FFmpeg's libraries
// (libavformat, libavcodec, libswscale, libswresample).
//
// A reader decodes one file's video stream frame by frame and converts the
// latest frame into the pixel layout the caller asks for; its sound is
// decoded whole into 16-bit interleaved samples at a chosen rate.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat::video {

enum class PixelLayout {
  kBgra32,  // 4 bytes a pixel: blue, green, red, unused (little-endian 0x00RRGGBB)
  kRgb565,
  kRgb555,
};

struct StreamInfo {
  bool hasVideo = false;
  int width = 0, height = 0;
  // Frames per second = rateNum / rateDen.
  uint32_t rateNum = 0, rateDen = 1;
  int64_t frameCount = 0;  // frames of the video stream (estimated from the duration when not stored)
  bool hasAudio = false;
  int audioRate = 0;
  int audioChannels = 0;   // as stored
  int64_t durationUs = 0;  // the longer of the two streams
};

// The largest picture side a file may claim; a video stream whose header
// claims more is damaged, and its file is refused.
constexpr int kMaxPictureSide = 4096;

class MediaReader {
 public:
  // Null when the file cannot be read, holds neither a video nor an audio
  // stream that can be decoded, or its video claims a picture side above
  // kMaxPictureSide. The path is the host's (UTF-8).
  static std::unique_ptr<MediaReader> Open(const std::string& path);
  ~MediaReader();
  MediaReader(const MediaReader&) = delete;
  MediaReader& operator=(const MediaReader&) = delete;

  const StreamInfo& info() const { return info_; }

  // Decodes the next video frame; false at the end of the stream (or on a
  // read error). *timeUs: when it is shown, from the start of the file.
  bool NextFrame(int64_t* timeUs);
  // Goes back to the first frame at or before timeUs; the next NextFrame
  // decodes from there.
  bool Seek(int64_t timeUs);
  // Index of the last decoded frame (its time times the frame rate), -1 when none.
  int64_t frameIndex() const { return frameIndex_; }
  // Nothing decoded and no seek since the file was opened.
  bool atStart() const { return atStart_; }
  // The last decoded frame scaled to width x height in the layout; rows are
  // `stride` bytes apart, the last row first when bottomUp is set.
  bool Convert(PixelLayout layout, int width, int height, uint8_t* pixels, int stride, bool bottomUp);

  // The whole sound stream as interleaved signed 16-bit samples at rate and
  // channels (1 or 2); false without sound or when it cannot be decoded.
  bool ReadAllAudio(int rate, int channels, std::vector<int16_t>* samples);

 private:
  struct Impl;
  MediaReader() = default;
  std::string path_;
  std::unique_ptr<Impl> video_;
  StreamInfo info_;
  int64_t frameIndex_ = -1;
  bool atStart_ = true;
};

}  // namespace plat::video
