#include "client/src/media/Mp3AudioDecoder.h"

#include <mpg123.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// The stream's identity, taken from its first frame header.
struct Probe {
  int rate = 0;      // the source's sampling rate
  int version = 0;   // libmpg123's numbering: 0 MPEG-1, 1 MPEG-2, 2 the extension
  int layer = 0;     // 1..3
  int channels = 0;  // 1 or 2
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
  out->version = version == 3 ? 0 : version == 2 ? 1 : 2;
  out->layer = 4 - layer;
  out->channels = (h[3] >> 6) == 3 ? 1 : 2;
  return true;
}

// The identity mix: {1, 0, 1, 0, 1, 1, 0.5, 0.5, 1}.
constexpr float kIdentityMix[9] = {1, 0, 1, 0, 1, 1, 0.5f, 0.5f, 1};

// The decoded PCM. libmpg123 reads the source through bounded reads of our
// stream and synthesises 32-bit floats in the source's own channels, one
// frame at a time; the channel layout, the channel mix and the sample type
// of the output are ours. Its errors end the stream.
class MpegOutputStream : public DataStream {
 public:
  // A start that failed leaves the stream unopened, which Close() skips: the
  // decoder handle goes here all the same.
  ~MpegOutputStream() override {
    Close();
    RawClose();
  }

  bool Start(DataStream* source, const Probe& probe, bool integer, int shift, int channels) {
    source_ = source;
    identity_ = probe;
    handle_ = mpg123_new(nullptr, nullptr);
    if (!handle_) return false;
    mpg123_param(handle_, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0);
    mpg123_param(handle_, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    mpg123_param(handle_, MPG123_RESYNC_LIMIT, -1, 0);
    // Frames decoded silently before a seek target: enough to refill the
    // layer III reservoir of a 32 kbit/s stream, and a multiple of 8 (see
    // RawSeek).
    mpg123_param(handle_, MPG123_PREFRAMES, 8, 0);
    const int outRate = probe.rate >> shift;
    // Every rate is accepted so that a frame of a foreign rate decodes into
    // nothing the caller sees instead of ending the stream.
    mpg123_format_none(handle_);
    const long* rates = nullptr;
    size_t count = 0;
    mpg123_rates(&rates, &count);
    bool standard = false;
    for (size_t i = 0; i < count; ++i) {
      mpg123_format(handle_, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
      standard = standard || rates[i] == outRate;
    }
    if (standard) {
      mpg123_param(handle_, MPG123_DOWN_SAMPLE, shift, 0);
    } else {  // a quarter of 8 kHz and the like: resampled to that rate
      mpg123_param(handle_, MPG123_FORCE_RATE, outRate, 0);
      mpg123_format(handle_, outRate, MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
    }
    const bool seekable = (source->flags() & kSeekable) != 0;
    if (mpg123_replace_reader_handle(handle_, &ReadSource, seekable ? &SeekSource : nullptr, nullptr) != MPG123_OK) {
      return false;
    }
    if (mpg123_open_handle(handle_, this) != MPG123_OK) return false;
    long gotRate = 0;
    int gotChannels = 0, gotEncoding = 0;
    if (mpg123_getformat(handle_, &gotRate, &gotChannels, &gotEncoding) != MPG123_OK) return false;
    if (gotRate != outRate || gotChannels != probe.channels) return false;
    rate_ = outRate;
    integer_ = integer;
    sampleBytes_ = integer ? 2 : 4;
    source1_ = probe.channels == 1;
    mixDown_ = probe.channels == 2 && (channels == 1 || channels == -2);
    outChannels_ = channels == 0 ? probe.channels : channels == 1 ? 1 : 2;
    frameBytes_ = outChannels_ * sampleBytes_;
    static const int kSamples[3][3] = {{384, 1152, 1152}, {384, 1152, 576}, {384, 1152, 576}};
    samplesPerFrame_ = kSamples[probe.version][probe.layer - 1] >> shift;
    std::copy(std::begin(kIdentityMix), std::end(kIdentityMix), mix_);
    int64_t size = 0;
    if (seekable && mpg123_scan(handle_) == MPG123_OK) {
      const off_t samples = mpg123_length(handle_);
      if (samples > 0) size = static_cast<int64_t>(samples) * frameBytes_;
      off_t* offsets = nullptr;
      off_t step = 0;
      size_t fill = 0;
      if (mpg123_index(handle_, &offsets, &step, &fill) == MPG123_OK && offsets) {
        index_.assign(offsets, offsets + fill);
        indexStep_ = step;
      }
    }
    Reset(kOpen | kReadable | (seekable ? kSeekable : 0u), size);
    unseekableAnswersZero_ = true;
    Control(15, nullptr, 0);  // reads go straight to the decoder
    return true;
  }

  int rate() const { return rate_; }
  bool stereo() const { return outChannels_ == 2; }
  mpg123_handle* handle() const { return handle_; }

  // Null or exactly the identity turns mixing off.
  void SetMix(const float* m) {
    mixOn_ = m && !std::equal(m, m + 9, kIdentityMix);
    std::copy(mixOn_ ? m : kIdentityMix, (mixOn_ ? m : kIdentityMix) + 9, mix_);
  }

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
    if (!handle_) return 0;
    auto* out = static_cast<uint8_t*>(buffer);
    int64_t done = 0;
    const int64_t whole = static_cast<int64_t>(samplesPerFrame_) * frameBytes_;
    while (done < n) {
      if (pendingAt_ < static_cast<int64_t>(pending_.size())) {
        const int64_t take = std::min(n - done, static_cast<int64_t>(pending_.size()) - pendingAt_);
        std::memcpy(out + done, pending_.data() + pendingAt_, static_cast<size_t>(take));
        pendingAt_ += take;
        done += take;
        continue;
      }
      // A whole frame fits: straight into the caller's buffer.
      if (n - done >= whole) {
        const int64_t got = DecodeFrame(out + done);
        if (got == 0) break;
        done += got;
        continue;
      }
      pending_.resize(static_cast<size_t>(whole));
      const int64_t got = DecodeFrame(pending_.data());
      pending_.resize(static_cast<size_t>(got));
      pendingFrame_ = lastFrame_;
      pendingAt_ = 0;
      if (got == 0) break;
    }
    at_ += done;
    return done;
  }

  int64_t RawSeek(int64_t position) override {
    if (!handle_) return 0;
    if (position == at_) return at_;
    const int64_t whole = static_cast<int64_t>(samplesPerFrame_) * frameBytes_;
    const int64_t frame = position / whole;
    const int64_t offset = position % whole;
    if (frame == pendingFrame_ && offset <= static_cast<int64_t>(pending_.size())) {
      // Still in the frame held: only the offset moves.
      pendingAt_ = offset;
      at_ = position;
      return at_;
    }
    pending_.clear();
    pendingAt_ = 0;
    pendingFrame_ = -1;
    failed_ = false;
    if (!Reopen()) {
      failed_ = true;
      at_ = 0;
      return at_;
    }
    // At least two frames before the target go through the whole synthesis
    // too, starting at a multiple of 8 frames, so the filter history and its
    // ring offset are what the linear decode had there.
    const int64_t from = std::max<int64_t>(0, (frame - 2) / 8 * 8);
    const off_t at = mpg123_seek(handle_, static_cast<off_t>(from * samplesPerFrame_), SEEK_SET);
    if (at < 0) {
      at_ = 0;
      return at_;
    }
    nextFrame_ = at / samplesPerFrame_;
    pending_.resize(static_cast<size_t>(whole));
    while (nextFrame_ < frame && DecodeFrame(pending_.data()) > 0) {
    }
    pending_.clear();
    at_ = nextFrame_ * whole;
    if (offset > 0) {
      pending_.resize(static_cast<size_t>(whole));
      pending_.resize(static_cast<size_t>(DecodeFrame(pending_.data())));
      pendingFrame_ = lastFrame_;
      pendingAt_ = std::min<int64_t>(offset, static_cast<int64_t>(pending_.size()));
      at_ += pendingAt_;
    }
    return at_;
  }

 private:
  // A fresh decoder state at the start of the source: the synthesis then
  // depends only on the frames decoded since, as in a linear decode. The
  // frame index, the gain and the equaliser carry over.
  bool Reopen() {
    mpg123_close(handle_);
    source_->Seek(0);
    if (mpg123_open_handle(handle_, this) != MPG123_OK) return false;
    if (!index_.empty()) mpg123_set_index(handle_, index_.data(), indexStep_, index_.size());
    long rate = 0;
    int channels = 0, encoding = 0;
    if (mpg123_getformat(handle_, &rate, &channels, &encoding) != MPG123_OK) return false;
    nextFrame_ = 0;
    return true;
  }

  // The next frame of the stream's own kind, converted into out (room for a
  // whole frame); frames of another version, layer, rate or channel count
  // are skipped. 0 at the end or after an error.
  int64_t DecodeFrame(uint8_t* out) {
    while (!failed_) {
      off_t num = 0;
      unsigned char* audio = nullptr;
      size_t bytes = 0;
      const int rc = mpg123_decode_frame(handle_, &num, &audio, &bytes);
      if (rc == MPG123_NEW_FORMAT) continue;
      if (rc != MPG123_OK) {
        failed_ = true;  // the end of the source, or damage it cannot get past
        break;
      }
      mpg123_frameinfo2 info{};
      if (mpg123_info2(handle_, &info) != MPG123_OK || !Own(info) || bytes == 0) continue;
      lastFrame_ = nextFrame_++;
      const int sourceChannels = source1_ ? 1 : 2;
      const auto* in = reinterpret_cast<const float*>(audio);
      const int64_t frames = std::min<int64_t>(static_cast<int64_t>(bytes) / (4 * sourceChannels), samplesPerFrame_);
      Convert(in, frames, out);
      return frames * frameBytes_;
    }
    return 0;
  }

  bool Own(const mpg123_frameinfo2& info) const {
    return info.version == identity_.version && info.layer == identity_.layer && info.rate == identity_.rate &&
           (info.mode == MPG123_M_MONO ? 1 : 2) == identity_.channels && info.bitrate != 0;
  }

  // Channel layout, channel mix and sample type of the output.
  void Convert(const float* in, int64_t frames, uint8_t* out) {
    const float* m = mix_;
    if (source1_) {  // mono source: x m8, and to stereo x m2 left, x m5 right
      if (outChannels_ == 1) {
        if (mixOn_) {
          for (int64_t i = 0; i < frames; ++i) Put(out, i, in[i] * m[8]);
        } else {
          Store(in, frames, out);
        }
      } else {
        for (int64_t i = 0; i < frames; ++i) {
          const float s = in[i] * m[8];
          Put(out, 2 * i, s * m[2]);
          Put(out, 2 * i + 1, s * m[5]);
        }
      }
    } else if (mixDown_) {  // stereo to mono: m6 L + m7 R, spread by m2 and m5
      for (int64_t i = 0; i < frames; ++i) {
        const float s = m[6] * in[2 * i] + m[7] * in[2 * i + 1];
        if (outChannels_ == 1) {
          Put(out, i, s);
        } else {
          Put(out, 2 * i, s * m[2]);
          Put(out, 2 * i + 1, s * m[5]);
        }
      }
    } else if (mixOn_) {  // stereo kept stereo
      for (int64_t i = 0; i < frames; ++i) {
        const float l = in[2 * i], r = in[2 * i + 1];
        Put(out, 2 * i, m[0] * l + m[1] * r);
        Put(out, 2 * i + 1, m[3] * l + m[4] * r);
      }
    } else {
      Store(in, frames * 2, out);
    }
  }

  // Integer samples are truncated toward zero and saturated; floats are
  // stored unclamped.
  static int16_t ToInteger(float v) {
    v *= 32768.0f;
    v = v < -32768.0f ? -32768.0f : v;
    v = v > 32767.0f ? 32767.0f : v;
    return static_cast<int16_t>(v);
  }
  void Put(uint8_t* out, int64_t i, float v) const {
    if (integer_) {
      const int16_t s = ToInteger(v);
      std::memcpy(out + 2 * i, &s, 2);
    } else {
      std::memcpy(out + 4 * i, &v, 4);
    }
  }
  void Store(const float* in, int64_t count, uint8_t* out) const {
    if (!integer_) {
      std::memcpy(out, in, static_cast<size_t>(count) * 4);
      return;
    }
    // The caller's buffer may sit at any byte.
    for (int64_t i = 0; i < count; ++i) {
      const int16_t s = ToInteger(in[i]);
      std::memcpy(out + 2 * i, &s, 2);
    }
  }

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
  Probe identity_;
  int rate_ = 0;
  bool integer_ = true;
  int sampleBytes_ = 2;
  int outChannels_ = 2;
  int frameBytes_ = 4;
  int samplesPerFrame_ = 1152;
  bool source1_ = false;
  bool mixDown_ = false;
  bool mixOn_ = false;
  float mix_[9] = {};
  bool failed_ = false;
  std::vector<uint8_t> pending_;  // the rest of the frame decoded last
  int64_t pendingAt_ = 0;
  int64_t pendingFrame_ = -1;  // the frame held in pending_, whole
  int64_t lastFrame_ = -1;     // the frame decoded last
  int64_t nextFrame_ = 0;
  int64_t at_ = 0;  // the output position in bytes
  std::vector<off_t> index_;  // source offsets of every indexStep_-th frame
  off_t indexStep_ = 0;
};

}  // namespace

int Mp3AudioDecoder::Open(DataStream* source, int* sampleRate, bool* stereo, bool integerSamples, int rateShift,
                          int outputChannels) {
  Close();
  Probe probe;
  if (!source || !ProbeHeader(source, &probe)) return -1;
  rateShift = std::clamp(rateShift, 0, 2);
  auto* out = new MpegOutputStream;
  if (!out->Start(source, probe, integerSamples, rateShift, outputChannels)) {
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
    case kChannelMix:
      out->SetMix(static_cast<const float*>(pointer));
      return 1;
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
