// An AVI file played for the game to draw itself: frames decoded into the
// display's 16-bit format and the sound played through the wave output one
// second at a time, both stepped by a timer thread at the frame rate.
// Nothing in the game opens a player.
//
// The timer thread decodes into a frame of its own and hands it over under
// a lock; GetImage copies the latest frame for the main thread, so drawing
// never reads pixels that are being written.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "client/src/media/AviSource.h"
#include "platform/sys/timer.h"

namespace plat { class AudioBuffer; }

// Rows point at the pixels of the frame, the bitmap's last row first.
struct AviImage {
  int width = 0;
  int height = 0;
  std::vector<const uint16_t*> rows;
};

class AviPlayer {
 public:
  enum State { kStopped = 0, kPlaying = 1, kLooped = 2 };

  // Null when the file cannot be opened, has no video or cannot be decoded
  // into the display's format.
  static AviPlayer* Open(const char* path);
  static void Play(AviPlayer* player, int volume, bool loop);
  static void Resume(AviPlayer* player);
  static void Stop(AviPlayer* player);
  static void SetVolume(AviPlayer* player, int volume);
  static void SetFrame(AviPlayer* player, int frame);
  static int GetFrame(AviPlayer* player);  // -1 without a player
  // Null when no frame was decoded yet.
  static const AviImage* GetImage(AviPlayer* player);
  static void Close(AviPlayer* player);
  // Players open now (the library stays open while any is).
  static int OpenCount();

  // The timer's step, each frame interval (only while the game window is
  // active); tests call it by hand with g_manualMediaTimers set.
  static void TimerProc(void* player);

  int state() const { return state_; }
  int framesPerSecond() const { return fps_; }
  uint32_t interval() const { return interval_; }
  int half() const { return half_; }
  plat::AudioBuffer* audio() const { return audio_; }
  uint32_t audioBytesPerSecond() const { return bytesPerSecond_; }

  ~AviPlayer();
  AviPlayer(const AviPlayer&) = delete;
  AviPlayer& operator=(const AviPlayer&) = delete;

 private:
  AviPlayer() = default;
  void Start(bool fromCurrent);
  void Step();
  void NextFrame();
  void FeedAudio();
  void StopAudioAndTimer();

  std::unique_ptr<AviSource> source_;
  int state_ = kStopped;
  int fps_ = 0;
  bool loop_ = false;
  uint32_t interval_ = 0;
  uint32_t last_ = 0;
  int length_ = 0;
  int first_ = 0;
  int end_ = 0;
  int current_ = 0;
  AviVideoInfo info_;
  AviTargetFormat target_;
  int audioRate_ = 0;
  int volume_ = 0;
  plat::AudioBuffer* audio_ = nullptr;
  uint32_t bytesPerSecond_ = 0;
  uint32_t frameBytes_ = 0;  // bytes of one sample of all channels
  std::vector<uint8_t> second_;  // one second of samples
  uint8_t silence_ = 0;
  int half_ = 0;
  bool audioPlaying_ = false;

  std::mutex step_;  // the player's state: timer steps against the main thread
  std::vector<uint16_t> decoding_;  // written under step_
  std::mutex frame_;  // the frame handed over
  std::vector<uint16_t> latest_;
  bool haveFrame_ = false;
  std::vector<uint16_t> shown_;  // the main thread's copy
  AviImage image_;
  plat::sys::PeriodicTimer timer_;
};
