// A video file played by a media graph (VideoBackend.h) in a video window
// laid over the game window: the intro video of start-up loading. While it
// plays, the game window's procedure is replaced (HookVideoWndProc) so that
// Esc and the graph's notifications reach the player.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "client/src/media/VideoBackend.h"

namespace plat { class Window; }

// Posted to the notify window while graph events wait; lParam: the player.
constexpr uint32_t kMsgVideoNotify = 0x8001;
// Posted to stop the remembered player (Esc, or the end of a video).
constexpr uint32_t kMsgVideoStop = 0x8002;

class VideoPlayer {
 public:
  VideoPlayer();
  VideoPlayer(const VideoPlayer&) = delete;
  VideoPlayer& operator=(const VideoPlayer&) = delete;
  ~VideoPlayer();

  // Result codes of VideoBackend.h: negative is a failure.
  int32_t CreateGraph();
  // A GBK path of at most 259 bytes.
  int32_t Open(const char* path, bool loop);
  // Lays the video window over the window's client area (null: only checks
  // that the graph has a video window).
  int32_t AttachWindow(plat::Window* window);
  // Graph events go to the window (null: the owner) as kMsgVideoNotify.
  int32_t SetNotifyWindow(plat::Window* window = nullptr);
  void Play();
  bool IsPlaying() const { return playing_; }
  int32_t Stop();
  void ReleaseAll();

  // Stops the graph without touching the video window.
  int32_t Halt();
  // Not playing, or at or past the stop position (which clears playing).
  bool HasFinished();
  // Starts again from the beginning when finished; true when it did.
  bool RestartIfFinished();
  bool IsLooping() const { return loop_; }
  int32_t SetRate(double rate);
  double GetRate();
  // Hundredths of a decibel.
  int32_t SetAudioVolume(int32_t volume);
  int32_t GetAudioVolume();
  // The video window as a child covering the owner's client area.
  int32_t FitToOwner();
  int32_t SetFullScreen(bool on);
  // Blocks until the graph ends; the ending event's code.
  int32_t WaitForCompletion();
  // Pauses, copies the picture shown, runs again.
  int32_t GrabFrame(std::vector<uint8_t>* image);
  int32_t ShowWindow(bool visible);
  // Takes every pending graph event; true when one ended the video
  // (completion or user abort).
  bool DrainEvents();

  plat::Window* owner() const { return owner_; }

 private:
  std::unique_ptr<VideoBackend> graph_;
  bool playing_ = false;
  bool fullScreen_ = false;
  plat::Window* owner_ = nullptr;
  bool loop_ = false;
};

// On: remembers the window's procedure and installs VideoWndProc; off: puts
// the remembered procedure back and forgets the player of the last
// notification.
void HookVideoWndProc(plat::Window* window, bool on);
void SetVideoSkippable(bool flag);
intptr_t VideoWndProc(plat::Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam);
