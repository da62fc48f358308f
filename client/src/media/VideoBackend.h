// The media graph under VideoPlayer: a file rendered into a video window
// over an owner window and an audio output, run, stopped and positioned,
// with its events taken one by one after a posted notification.
//
// CreateVideoBackend builds graphs over the platform's video playback
// (FFmpeg's decoders, a child window of the game window, the audio mixer).
// Tests put a fake of their own in with SetVideoBackendFactory.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plat { class Window; }

// Result codes: negative is a failure, 0 success, 1 success with "false".
enum : int32_t {
  kVideoOk = 0,
  kVideoFalse = 1,
  kVideoNotImplemented = static_cast<int32_t>(0x80004001u),
  kVideoNoInterface = static_cast<int32_t>(0x80004002u),
  kVideoNoObject = static_cast<int32_t>(0x80004003u),  // no graph built
  kVideoFail = static_cast<int32_t>(0x80004005u),
  kVideoInvalidArgument = static_cast<int32_t>(0x80070057u),
  kVideoClassNotRegistered = static_cast<int32_t>(0x80040154u),
  kVideoNotConnected = static_cast<int32_t>(0x80040209u),  // no video in the rendered file
  kVideoCannotRender = static_cast<int32_t>(0x80040218u),  // missing or unreadable file
};
inline bool VideoFailed(int32_t result) { return result < 0; }

// Event codes taken with VideoBackend::GetEvent.
enum : int32_t {
  kVideoEventComplete = 0x01,
  kVideoEventUserAbort = 0x02,
  kVideoEventErrorAbort = 0x03,
  kVideoEventPaused = 0x0E,  // a change of state has been carried out (a run starts through it)
};

struct VideoEvent {
  int32_t code = 0;
  intptr_t param1 = 0;
  intptr_t param2 = 0;
};

// Styles of the video window.
enum : uint32_t {
  kVideoStyleChild = 0x40000000u,
  kVideoStyleVisible = 0x10000000u,
  kVideoStyleClipSiblings = 0x04000000u,
  kVideoStyleClipChildren = 0x02000000u,
};

// One graph. All calls on the main thread.
class VideoBackend {
 public:
  virtual ~VideoBackend() = default;

  // Builds the playing chain for a file (a wide path).
  virtual int32_t RenderFile(const std::u16string& path) = 0;

  // Control.
  virtual int32_t Run() = 0;
  virtual int32_t Pause() = 0;
  virtual int32_t Stop() = 0;

  // Position, in units of 100 ns.
  virtual int32_t SetCurrentPosition(int64_t position) = 0;
  virtual int32_t GetCurrentPosition(int64_t* position) = 0;
  virtual int32_t GetStopPosition(int64_t* position) = 0;
  virtual int32_t SetRate(double rate) = 0;
  virtual int32_t GetRate(double* rate) = 0;

  // Audio volume in hundredths of a decibel (-10000 silent .. 0 full).
  virtual int32_t SetVolume(int32_t volume) = 0;
  virtual int32_t GetVolume(int32_t* volume) = 0;

  // The video window. Null owner: the window stands alone.
  virtual int32_t SetOwner(plat::Window* owner) = 0;
  virtual int32_t SetWindowStyle(uint32_t styles) = 0;
  virtual int32_t SetWindowPosition(int x, int y, int width, int height) = 0;
  virtual int32_t SetVisible(bool visible) = 0;
  virtual int32_t SetFullScreen(bool on) = 0;
  virtual int32_t GetFullScreen(bool* on) = 0;
  // A copy of the picture shown now (a bottom-up device-independent bitmap).
  virtual int32_t GetCurrentImage(std::vector<uint8_t>* image) = 0;

  // Events: while any is pending, `message` is posted to `window` with
  // `param` as its second parameter (null window: no notifications).
  virtual int32_t SetNotifyWindow(plat::Window* window, uint32_t message, intptr_t param) = 0;
  // Takes the next pending event; false when none waits.
  virtual bool GetEvent(VideoEvent* event) = 0;
  // Blocks until the graph completes or aborts; the ending event's code.
  virtual int32_t WaitForCompletion(int32_t* eventCode) = 0;
};

// Builds a graph; a failure leaves *graph empty and is returned.
int32_t CreateVideoBackend(std::unique_ptr<VideoBackend>* graph);

// Replaces what builds graphs (tests); an empty factory puts the platform's
// graphs back. Returns the previous one.
using VideoBackendFactory = std::function<int32_t(std::unique_ptr<VideoBackend>* graph)>;
VideoBackendFactory SetVideoBackendFactory(VideoBackendFactory factory);
