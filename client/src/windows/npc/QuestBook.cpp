// The quest book: the done list, the accepted and available quests, the
// special lists with their pending lists, the objectives and the NPC marks.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "client/src/core/AppState.h"
#include "client/src/core/PtrArray.h"
#include "client/src/core/helpers.h"
#include "client/src/data/QuestList.h"
#include "client/src/map/MoveTarget.h"
#include "client/src/map/map.h"
#include "client/src/map/mapNpc.h"
#include "client/src/map/mapPlayer.h"
#include "client/src/net/login/AccountWindows.h"
#include "client/src/player/Character.h"
#include "client/src/player/CharacterPayload.h"
#include "client/src/player/ItemList.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/ui/CScript.h"
#include "client/src/ui/ScrollBar.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/hud/MainMenu.h"
#include "client/src/windows/hud/MessageLog.h"
#include "client/src/windows/hud/QuestHelp.h"
#include "client/src/windows/npc/QuestFields.h"
#include "client/src/windows/npc/QuestIndex.h"
#include "client/src/windows/npc/QuestMenu.h"
#include "platform/sys/clock.h"

namespace {
const char* Name(const QuestRecord* q) { return q && q->title ? q->title : ""; }
// Without a character, or at level 255, the level counts as 0, so a quest that requires a level is
// not met.
int HeroLevel() { return g_character && g_character->level != 255 ? g_character->level : 0; }
template <typename L>
void Erase(L& list, Quest* q) {
  auto it = std::find(list.begin(), list.end(), q);
  if (it != list.end()) list.erase(it);
}
QuestTrackPanel* Panel() {
  NewQuestListMenu* w = NewQuestListMenu::Instance();
  return w ? w->questPanel : nullptr;
}
void Track(Quest* q) {
  if (QuestTrackPanel* p = Panel())
    p->PushQuest(q, 0);
}
// Takes a quest off the tracking panel. It has to run before the quest is deleted, since the panel
// is handed the bare pointer. Page 1 is used for the available quests and 0 for the accepted ones;
// without a panel the tracked flag is cleared here instead.
void Untrack(Quest* q, int page = 0) {
  if (QuestTrackPanel* p = Panel())
    p->PopQuest(q, page);
  else
    q->tracked = 0;
}
// Quests of equal level keep their order, because the sort is stable. The record of each entry
// must be set.
void SortByLevel(std::vector<Quest*>& list) {
  std::stable_sort(list.begin(), list.end(),
                   [](const Quest* a, const Quest* b) { return a->record->minLevel < b->record->minLevel; });
}
}  // namespace

void FormatObjective(char* out, size_t size, const char* format, int current, int target) {
  FormatIntegers(out, size, format, current, target);
}

// Puts a tab in front and fills current and target into the text. With fewer than 2 bytes out is
// left untouched, so a caller must not read it then.
void QuestObjective::DisplayText(char* out, size_t size) const {
  if (size < 2) return;
  out[0] = '\t';
  FormatObjective(out + 1, size - 1, text, current, target);
}

Quest::~Quest() { FreeObjectives(); }

// The quest owns its objectives and deletes them here, also from the destructor. The vector is
// emptied, so a second call does nothing.
void Quest::FreeObjectives() {
  for (QuestObjective* o : objectives) delete o;
  objectives.clear();
}

// Gives 0 for unfinished, 1 for ready to hand in and 2 for failed. The required level comes first,
// then the objectives in order, where the first that failed or falls short decides, and last the
// items to gather, which are counted in the inventory and not stored in the quest.
int Quest::GetProgress() const {
  const QuestRecord* q = record;
  if (!q) return 0;
  int level = HeroLevel();
  if (QuestRequiredLevel(q) > level) return 0;
  if (NewQuestListMenu::IsSpecialQuest(q->id) && state == 0) return 0;
  for (const QuestObjective* o : objectives) {
    // Failure is tested before the target, or a count that equals failValue but lies below the
    // target would read as unfinished.
    if (o->current == o->failValue) return 2;
    if (o->current < o->target) return 0;
  }
  for (int i = 0; i < 5; ++i) {
    QuestItemCount g = QuestGather(q, i);
    // A slot with item id 0 is unused and skipped. Without a character a used slot cannot be
    // filled, so the quest stays unfinished.
    if (g.itemId && (!g_character || g_character->CountByTemplate(static_cast<int>(g.itemId)) < static_cast<int>(g.count)))
      return 0;
  }
  return 1;
}

// Plays the completion effect once, when the quest becomes ready, and remembers it in announced.
// If the progress falls back, for example because a gathered item was given away, the mark is
// cleared and the effect can come again. silent sets the mark without the effect.
int Quest::CheckComplete(bool silent) {
  int progress = GetProgress();
  if (!announced && progress == 1) {
    announced = 1;
    if (!silent && g_character && g_character->hero) {
      if (Map* m = g_character->map) m->AddScreenEffect("QUESTCOMPLETE", g_screenWidth / 2, g_screenHeight / 2 - 150, true);
      PlayUiSound(49);
    }
  } else if (announced && progress != 1) {
    announced = 0;
  }
  return progress;
}

// Takes ownership of o, which FreeObjectives deletes later. As the completion check runs at once,
// the counts of o have to be filled in before the call.
void Quest::AddObjective(QuestObjective* o) {
  objectives.push_back(o);
  if (g_character && g_character->map) Track(this);
  CheckComplete(false);
}

void Quest::AddLevelObjective() {
  int required = record ? QuestRequiredLevel(record) : 0;
  if (!required) return;
  auto* o = new QuestObjective();
  std::strcpy(o->key, "LevelUp");
  o->target = required;
  // Capped at the requirement, so a hero of level 25 on a quest for level 20 reads 20/20. The
  // failValue of -1 cannot be reached by a level, so this objective never counts as failed.
  o->current = std::min(HeroLevel(), required);
  o->failValue = -1;
  // The doubled percent signs survive this call as %d: for level 20 the stored text is
  // "升到20级(%d/%d)", and DisplayText fills in the two counts later.
  std::snprintf(o->text, sizeof o->text, "升到%d级(%%d/%%d)", required);
  AddObjective(o);
}

void Quest::UpdateLevelObjective() {
  for (QuestObjective* o : objectives)
    if (std::strcmp(o->key, "LevelUp") == 0) o->current = std::min(HeroLevel(), o->target);
}

namespace {
// Sets an objective's count and tells it: with the quest's name for a step
// counted by the server (64/77), alone for a count it sets (64/78).
bool ChangeObjective(Quest* q, const char* key, bool relative, int value) {
  for (QuestObjective* o : q->objectives) {
    // At most eight characters are compared, the width of the key in the server's messages. The
    // first objective that matches is changed and the rest are left alone.
    if (std::strncmp(o->key, key, 8) != 0) continue;
    // A relative change of 2 on a count of 3 gives 5, and an absolute one gives 2. Neither is
    // limited to the target.
    o->current = relative ? o->current + value : value;
    char shown[80];
    o->DisplayText(shown, sizeof shown);
    if (relative)
      ChatSystem::ShowSystemMessage("[%s](%s)", 1, 0, Name(q->record), shown);
    else
      ChatSystem::ShowSystemMessage("%s", 1, 0, shown);
    if (g_character && g_character->map) Track(q);
    q->CheckComplete(false);
    return true;
  }
  return false;
}
}  // namespace

bool Quest::AddToObjective(const char* key, int delta) { return ChangeObjective(this, key, true, delta); }

bool Quest::SetObjective(const char* key, int value) { return ChangeObjective(this, key, false, value); }

// ---- the book ----

int NewQuestListMenu::IsSpecialQuest(uint32_t id) {
  // The result is the list number k from 1 to 3, used elsewhere as special[k - 1], and 0 for an
  // ordinary quest. For example 950 gives 1, 2950 gives 2 and 1950 gives 3, while 999 is ordinary.
  if (id >= 900 && id <= 998) return 1;
  if (id >= 2900 && id <= 2998) return 2;
  if (id >= 1900 && id <= 1998) return 3;
  return 0;
}

// Gives 0 for not taken, 1 for done and 2 for accepted. The done list ends at its first zero.
int NewQuestListMenu::QuestState(uint32_t id) const {
  for (int i = 0; i < kDoneSlots && done[i]; ++i)
    if (done[i] == id) return 1;
  if (int k = IsSpecialQuest(id)) {
    for (Quest* q : special[k - 1])
      if (q->record->id == id) return q->state == 1 ? 2 : q->state == 2 ? 1 : 0;
    return 0;
  }
  return FindEntry(id) ? 2 : 0;
}

// Searches the ordinary accepted lists only. Callers that also mean special quests have to look
// through special themselves, as NpcMark and OnQuestMessage do.
Quest* NewQuestListMenu::FindEntry(uint32_t id) const {
  for (const auto* list : {&acceptedMain, &acceptedOther})
    for (Quest* q : *list)
      if (q->record->id == id) return q;
  return nullptr;
}

namespace {
// A finished main quest points the mouse target at its end NPC when that
// NPC stands on the map with a quest mark.
void PointAtEndNpc(const QuestRecord* q) {
  Character* c = g_character;
  Map* map = c ? c->map : nullptr;
  MapObj_NPC* npc = c && map && q && q->turnInNpc && q->turnInNpc[0] ? map->GetNpcByName(q->turnInNpc) : nullptr;
  if (!npc || !npc->m_questMark) return;
  // Turns the existing target to the NPC where SetObject agrees; otherwise the old target is freed
  // before a new one takes its place.
  if (!c->attackTarget || !c->attackTarget->SetObject(16, static_cast<int32_t>(npc->m_id))) {
    MouseTarget::Free(c->attackTarget);
    c->attackTarget = MouseTarget::Create(map, 16, npc->m_id);
  }
}
}  // namespace

// Tests job, sex, hero state, earlier quests and country. The level is left out on purpose for the
// callers: RebuildAvailable demands it, while NpcMark also wants the quests that are one level
// away.
bool NewQuestListMenu::CanAccept(const QuestRecord* q) const {
  if (!q || !g_character) return false;
  // One bit stands for each job and a mask of 0 admits everyone. Mask 5 admits jobs 0 and 2: for
  // job 1, 5 >> 1 is 2, whose lowest bit is 0.
  if (q->jobMask && !(q->jobMask >> g_character->job & 1)) return false;
  if (QuestSex(q) < 2 && QuestSex(q) != g_character->sex) return false;
  // A state above 0xFFFF is refused before the cast, which would otherwise cut it down to the
  // number of a different state.
  if (q->requiredState && (!g_character->hero || q->requiredState > 0xFFFF ||
                           !g_character->hero->HasState(static_cast<uint16_t>(q->requiredState))))
    return false;
  for (uint32_t p : q->allOfQuests)
    if (p && QuestState(p) != 1) return false;
  // Of this group one finished quest is enough, and a group without entries asks for nothing.
  bool anyOf = false, anyDone = false;
  for (uint32_t p : q->anyOfQuests)
    if (p) anyOf = true, anyDone = anyDone || QuestState(p) == 1;
  if (anyOf && !anyDone) return false;
  return QuestCountryAllowed(q, g_character->country);
}

// Looks for the earlier quests in special list k alone. One that is missing there, also because it
// still waits in pending, gives -1 and counts as not done.
bool NewQuestListMenu::PrerequisitesMet(const QuestRecord* q, int k) const {
  if (k < 1 || k > 3) return false;
  auto stateOf = [&](uint32_t id) {
    for (Quest* e : special[k - 1])
      if (e->record->id == id) return static_cast<int>(e->state);
    return -1;
  };
  for (uint32_t p : q->allOfQuests)
    if (p && stateOf(p) != 2) return false;
  bool anyOf = false, anyDone = false;
  for (uint32_t p : q->anyOfQuests)
    if (p) anyOf = true, anyDone = anyDone || stateOf(p) == 2;
  return !anyOf || anyDone;
}

// With split set, moves the untaken quests whose earlier quests are not done from the list to
// pending; without it, brings back those whose conditions are now met. In a chain A, B, C with A
// done, A and B stay and C waits until B is done.
void NewQuestListMenu::SplitPending(bool split, int k) {
  if (k < 1 || k > 3) return;
  auto& list = special[k - 1];
  auto& wait = pending[k - 1];
  if (split) {
    // The list stays whole until the swap, because PrerequisitesMet searches it for each entry.
    // Erasing during the loop would hide quests that later entries depend on.
    std::vector<Quest*> keep;
    for (Quest* e : list) {
      bool gated = e->record->allOfQuests[0] || e->record->anyOfQuests[0];
      if (e->state == 0 && gated && !PrerequisitesMet(e->record, k))
        wait.push_back(e);
      else
        keep.push_back(e);
    }
    list.swap(keep);
    return;
  }
  std::vector<Quest*> keep;
  for (Quest* e : wait) {
    if (PrerequisitesMet(e->record, k))
      list.push_back(e);
    else
      keep.push_back(e);
  }
  wait.swap(keep);
  SortByLevel(list);
}

// Deletes the offered quests and builds them anew from the index, so no pointer into available may
// be kept across a call. The states of the done and accepted quests decide what is offered and
// must be up to date before.
void NewQuestListMenu::RebuildAvailable() {
  for (Quest* q : available) {
    Untrack(q, 1);
    delete q;
  }
  available.clear();
  int level = HeroLevel();
  bool mainQuest = false;
  for (int i = 0; i < QuestIndex::Count(); ++i) {
    QuestRecord* r = QuestIndex::At(i);
    if (!r || !r->giverNpc || !*r->giverNpc || !r->turnInNpc || !*r->turnInNpc) continue;
    uint32_t type = QuestType(r);
    if (QuestState(r->id) != 0 || !CanAccept(r) || (type != 0 && type != 1 && type != 4) || QuestTimed(r)) continue;
    // A quest with minLevel 0 is not offered, while maxLevel 0 means no upper limit.
    if (!r->minLevel || r->minLevel > level || (r->maxLevel && r->maxLevel < level)) continue;
    auto* q = new Quest();
    q->record = r;
    q->AddLevelObjective();
    available.push_back(q);
    if (type == 0) mainQuest = true;
  }
  // The quest button tells of a main quest the hero can take; with none left
  // it no longer does.
  if (g_mainMenu) g_mainMenu->ShowQuestHint(mainQuest);
  std::stable_sort(available.begin(), available.end(), [](const Quest* a, const Quest* b) {
    if (a->record->minLevel != b->record->minLevel) return a->record->minLevel < b->record->minLevel;
    return a->record->id < b->record->id;
  });
  // Keeps the panel to quests near the hero's level: at level 30 those from minLevel 25 up are
  // shown, while the older ones remain in the list.
  if (questPanel)
    for (Quest* q : available)
      if (q->record->minLevel >= level - 5) questPanel->PushQuest(q, 1);
  if (currentList == &available) Select(1);
}

// Refills the three special lists from the index, leaving out quests for the other sex. pending is
// not touched, so its entries have to be freed beforehand, or a waiting quest would exist in both
// places.
void NewQuestListMenu::RebuildSpecialLists() {
  for (auto& list : special) {
    for (Quest* q : list) {
      Untrack(q);
      delete q;
    }
    list.clear();
  }
  for (int i = 0; i < QuestIndex::Count(); ++i) {
    QuestRecord* r = QuestIndex::At(i);
    int k = r ? IsSpecialQuest(r->id) : 0;
    if (!k || (QuestSex(r) < 2 && g_character && QuestSex(r) != g_character->sex)) continue;
    auto* q = new Quest();
    q->record = r;
    q->AddLevelObjective();
    special[k - 1].push_back(q);
  }
  for (auto& list : special) SortByLevel(list);
  // currentList points to the vector itself and stays valid, but the old selection and scroll
  // range belong to entries that are gone.
  for (auto& list : special)
    if (currentList == &list) {
      selected = -1;
      if (listBar) listBar->SetMax(static_cast<int>(list.size()) - kRows);
    }
}

void NewQuestListMenu::ClearAccepted() {
  for (auto* list : {&acceptedMain, &acceptedOther}) {
    for (Quest* q : *list) {
      Untrack(q);
      delete q;
    }
    list->clear();
    // The book shows no list until a tab is selected again.
    if (currentList == list) currentList = nullptr;
  }
  selected = -2;
}

// Works out the marks of the giver and the end NPC again. NpcMark reads the quest lists, so this
// has to come after the lists were changed.
void NewQuestListMenu::RefreshMarks(const QuestRecord* q) {
  Map* map = g_character ? g_character->map : nullptr;
  if (!map || !q) return;
  for (const char* name : {q->giverNpc, q->turnInNpc})
    if (name && *name)
      if (MapObj_NPC* npc = map->GetNpcByName(name)) {
        npc->m_questMark = static_cast<uint8_t>(NpcMark(name));
        npc->m_dirty = 1;
      }
}

// Enters an accepted quest; an unknown id is ignored. A special quest already has its entry, which
// just changes state, while an ordinary one gets a new entry. complete tells that the quest is
// already finished, and announce separates a fresh acceptance, with its message and help, from a
// plain listing.
void NewQuestListMenu::AddQuest(uint32_t id, bool announce, bool complete) {
  QuestRecord* r = QuestIndex::FindQuest(id);
  if (!r) return;
  gather.push_back(r);
  int k = IsSpecialQuest(id);
  if (k) {
    for (Quest* e : special[k - 1])
      if (e->record->id == id) {
        e->state = 1;
        e->announced = complete;
        Track(e);
        break;
      }
  } else {
    auto* q = new Quest();
    q->record = r;
    q->AddLevelObjective();
    // Set after AddLevelObjective, whose completion check writes announced itself; in the other
    // order the server's flag would be lost.
    q->announced = complete;
    // For a timed ordinary quest, state holds the start time in milliseconds, not the 0, 1 and 2
    // of the special quests.
    if (QuestTimed(r)) q->state = plat::TimeGetTime();
    bool main = QuestType(r) == 0;
    SelectTab(main ? 1 : 2);
    (main ? acceptedMain : acceptedOther).push_back(q);
    Track(q);
  }
  bool main = QuestType(r) == 0 && !k;
  if ((currentList == &acceptedMain && main) || (currentList == &acceptedOther && !main)) {
    Select(1);
    if (listBar && currentList) listBar->SetMax(static_cast<int>(currentList->size()) - kRows);
  }
  if (announce && !k) RebuildAvailable();
  RefreshMarks(r);
  if (announce) {
    ChatSystem::ShowSystemMessage("你已接受任务 %s!", 1, 0, Name(r));
    if (QuestHelp* help = g_mainMenu ? g_mainMenu->questHelp : nullptr) {
      int frame = help->FindFrame(static_cast<int>(id), 0);
      if (frame >= 0) QuestHelp::Show(help, frame);
    }
    // Special lists 1 to 3 sit on tabs 4 to 6, the main quests on tab 1 and the others on tab 2.
    int tab = k ? 3 + k : main ? 1 : 2;
    SelectTab(tab);
    if (currentList) Select(static_cast<int>(currentList->size()));
  }
  if (CScript* s = CScript::Instance()) s->OnAcceptQuest(static_cast<int>(id), announce ? 1 : 0);
}

// A result of 1 means given up, and any other value means completed. Special entries remain in
// their list with a new state, while ordinary entries are taken out and deleted.
void NewQuestListMenu::RemoveQuest(uint32_t id, int result) {
  QuestRecord* r = QuestIndex::FindQuest(id);
  if (r) {
    auto it = std::find(gather.begin(), gather.end(), r);
    if (it != gather.end()) gather.erase(it);
  }
  bool completed = result != 1;
  if (int k = IsSpecialQuest(id)) {
    for (Quest* e : special[k - 1]) {
      if (e->record->id != id) continue;
      if (completed) {
        // Has to be set before SplitPending below, which looks for state 2 to release the quests
        // that waited for this one.
        e->state = 2;
        ChatSystem::ShowSystemMessage("任务 %s 已完成!", 1, 0, Name(e->record));
        e->FreeObjectives();
        Untrack(e);
        SplitPending(false, k);
        PlayUiSound(51);
        if (CScript* s = CScript::Instance()) s->OnCompleteQuest(static_cast<int>(id));
      } else {
        e->state = 0;
        ChatSystem::ShowSystemMessage("你已放弃任务 %s!", 1, 0, Name(e->record));
        e->FreeObjectives();
        Untrack(e);
      }
      Select(selected);
      RefreshMarks(r);
      return;
    }
  }
  for (auto it = acceptedMain.rbegin(); it != acceptedMain.rend(); ++it) {
    Quest* q = *it;
    if (q->record->id != id) continue;
    Untrack(q);
    // The base of a reverse iterator lies one element further on, so it is advanced first to name
    // the same entry. The erase spoils the iterator, which is why the function returns without
    // going on with the loop.
    acceptedMain.erase(std::next(it).base());
    RefreshMarks(q->record);
    if (completed) {
      ChatSystem::ShowSystemMessage("任务 %s 已完成!", 1, 0, Name(q->record));
      if (QuestHelp* help = g_mainMenu ? g_mainMenu->questHelp : nullptr) {
        int frame = help->FindFrame(static_cast<int>(id), 1);
        if (frame >= 0) QuestHelp::Show(help, frame);
      }
      PlayUiSound(51);
      PointAtEndNpc(q->record);
      if (CScript* s = CScript::Instance()) s->OnCompleteQuest(static_cast<int>(id));
    } else {
      ChatSystem::ShowSystemMessage("你已放弃任务 %s!", 1, 0, Name(q->record));
    }
    // The record's name and NPC were used through q up to here, so the delete comes last, after
    // the entry left the panel and the list.
    delete q;
    Select(1);
    if (listBar && currentList) listBar->SetMax(static_cast<int>(currentList->size()) - kRows);
    RebuildAvailable();
    return;
  }
  bool any = false;
  // Counts down so that erasing does not skip an entry, and removes every entry with this id. The
  // available list is rebuilt once afterwards.
  for (size_t i = acceptedOther.size(); i-- > 0;) {
    Quest* q = acceptedOther[i];
    if (q->record->id != id) continue;
    any = true;
    Untrack(q);
    acceptedOther.erase(acceptedOther.begin() + static_cast<long>(i));
    RefreshMarks(q->record);
    if (completed) {
      ChatSystem::ShowSystemMessage("任务 %s 已完成!", 1, 0, Name(q->record));
      if (CScript* s = CScript::Instance()) s->OnCompleteQuest(static_cast<int>(id));
    } else {
      ChatSystem::ShowSystemMessage("你已放弃任务 %s!", 1, 0, Name(q->record));
    }
    delete q;
  }
  if (any) {
    selected = -1;
    if (listBar && currentList) listBar->SetMax(static_cast<int>(currentList->size()) - kRows);
    RebuildAvailable();
  }
}

// Replaces the whole done list. Surplus ids beyond kDoneSlots are cut off, and the rest stays
// zero, which marks the end for the readers. Special quests named in it are set to done.
void NewQuestListMenu::SetDoneList(const uint16_t* ids, uint32_t count) {
  std::memset(done, 0, sizeof done);
  count = std::min<uint32_t>(count, kDoneSlots);
  std::copy(ids, ids + count, done);
  for (int i = 0; i < kDoneSlots && done[i]; ++i) {
    QuestRecord* r = QuestIndex::FindQuest(done[i]);
    if (!r) continue;
    if (Quest* q = FindEntry(r->id)) q->CheckComplete(false);
    if (int k = IsSpecialQuest(r->id))
      for (Quest* e : special[k - 1])
        if (e->record->id == r->id) {
          e->state = 2;
          Untrack(e);
          break;
        }
    RefreshMarks(r);
  }
  RebuildAvailable();
  // The split waits for the first done list, because it depends on the states set in the loop
  // above. Done earlier, quests whose conditions are long met would go to pending. Message 81
  // clears splitDone and so allows it again.
  if (!splitDone) {
    splitDone = 1;
    for (int k = 1; k <= 3; ++k) SplitPending(true, k);
  }
}

// True while an accepted quest with this gather key is still unfinished; a ready or failed quest
// no longer asks for the item.
bool NewQuestListMenu::NeedsGatherItem(uint32_t key) const {
  for (const QuestRecord* r : gather)
    if (QuestGatherKey(r) == key) {
      Quest* q = FindEntry(r->id);
      if (q && q->GetProgress() == 0) return true;
    }
  return false;
}

void NewQuestListMenu::CountGatherItem(uint32_t templateId) {
  if (!templateId) return;
  const ItemTemplate* t = FindItemTemplate(static_cast<uint16_t>(templateId));
  const char* itemName = t && t->Name ? t->Name : "";
  std::vector<Quest*>* lists[5] = {&acceptedMain, &acceptedOther, &special[0], &special[1], &special[2]};
  for (int l = 0; l < 5; ++l)
    for (Quest* q : *lists[l]) {
      // A quest already announced as complete gets no further count lines.
      if (!q->record || q->announced) continue;
      if (l >= 2 && q->state != 1) continue;
      bool matched = false;
      for (int i = 0; i < 5; ++i) {
        QuestItemCount g = QuestGather(q->record, i);
        if (!g.itemId || g.itemId != templateId) continue;
        const int have = g_character ? g_character->CountByTemplate(static_cast<int>(templateId)) : 0;
        // Limits the line to what the quest asks for: with 12 items in the inventory and 10 wanted
        // it reads 10/10.
        const int shown = std::min(have, static_cast<int>(g.count));
        char line[256];
        std::snprintf(line, sizeof line, "%s(%s: %d/%d)", Name(q->record), itemName, shown, static_cast<int>(g.count));
        MessageLog::AddQuestLine(line, 0, 0);
        OnQuestChanged(q);
        Track(q);
        matched = true;
      }
      // Runs once per quest after its five slots, so an item named in two slots does not repeat
      // the check.
      if (matched) {
        RefreshMarks(q->record);
        q->CheckComplete(false);
      }
    }
}

void NewQuestListMenu::RefreshAllNpcMarks() {
  Map* map = g_character ? g_character->map : nullptr;
  if (!map || !map->m_objects) return;
  for (int i = 0; i < map->m_objects->count; ++i) {
    MapObj* o = static_cast<MapObj*>(map->m_objects->items[i]);
    if (o->m_kind != 16) continue;
    auto* npc = static_cast<MapObj_NPC*>(o);
    npc->m_questMark = static_cast<uint8_t>(UpdateNpcMarks(npc, npc->m_name));
    npc->m_dirty = 1;
  }
}

// Chooses the mark above an NPC: 4 or 6 for a quest ready to hand in, ordinary or special, 3 or 5
// for one that can be taken, 2 for one under way, 1 for one the hero is a level short of, and 0
// for none.
int NewQuestListMenu::NpcMark(const char* name) const {
  if (!name || !*name) return 0;
  int mark = 0;
  bool handIn = false;
  std::vector<QuestRecord*> ending, starting;
  QuestIndex::FindByNpcName(name, true, &ending);
  for (QuestRecord* r : ending) {
    if (QuestState(r->id) != 2) continue;
    const Quest* q = FindEntry(r->id);
    if (!q && IsSpecialQuest(r->id))
      for (Quest* e : special[IsSpecialQuest(r->id) - 1])
        if (e->record->id == r->id) q = e;
    if (!q) continue;
    int progress = q->GetProgress();
    if (progress == 1) {
      if (IsSpecialQuest(r->id)) {
        // Between 4 and 6 the one found first stays, since neither branch replaces the other.
        if (mark != 4 && mark < 6) mark = 6;
      } else if (mark < 4) {
        mark = 4;
      }
      handIn = true;
    } else if (progress == 0 && mark < 2) {
      mark = 2;
    }
  }
  // A quest to hand in hides those the NPC could give. A mark of 2 goes on instead and can still
  // be raised to 3 or 5 below.
  if (handIn) return mark;
  int level = HeroLevel();
  QuestIndex::FindByNpcName(name, false, &starting);
  for (QuestRecord* r : starting) {
    if (QuestState(r->id) != 0 || !CanAccept(r)) continue;
    // At level 19 a quest from level 20 gives mark 1, unless a higher mark is already set.
    if (level == r->minLevel - 1) {
      if (mark < 1) mark = 1;
    } else if (level >= r->minLevel && (!r->maxLevel || r->maxLevel >= level)) {
      if (IsSpecialQuest(r->id)) {
        if (mark != 3 && mark < 5) mark = 5;
      } else if (mark < 3) {
        mark = 3;
      }
      break;
    }
  }
  return mark;
}

int NewQuestListMenu::UpdateNpcMarks(void*, const char* name) {
  NewQuestListMenu* w = Instance();
  return w ? w->NpcMark(name) : 0;
}

// Handles the subs 75 to 81. Each one tests the size before it reads its fields, and a message
// that is too short is dropped without a change.
void NewQuestListMenu::OnQuestMessage(int sub, const uint8_t* b, size_t size) {
  CharacterPayload p;
  p.bytes = b;
  p.size = size;
  switch (sub) {
    case 75:
      if (size >= 8) AddQuest(p.U16(4), p.U8(6) != 0, p.U8(7) != 0);
      return;
    case 76:
      if (size >= 8) RemoveQuest(p.U16(4), p.U16(6));
      return;
    case 77:
    case 78:
    case 79: {
      if (size < 16) return;
      Quest* q = FindEntry(p.U16(4));
      if (!q) {
        int k = IsSpecialQuest(p.U16(4));
        if (k)
          for (Quest* e : special[k - 1])
            if (e->record->id == p.U16(4) && e->state == 1) q = e;
      }
      if (!q) return;
      // The key is eight bytes on the wire and may fill them all; the ninth byte stays zero and
      // ends the string.
      char key[9] = {};
      std::memcpy(key, b + 6, 8);
      if (sub == 77) {
        // The value is signed: 0xFFFF is read as -1 and lowers the count.
        q->AddToObjective(key, static_cast<int16_t>(p.U16(14)));
      } else if (sub == 78) {
        q->SetObjective(key, static_cast<int16_t>(p.U16(14)));
      } else {
        // This message carries the text at 14 to 63 and three 16-bit numbers up to byte 70, so it
        // needs more than the 16 bytes tested above.
        if (size < 70) return;
        auto* o = new QuestObjective();
        std::memcpy(o->key, key, 8);
        std::memcpy(o->text, b + 14, 49);  // 50 bytes with room for the end
        o->current = static_cast<int16_t>(p.U16(64));
        o->target = static_cast<int16_t>(p.U16(66));
        o->failValue = static_cast<int16_t>(p.U16(68));
        q->AddObjective(o);
      }
      OnQuestChanged(q);
      RefreshMarks(q->record);
      return;
    }
    case 80: {
      if (size < 8) return;
      uint32_t count = std::min<uint32_t>(p.U32(4), kDoneSlots);
      // The announced count is also limited to the ids that are really there: 20 bytes hold (20 -
      // 8) / 2 = 6.
      count = std::min<uint32_t>(count, static_cast<uint32_t>((size - 8) / 2));
      std::vector<uint16_t> ids(count);
      for (uint32_t i = 0; i < count; ++i) ids[i] = p.U16(8 + 2 * i);
      SetDoneList(ids.data(), count);
      return;
    }
    case 81:
      ClearAccepted();
      // A second clear in one lifetime splits the special lists anew.
      for (auto& wait : pending) {
        for (Quest* q : wait) delete q;
        wait.clear();
      }
      splitDone = 0;
      RebuildSpecialLists();
      return;
    default:
      return;
  }
}
