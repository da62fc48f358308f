#include "client/src/media/Mp3AudioDecoder.h"

#include <mpg123.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

struct Probe {
  int rate = 0;
  bool stereo = false;
};

// The stream must begin with a usable frame header: no tag or junk first.
bool ProbeHeader(DataStream* source, Probe* out) {
  if (source->flags() & DataStream::kSeekable) source->Seek(0);
  uint8_t h[4] = {};
  if (source->Peek(h, 4) < 4) return false;
  if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0) return false;
  const int version = (h[1] >> 3) & 3;  // 0 = 2.5, 2 = 2, 3 = 1
  const int layer = (h[1] >> 1) & 3;    // 1 = III, 2 = II, 3 = I
  if (version == 1 || layer == 0) return false;
  if (version == 0 && layer != 1) return false;
  const int rateIndex = (h[2] >> 2) & 3;
  const int bitrateIndex = h[2] >> 4;
  if (rateIndex == 3 || bitrateIndex == 0 || bitrateIndex == 15) return false;
  static const int kRates[3] = {44100, 48000, 32000};
  const int divisor = version == 3 ? 1 : version == 2 ? 2 : 4;
  out->rate = kRates[rateIndex] / divisor;
  out->stereo = (h[3] >> 6) != 3;
  return true;
}

// The decoded PCM: libmpg123 reads the source through bounded reads of our
// stream, and its errors end the stream.
class MpegOutputStream : public DataStream {
 public:
  // A start that failed leaves the stream unopened, which Close() skips: the
  // decoder handle goes here all the same.
  ~MpegOutputStream() override {
    Close();
    RawClose();
  }

  bool Start(DataStream* source, int rate, bool integer, int shift, int channels) {
    source_ = source;
    handle_ = mpg123_new(nullptr, nullptr);
    if (!handle_) return false;
    mpg123_param(handle_, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0);
    mpg123_param(handle_, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    mpg123_param(handle_, MPG123_DOWN_SAMPLE, shift, 0);
    // -2: the mono mix, written to both sides here.
    duplicate_ = channels == -2;
    if (channels == 1 || duplicate_) mpg123_param(handle_, MPG123_ADD_FLAGS, MPG123_MONO_MIX, 0);
    if (channels == 2) mpg123_param(handle_, MPG123_ADD_FLAGS, MPG123_FORCE_STEREO, 0);
    if (!integer) mpg123_param(handle_, MPG123_ADD_FLAGS, MPG123_FORCE_FLOAT, 0);
    const bool seekable = (source->flags() & kSeekable) != 0;
    if (mpg123_replace_reader_handle(handle_, &ReadSource, seekable ? &SeekSource : nullptr, nullptr) != MPG123_OK) {
      return false;
    }
    const int outChannels = channels == 0 ? 0 : (channels == 1 || duplicate_) ? MPG123_MONO : MPG123_STEREO;
    const int encoding = integer ? MPG123_ENC_SIGNED_16 : MPG123_ENC_FLOAT_32;
    mpg123_format_none(handle_);
    const int outRate = rate >> shift;
    if (mpg123_format(handle_, outRate, outChannels ? outChannels : MPG123_MONO | MPG123_STEREO, encoding) !=
        MPG123_OK) {
      return false;
    }
    if (mpg123_open_handle(handle_, this) != MPG123_OK) return false;
    long gotRate = 0;
    int gotChannels = 0, gotEncoding = 0;
    if (mpg123_getformat(handle_, &gotRate, &gotChannels, &gotEncoding) != MPG123_OK) return false;
    rate_ = static_cast<int>(gotRate);
    sampleBytes_ = integer ? 2 : 4;
    if (duplicate_) gotChannels = 2;
    frameBytes_ = gotChannels * sampleBytes_;
    int64_t size = 0;
    if (seekable && mpg123_scan(handle_) == MPG123_OK) {
      const off_t samples = mpg123_length(handle_);
      if (samples > 0) size = static_cast<int64_t>(samples) * frameBytes_;
    }
    stereo_ = gotChannels == 2;
    Reset(kOpen | kReadable | (seekable ? kSeekable : 0u), size);
    Control(15, nullptr, 0);  // reads go straight to the decoder
    return true;
  }

  int rate() const { return rate_; }
  bool stereo() const { return stereo_; }
  mpg123_handle* handle() const { return handle_; }

 protected:
  int RawClose() override {
    if (handle_) {
      mpg123_close(handle_);
      mpg123_delete(handle_);
      handle_ = nullptr;
    }
    return 0;
  }

  int64_t RawRead(void* buffer, int64_t n) override {
    if (!handle_ || failed_) return 0;
    n -= n % frameBytes_;
    if (!duplicate_) {
      const int64_t got = Decode(buffer, n);
      at_ += got;
      return got;
    }
    // Decode the mono half into the back half of the buffer, then spread it.
    auto* out = static_cast<uint8_t*>(buffer);
    const int64_t got = Decode(out + n / 2, n / 2);
    const int w = sampleBytes_;
    for (int64_t i = 0; i < got / w; ++i) {
      uint8_t sample[4];
      std::memcpy(sample, out + n / 2 + i * w, static_cast<size_t>(w));
      std::memcpy(out + 2 * i * w, sample, static_cast<size_t>(w));
      std::memcpy(out + (2 * i + 1) * w, sample, static_cast<size_t>(w));
    }
    at_ += got * 2;
    return got * 2;
  }

  // Decoded bytes of the decoder's own layout (mono when duplicating).
  int64_t Decode(void* buffer, int64_t n) {
    size_t done = 0;
    auto* out = static_cast<unsigned char*>(buffer);
    while (done < static_cast<size_t>(n)) {
      size_t got = 0;
      int rc = mpg123_read(handle_, out + done, static_cast<size_t>(n) - done, &got);
      done += got;
      if (rc == MPG123_NEW_FORMAT || (rc == MPG123_OK && got > 0)) continue;
      if (rc != MPG123_OK || got == 0) {
        if (rc != MPG123_DONE && rc != MPG123_OK) failed_ = true;
        break;
      }
    }
    return static_cast<int64_t>(done);
  }

  int64_t RawSeek(int64_t position) override {
    if (!handle_) return 0;
    if (position == at_) return at_;
    off_t at = mpg123_seek(handle_, static_cast<off_t>(position / frameBytes_), SEEK_SET);
    failed_ = false;
    at_ = at < 0 ? 0 : static_cast<int64_t>(at) * frameBytes_;
    return at_;
  }

 private:
  static ssize_t ReadSource(void* self, void* buffer, size_t n) {
    auto* s = static_cast<MpegOutputStream*>(self);
    return static_cast<ssize_t>(s->source_->Read(buffer, static_cast<int64_t>(std::min<size_t>(n, 1 << 20))));
  }
  static off_t SeekSource(void* self, off_t offset, int whence) {
    DataStream* src = static_cast<MpegOutputStream*>(self)->source_;
    switch (whence) {
      case SEEK_SET: return static_cast<off_t>(src->Seek(offset));
      case SEEK_CUR: return static_cast<off_t>(src->SeekRelative(offset));
      case SEEK_END: return static_cast<off_t>(src->SeekFromEnd(offset));
      default: return -1;
    }
  }

  DataStream* source_ = nullptr;
  mpg123_handle* handle_ = nullptr;
  int rate_ = 0;
  bool stereo_ = false;
  int frameBytes_ = 2;
  int sampleBytes_ = 2;
  bool duplicate_ = false;
  bool failed_ = false;
  int64_t at_ = 0;  // the decoder's own position in bytes
};

}  // namespace

int Mp3AudioDecoder::Open(DataStream* source, int* sampleRate, bool* stereo, bool integerSamples, int rateShift,
                          int outputChannels) {
  Close();
  Probe probe;
  if (!source || !ProbeHeader(source, &probe)) return -1;
  rateShift = std::clamp(rateShift, 0, 2);
  auto* out = new MpegOutputStream;
  if (!out->Start(source, probe.rate, integerSamples, rateShift, outputChannels)) {
    delete out;
    return -1;
  }
  if (sampleRate) *sampleRate = out->rate();
  if (stereo) *stereo = out->stereo();
  SetParent(out, true);
  return 0;
}

int64_t Mp3AudioDecoder::Control(int code, void* pointer, int64_t value) {
  auto* out = static_cast<MpegOutputStream*>(parent());
  if (!out || !out->handle()) return DataStream::Control(code, pointer, value);
  switch (code) {
    case kOutputGain: {
      const double gain = pointer ? *static_cast<const float*>(pointer) : 1.0;
      return mpg123_volume(out->handle(), gain) == MPG123_OK;
    }
    case kSubbandGains: {
      mpg123_reset_eq(out->handle());
      if (!pointer) return 1;
      const auto* gains = static_cast<const float*>(pointer);
      for (int band = 0; band < 32; ++band) mpg123_eq(out->handle(), MPG123_LR, band, gains[band]);
      return 1;
    }
    case kLineGains: {
      // libmpg123 equalises 32 subbands: each run of 18 lines becomes one.
      if (!pointer) return 0;
      const auto* lines = static_cast<const float*>(pointer);
      float bands[32];
      for (int band = 0; band < 32; ++band) {
        float sum = 0;
        for (int i = 0; i < 18; ++i) sum += lines[band * 18 + i];
        bands[band] = sum / 18.0f;
      }
      return Control(kSubbandGains, bands, 0);
    }
    default: return DataStream::Control(code, pointer, value);
  }
}
