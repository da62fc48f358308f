// The quest marks of 200 NPCs over 5,000 quests: the quest book's marks,
// which find an NPC's quests through the index's name lists, against a scan
// of every quest record per NPC that reaches the same marks, in the same run.
// bench-links: client_app
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/RatioReporter.h"
#include "client/src/core/PtrArray.h"
#include "client/src/data/QuestList.h"
#include "client/src/player/Character.h"
#include "client/src/windows/npc/QuestIndex.h"
#include "client/src/windows/npc/QuestMenu.h"

namespace {

// With 5,000 quests dealt out to 200 names in turn, each NPC gives 25 quests. main prints both
// constants, so the ratio line follows a change here.
constexpr int kNpcs = 200, kQuests = 5000;

// The fixture both benchmarks and main share. Nothing here frees it, so the name strings stay
// valid for every c_str() taken from them.
struct World {
  NewQuestListMenu* book = nullptr;
  std::vector<std::string> npcs;
};

World* TheWorld() {
  // A function-local static, so the world is built once, on the first call. Both benchmarks make
  // that call before their timed loop, and main's later calls get the same book and names.
  static World* w = [] {
    auto* world = new World();
    Character::Create();
    g_character->level = 40;
    for (int n = 0; n < kNpcs; ++n) world->npcs.push_back("NPC" + std::to_string(n));
    // The array and its records are handed to QuestIndex::Set below and are not freed here, so
    // they last as long as the index that reads them.
    auto** records = new QuestRecord*[kQuests];
    for (int i = 0; i < kQuests; ++i) {
      auto* q = new QuestRecord();
      q->id = static_cast<uint32_t>(3000 + i);
      q->title = MemStrDup("Quest");
      q->giverNpc = MemStrDup(world->npcs[static_cast<size_t>(i % kNpcs)].c_str());
      // 7 shares no factor with 200, so the hand-ins spread evenly too, 25 for each name, but
      // mostly at another NPC than the giver: quest 1 is given by NPC1 and handed in at NPC7.
      q->turnInNpc = MemStrDup(world->npcs[static_cast<size_t>((i * 7) % kNpcs)].c_str());
      // Minimum levels run from 1 to 60 around the character's level 40. One NPC's quests lie 200
      // apart and so meet three levels: NPC0 gets 1, 21 and 41, which reach both the "level is
      // enough" and the "one level short" branch of ScanMark.
      q->minLevel = static_cast<uint8_t>(1 + i % 60);
      q->headInt = static_cast<uint32_t>(i % 2);
      records[i] = q;
    }
    QuestIndex::Set(records, kQuests);
    world->book = NewQuestListMenu::Create();
    // A few accepted quests, so that hand-ins are found too.
    for (int i = 0; i < 50; ++i) world->book->AddQuest(static_cast<uint32_t>(3000 + i * 97), false, false);
    return world;
  }();
  return w;
}

// The same marks by a scan of every record for each NPC.
int ScanMark(const NewQuestListMenu* book, const char* name) {
  // Marks only ever rise during the scan. Hand-ins come first with 4 or 2, then quests on offer
  // with 3 or 1.
  int mark = 0;
  bool handIn = false;
  for (int i = 0; i < QuestIndex::Count(); ++i) {
    const QuestRecord* r = QuestIndex::At(i);
    if (std::strcmp(r->turnInNpc, name) != 0 || book->QuestState(r->id) != 2) continue;
    const Quest* q = book->FindEntry(r->id);
    if (!q) continue;
    int progress = q->GetProgress();
    // The comma makes both assignments depend on the if. Mark 4 is the highest, so once it is set
    // neither branch can change it.
    if (progress == 1 && mark < 4) mark = 4, handIn = true;
    else if (progress == 0 && mark < 2) mark = 2;
  }
  // Only a mark of 4 ends the search here. A mark of 2 goes on to the second loop, where an
  // offered quest can still raise it to 3, while the value 1 cannot replace it.
  if (handIn) return mark;
  int level = g_character->level;
  for (int i = 0; i < QuestIndex::Count(); ++i) {
    const QuestRecord* r = QuestIndex::At(i);
    if (std::strcmp(r->giverNpc, name) != 0 || book->QuestState(r->id) != 0 || !book->CanAccept(r)) continue;
    // At level 40 a quest with minimum level 41 gives mark 1, and only if nothing has set a mark
    // yet.
    if (level == r->minLevel - 1) {
      if (mark < 1) mark = 1;
    } else if (level >= r->minLevel && (!r->maxLevel || r->maxLevel >= level)) {
      if (mark < 3) mark = 3;
      // 3 is the most this loop can give, so later records could not change the result.
      break;
    }
  }
  return mark;
}

void BM_IndexedMarks(benchmark::State& state) {
  World* w = TheWorld();
  for (auto _ : state) {
    int sum = 0;
    for (const std::string& n : w->npcs) sum += w->book->NpcMark(n.c_str());
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_IndexedMarks);

void BM_ScannedMarks(benchmark::State& state) {
  World* w = TheWorld();
  for (auto _ : state) {
    int sum = 0;
    for (const std::string& n : w->npcs) sum += ScanMark(w->book, n.c_str());
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_ScannedMarks);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // These are rates, so the time ratio is the inverse: at 2,000 indexed and 100 scanned runs a
  // second, the index takes 100 / 2000 = 0.05x the time.
  double indexed = reporter.Rate("BM_IndexedMarks"), scanned = reporter.Rate("BM_ScannedMarks");
  // Counts the NPCs for which both ways give the same mark, outside the timed loops. Anything
  // below 200 means the ratio compares unequal work.
  int same = 0;
  for (const std::string& n : TheWorld()->npcs)
    same += TheWorld()->book->NpcMark(n.c_str()) == ScanMark(TheWorld()->book, n.c_str());
  if (indexed > 0 && scanned > 0)
    std::printf("\nratio (same run): the marks of %d NPCs over %d quests take %.3fx the time of a scan of every "
                "record per NPC (goal 0.1x at most); %d of %d marks agree\n",
                kNpcs, kQuests, scanned / indexed, same, kNpcs);
  benchmark::Shutdown();
  return 0;
}
