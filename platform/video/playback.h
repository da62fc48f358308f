// A video file played in real time: its pictures shown in a VideoSurface
// over a game window on a thread of its own, its sound played through the
// audio mixer, both from one clock that starts when it runs.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/video/media.h"
#include "platform/video/surface.h"

namespace plat {
class AudioBuffer;
class AudioDevice;
class Window;
}  // namespace plat

namespace plat::video {

class Playback {
 public:
  // Null when the file cannot be read. The path is the host's.
  static std::unique_ptr<Playback> Open(const std::string& path);
  ~Playback();
  Playback(const Playback&) = delete;
  Playback& operator=(const Playback&) = delete;

  const StreamInfo& info() const { return info_; }

  // The picture window over the owner's client area (null owner: none).
  // False when the file has no pictures or the desktop gives no window.
  bool SetOwner(plat::Window* owner);
  bool HasSurface() const { return surface_ != nullptr; }
  void SetBounds(int x, int y, int width, int height);
  void GetBounds(int* x, int* y, int* width, int* height) const;
  void Show(bool visible);

  void Run();
  void Pause();
  void Stop();
  bool running() const;

  int64_t PositionUs() const;
  void SetPositionUs(int64_t position);
  int64_t DurationUs() const { return info_.durationUs; }

  // Hundredths of a decibel (-10000 silent .. 0 full).
  void SetVolume(int volume);
  int volume() const { return volume_; }

  // Called on the playback thread when the end is reached while running.
  void SetOnComplete(std::function<void()> done);
  // Blocks until the end is reached; false when it stopped short of it.
  bool WaitForEnd();

  // The picture shown last (BGRA, top row first, at the video's size).
  bool CopyPicture(std::vector<uint8_t>* bgra, int* width, int* height) const;

 private:
  Playback() = default;
  void Loop();
  void StopThread();
  int64_t ClockUs() const;  // lock held
  void StartAudio();        // lock held

  std::string path_;
  StreamInfo info_;
  std::unique_ptr<MediaReader> reader_;
  std::unique_ptr<VideoSurface> surface_;
  int x_ = 0, y_ = 0;

  plat::AudioDevice* audioDevice_ = nullptr;
  plat::AudioBuffer* audio_ = nullptr;
  int volume_ = 0;

  mutable std::mutex lock_;
  std::condition_variable wake_;
  std::thread thread_;
  bool running_ = false;
  bool quit_ = false;
  bool ended_ = false;
  int64_t baseUs_ = 0;       // the position when the clock started (or stands)
  int64_t startTicks_ = 0;   // steady clock at the start, microseconds
  bool pendingValid_ = false;
  int64_t pendingUs_ = 0;    // the decoded frame waiting for its time
  bool readerDone_ = false;
  std::function<void()> done_;
  std::vector<uint8_t> picture_;  // the last frame shown, at the video's size
  std::vector<uint8_t> scaled_;   // the same at the surface's size
};

}  // namespace plat::video
