// The real client in a sample run folder with SDL's disk audio driver: the
// login stage's music ends up in the output file.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/BuiltProgram.h"

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Power of one frequency in a run of samples (Goertzel).
double Power(const std::vector<int16_t>& x, double hz, int rate) {
  double k = 2 * std::cos(2 * M_PI * hz / rate), a = 0, b = 0;
  for (int16_t v : x) {
    double n = v + k * a - b;
    b = a;
    a = n;
  }
  return a * a + b * b - k * a * b;
}

TEST(ClientSound, LoginStagePlaysTheLoginMusic) {
  char tmpl[] = "/tmp/tessaly-sound-XXXXXX";
  std::string run = mkdtemp(tmpl);
  ASSERT_EQ(std::system((std::string(SAMPLEDATA_PROGRAM) + " " + run).c_str()), 0);
  const std::string output = run + "/audio.raw";
  testsupport::ChildProcess client(CLIENT_PROGRAM, run,
                                   {"PLAT_MESSAGEBOX_ANSWER=yes", "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + output});
  ASSERT_TRUE(client.WaitForText("", "bActive=1\n", 30000)) << client.Stderr();
  ASSERT_TRUE(client.WaitForText("system.log", "_Play file: login01.mp3, channel: 1, volume: 255", 10000));
  // The disk driver writes in real time (22050 Hz, 16-bit stereo): a second
  // of output from half a second after the track started.
  const size_t started = fs::exists(output) ? fs::file_size(output) : 0;
  const size_t from = started + 44100, until = from + 88200;
  for (int i = 0; i < 500 && (!fs::exists(output) || fs::file_size(output) < until); ++i) usleep(20000);
  client.Signal(SIGTERM);
  EXPECT_EQ(client.Wait(30000), 0) << client.Stderr();

  std::string raw = ReadFile(output);
  ASSERT_GE(raw.size(), until);
  std::vector<int16_t> left(22050);
  for (size_t i = 0; i < left.size(); ++i) std::memcpy(&left[i], raw.data() + (from / 4 + i) * 4, 2);
  // The track's 440 Hz drone, well above a frequency it lacks.
  double tone = Power(left, 440, 22050), other = Power(left, 1000, 22050);
  EXPECT_GT(tone, 1e14);
  EXPECT_GT(tone, 1000 * other);
  std::string log = ReadFile(run + "/system.log");
  EXPECT_NE(log.find("LoadFile file: ui02.wav, data: "), std::string::npos);
  EXPECT_NE(log.find("LoadFile file: login01.mp3, data: "), std::string::npos);
  fs::remove_all(run);
}

}  // namespace
