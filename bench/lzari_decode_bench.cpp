// The launcher's patch decoder against the client's LZARI decoder on the
// same streams, and against zlib's inflate of the same data, all measured in
// this run: prints the launcher decoder's time as a ratio of each (lower is
// better), never bare times.
// bench-links: launcher_app client_core tools_pack_writer z
#include <benchmark/benchmark.h>
#include <time.h>
#include <zlib.h>

#include <cstdio>
#include <string>
#include <vector>

#include "client/src/core/compress.h"
#include "launcher/app/Lzari.h"
#include "tools/formats/pack/LzariEncoder.h"

namespace {

double Seconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Text-like game data: INI lines with repeats, as patches mostly hold.
std::vector<uint8_t> SampleData() {
  std::string text;
  unsigned seed = 1;
  while (text.size() < (1u << 20)) {
    seed = seed * 1103515245u + 12345u;
    text += "[item" + std::to_string(seed % 4096) + "]\r\nname=" + std::to_string(seed % 977) +
            "\r\nprice=" + std::to_string((seed >> 8) % 100000) + "\r\n";
  }
  return std::vector<uint8_t>(text.begin(), text.end());
}

void BM_LzariDecodeVsInflate(benchmark::State& state) {
  const std::vector<uint8_t> data = SampleData();
  const std::vector<uint8_t> packed = LzariEncode(data.data(), data.size());
  uLongf deflatedSize = compressBound(data.size());
  std::vector<uint8_t> deflated(deflatedSize);
  compress2(deflated.data(), &deflatedSize, data.data(), data.size(), 6);
  std::vector<uint8_t> out(data.size());
  double lzari = 0, inflate = 0;
  for (auto _ : state) {
    double t0 = Seconds();
    uLongf outSize = out.size();
    uncompress(out.data(), &outSize, deflated.data(), deflatedSize);
    double t1 = Seconds();
    benchmark::DoNotOptimize(LzariDecode(out.data(), out.size(), packed.data(), packed.size(), nullptr, nullptr));
    double t2 = Seconds();
    inflate += t1 - t0;
    lzari += t2 - t1;
  }
  state.counters["lzari_over_inflate"] = lzari / inflate;
  state.counters["packed_ratio"] = static_cast<double>(packed.size()) / static_cast<double>(data.size());
}
BENCHMARK(BM_LzariDecodeVsInflate)->Unit(benchmark::kMillisecond)->Iterations(5);

// Bytes of a small bitmap-like file: runs and gradients with noise, which
// code to more positions and fewer long matches than the text.
std::vector<uint8_t> BinaryData() {
  std::vector<uint8_t> data(1u << 20);
  unsigned seed = 7;
  for (size_t i = 0; i < data.size(); ++i) {
    seed = seed * 1103515245u + 12345u;
    data[i] = static_cast<uint8_t>((i % 640) / 5 + ((seed >> 16) % 4 == 0 ? (seed >> 8) % 16 : 0));
  }
  return data;
}

double g_launcherOverClient[2] = {0, 0};

// The two decoders take turns on one stream, so both see the same machine load.
void BM_LauncherVsClient(benchmark::State& state) {
  const std::vector<uint8_t> data = state.range(0) == 0 ? SampleData() : BinaryData();
  const std::vector<uint8_t> packed = LzariEncode(data.data(), data.size());
  std::vector<uint8_t> out(data.size());
  auto clientDecode = static_cast<long (*)(uint8_t*, size_t, const uint8_t*, size_t)>(&LzariDecode);
  double launcher = 0, client = 0;
  for (auto _ : state) {
    double t0 = Seconds();
    benchmark::DoNotOptimize(LzariDecode(out.data(), out.size(), packed.data(), packed.size(), nullptr, nullptr));
    double t1 = Seconds();
    benchmark::DoNotOptimize(clientDecode(out.data(), out.size(), packed.data(), packed.size()));
    double t2 = Seconds();
    launcher += t1 - t0;
    client += t2 - t1;
  }
  if (out != data) state.SkipWithError("the decoders disagree with the input");
  state.counters["launcher_over_client"] = launcher / client;
  g_launcherOverClient[state.range(0)] = launcher / client;
}
BENCHMARK(BM_LauncherVsClient)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  std::printf("\nratios (same run): the launcher's LZARI decoder against the client's on the same streams\n");
  std::printf("result: lzari launcher/client, text stream\t%.2fx\tat most 1.2x\n", g_launcherOverClient[0]);
  std::printf("result: lzari launcher/client, binary stream\t%.2fx\tat most 1.2x\n", g_launcherOverClient[1]);
  benchmark::Shutdown();
  return 0;
}
