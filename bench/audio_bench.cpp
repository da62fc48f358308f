// One second of output from the mixer: 30 static voices with volume and a
// 3-D position plus 4 looping 32 KB rings, against SDL_MixAudioFormat
// adding the same 34 buffers with a volume. Prints ratios only.
// bench-links: platform_audio
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/audio/audio.h"

namespace {

// Mixes the same tones in two ways and prints how the times compare. Both benchmarks share one
// Scene: Mixer has the offline audio device render its playing buffers, while SdlMix adds up the
// scene's raw sample vectors itself. An iteration of either covers kFrames frames in slices of
// kSlice, so their times can be divided directly. RatioReporter keeps the fastest repetition of
// each and prints the ratios in Finalize, after the last run.
constexpr int kVoices = 30;
constexpr int kStreams = 4;
constexpr int kFrames = plat::kMixRate;  // one second
constexpr int kSlice = 1024;             // frames per device callback

// Interleaved stereo with the same sample in both channels, so a frame is two int16_t, or 4 bytes;
// the byte counts in Scene and SdlMix rest on that.
std::vector<int16_t> Tone(int frames, double hz) {
  std::vector<int16_t> s(static_cast<size_t>(frames) * 2);
  for (int i = 0; i < frames; ++i)
    s[2 * i] = s[2 * i + 1] = static_cast<int16_t>(6000 * std::sin(2 * M_PI * hz * i / plat::kMixRate));
  return s;
}

struct Scene {
  plat::AudioDevice* device = nullptr;
  std::vector<std::vector<int16_t>> data;
  std::vector<plat::AudioBuffer*> buffers;

  Scene() {
    plat::SetOfflineAudio(true);
    device = plat::AudioDevice::Open();
    device->SetRolloff(5.0f);
    for (int i = 0; i < kVoices + kStreams; ++i) {
      bool stream = i >= kVoices;
      // A ring is 0x8000 / 4 = 8192 frames, which is 32 KB at 4 bytes a frame; a voice lasts the
      // whole second.
      int frames = stream ? 0x8000 / 4 : kFrames;
      data.push_back(Tone(frames, 200 + 10 * i));
      plat::AudioBuffer* b = device->CreateBuffer({plat::kMixRate, 2, 16}, static_cast<uint32_t>(frames * 4), true);
      b->Write(0, data.back().data(), static_cast<uint32_t>(frames * 4));
      b->SetDistances(300, 500);
      b->SetVolume(-100 * (i % 10));
      b->SetPosition3D(stream ? 0.0f : static_cast<float>(i * 37 % 700 - 350), 0, static_cast<float>(i * 13 % 200));
      b->Play(true);
      buffers.push_back(b);
    }
  }
};

Scene& TheScene() {
  // Built on the first call, which both benchmarks make before their timed loops, so making the
  // tones and buffers is not measured.
  static Scene scene;
  return scene;
}

void Mixer(benchmark::State& state) {
  TheScene();
  std::vector<int16_t> out(kSlice * 2);
  for (auto _ : state) {
    for (int done = 0; done < kFrames; done += kSlice) plat::RenderAudio(out.data(), std::min(kSlice, kFrames - done));
    benchmark::DoNotOptimize(out.data());
  }
}

void SdlMix(benchmark::State& state) {
  Scene& scene = TheScene();
  std::vector<uint8_t> out(kSlice * 4);
  for (auto _ : state) {
    for (int done = 0; done < kFrames; done += kSlice) {
      int n = std::min(kSlice, kFrames - done);
      // SDL_MixAudioFormat adds to what the destination holds, so each slice has to start from
      // silence.
      std::fill(out.begin(), out.end(), 0);
      for (size_t i = 0; i < scene.data.size(); ++i) {
        const std::vector<int16_t>& d = scene.data[i];
        size_t frames = d.size() / 2;
        // Wraps the position into the buffer: at done = 9216 a ring of 8192 frames is read from
        // frame 1024.
        size_t at = static_cast<size_t>(done) % frames;
        size_t first = std::min<size_t>(static_cast<size_t>(n), frames - at);
        SDL_MixAudioFormat(out.data(), reinterpret_cast<const Uint8*>(&d[at * 2]), AUDIO_S16SYS,
                           static_cast<Uint32>(first * 4), 100);
        if (first < static_cast<size_t>(n))
          SDL_MixAudioFormat(out.data() + first * 4, reinterpret_cast<const Uint8*>(d.data()), AUDIO_S16SYS,
                             static_cast<Uint32>((n - first) * 4), 100);
      }
      benchmark::DoNotOptimize(out.data());
    }
  }
}

BENCHMARK(Mixer);
BENCHMARK(SdlMix);

class RatioReporter : public benchmark::BenchmarkReporter {
 public:
  bool ReportContext(const Context&) override { return true; }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      // Repetitions also report aggregates such as the mean and the median; those are not single
      // timings and must not enter the minimum.
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      auto it = times_.find(run.run_name.function_name);
      double t = run.GetAdjustedRealTime();
      if (it == times_.end() || t < it->second) times_[run.run_name.function_name] = t;
    }
  }
  void Finalize() override {
    std::printf("one second of 30 placed voices and 4 rings against SDL_MixAudioFormat of the same buffers: %.2f"
                " (goal: 2 or less)\n",
                times_["Mixer"] / times_["SdlMix"]);
    // Times are in nanoseconds by default, so 5 ms of mixing for the second prints as 5e6 / 1e9 =
    // 0.0050.
    std::printf("that second's mixing against one second of real time: %.4f\n", times_["Mixer"] / 1e9);
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args(argv, argv + argc);
  std::string repetitions = "--benchmark_repetitions=5", interleave = "--benchmark_enable_random_interleaving=true";
  // The defaults go in right after the program's name, ahead of the caller's own flags, so a flag
  // given on the command line is parsed later and wins.
  args.insert(args.begin() + 1, {repetitions.data(), interleave.data()});
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
