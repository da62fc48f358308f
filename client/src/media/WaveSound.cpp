/*
 * Plays short PCM waves as clips of several buffers, and turns microphone input into voice chunks
 * and back into playable waves. InitWaveSound comes first: it opens the device, replaces the game
 * window's procedure and creates the codec, all shared through the globals below. A filled capture
 * block is posted to the window, where RecorderWndProc copies it into the recorder's chunk list;
 * TakeChunk then hands it out in the layout EncodeVoice reads. DecodeVoice returns a block with
 * the header CreateWaveSound expects. Clips stay in one list until freed, which is how the
 * stop-all and free-all calls reach them.
 */
#include "client/src/media/WaveSound.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <bcg729/decoder.h>
#include <bcg729/encoder.h>
}

#include "client/src/core/AppState.h"
#include "client/src/core/FileSystem.h"
#include "client/src/core/PtrArray.h"
#include "platform/window/window.h"

// Set by Start and cleared by Stop, so capture messages still queued after a stop find no
// recorder.
VoiceRecorder* g_recordingVoice = nullptr;

namespace {

bool g_waveReady = false;
plat::AudioDevice* g_waveDevice = nullptr;
PtrArray* g_waveClips = nullptr;
int g_masterVolume = 255;
plat::Window* g_waveWindow = nullptr;
plat::WindowProcedure g_previousProc = nullptr;
// One encoder and one decoder serve all calls. Both carry speech history from frame to frame, so
// the order in which frames go through them matters.
bcg729EncoderChannelContextStruct* g_encoder = nullptr;
bcg729DecoderChannelContextStruct* g_decoder = nullptr;

constexpr int kFrameSamples = 80;
constexpr uint32_t kFrameBytes = 10;
constexpr uint32_t kPcmFrameBytes = kFrameSamples * 2;

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t U32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
void PutU16(uint8_t* p, uint32_t v) { p[0] = v & 0xFF, p[1] = (v >> 8) & 0xFF; }
void PutU32(uint8_t* p, uint32_t v) { PutU16(p, v & 0xFFFF), PutU16(p + 2, v >> 16); }

// The data length of a block, no further than the bytes present.
uint32_t PresentLength(const uint8_t* block, size_t size) {
  // Needs a size of at least 44, which the callers check first; below that the subtraction would
  // wrap. A header stating 1000 in a 544-byte block gives 500.
  return static_cast<uint32_t>(std::min<uint64_t>(U32(block + 40), size - kVoiceHeaderSize));
}

// A new block: the header copied with its format and length replaced.
uint8_t* NewVoiceBlock(const uint8_t* header, uint16_t format, uint32_t length) {
  // Channels, rate and bits come over from the source header unchanged, and the data behind the
  // header is left for the caller to fill.
  auto* out = static_cast<uint8_t*>(MemAlloc(kVoiceHeaderSize + length));
  if (!out) return nullptr;
  std::memcpy(out, header, kVoiceHeaderSize);
  PutU16(out + 20, format);
  PutU32(out + 40, length);
  return out;
}

void CloseCodec() {
  if (g_encoder) closeBcg729EncoderChannel(g_encoder);
  if (g_decoder) closeBcg729DecoderChannel(g_decoder);
  g_encoder = nullptr;
  g_decoder = nullptr;
}

bool CreateWaveDevice() {
  if (g_waveDevice) return false;
  g_waveDevice = plat::AudioDevice::Open();
  return g_waveDevice != nullptr;
}

}  // namespace

// The result is in hundredths of a decibel, -10000 being silence. Adding 127 to half the volume
// keeps low settings well above silence: 1 gives 127 * 10000 / 255 - 10000 = -5020, 128 gives
// -2510 and 254 gives -40.
int WaveVolumeToDb(int v) {
  if (v <= 0) return -10000;
  if (v >= 255) return 0;
  return (v / 2 + 127) * 10000 / 255 - 10000;
}

// The centre is 128, as 128 * 78 - 9984 = 0; 0 gives -9984 and 255 gives 9906. The input is not
// clamped.
int WavePanToDs(int p) { return p * 78 - 9984; }

// A repeated call changes nothing and reports success. The device is opened before the window is
// touched, so a failed start leaves its procedure alone and can be tried again.
bool InitWaveSound() {
  if (g_waveReady) return true;
  if (!CreateWaveDevice()) return false;
  g_waveWindow = g_window.window;
  if (g_waveWindow) g_previousProc = g_waveWindow->SetProcedure(&RecorderWndProc);
  g_waveClips = PtrArray::Create();
  g_masterVolume = 255;
  g_waveReady = true;
  g_recordingVoice = nullptr;
  // 0 turns voice activity detection off, so each frame comes out at the full 10 bytes on which
  // the message layout depends.
  g_encoder = initBcg729EncoderChannel(0);
  g_decoder = initBcg729DecoderChannel();
  return true;
}

// Clips go first: ReleaseWaveBuffer does nothing once the device pointer is null, and
// FreeWaveSound still needs the list to remove each clip from it.
void ShutdownWaveSound() {
  if (!g_waveReady) return;
  FreeAllWaveSounds();
  PtrArray::Free(g_waveClips);
  g_waveClips = nullptr;
  if (g_waveWindow && g_previousProc) g_waveWindow->SetProcedure(g_previousProc);
  g_waveWindow = nullptr;
  g_previousProc = nullptr;
  plat::AudioDevice::Close(g_waveDevice);
  g_waveDevice = nullptr;
  CloseCodec();
  g_waveReady = false;
}

void SetWaveVolume(int volume) { g_masterVolume = std::clamp(volume, 0, 255); }
int GetWaveVolume() { return g_masterVolume; }

// ------------------------------------------------------------------ buffers

plat::AudioBuffer* CreateWaveBuffer(int rate, bool stereo, bool sixteenBit, uint32_t length) {
  if (!g_waveDevice) return nullptr;
  plat::AudioFormat format{rate, stereo ? 2 : 1, sixteenBit ? 16 : 8};
  return g_waveDevice->CreateBuffer(format, length, false);
}

plat::AudioBuffer* DuplicateWaveBuffer(plat::AudioBuffer* buffer) {
  return g_waveDevice && buffer ? g_waveDevice->Duplicate(buffer) : nullptr;
}

bool FillWaveBuffer(plat::AudioBuffer* buffer, uint32_t offset, const uint8_t* data, uint32_t length) {
  return buffer && buffer->Write(offset, data, std::min(length, buffer->size()));
}

bool ClearWaveBuffer(plat::AudioBuffer* buffer, uint32_t offset, uint8_t value, uint32_t length) {
  return buffer && buffer->Fill(offset, value, std::min(length, buffer->size()));
}

// A negative position leaves the buffer where it stands. The volume is used as given, without the
// master volume.
bool PlayWaveBuffer(plat::AudioBuffer* buffer, int position, int volume, int pan, bool loop) {
  if (!buffer) return false;
  if (position >= 0 && !buffer->SetPosition(static_cast<uint32_t>(position))) return false;
  buffer->SetVolume(WaveVolumeToDb(volume));
  buffer->SetPan(WavePanToDs(pan));
  return buffer->Play(loop);
}

bool StopWaveBuffer(plat::AudioBuffer* buffer) {
  if (!buffer) return false;
  buffer->Stop();
  return true;
}

bool SetWaveBufferVolume(plat::AudioBuffer* buffer, int volume) {
  if (!buffer) return false;
  buffer->SetVolume(WaveVolumeToDb(volume));
  return true;
}

bool SetWaveBufferPan(plat::AudioBuffer* buffer, int pan) {
  if (!buffer) return false;
  buffer->SetPan(WavePanToDs(pan));
  return true;
}

bool SetWaveBufferPosition(plat::AudioBuffer* buffer, uint32_t position) {
  return buffer && buffer->SetPosition(position);
}

int GetWaveBufferStatus(plat::AudioBuffer* buffer) {
  if (!buffer) return 0;
  return buffer->IsPlaying() ? 2 : 3;
}

int GetWaveBufferPosition(plat::AudioBuffer* buffer) {
  return buffer ? static_cast<int>(buffer->GetPosition()) : -1;
}

void ReleaseWaveBuffer(plat::AudioBuffer* buffer) {
  if (!buffer || !g_waveDevice) return;
  buffer->Stop();
  g_waveDevice->ReleaseBuffer(buffer);
}

// ------------------------------------------------------------------ clips

WaveClip* CreateWaveSound(const uint8_t* wave, size_t size, int count) {
  // The clip keeps the wave pointer without copying the bytes; on a null result they remain the
  // caller's.
  if (!g_waveReady || !wave || count <= 0 || size < kVoiceHeaderSize) return nullptr;
  const int channels = U16(wave + 22);
  const int rate = static_cast<int>(U32(wave + 24));
  const int bits = U16(wave + 34);
  const uint32_t length = PresentLength(wave, size);
  if (!plat::IsPlayableFormat({rate, channels, bits}) || length == 0) return nullptr;
  // MemAlloc runs no constructor, so WaveClip's default values do not apply and its fields are set
  // by hand.
  auto* clip = static_cast<WaveClip*>(MemAlloc(sizeof(WaveClip)));
  auto* entries = static_cast<WaveBufferEntry*>(MemAlloc(sizeof(WaveBufferEntry) * static_cast<size_t>(count)));
  if (!clip || !entries) {
    MemFree(clip);
    MemFree(entries);
    return nullptr;
  }
  clip->stereo = channels == 2;
  clip->rate = rate;
  clip->bits = bits;
  clip->wave = wave;
  clip->buffers = entries;
  clip->count = count;
  clip->next = -1;
  clip->ownsWave = false;
  plat::AudioBuffer* first = CreateWaveBuffer(rate, clip->stereo, bits == 16, length);
  if (!first || !FillWaveBuffer(first, 0, wave + kVoiceHeaderSize, length)) {
    ReleaseWaveBuffer(first);
    MemFree(entries);
    MemFree(clip);
    return nullptr;
  }
  entries[0].buffer = first;
  for (int i = 1; i < count; ++i) {
    // The first buffer is already filled, so the others are duplicated from it; only when that
    // fails is a separate one created and filled. If creation fails too, the entry holds null,
    // which the buffer functions refuse.
    plat::AudioBuffer* b = DuplicateWaveBuffer(first);
    if (!b) {
      b = CreateWaveBuffer(rate, clip->stereo, bits == 16, length);
      FillWaveBuffer(b, 0, wave + kVoiceHeaderSize, length);
    }
    entries[i].buffer = b;
  }
  PtrArray::Add(g_waveClips, clip);
  return clip;
}

WaveClip* CreateWaveSoundFromFile(const char* path, int count) {
  size_t size = 0;
  uint8_t* bytes = ReadWholeFile(path, &size, false);
  if (!bytes) return nullptr;
  WaveClip* clip = CreateWaveSound(bytes, size, count);
  if (!clip) {
    FreeFileData(bytes);
    return nullptr;
  }
  clip->ownsWave = true;
  return clip;
}

// Goes round from the entry after the last one handed out: with four buffers and next at 1 it
// tries 2, 3 and 0, then gives up on reaching 1. Busy means reserved by a caller, not sounding, so
// a buffer that is still playing can be handed out again.
WaveBufferEntry* NextFreeWaveBuffer(WaveClip* clip) {
  if (!clip || clip->count <= 0) return nullptr;
  const int last = clip->next;
  int i = last + 1 >= clip->count ? 0 : last + 1;
  if (i == last) return nullptr;  // one buffer: played once only
  for (;;) {
    if (!clip->buffers[i].busy) {
      clip->next = i;
      return &clip->buffers[i];
    }
    i = i + 1 >= clip->count ? 0 : i + 1;
    if (i == last || (last < 0 && i == 0)) return nullptr;
  }
}

// Null does not always mean failure: without keepBusy a sound that plays returns null as well.
// With it the entry stays reserved, even after the sound has ended, until StopWaveSound clears it.
WaveBufferEntry* PlayWaveSound(WaveClip* clip, int volume, int pan, bool loop, bool keepBusy) {
  WaveBufferEntry* entry = NextFreeWaveBuffer(clip);
  if (!entry) return nullptr;
  StopWaveBuffer(entry->buffer);
  // The entry records the volume before the master is applied; 200 under a master of 128 reaches
  // the buffer as 200 * 128 / 255 = 100.
  entry->volume = volume;
  entry->pan = pan;
  bool played = PlayWaveBuffer(entry->buffer, 0, volume * g_masterVolume / 255, pan, loop);
  if (!played || !keepBusy) return nullptr;
  entry->busy = 1;
  return entry;
}

void SetWaveSoundVolume(WaveBufferEntry* entry, int volume) {
  if (!entry) return;
  entry->volume = volume;
  SetWaveBufferVolume(entry->buffer, volume * g_masterVolume / 255);
}

void SetWaveSoundPan(WaveBufferEntry* entry, int pan) {
  if (!entry) return;
  entry->pan = pan;
  SetWaveBufferPan(entry->buffer, pan);
}

void StopWaveSound(WaveBufferEntry* entry) {
  if (!entry) return;
  StopWaveBuffer(entry->buffer);
  entry->busy = 0;
}

int GetWaveSoundStatus(WaveBufferEntry* entry) { return entry ? GetWaveBufferStatus(entry->buffer) : 0; }

// Entries that PlayWaveSound returned for this clip die with it. Removing the clip from the list
// is also what lets the loop in FreeAllWaveSounds end.
void FreeWaveSound(WaveClip* clip) {
  if (!clip) return;
  if (clip->ownsWave) FreeFileData(const_cast<uint8_t*>(clip->wave));
  for (int i = 0; i < clip->count; ++i) ReleaseWaveBuffer(clip->buffers[i].buffer);
  PtrArray::Remove(g_waveClips, clip);
  MemFree(clip->buffers);
  MemFree(clip);
}

void StopAllWaveSounds() {
  if (!g_waveClips) return;
  for (int i = 0; i < g_waveClips->count; ++i) {
    auto* clip = static_cast<WaveClip*>(g_waveClips->items[i]);
    for (int j = 0; j < clip->count; ++j) StopWaveSound(&clip->buffers[j]);
  }
}

void FreeAllWaveSounds() {
  StopAllWaveSounds();
  while (g_waveClips && g_waveClips->count > 0) FreeWaveSound(static_cast<WaveClip*>(g_waveClips->items[0]));
}

// ------------------------------------------------------------------ recorder

VoiceRecorder* CreateVoiceRecorder(int bits, int rate, bool /*stereo*/) {
  if (!plat::IsPlayableFormat({rate, 1, bits})) return nullptr;
  auto* r = new VoiceRecorder;
  // At 8000 Hz and 16 bits this is 16000, so each block holds 4000 bytes, exactly 25 codec frames.
  const uint32_t perSecond = static_cast<uint32_t>(rate) * static_cast<uint32_t>(bits) / 8;
  PutU32(r->header + 16, kVoiceHeaderSize);
  PutU16(r->header + 20, kVoicePcm);
  PutU16(r->header + 22, 1);
  PutU32(r->header + 24, static_cast<uint32_t>(rate));
  PutU32(r->header + 28, perSecond);
  PutU16(r->header + 32, static_cast<uint32_t>(bits / 8));
  PutU16(r->header + 34, static_cast<uint32_t>(bits));
  PutU32(r->header + 40, perSecond);
  r->chunks = PtrArray::Create();
  for (plat::CaptureBlock& b : r->blocks) {
    b.capacity = perSecond / 4;
    b.data = static_cast<uint8_t*>(MemAlloc(b.capacity));
    b.user = r;
  }
  return r;
}

// Stopping first closes the capture and keeps RecorderWndProc from adding chunks while the list
// and the blocks are being freed.
void FreeVoiceRecorder(VoiceRecorder* r) {
  if (!r) return;
  VoiceRecorder::Stop(r);
  while (void* chunk = VoiceRecorder::TakeChunk(r)) MemFree(chunk);
  PtrArray::Free(r->chunks);
  for (plat::CaptureBlock& b : r->blocks) MemFree(b.data);
  delete r;
}

bool VoiceRecorder::Start(VoiceRecorder* r) {
  if (!r || r->recording) return false;
  plat::Window* window = g_waveWindow;
  plat::AudioFormat format{static_cast<int>(U32(r->header + 24)), 1, U16(r->header + 34)};
  // The callback only posts the block's address; the copying is left to RecorderWndProc, so
  // InitWaveSound must have installed that procedure.
  r->capture = plat::AudioCapture::Open(format, [window](plat::CaptureBlock* block) {
    plat::PostMessage(window, kWaveInData, 0, reinterpret_cast<intptr_t>(block));
  });
  if (!r->capture) return false;
  for (plat::CaptureBlock& b : r->blocks) r->capture->Queue(&b);
  r->capture->Start();
  r->recording = 1;
  g_recordingVoice = r;
  return true;
}

void VoiceRecorder::Stop(VoiceRecorder* r) {
  if (!r) return;
  plat::AudioCapture::Close(r->capture);
  r->capture = nullptr;
  if (g_recordingVoice == r) g_recordingVoice = nullptr;
  r->recording = 0;
}

void VoiceRecorder::AddChunk(VoiceRecorder* r, const uint8_t* bytes, uint32_t length) {
  uint8_t* chunk = NewVoiceBlock(r->header, kVoicePcm, length);
  if (!chunk) return;
  std::memcpy(chunk + kVoiceHeaderSize, bytes, length);
  PtrArray::Add(r->chunks, chunk);
}

uint8_t* VoiceRecorder::TakeChunk(VoiceRecorder* r) {
  if (!r || !r->chunks || r->chunks->count == 0) return nullptr;
  return static_cast<uint8_t*>(PtrArray::RemoveAt(r->chunks, 0));
}

intptr_t RecorderWndProc(plat::Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (message == kWaveInData) {
    VoiceRecorder* r = g_recordingVoice;
    auto* block = reinterpret_cast<plat::CaptureBlock*>(lParam);
    // Only a block of the recorder that records now is touched: the blocks
    // of a stopped (maybe freed) recorder are never dereferenced.
    if (r && block >= r->blocks && block < r->blocks + 3 && r->recording) {
      // The block is copied before it is queued again, because new input will overwrite it.
      // Without the queueing, recording would run out of blocks after three.
      VoiceRecorder::AddChunk(r, block->data, block->recorded);
      if (r->capture) r->capture->Queue(block);
    }
    return 0;
  }
  return g_previousProc ? g_previousProc(window, message, wParam, lParam)
                        : plat::DefaultWindowProc(window, message, wParam, lParam);
}

// ------------------------------------------------------------------ codec

size_t VoiceBlockSize(const uint8_t* block) { return block ? kVoiceHeaderSize + U32(block + 40) : 0; }

// Data is rounded up to whole frames: 170 bytes make 2, the second holding 5 samples and 75 zeros.
// Only the format and the 16 bits are checked, so the caller must supply 8000 Hz mono.
uint8_t* EncodeVoice(const uint8_t* chunk, size_t size) {
  if (!chunk || size < kVoiceHeaderSize || !g_encoder) return nullptr;
  if (U16(chunk + 20) != kVoicePcm || U16(chunk + 34) != 16) return nullptr;
  const uint32_t length = PresentLength(chunk, size);
  const uint32_t frames = (length + kPcmFrameBytes - 1) / kPcmFrameBytes;
  uint8_t* out = NewVoiceBlock(chunk, kVoiceG729, frames * kFrameBytes);
  if (!out) return nullptr;
  const uint8_t* in = chunk + kVoiceHeaderSize;
  for (uint32_t f = 0; f < frames; ++f) {
    int16_t samples[kFrameSamples] = {};
    uint32_t take = std::min(kPcmFrameBytes, length - f * kPcmFrameBytes);
    std::memcpy(samples, in + f * kPcmFrameBytes, take);
    uint8_t produced = 0;
    bcg729Encoder(g_encoder, samples, out + kVoiceHeaderSize + f * kFrameBytes, &produced);
  }
  return out;
}

// A last frame cut short is padded with zeros: 25 bytes count as 3 frames and give 480 bytes of
// PCM.
uint8_t* DecodeVoice(const uint8_t* message, size_t size) {
  if (!message || size < kVoiceHeaderSize || !g_decoder) return nullptr;
  if (U16(message + 20) != kVoiceG729) return nullptr;
  const uint32_t length = PresentLength(message, size);
  const uint32_t frames = (length + kFrameBytes - 1) / kFrameBytes;
  uint8_t* out = NewVoiceBlock(message, kVoicePcm, frames * kPcmFrameBytes);
  if (!out) return nullptr;
  // The frames decode to 8000 Hz mono 16-bit whatever the sender's header said.
  PutU16(out + 22, 1);
  PutU32(out + 24, 8000);
  PutU32(out + 28, 16000);
  PutU16(out + 32, 2);
  PutU16(out + 34, 16);
  const uint8_t* in = message + kVoiceHeaderSize;
  for (uint32_t f = 0; f < frames; ++f) {
    uint8_t frame[kFrameBytes] = {};
    std::memcpy(frame, in + f * kFrameBytes, std::min(kFrameBytes, length - f * kFrameBytes));
    int16_t samples[kFrameSamples];
    // The three zeros mark the frame as not lost, not a silence description and not an RFC 3389
    // payload.
    bcg729Decoder(g_decoder, frame, kFrameBytes, 0, 0, 0, samples);
    std::memcpy(out + kVoiceHeaderSize + f * kPcmFrameBytes, samples, kPcmFrameBytes);
  }
  return out;
}
