/*
 * Supplies AviPlayer with frames and samples through a replaceable factory, whose default wraps
 * the platform's media reader. SetTarget has to succeed before DecodeFrame gives pixels, because
 * it fixes the layout and row length used for converting. Frames are cheapest in order, while
 * sound is decoded whole once and then copied out by position.
 */
#include "client/src/media/AviSource.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/fs/path.h"
#include "platform/video/media.h"

namespace {

// A file read by the platform's video reader: frames by number (a jump
// seeks back to the frame before and decodes forward), the sound decoded
// whole on first use at its own rate, as 16-bit samples.
class ReaderSource : public AviSource {
 public:
  explicit ReaderSource(std::unique_ptr<plat::video::MediaReader> reader) : reader_(std::move(reader)) {}

  bool GetVideoInfo(AviVideoInfo* info) override {
    const plat::video::StreamInfo& s = reader_->info();
    if (!s.hasVideo) return false;
    info->width = s.width;
    info->height = s.height;
    info->rate = s.rateNum;
    info->scale = s.rateDen;
    info->start = 0;
    // The cap of 2^30 keeps the 64-bit count within an int, with room for adding the start.
    info->length = static_cast<int>(std::min<int64_t>(s.frameCount, 1 << 30));
    return true;
  }

  bool SetTarget(const AviTargetFormat& target) override {
    const plat::video::StreamInfo& s = reader_->info();
    // The picture is not scaled, so the target has to match the stream's size exactly.
    if (!s.hasVideo || target.width != s.width || target.height != s.height || target.bitsPerPixel != 16) return false;
    if (target.redMask == 0xF800 && target.greenMask == 0x07E0 && target.blueMask == 0x001F)
      layout_ = plat::video::PixelLayout::kRgb565;
    else if (target.redMask == 0x7C00 && target.greenMask == 0x03E0 && target.blueMask == 0x001F)
      layout_ = plat::video::PixelLayout::kRgb555;
    else
      return false;
    if (target.imageSize < static_cast<uint32_t>(target.stride() * target.height * 2)) return false;
    target_ = target;
    return true;
  }

  // With frame 9 decoded last, asking for 10 decodes one more, asking for 9 converts it again, and
  // 3 or 50 seeks first. Before the first decode the index is negative, which leads to a seek even
  // for frame 0.
  bool DecodeFrame(int frame, uint16_t* pixels) override {
    if (target_.width == 0 || frame < 0 || !pixels) return false;
    const plat::video::StreamInfo& s = reader_->info();
    if (frame != reader_->frameIndex() + 1 || reader_->frameIndex() < 0) {
      if (frame != reader_->frameIndex()) {
        // Time of the frame in microseconds: frame 50 at 25 / 1 gives 50 * 1000000 / 25 = 2000000.
        // The 64-bit cast keeps the product from overflowing an int.
        const int64_t at = static_cast<int64_t>(frame) * s.rateDen * 1000000 / std::max<uint32_t>(s.rateNum, 1);
        if (!reader_->Seek(at)) return false;
      }
    }
    // Forward to the frame asked for (the one decoded last when it is that one).
    while (reader_->frameIndex() < frame)
      if (!reader_->NextFrame(nullptr)) return false;
    return reader_->Convert(layout_, target_.width, target_.height, reinterpret_cast<uint8_t*>(pixels),
                            target_.stride() * 2, true);
  }

  bool GetAudioFormat(AviAudioFormat* format) override {
    const plat::video::StreamInfo& s = reader_->info();
    if (!s.hasAudio) return false;
    format->rate = s.audioRate;
    format->channels = std::min(s.audioChannels, 2);
    format->bits = 16;
    return true;
  }

  int ReadAudio(int64_t sample, int count, uint8_t* out) override {
    const plat::video::StreamInfo& s = reader_->info();
    if (!s.hasAudio || sample < 0 || count <= 0 || !out) return 0;
    const int channels = std::min(s.audioChannels, 2);
    if (!audioRead_) {
      // Set before decoding, so sound that yields nothing is not decoded again at each call.
      audioRead_ = true;
      reader_->ReadAllAudio(s.audioRate, channels, &samples_);
    }
    // The vector counts single values, the caller counts samples of all channels: 88200 stereo
    // values are 44100 samples.
    const int64_t frames = static_cast<int64_t>(samples_.size()) / channels;
    if (sample >= frames) return 0;
    const int got = static_cast<int>(std::min<int64_t>(count, frames - sample));
    std::memcpy(out, samples_.data() + sample * channels, static_cast<size_t>(got) * channels * sizeof(int16_t));
    return got;
  }

 private:
  std::unique_ptr<plat::video::MediaReader> reader_;
  plat::video::PixelLayout layout_ = plat::video::PixelLayout::kRgb565;
  AviTargetFormat target_;
  bool audioRead_ = false;
  std::vector<int16_t> samples_;
};

std::unique_ptr<AviSource> OpenWithReader(const char* path) {
  std::unique_ptr<plat::video::MediaReader> reader = plat::video::MediaReader::Open(plat::fs::ResolvePath(path));
  if (!reader) return nullptr;
  return std::make_unique<ReaderSource>(std::move(reader));
}

// A static inside the function is built on first use, so a factory can be set whatever the order
// of static initialisation.
AviSourceFactory& AviFactory() {
  static AviSourceFactory factory = OpenWithReader;
  return factory;
}

}  // namespace

// A null path gives null without asking the factory.
std::unique_ptr<AviSource> OpenAviSource(const char* path) { return path ? AviFactory()(path) : nullptr; }

AviSourceFactory SetAviSourceFactory(AviSourceFactory factory) {
  // Calling an empty std::function throws, so the default reader takes its place.
  if (!factory) factory = OpenWithReader;
  return std::exchange(AviFactory(), std::move(factory));
}
