// A music track decoded from MP3 by Mp3AudioDecoder (from memory or from a
// file stream) into a looping wave-output buffer of four quarter-second
// blocks, refilled one block every 250 ms by a timer thread. Part of the
// older music paths that nothing in the game starts.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "platform/sys/timer.h"

namespace plat { class AudioBuffer; }
class DataStream;
class Mp3AudioDecoder;

// Tests drive the media timers by hand: while set, players start no timer
// thread and the test calls their timer step itself.
extern std::atomic<bool> g_manualMediaTimers;

class StreamedMusic {
 public:
  enum State { kEnded = 1, kPlaying = 2, kRestarted = 3 };

  // Null when the file is missing, cannot be decoded or the wave output
  // cannot make the buffer.
  static StreamedMusic* Open(const char* path, bool fromMemory);
  ~StreamedMusic();
  StreamedMusic(const StreamedMusic&) = delete;
  StreamedMusic& operator=(const StreamedMusic&) = delete;

  // Only when not already playing.
  bool Play(int volume, bool loop);
  void Stop();
  void SetVolume(int volume);
  // What the timer does every 250 ms (only while the game window is active).
  void Tick();

  int state() const { return state_; }
  int rate() const { return rate_; }
  bool stereo() const { return stereo_; }
  uint32_t blockBytes() const { return block_; }
  int nextBlock() const { return next_; }
  plat::AudioBuffer* buffer() const { return buffer_; }

 private:
  StreamedMusic() = default;
  void FillBlock();
  static void TimerProc(void* self);

  Mp3AudioDecoder* decoder_ = nullptr;
  DataStream* input_ = nullptr;
  uint8_t* whole_ = nullptr;  // the file when read into memory
  int rate_ = 0;
  bool stereo_ = false;
  uint32_t block_ = 0;
  uint8_t* decoded_ = nullptr;  // one block
  plat::AudioBuffer* buffer_ = nullptr;
  int next_ = 0;
  int volume_ = 0;
  bool loop_ = false;
  int state_ = 0;
  std::mutex lock_;  // the timer's step against the main thread's calls
  plat::sys::PeriodicTimer timer_;
};
