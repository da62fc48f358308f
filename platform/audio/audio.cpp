/*
 * Mixes sound buffers into 16-bit stereo output through SDL, or on request in offline mode, and
 * fills queued blocks with captured audio. Devices share one mixer: buffers are added to its list,
 * and the SDL callback or RenderAudio calls MixSlice, which adds up the playing buffers and sets
 * signals at their notification points. Locks are taken in the order device lock, SDL's own lock,
 * mixer lock, buffer lock, signal lock. Captures use a separate path, in which Take fills blocks
 * in queue order and hands them back through the done callback.
 */
#include "platform/audio/audio.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

namespace plat {

// Holds the state shared by all devices. MixSlice keeps lock for the whole pass over buffers, so a
// buffer taken out of the list under that lock is no longer in use by the mixer and can be
// deleted.
class AudioMixer {
 public:
  static AudioMixer& Get() {
    static AudioMixer mixer;
    return mixer;
  }
  // Mixes one slice into out; the signals it set are added to fired.
  void MixSlice(int16_t* out, int frames, std::vector<std::shared_ptr<AudioSignal>>* fired);
  static void Callback(void* user, Uint8* stream, int length);

  std::mutex deviceLock;  // opening and closing devices, one at a time
  std::mutex lock;        // the buffer list and the device count
  std::vector<AudioBuffer*> buffers;
  int devices = 0;
  SDL_AudioDeviceID output = 0;
  bool offline = false;
  std::vector<AudioCapture*> captures;  // offline captures

 private:
  static void MixBuffer(AudioBuffer* b, int32_t* acc, int frames, std::vector<std::shared_ptr<AudioSignal>>* fired);
};

namespace {

// Also the size of the accumulator on MixSlice's stack, so callers must split longer requests into
// slices of at most this many frames.
constexpr int kSliceFrames = 256;
// The value 1.0 in 16.16 fixed point, the form of positions and steps: whole source frames above,
// the fraction in the low 16 bits.
constexpr uint64_t kOne = uint64_t(1) << 16;

// Gain 1.0 becomes 32768 and 0.5 becomes 16384. A sample of -32768 times full gain is -2^30, so
// the product in MixRun still fits 32 bits.
int32_t ToQ15(float gain) { return static_cast<int32_t>(std::lround(std::clamp(gain, 0.0f, 1.0f) * 32768.0f)); }

// The index counts samples, not bytes. Unsigned 8-bit samples are centred on 128 and scaled to the
// 16-bit range: 0 gives -32768, 128 gives 0 and 255 gives 32512.
template <int Bits>
inline int32_t Sample(const uint8_t* src, uint64_t index) {
  if constexpr (Bits == 16) {
    int16_t s;
    std::memcpy(&s, src + index * 2, 2);
    return s;
  } else {
    return (static_cast<int32_t>(src[index]) - 128) * 256;
  }
}

// Adds count output frames read from src (frame position pos, step per frame).
template <int Channels, int Bits>
void MixRun(const uint8_t* src, uint64_t pos, uint64_t step, int count, int32_t gl, int32_t gr, int32_t* acc) {
  // With a step of exactly one frame the fraction never changes, so the source can be read in
  // sequence without working out a position for each output frame.
  if (step == kOne) {
    const uint64_t first = pos >> 16;
    if constexpr (Bits == 16) {
      const int16_t* s = reinterpret_cast<const int16_t*>(src) + first * Channels;
      for (int i = 0; i < count; ++i) {
        int32_t l = s[i * Channels];
        int32_t r = Channels == 2 ? s[i * Channels + 1] : l;
        acc[2 * i] += (l * gl) >> 15;
        acc[2 * i + 1] += (r * gr) >> 15;
      }
    } else {
      const uint8_t* s = src + first * Channels;
      for (int i = 0; i < count; ++i) {
        int32_t l = (static_cast<int32_t>(s[i * Channels]) - 128) * 256;
        int32_t r = Channels == 2 ? (static_cast<int32_t>(s[i * Channels + 1]) - 128) * 256 : l;
        acc[2 * i] += (l * gl) >> 15;
        acc[2 * i + 1] += (r * gr) >> 15;
      }
    }
    return;
  }
  for (int i = 0; i < count; ++i, pos += step) {
    // The fraction is dropped and no interpolation is done: at a step of 0.5, each source frame is
    // simply used twice.
    uint64_t f = pos >> 16;
    int32_t l = Sample<Bits>(src, f * Channels);
    int32_t r = Channels == 2 ? Sample<Bits>(src, f * Channels + 1) : l;
    acc[2 * i] += (l * gl) >> 15;
    acc[2 * i + 1] += (r * gr) >> 15;
  }
}

using MixFn = void (*)(const uint8_t*, uint64_t, uint64_t, int, int32_t, int32_t, int32_t*);

// Anything other than stereo or 16 bits is treated as mono or 8 bits, so formats must have passed
// IsPlayableFormat first.
MixFn PickMix(const AudioFormat& f) {
  if (f.channels == 2) return f.bits == 16 ? &MixRun<2, 16> : &MixRun<2, 8>;
  return f.bits == 16 ? &MixRun<1, 16> : &MixRun<1, 8>;
}

}  // namespace

bool IsPlayableFormat(const AudioFormat& f) {
  return f.rate >= 100 && f.rate <= 200000 && (f.channels == 1 || f.channels == 2) && (f.bits == 8 || f.bits == 16);
}

// Converts hundredths of a decibel to a linear factor: -2000 is -20 dB and gives 0.1. Values from
// -10000 down are full silence, and values above 0 do not amplify.
float DbToGain(int hundredthsDb) {
  if (hundredthsDb <= -10000) return 0.0f;
  if (hundredthsDb >= 0) return 1.0f;
  return std::pow(10.0f, static_cast<float>(hundredthsDb) / 2000.0f);
}

// ------------------------------------------------------------------ signal

void AudioSignal::Set(int flag) {
  std::lock_guard<std::mutex> hold(lock_);
  flags_ |= 1u << flag;
  changed_.notify_all();
}

// Entering Wait also reports that the previously returned flag has been handled, which is what
// WaitHandled looks for. The handling thread must therefore finish its work before it calls Wait
// again.
int AudioSignal::Wait() {
  std::unique_lock<std::mutex> lk(lock_);
  busy_ = false;
  changed_.notify_all();
  changed_.wait(lk, [this] { return flags_ != 0; });
  // The lowest pending flag goes first: with flags 1 and 2 set, this call returns 1 and leaves 2
  // for the next.
  int flag = __builtin_ctz(flags_);
  flags_ &= ~(1u << flag);
  busy_ = true;
  return flag;
}

// Returns when no flag is pending and none is being handled, after Detach, or when the time runs
// out; the caller is not told which.
void AudioSignal::WaitHandled(int timeoutMs) {
  std::unique_lock<std::mutex> lk(lock_);
  changed_.wait_for(lk, std::chrono::milliseconds(timeoutMs),
                    [this] { return detached_ || (flags_ == 0 && !busy_); });
}

// For a handler that will not call Wait again: it releases a thread blocked in WaitHandled, and
// later WaitHandled calls return at once.
void AudioSignal::Detach() {
  std::lock_guard<std::mutex> hold(lock_);
  detached_ = true;
  busy_ = false;
  changed_.notify_all();
}

// ------------------------------------------------------------------ buffer

// Calls put(destination, source offset, length) for the part up to the
// buffer's end and for the part wrapped to its start.
template <typename Put>
static bool PutWrapped(uint8_t* base, uint32_t size, uint32_t offset, uint32_t length, Put put) {
  if (offset >= size || length > size) return false;
  // With size 100, offset 90 and length 30, the first put covers 10 bytes at 90 and the second
  // covers 20 bytes at 0. Without a wrap the second length is 0.
  uint32_t first = std::min(length, size - offset);
  put(base + offset, 0u, first);
  put(base, first, length - first);
  return true;
}

bool AudioBuffer::Write(uint32_t offset, const void* data, uint32_t length) {
  std::lock_guard<std::mutex> hold(lock_);
  return PutWrapped(data_->data(), size_, offset, length, [data](uint8_t* to, uint32_t from, uint32_t n) {
    std::memcpy(to, static_cast<const uint8_t*>(data) + from, n);
  });
}

bool AudioBuffer::Fill(uint32_t offset, uint8_t value, uint32_t length) {
  std::lock_guard<std::mutex> hold(lock_);
  return PutWrapped(data_->data(), size_, offset, length,
                    [value](uint8_t* to, uint32_t, uint32_t n) { std::memset(to, value, n); });
}

// Does not rewind: after Stop, playback goes on from the kept position, while a buffer that ran to
// its end starts over because MixBuffer set its position to 0.
bool AudioBuffer::Play(bool loop) {
  std::lock_guard<std::mutex> hold(lock_);
  playing_ = true;
  loop_ = loop;
  return true;
}

void AudioBuffer::Stop() {
  std::lock_guard<std::mutex> hold(lock_);
  playing_ = false;
}

bool AudioBuffer::IsPlaying() const {
  std::lock_guard<std::mutex> hold(lock_);
  return playing_;
}

bool AudioBuffer::IsLooping() const {
  std::lock_guard<std::mutex> hold(lock_);
  return playing_ && loop_;
}

bool AudioBuffer::SetPosition(uint32_t byteOffset) {
  if (byteOffset >= size_) return false;
  std::lock_guard<std::mutex> hold(lock_);
  // Rounded down to a whole frame: in 16-bit stereo, byte 10 becomes frame 2, which GetPosition
  // reports as byte 8.
  position_ = static_cast<uint64_t>(byteOffset / format_.BlockAlign()) << 16;
  return true;
}

uint32_t AudioBuffer::GetPosition() const {
  std::lock_guard<std::mutex> hold(lock_);
  return static_cast<uint32_t>((position_ >> 16) * format_.BlockAlign());
}

void AudioBuffer::SetVolume(int hundredthsDb) {
  std::lock_guard<std::mutex> hold(lock_);
  volume_ = std::clamp(hundredthsDb, -10000, 0);
  UpdateGainsLocked();
}

int AudioBuffer::GetVolume() const {
  std::lock_guard<std::mutex> hold(lock_);
  return volume_;
}

void AudioBuffer::SetPan(int hundredthsDb) {
  std::lock_guard<std::mutex> hold(lock_);
  pan_ = std::clamp(hundredthsDb, -10000, 10000);
  UpdateGainsLocked();
}

int AudioBuffer::GetPan() const {
  std::lock_guard<std::mutex> hold(lock_);
  return pan_;
}

void AudioBuffer::SetPosition3D(float x, float y, float z) {
  std::lock_guard<std::mutex> hold(lock_);
  x_ = x, y_ = y, z_ = z;
  UpdateGainsLocked();
}

void AudioBuffer::SetDistances(float minDistance, float maxDistance) {
  std::lock_guard<std::mutex> hold(lock_);
  // The lower bound keeps the divisor in UpdateGainsLocked above zero, and the maximum is never
  // allowed below the minimum.
  minDistance_ = std::max(minDistance, 1e-3f);
  maxDistance_ = std::max(maxDistance, minDistance_);
  UpdateGainsLocked();
}

void AudioBuffer::SetNotifications(std::shared_ptr<AudioSignal> signal, const std::vector<AudioNotification>& points) {
  std::lock_guard<std::mutex> hold(lock_);
  signal_ = std::move(signal);
  notifications_ = points;
}

void AudioBuffer::GetGains(float* left, float* right) const {
  std::lock_guard<std::mutex> hold(lock_);
  *left = gainLeft_ / 32768.0f;
  *right = gainRight_ / 32768.0f;
}

// Turns volume, pan and 3D position into the two integer gains that the mixer reads. The caller
// holds lock_, or the buffer is not yet in the mixer's list.
void AudioBuffer::UpdateGainsLocked() {
  float gain = DbToGain(volume_);
  float left = gain, right = gain;
  if (positional_) {
    float d = std::sqrt(x_ * x_ + y_ * y_ + z_ * z_);
    float attenuation = 1.0f;
    if (d > minDistance_) {
      float rolloff = device_ ? device_->rolloff() : 1.0f;
      float dd = std::min(d, maxDistance_);
      // Full level up to the minimum distance, then falling until the maximum, beyond which it
      // stays constant. With minimum 1, rolloff 1 and distance 4 the factor is 1 / (1 + 3) = 0.25.
      attenuation = minDistance_ / (minDistance_ + rolloff * (dd - minDistance_));
    }
    // Runs from -1 at the far left to 1 at the far right, and only the opposite side is dimmed: at
    // 0.5 the left factor is 0.5 and the right stays 1. Positional buffers ignore the pan setting.
    float p = d > 0 ? x_ / d : 0.0f;
    left = gain * attenuation * std::min(1.0f, 1.0f - p);
    right = gain * attenuation * std::min(1.0f, 1.0f + p);
  } else if (pan_ < 0) {
    right *= DbToGain(pan_);
  } else if (pan_ > 0) {
    left *= DbToGain(-pan_);
  }
  gainLeft_ = ToQ15(left);
  gainRight_ = ToQ15(right);
}

// ------------------------------------------------------------------ mixer

void AudioMixer::MixBuffer(AudioBuffer* b, int32_t* acc, int frames, std::vector<std::shared_ptr<AudioSignal>>* fired) {
  std::lock_guard<std::mutex> hold(b->lock_);
  if (!b->playing_) return;
  const uint8_t* src = b->data_->data();
  const uint64_t end = static_cast<uint64_t>(b->frames_) << 16;
  const MixFn mix = PickMix(b->format_);
  const int block = b->format_.BlockAlign();
  int done = 0;
  // A buffer shorter than the slice may reach its end several times, so each round mixes up to the
  // end of the buffer or of the slice, whichever comes first.
  while (done < frames && b->playing_) {
    uint64_t pos = b->position_;
    // Output frames left before the end, rounded up. With 10 source frames and a step of 1.5 this
    // is 7, read at positions 0 to 9.
    uint64_t n = (end - pos + b->step_ - 1) / b->step_;
    int count = static_cast<int>(std::min<uint64_t>(n, static_cast<uint64_t>(frames - done)));
    // A silent buffer skips only the arithmetic; its position and notifications still move on.
    if (b->gainLeft_ | b->gainRight_) mix(src, pos, b->step_, count, b->gainLeft_, b->gainRight_, acc + 2 * done);
    uint64_t next = pos + static_cast<uint64_t>(count) * b->step_;
    for (const AudioNotification& note : b->notifications_) {
      uint64_t at = static_cast<uint64_t>(note.offset / block) << 16;
      if (at >= pos && at < next && b->signal_) {
        b->signal_->Set(note.flag);
        // Each signal is listed once, however many of its flags were set, so RenderAudio waits for
        // it once per slice.
        if (fired && std::find(fired->begin(), fired->end(), b->signal_) == fired->end()) fired->push_back(b->signal_);
      }
    }
    done += count;
    if (next >= end) {
      if (b->loop_) {
        // The overshoot is kept so that looping does not shift the pitch: 7 steps of 1.5 end at
        // 10.5, and a 10-frame buffer goes on at 0.5.
        next %= end;
      } else {
        b->playing_ = false;
        next = 0;
      }
    }
    b->position_ = next;
  }
}

void AudioMixer::MixSlice(int16_t* out, int frames, std::vector<std::shared_ptr<AudioSignal>>* fired) {
  int32_t acc[kSliceFrames * 2];
  std::memset(acc, 0, sizeof(int32_t) * 2 * frames);
  {
    std::lock_guard<std::mutex> hold(lock);
    for (AudioBuffer* b : buffers) MixBuffer(b, acc, frames, fired);
  }
  // Clipping happens only after all buffers are added: 30000 + 10000 - 15000 gives 25000, where
  // clipping in between would have lost part of the sum.
  for (int i = 0; i < frames * 2; ++i) out[i] = static_cast<int16_t>(std::clamp(acc[i], -32768, 32767));
}

void AudioMixer::Callback(void* user, Uint8* stream, int length) {
  auto* mixer = static_cast<AudioMixer*>(user);
  auto* out = reinterpret_cast<int16_t*>(stream);
  // One output frame is two 16-bit samples, 4 bytes.
  int frames = length / 4;
  while (frames > 0) {
    int n = std::min(frames, kSliceFrames);
    // No list of fired signals is passed, since the live callback does not wait for their
    // handlers.
    mixer->MixSlice(out, n, nullptr);
    out += n * 2;
    frames -= n;
  }
}

// Open reads this setting when it is called, so it must be set before the first device or a
// capture is opened.
void SetOfflineAudio(bool offline) {
  AudioMixer& m = AudioMixer::Get();
  std::lock_guard<std::mutex> hold(m.lock);
  m.offline = offline;
}

bool IsOfflineAudio() {
  AudioMixer& m = AudioMixer::Get();
  std::lock_guard<std::mutex> hold(m.lock);
  return m.offline;
}

void RenderAudio(int16_t* out, int frames) {
  AudioMixer& m = AudioMixer::Get();
  std::vector<std::shared_ptr<AudioSignal>> fired;
  while (frames > 0) {
    int n = std::min(frames, kSliceFrames);
    fired.clear();
    m.MixSlice(out, n, &fired);
    // Waits up to two seconds per signal, so that a handler can refill its buffer before the next
    // slice is mixed. The mixer lock is not held here, so the handler may create or release
    // buffers meanwhile.
    for (auto& s : fired) s->WaitHandled(2000);
    out += n * 2;
    frames -= n;
  }
}

// ------------------------------------------------------------------ device

AudioDevice* AudioDevice::Open() {
  AudioMixer& m = AudioMixer::Get();
  // SDL's device lock is held around the callback, which takes the mixer
  // lock: SDL is never called with the mixer lock held.
  std::lock_guard<std::mutex> serial(m.deviceLock);
  bool open;
  {
    std::lock_guard<std::mutex> hold(m.lock);
    // Only the first device opens the SDL output; later ones share it and just raise the count.
    // The device lock stays held, so two threads cannot both see a count of zero.
    open = m.devices == 0 && !m.offline;
  }
  if (open) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
    SDL_AudioSpec want{};
    want.freq = kMixRate;
    want.format = AUDIO_S16SYS;
    want.channels = kMixChannels;
    want.samples = 1024;
    want.callback = &AudioMixer::Callback;
    want.userdata = &m;
    SDL_AudioSpec have{};
    // The final 0 allows no format changes, so SDL converts where needed and the callback can rely
    // on the format requested.
    SDL_AudioDeviceID output = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (output == 0) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return nullptr;
    }
    {
      std::lock_guard<std::mutex> hold(m.lock);
      m.output = output;
    }
    // SDL opens devices paused, so this starts the callback.
    SDL_PauseAudioDevice(output, 0);
  }
  std::lock_guard<std::mutex> hold(m.lock);
  ++m.devices;
  return new AudioDevice;
}

// Also deletes the buffers created on this device, so pointers to them are invalid afterwards.
void AudioDevice::Close(AudioDevice* device) {
  if (!device) return;
  AudioMixer& m = AudioMixer::Get();
  std::lock_guard<std::mutex> serial(m.deviceLock);
  std::vector<AudioBuffer*> mine;
  SDL_AudioDeviceID output = 0;
  {
    std::lock_guard<std::mutex> hold(m.lock);
    // A partition keeps the removed pointers intact behind keep, where they are still needed for
    // deletion; std::remove_if would leave unspecified values there.
    auto keep = std::stable_partition(m.buffers.begin(), m.buffers.end(),
                                      [device](AudioBuffer* b) { return b->device_ != device; });
    mine.assign(keep, m.buffers.end());
    m.buffers.erase(keep, m.buffers.end());
    // The last device takes the output handle along, so that SDL is closed below, after the mixer
    // lock is released. A callback waiting for that lock could otherwise never finish.
    if (--m.devices == 0) std::swap(output, m.output);
  }
  for (AudioBuffer* b : mine) delete b;
  delete device;
  if (output) {
    SDL_CloseAudioDevice(output);  // waits for a running callback
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

AudioBuffer* AudioDevice::CreateBuffer(const AudioFormat& format, uint32_t bytes, bool positional) {
  if (!IsPlayableFormat(format)) return nullptr;
  // A partial frame at the end is cut off, and a size below one frame gives no buffer.
  uint32_t frames = bytes / format.BlockAlign();
  if (frames == 0) return nullptr;
  auto* b = new AudioBuffer;
  b->device_ = this;
  b->format_ = format;
  b->frames_ = frames;
  b->size_ = frames * format.BlockAlign();
  // Starts as silence, which is 0x80 for unsigned 8-bit samples and 0 for 16-bit ones.
  b->data_ = std::make_shared<std::vector<uint8_t>>(b->size_, format.bits == 8 ? 0x80 : 0);
  b->positional_ = positional;
  // Source frames per output frame in 16.16: a rate of half kMixRate gives 0x8000. The step must
  // not be 0, because MixBuffer divides by it.
  b->step_ = (static_cast<uint64_t>(format.rate) << 16) / kMixRate;
  if (b->step_ == 0) b->step_ = 1;
  b->UpdateGainsLocked();
  AudioMixer& m = AudioMixer::Get();
  std::lock_guard<std::mutex> hold(m.lock);
  m.buffers.push_back(b);
  return b;
}

// The copy shares the sample data, so a Write through either buffer changes what both play.
// Position, volume, pan and notifications are not taken over.
AudioBuffer* AudioDevice::Duplicate(const AudioBuffer* from) {
  if (!from) return nullptr;
  auto* b = new AudioBuffer;
  b->device_ = this;
  b->format_ = from->format_;
  b->frames_ = from->frames_;
  b->size_ = from->size_;
  b->data_ = from->data_;
  b->positional_ = from->positional_;
  b->step_ = from->step_;
  b->UpdateGainsLocked();
  AudioMixer& m = AudioMixer::Get();
  std::lock_guard<std::mutex> hold(m.lock);
  m.buffers.push_back(b);
  return b;
}

void AudioDevice::ReleaseBuffer(AudioBuffer* buffer) {
  if (!buffer) return;
  AudioMixer& m = AudioMixer::Get();
  {
    std::lock_guard<std::mutex> hold(m.lock);
    auto it = std::find(m.buffers.begin(), m.buffers.end(), buffer);
    // A pointer that is not in the list is ignored and not dereferenced.
    if (it == m.buffers.end()) return;
    m.buffers.erase(it);
  }
  delete buffer;
}

// Only stores the value; a positional buffer uses it when its gains are next computed, for example
// by SetPosition3D.
void AudioDevice::SetRolloff(float rolloff) { rolloff_ = rolloff; }

// ------------------------------------------------------------------ capture

namespace {
void CaptureCallback(void* user, Uint8* stream, int length) {
  static_cast<AudioCapture*>(user)->Take(stream, static_cast<size_t>(length));
}
}  // namespace

AudioCapture* AudioCapture::Open(const AudioFormat& format, Done done) {
  if (!IsPlayableFormat(format)) return nullptr;
  auto* c = new AudioCapture;
  c->format_ = format;
  c->done_ = std::move(done);
  AudioMixer& m = AudioMixer::Get();
  // IsOfflineAudio takes the mixer lock itself, so it has to be called before that lock is taken
  // here. An offline capture keeps device_ at 0, by which Start, Reset and Close recognise it.
  if (IsOfflineAudio()) {
    std::lock_guard<std::mutex> hold(m.lock);
    m.captures.push_back(c);
    return c;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    delete c;
    return nullptr;
  }
  SDL_AudioSpec want{};
  want.freq = format.rate;
  want.format = format.bits == 16 ? AUDIO_S16SYS : AUDIO_U8;
  want.channels = static_cast<Uint8>(format.channels);
  want.samples = 512;
  want.callback = &CaptureCallback;
  want.userdata = c;
  SDL_AudioSpec have{};
  c->device_ = SDL_OpenAudioDevice(nullptr, 1, &want, &have, 0);
  if (c->device_ == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    delete c;
    return nullptr;
  }
  return c;
}

void AudioCapture::Close(AudioCapture* capture) {
  if (!capture) return;
  // Hands the queued blocks back while the capture and its callback still exist.
  capture->Reset();
  if (capture->device_) {
    SDL_CloseAudioDevice(capture->device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  } else {
    AudioMixer& m = AudioMixer::Get();
    std::lock_guard<std::mutex> hold(m.lock);
    m.captures.erase(std::remove(m.captures.begin(), m.captures.end(), capture), m.captures.end());
  }
  delete capture;
}

// The block is borrowed: it and its data must stay valid until the done callback returns it,
// either full or through Reset.
void AudioCapture::Queue(CaptureBlock* block) {
  if (!block) return;
  std::lock_guard<std::mutex> hold(lock_);
  block->recorded = 0;
  queue_.push_back(block);
}

void AudioCapture::Start() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    // Set before the device is unpaused, because Take discards bytes that arrive while started_ is
    // false.
    started_ = true;
  }
  if (device_) SDL_PauseAudioDevice(device_, 0);
}

void AudioCapture::Reset() {
  if (device_) SDL_PauseAudioDevice(device_, 1);  // the callback is not running once this returns
  std::vector<CaptureBlock*> back;
  {
    std::lock_guard<std::mutex> hold(lock_);
    started_ = false;
    back.swap(queue_);
  }
  // Blocks may come back partly filled, with recorded giving the valid bytes. The callback runs
  // without lock_, so it may call Queue.
  for (CaptureBlock* b : back) done_(b);
}

// Spreads the bytes over the blocks in queue order: 150 bytes into two blocks of 100 complete the
// first and leave 50 in the second. Bytes beyond the queued space are dropped.
void AudioCapture::Take(const uint8_t* bytes, size_t length) {
  std::vector<CaptureBlock*> full;
  {
    std::lock_guard<std::mutex> hold(lock_);
    while (started_ && length > 0 && !queue_.empty()) {
      CaptureBlock* b = queue_.front();
      size_t n = std::min<size_t>(length, b->capacity - b->recorded);
      std::memcpy(b->data + b->recorded, bytes, n);
      b->recorded += static_cast<uint32_t>(n);
      bytes += n;
      length -= n;
      if (b->recorded == b->capacity) {
        full.push_back(b);
        queue_.erase(queue_.begin());
      }
    }
  }
  // Called after lock_ is released so that the callback can queue the block again; such a block
  // receives data from the next Take.
  for (CaptureBlock* b : full) done_(b);
}

void FeedCaptureAudio(const void* bytes, size_t length) {
  AudioMixer& m = AudioMixer::Get();
  std::vector<AudioCapture*> captures;
  {
    std::lock_guard<std::mutex> hold(m.lock);
    // Works on a copy of the list, since a done callback run by Take may open another capture,
    // which needs the mixer lock. Each capture gets the same bytes without conversion, so they
    // must match its format.
    captures = m.captures;
  }
  for (AudioCapture* c : captures) c->Take(static_cast<const uint8_t*>(bytes), length);
}

}  // namespace plat
