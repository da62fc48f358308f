// Playable sound instances. A Sound3D_Static holds a whole RIFF/WAVE file's
// samples in one buffer; a Sound3D_Stream is a 32 KB ring refilled by a
// thread of its own while it plays (MP3 files, decoded with libmpg123).
// Every buffer is positional: minimum distance 300, maximum 500 map pixels.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/audio/audio.h"

class SoundManager;
struct mpg123_handle_struct;

// Hundredths of a decibel for an instance volume (0..255) on a channel of
// volume 0..100; -10000 when either is 0 or less.
int VolumeToDb(int volume, int channelVolume);

class Sound {
 public:
  Sound(const char* path, int channel);
  virtual ~Sound();
  Sound(const Sound&) = delete;
  Sound& operator=(const Sound&) = delete;

  virtual bool Create(const uint8_t* data, size_t size);
  virtual bool Play(bool loop);

  bool SetVolume(int volume);
  bool ApplyVolume();
  bool SetPosition(int x, int y);
  bool IsPlaying() const;
  void Stop();
  bool RestoreBuffer();

  int volume() const { return volume_; }
  const std::string& path() const { return path_; }
  int channel() const { return channel_; }
  plat::AudioBuffer* buffer() const { return buffer_; }

 protected:
  // A positional buffer of the format with the distances set; false when the mixer refuses it.
  bool MakeBuffer(const plat::AudioFormat& format, uint32_t length);
  void ReleaseBuffer();

  plat::AudioBuffer* buffer_ = nullptr;
  SoundManager* manager_;
  int volume_ = 255;
  std::string path_;
  int channel_;
};

class Sound3D_Static : public Sound {
 public:
  using Sound::Sound;
  bool Create(const uint8_t* data, size_t size) override;
  bool Play(bool loop) override;
  virtual bool GetFormat(const uint8_t* data, size_t size, plat::AudioFormat* format);

 protected:
  bool FillBuffer();
  int dataSize_ = 0;
  const uint8_t* data_ = nullptr;  // the wave data inside the entry's bytes
};

class WaveFileSound : public Sound3D_Static {
 public:
  using Sound3D_Static::Sound3D_Static;
  // RIFF/WAVE with "fmt " before "data"; lengths are taken only as far as
  // the bytes given. Sets the data span on success.
  bool GetFormat(const uint8_t* data, size_t size, plat::AudioFormat* format) override;
};

class Sound3D_Stream : public Sound {
 public:
  static constexpr uint32_t kRingSize = 0x8000;
  static constexpr uint32_t kHalf = 0x4000;

  using Sound::Sound;
  ~Sound3D_Stream() override;
  bool Create(const uint8_t* data, size_t size) override;
  bool Play(bool loop) override;
  virtual bool GetFormat(const uint8_t* data, size_t size, plat::AudioFormat* format);
  // Fills length bytes (silence past the end); false once the source is spent.
  virtual bool Read(uint8_t* destination, uint32_t length);
  virtual bool Rewind();

 protected:
  bool StartNotifyThread();
  void StopNotifyThread();
  void RefillThread();
  void FillAll(bool loop);
  bool FillHalf(uint32_t offset);

  std::shared_ptr<plat::AudioSignal> events_;  // 0: first half played, 1: second half played, 2: stop
  int endCount_ = 0;
  bool loop_ = false;
  int endHalf_ = -1;  // offset of the half holding the source's last bytes, -1 while more follow
  const uint8_t* source_ = nullptr;
  size_t sourceSize_ = 0;
  std::thread refill_;
  std::mutex fill_;  // the decoder and the fill state: Play's first fill against the refill thread
  uint8_t staging_[kHalf];
};

class Mp3StreamSound : public Sound3D_Stream {
 public:
  Mp3StreamSound(const char* path, int channel);
  ~Mp3StreamSound() override;
  bool GetFormat(const uint8_t* data, size_t size, plat::AudioFormat* format) override;
  bool Read(uint8_t* destination, uint32_t length) override;
  bool Rewind() override;

 private:
  bool Feed(const uint8_t* data, size_t size);
  mpg123_handle_struct* decoder_ = nullptr;
  uint8_t decoded_[16384];
};
