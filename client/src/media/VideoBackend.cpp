/*
 * Implements the video graph on top of the platform's playback object and provides the replaceable
 * factory that creates it. RenderFile must succeed before the graph can be run, positioned or
 * shown; until then those calls return kVideoNoObject. Events travel the other way: Push queues
 * them under eventLock_ and posts a message to the notify window, whose thread then collects them
 * with GetEvent. The lock is needed because the end of the file is reported from the playback
 * thread.
 */
#include "client/src/media/VideoBackend.h"

#include <cstring>
#include <deque>
#include <mutex>
#include <utility>

#include "platform/fs/path.h"
#include "platform/text/codepage.h"
#include "platform/video/playback.h"
#include "platform/window/window.h"

namespace {

// A graph over the platform's video playback: one file, its picture window
// and its sound. Events are queued by the playback thread (the end of the
// file) and taken by the main thread after the posted notification.
class PlaybackGraph : public VideoBackend {
 public:
  // playback_ is the first member declared and would by default be destroyed last, after the queue
  // and lock that its completion callback uses through Push.
  ~PlaybackGraph() override {
    // The playback thread may still report the end: stop it before the queue goes.
    playback_.reset();
  }

  int32_t RenderFile(const std::u16string& path) override {
    if (playback_) return kVideoFail;  // one file a graph
    const std::string host = plat::fs::ResolvePath(plat::text::Utf16ToGbk(path));
    // A failed open leaves playback_ null, so RenderFile may be called again on the same graph.
    playback_ = plat::video::Playback::Open(host);
    if (!playback_) return kVideoCannotRender;
    playback_->SetOnComplete([this] { Push({kVideoEventComplete, 0, 0}); });
    return kVideoOk;
  }

  int32_t Run() override {
    if (!playback_) return kVideoNoObject;
    // Read before Run changes it, so that running an already running graph queues no second event.
    const bool starts = !playback_->running();
    playback_->Run();
    if (starts) Push({kVideoEventPaused, kVideoOk, 0});  // the graph has gone through its change of state
    return kVideoOk;
  }
  int32_t Pause() override {
    if (!playback_) return kVideoNoObject;
    playback_->Pause();
    return kVideoOk;
  }
  int32_t Stop() override {
    if (!playback_) return kVideoNoObject;
    playback_->Stop();
    return kVideoOk;
  }

  int32_t SetCurrentPosition(int64_t position) override {
    if (!playback_) return kVideoNoObject;
    if (position < 0) return kVideoInvalidArgument;
    // Positions arrive in 100 ns units and playback counts microseconds: 10,000,000 becomes
    // 1,000,000, one second. A remainder is dropped, so 15 becomes 1.
    playback_->SetPositionUs(position / 10);
    return kVideoOk;
  }
  int32_t GetCurrentPosition(int64_t* position) override {
    if (!playback_) return kVideoNoObject;
    *position = playback_->PositionUs() * 10;
    return kVideoOk;
  }
  int32_t GetStopPosition(int64_t* position) override {
    if (!playback_) return kVideoNoObject;
    *position = playback_->DurationUs() * 10;
    return kVideoOk;
  }
  // Pictures and sound run at their own speed only.
  int32_t SetRate(double rate) override {
    if (!playback_) return kVideoNoObject;
    return rate == 1.0 ? kVideoOk : kVideoNotImplemented;
  }
  int32_t GetRate(double* rate) override {
    if (!playback_) return kVideoNoObject;
    *rate = 1.0;
    return kVideoOk;
  }

  int32_t SetVolume(int32_t volume) override {
    if (!playback_) return kVideoNoObject;
    // The range is checked before the sound track, so a bad value gives kVideoInvalidArgument even
    // for a silent file.
    if (volume < -10000 || volume > 0) return kVideoInvalidArgument;
    if (!playback_->info().hasAudio) return kVideoNotConnected;
    playback_->SetVolume(volume);
    return kVideoOk;
  }
  int32_t GetVolume(int32_t* volume) override {
    if (!playback_) return kVideoNoObject;
    if (!playback_->info().hasAudio) return kVideoNotConnected;
    *volume = playback_->volume();
    return kVideoOk;
  }

  int32_t SetOwner(plat::Window* owner) override {
    if (int32_t r = NeedVideo(); VideoFailed(r)) return r;
    owner_ = owner;
    // Only a real owner can fail here; detaching with null succeeds whatever playback answers.
    if (!playback_->SetOwner(owner) && owner) {
      owner_ = nullptr;
      return kVideoFail;  // the desktop gives no child window
    }
    return kVideoOk;
  }
  int32_t SetWindowStyle(uint32_t styles) override {
    if (int32_t r = NeedVideo(); VideoFailed(r)) return r;
    styles_ = styles;
    return kVideoOk;
  }
  int32_t SetWindowPosition(int x, int y, int width, int height) override {
    if (int32_t r = NeedWindow(); VideoFailed(r)) return r;
    if (width <= 0 || height <= 0) return kVideoInvalidArgument;
    playback_->SetBounds(x, y, width, height);
    return kVideoOk;
  }
  int32_t SetVisible(bool visible) override {
    if (int32_t r = NeedWindow(); VideoFailed(r)) return r;
    playback_->Show(visible);
    return kVideoOk;
  }
  // Full screen covers the owner's whole client area; leaving it puts the
  // window back where it was.
  int32_t SetFullScreen(bool on) override {
    if (int32_t r = NeedWindow(); VideoFailed(r)) return r;
    // Without this return a second call with true would overwrite saved_ with the full-screen
    // bounds, and the old place would be lost.
    if (on == fullScreen_) return kVideoOk;
    if (on) {
      playback_->GetBounds(&saved_[0], &saved_[1], &saved_[2], &saved_[3]);
      int width = 0, height = 0;
      owner_->GetClientSize(&width, &height);
      playback_->SetBounds(0, 0, width, height);
    } else {
      playback_->SetBounds(saved_[0], saved_[1], saved_[2], saved_[3]);
    }
    fullScreen_ = on;
    return kVideoOk;
  }
  int32_t GetFullScreen(bool* on) override {
    if (int32_t r = NeedVideo(); VideoFailed(r)) return r;
    *on = fullScreen_;
    return kVideoOk;
  }
  // A 40-byte bitmap header followed by 32-bit pixels, last row first.
  int32_t GetCurrentImage(std::vector<uint8_t>* image) override {
    if (int32_t r = NeedVideo(); VideoFailed(r)) return r;
    std::vector<uint8_t> bgra;
    int width = 0, height = 0;
    if (!playback_->CopyPicture(&bgra, &width, &height)) return kVideoFail;
    const size_t row = static_cast<size_t>(width) * 4;
    // Header fields not set below stay 0. A 320 x 240 picture has rows of 1280 bytes and 307200
    // bytes of pixels, 307240 with the header. Rows of 32-bit pixels need no padding.
    image->assign(40 + row * height, 0);
    uint8_t* h = image->data();
    auto put32 = [&](int at, uint32_t v) { std::memcpy(h + at, &v, 4); };
    put32(0, 40);
    put32(4, static_cast<uint32_t>(width));
    put32(8, static_cast<uint32_t>(height));
    h[12] = 1;   // planes
    h[14] = 32;  // bits per pixel
    put32(20, static_cast<uint32_t>(row * height));
    // Turns the picture upside down: with a height of 240, source row 0 lands in row 239 and
    // source row 239 directly after the header.
    for (int y = 0; y < height; ++y) std::memcpy(h + 40 + row * (height - 1 - y), bgra.data() + row * y, row);
    return kVideoOk;
  }

  // Events already queued are not announced again; only a later Push posts to the new window.
  int32_t SetNotifyWindow(plat::Window* window, uint32_t message, intptr_t param) override {
    std::lock_guard<std::mutex> hold(eventLock_);
    notifyWindow_ = window;
    notifyMessage_ = message;
    notifyParam_ = param;
    return kVideoOk;
  }
  bool GetEvent(VideoEvent* event) override {
    std::lock_guard<std::mutex> hold(eventLock_);
    if (events_.empty()) return false;
    *event = events_.front();
    events_.pop_front();
    return true;
  }
  int32_t WaitForCompletion(int32_t* eventCode) override {
    if (!playback_) return kVideoNoObject;
    const bool completed = playback_->WaitForEnd();
    *eventCode = completed ? kVideoEventComplete : 0;
    return completed ? kVideoOk : kVideoFalse;
  }

 private:
  // Guards the calls that need a picture: no file gives kVideoNoObject, a file with sound only
  // kVideoNotConnected.
  int32_t NeedVideo() const {
    if (!playback_) return kVideoNoObject;
    return playback_->info().hasVideo ? kVideoOk : kVideoNotConnected;
  }
  // Adds to NeedVideo that the picture window must exist, for the calls that move or show it.
  int32_t NeedWindow() const {
    if (int32_t r = NeedVideo(); VideoFailed(r)) return r;
    return playback_->HasSurface() ? kVideoOk : kVideoFail;
  }
  // Runs on the main thread from Run and on the playback thread at the end of the file. Each event
  // posts its own message, so a receiver that empties the queue at once will get later messages
  // with nothing left to take.
  void Push(const VideoEvent& event) {
    std::lock_guard<std::mutex> hold(eventLock_);
    events_.push_back(event);
    if (notifyWindow_) plat::PostMessage(notifyWindow_, notifyMessage_, 0, notifyParam_);
  }

  // Null until RenderFile succeeds, then kept for the life of the graph.
  std::unique_ptr<plat::video::Playback> playback_;
  plat::Window* owner_ = nullptr;
  uint32_t styles_ = 0;
  bool fullScreen_ = false;
  // x, y, width and height from before full screen; meaningful only while fullScreen_ is true.
  int saved_[4] = {};
  std::mutex eventLock_;
  std::deque<VideoEvent> events_;
  plat::Window* notifyWindow_ = nullptr;
  uint32_t notifyMessage_ = 0;
  intptr_t notifyParam_ = 0;
};

int32_t PlaybackGraphFactory(std::unique_ptr<VideoBackend>* graph) {
  *graph = std::make_unique<PlaybackGraph>();
  return kVideoOk;
}

// The local static is built on first use, so the factory is ready even if it is asked for during
// static initialisation.
VideoBackendFactory& BackendFactory() {
  static VideoBackendFactory factory = PlaybackGraphFactory;
  return factory;
}

}  // namespace

int32_t CreateVideoBackend(std::unique_ptr<VideoBackend>* graph) {
  graph->reset();
  int32_t result = BackendFactory()(graph);
  // Holds a replaced factory to the same contract: success without a graph becomes a failure, and
  // after a failure the caller's pointer is empty.
  if (!VideoFailed(result) && !*graph) result = kVideoFail;
  if (VideoFailed(result)) graph->reset();
  return result;
}

VideoBackendFactory SetVideoBackendFactory(VideoBackendFactory factory) {
  // Calling an empty std::function would throw, so the stored factory is never left empty.
  if (!factory) factory = PlaybackGraphFactory;
  return std::exchange(BackendFactory(), std::move(factory));
}
