// Three minutes of 44.1 kHz stereo MP3 (made by lame at start-up) decoded to
// 16-bit samples through Mp3AudioDecoder over a memory stream, against
// libmpg123 called directly on the same bytes. Prints the ratio only.
// bench-links: client_media
#include <benchmark/benchmark.h>
#include <mpg123.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/RatioReporter.h"
#include "client/src/media/Mp3AudioDecoder.h"

namespace {

constexpr int kRate = 44100;
constexpr int kSeconds = 180;

// Writes the low n bytes of v, least significant first, which is the order WAV needs whatever the
// machine's own order is: Put(&s, 44100, 4) appends 44 AC 00 00 in hex.
void Put(std::string* s, uint32_t v, int n) {
  for (int i = 0; i < n; ++i) s->push_back(static_cast<char>(v >> (8 * i)));
}

// A chord that wanders, so the encoder has some work to show.
std::string MakeMp3() {
  const std::string dir = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
  const std::string wavName = dir + "/mp3_decoder_bench.wav", mp3Name = dir + "/mp3_decoder_bench.mp3";
  std::string pcm;
  // Four bytes a moment, two 16-bit channels: 44100 * 180 * 4 = 31,752,000 bytes.
  pcm.reserve(static_cast<size_t>(kRate) * kSeconds * 4);
  for (int i = 0; i < kRate * kSeconds; ++i) {
    const double t = static_cast<double>(i) / kRate;
    // f swings between 110 and 330. The sine peaks below add up to 11000 on the left and 10000 on
    // the right, so the casts to int16_t stay in range.
    const double f = 220 * (1 + 0.5 * std::sin(t * 0.3));
    Put(&pcm, static_cast<uint16_t>(static_cast<int16_t>(8000 * std::sin(2 * M_PI * f * t) +
                                                         3000 * std::sin(2 * M_PI * 3.01 * f * t))), 2);
    Put(&pcm, static_cast<uint16_t>(static_cast<int16_t>(8000 * std::sin(2 * M_PI * 1.5 * f * t) +
                                                         2000 * std::sin(2 * M_PI * 5.02 * f * t))), 2);
  }
  std::string wav = "RIFF";
  // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk and 8 for
  // the data chunk's header make 36, plus the samples.
  Put(&wav, 36 + static_cast<uint32_t>(pcm.size()), 4);
  wav += "WAVEfmt ";
  // A 16-byte format chunk: PCM, two channels, the rate, 176,400 bytes a second, 4 bytes per
  // sample pair, 16 bits per sample. These must agree with how the loop above packed the samples.
  Put(&wav, 16, 4);
  Put(&wav, 1, 2);
  Put(&wav, 2, 2);
  Put(&wav, kRate, 4);
  Put(&wav, kRate * 4, 4);
  Put(&wav, 4, 2);
  Put(&wav, 16, 2);
  wav += "data";
  Put(&wav, static_cast<uint32_t>(pcm.size()), 4);
  // The temporary stream closes at the end of this statement, so the file is complete before lame
  // opens it.
  std::ofstream(wavName, std::ios::binary) << wav << pcm;
  const std::string cmd = "lame --quiet -t -m j -b 160 " + wavName + " " + mp3Name;
  if (std::system(cmd.c_str()) != 0) {
    std::fprintf(stderr, "lame is needed for this benchmark\n");
    std::exit(1);
  }
  std::ifstream in(mp3Name, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  std::remove(wavName.c_str());
  std::remove(mp3Name.c_str());
  return all.str();
}

// The static is filled on the first call and shared afterwards, so the encoder runs once per
// process.
const std::string& Mp3() {
  static const std::string bytes = MakeMp3();
  return bytes;
}

std::vector<uint8_t> g_out(1 << 16);

// The peer: libmpg123 reading the same bytes from memory, 16-bit stereo.
void Mpg123Direct(benchmark::State& state) {
  const std::string& mp3 = Mp3();
  for (auto _ : state) {
    mpg123_handle* h = mpg123_new(nullptr, nullptr);
    mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    // Clears the accepted output formats so that the next call leaves exactly one, and the library
    // cannot choose another.
    mpg123_format_none(h);
    mpg123_format(h, kRate, MPG123_STEREO, MPG123_ENC_SIGNED_16);
    mpg123_open_feed(h);
    // The whole file goes in at once, so a later request for more data means the end of the
    // stream.
    mpg123_feed(h, reinterpret_cast<const unsigned char*>(mp3.data()), mp3.size());
    size_t total = 0;
    for (;;) {
      size_t got = 0;
      const int rc = mpg123_read(h, g_out.data(), g_out.size(), &got);
      total += got;
      // MPG123_NEW_FORMAT comes ahead of the first samples and must not end the loop; any other
      // code but MPG123_OK does.
      if (rc != MPG123_OK && rc != MPG123_NEW_FORMAT) break;
    }
    mpg123_delete(h);
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(Mpg123Direct)->Unit(benchmark::kMillisecond);

void DecoderStream(benchmark::State& state) {
  std::string mp3 = Mp3();
  for (auto _ : state) {
    // Declared before the decoder, so it is destroyed after it and outlives the pointer given to
    // Open.
    MemoryDataStream source;
    source.Attach(mp3.data(), static_cast<int64_t>(mp3.size()), 0);
    Mp3AudioDecoder decoder;
    int rate = 0;
    bool stereo = false;
    if (decoder.Open(&source, &rate, &stereo, true, 0, 0) != 0) state.SkipWithError("open failed");
    int64_t total = 0;
    for (int64_t got; (got = decoder.Read(g_out.data(), static_cast<int64_t>(g_out.size()))) > 0;) total += got;
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(DecoderStream)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Encodes before any benchmark starts, which keeps lame's time out of the measurements.
  Mp3();
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double direct = reporter.Rate("Mpg123Direct"), ours = reporter.Rate("DecoderStream");
  if (direct > 0 && ours > 0) {
    // Rates are inverse to times, so the division is turned round: 20 rounds a second directly and
    // 16 through the decoder print 1.250x.
    std::printf("three minutes of 44.1 kHz stereo MP3 through Mp3AudioDecoder against libmpg123 directly: %.3fx"
                " the time (goal 1.1x)\n", direct / ours);
  }
  return 0;
}
