// The item mall's catalogue of 1,000 goods: arriving in ten batches (65/62)
// and its end (65/63), the cache built in memory, scrambled and written
// once, then read back by the next mall created; against the same cache
// written key by key as a profile writer does (the whole file read, the
// key found or added, the whole file written again for every key), then
// scrambled and read back the same way. Both runs happen in one process;
// the printed ratio is the built cache's time over the profile writer's.
// bench-links: client_app tools_gamepeer
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/RatioReporter.h"
#include "client/src/core/FileSystem.h"
#include "client/src/core/checksum.h"
#include "client/src/windows/npc/ShangchengMenu.h"
#include "platform/fs/path.h"
#include "tools/gamepeer/GamePeer.h"
#include "tools/gamepeer/ShopMessages.h"

namespace {

namespace gp = gamepeer;

constexpr int kGoods = 1000, kBatch = 100;
constexpr uint32_t kStamp = 20261216;

// Goods spread over the nine tabs of both currencies, as a catalogue is.
std::vector<gp::MallEntry> Catalogue() {
  std::vector<gp::MallEntry> goods;
  for (int i = 0; i < kGoods; ++i) {
    uint8_t category = static_cast<uint8_t>((i * 7) % 20);
    goods.push_back({static_cast<uint32_t>(30000 + i), category, static_cast<uint32_t>(10 + i % 500),
                     static_cast<uint8_t>(category < 10 ? 1 : 0), 1, static_cast<uint8_t>(i % 3 != 0),
                     static_cast<uint16_t>(i % 11 == 0 ? 5 : 0)});
  }
  return goods;
}

std::vector<std::vector<uint8_t>> Frames() {
  std::vector<gp::MallEntry> goods = Catalogue();
  std::vector<std::vector<uint8_t>> frames;
  frames.push_back(gp::BuildFrame(65, 61, gp::MallVerdictBody(0), 0));
  for (int at = 0; at < kGoods; at += kBatch)
    frames.push_back(gp::BuildFrame(
        65, 62, gp::MallGoodsBody(kStamp, std::vector<gp::MallEntry>(goods.begin() + at, goods.begin() + at + kBatch)), 0));
  frames.push_back(gp::BuildFrame(65, 63, {}, 0));
  return frames;
}

std::string ReadAll(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A profile writer's one key: read the file, replace the key's value where
// it stands or add it at the end of its section (a new section at the end
// of the file), write the file.
void WriteProfileKey(const char* path, const std::string& section, const std::string& key, const std::string& value) {
  std::string text = ReadAll(path);
  const std::string head = "[" + section + "]\r\n";
  size_t s = text.find(head);
  if (s == std::string::npos) {
    text += head + key + "=" + value + "\r\n";
  } else {
    size_t body = s + head.size();
    size_t end = text.find("\r\n[", body - 2);
    end = end == std::string::npos ? text.size() : end + 2;
    size_t line = body;
    bool done = false;
    while (line < end) {
      size_t eol = text.find("\r\n", line);
      size_t eq = text.find('=', line);
      if (eq < eol && text.compare(line, eq - line, key) == 0 && eq - line == key.size()) {
        text.replace(eq + 1, eol - eq - 1, value);
        done = true;
        break;
      }
      line = eol + 2;
    }
    if (!done) text.insert(end, key + "=" + value + "\r\n");
  }
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// The cache as a profile writer makes it, then scrambled in place; the
// plain text to plain when asked.
void WriteKeyByKey(const char* path, const std::vector<gp::MallEntry>& goods, std::string* plain = nullptr) {
  std::ofstream(path, std::ios::binary | std::ios::trunc);
  WriteProfileKey(path, "Version", "Version", std::to_string(kStamp));
  int counters[20] = {};
  for (const gp::MallEntry& g : goods) {
    const std::string section = ShangchengMenu::kSections[g.category];
    int c = ++counters[g.category];
    const std::string n = std::to_string(c);
    WriteProfileKey(path, section, "GoldType", std::to_string(g.goldType));
    WriteProfileKey(path, section, "Count", n);
    WriteProfileKey(path, section, "ItemID" + n, std::to_string(g.itemId));
    WriteProfileKey(path, section, "Price" + n, std::to_string(g.price));
    WriteProfileKey(path, section, "CanSell" + n, std::to_string(g.canSell));
    WriteProfileKey(path, section, "CanGive" + n, std::to_string(g.canGive));
    WriteProfileKey(path, section, "LimitCnt" + n, std::to_string(g.limit));
  }
  std::string text = ReadAll(path);
  if (plain) *plain = text;
  std::vector<uint8_t> bytes(text.begin(), text.end());
  uint16_t key = 0;
  ScrambleWithChecksum(bytes.data(), bytes.size(), &key);
  bytes.push_back(static_cast<uint8_t>(key & 0xFF));
  bytes.push_back(static_cast<uint8_t>(key >> 8));
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(bytes.data()),
                                                                static_cast<std::streamsize>(bytes.size()));
}

void BM_CatalogueBuiltAndCached(benchmark::State& state) {
  const std::vector<std::vector<uint8_t>> frames = Frames();
  for (auto _ : state) {
    ShangchengMenu* mall = ShangchengMenu::Create();
    for (const std::vector<uint8_t>& f : frames) mall->OnPacket(f.data(), f.size());
    ShangchengMenu::Destroy(mall);
    ShangchengMenu* next = ShangchengMenu::Create();
    next->ReadCache();  // as the mall's creation does with its form
    if (next->goods.size() != static_cast<size_t>(kGoods)) state.SkipWithError("the cache lost goods");
    ShangchengMenu::Destroy(next);
  }
}
BENCHMARK(BM_CatalogueBuiltAndCached)->Unit(benchmark::kMillisecond);

void BM_CacheWrittenKeyByKey(benchmark::State& state) {
  const std::vector<gp::MallEntry> goods = Catalogue();
  const std::string path = plat::fs::ResolvePath("Config\\MallItem.txt");
  for (auto _ : state) {
    WriteKeyByKey(path.c_str(), goods);
    ShangchengMenu* next = ShangchengMenu::Create();
    next->ReadCache();
    if (next->goods.size() != static_cast<size_t>(kGoods)) state.SkipWithError("the profile file lost goods");
    ShangchengMenu::Destroy(next);
  }
}
BENCHMARK(BM_CacheWrittenKeyByKey)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  char dir[] = "/tmp/mall_cache_bench_XXXXXX";
  if (!mkdtemp(dir) || chdir(dir) != 0) return 1;
  InitFileSystem();
  plat::fs::MakeDirectory("Config");
  // Both ways give the same text, and the file reads back whole.
  {
    ShangchengMenu* mall = ShangchengMenu::Create();
    for (const std::vector<uint8_t>& f : Frames()) mall->OnPacket(f.data(), f.size());
    const std::string built = mall->CacheText();
    ShangchengMenu::Destroy(mall);
    std::string plain;
    WriteKeyByKey(plat::fs::ResolvePath("Config\\MallItem.txt").c_str(), Catalogue(), &plain);
    ShangchengMenu* check = ShangchengMenu::Create();
    check->ReadCache();
    const bool same = plain == built && check->goods.size() == static_cast<size_t>(kGoods);
    ShangchengMenu::Destroy(check);
    if (!same) {
      std::fprintf(stderr, "mall_cache_bench: the two caches differ\n");
      return 1;
    }
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double built = reporter.Rate("BM_CatalogueBuiltAndCached");
  const double keyByKey = reporter.Rate("BM_CacheWrittenKeyByKey/iterations:2");
  std::filesystem::remove_all(dir);
  if (built > 0 && keyByKey > 0)
    std::printf("1,000 goods cached: built in memory / written key by key = %.4fx (goal: at most 0.05x)\n",
                keyByKey / built);
  return 0;
}
