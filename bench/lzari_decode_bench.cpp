// The launcher's patch decoder against zlib's inflate of the same data,
// both measured in this run: prints the decoder's time as a ratio of
// inflate's (lower is better), never bare times.
// bench-links: launcher_app tools_pack_writer z
#include <benchmark/benchmark.h>
#include <time.h>
#include <zlib.h>

#include <string>
#include <vector>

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
    benchmark::DoNotOptimize(LzariDecode(out.data(), out.size(), packed.data(), packed.size()));
    double t2 = Seconds();
    inflate += t1 - t0;
    lzari += t2 - t1;
  }
  state.counters["lzari_over_inflate"] = lzari / inflate;
  state.counters["packed_ratio"] = static_cast<double>(packed.size()) / static_cast<double>(data.size());
}
BENCHMARK(BM_LzariDecodeVsInflate)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
