// The richest equipment tooltip: a starred, socketed, identified, engraved
// and demonized weapon of a suit with time limits, its text built (tooltip
// made, text built, drawing pass applied, tooltip destroyed) against one
// snprintf of the finished text into a buffer, in the same run; and a frame
// of the same tooltip hovered, whose text is kept from the frame before.
// bench-links: client_app
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>

#include "bench/RatioReporter.h"
#include "client/src/core/FileSystem.h"
#include "client/src/player/Character.h"
#include "client/src/player/ItemList.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/player/ItemTimers.h"
#include "client/src/player/ItemTip.h"
#include "platform/sys/clock.h"

namespace {

// The dressed-up item and its tooltip text, built once and shared by all three benchmarks.
struct World {
  Item* item = nullptr;
  std::string finished;
};

// The temporary stream closes at the end of the statement, so the text is on disk before the Load
// call that follows reads it.
void Put(const char* name, const std::string& text) { std::ofstream(name) << text; }

World* TheWorld() {
  static World* w = [] {
    auto* world = new World();
    char tmpl[] = "/tmp/tessaly-tipbench-XXXXXX";
    // The tables are written and loaded by relative name, so the working directory has to change
    // before the first Put.
    std::string dir = mkdtemp(tmpl);
    if (chdir(dir.c_str()) != 0) std::abort();
    InitFileSystem();
    // Four templates that refer to each other by ID: 10 is the weapon shown, 14 and 15 are the
    // stones named in its sockets, and 11 is the other piece of its suit.
    Put("ItemClient.txt",
        "[a]\nName=天罡剑\nDesc=传说中的名剑，锋利无比。\nID=10\nType=2\nSlot=1\nBindType=3\nNeedLvl=110\n"
        "ItemColor=4\nFlag=001101000000000000100000000\nAddAttrib=12|8|30|45|2|1|6|9|25|3|50|40|7|5\n"
        "AddBaseAttrib=3|4|5|6|7|2\nNeedAttrib=10|20|30|40|50\nJob=110000\nSex=1\nMaxDura=5000\nPrice=12000\n"
        "GroupID=1\nHoldDays=30\nCanAddDeadLine=0\n"
        "[b]\nName=六级石\nID=14\nType=31\nGroupID=6\nAddAttrib=0|0|0|3\nAddBaseAttrib=1\n"
        "[c]\nName=七级石\nID=15\nType=31\nGroupID=7\nAddAttrib=4|4\n"
        "[d]\nName=天罡甲\nID=11\nType=4\nSlot=2\n");
    // The suit lists items 10 and 11, both defined above, so changing an ID there means changing
    // it here as well.
    Put("SuitClient.txt", "[1]\nid=1\ncnt=2\nname=天罡套装\ntext=天罡\np1=10\np2=11\nb1=2-命中+5\n");
    g_itemTemplates = ItemTemplateTable::Load("ItemClient.txt");
    g_itemTemplates->suits.Load("SuitClient.txt");
    Character::Create();
    ItemList* bag = g_character->bag;
    uint8_t r[43] = {};
    // Numbers wider than a byte are stored low byte first: 0x88, 0x13 is 0x1388 = 5000, the
    // MaxDura of template 10, written twice. Byte 5 holds that template's ID.
    r[0] = 1, r[4] = 245, r[5] = 10, r[9] = 0x88, r[10] = 0x13, r[11] = 0x88, r[12] = 0x13, r[17] = 1;
    std::memset(r + 23, 0xFF, 4);
    r[27] = 0x10, r[28] = 0x0E;  // 3600 s
    r[33] = 12;
    world->item = bag->AddFromRecord(r, sizeof r, false);
    Item* item = world->item;
    g_character->itemTimers->SetLimit1(item, 93784, false);
    uint8_t stars[45] = {};
    stars[0] = 14, stars[43] = 2, stars[44] = 1;
    // Fills the 21 odd offsets from 1 to 41 with their own index, so that each has a different
    // value other than zero; the even ones between them stay zero.
    for (int i = 1; i < 43; i += 2) stars[i] = static_cast<uint8_t>(i);
    item->SetAttributes(2, stars);
    uint8_t block[69] = {};
    // Sets 20 even offsets to 1, 3, 5 up to 39 and leaves the odd bytes zero.
    for (int i = 0; i < 40; i += 2) block[i] = static_cast<uint8_t>(i + 1);
    block[48] = 7, block[52] = 8, block[56] = 9;
    item->SetRecord69(block);
    // The array ends in three groups of five bytes, at offsets 8, 13 and 18: an index 0, 1 or 2,
    // then 14, 15 and 14 as four-byte numbers, the IDs of the two stone templates.
    const uint8_t sockets[] = {0, 0, 0, 0, 4, 0, 0, 0, 0, 14, 0, 0, 0, 1, 15, 0, 0, 0, 2, 14, 0, 0, 0};
    item->SetSockets(sockets, sizeof sockets);
    uint8_t engraving[44] = {};
    engraving[0] = 1, engraving[4] = 2, engraving[8] = 3, engraving[12] = 55, engraving[16] = 20, engraving[20] = 7;
    std::memcpy(engraving + 24, "天下第一", 8);
    item->SetRecord44(engraving);
    const uint8_t bind[6] = {3, 0, 150, 0, 0, 0};
    item->SetBind(bind, true);
    // The text is taken only after every property is set, with the same calls that
    // BM_BuildEquipmentTip times, so the snprintf baseline writes the text that benchmark builds.
    ItemTipData d;
    d.dura = item->m_dura, d.maxDura = item->m_maxDura, d.item = item;
    ItemTip* tip = CreateItemTip(item->m_template, d);
    world->finished = ItemTip::Unescape(tip->BuildText(true));
    delete tip;
    return world;
  }();
  return w;
}

// Creating and deleting the tooltip lies inside the loop, so both count towards the measured time
// along with building and unescaping the text.
void BM_BuildEquipmentTip(benchmark::State& state) {
  World* w = TheWorld();
  for (auto _ : state) {
    ItemTipData d;
    d.dura = w->item->m_dura, d.maxDura = w->item->m_maxDura, d.item = w->item;
    ItemTip* tip = CreateItemTip(w->item->m_template, d);
    std::string text = ItemTip::Unescape(tip->BuildText(true));
    benchmark::DoNotOptimize(text.data());
    delete tip;
  }
  state.counters["bytes"] = static_cast<double>(w->finished.size());
}
BENCHMARK(BM_BuildEquipmentTip);

// Each iteration makes a new tooltip, as a hovered frame would, so text kept between frames has to
// live outside the tip object. Only ShownText differs from the full build.
void BM_HoveredEquipmentTip(benchmark::State& state) {
  World* w = TheWorld();
  for (auto _ : state) {
    ItemTipData d;
    d.dura = w->item->m_dura, d.maxDura = w->item->m_maxDura, d.item = w->item;
    ItemTip* tip = CreateItemTip(w->item->m_template, d);
    // Bound by reference and used before the tip is deleted, so it does not matter whether the
    // string belongs to the tip.
    const std::string& text = tip->ShownText(true);
    benchmark::DoNotOptimize(text.data());
    delete tip;
  }
}
BENCHMARK(BM_HoveredEquipmentTip);

void BM_SnprintfFinishedText(benchmark::State& state) {
  World* w = TheWorld();
  // A finished text of 8,192 bytes or more would be cut in the buffer, and the baseline would then
  // write less than the build produces.
  char buffer[8192];
  for (auto _ : state) {
    int n = std::snprintf(buffer, sizeof buffer, "%s", w->finished.c_str());
    benchmark::DoNotOptimize(n);
    benchmark::DoNotOptimize(buffer);
  }
}
BENCHMARK(BM_SnprintfFinishedText);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Rates again, so the build's relative time is plain / build: 1,000 builds against 50,000
  // snprintf calls a second print 50.00x.
  double build = reporter.Rate("BM_BuildEquipmentTip"), plain = reporter.Rate("BM_SnprintfFinishedText");
  if (build > 0 && plain > 0)
    std::printf("\nratio (same run): the richest equipment tooltip (%zu bytes) builds in %.2fx the time of one "
                "snprintf of its finished text (its goal was withdrawn)\n",
                TheWorld()->finished.size(), plain / build);
  // Tested apart from the first ratio, so leaving out the snprintf benchmark still lets this one
  // print. It divides build by hovered, and a value below 1 means the hovered frame is cheaper
  // than a full build.
  double hovered = reporter.Rate("BM_HoveredEquipmentTip");
  if (build > 0 && hovered > 0)
    std::printf("result: tooltip hovered frame/text build\t%.3fx\treport (text kept while unchanged)\n",
                build / hovered);
  benchmark::Shutdown();
  return 0;
}
