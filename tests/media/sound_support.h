// Fixtures of the sound tests: WAV bytes, MP3 files made by lame from
// generated tones, and a sound manager on the offline mixer in a fresh folder.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

namespace soundtest {

constexpr int kRate = 22050;

// Mono 16-bit samples of a sine tone.
std::vector<int16_t> Tone(double hz, double seconds, int rate = kRate, double amplitude = 12000);
// A canonical RIFF/WAVE file of mono or stereo 16-bit samples.
std::string Wav(const std::vector<int16_t>& samples, int rate = kRate, int channels = 1);
// Writes an MP3 of a mono tone with lame into the current folder.
void WriteMp3(const std::string& name, double hz, double seconds);
// Interleaved stereo output of the offline mixer.
std::vector<int16_t> Render(int frames);
// Peak level of the left channel in each window of `window` frames.
std::vector<int> Peaks(const std::vector<int16_t>& stereo, int window);
// Output frames whose left sample is louder than the threshold.
int LoudFrames(const std::vector<int16_t>& stereo, int threshold);

// A fresh folder (current directory), "system.log" open, the mixer offline
// and the sound manager initialised (unless asked not to).
class SoundFixture : public ::testing::Test {
 protected:
  // offline false: the mixer runs in SDL's audio callback (the test's driver).
  explicit SoundFixture(bool init = true, bool offline = true);
  ~SoundFixture() override;
  std::string SystemLog() const;

  std::unique_ptr<testsupport::TempDir> dir_;
};

}  // namespace soundtest
