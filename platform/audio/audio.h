// Sound output and capture: one mixer in SDL's audio callback (22050 Hz,
// 16-bit stereo) playing buffers of any rate, channel count and width.
//
// A logical device owns its buffers; several devices share the one mixer.
// A buffer is either static (filled once) or a ring that its owner refills
// while it plays: notifications tell the owner's thread when the play cursor
// passes given offsets, and nothing is refilled inside the callback. Each
// buffer has its own lock, taken by the mixer, by writes and by controls.
//
// Volume and pan are in hundredths of a decibel (gain 10^(v/2000), capped at
// 0 dB). A positional buffer sits at (x, y, z) against a listener fixed at
// the origin: full gain up to the minimum distance, then min / (min +
// rolloff x (d - min)) up to the maximum distance; pan follows x.
//
// For tests the mixer can run offline: no device is opened and RenderAudio
// mixes frames into memory; captures are fed by FeedCaptureAudio.
#pragma once
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace plat {

constexpr int kMixRate = 22050;
constexpr int kMixChannels = 2;

struct AudioFormat {
  int rate = kMixRate;
  int channels = kMixChannels;  // 1 or 2
  int bits = 16;                // 8 (unsigned) or 16 (signed)
  int BlockAlign() const { return channels * bits / 8; }
};

// Rates 100..200000 Hz, 1 or 2 channels, 8 or 16 bits.
bool IsPlayableFormat(const AudioFormat& format);

// Hundredths of a decibel to a linear gain, 0 dB at most; -10000 and below is silence.
float DbToGain(int hundredthsDb);

// A set of auto-reset flags one thread waits on (the owner's refill thread);
// the mixer sets them when the play cursor passes a notification offset.
class AudioSignal {
 public:
  void Set(int flag);
  // The lowest flag set (cleared on return); blocks until one is.
  int Wait();
  // Offline rendering waits until the waiting thread has handled every flag
  // set so far and waits again (or until the time-out, or until it detached).
  void WaitHandled(int timeoutMs);
  // The waiting thread leaves for good.
  void Detach();

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  uint32_t flags_ = 0;
  bool busy_ = false;
  bool detached_ = false;
};

struct AudioNotification {
  uint32_t offset;  // byte offset in the buffer
  int flag;         // set on the signal when the play cursor passes it
};

class AudioDevice;

class AudioBuffer {
 public:
  const AudioFormat& format() const { return format_; }
  uint32_t size() const { return size_; }

  // Copies into the buffer at offset, wrapping around its end.
  bool Write(uint32_t offset, const void* data, uint32_t length);
  bool Fill(uint32_t offset, uint8_t value, uint32_t length);

  // Plays from the current position; loop wraps at the end, otherwise the
  // buffer stops there (and its position goes back to 0).
  bool Play(bool loop);
  void Stop();
  bool IsPlaying() const;
  bool IsLooping() const;
  bool SetPosition(uint32_t byteOffset);
  uint32_t GetPosition() const;
  // Nothing is ever lost here: restoring always succeeds.
  bool Restore() { return true; }

  void SetVolume(int hundredthsDb);
  int GetVolume() const;
  void SetPan(int hundredthsDb);  // negative: right side quieter; positive: left side
  int GetPan() const;
  // Positional buffers only.
  void SetPosition3D(float x, float y, float z);
  void SetDistances(float minDistance, float maxDistance);
  bool positional() const { return positional_; }

  void SetNotifications(std::shared_ptr<AudioSignal> signal, const std::vector<AudioNotification>& points);

  // The linear gains of the left and right outputs (tests, benchmark).
  void GetGains(float* left, float* right) const;

 private:
  friend class AudioDevice;
  friend class AudioMixer;
  AudioBuffer() = default;
  void UpdateGainsLocked();

  AudioDevice* device_ = nullptr;
  AudioFormat format_;
  uint32_t size_ = 0;
  uint32_t frames_ = 0;
  std::shared_ptr<std::vector<uint8_t>> data_;  // shared by duplicates
  bool positional_ = false;

  mutable std::mutex lock_;
  bool playing_ = false;
  bool loop_ = false;
  uint64_t position_ = 0;  // source frames, 16 fraction bits
  uint64_t step_ = 0;      // source frames per output frame, 16 fraction bits
  int volume_ = 0;
  int pan_ = 0;
  float x_ = 0, y_ = 0, z_ = 0;
  float minDistance_ = 1.0f, maxDistance_ = 1e9f;
  int32_t gainLeft_ = 32768, gainRight_ = 32768;  // Q15
  std::shared_ptr<AudioSignal> signal_;
  std::vector<AudioNotification> notifications_;
};

class AudioDevice {
 public:
  // A logical device on the process mixer, which is opened with the first
  // device (or runs offline). Null when no output device can be opened.
  static AudioDevice* Open();
  // Releases the device and every buffer it still owns.
  static void Close(AudioDevice* device);

  // Null for a format the mixer cannot play or a zero length.
  AudioBuffer* CreateBuffer(const AudioFormat& format, uint32_t bytes, bool positional);
  // A new buffer over the same data, with its own position and controls.
  AudioBuffer* Duplicate(const AudioBuffer* buffer);
  void ReleaseBuffer(AudioBuffer* buffer);

  // Distance attenuation of this device's positional buffers (1.0 by default).
  void SetRolloff(float rolloff);
  float rolloff() const { return rolloff_; }

 private:
  AudioDevice() = default;
  float rolloff_ = 1.0f;
};

// Offline mixing for tests: set before the first device opens.
void SetOfflineAudio(bool offline);
bool IsOfflineAudio();
// Mixes frames of 16-bit stereo at 22050 Hz; in offline mode also waits for
// the owners to handle each notification before mixing on.
void RenderAudio(int16_t* out, int frames);

// Capture: blocks are queued by their owner, filled in order and handed to
// the done callback (on the capture thread) when full or when reset.
struct CaptureBlock {
  uint8_t* data = nullptr;
  uint32_t capacity = 0;
  uint32_t recorded = 0;
  void* user = nullptr;
};

class AudioCapture {
 public:
  using Done = std::function<void(CaptureBlock* block)>;
  // Null when no capture device can be opened.
  static AudioCapture* Open(const AudioFormat& format, Done done);
  // Hands every queued block back through the done callback, then frees it.
  static void Close(AudioCapture* capture);
  void Queue(CaptureBlock* block);
  void Start();
  // Stops and hands every queued block back with what it holds.
  void Reset();

  // Takes recorded bytes (the device's callback, or FeedCaptureAudio).
  void Take(const uint8_t* bytes, size_t length);

 private:
  AudioCapture() = default;
  AudioFormat format_;
  Done done_;
  uint32_t device_ = 0;
  std::mutex lock_;
  std::vector<CaptureBlock*> queue_;
  bool started_ = false;
};

// Offline mode: the bytes every started capture records next.
void FeedCaptureAudio(const void* bytes, size_t length);

}  // namespace plat
