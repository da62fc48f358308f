/*
 * Turns file bytes into playing positional buffers. Create reads the format, makes the buffer and
 * then either writes all samples at once (static) or starts a refill thread (stream); Play works
 * only after that. A playing stream signals each time half of its ring has been played, and the
 * thread decodes the next piece into that half. The file bytes are not copied, so they must
 * outlive the sound.
 */
#include "client/src/media/Sound.h"

#include <mpg123.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "client/src/media/SoundManager.h"
#include "platform/window/window.h"

namespace {

constexpr float kMinDistance = 300.0f;
constexpr float kMaxDistance = 500.0f;

// Little-endian. The top byte is cast first because shifting an int of 0x80 or more by 24 would
// overflow its sign bit.
uint32_t ReadU32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

}  // namespace

// Full volume on a full channel gives 0. Volume 255 on a channel at 50 gives a ratio of 0.5 and so
// -602. The early return also keeps zero away from the logarithm.
int VolumeToDb(int volume, int channelVolume) {
  if (volume <= 0 || channelVolume <= 0) return -10000;
  double ratio = volume / 255.0 * channelVolume / 100.0;
  return static_cast<int>(2000.0 * std::log10(ratio));  // truncated toward zero
}

// ------------------------------------------------------------------ Sound

Sound::Sound(const char* path, int channel)
    : manager_(SoundManager::GetInstance()), path_(path ? path : ""), channel_(channel) {}

Sound::~Sound() { ReleaseBuffer(); }

bool Sound::Create(const uint8_t*, size_t) { return false; }
bool Sound::Play(bool) { return false; }

bool Sound::MakeBuffer(const plat::AudioFormat& format, uint32_t length) {
  plat::AudioDevice* device = manager_->device();
  if (!device) return false;
  buffer_ = device->CreateBuffer(format, length, true);
  if (!buffer_) return false;
  buffer_->SetVolume(0);
  buffer_->SetDistances(kMinDistance, kMaxDistance);
  return true;
}

// Clearing the pointer makes a second call harmless. Once the manager has no device, the pointer
// is merely dropped.
void Sound::ReleaseBuffer() {
  if (buffer_ && manager_->device()) manager_->device()->ReleaseBuffer(buffer_);
  buffer_ = nullptr;
}

// Values outside 0..255 are clamped, which the music fade relies on when it steps to 256 or below
// 0. Without a buffer the stored volume stays as it was.
bool Sound::SetVolume(int volume) {
  if (!buffer_) return false;
  volume_ = std::clamp(volume, 0, 255);
  return ApplyVolume();
}

bool Sound::ApplyVolume() {
  if (!buffer_) return false;
  buffer_->SetVolume(VolumeToDb(volume_, manager_->GetChannelVolume(channel_)));
  return true;
}

// The map's y becomes the third axis and the height stays 0. A missing buffer counts as success
// here, unlike in SetVolume.
bool Sound::SetPosition(int x, int y) {
  if (!buffer_) return true;
  buffer_->SetPosition3D(static_cast<float>(x), 0.0f, static_cast<float>(y));
  return true;
}

bool Sound::IsPlaying() const { return buffer_ && buffer_->IsPlaying(); }

void Sound::Stop() {
  if (IsPlaying()) buffer_->Stop();
}

bool Sound::RestoreBuffer() { return buffer_ && buffer_->Restore(); }

// ------------------------------------------------------------------ static

bool Sound3D_Static::GetFormat(const uint8_t*, size_t, plat::AudioFormat*) { return false; }

// GetFormat has to run first: it also sets data_ and dataSize_, which give the buffer's length and
// contents.
bool Sound3D_Static::Create(const uint8_t* data, size_t size) {
  ReleaseBuffer();
  plat::AudioFormat format;
  if (!GetFormat(data, size, &format)) return false;
  if (!MakeBuffer(format, static_cast<uint32_t>(dataSize_))) return false;
  if (!FillBuffer()) {
    plat::MessageBox(nullptr, "_FillBuffer Failed!", "Sound3D_Static Error", plat::MsgBoxButtons::kOk);
    return false;
  }
  return true;
}

bool Sound3D_Static::FillBuffer() {
  if (!buffer_ || !data_) return false;
  return buffer_->Write(0, data_, std::min<uint32_t>(static_cast<uint32_t>(dataSize_), buffer_->size()));
}

// A sound that is already playing starts again from the beginning, whereas a stream refuses.
bool Sound3D_Static::Play(bool loop) {
  if (!buffer_) return false;
  RestoreBuffer();
  buffer_->SetPosition(0);
  return buffer_->Play(loop);
}

bool WaveFileSound::GetFormat(const uint8_t* data, size_t size, plat::AudioFormat* format) {
  if (!data || size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) return false;
  // The RIFF length leaves out its own 8-byte header. The sum is 64-bit so that a huge length
  // cannot wrap, and it is capped at the bytes given.
  const uint64_t end = std::min<uint64_t>(uint64_t(ReadU32(data + 4)) + 8, size);
  bool haveFormat = false;
  uint64_t at = 12;
  while (at + 8 <= end) {
    const uint8_t* chunk = data + at;
    const uint64_t length = ReadU32(chunk + 4);
    const uint64_t body = std::min<uint64_t>(length, end - (at + 8));  // only the bytes present
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (length < 14 || body < 14) return false;
      const uint16_t tag = ReadU16(chunk + 8);
      format->channels = ReadU16(chunk + 10);
      format->rate = static_cast<int>(ReadU32(chunk + 12));
      const uint16_t blockAlign = ReadU16(chunk + 20);
      // A 14-byte format chunk has no bit depth, so it is derived: a block of 4 bytes with 2
      // channels gives 4 * 8 / 2 = 16 bits.
      format->bits = body >= 16 ? ReadU16(chunk + 22) : (format->channels ? blockAlign * 8 / format->channels : 0);
      if (tag != 1 || !plat::IsPlayableFormat(*format)) return false;
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!haveFormat || body == 0) return false;
      data_ = chunk + 8;
      dataSize_ = static_cast<int>(std::min<uint64_t>(body, 0x7FFFFFFF));
      return true;
    }
    // Chunks are padded to an even length: one of 5 bytes advances by 8 + 5 + 1 = 14.
    at += 8 + length + (length & 1);
  }
  return false;
}

// ------------------------------------------------------------------ stream

Sound3D_Stream::~Sound3D_Stream() { StopNotifyThread(); }

bool Sound3D_Stream::GetFormat(const uint8_t*, size_t, plat::AudioFormat*) { return false; }
bool Sound3D_Stream::Read(uint8_t*, uint32_t) { return false; }
bool Sound3D_Stream::Rewind() { return false; }

// The old refill thread must end before its buffer is released, since it writes to that buffer.
bool Sound3D_Stream::Create(const uint8_t* data, size_t size) {
  StopNotifyThread();
  ReleaseBuffer();
  plat::AudioFormat format;
  if (!GetFormat(data, size, &format)) return false;
  if (!MakeBuffer(format, kRingSize)) return false;
  if (!StartNotifyThread()) return false;
  source_ = data;
  sourceSize_ = size;
  return true;
}

bool Sound3D_Stream::StartNotifyThread() {
  events_ = std::make_shared<plat::AudioSignal>();
  try {
    refill_ = std::thread(&Sound3D_Stream::RefillThread, this);
  } catch (const std::system_error&) {
    return false;
  }
  // Each position is the last byte of a half, so signal 0 means the first half has been played and
  // may be overwritten while the second plays.
  buffer_->SetNotifications(events_, {{kHalf - 1, 0}, {kRingSize - 1, 1}});
  return true;
}

// A thread that never started or was already joined is not joinable, so repeated calls do nothing.
void Sound3D_Stream::StopNotifyThread() {
  if (!refill_.joinable()) return;
  events_->Set(2);
  refill_.join();
}

void Sound3D_Stream::RefillThread() {
  for (;;) {
    int flag = events_->Wait();
    if (flag == 2) break;
    const uint32_t offset = flag == 0 ? 0 : kHalf;
    // The lock is taken after the wait, so Play can fill the ring while this thread is idle.
    std::lock_guard<std::mutex> hold(fill_);
    // A one-shot ends once the half holding its last bytes has played.
    if (endHalf_ == static_cast<int>(offset)) {
      Stop();
      continue;
    }
    FillHalf(offset);
  }
  Stop();
  events_->Detach();
}

bool Sound3D_Stream::Play(bool loop) {
  if (!buffer_) return false;
  RestoreBuffer();
  if (buffer_->IsPlaying()) return false;
  std::lock_guard<std::mutex> hold(fill_);
  FillAll(loop);
  buffer_->SetPosition(0);
  // The ring itself always loops; whether the source repeats is decided by loop_ in Read.
  return buffer_->Play(true);
}

// Call with fill_ held. The end markers are reset before filling because a short source may
// already end in the first half.
void Sound3D_Stream::FillAll(bool loop) {
  Rewind();
  loop_ = loop;
  endCount_ = 0;
  endHalf_ = -1;
  FillHalf(0);
  FillHalf(kHalf);
}

bool Sound3D_Stream::FillHalf(uint32_t offset) {
  const bool ok = Read(staging_, kHalf);
  // Only the first half that meets the end is recorded. The half is written even when Read fails,
  // so silence replaces old samples.
  if (endCount_ > 0 && endHalf_ < 0) endHalf_ = static_cast<int>(offset);
  return buffer_->Write(offset, staging_, kHalf) && ok;
}

// ------------------------------------------------------------------ mp3

Mp3StreamSound::Mp3StreamSound(const char* path, int channel) : Sound3D_Stream(path, channel) {
  int err = MPG123_OK;
  decoder_ = mpg123_new(nullptr, &err);
  if (!decoder_) return;
  mpg123_param(decoder_, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
  // The mixer takes 16-bit samples; the decoder converts to them.
  mpg123_format_none(decoder_);
  const long* rates = nullptr;
  size_t count = 0;
  mpg123_rates(&rates, &count);
  for (size_t i = 0; i < count; ++i) mpg123_format(decoder_, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
}

Mp3StreamSound::~Mp3StreamSound() {
  StopNotifyThread();  // the refill thread reads through this object
  if (decoder_) {
    mpg123_close(decoder_);
    mpg123_delete(decoder_);
  }
}

// Opening the feed again discards the decoder's position, so feeding the whole file once more
// restarts it from the beginning.
bool Mp3StreamSound::Feed(const uint8_t* data, size_t size) {
  return decoder_ && data && mpg123_open_feed(decoder_) == MPG123_OK && mpg123_feed(decoder_, data, size) == MPG123_OK;
}

bool Mp3StreamSound::GetFormat(const uint8_t* data, size_t size, plat::AudioFormat* format) {
  if (!Feed(data, size)) return false;
  long rate = 0;
  int channels = 0, encoding = 0;
  if (mpg123_getformat(decoder_, &rate, &channels, &encoding) != MPG123_OK) return false;
  format->rate = static_cast<int>(rate);
  format->channels = channels;
  format->bits = (encoding & MPG123_ENC_16) ? 16 : (encoding & MPG123_ENC_32) ? 32 : 8;
  return plat::IsPlayableFormat(*format);
}

bool Mp3StreamSound::Rewind() { return Feed(source_, sourceSize_); }

// The zeroed destination leaves silence after the last sample. Any result other than OK or a new
// format counts as the end of the source. The first end of a one-shot still returns true, because
// that half may hold its tail; the next returns false.
bool Mp3StreamSound::Read(uint8_t* destination, uint32_t length) {
  std::memset(destination, 0, length);
  uint32_t written = 0;
  // Starts true so that a loop whose end falls at the start of this call may still rewind.
  bool decodedSinceRewind = true;
  while (written < length) {
    size_t got = 0;
    int err = mpg123_read(decoder_, decoded_, std::min<size_t>(length - written, sizeof decoded_), &got);
    std::memcpy(destination + written, decoded_, got);
    written += static_cast<uint32_t>(got);
    if (got) decodedSinceRewind = true;
    if (err == MPG123_OK || err == MPG123_NEW_FORMAT) continue;
    if (loop_ && decodedSinceRewind) {  // a source that decodes to nothing ends like a one-shot
      Rewind();
      decodedSinceRewind = false;
      continue;
    }
    if (++endCount_ >= 2) return false;
    return true;
  }
  return true;
}
