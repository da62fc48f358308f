// Decoding speed of the two pack methods against zlib's inflate and memcpy
// on the same bytes, and pack mounting and look-ups. Prints ratios only.
// bench-links: client_core tools_pack_writer z
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "client/src/core/FileSystem.h"
#include "client/src/core/compress.h"
#include "tools/formats/pack/LzariEncoder.h"
#include "tools/formats/pack/LzssEncoder.h"
#include "tools/formats/pack/PackWriter.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Game-like data: text tables and 16-bit pictures with runs and noise.
const Bytes& Plain() {
  // Built once and from a fixed seed, so the methods are all measured on the same bytes, in this
  // run and in the next.
  static const Bytes data = [] {
    Bytes out;
    std::mt19937 rng(42);
    const char* names[] = {"铁剑", "木盾", "布衣", "药水", "Data\\Item\\", "level=", "price=", "[物品]"};
    // The first half is text: lines made of one of eight names and a number below 1000. The last
    // line may run a little past 512 KB.
    while (out.size() < (512u << 10)) {
      std::string line = std::string(names[rng() % 8]) + std::to_string(rng() % 1000) + "\r\n";
      out.insert(out.end(), line.begin(), line.end());
    }
    // The second half is pixels, low byte first, in runs of 1 to 24. A run has a 1 in 8 chance of
    // starting a new colour, and about a quarter of its pixels may differ from that colour in bits
    // 0, 5 and 11 alone, which breaks up the exact repeats.
    uint16_t colour = 0;
    while (out.size() < (1u << 20)) {
      if (rng() % 8 == 0) colour = static_cast<uint16_t>(rng());
      int run = 1 + rng() % 24;
      for (int i = 0; i < run; ++i) {
        uint16_t px = (rng() % 4 == 0) ? static_cast<uint16_t>(colour ^ (rng() & 0x0821)) : colour;
        out.push_back(static_cast<uint8_t>(px));
        out.push_back(static_cast<uint8_t>(px >> 8));
      }
    }
    // The last run can overshoot, so the data is cut to exactly 1 MB.
    out.resize(1u << 20);
    return out;
  }();
  return data;
}

// Compresses the plain data once per method (1 is LZSS, 2 is LZARI, 3 is zlib) and keeps the
// result. The returned reference stays valid because a std::map does not move its elements when
// others are added.
const Bytes& Packed(int method) {
  static std::map<int, Bytes> cache;
  auto it = cache.find(method);
  if (it != cache.end()) return it->second;
  const Bytes& plain = Plain();
  Bytes out;
  if (method == 1) out = LzssEncode(plain.data(), plain.size());
  if (method == 2) out = LzariEncode(plain.data(), plain.size());
  if (method == 3) {
    // compressBound gives the worst-case size for the buffer; compress2 then sets n to the length
    // really written, and the second resize trims to it.
    uLongf n = compressBound(plain.size());
    out.resize(n);
    compress2(out.data(), &n, plain.data(), plain.size(), 6);
    out.resize(n);
  }
  return cache[method] = out;
}

void Memcpy(benchmark::State& state) {
  const Bytes& plain = Plain();
  Bytes out(plain.size());
  for (auto _ : state) {
    std::memcpy(out.data(), plain.data(), plain.size());
    benchmark::DoNotOptimize(out.data());
    // Makes the compiler treat the copied bytes as read, so it cannot drop the copy.
    benchmark::ClobberMemory();
  }
}

void Inflate(benchmark::State& state) {
  // Packed and the output buffer are prepared before the loop, here and in the two decoders below,
  // so that only decoding is timed.
  const Bytes& packed = Packed(3);
  Bytes out(Plain().size());
  for (auto _ : state) {
    // uncompress takes the room available in n and returns the size produced there, so n is set
    // again for each iteration.
    uLongf n = out.size();
    if (uncompress(out.data(), &n, packed.data(), packed.size()) != Z_OK || n != out.size()) state.SkipWithError("inflate");
    benchmark::DoNotOptimize(out.data());
  }
}

void Lzss(benchmark::State& state) {
  const Bytes& packed = Packed(1);
  Bytes out(Plain().size());
  for (auto _ : state) {
    // The decoder's return value must equal the full plain size; a short or failed decode is
    // reported as an error instead of as a fast time.
    if (LzssDecode(out.data(), out.size(), packed.data(), packed.size()) != static_cast<long>(out.size()))
      state.SkipWithError("lzss");
    benchmark::DoNotOptimize(out.data());
  }
}

void Lzari(benchmark::State& state) {
  const Bytes& packed = Packed(2);
  Bytes out(Plain().size());
  for (auto _ : state) {
    if (LzariDecode(out.data(), out.size(), packed.data(), packed.size()) != static_cast<long>(out.size()))
      state.SkipWithError("lzari");
    benchmark::DoNotOptimize(out.data());
  }
}

// Packs of n entries in 100 folders, written once.
std::string PackOf(int n) {
  static std::map<int, std::string> files;
  auto it = files.find(n);
  if (it != files.end()) return it->second;
  packfmt::PackWriter writer("pKLs");
  // Entry 5838, for example, becomes Data\Folder38\file5838.spr and holds its own number as text.
  // Lookups rebuilds these names by the same rule.
  for (int i = 0; i < n; ++i)
    writer.Add("Data\\Folder" + std::to_string(i % 100) + "\\file" + std::to_string(i) + ".spr", std::to_string(i));
  // The process id keeps two runs at the same time from sharing a pack file.
  std::string path = "/tmp/compress_bench_" + std::to_string(getpid()) + "_" + std::to_string(n) + ".pak";
  writer.WriteFile(path);
  return files[n] = path;
}

void ReadPackFileWhole(benchmark::State& state) {
  // The pack is written before the loop, so the time covers opening the file and reading it in 64
  // KB pieces, the yardstick for Mount.
  const std::string path = PackOf(10000);
  for (auto _ : state) {
    FILE* f = std::fopen(path.c_str(), "rb");
    char buf[1 << 16];
    size_t total = 0, n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) total += n;
    std::fclose(f);
    benchmark::DoNotOptimize(total);
  }
}

void Mount(benchmark::State& state) {
  const std::string path = PackOf(10000);
  for (auto _ : state) {
    // The file system is set up and shut down within the iteration so that each mount starts
    // afresh; the measured time includes both.
    InitFileSystem();
    if (!MountPack(path.c_str(), false)) state.SkipWithError("mount");
    ShutdownFileSystem();
  }
}

void Lookups(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  InitFileSystem();
  MountPack(PackOf(n).c_str(), false);
  std::vector<std::string> names;
  for (int i = 0; i < 1000; ++i) {
    // 7919 shares no factor with 100 or 10,000, so the steps spread over the pack: 1000 different
    // entries of 10,000, or each of 100 entries ten times. For i = 2 and n = 10,000, k is 15838 %
    // 10000 = 5838.
    int k = (i * 7919) % n;
    // The letter case differs on purpose from the names PackOf writes. Taking k % 100 as the
    // folder matches them as long as n is the pack's entry count.
    names.push_back("data\\folder" + std::to_string(k % 100) + "\\FILE" + std::to_string(k) + ".spr");
  }
  for (auto _ : state) {
    for (const std::string& name : names) benchmark::DoNotOptimize(FindPackEntryInPacks(name.c_str()));
  }
  ShutdownFileSystem();
}

BENCHMARK(Memcpy);
BENCHMARK(Inflate);
BENCHMARK(Lzss);
BENCHMARK(Lzari);
BENCHMARK(ReadPackFileWhole);
BENCHMARK(Mount);
BENCHMARK(Lookups)->Arg(100)->Arg(10000);

class RatioReporter : public benchmark::BenchmarkReporter {
 public:
  bool ReportContext(const Context&) override { return true; }
  // The fastest repetition of each benchmark (the machine may be shared).
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      // The argument is part of the key, giving Lookups/100 and Lookups/10000; without it the two
      // sizes would share one minimum.
      std::string key = run.run_name.function_name + (run.run_name.args.empty() ? "" : "/" + run.run_name.args);
      auto it = times_.find(key);
      double t = run.GetAdjustedRealTime();
      if (it == times_.end() || t < it->second) times_[key] = t;
    }
  }
  void Finalize() override {
    // Reads a benchmark that did not run as 0 and, unlike operator[] alone, adds no entry for it.
    auto t = [&](const char* name) { return times_.count(name) ? times_[name] : 0.0; };
    std::printf("packed sizes against the 1 MB input: LZSS %.3f, LZARI %.3f, zlib %.3f\n",
                Packed(1).size() / double(Plain().size()), Packed(2).size() / double(Plain().size()),
                Packed(3).size() / double(Plain().size()));
    std::printf("decode time against inflate (below 1 is faster):  LZSS %.2f  LZARI %.2f\n", t("Lzss") / t("Inflate"),
                t("Lzari") / t("Inflate"));
    std::printf("decode time against memcpy of the same bytes:      inflate %.1f  LZSS %.1f  LZARI %.1f\n",
                t("Inflate") / t("Memcpy"), t("Lzss") / t("Memcpy"), t("Lzari") / t("Memcpy"));
    // 20e6 is the 20 ms budget in nanoseconds: a mount of 5 ms prints 0.250.
    std::printf("mounting 10,000 entries against reading that pack file whole: %.2f; against a 20 ms budget: %.3f\n",
                t("Mount") / t("ReadPackFileWhole"), t("Mount") / 20e6);
    // An iteration does 1,000 look-ups at either size, so the quotient compares the cost of one
    // look-up.
    std::printf("1,000 look-ups in a pack of 10,000 entries against one of 100: %.2f (a linear scan would be ~100)\n",
                t("Lookups/10000") / t("Lookups/100"));
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  // Five interleaved repetitions by default; the ratios use the fastest.
  std::vector<char*> args(argv, argv + argc);
  std::string repetitions = "--benchmark_repetitions=5", interleave = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, {repetitions.data(), interleave.data()});
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  // PackOf returns the remembered path here. If a filter skipped the benchmarks that use a pack,
  // it is written now and removed at once.
  for (int n : {100, 10000}) unlink(PackOf(n).c_str());
  return 0;
}
