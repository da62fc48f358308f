// Wave output, the voice recorder and the G.729 voice codec.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "client/src/core/AppState.h"
#include "client/src/core/PtrArray.h"
#include "client/src/media/WaveSound.h"
#include "platform/window/window.h"
#include "tests/media/sound_support.h"

namespace {

// The tests build voice blocks in memory, a header followed by sound data, and pass them to the
// wave output, the codec and the recorder. The small helpers write and read header fields in
// little-endian order. WaveOutput starts wave sound before each test and shuts it down after; the
// recorder test restarts it in between to hook a window. Blocks returned by EncodeVoice,
// DecodeVoice and TakeChunk belong to the test and are released with MemFree, clips with
// FreeWaveSound.
void PutU16(uint8_t* p, uint32_t v) { p[0] = v & 0xFF, p[1] = (v >> 8) & 0xFF; }
void PutU32(uint8_t* p, uint32_t v) { PutU16(p, v & 0xFFFF), PutU16(p + 2, v >> 16); }
// The top byte is widened to unsigned before the shift; as a plain int, a value of 0x80 or more
// would run into the sign bit.
uint32_t U32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// A voice block: header and data.
std::vector<uint8_t> Voice(uint16_t format, int channels, int rate, int bits, const std::vector<uint8_t>& data,
                           uint32_t statedLength) {
  // The block starts as zeros, so header bytes not set below stay zero.
  std::vector<uint8_t> b(kVoiceHeaderSize);
  PutU32(&b[16], 44);
  PutU16(&b[20], format);
  PutU16(&b[22], static_cast<uint32_t>(channels));
  PutU32(&b[24], static_cast<uint32_t>(rate));
  // The byte rate is that of one channel: 8000 Hz at 16 bits gives 16000, whatever channels says.
  PutU32(&b[28], static_cast<uint32_t>(rate * bits / 8));
  PutU16(&b[32], static_cast<uint32_t>(bits / 8));
  PutU16(&b[34], static_cast<uint32_t>(bits));
  // The stated length is independent of data.size(), so a test can claim more bytes than the block
  // holds.
  PutU32(&b[40], statedLength);
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

std::vector<uint8_t> Pcm(const std::vector<int16_t>& samples) {
  std::vector<uint8_t> out(samples.size() * 2);
  std::memcpy(out.data(), samples.data(), out.size());
  return out;
}

class WaveOutput : public soundtest::SoundFixture {
 protected:
  WaveOutput() : SoundFixture(false) {}
  void SetUp() override { ASSERT_TRUE(InitWaveSound()); }
  void TearDown() override { ShutdownWaveSound(); }
};

TEST_F(WaveOutput, BuffersOfAClipTakeTurns) {
  std::vector<uint8_t> wave = Voice(kVoicePcm, 1, 8000, 16, Pcm(soundtest::Tone(300, 0.5, 8000)), 8000);
  WaveClip* clip = CreateWaveSound(wave.data(), wave.size(), 4);
  ASSERT_TRUE(clip);
  std::vector<int> used;
  for (int i = 0; i < 5; ++i) {
    // The call returns an entry only when asked to keep the buffer busy, so the test learns from
    // clip->next which buffer was used.
    EXPECT_EQ(PlayWaveSound(clip, 255, 128, false, false), nullptr);  // not kept busy
    used.push_back(clip->next);
  }
  // next holds the index used last, not the one to come; with four buffers the fifth play wraps to
  // 0.
  EXPECT_EQ(used, (std::vector<int>{0, 1, 2, 3, 0}));
  // A busy buffer is skipped; the one used last is never chosen at once.
  WaveBufferEntry* kept = PlayWaveSound(clip, 255, 128, false, true);
  ASSERT_TRUE(kept);
  // Buffer 0 was used last, so the search moves on to 1, which is free.
  EXPECT_EQ(kept, &clip->buffers[1]);
  // The status reads 2 while the kept buffer plays and 3 once it is stopped.
  EXPECT_EQ(GetWaveSoundStatus(kept), 2);
  StopWaveSound(kept);
  EXPECT_EQ(GetWaveSoundStatus(kept), 3);
  FreeWaveSound(clip);
}

TEST_F(WaveOutput, ClipPlaysThroughTheMixerAtMasterVolume) {
  // A constant level makes the exact sample position irrelevant, so the mixed output shows the
  // volume alone.
  std::vector<uint8_t> wave = Voice(kVoicePcm, 1, 22050, 16, Pcm(std::vector<int16_t>(2000, 10000)), 4000);
  WaveClip* clip = CreateWaveSound(wave.data(), wave.size(), 1);
  ASSERT_TRUE(clip);
  PlayWaveSound(clip, 255, 128, false, false);
  EXPECT_EQ(PlayWaveSound(clip, 255, 128, false, false), nullptr);  // one buffer: played once only
  std::vector<int16_t> out = soundtest::Render(256);
  // Had the second play been mixed in as well, the level would be near 20000.
  EXPECT_NEAR(out[100], 10000, 1);
  EXPECT_NEAR(out[101], 10000, 1);
  FreeWaveSound(clip);
}

TEST_F(WaveOutput, CreateTakesOnlyBytesPresentAndPlayableFormats) {
  const std::vector<uint8_t> data(1000, 0x20);
  // The header claims 50000 bytes but 1000 follow it, and each buffer gets just those 1000.
  std::vector<uint8_t> longer = Voice(kVoicePcm, 1, 8000, 16, data, 50000);
  WaveClip* clip = CreateWaveSound(longer.data(), longer.size(), 2);
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->buffers[0].buffer->size(), 1000u);
  EXPECT_EQ(clip->buffers[1].buffer->size(), 1000u);
  FreeWaveSound(clip);
  struct Case {
    int channels, rate, bits;
  } bad[] = {{3, 8000, 16}, {0, 8000, 16}, {1, 0, 16}, {1, 8000, 12}, {1, 8000, 32}};
  for (const Case& c : bad) {
    std::vector<uint8_t> w = Voice(kVoicePcm, c.channels, c.rate, c.bits, data, 1000);
    EXPECT_EQ(CreateWaveSound(w.data(), w.size(), 1), nullptr) << c.channels << " " << c.rate << " " << c.bits;
  }
  // 43 bytes cut off the last byte of the length field, which takes up offsets 40 to 43.
  EXPECT_EQ(CreateWaveSound(longer.data(), 43, 1), nullptr);
  EXPECT_EQ(CreateWaveSound(longer.data(), longer.size(), 0), nullptr);
}

TEST_F(WaveOutput, VoiceCodecLengthsAndFormats) {
  // A G.729 frame codes 80 samples, 160 bytes of PCM, in 10 bytes. 161 bytes spill into a second
  // frame, so the result is 20 bytes.
  std::vector<uint8_t> chunk = Voice(kVoicePcm, 1, 8000, 16, std::vector<uint8_t>(161, 1), 161);
  uint8_t* encoded = EncodeVoice(chunk.data(), chunk.size());
  ASSERT_TRUE(encoded);
  EXPECT_EQ(U32(encoded + 40), 20u);
  EXPECT_EQ(U16(encoded + 20), kVoiceG729);
  EXPECT_EQ(DecodeVoice(chunk.data(), chunk.size()), nullptr);  // format 1 is no voice message
  EXPECT_EQ(EncodeVoice(encoded, VoiceBlockSize(encoded)), nullptr);
  MemFree(encoded);

  // 11 bytes are one whole frame and a byte of the next; the count is rounded up to two frames,
  // which decode to 2 * 160 = 320 bytes.
  std::vector<uint8_t> frames = Voice(kVoiceG729, 2, 8000, 16, std::vector<uint8_t>(11, 0x55), 11);
  uint8_t* decoded = DecodeVoice(frames.data(), frames.size());
  ASSERT_TRUE(decoded);
  EXPECT_EQ(U32(decoded + 40), 320u);
  EXPECT_EQ(U16(decoded + 20), kVoicePcm);
  EXPECT_EQ(U16(decoded + 22), 1);  // what the frames decode to, whatever the sender said
  MemFree(decoded);
  // A stated length past the bytes present decodes only the frames present.
  std::vector<uint8_t> lying = Voice(kVoiceG729, 1, 8000, 16, std::vector<uint8_t>(20, 0x55), 100000);
  decoded = DecodeVoice(lying.data(), lying.size());
  ASSERT_TRUE(decoded);
  EXPECT_EQ(U32(decoded + 40), 320u);
  MemFree(decoded);
}

TEST_F(WaveOutput, VoicedSignalSurvivesTheCodec) {
  std::vector<int16_t> speech(8000);
  for (size_t i = 0; i < speech.size(); ++i) {
    double t = static_cast<double>(i) / 8000, v = 0;
    for (int h = 1; h <= 6; ++h) v += std::sin(2 * M_PI * 200 * h * t + h) / (h * h);  // a falling spectrum, as in speech
    // The six amplitudes 1/(h*h) add up to less than 1.5, so the peak stays under 7500 and fits 16
    // bits.
    speech[i] = static_cast<int16_t>(v * 5000);
  }
  std::vector<uint8_t> chunk = Voice(kVoicePcm, 1, 8000, 16, Pcm(speech), 16000);
  uint8_t* encoded = EncodeVoice(chunk.data(), chunk.size());
  ASSERT_TRUE(encoded);
  // 8000 samples make 100 frames of 10 bytes, and decoding gives the full 16000 bytes back.
  EXPECT_EQ(U32(encoded + 40), 1000u);
  uint8_t* decoded = DecodeVoice(encoded, VoiceBlockSize(encoded));
  ASSERT_TRUE(decoded);
  ASSERT_EQ(U32(decoded + 40), 16000u);
  std::vector<int16_t> out(8000);
  std::memcpy(out.data(), decoded + kVoiceHeaderSize, 16000);
  MemFree(encoded);
  MemFree(decoded);
  // The codec delays the signal; the best lag within 20 ms, after it settles.
  double best = -1;
  for (int lag = 0; lag < 160; ++lag) {
    double xy = 0, xx = 0, yy = 0;
    // The highest index read is 6999 + 159 = 7158, inside the 8000 decoded samples at every lag.
    for (int i = 2000; i < 7000; ++i) {
      double x = speech[static_cast<size_t>(i)], y = out[static_cast<size_t>(i + lag)];
      xy += x * y, xx += x * x, yy += y * y;
    }
    // The normalised correlation ignores a change in loudness; adding 1 keeps the divisor above
    // zero if the output is silent.
    best = std::max(best, xy / std::sqrt(xx * yy + 1));
  }
  EXPECT_GT(best, 0.8);
}

TEST_F(WaveOutput, RecorderDeliversQuarterSecondChunksThroughTheWindow) {
  // InitWaveSound hooks the window found in g_window, so the sound started by SetUp has to be shut
  // down and started again once that is set.
  ShutdownWaveSound();
  plat::WindowParams params;
  params.width = 64;
  params.height = 64;
  params.visible = false;
  plat::Window* window = plat::Window::Create(params, &plat::DefaultWindowProc);
  ASSERT_TRUE(window);
  g_window.window = window;
  ASSERT_TRUE(InitWaveSound());
  EXPECT_EQ(window->procedure(), &RecorderWndProc);

  VoiceRecorder* r = CreateVoiceRecorder(16, 8000, true);
  ASSERT_TRUE(r);
  EXPECT_EQ(U16(r->header + 22), 1);  // mono, as its byte rate says
  EXPECT_EQ(U32(r->header + 28), 16000u);
  ASSERT_TRUE(VoiceRecorder::Start(r));
  EXPECT_FALSE(VoiceRecorder::Start(r));
  EXPECT_EQ(g_recordingVoice, r);
  // At 16000 bytes a second a quarter second is 4000 bytes, so 8100 bytes fill two chunks and
  // leave 100 in a third buffer.
  std::vector<uint8_t> bytes(4000 * 2 + 100, 7);
  plat::FeedCaptureAudio(bytes.data(), bytes.size());
  plat::Message m;
  while (plat::PeekMessage(&m, true)) plat::DispatchMessage(m);
  for (int i = 0; i < 2; ++i) {
    uint8_t* chunk = VoiceRecorder::TakeChunk(r);
    ASSERT_TRUE(chunk) << i;
    EXPECT_EQ(U32(chunk + 40), 4000u);
    EXPECT_EQ(chunk[kVoiceHeaderSize + 3999], 7);
    MemFree(chunk);
  }
  EXPECT_EQ(VoiceRecorder::TakeChunk(r), nullptr);
  // More recording reuses the returned buffers.
  plat::FeedCaptureAudio(bytes.data(), bytes.size());
  while (plat::PeekMessage(&m, true)) plat::DispatchMessage(m);
  // The 100 bytes left over plus 8100 more make 8200: again two full chunks, with 200 waiting.
  EXPECT_EQ(r->chunks->count, 2);
  VoiceRecorder::Stop(r);
  EXPECT_EQ(g_recordingVoice, nullptr);
  while (plat::PeekMessage(&m, true)) plat::DispatchMessage(m);  // the returned partial buffers are dropped
  EXPECT_EQ(r->chunks->count, 2);
  FreeVoiceRecorder(r);
  ShutdownWaveSound();
  EXPECT_EQ(window->procedure(), &plat::DefaultWindowProc);
  g_window.window = nullptr;
  plat::Window::Destroy(window);
  // Sound is started again so that the ShutdownWaveSound in TearDown has its match.
  ASSERT_TRUE(InitWaveSound());
}

}  // namespace
