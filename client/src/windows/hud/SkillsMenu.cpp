/*
 * Runs the skill window: per-tab lists of offered and learned skills, the tree drawn from them,
 * and the requests that activate or upgrade a skill. Rebuild fills the lists from the class
 * tables, then Add lays the learned skills over them and raises the count of spent points. Drawing
 * a slot first calls LayOutSlot, which sets the flags and the add button that the click handlers
 * rely on. A click on that button goes through ConfirmUpgrade, which opens a question box; Update
 * polls the box each frame and, once it is accepted, uses an item or sends the request. The static
 * entry points reach the window through g_mainMenu and do nothing without it.
 */
#include "client/src/windows/hud/SkillsMenu.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "client/src/core/PtrArray.h"
#include "client/src/data/SmallTables.h"
#include "client/src/data/skillList.h"
#include "client/src/map/DragItem.h"
#include "client/src/player/Character.h"
#include "client/src/player/ClientItemBase.h"
#include "client/src/player/ItemList.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/render/Font.h"
#include "client/src/render/Sprite.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/activities/JingmaiMenu.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/hud/HudCommon.h"
#include "client/src/windows/hud/MainMenu.h"
#include "client/src/windows/hud/MsgBox.h"
#include "client/src/windows/hud/XiulianMenu.h"

namespace {

// The skillType that ConfirmUpgrade refuses to upgrade.
constexpr int kRageSkill = 12;
// Indexed by arrow value minus 1: value 1 takes the first picture, value 2 the second, and 0 draws
// no arrow.
const char* const kArrowSprites[2] = {"BT_SKILL_JIANTOU.spr", "BT_SKILL_CHANG.spr"};

// Null for an empty slot as well as for an id without a record, so callers test only the record
// before they use the entry.
const SkillRecord* Record(const LearnedSkillEntry* e) { return e ? FindSkill(g_skillTable, e->id) : nullptr; }

// Any tab number outside 1 to 4 lands on tab 0, the tree: 3 stays 3, while 0, 5 or 9 become 0. The
// result can therefore index tabs[] directly.
int ClampTab(int tab) { return tab >= 1 && tab <= 4 ? tab : 0; }

// Without an argument the text is passed through "%s", so a percent sign in it is printed and not
// read as a format.
void Say(const char* format, const char* arg = nullptr) {
  if (arg)
    ChatSystem::ShowSystemMessage(format, 5, 0, arg);
  else
    ChatSystem::ShowSystemMessage("%s", 5, 0, format);
}

// The frames of the slots, loaded on first use and kept with the window.
struct SlotSprites {
  Sprite* frame = nullptr;   // "MB_SKILL_GAI2.spr"
  Sprite* yellow = nullptr;  // "BT_SKILL_GAIHUANG2.spr"
  Sprite* green = nullptr;   // "BT_SKILL_GAILV2.spr"
};
SlotSprites g_slotSprites;

void DrawNumber(int x, int y, int value) {
  if (!g_smallFont) return;
  Font::SetColor(g_smallFont, 216, 200, 136);  // 0xDE51
  DrawText(g_smallFont, x, y, 0, "%d", value);
}

// The caption of the "point" component is the only place where this window keeps the free points;
// a missing component or a caption that is not a number reads as 0.
int ReadPoints(const Component* c) { return c ? std::atoi(c->Caption()) : 0; }

}  // namespace

// ---------------------------------------------------------------- the record

SkillsMenu* SkillsMenu::Create() {
  auto* w = new SkillsMenu();
  Form* f = hud::FindForm("Skills");
  w->form = f;
  // current has to point at a list before the first Show, because EntryAt reads through it. It
  // stays valid across Rebuild, which empties the vectors in place.
  w->current = &w->tabs[0];
  // Without the form the object is still built, so the skill lists and the lookups work while
  // nothing is drawn.
  if (f) {
    char name[16];
    for (int i = 0; i < kSlots; ++i) {
      std::snprintf(name, sizeof name, "Iok%d", i + 1);
      if ((w->slots[i] = f->GetComponent(name))) {
        w->slots[i]->SetDrawCallback(DrawSlot, w);
        w->slots[i]->SetEventCallback(OnSlotEvent, w);
        w->slots[i]->SetTipCallback(DrawSlotTip, w);
      }
      std::snprintf(name, sizeof name, "add%d", i + 1);
      if ((w->addButtons[i] = f->GetComponent(name))) {
        w->addButtons[i]->SetEventCallback(OnAddClick, w);
        // Hidden until LayOutSlot decides, while the slot is drawn, that the skill can be bought.
        w->addButtons[i]->SetVisible(false);
      }
    }
    w->points = f->GetComponent("point");
    if (Component* c = f->GetComponent("close")) c->SetEventCallback(OnClose, w);
    if (Component* c = f->GetComponent("usepoint")) c->SetDrawCallback(DrawUsedPoints, w);
    for (int n = 1; n <= kTabs; ++n) {
      std::snprintf(name, sizeof name, "btn%d", n);
      if (Component* c = f->GetComponent(name)) c->SetEventCallback(OnTabClick, w);
      // "btn12" to "btn52" belong to the five tabs, and one of them is visible at a time; n == 1
      // matches the initial tab 0.
      std::snprintf(name, sizeof name, "btn%d2", n);
      hud::SetVisible(f, name, n == 1);
    }
  }
  for (int k = 0; k < 2; ++k) w->arrowSprites[k] = LoadSprite(kArrowSprites[k], false);
  // The three frames are loaded as a set and only this pointer is tested, so they must also be
  // released as a set.
  if (!g_slotSprites.frame) {
    g_slotSprites.frame = LoadSprite("MB_SKILL_GAI2.spr", false);
    g_slotSprites.yellow = LoadSprite("BT_SKILL_GAIHUANG2.spr", false);
    g_slotSprites.green = LoadSprite("BT_SKILL_GAILV2.spr", false);
  }
  w->xiulian = XiulianMenu::Create(w);
  w->jingmai = JingmaiMenu::Create();
  return w;
}

void SkillsMenu::Destroy(SkillsMenu* w) {
  if (!w) return;
  for (Sprite*& s : w->arrowSprites) FreeSprite(s);
  // These pointers are global and outlive the window. They are reset to null because Create loads
  // the frames only when it finds frame null; a stale pointer would be drawn after its sprite was
  // freed.
  for (Sprite** s : {&g_slotSprites.frame, &g_slotSprites.yellow, &g_slotSprites.green}) {
    FreeSprite(*s);
    *s = nullptr;
  }
  for (auto& list : w->tabs)
    for (LearnedSkillEntry* e : list) delete e;
  for (Component* c : w->slots)
    if (c) c->SetDrawCallback(nullptr, nullptr), c->SetEventCallback(nullptr, nullptr), c->SetTipCallback(nullptr, nullptr);
  if (w->form) w->form->Close(true);
  MsgBox::Destroy(w->box);
  XiulianMenu::Destroy(w->xiulian);
  JingmaiMenu::Destroy(w->jingmai);
  delete w;
}

SkillsMenu* SkillsMenu::Instance() { return g_mainMenu ? g_mainMenu->skillsMenu : nullptr; }

void SkillsMenu::Toggle() {
  if (SkillsMenu* w = Instance()) w->ToggleOpen();
}
void SkillsMenu::ShowPage(int page, int flag) {
  if (SkillsMenu* w = Instance()) w->Show(page, flag);
}
void SkillsMenu::Refresh(int keep) {
  if (SkillsMenu* w = Instance()) w->Rebuild(keep);
}
void SkillsMenu::AddSkill(const LearnedSkill* learned, int flag) {
  SkillsMenu* w = Instance();
  if (!w) return;
  // A null record is passed on: Add turns it into an empty tree slot when flag is set and ignores
  // it otherwise.
  if (!learned) return w->Add(nullptr, flag);
  LearnedSkillEntry e;
  e.number = learned->slot;
  e.id = learned->skillId;
  e.usesLeft = learned->charge;
  e.expiry = learned->chargeTime;
  e.proficiency = learned->progress;
  e.treasure = learned->owner;
  w->Add(&e, flag);
}
void SkillsMenu::RemoveSkill(uint16_t skillId) {
  SkillsMenu* w = Instance();
  if (!w) return;
  const SkillRecord* r = FindSkill(g_skillTable, skillId);
  if (!r) return;
  // The skill's own record names its tab, so only that list is searched, and the first entry with
  // the id is removed.
  std::vector<LearnedSkillEntry*>& list = w->tabs[ClampTab(r->Tab())];
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i] && list[i]->id == skillId) return w->Remove(list[i]);
}
void SkillsMenu::SetPoints(int value) {
  SkillsMenu* w = Instance();
  if (w && w->points) w->points->SetCaptionF(0, "%d", value);
}

void SkillsMenu::AddPoints(int value) {
  SkillsMenu* w = Instance();
  // Reads the shown number back and writes the sum: a caption of "7" and a value of 3 give "10".
  if (w && w->points) w->points->SetCaptionF(0, "%d", w->AvailablePoints() + value);
}

// Only the low 16 bits of the key count, so 0x1000C finds skill 12. Tab 0 also holds offered
// skills, so a hit there does not prove that the skill is learned. The window keeps ownership of
// the entry, and the pointer dies with the next full Rebuild or Remove.
LearnedSkillEntry* SkillsMenu::FindSkillById(uint32_t key) {
  SkillsMenu* w = Instance();
  if (!w) return nullptr;
  for (auto& list : w->tabs)
    for (LearnedSkillEntry* e : list)
      if (e && e->id == (key & 0xFFFF)) return e;
  return nullptr;
}

LearnedSkillEntry* SkillsMenu::FindSkillBySlot(int number) {
  SkillsMenu* w = Instance();
  if (!w) return nullptr;
  for (auto& list : w->tabs)
    for (LearnedSkillEntry* e : list)
      if (e && e->number == number) return e;
  return nullptr;
}

// ---------------------------------------------------------------- the lists

void SkillsMenu::Rebuild(int keep) {
  // With keep 0 the lists and all flags start empty, so the learned skills have to be added again
  // afterwards. With keep 1 the class's skills and arrows are appended and the learned flags,
  // indexed by slot, stay valid for the slots already there.
  if (!g_character || g_character->job == 0) return;
  if (!keep) {
    // Every list is rebuilt: the learned skills of the other tabs come
    // again with the list, so keeping them would leave stale copies first.
    for (auto& list : tabs) {
      for (LearnedSkillEntry* e : list) delete e;
      list.clear();
    }
    arrows.clear();
    std::memset(learned, 0, sizeof learned);
    std::memset(learnable, 0, sizeof learnable);
    std::memset(arrowLit, 0, sizeof arrowLit);
    if (PtrArray* list = g_character->learnedSkills) {
      // Runs from the back because RemoveAt closes the gap: removing index 5 moves only entries
      // already visited. Records of tab 0 or without a skill record leave the character's list
      // here and are freed.
      for (int i = list->count - 1; i >= 0; --i) {
        auto* l = static_cast<LearnedSkill*>((*list)[i]);
        const SkillRecord* r = FindSkill(g_skillTable, l->skillId);
        if (!r || ClampTab(r->Tab()) == 0) MemFree(PtrArray::RemoveAt(list, i));
      }
    }
    spent = 0;
  }
  const std::vector<int>* ids = g_classSkillTables ? g_classSkillTables->GetSkillList(g_character->job) : nullptr;
  if (ids) {
    for (int id : *ids) {
      // Id 0 is a gap in the tree. The null entry keeps its place, since a slot's row is its index
      // divided by 4 and the arrows are matched by the same index.
      if (id == 0) {
        tabs[0].push_back(nullptr);
        continue;
      }
      const SkillRecord* r = FindSkill(g_skillTable, static_cast<uint16_t>(id));
      if (!r) continue;
      auto* e = new LearnedSkillEntry();
      e->id = static_cast<uint16_t>(id);
      tabs[ClampTab(r->Tab())].push_back(e);
    }
  }
  if (const std::vector<int>* a = g_classSkillTables ? g_classSkillTables->GetArrowList(g_character->job) : nullptr)
    arrows.insert(arrows.end(), a->begin(), a->end());
  if (g_classSkillTables) {
    // Unlike the skills and arrows, the thresholds are replaced even with keep 1; they do not
    // depend on the job.
    const std::vector<int>* t = g_classSkillTables->GetNeedPointList();
    thresholds.assign(t->begin(), t->end());
  }
}

// Tabs 1 to 4 hold learned skills and are updated by id or extended. On tab 0, flag 0 means a
// learned skill that must find its offered slot, while any other flag appends a new slot. The
// entry is copied, so the caller keeps its own.
void SkillsMenu::Add(const LearnedSkillEntry* entry, int flag) {
  if (!entry) {
    if (flag) tabs[0].push_back(nullptr);
    return;
  }
  const SkillRecord* r = Record(entry);
  if (!r) return;
  const int t = ClampTab(r->Tab());
  if (t != 0) {
    // A skill sent again replaces its copy (a new level or proficiency).
    for (LearnedSkillEntry*& e : tabs[t])
      if (e && e->id == entry->id) return void(*e = *entry);
    tabs[t].push_back(new LearnedSkillEntry(*entry));
  } else if (flag == 0) {
    MergeLearned(entry);
  } else {
    tabs[0].push_back(new LearnedSkillEntry(*entry));
  }
}

void SkillsMenu::MergeLearned(const LearnedSkillEntry* entry) {
  const SkillRecord* r = Record(entry);
  if (!r) return;
  // Levels of one skill are separate ids joined by their first id; a skill without a chain counts
  // as its own chain.
  const uint32_t chain = r->ChainFirst() ? r->ChainFirst() : entry->id;
  for (size_t i = 0; i < tabs[0].size(); ++i) {
    LearnedSkillEntry* slot = tabs[0][i];
    const SkillRecord* sr = Record(slot);
    if (!sr) continue;
    const uint32_t slotChain = sr->ChainFirst() ? sr->ChainFirst() : slot->id;
    // A slot that already shows a higher level is left alone. An equal level passes, so a resent
    // skill still refreshes its proficiency.
    if (slotChain != chain || sr->level > r->level) continue;
    if (i < kSlots && !learned[i]) {
      learned[i] = 1;
      // Sums the cost of every level up to the learned one and relies on the ids of a chain being
      // consecutive: first id 100 and entry 102 add the points of 100, 101 and 102. The learned
      // flag keeps a second send of the skill from being counted again.
      for (uint32_t id = chain; id <= entry->id; ++id)
        if (const SkillRecord* step = FindSkill(g_skillTable, static_cast<uint16_t>(id))) spent += step->skillPoints;
    }
    // The slot keeps its own treasure value, -1 for a skill offered by Rebuild, whatever the
    // learned record carries.
    const int32_t treasure = slot->treasure;
    *slot = *entry;
    slot->treasure = treasure;
  }
}

// Matches by address, not by id, so the argument must be the list's own entry and not a copy. It
// is deleted here and must not be used afterwards.
void SkillsMenu::Remove(const LearnedSkillEntry* entry) {
  const SkillRecord* r = Record(entry);
  if (!r) return;
  std::vector<LearnedSkillEntry*>& list = tabs[ClampTab(r->Tab())];
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i] == entry) {
      delete list[i];
      list.erase(list.begin() + static_cast<long>(i));
      return;
    }
}

// ---------------------------------------------------------------- tabs

void SkillsMenu::Show(int newTab, int flag) {
  if (newTab < 0 || newTab >= kTabs) return;
  // Set here and kept, since this method opens the form directly; Open and Close would reset it to
  // 0. While it is set, unlearned tree skills are drawn grey and get no add button.
  grey = static_cast<uint8_t>(flag);
  tab = static_cast<uint8_t>(newTab);
  current = &tabs[tab];
  if (tab == 3) {
    // The cultivation window is opened relative to this form before the form closes. Tab 2 does
    // the same by copying the position, so the windows appear to swap in place.
    if (xiulian && xiulian->form && !xiulian->form->open) xiulian->OpenAt(form);
    if (form) form->Close(true);
  } else if (tab == 2) {
    if (jingmai && jingmai->form && form) {
      jingmai->form->SetPosition(form->x, form->y);
      jingmai->form->Open(false);
    }
    if (form) form->Close(true);
  } else {
    char name[16];
    for (int n = 1; n <= kTabs; ++n) {
      std::snprintf(name, sizeof name, "btn%d2", n);
      hud::SetVisible(form, name, n == tab + 1);
    }
    hud::PlaySound(hud::kClickSound);
    if (form && !form->open) form->Open(true);
  }
}

void SkillsMenu::ToggleOpen() {
  // The chosen tab decides which of the three windows is toggled, so a hot key reopens the one
  // that was used last.
  if (tab == 3) {
    if (xiulian) xiulian->ToggleOpen();
  } else if (tab == 2) {
    if (!jingmai || !jingmai->form) return;
    if (!jingmai->form->open)
      jingmai->form->Open(false);
    else
      jingmai->form->Close(true);
  } else if (form && form->open) {
    Close();
  } else {
    Open();
  }
}

void SkillsMenu::Open() {
  if (tab == 3) {
    if (xiulian) xiulian->OpenAt(form);
    return;
  }
  if (form) form->Open(true);
  grey = 0;
}

void SkillsMenu::Close() {
  if (tab == 3) {
    if (xiulian && xiulian->form) {
      // Carries the position back, so this form later appears where the cultivation window was
      // left.
      if (form) form->SetPosition(xiulian->form->x, xiulian->form->y);
      xiulian->form->Close(true);
    }
    return;
  }
  if (form) form->Close(true);
  grey = 0;
}

// ---------------------------------------------------------------- per frame

int SkillsMenu::Threshold(int row) const {
  // A row without a threshold costs 0 and so counts as reached.
  return row >= 0 && row < static_cast<int>(thresholds.size()) ? thresholds[static_cast<size_t>(row)] : 0;
}
int SkillsMenu::ArrowAt(int index) const {
  return index >= 0 && index < static_cast<int>(arrows.size()) ? arrows[static_cast<size_t>(index)] : 0;
}
LearnedSkillEntry* SkillsMenu::EntryAt(int index) const {
  return current && index >= 0 && index < static_cast<int>(current->size()) ? (*current)[static_cast<size_t>(index)]
                                                                            : nullptr;
}
int SkillsMenu::AvailablePoints() const { return ReadPoints(points); }

void SkillsMenu::Update(int, int) {
  if (xiulian && xiulian->form && xiulian->form->open) xiulian->Update();
  if (!form || !form->open) return;
  tier = 0;
  // The highest row whose threshold is met wins. With thresholds 0, 5, 10, 15, 20, 25 and 12
  // points spent, rows 1 and 2 pass and tier is 2. LayOutSlot then opens rows 0 to 2. Both sides
  // are compared as signed 64-bit because spent is unsigned.
  for (int n = 1; n <= 5; ++n)
    if (static_cast<int64_t>(spent) >= Threshold(n)) tier = static_cast<uint8_t>(n);
  // Result 0 is the accepted answer; with any other value nothing is sent. The box is destroyed
  // and cleared before the checks, so one answer is handled once.
  if (!box || box->result != 0) return;
  const int index = static_cast<int>(box->userValue);
  MsgBox::Destroy(box);
  box = nullptr;
  // The index is looked up in the current tab again and the conditions are tested anew, since
  // points, level and lists can change while the question is open.
  LearnedSkillEntry* e = EntryAt(index);
  const SkillRecord* r = Record(e);
  if (!r) return;
  const bool slotLearned = index < kSlots && learned[index];
  const SkillRecord* next = FindSkill(g_skillTable, static_cast<uint16_t>(r->nextLevelSkill));
  const SkillRecord* target = next;
  if (!target) return Say("不存在下一级技能");
  const int have = g_character ? g_character->hudNumber : 0;
  if (have < static_cast<int64_t>(target->skillPoints)) return Say("你的技能点不够");
  if (slotLearned && e->proficiency < r->proficiencyNeeded) return Say("你的熟练度不够");
  if (g_character && g_character->level < target->requiredLevel) return Say("你的等级不够");
  if (target->NeedsItem() && target->requiredItem) {
    ItemList* bag = g_character ? g_character->activeList : nullptr;
    if (Item* item = bag ? bag->FindByTemplate(target->requiredItem) : nullptr) {
      // For a level that needs an item, using that item takes the place of the request; without
      // the item only the message appears. Both ways return before SendRequest.
      g_character->UseItem(item->m_serial, 0);
    } else {
      const ItemTemplate* t = FindItemTemplate(static_cast<uint16_t>(target->requiredItem));
      Say("升级此技能需要%s", t && t->Name ? t->Name : "");
    }
    return;
  }
  SendRequest(index);
}

void SkillsMenu::SendRequest(int index) {
  LearnedSkillEntry* e = EntryAt(index);
  if (!e) return;
  // An unlearned tree skill is activated (76), anything else is upgraded (72).
  const bool activation = tab == 0 && !(index < kSlots && learned[index]);
  // The skill's present id, low byte first: 0x0123 goes out as 23 01. The next level's id is not
  // sent.
  uint8_t payload[2] = {static_cast<uint8_t>(e->id), static_cast<uint8_t>(e->id >> 8)};
  hud::Send(65, activation ? 76 : 72, payload, 2);
}

void SkillsMenu::ConfirmUpgrade(int index) {
  LearnedSkillEntry* e = EntryAt(index);
  const SkillRecord* r = Record(e);
  if (!r) return;
  // Only entries with treasure -1 are upgraded here; the others are referred to the treasure
  // window.
  if (e->treasure != -1) return Say("请去法宝界面升级");
  if (r->skillType == kRageSkill) return Say("怒气技能不能升级");
  const int have = AvailablePoints();
  const bool slotLearned = index < kSlots && learned[index];
  char text[256];
  // Activation asks for the cost of the skill itself, whereas the branch below asks for the cost
  // of the next level and the proficiency gathered on the present one.
  if (!slotLearned && tab == 0 && r->SpecialFlag() == 0 && r->skillPoints > 0) {
    if (have < static_cast<int64_t>(r->skillPoints)) return Say("技能点数不足");
    std::snprintf(text, sizeof text, "激活需要技能点%u\n确定要激活吗？", r->skillPoints);
  } else {
    const SkillRecord* next = FindSkill(g_skillTable, static_cast<uint16_t>(r->nextLevelSkill));
    if (!r->nextLevelSkill || r->SpecialFlag() || !next) return;
    if (static_cast<int64_t>(next->skillPoints) > have) return Say("技能点数不足");
    if (e->proficiency < r->proficiencyNeeded) return Say("熟练度不足");
    if (r->proficiencyNeeded)
      std::snprintf(text, sizeof text, "升级需要技能点%u,熟练度%u\n确定要升级吗？", next->skillPoints,
                    r->proficiencyNeeded);
    else
      std::snprintf(text, sizeof text, "升级需要技能点%u\n确定要升级吗？", next->skillPoints);
  }
  // At most one question is pending; a new one replaces the old. userValue carries the slot index
  // to Update.
  MsgBox::Destroy(box);
  box = MsgBox::Create("提示", text, 2, 0);
  if (box) box->userValue = static_cast<uint32_t>(index);
}

// ---------------------------------------------------------------- slots

void SkillsMenu::LayOutSlot(int i) {
  if (i < 0 || i >= kSlots) return;
  if (addButtons[i]) addButtons[i]->SetVisible(false);
  if (tab == 0 && i < 20) {
    const LearnedSkillEntry* here = EntryAt(i);
    // A long arrow runs through the empty slot below it, so that slot takes over the lit state:
    // with slot 1 learned and its arrow 2, the empty slot 5 is lit as well. This reads the row
    // above, which must have been laid out first.
    if (!here && i > 3 && ArrowAt(i - 4) == 2) arrowLit[i] = arrowLit[i - 4];
    if (learned[i]) arrowLit[i] = 1;
  }
  LearnedSkillEntry* e = EntryAt(i);
  const SkillRecord* r = Record(e);
  learnable[i] = 0;
  if (!r) return;
  bool ok = !ClientSkillLimit::Instance() || ClientSkillLimit::Instance()->IsAllowed(e->id);
  if (ok && tab == 0) {
    ok = false;
    // Four slots make a row, so slot 9 is in row 2 and needs tier 2 or more.
    if (i / 4 <= tier) {
      if (learned[i] || r->Prerequisite() == 0) {
        ok = true;
      } else if (const SkillRecord* pre = FindSkill(g_skillTable, static_cast<uint16_t>(r->Prerequisite()))) {
        const uint32_t chain = pre->ChainFirst() ? pre->ChainFirst() : pre->id;
        // The prerequisite counts as met when an earlier slot holds a learned skill of the same
        // chain at that level or higher: if level 3 is required, level 5 passes and level 2 does
        // not. Only slots before this one are searched, so the tree has to list a prerequisite
        // first.
        for (int k = 0; k < i && !ok; ++k) {
          const SkillRecord* kr = learned[k] ? Record(EntryAt(k)) : nullptr;
          if (kr && (kr->ChainFirst() ? kr->ChainFirst() : kr->id) == chain && kr->level >= pre->level) ok = true;
        }
      }
    }
  }
  learnable[i] = ok;
  const bool greyed = tab == 0 && (!ok || (!learned[i] && grey));
  if (greyed) return;
  // Full means nothing is left to gain: a skill with special flag 2 whose proficiency has reached
  // its level, or a skill without a next level. An unlearned tree skill without a next level is
  // not full, as it can still be activated.
  const bool full = (r->SpecialFlag() == 2 && e->proficiency >= r->level) ||
                    (!FindSkill(g_skillTable, static_cast<uint16_t>(r->nextLevelSkill)) && (learned[i] || tab != 0));
  // Compares only with the cost of the skill in the slot; the next level's cost is checked by
  // ConfirmUpgrade after the click.
  if (!full && tab == 0 && AvailablePoints() >= static_cast<int64_t>(r->skillPoints) && addButtons[i])
    addButtons[i]->SetVisible(true);
}

void SkillsMenu::DrawSlot(Component* c, int formX, int formY, int alpha, void* user) {
  auto* w = static_cast<SkillsMenu*>(user);
  int n = 0;
  while (n < kSlots && w->slots[n] != c) ++n;
  const int i = n + kSlots * w->viewOffset;
  if (n >= kSlots) return;
  // Must come before any drawing: the arrow state, learnable and the button's visibility read
  // below are set by this call.
  w->LayOutSlot(i);
  const int x = formX + c->x, y = formY + c->y;
  // Arrows are drawn before the test for an empty slot, because a long arrow crosses empty slots.
  // The last row, slots 20 to 23, has none.
  if (w->tab == 0 && i < 20) {
    const int arrow = w->ArrowAt(i);
    if (arrow == 1 || arrow == 2) {
      Sprite* s = w->arrowSprites[arrow - 1];
      if (s && w->arrowLit[i])
        DrawSpriteFrame(s, 0, x + (arrow == 1 ? 9 : 13), y + 32, alpha, 0);
      else if (s)
        DrawSpriteFrameGrey(s, 0, x + (arrow == 1 ? 9 : 13), y + 32, alpha, 0);
    }
  }
  LearnedSkillEntry* e = w->EntryAt(i);
  const SkillRecord* r = Record(e);
  if (!r) return;
  const bool greyed = w->tab == 0 && (!w->learnable[i] || (!w->learned[i] && w->grey));
  DrawSkillIcon(r, x, y, alpha, 0, greyed ? 1 : 0, 0, nullptr, 0);
  if (g_slotSprites.frame) {
    if (greyed)
      DrawSpriteFrameGrey(g_slotSprites.frame, 0, x - 4, y - 2, alpha, 0);
    else
      DrawSpriteFrame(g_slotSprites.frame, 0, x - 4, y - 2, alpha, 0);
  }
  if (!greyed) {
    // The green edge follows the add button; a full skill takes the yellow one instead.
    Sprite* edge = w->addButtons[i] && w->addButtons[i]->visible ? g_slotSprites.green : nullptr;
    const bool full = (r->SpecialFlag() == 2 && e->proficiency >= r->level) ||
                      (!FindSkill(g_skillTable, static_cast<uint16_t>(r->nextLevelSkill)) && (w->learned[i] || w->tab));
    if (full) edge = g_slotSprites.yellow;
    if (edge) DrawSpriteFrame(edge, 0, x + 3, y + 1, alpha, 0);
  }
  if (w->tab == 0 && !w->learned[i]) {
    DrawNumber(x + 2, y + 28, 0);
  } else if (r->SpecialFlag() == 2 && e->treasure == -1) {
    const uint32_t p = e->proficiency;
    // Shifts the start left by 3 pixels for a second and a third digit: 7 starts at x + 26, 42 at
    // x + 23 and 150 at x + 20.
    DrawNumber(x + (p < 10 ? 26 : p < 100 ? 23 : 20), y + 28, static_cast<int>(p));
  } else {
    DrawNumber(x + 2, y + 28, r->level);
  }
}

bool SkillsMenu::DrawSlotTip(Component* c, int x, int y, int, void* user) {
  auto* w = static_cast<SkillsMenu*>(user);
  int n = 0;
  while (n < kSlots && w->slots[n] != c) ++n;
  const int i = n + kSlots * w->viewOffset;
  if (n >= kSlots || !w->current || i >= static_cast<int>(w->current->size())) return false;
  LearnedSkillEntry* e = w->EntryAt(i);
  const SkillRecord* r = Record(e);
  if (!r) return true;
  const bool counts = (i < kSlots && w->learned[i]) || w->tab != 0;
  const int row = i / 4;
  // The required points are passed only for a row that is still closed: with tier 2, slot 13 in
  // row 3 passes Threshold(3), while slot 9 passes 0.
  const uint32_t points = w->tab == 0 && row > w->tier ? static_cast<uint32_t>(w->Threshold(row)) : 0;
  BuildSkillTooltip(r, x, y, e->treasure, e->proficiency, 0, counts ? 1 : 0, points);
  return true;
}

void SkillsMenu::OnSlotEvent(ComponentEvent* e, void* user) {
  auto* w = static_cast<SkillsMenu*>(user);
  int n = 0;
  while (n < kSlots && w->slots[n] != e->component) ++n;
  const int i = n + kSlots * w->viewOffset;
  if (n >= kSlots) return;
  LearnedSkillEntry* entry = w->EntryAt(i);
  const SkillRecord* r = Record(entry);
  // On the tree only learned skills can be dragged; entries of the other tabs need no such test.
  if (!r || (w->tab == 0 && !(i < kSlots && w->learned[i]))) return;
  if (r->skillType == 13 || r->skillType == 14) return;
  if (e->type == COMPONENT_EVENT_TYPE_LEFT_DOWN) {
    DragItemStart start;
    start.sourceId = entry->id;
    start.slot = entry->number;
    // The same value as kShortcutSkill of the shortcut bar. The source 3 below differs from the
    // bar's codes for the bag (1) and for itself (4).
    start.kind = 2;
    start.icon = r->icon;
    start.source = 3;
    DragItem::Begin(start);
  } else if (e->type == COMPONENT_EVENT_TYPE_LEFT_UP) {
    DragItem::Clear();
  }
}

void SkillsMenu::OnAddClick(ComponentEvent* e, void* user) {
  if (e->type != COMPONENT_EVENT_TYPE_CLICK) return;
  auto* w = static_cast<SkillsMenu*>(user);
  int n = 0;
  while (n < kSlots && w->addButtons[n] != e->component) ++n;
  const int i = n + kSlots * w->viewOffset;
  // Repeats the gate of the last layout, so a click on a slot that is no longer learnable asks
  // nothing.
  if (n < kSlots && i < kSlots && w->learnable[i]) w->ConfirmUpgrade(i);
}

void SkillsMenu::OnTabClick(ComponentEvent* e, void* user) {
  if (e->type != COMPONENT_EVENT_TYPE_CLICK) return;
  auto* w = static_cast<SkillsMenu*>(user);
  for (int n = 1; n <= kTabs; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "btn%d", n);
    // Buttons count from 1 and tabs from 0, so "btn4" shows tab 3, the cultivation window. A click
    // on a tab also clears grey.
    if (w->form && w->form->GetComponent(name) == e->component) return w->Show(n - 1, 0);
  }
}

void SkillsMenu::OnClose(ComponentEvent* e, void* user) {
  if (e->type == COMPONENT_EVENT_TYPE_CLICK) static_cast<SkillsMenu*>(user)->ToggleOpen();
}

void SkillsMenu::DrawUsedPoints(Component* c, int formX, int formY, int alpha, void* user) {
  auto* w = static_cast<SkillsMenu*>(user);
  char text[16];
  std::snprintf(text, sizeof text, "%u", w->spent);
  // Draws the number without storing it as the caption, so it follows spent on every frame.
  c->DrawCaption(formX, formY, alpha, text);
}

