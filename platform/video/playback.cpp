/*
 * Plays a file against a steady clock: the sound is decoded whole into a mixer buffer when the
 * file is opened, and a thread started by Run decodes, times and presents the pictures. The shared
 * state is guarded by lock_, which Loop lets go while it decodes, converts or calls back. The
 * reader has no lock, so SetPositionUs and the destructor first stop the thread through
 * StopThread. Position is baseUs_ plus the time since startTicks_ while running, and baseUs_ alone
 * otherwise.
 */
#include "platform/video/playback.h"

#include <algorithm>
#include <chrono>

#include "platform/audio/audio.h"

namespace plat::video {

namespace {

int64_t NowUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

constexpr int kFrameBytes = plat::kMixChannels * 2;  // the sound is kept as the mixer's own format

// Cuts to whole sample frames before multiplying, so the offset never falls between two channels.
// At 44100 Hz in 16-bit stereo, 500000 us would be 22050 frames, or byte 88200.
uint32_t AudioOffset(int64_t us) {
  return static_cast<uint32_t>(us * plat::kMixRate / 1000000) * kFrameBytes;
}

}  // namespace

std::unique_ptr<Playback> Playback::Open(const std::string& path) {
  std::unique_ptr<MediaReader> reader = MediaReader::Open(path);
  if (!reader) return nullptr;
  std::unique_ptr<Playback> p(new Playback);
  p->path_ = path;
  p->info_ = reader->info();
  p->reader_ = std::move(reader);
  std::vector<int16_t> samples;
  if (p->info_.hasAudio && p->reader_->ReadAllAudio(plat::kMixRate, plat::kMixChannels, &samples)) {
    // Without an output device the file still plays, silently.
    p->audioDevice_ = plat::AudioDevice::Open();
    const auto bytes = static_cast<uint32_t>(samples.size() * sizeof(int16_t));
    if (p->audioDevice_) p->audio_ = p->audioDevice_->CreateBuffer({plat::kMixRate, plat::kMixChannels, 16}, bytes, false);
    if (p->audio_) p->audio_->Write(0, samples.data(), bytes);
    // Loop ends playback at durationUs, so a sound longer than the file claimed extends it;
    // otherwise its tail would be cut.
    p->info_.durationUs = std::max<int64_t>(p->info_.durationUs,
                                            static_cast<int64_t>(samples.size() / plat::kMixChannels) * 1000000 / plat::kMixRate);
  }
  return p;
}

Playback::~Playback() {
  // The thread uses the reader, the surface and this object's state, so it must be gone before any
  // of them. Destroying a std::thread that was not joined would also end the program.
  StopThread();
  surface_.reset();
  if (audioDevice_) plat::AudioDevice::Close(audioDevice_);  // with its buffer
}

bool Playback::SetOwner(plat::Window* owner) {
  std::unique_ptr<VideoSurface> surface;
  if (owner && info_.hasVideo) surface = VideoSurface::Create(owner);
  // The surface is created before the lock is taken and swapped in under it, because Loop looks at
  // surface_ from its own thread.
  std::lock_guard<std::mutex> hold(lock_);
  surface_ = std::move(surface);
  x_ = y_ = 0;
  return surface_ != nullptr;
}

void Playback::SetBounds(int x, int y, int width, int height) {
  std::lock_guard<std::mutex> hold(lock_);
  if (!surface_) return;
  x_ = x, y_ = y;
  surface_->SetBounds(x, y, width, height);
}

void Playback::GetBounds(int* x, int* y, int* width, int* height) const {
  std::lock_guard<std::mutex> hold(lock_);
  *x = x_, *y = y_;
  *width = *height = 0;
  if (surface_) surface_->GetSize(width, height);
}

void Playback::Show(bool visible) {
  std::lock_guard<std::mutex> hold(lock_);
  if (!surface_) return;
  surface_->Show(visible);
  if (visible && !picture_.empty()) {
    // Shown again (or for the first time) with the picture it stands at.
    int w = 0, h = 0;
    surface_->GetSize(&w, &h);
    // Only the video-size picture is used here; a surface of another size waits for the next
    // frame, which Loop scales for it.
    if (w == info_.width && h == info_.height) surface_->Present(picture_.data(), w, h);
  }
}

// Not limited to the duration; Pause and PositionUs do that themselves.
int64_t Playback::ClockUs() const {
  if (!running_) return baseUs_;
  return baseUs_ + (NowUs() - startTicks_);
}

void Playback::StartAudio() {
  if (!audio_) return;
  audio_->Stop();
  const uint32_t offset = AudioOffset(baseUs_);
  // Started past the end of the sound, the pictures go on without it.
  if (offset >= audio_->size()) return;
  audio_->SetPosition(offset);
  audio_->SetVolume(volume_);
  audio_->Play(false);
}

void Playback::Run() {
  if (running()) return;
  // Assigning to a std::thread that is still joinable ends the program, so a finished thread is
  // joined first.
  StopThread();  // a thread that reached the end has left its loop already
  std::lock_guard<std::mutex> hold(lock_);
  // Set before the thread exists, since Loop leaves at once when it finds this false. After an end
  // the clock stands at the duration, so running again without a new position ends again directly.
  running_ = true;
  ended_ = false;
  startTicks_ = NowUs();
  StartAudio();
  thread_ = std::thread([this] { Loop(); });
}

void Playback::Pause() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    // The clock must be read before running_ is cleared, because afterwards ClockUs returns the
    // old baseUs_.
    if (running_) baseUs_ = std::min(ClockUs(), info_.durationUs);
    running_ = false;
    if (audio_) audio_->Stop();
    wake_.notify_all();
  }
  // Outside the lock: the thread needs it to leave its loop, so joining while holding it would
  // deadlock.
  StopThread();
}

// Keeps the position, as Pause does; going back to the start takes SetPositionUs(0).
void Playback::Stop() { Pause(); }

bool Playback::running() const {
  std::lock_guard<std::mutex> hold(lock_);
  return running_;
}

int64_t Playback::PositionUs() const {
  std::lock_guard<std::mutex> hold(lock_);
  return std::min(ClockUs(), info_.durationUs);
}

void Playback::SetPositionUs(int64_t position) {
  const bool wasRunning = running();
  // Joins the thread, which leaves the reader free for the seek below.
  Pause();
  {
    std::lock_guard<std::mutex> hold(lock_);
    baseUs_ = std::clamp<int64_t>(position, 0, info_.durationUs);
    ended_ = false;
    // The waiting frame belongs to the old position.
    pendingValid_ = false;
    // A reader that has decoded nothing yet stands at the start already
    // (some files cannot seek at all).
    if (!info_.hasVideo)
      readerDone_ = true;
    else if (baseUs_ == 0 && reader_->atStart())
      readerDone_ = false;
    else
      readerDone_ = !reader_->Seek(baseUs_);
  }
  if (wasRunning) Run();
}

void Playback::SetVolume(int volume) {
  std::lock_guard<std::mutex> hold(lock_);
  volume_ = std::clamp(volume, -10000, 0);
  if (audio_) audio_->SetVolume(volume_);
}

void Playback::SetOnComplete(std::function<void()> done) {
  std::lock_guard<std::mutex> hold(lock_);
  done_ = std::move(done);
}

bool Playback::WaitForEnd() {
  std::unique_lock<std::mutex> hold(lock_);
  // Returns at once when nothing is running, and true only if the last run reached the end.
  wake_.wait(hold, [this] { return ended_ || !running_; });
  return ended_;
}

bool Playback::CopyPicture(std::vector<uint8_t>* bgra, int* width, int* height) const {
  std::lock_guard<std::mutex> hold(lock_);
  if (picture_.empty()) return false;
  *bgra = picture_;
  *width = info_.width;
  *height = info_.height;
  return true;
}

void Playback::StopThread() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    // Changed under the lock so that Loop cannot miss it between testing its condition and
    // starting to wait.
    quit_ = true;
    wake_.notify_all();
  }
  if (thread_.joinable()) thread_.join();
  std::lock_guard<std::mutex> hold(lock_);
  quit_ = false;
}

void Playback::Loop() {
  // Length of one frame: 25/1 gives 40000 us. It is the measure for dropping late frames.
  const int64_t frameUs = info_.hasVideo ? static_cast<int64_t>(info_.rateDen) * 1000000 / std::max<uint32_t>(info_.rateNum, 1) : 0;
  std::unique_lock<std::mutex> hold(lock_);
  while (!quit_ && running_) {
    if (info_.hasVideo && !pendingValid_ && !readerDone_) {
      // Only this thread reads while it runs; seeks stop it first.
      hold.unlock();
      int64_t at = 0;
      const bool got = reader_->NextFrame(&at);
      hold.lock();
      if (got)
        pendingValid_ = true, pendingUs_ = at;
      else
        readerDone_ = true;
      // Starts over because a pause or quit may have come while the lock was free.
      continue;
    }
    const int64_t now = ClockUs();
    if (pendingValid_ && pendingUs_ <= now) {
      pendingValid_ = false;
      // At 25 frames a second, a frame more than 80000 us late is skipped. This also runs through
      // the frames between the keyframe a seek landed on and the position asked for.
      if (now - pendingUs_ > 2 * frameUs && !readerDone_) continue;  // behind: drop it and catch up
      int w = info_.width, h = info_.height;
      if (surface_) surface_->GetSize(&w, &h);
      // Scaling takes long, so other calls may go on meanwhile. picture is local and scaled_ is
      // used by this thread alone.
      hold.unlock();
      std::vector<uint8_t> picture(static_cast<size_t>(info_.width) * info_.height * 4);
      bool ok = reader_->Convert(PixelLayout::kBgra32, info_.width, info_.height, picture.data(), info_.width * 4, false);
      if (ok && (w != info_.width || h != info_.height)) {
        scaled_.resize(static_cast<size_t>(w) * h * 4);
        ok = reader_->Convert(PixelLayout::kBgra32, w, h, scaled_.data(), w * 4, false);
      }
      hold.lock();
      if (!ok) continue;
      picture_.swap(picture);
      if (surface_) {
        int sw = 0, sh = 0;
        surface_->GetSize(&sw, &sh);
        // The surface may have been resized or replaced during the conversion; pixels of the wrong
        // size are not presented, though picture_ is kept.
        if (sw == w && sh == h) surface_->Present(w == info_.width && h == info_.height ? picture_.data() : scaled_.data(), w, h);
      }
      continue;
    }
    // Needs both no frame left to show and the full duration passed, so the longer of pictures and
    // sound decides.
    if (!pendingValid_ && (readerDone_ || !info_.hasVideo) && now >= info_.durationUs) {
      ended_ = true;
      running_ = false;
      baseUs_ = info_.durationUs;
      std::function<void()> done = done_;
      wake_.notify_all();
      hold.unlock();
      // Called on a copy and without the lock, so the callback can use methods such as PositionUs
      // that take it.
      if (done) done();
      return;
    }
    const int64_t wait = pendingValid_ ? pendingUs_ - now : info_.durationUs - now;
    // A frame 40000 us ahead is waited for directly; one 3 s ahead is looked at again after 50000
    // us. The lower limit of 1000 us keeps the loop from spinning.
    wake_.wait_for(hold, std::chrono::microseconds(std::clamp<int64_t>(wait, 1000, 50000)));
  }
}

}  // namespace plat::video
