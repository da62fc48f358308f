// The quest texts in the hypertext markup: title lines, descriptions,
// objectives and the lines of the tracking panels.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "client/src/core/helpers.h"
#include "client/src/data/MonBase.h"
#include "client/src/data/QuestList.h"
#include "client/src/map/GuideMap.h"
#include "client/src/player/Character.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/windows/hud/MainMenu.h"
#include "client/src/windows/npc/QuestFields.h"
#include "client/src/windows/npc/QuestMenu.h"

namespace {
// Appends to a zero-terminated buffer; the text is cut, never overrun.
void QuestTextAppend(char* out, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
// The text already in the buffer is the write position, so out must hold a terminated string
// before the first call; that is why the builders below start with out[0] = 0. Once only the
// terminator fits, further calls add nothing.
void QuestTextAppend(char* out, size_t size, const char* format, ...) {
  size_t n = std::strlen(out);
  if (n + 1 >= size) return;
  va_list args;
  va_start(args, format);
  std::vsnprintf(out + n, size - n, format, args);
  va_end(args);
}
// Level 255 counts as no level, as does a missing character; the reward formulas then get 0.
int QuestTextHeroLevel() { return g_character && g_character->level != 255 ? g_character->level : 0; }
// Null for id 0, for an id without a template and while no templates are loaded, so callers need
// only one test. The id is cut to 16 bits for the lookup.
const ItemTemplate* QuestItem(uint32_t id) { return id && g_itemTemplates ? g_itemTemplates->Find(static_cast<uint16_t>(id)) : nullptr; }
const char* ItemName(const ItemTemplate* t) { return t && t->Name ? t->Name : ""; }
const char* Npc(const char* n) { return n ? n : ""; }

void Rewards(const QuestRecord* q, char* out, size_t size, const char* choiceHead) {
  bool first = true;
  for (const QuestReward& r : q->choiceRewards)
    if (r.itemId && QuestItem(r.itemId)) {
      if (first) QuestTextAppend(out, size, "%s", choiceHead), first = false;
      QuestTextAppend(out, size, "/*1_%u_%u*/", r.itemId, r.count);
    }
  for (const QuestReward& r : q->fixedRewards)
    if (r.itemId && QuestItem(r.itemId)) QuestTextAppend(out, size, "/*1_%u_%u*/", r.itemId, r.count);
  char money[32] = {};
  FormatThousands(static_cast<int>(q->GetRewardMoney(QuestTextHeroLevel())), money);
  QuestTextAppend(out, size, "\n酬金:%s    经验:%u", money, q->GetRewardExp(QuestTextHeroLevel()));
}

// The gather objectives and the server's objectives (steps 2 and 3 of the
// objective text); plain tells whether the last line was a plain one.
void Goals(const Quest* e, char* out, size_t size, bool* plain) {
  const QuestRecord* q = e->record;
  GuideMap* guide = GuideMap::Instance();
  for (int i = 0; i < 5; ++i) {
    QuestItemCount g = QuestGather(q, i);
    const ItemTemplate* t = QuestItem(g.itemId);
    if (!t) continue;
    // The first drop slot that names this item and has a monster wins; a slot with monster 0 lets
    // the search go on.
    uint32_t monster = 0;
    for (int d = 0; d < 15 && !monster; ++d)
      if (QuestDropItem(q, d) == g.itemId) monster = QuestDropMonster(q, d);
    // A marker counts only if its element is found on the very map the quest names. The guide may
    // be missing, in which case marker stays null and the goal becomes a plain line.
    const GuideElement* marker = nullptr;
    for (int m = 0; m < 15 && !marker && guide; ++m) {
      if (QuestMarkerItem(q, m) != g.itemId || !QuestMarkerMap(q, m)) continue;
      int32_t mapId = 0;
      const GuideElement* el = guide->FindElementById(static_cast<int32_t>(QuestMarkerId(q, m)), 0, &mapId);
      if (el && mapId == static_cast<int32_t>(QuestMarkerMap(q, m))) marker = el;
    }
    int need = static_cast<int>(g.count);
    int have = g_character ? g_character->CountByTemplate(static_cast<int>(g.itemId)) : 0;
    // More items than needed still read as complete: 12 held of 10 shows 10/10.
    if (have > need) have = need;
    if (monster > 0) {
      const MonTemplate* mon = g_monBase ? g_monBase->Find(static_cast<int32_t>(monster)) : nullptr;
      if (mon && mon->name) QuestTextAppend(out, size, "/*13_%s:%d/%d<%d_%s>*/", ItemName(t), have, need, 1, mon->name);
      *plain = false;
    } else if (marker && !marker->name.empty() && marker->id > 0) {
      QuestTextAppend(out, size, "/*13_%s:%d/%d<%d_%s>*/", ItemName(t), have, need, 0, marker->name.c_str());
      *plain = false;
    } else {
      // Only a plain line that follows another plain line needs its own line break; after a link
      // none is written. The caller sets the starting value to match the text it wrote before.
      if (*plain) QuestTextAppend(out, size, "\n");
      QuestTextAppend(out, size, "    %s:%d/%d", ItemName(t), have, need);
      *plain = true;
    }
  }
  for (const QuestObjective* o : e->objectives) {
    char shown[80];
    o->DisplayText(shown, sizeof shown);
    // A key that starts with digits is taken as a monster id and linked if that monster has a
    // name. For a key such as "LevelUp" strtol consumes nothing, end equals the key, and the goal
    // stays plain text.
    char* end = nullptr;
    long id = std::strtol(o->key, &end, 10);
    const MonTemplate* mon = end != o->key && g_monBase ? g_monBase->Find(static_cast<int32_t>(id)) : nullptr;
    if (mon && mon->name) {
      QuestTextAppend(out, size, "/*13_%s<%d_%s>*/", shown, 1, mon->name);
      *plain = false;
    } else {
      if (*plain) QuestTextAppend(out, size, "\n");
      QuestTextAppend(out, size, "    %s", shown);
      *plain = true;
    }
  }
}
}  // namespace

// On false, out is left untouched, so callers must supply their own text. Kind 0 colours by
// progress alone, kind 1 keeps orange and adds the category label, kinds 2 and 3 go by state
// first. With minimum level 30, kind 2, state 1 and progress 1 give a yellow "[30]" title ending
// in " (可提交)".
bool Quest::GetTitle(int kind, char* out, size_t size) const {
  if (!record || !record->title || !*record->title || kind < 0 || kind > 3) return false;
  const char* orange = "\x01(255,100,0)[%d]%s";
  const char* yellow = "\x01(255,255,0)[%d]%s";
  const char* grey = "\x01(192,192,192)[%d]%s";
  const char* dark = "\x01(100,100,100)[%d]%s";
  const char* format = orange;
  const char* tail = "";
  int progress = GetProgress();
  if (kind == 0) {
    if (progress == 1) format = yellow, tail = "(可提交)";
    else if (progress == 2) format = grey, tail = " (失败)";
  } else if (kind >= 2) {
    if (state == 0) {
      // Kinds 2 and 3 differ only here: a quest not yet taken gets its tail in kind 2 and none in
      // kind 3.
      tail = kind == 2 ? " (未接)" : "";
    } else if (state == 1) {
      format = progress == 2 ? grey : yellow;
      tail = progress == 1 ? " (可提交)" : progress == 2 ? " (失败)" : " (已接)";
    } else if (state == 2) {
      format = dark, tail = " (完成)";
    }
  }
  // This overwrites out and terminates it, which the appends below rely on. A title that fills the
  // buffer loses its tail or label.
  std::snprintf(out, size, format, record->minLevel, record->title);
  if (kind == 1)
    QuestText::AppendCategoryLabel(record, out, size);
  else
    QuestTextAppend(out, size, "%s", tail);
  return true;
}

namespace QuestText {

// The quest type is the index into the table. Null entries, such as 5, 6 and 8, and types of 18 or
// more add nothing, so a new label must go at the index of its type.
void AppendCategoryLabel(const QuestRecord* q, char* out, size_t size) {
  static const char* const kLabels[] = {"(主线)", "(支线)", "(生活)", "(护送)", "(国家)", nullptr, nullptr, "(收集)", nullptr,
                                        "(职业)", "(技能)", "(特殊)", "(日常)", "(组队)", "(婚恋)", "(阶段)", "(官衔)",
                                        "(Quarlis2)"};
  uint32_t type = QuestType(q);
  if (type < sizeof kLabels / sizeof kLabels[0] && kLabels[type]) QuestTextAppend(out, size, "%s", kLabels[type]);
}

void Description(const QuestRecord* q, char* out, size_t size) {
  out[0] = 0;
  QuestTextAppend(out, size, "任务描述:\n%s\n", q->description ? q->description : "");
  QuestTextAppend(out, size, "\x01(0,255,0)任务奖励:\n");
  Rewards(q, out, size, "请选择以下物品中的其中一个作为奖励:");
}

// Leaves out empty when the quest has no giver.
void StartNpcLine(const QuestRecord* q, char* out, size_t size) {
  out[0] = 0;
  if (q->giverNpc && *q->giverNpc) QuestTextAppend(out, size, "任务起始NPC:/*13_%s<%d_%s>*/", q->giverNpc, 0, q->giverNpc);
}

// False, with out empty, until the HUD, the character, its hero and a map all exist. The order of
// the parts matters because plain carries the line break state from one to the next.
bool Objectives(const Quest* e, char* out, size_t size) {
  out[0] = 0;
  if (!g_mainMenu || !g_character || !g_character->hero || !g_character->map) return false;
  const QuestRecord* q = e->record;
  QuestTextAppend(out, size, "任务目标:");
  // The heading just written is plain text, so a first plain goal must break the line.
  bool plain = true;
  Goals(e, out, size, &plain);
  QuestItemCount given = QuestGivenItem(q);
  if (given.itemId) QuestTextAppend(out, size, "/*1_%u_%u*/", given.itemId, given.count), plain = false;
  bool anyGather = false;
  for (int i = 0; i < 5; ++i) anyGather = anyGather || QuestGather(q, i).itemId;
  // Without gather items, objectives or a given item the heading has nothing below it and is taken
  // back by emptying the buffer; the level and NPC lines that follow are still written.
  if (!anyGather && e->objectives.empty() && !given.itemId) out[0] = 0;
  if (plain) QuestTextAppend(out, size, "\n");
  if (int level = QuestRequiredLevel(q)) QuestTextAppend(out, size, "等级达到: %d\n", level);
  if (q->giverNpc && *q->giverNpc) QuestTextAppend(out, size, "任务起始NPC:/*13_%s<%d_%s>*/", q->giverNpc, 0, q->giverNpc);
  if (q->turnInNpc && *q->turnInNpc) QuestTextAppend(out, size, "任务结束NPC:/*13_%s<%d_%s>*/", q->turnInNpc, 0, q->turnInNpc);
  return true;
}

// Progress decides what follows the title link: goals while in progress, the turn-in NPC once
// ready, the giver after a failure, which is where the quest can be taken up again.
bool TrackLine(const Quest* e, char* out, size_t size) {
  out[0] = 0;
  if (!g_mainMenu || !g_character || !g_character->hero || !g_character->map) return false;
  char title[100];
  if (e->GetTitle(0, title, sizeof title))
    QuestTextAppend(out, size, "/*99_%u_%s*/", e->record->id, title);
  else
    QuestTextAppend(out, size, "没有名称的任务");
  int progress = e->GetProgress();
  if (progress == 0) {
    // Starts as false because the title link comes before the goals, so a first plain goal adds no
    // line break.
    bool plain = false;
    Goals(e, out, size, &plain);
  } else {
    const char* npc = Npc(progress == 1 ? e->record->turnInNpc : e->record->giverNpc);
    if (*npc)
      QuestTextAppend(out, size, "/*13_%s<%d_%s>*/", npc, 0, npc);
    else
      QuestTextAppend(out, size, "\n");
  }
  return true;
}

// Unlike TrackLine this needs neither HUD nor character. The giver's link appears only if the
// quest names a turn-in NPC as well.
bool AvailableTrackLine(const Quest* e, char* out, size_t size) {
  out[0] = 0;
  char title[100];
  if (e->GetTitle(0, title, sizeof title))
    QuestTextAppend(out, size, "/*99_%u_%s*/", e->record->id, title);
  else
    QuestTextAppend(out, size, "没有名称的任务");
  const char* npc = Npc(e->record->giverNpc);
  if (*npc && *Npc(e->record->turnInNpc)) QuestTextAppend(out, size, "/*13_%s<%d_%s>*/", npc, 0, npc);
  return true;
}

}  // namespace QuestText
