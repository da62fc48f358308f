/*
 * Plays an MP3 track by decoding quarter-second blocks into a looping wave buffer that serves as a
 * ring of four. Open builds the input stream, decoder and buffer; Play fills two blocks, starts
 * the output and then the timer; a Tick adds one more block. FillBlock reports the end of the
 * track through state_, which Tick turns into a restart or a stop. lock_ keeps the timer's step
 * and the callers' Play, Stop and SetVolume from changing this state at once.
 */
#include "client/src/media/StreamedMusic.h"

#include <cmath>
#include <cstring>

#include "client/src/core/AppState.h"
#include "client/src/core/FileSystem.h"
#include "client/src/core/PtrArray.h"
#include "client/src/media/DataStream.h"
#include "client/src/media/Mp3AudioDecoder.h"
#include "client/src/media/WaveSound.h"

std::atomic<bool> g_manualMediaTimers{false};

namespace {

constexpr int kBlocks = 4;
constexpr uint32_t kTickMs = 250;
constexpr int kMusicCentre = 128;

// The decoder's settings. The module values that would shape them start at
// c = d = p = 0, e = g = gain = 1 and f = 1764, and nothing changes them:
// the mix is the identity and every line gain is 1.
void Configure(Mp3AudioDecoder* decoder, int rate) {
  const float c = 0, d = 0, e = 1, g = 1, p = 0, f = 1764.0f, gain = 1.0f;
  // With these values the three rows come out as 1 0 1, 0 1 1 and 0.5 0.5 1.
  float mix[9] = {(1 - c) * (1 - d + e) / 2, (1 - c) * (1 + d - e) / 2, 1 - c,
                  (1 + c) * (1 - d - e) * g / 2, (1 + c) * (1 + d + e) * g / 2, (1 + c) * g,
                  (1 - d) / 2, (1 + d) / 2, 1};
  decoder->Control(Mp3AudioDecoder::kChannelMix, mix, 0);
  float volume = gain;
  decoder->Control(Mp3AudioDecoder::kOutputGain, &volume, 0);
  static float lines[576];
  // An exponent of 0 makes every power 1, whatever the rate.
  for (int i = 0; i < 576; ++i) lines[i] = std::pow((i + 0.5f) * rate / (1152 * f), p);
  decoder->Control(Mp3AudioDecoder::kLineGains, lines, 0);
}

}  // namespace

StreamedMusic* StreamedMusic::Open(const char* path, bool fromMemory) {
  if (!path || !FileExists(path)) return nullptr;
  auto* m = new StreamedMusic;
  m->decoder_ = new Mp3AudioDecoder;
  if (fromMemory) {
    size_t size = 0;
    m->whole_ = ReadWholeFile(path, &size, false);
    auto* memory = new MemoryDataStream;
    m->input_ = memory;
    // From here on a failure only has to delete m: the destructor releases whatever has been built
    // so far.
    if (!m->whole_ || memory->Attach(m->whole_, static_cast<int64_t>(size), 0) != 0) {
      delete m;
      return nullptr;
    }
  } else {
    auto* file = new FileDataStream;
    m->input_ = file;
    if (file->Open(path, 2) != 0) {
      delete m;
      return nullptr;
    }
  }
  if (m->decoder_->Open(m->input_, &m->rate_, &m->stereo_, true, 0, 0) != 0) {
    delete m;
    return nullptr;
  }
  Configure(m->decoder_, m->rate_);
  // A quarter second at two bytes a sample: 44100 Hz gives 44100 bytes in stereo and 22050 in
  // mono, so the whole buffer holds one second.
  m->block_ = static_cast<uint32_t>(m->stereo_ ? m->rate_ * 4 / 4 : m->rate_ * 2 / 4);
  m->decoded_ = static_cast<uint8_t*>(MemAlloc(m->block_));
  m->buffer_ = CreateWaveBuffer(m->rate_, m->stereo_, true, m->block_ * kBlocks);
  if (!m->decoded_ || !m->buffer_) {
    delete m;
    return nullptr;
  }
  m->state_ = 0;
  return m;
}

StreamedMusic::~StreamedMusic() {
  Stop();
  ReleaseWaveBuffer(buffer_);
  if (decoded_) MemFree(decoded_);
  // The decoder reads from input_, which may read from whole_, so each goes before what it depends
  // on.
  delete decoder_;
  delete input_;
  if (whole_) FreeFileData(whole_);
}

// The caller holds lock_. At volume 0 or below nothing is decoded and next_ stays, so the track
// keeps its place.
void StreamedMusic::FillBlock() {
  if (volume_ <= 0) return;
  const int64_t got = decoder_->Read(decoded_, block_);
  if (got <= 0) {
    state_ = kEnded;
    return;
  }
  // The tail of a short last block is silenced; the end is noticed only when a later read returns
  // nothing.
  if (static_cast<uint32_t>(got) < block_) std::memset(decoded_ + got, 0, block_ - static_cast<uint32_t>(got));
  FillWaveBuffer(buffer_, static_cast<uint32_t>(next_) * block_, decoded_, block_);
  next_ = (next_ + 1) % kBlocks;
}

bool StreamedMusic::Play(int volume, bool loop) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (state_ == kPlaying || state_ == kRestarted) return false;
    volume_ = volume;
    loop_ = loop;
    // Two blocks put half a second in the buffer before the first tick, 250 ms later.
    FillBlock();
    FillBlock();
    if (!PlayWaveBuffer(buffer_, -1, volume, kMusicCentre, true)) return false;
    state_ = kPlaying;
  }
  if (!g_manualMediaTimers) timer_.Start(kTickMs, &TimerProc, this);
  return true;
}

void StreamedMusic::TimerProc(void* self) { static_cast<StreamedMusic*>(self)->Tick(); }

void StreamedMusic::Tick() {
  if (!g_window.active) return;
  std::lock_guard<std::mutex> guard(lock_);
  FillBlock();
  if (state_ != kEnded) return;
  if (loop_) {
    decoder_->Seek(0);
    // Set before the refill, because FillBlock may put kEnded back if the decoder yields nothing.
    state_ = kRestarted;
    next_ = 0;
    FillBlock();
    FillBlock();
    // Playback jumps to block 0, where the two fresh blocks begin.
    SetWaveBufferPosition(buffer_, 0);
  } else {
    StopWaveBuffer(buffer_);
    timer_.Stop();
  }
}

void StreamedMusic::Stop() {
  timer_.Stop();
  std::lock_guard<std::mutex> guard(lock_);
  StopWaveBuffer(buffer_);
}

void StreamedMusic::SetVolume(int volume) {
  std::lock_guard<std::mutex> guard(lock_);
  volume_ = volume;
  SetWaveBufferVolume(buffer_, volume);
}
