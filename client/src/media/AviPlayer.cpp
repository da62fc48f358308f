/*
 * Plays a video in timed steps: Play and Resume stop the player and start its timer anew, and a
 * tick refills the sound when that is due, then decodes a frame. Two locks divide the work: step_
 * covers the playing state and the decoder, frame_ just the picture handed over, and where both
 * are held step_ is taken first. The sound buffer holds two seconds and is refilled one half at a
 * time. Reaching the end marks the state stopped, and the next tick either loops or ends playback.
 */
#include "client/src/media/AviPlayer.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "client/src/core/AppState.h"
#include "client/src/media/StreamedMusic.h"
#include "client/src/media/WaveSound.h"
#include "client/src/render/Display.h"
#include "platform/sys/clock.h"

namespace {

constexpr int kCentre = 128;
std::atomic<int> g_openPlayers{0};

}  // namespace

int AviPlayer::OpenCount() { return g_openPlayers; }

AviPlayer* AviPlayer::Open(const char* path) {
  // Counted before anything can fail: a refusal below deletes the player, and the destructor takes
  // the one off again.
  ++g_openPlayers;
  auto* p = new AviPlayer;
  p->source_ = OpenAviSource(path);
  AviVideoInfo& info = p->info_;
  if (!p->source_ || !p->source_->GetVideoInfo(&info) || info.width <= 0 || info.height <= 0 || info.rate == 0 ||
      info.scale == 0 || info.length <= 0) {
    delete p;
    return nullptr;
  }
  // Whole frames per second, cut down: 30000 / 1001 gives 29. FeedAudio finds the start of a
  // second with it.
  p->fps_ = static_cast<int>(info.rate / info.scale);
  p->length_ = info.length;
  p->first_ = info.start;
  p->end_ = info.start + info.length;
  p->current_ = p->first_;
  AviTargetFormat& t = p->target_;
  t.width = info.width;
  t.height = info.height;
  if (IsRgb555Display()) {
    t.redMask = 0x7C00, t.greenMask = 0x03E0, t.blueMask = 0x001F;
  } else {
    t.redMask = 0xF800, t.greenMask = 0x07E0, t.blueMask = 0x001F;
  }
  t.imageSize = static_cast<uint32_t>(t.stride() * t.height * 2);
  if (!p->source_->SetTarget(t)) {
    delete p;
    return nullptr;
  }
  p->decoding_.resize(t.imageSize / 2);
  p->latest_.resize(t.imageSize / 2);
  AviAudioFormat audio;
  if (p->source_->GetAudioFormat(&audio) && audio.rate > 0 && (audio.channels == 1 || audio.channels == 2) &&
      (audio.bits == 8 || audio.bits == 16)) {
    p->audioRate_ = audio.rate;
    p->frameBytes_ = static_cast<uint32_t>(audio.channels * audio.bits / 8);
    p->bytesPerSecond_ = static_cast<uint32_t>(audio.rate) * p->frameBytes_;
    p->second_.resize(p->bytesPerSecond_);
    // 8-bit PCM is unsigned and rests at 0x80; 16-bit samples are signed and rest at 0.
    p->silence_ = audio.bits == 16 ? 0 : 0x80;
    p->audio_ = CreateWaveBuffer(audio.rate, audio.channels == 2, audio.bits == 16, 2 * p->bytesPerSecond_);
    if (p->audio_) ClearWaveBuffer(p->audio_, 0, p->silence_, 2 * p->bytesPerSecond_);
  }
  return p;
}

AviPlayer::~AviPlayer() {
  // The timer goes first, since its steps use the sound buffer released next.
  timer_.Stop();
  ReleaseWaveBuffer(audio_);
  --g_openPlayers;
}

void AviPlayer::Close(AviPlayer* player) { delete player; }

void AviPlayer::Start(bool fromCurrent) {
  {
    std::lock_guard<std::mutex> guard(step_);
    if (!fromCurrent) current_ = first_;
    state_ = kPlaying;
    half_ = 0;
    // Milliseconds a frame, rounded to the nearest: 15 / 1 gives (1000 + 7) / 15 = 67.
    interval_ = (info_.scale * 1000 + info_.rate / 2) / info_.rate;
    last_ = plat::TimeGetTime();
  }
  // A rate above 2000 frames a second rounds to 0, so the timer gets at least 1 ms.
  if (!g_manualMediaTimers) timer_.Start(std::max<uint32_t>(interval_, 1), &TimerProc, this);
  std::lock_guard<std::mutex> guard(step_);
  if (volume_ > 0 && audio_) {
    if (fromCurrent) SetWaveBufferPosition(audio_, 0);
    FeedAudio();
    audioPlaying_ = PlayWaveBuffer(audio_, -1, volume_, kCentre, true);
  }
  NextFrame();
}

void AviPlayer::Play(AviPlayer* player, int volume, bool loop) {
  if (!player) return;
  // Stop locks step_ itself and a std::mutex cannot be locked twice by one thread, so it runs
  // before the guard below.
  player->Stop(player);
  {
    std::lock_guard<std::mutex> guard(player->step_);
    player->loop_ = loop;
    player->volume_ = volume;
  }
  player->Start(false);
}

void AviPlayer::Resume(AviPlayer* player) {
  if (!player) return;
  player->Stop(player);
  player->Start(true);
}

void AviPlayer::Stop(AviPlayer* player) {
  if (!player) return;
  player->timer_.Stop();
  std::lock_guard<std::mutex> guard(player->step_);
  StopWaveBuffer(player->audio_);
  player->audioPlaying_ = false;
}

void AviPlayer::SetVolume(AviPlayer* player, int volume) {
  if (!player) return;
  std::lock_guard<std::mutex> guard(player->step_);
  if (volume == player->volume_ || !player->audio_) return;
  player->volume_ = volume;
  if (volume == 0) {
    StopWaveBuffer(player->audio_);
    player->audioPlaying_ = false;
  } else if (player->audioPlaying_) {
    SetWaveBufferVolume(player->audio_, volume);
  } else {
    player->audioPlaying_ = PlayWaveBuffer(player->audio_, -1, volume, kCentre, true);
  }
}

void AviPlayer::SetFrame(AviPlayer* player, int frame) {
  if (!player) return;
  std::lock_guard<std::mutex> guard(player->step_);
  player->current_ = std::clamp(frame, player->first_, player->end_ - 1);
}

// NextFrame has already moved on, so this is the frame to decode next, not the one on show; after
// the last frame it is the first again.
int AviPlayer::GetFrame(AviPlayer* player) {
  if (!player) return -1;
  std::lock_guard<std::mutex> guard(player->step_);
  return player->current_;
}

const AviImage* AviPlayer::GetImage(AviPlayer* player) {
  if (!player) return nullptr;
  {
    // Decoding holds step_ but not frame_, so drawing waits for a buffer swap at most, not for a
    // decode.
    std::lock_guard<std::mutex> guard(player->frame_);
    if (!player->haveFrame_) return nullptr;
    player->shown_ = player->latest_;
  }
  AviImage& image = player->image_;
  const AviTargetFormat& t = player->target_;
  image.width = t.width;
  image.height = t.height;
  image.rows.resize(static_cast<size_t>(t.height));
  for (int y = 0; y < t.height; ++y) {
    // Stored bottom-up: with a height of 3, row 0 points 2 strides into the copy. The next call
    // overwrites these pixels.
    image.rows[static_cast<size_t>(y)] = player->shown_.data() + static_cast<size_t>(t.height - 1 - y) * t.stride();
  }
  return &image;
}

void AviPlayer::TimerProc(void* player) { static_cast<AviPlayer*>(player)->Step(); }

void AviPlayer::Step() {
  if (!g_window.active) return;
  std::lock_guard<std::mutex> guard(step_);
  FeedAudio();
  // The end was reached in the step before, so the last frame has had its interval on show.
  if (state_ == kStopped) {
    if (!loop_) {
      StopAudioAndTimer();
      return;
    }
    state_ = kLooped;
    half_ = 0;
    FeedAudio();
  }
  NextFrame();
}

// The caller holds step_, so Stop, which locks it, cannot be used here.
void AviPlayer::StopAudioAndTimer() {
  StopWaveBuffer(audio_);
  audioPlaying_ = false;
  timer_.Stop();  // from the timer's own thread: no step follows
}

// Under step_.
void AviPlayer::NextFrame() {
  // Unsigned subtraction stays right when the clock wraps. At a 40 ms interval a gap of 61 ms
  // gives 122 > 120 and skips a frame; 60 ms does not.
  const uint32_t now = plat::TimeGetTime();
  // More than 1.5 intervals late: one frame is left out.
  if (2 * (now - last_) > 3 * interval_ && current_ < end_ - 1) ++current_;
  last_ = now;
  // A frame that fails to decode leaves the previous picture in place, and the count still moves
  // on.
  if (source_->DecodeFrame(current_, decoding_.data())) {
    std::lock_guard<std::mutex> guard(frame_);
    latest_.swap(decoding_);
    haveFrame_ = true;
  }
  if (++current_ >= end_) {
    current_ = first_;
    state_ = kStopped;
  }
}

// Under step_: one second of sound into the next half of the buffer, at each
// whole second of frames.
void AviPlayer::FeedAudio() {
  if (volume_ <= 0 || !audio_ || fps_ <= 0 || current_ % fps_ != 0) return;
  // At 25 frames a second and 22050 Hz, frame 50 starts at sample 2 * 22050 = 44100.
  const int64_t sample = static_cast<int64_t>(current_ / fps_) * audioRate_;
  const int got = std::max(0, source_->ReadAudio(sample, audioRate_, second_.data()));
  const uint32_t bytes = std::min<uint32_t>(static_cast<uint32_t>(got) * frameBytes_, bytesPerSecond_);
  // Where the sound ends early, the rest of the second is silence instead of samples left from the
  // last fill.
  std::fill(second_.begin() + bytes, second_.end(), silence_);
  const uint32_t at = static_cast<uint32_t>(half_) * bytesPerSecond_;
  FillWaveBuffer(audio_, at, second_.data(), bytesPerSecond_);
  // Moving playback to the half just written lines the sound up with the picture again.
  SetWaveBufferPosition(audio_, at);
  half_ ^= 1;
}
