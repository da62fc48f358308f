// Wave output: a second, plain sound path for short PCM waves played
// directly (team voice messages), on a logical device of its own with one
// master volume. Each clip has several buffers so a wave can overlap itself.
//
// Also the voice recorder (quarter-second chunks delivered to the game
// window as message 0x3C0) and the voice message format: a 44-byte header
// followed by 16-bit PCM (format 1) or G.729 frames of 10 bytes per 80
// samples (format 255).
//
// Header, little-endian: 16 bytes unread; u32 44 at 16; u16 format at 20;
// u16 channels at 22; u32 rate at 24; u32 bytes per second at 28; u16 bytes
// per sample at 32; u16 bits at 34; 4 bytes unread; u32 data length at 40.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/audio/audio.h"

namespace plat { class Window; }
struct PtrArray;

constexpr size_t kVoiceHeaderSize = 44;
constexpr uint16_t kVoicePcm = 1;
constexpr uint16_t kVoiceG729 = 255;
constexpr uint32_t kWaveInData = 0x3C0;  // a capture buffer is done; lParam: the plat::CaptureBlock

struct WaveBufferEntry {
  int32_t volume = 0;
  int32_t pan = 0;
  plat::AudioBuffer* buffer = nullptr;
  uint8_t busy = 0;
};

struct WaveClip {
  uint8_t stereo = 0;
  int rate = 0;
  int bits = 0;
  const uint8_t* wave = nullptr;  // header and data
  WaveBufferEntry* buffers = nullptr;
  int count = 0;
  int next = -1;
  bool ownsWave = false;
};

struct VoiceRecorder {
  PtrArray* chunks = nullptr;  // voice chunks, oldest first
  plat::AudioCapture* capture = nullptr;
  uint8_t recording = 0;
  uint8_t header[kVoiceHeaderSize] = {};
  plat::CaptureBlock blocks[3];

  // False when already recording or when no capture device opens.
  static bool Start(VoiceRecorder* recorder);
  static void Stop(VoiceRecorder* recorder);
  // The oldest chunk (the caller frees it with MemFree), or null.
  static uint8_t* TakeChunk(VoiceRecorder* recorder);
  static void AddChunk(VoiceRecorder* recorder, const uint8_t* bytes, uint32_t length);
};
extern VoiceRecorder* g_recordingVoice;

bool InitWaveSound();
void ShutdownWaveSound();
void SetWaveVolume(int volume);
int GetWaveVolume();

// Accepts a voice header or a canonical 44-byte-header WAV; the length is
// taken only as far as the size given. Null for a format the mixer cannot play.
WaveClip* CreateWaveSound(const uint8_t* wave, size_t size, int count);
WaveClip* CreateWaveSoundFromFile(const char* path, int count);
WaveBufferEntry* PlayWaveSound(WaveClip* clip, int volume, int pan, bool loop, bool keepBusy);
void FreeWaveSound(WaveClip* clip);
void FreeAllWaveSounds();
void StopAllWaveSounds();
WaveBufferEntry* NextFreeWaveBuffer(WaveClip* clip);
void SetWaveSoundVolume(WaveBufferEntry* entry, int volume);
void SetWaveSoundPan(WaveBufferEntry* entry, int pan);
void StopWaveSound(WaveBufferEntry* entry);
int GetWaveSoundStatus(WaveBufferEntry* entry);

int WaveVolumeToDb(int volume);
int WavePanToDs(int pan);

// The wave device's buffers.
plat::AudioBuffer* CreateWaveBuffer(int rate, bool stereo, bool sixteenBit, uint32_t length);
plat::AudioBuffer* DuplicateWaveBuffer(plat::AudioBuffer* buffer);
bool FillWaveBuffer(plat::AudioBuffer* buffer, uint32_t offset, const uint8_t* data, uint32_t length);
bool ClearWaveBuffer(plat::AudioBuffer* buffer, uint32_t offset, uint8_t value, uint32_t length);
bool PlayWaveBuffer(plat::AudioBuffer* buffer, int position, int volume, int pan, bool loop);
bool StopWaveBuffer(plat::AudioBuffer* buffer);
bool SetWaveBufferVolume(plat::AudioBuffer* buffer, int volume);
bool SetWaveBufferPan(plat::AudioBuffer* buffer, int pan);
bool SetWaveBufferPosition(plat::AudioBuffer* buffer, uint32_t position);
int GetWaveBufferStatus(plat::AudioBuffer* buffer);  // 0 error, 2 playing, 3 idle
int GetWaveBufferPosition(plat::AudioBuffer* buffer);
void ReleaseWaveBuffer(plat::AudioBuffer* buffer);

// Recorders record mono: the codec takes 8000 Hz mono 16-bit speech.
VoiceRecorder* CreateVoiceRecorder(int bits, int rate, bool stereo);
void FreeVoiceRecorder(VoiceRecorder* recorder);
// The game window's procedure while wave output runs.
intptr_t RecorderWndProc(plat::Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// New blocks (freed with MemFree) or null; the header's length is taken
// only as far as the size given.
uint8_t* EncodeVoice(const uint8_t* chunk, size_t size);
uint8_t* DecodeVoice(const uint8_t* message, size_t size);
// Header plus the data length its header states.
size_t VoiceBlockSize(const uint8_t* block);
