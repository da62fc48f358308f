/*
 * Makes sound files for the tests and measures what the mixer plays. Tone yields samples, Wav puts
 * a 44-byte header before them, and WriteMp3 hands the result to the lame program. Render pulls
 * interleaved stereo for Peaks and LoudFrames, which read only the left channel. The fixture ties
 * the global log and mixer mode to the lifetime of one test.
 */
#include "tests/media/sound_support.h"

#include <cmath>
#include <cstdlib>
#include <fstream>

#include "client/src/core/AppState.h"
#include "client/src/core/debug_def.h"
#include "client/src/media/SoundManager.h"
#include "platform/audio/audio.h"

namespace soundtest {

std::vector<int16_t> Tone(double hz, double seconds, int rate, double amplitude) {
  std::vector<int16_t> s(static_cast<size_t>(seconds * rate));
  for (size_t i = 0; i < s.size(); ++i)
    s[i] = static_cast<int16_t>(amplitude * std::sin(2 * M_PI * hz * static_cast<double>(i) / rate));
  return s;
}

static void PutU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}
static void PutU16(std::string& out, uint16_t v) {
  out.push_back(static_cast<char>(v));
  out.push_back(static_cast<char>(v >> 8));
}

std::string Wav(const std::vector<int16_t>& samples, int rate, int channels) {
  std::string out = "RIFF";
  // 36 counts the header bytes after this field: 4 for WAVE, 24 for the fmt chunk and 8 for the
  // data header. A 2205-sample tone gives 36 + 4410 = 4446.
  PutU32(out, 36 + static_cast<uint32_t>(samples.size()) * 2);
  out += "WAVEfmt ";
  PutU32(out, 16);
  PutU16(out, 1);
  PutU16(out, static_cast<uint16_t>(channels));
  PutU32(out, static_cast<uint32_t>(rate));
  PutU32(out, static_cast<uint32_t>(rate * channels * 2));
  PutU16(out, static_cast<uint16_t>(channels * 2));
  PutU16(out, 16);
  out += "data";
  PutU32(out, static_cast<uint32_t>(samples.size()) * 2);
  for (int16_t s : samples) PutU16(out, static_cast<uint16_t>(s));
  return out;
}

void WriteMp3(const std::string& name, double hz, double seconds) {
  // The temporary stream closes at the end of this statement, so the file is complete before lame
  // reads it.
  std::ofstream(name + ".wav", std::ios::binary) << Wav(Tone(hz, seconds));
  std::string cmd = "lame --quiet -b 64 " + name + ".wav " + name;
  ASSERT_EQ(std::system(cmd.c_str()), 0) << "lame is needed for the MP3 fixtures";
}

std::vector<int16_t> Render(int frames) {
  std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
  plat::RenderAudio(out.data(), frames);
  return out;
}

std::vector<int> Peaks(const std::vector<int16_t>& stereo, int window) {
  std::vector<int> peaks;
  // Advances by whole windows; an incomplete one at the end is dropped.
  for (size_t start = 0; start + static_cast<size_t>(window) * 2 <= stereo.size(); start += static_cast<size_t>(window) * 2) {
    int peak = 0;
    for (int i = 0; i < window; ++i) peak = std::max(peak, std::abs(static_cast<int>(stereo[start + 2 * i])));
    peaks.push_back(peak);
  }
  return peaks;
}

int LoudFrames(const std::vector<int16_t>& stereo, int threshold) {
  int n = 0;
  for (size_t i = 0; i < stereo.size(); i += 2) n += std::abs(static_cast<int>(stereo[i])) > threshold;
  return n;
}

SoundFixture::SoundFixture(bool init, bool offline) : dir_(std::make_unique<testsupport::TempDir>()) {
  plat::SetOfflineAudio(offline);
  g_systemLog = LogFile::Open("system.log");
  if (init) { EXPECT_TRUE(SoundManager::GetInstance()->Init(nullptr)); }
}

SoundFixture::~SoundFixture() {
  // The manager goes first, while the log and folder still exist, and the log closes before its
  // folder is removed.
  SoundManager::DestroyInstance();
  plat::SetOfflineAudio(true);
  LogFile::Close(g_systemLog);
  g_systemLog = nullptr;
  dir_.reset();
}

std::string SoundFixture::SystemLog() const { return dir_->Read("system.log"); }

}  // namespace soundtest
