/*
 * Shows the worn treasure with its bars, figures and skills, lists the owned special items on a
 * second form, and runs the refining window that feeds materials to a treasure. Update finds the
 * treasure for the current tab and copies its state into currentTreasure and the bar fields, which
 * the click, draw and tip callbacks then read. Services and skill upgrades share one confirm box:
 * the click stores a code in its userValue, and a later Update reads the answer and sends the
 * matching request. No treasure value is changed here; the windows show what the item data holds.
 */
#include "client/src/windows/forge/FabaoMenu.h"

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>

#include "client/src/core/helpers.h"
#include "client/src/data/ItemConfig.h"
#include "client/src/data/ItemTrump.h"
#include "client/src/data/skillList.h"
#include "client/src/net/INetClientMgr.h"
#include "client/src/net/ITCPClient.h"
#include "client/src/net/protocol.h"
#include "client/src/player/Character.h"
#include "client/src/player/ClientItemBase.h"
#include "client/src/player/ItemList.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/player/bagMenu.h"
#include "client/src/render/Font.h"
#include "client/src/render/PixelOps.h"
#include "client/src/render/SpriteResource.h"
#include "client/src/render/sprCache.h"
#include "client/src/ui/ScrollBar.h"
#include "client/src/ui/Widgets.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/hud/HudCommon.h"
#include "client/src/windows/hud/MainMenu.h"
#include "client/src/windows/hud/MsgBox.h"

namespace {

// Falls back to a lookup by id when the item carries no template. A null item gives null, so empty
// slots can be passed in.
const ItemTemplate* FabaoTemplateOf(const Item* item) {
  return !item ? nullptr : item->m_template ? item->m_template : FindItemTemplate(static_cast<uint16_t>(item->m_templateId));
}

// Serves both as a search and as an ownership test: null means that the active list holds no such
// item or that there is no list.
Item* FabaoFirstOf(uint32_t templateId) {
  ItemList* list = forge::ActiveList();
  return list ? list->FindByTemplate(templateId) : nullptr;
}

// A missing form or component is skipped, so callers can set labels without checking the layout.
void Caption(Form* f, const char* name, const char* text) {
  if (Component* c = f ? f->GetComponent(name) : nullptr) c->SetCaption(text, -1);
}

// These tables are indexed straight from item data. Their sizes must match the range checks at the
// places of use: quality below 8, kind below 4, six job flags, and bind types 1 to 4.
const char* const kQuality[8] = {"不入流", "九流", "三流", "二品", "一品", "极品", "仙品", "神品"};
const char* const kKind[4] = {"攻击型", "防御型", "辅助型", "特殊型"};
const char* const kJobs[6] = {"无职业", "将", "侠", "道", "药", "弓"};
const char* const kBinds[5] = {"", "心灵绑定", "装备绑定", "灵魂绑定", "拾取绑定"};

}  // namespace

// ---- refining

FabaocuilianMenu::FabaocuilianMenu() : ItemCtrlMenu("fabaocuilian", 500) {
  if (form) {
    // Both check buttons stay null if the form or component is missing, which is why Execute tests
    // the pointers before it reads them.
    if (Component* c = form->GetComponent("combo1")) autoRefillMaterial = new CheckButton(c);
    if (Component* c = form->GetComponent("combo2")) autoRefillCrystal = new CheckButton(c);
  }
}

FabaocuilianMenu::~FabaocuilianMenu() {
  delete autoRefillMaterial;
  delete autoRefillCrystal;
}

// Gives the essence a material would add to the treasure in slot 0, or 0 if it can't be used. For
// equipment the result depends on that treasure, so it changes when slot 0 changes.
int FabaocuilianMenu::EssenceValue(const Item* m) const {
  if (!m) return 0;
  if (m->m_templateId == kEssenceCrystal) return 2000;
  int value = m->m_templateId == kEssence ? 100 : 0;
  const ItemTemplate* t = FabaoTemplateOf(m);
  const ItemTemplate* tt = FabaoTemplateOf(slots[0]);
  // Equipment counts if its required level is at least the treasure's. For a treasure of level 50,
  // a colour 4 piece of level 60 gives 20 and one of level 40 gives 0. With slot 0 empty no
  // equipment counts.
  if (t && tt && t->Slot >= 1 && t->Slot <= 15 && t->NeedLvl >= tt->NeedLvl) {
    switch (t->ItemColor) {
      case 2: value = 5; break;
      case 3: value = 10; break;
      case 4: value = 20; break;
      case 8: value = 40; break;
      default: break;
    }
  }
  return value;
}

void FabaocuilianMenu::Update() {
  if (!form || !form->open) return;
  int value = EssenceValue(slots[1]);
  // The item in slot 2 doubles the shown value: a colour 8 piece reads 80 instead of 40. This
  // number is for display; the request carries serials and no value.
  if (slots[2]) value *= 2;
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  Caption(form, "jinhuazhi", text);
  ItemCtrlMenu::Update();
}

// Results 0 to 2 are the numbers of the slots that Execute reads for treasure, material and
// doubler; 3 is an unsuitable item and 4 a null one. The treasure test comes first, so a treasure
// is not classed as material. Equipment gets 1 only after a treasure lies in slot 0, because
// EssenceValue compares the two.
uint8_t FabaocuilianMenu::ClassifyItem(Item* item) {
  if (!item) return 4;
  if (item->m_trump) return 0;
  if (EssenceValue(item) > 0) return 1;
  if (item->m_templateId == kDoubler) return 2;
  return 3;
}

// Writes up to 512 bytes into text, so the caller's buffer must be that large. On false it holds
// the reason for the refusal, on true the question to confirm.
bool FabaocuilianMenu::CheckStart(char* text) {
  Item* t = slots[0];
  Item* m = slots[1];
  if (!t || !t->m_trump) {
    std::snprintf(text, 512, "请放入要提升精华值的法宝");
    return false;
  }
  const bool essence = m && (m->m_templateId == kEssence || m->m_templateId == kEssenceCrystal);
  // Both essence items exclude the doubler; slot 2 is for use with equipment.
  if (essence && slots[2]) {
    std::snprintf(text, 512, "淬炼精华 和 凝晶石不能同时使用");
    return false;
  }
  const ItemTemplate* mt = FabaoTemplateOf(m);
  if (!m || (mt && mt->Slot > 16 && !essence)) {
    std::snprintf(text, 512, "请放入装备或淬炼精华");
    return false;
  }
  if (t->m_trump->level >= 100) {
    std::snprintf(text, 512, "该法宝已满级");
    return false;
  }
  const ItemTemplate* tt = FabaoTemplateOf(t);
  std::snprintf(text, 512, "确认提升 %s 的精华值\n 消耗物品 %s", tt && tt->Name ? tt->Name : "",
                mt && mt->Name ? mt->Name : "");
  return true;
}

void FabaocuilianMenu::Execute() {
  if (!slots[0] || !slots[1]) return;
  uint8_t payload[12];
  PutU32(payload, slots[0]->m_serial);
  PutU32(payload + 4, slots[1]->m_serial);
  // An empty doubler slot is sent as 0xFFFFFFFF, not as 0.
  PutU32(payload + 8, slots[2] ? slots[2]->m_serial : 0xFFFFFFFFu);
  hud::Send(73, 90, payload, sizeof payload);
  // The refills must be looked up before the slots are cleared, since both lookups read them.
  // After a crystal the next material is another crystal; after anything else, equipment included,
  // it is the plain essence.
  Item* material = nullptr;
  Item* crystal = nullptr;
  if (autoRefillMaterial && autoRefillMaterial->checked)
    material = FabaoFirstOf(slots[1]->m_templateId == kEssenceCrystal ? kEssenceCrystal : kEssence);
  if (autoRefillCrystal && autoRefillCrystal->checked && slots[2]) crystal = FabaoFirstOf(kDoubler);
  SetSlot(1, nullptr);
  SetSlot(2, nullptr);
  if (material) SetSlot(1, material);
  if (crystal) SetSlot(2, crystal);
}

// ---- treasures

namespace treasure {

// Works out the bonus from spirit level, base attribute and item colour. With a = 25 and colour 2,
// step is 25 / 10 + 1 = 3 by whole division and m is 1.25. Level 5 gives 1.25 * 15 = 18.75,
// returned as 18. Level 12 gives 1.25 * (11 * 3 * 1.44) = 59.4, returned as 59.
int SpiritBonus(int level, int a, int itemColor) {
  if (level <= 0) return 0;
  float m = 0.5f;
  switch (itemColor) {
    case 1: m = 1.0f; break;
    case 2: m = 1.25f; break;
    case 3: m = 1.625f; break;
    case 4: m = 2.0f; break;
    case 8: m = 2.5f; break;
    default: break;
  }
  const float step = static_cast<float>(a / 10 + 1);
  float bonus;
  if (level <= 10) bonus = m * (step * static_cast<float>(level));
  else bonus = m * (static_cast<float>(level - 1) * step * std::pow(1.2f, static_cast<float>(level - 10)));
  return static_cast<int>(bonus);
}

// Slots count from 0. The cost is in the unit of skillProgress, where 100 is one point on the
// form, so slots 0 to 2 cost one point, slot 3 two and slot 4 three.
int SkillCost(int slot) { return slot <= 2 ? 100 : slot == 3 ? 200 : 300; }

// Slots count from 0: quality 2 locks slots 3 and 4, quality 4 locks slot 4 alone, and quality 5
// or more locks none.
bool SkillSlotLocked(int quality, int slot) {
  return (quality <= 2 && slot >= 3) || ((quality == 3 || quality == 4) && slot == 4);
}

}  // namespace treasure

FabaoMenu* FabaoMenu::Create() {
  auto* w = new FabaoMenu();
  InterfaceManager* ui = InterfaceManager::Instance();
  w->treasureForm = ui ? ui->GetForm("fabao") : nullptr;
  w->specialForm = ui ? ui->GetForm("baowu") : nullptr;
  // Each form gets its own group of three tabs with the same callback; ShowTab keeps the two
  // groups in step. A missing form gives a null group, which later code checks for.
  auto makeTabs = [&](Form* f) -> PageGroup* {
    if (!f) return nullptr;
    Component* normal[3] = {};
    Component* selected[3] = {};
    for (int i = 0; i < 3; ++i) {
      normal[i] = hud::FindComponentF(f, "page%db", i + 1);
      selected[i] = hud::FindComponentF(f, "page%da", i + 1);
    }
    auto* g = new PageGroup(3, normal, selected);
    g->SetCallback(OnTab, w);
    return g;
  };
  if (Form* f = w->treasureForm) {
    // The bars are given the addresses of the window's own fields, and Update then just writes
    // those fields. The window must therefore outlive its bars, as Destroy ensures by freeing them
    // first.
    struct Bar {
      const char* name;
      uint8_t r, g, b;
      uint32_t *max, *value;
    } bars[3] = {{"yuanlingzhi", 0, 0, 255, &w->spiritMax, &w->spirit},
                 {"jinghuazhi", 0, 255, 0, &w->experienceNeeded, &w->experience},
                 {"jindu", 200, 200, 0, &w->hundred, &w->skillExperience}};
    for (int i = 0; i < 3; ++i) {
      const uint16_t colour = g_pixelOps ? g_pixelOps->MakeColor(bars[i].r, bars[i].g, bars[i].b) : 0;
      if ((w->bars[i] = CreateProgressBar(f, bars[i].name, colour, false))) {
        w->bars[i]->text = 0;
        w->bars[i]->Bind(bars[i].max, bars[i].value);
      }
    }
    w->treasureTabs = makeTabs(f);
    if (Component* c = f->GetComponent("shuoming")) c->SetDrawCallback(DrawDescription, w);
    for (const char* n : {"close", "cuilian", "ninglian", "lianbao", "tongbao", "rongbao"})
      if (Component* c = f->GetComponent(n)) c->SetEventCallback(OnButton, w);
    if (Component* c = f->GetComponent("tuxiang")) {
      c->SetDrawCallback(DrawIcon, w);
      c->SetTipCallback(IconTip, w);
    }
    for (int i = 1; i <= 5; ++i)
      if (Component* c = hud::FindComponentF(f, "skill%d", i)) {
        c->SetEventCallback(OnSkill, w);
        c->SetDrawCallback(DrawSkill, w);
        c->SetTipCallback(SkillTip, w);
      }
  }
  w->refiningWindow = new FabaocuilianMenu();
  if (Form* f = w->specialForm) {
    w->specialScroll = CreateScrollBar(f, "up", "down", "bar", "area", true, 0, 0);
    if (Component* c = f->GetComponent("close")) c->SetEventCallback(OnButton, w);
    for (int i = 1; i <= 5; ++i) {
      if (Component* c = hud::FindComponentF(f, "itm%d", i)) {
        c->SetEventCallback(OnSpecialRow, w);
        c->SetDrawCallback(DrawSpecialRow, w);
        c->SetTipCallback(SpecialRowTip, w);
      }
    }
    w->specialTabs = makeTabs(f);
    if (Component* c = f->GetComponent("shengji")) {
      // Stays hidden until UpdateSpecialPage finds the item the upgrade needs.
      c->SetVisible(false);
      c->SetEventCallback(OnButton, w);
    }
  }
  return w;
}

void FabaoMenu::Destroy(FabaoMenu* w) {
  if (!w) return;
  if (w->treasureForm) {
    w->treasureForm->Close(true);
    // The callbacks were registered with w as their user pointer, so they have to come off both
    // forms before w is deleted.
    ReleaseFormHooks(w->treasureForm, w);
  }
  if (w->specialForm) ReleaseFormHooks(w->specialForm, w);
  delete w->treasureTabs;
  delete w->specialTabs;
  for (ProgressBar*& b : w->bars)
    if (b) b->Free(), b = nullptr;
  if (w->specialScroll) w->specialScroll->Free();
  forge::DropBox(w->confirmBox);
  delete w->refiningWindow;
  delete w;
}

void FabaoMenu::Toggle() {
  FabaoMenu* w = g_mainMenu ? g_mainMenu->fabaoMenu : nullptr;
  if (!w || !w->treasureForm) return;
  if (w->treasureForm->open) w->treasureForm->Close(true);
  else w->treasureForm->Open(false);
}

// Tabs 0 and 1 share the treasure form, so a switch between them stops at the open check;
// ShownTreasure picks up the change from the tab group. Only moving to or from tab 2 swaps forms.
void FabaoMenu::ShowTab(int tab) {
  Form* want = tab == 2 ? specialForm : treasureForm;
  Form* other = tab == 2 ? treasureForm : specialForm;
  if (!want || want->open) return;
  if (other) other->Close(true);
  want->Open(false);
  // Both groups are set, so the form that has just opened marks the same tab as the one the player
  // clicked on the other form.
  for (PageGroup* g : {treasureTabs, specialTabs})
    if (g) g->Select(tab, false);
}

void FabaoMenu::OnTab(int page, void* user) { static_cast<FabaoMenu*>(user)->ShowTab(page); }

// Tab 0 looks in place 13 and tab 1 in place 14; any other tab value falls back to 0. A returned
// item has m_trump set, which lets Update dereference it without a check.
Item* FabaoMenu::ShownTreasure() const {
  const int tab = treasureTabs && treasureTabs->current >= 0 && treasureTabs->current < 2 ? treasureTabs->current : 0;
  ItemList* list = forge::ActiveList();
  if (!list) return nullptr;
  // Next takes no argument, so the position is kept in the list itself; don't start another walk
  // of the same list inside this loop.
  for (Item* it = list->First(); it; it = list->Next())
    if (it->m_place == 13 + tab && it->m_trump) return it;  // worn in place 13 or 14
  return nullptr;
}

// Runs on each Update of the open form while no treasure is worn, and so keeps the refining window
// shut too. With currentTreasure null, the skill, icon and service callbacks do nothing.
void FabaoMenu::Clear() {
  if (refiningWindow) refiningWindow->Close();
  for (const char* n : {"name", "xing", "pinzhi", "lvl", "jinengdian"}) Caption(treasureForm, n, "");
  for (int i = 1; i <= 33; ++i)
    if (Component* c = hud::FindComponentF(treasureForm, "fb%d", i)) c->SetCaption("", -1);
  spiritMax = spirit = experienceNeeded = experience = skillExperience = 0;
  currentTreasure = nullptr;
}

// Fills the numbered labels: fb1 kind, fb2 to fb6 gems, fb7 and fb8 spirit level and bonus, fb10
// to fb19 base attributes, fb20 to fb29 upgrade percentages, fb31 half the price, fb32 jobs, fb33
// binding. The caller must pass an item with m_trump and a template that isn't null.
void FabaoMenu::ShowStatistics(const Item* item, const ItemTemplate* t) {
  char text[64];
  auto set = [&](int n, const char* value) {
    if (Component* c = hud::FindComponentF(treasureForm, "fb%d", n)) c->SetCaption(value, -1);
  };
  const TrumpInfo* info = item->m_trump.get();
  set(1, info->templ && info->templ->type < 4 ? kKind[info->templ->type] : "");
  for (int s = 0; s < 5; ++s) {
    // Sockets beyond the item's count, and empty ones, give gem 0 and clear the label, so nothing
    // of a treasure shown before remains.
    const uint32_t gem = s < item->GetSocketCount() && item->m_sockets ? item->m_sockets->slots.GetGem(s) : 0;
    const ItemTemplate* g = gem ? FindItemTemplate(static_cast<uint16_t>(gem)) : nullptr;
    set(2 + s, g && g->Name ? g->Name : "");
  }
  const int spiritLevel = item->m_aura ? item->m_aura->m_level : 0;
  std::snprintf(text, sizeof text, "LV %d", spiritLevel);
  set(7, text);
  std::snprintf(text, sizeof text, "+ %d", treasure::SpiritBonus(spiritLevel, t->AddAttrib[8], t->ItemColor));
  set(8, text);
  // Maps label order to attribute index: fb12, the third label, shows AddAttrib[3].
  static const int kAttrib[10] = {10, 11, 3, 2, 7, 6, 9, 0, 12, 13};
  for (int i = 0; i < 10; ++i) {
    std::snprintf(text, sizeof text, "%d", t->AddAttrib[kAttrib[i]]);
    set(10 + i, text);
  }
  // Byte offsets in the same order as kAttrib, each 2 * index + 1: attribute 10 lies at 21 and
  // attribute 0 at 1. Byte 0 is the star count that Update reads. Keep both tables in step, or a
  // percentage lands beside the wrong attribute.
  static const int kOffsets[10] = {21, 23, 7, 5, 15, 13, 19, 1, 25, 27};
  const bool upgraded = item->m_attributes && item->m_attrKind == 2;
  for (int i = 0; i < 10; ++i) {
    const uint8_t* a = item->m_attributes.get();
    // Each value is 16 bits with the low byte first: bytes 44 and 1 make 44 + 256 = 300, shown as
    // "300%".
    if (upgraded) std::snprintf(text, sizeof text, "%d%%", a[kOffsets[i]] | (a[kOffsets[i] + 1] << 8));
    set(20 + i, upgraded ? text : "");
  }
  char number[32];
  set(31, FormatThousands(t->Price / 2, number));
  std::string jobs;
  for (int j = 0; j < 6; ++j)
    if (t->Job[j]) jobs += kJobs[j];
  set(32, jobs.c_str());
  const int bind = t->BindType;
  // The range check guards the index into kBinds; other bind types clear the label.
  if (bind >= 1 && bind <= 4) {
    std::snprintf(text, sizeof text, "%s%s", kBinds[bind], item->IsBound() ? "(已绑定)" : "(未绑定)");
    set(33, text);
  } else {
    set(33, "");
  }
}

void FabaoMenu::Update() {
  // Comes before the open check, so the refining window is updated even while the treasure form is
  // closed.
  if (refiningWindow) refiningWindow->Update();
  if (!treasureForm || !treasureForm->open) return;
  Item* item = ShownTreasure();
  const ItemTemplate* t = FabaoTemplateOf(item);
  if (!item || !t) {
    Clear();
    return;
  }
  currentTreasure = item;
  const TrumpInfo& info = *item->m_trump;
  spiritMax = info.spiritMax, spirit = info.spirit;
  experienceNeeded = info.experienceNeeded, experience = info.experience;
  // skillProgress counts hundredths of a point: 250 puts 50 on the bar here and 2 in the
  // "jinengdian" label below.
  skillExperience = info.skillProgress % 100;
  ShowStatistics(item, t);
  char text[64];
  Caption(treasureForm, "name", t->Name ? t->Name : "");
  Caption(treasureForm, "pinzhi", info.templ && info.templ->quality < 8 ? kQuality[info.templ->quality] : "");
  std::snprintf(text, sizeof text, "%d", info.level);
  Caption(treasureForm, "lvl", text);
  std::snprintf(text, sizeof text, "%d", info.skillProgress / 100);
  Caption(treasureForm, "jinengdian", text);
  // The star count is valid just for attribute kind 2; other items get an empty label.
  if (item->m_attributes && item->m_attrKind == 2) {
    const int stars = item->m_attributes[0];
    if (stars <= 10) {
      std::string s;
      for (int i = 0; i < stars; ++i) s += "★";
      Caption(treasureForm, "xing", s.c_str());
    }
  } else {
    Caption(treasureForm, "xing", "");
  }
  // A result of -1 means the player hasn't answered yet. The code sits after the early returns, so
  // an answer waits until the form is open with a treasure worn.
  if (confirmBox && confirmBox->GetResult() != -1) {
    // Copied before PollBox is called, so the switch below doesn't depend on the box still being
    // there.
    const uint32_t action = confirmBox->userValue;
    const int answer = forge::PollBox(confirmBox);
    if (answer == 0) {
      uint8_t payload[6];
      PutU32(payload, item->m_serial);
      switch (action) {
        case 43165: hud::Send(73, 89, payload, 4); break;
        case 43167: hud::Send(73, 91, payload, 4); break;
        case 43168: hud::Send(73, 92, payload, 4); break;
        case 43169: hud::Send(73, 93, payload, 4); break;
        default:
          // Values other than the four service codes come from SkillClick and are skill ids, sent
          // as 16 bits after the serial; hence 6 bytes instead of 4.
          PutU16(payload + 4, static_cast<uint16_t>(action));
          hud::Send(73, 88, payload, 6);
          break;
      }
    }
  }
}

// Refining opens its own window with the treasure already set. The other services look for their
// item and then ask; the request itself goes out from Update after a yes.
void FabaoMenu::ServiceClick(const char* button) {
  Item* item = currentTreasure;
  if (!item || !item->m_trump) return;
  if (!std::strcmp(button, "cuilian")) {
    if (refiningWindow) {
      refiningWindow->Open();
      refiningWindow->PresetItem(item);
    }
    return;
  }
  static const struct {
    const char* button;
    // Serves both as the id of the item that must be owned and as the action code in the box's
    // userValue. A changed or added row needs the matching case in Update's switch, or it would be
    // sent as a skill upgrade.
    uint32_t needed;
    const char* refusal;
    const char* text;
  } kServices[] = {
      {"lianbao", 43167, "缺少 炼宝灵石", "确认重置法宝技能数?\n 消耗物品 炼宝灵石 1个"},
      {"rongbao", 43169, "缺少 融宝灵玉", "将增加法宝技能点\n 消耗物品 融宝灵玉 1个"},
      {"tongbao", 43168, "缺少 通宝灵石", "将重置法宝低级技能\n 消耗物品 通宝灵石 1个"},
      {"ninglian", 43165, "缺少元灵石", "确认恢复法宝元灵值\n 消耗物品 元灵石 1个"},
  };
  for (const auto& s : kServices) {
    if (std::strcmp(button, s.button)) continue;
    // In hundredths of a point, so the service is refused once progress has passed 200 points;
    // exactly 20000 is still let through.
    if (s.needed == 43169 && item->m_trump->skillProgress >= 20001) {
      MainMenu::ShowSystemTip("法宝技能点已满");
      return;
    }
    if (!FabaoFirstOf(s.needed)) {
      MainMenu::ShowSystemTip(s.refusal);
      return;
    }
    // Any earlier question is dropped first, so one answer can't be taken for another action.
    forge::DropBox(confirmBox);
    confirmBox = MsgBox::Create("操作提示", s.text, 2, 0);
    if (confirmBox) confirmBox->userValue = s.needed;
    return;
  }
}

// Checks an upgrade in order: slot filled, limit not reached, next level known, treasure level,
// then points. A slot with skill 0 or a missing skill record ends without a message.
void FabaoMenu::SkillClick(int i) {
  Item* item = currentTreasure;
  if (!item || !item->m_trump || i < 0 || i > 4) return;
  const TrumpInfo& info = *item->m_trump;
  const uint16_t s = info.skills[i];
  if (!s) return;
  if (info.templ && s == info.templ->skillLimits[i]) {
    ChatSystem::ShowSystemMessage("该技能已升满", 5, 0);
    return;
  }
  const SkillRecord* skill = FindSkill(g_skillTable, s);
  const SkillRecord* next = skill ? FindSkill(g_skillTable, static_cast<uint16_t>(skill->nextLevelSkill)) : nullptr;
  if (!skill || !next) return;
  if (next->requiredLevel > info.level) {
    ChatSystem::ShowSystemMessage("法宝等级不够", 5, 0);
    return;
  }
  // For slot 3 the cost is 200, so a progress of 250 is enough and 199 is not.
  if (info.skillProgress < treasure::SkillCost(i)) {
    ChatSystem::ShowSystemMessage("缺少法宝技能点", 5, 0);
  } else {
    char text[128];
    std::snprintf(text, sizeof text, "是否要升级法宝技能%s", skill->GetName() ? skill->GetName() : "");
    forge::DropBox(confirmBox);
    confirmBox = MsgBox::Create("操作提示", text, 2, 0);
    // The id stored is that of the present skill, not of the next level.
    if (confirmBox) confirmBox->userValue = s;
  }
  // Reached even when the points are short, so the slot still gets its frame; the returns above
  // leave the selection as it was.
  selectedSkill = i;
}

void FabaoMenu::OnButton(ComponentEvent* e, void* user) {
  if (!e || e->type != COMPONENT_EVENT_TYPE_CLICK || !e->component || !e->component->name) return;
  auto* w = static_cast<FabaoMenu*>(user);
  const char* n = e->component->name;
  // The close buttons of both forms come here, so both forms are closed whichever was clicked.
  if (!std::strcmp(n, "close")) {
    if (w->treasureForm) w->treasureForm->Close(true);
    if (w->specialForm) w->specialForm->Close(true);
  } else if (!std::strcmp(n, "shengji")) {
    // Owning 55216 ends the upgrade path. Otherwise a selected row and an owned 55217 are needed,
    // and the command carries neither the row nor a serial.
    if (FabaoFirstOf(55216)) {
      ChatSystem::ShowSystemMessage("戒指品质已达最高", 5, 0);
    } else if (w->selectedSpecial >= 0 && FabaoFirstOf(55217) && g_tcpClient) {
      g_tcpClient->sendCommand(65, 114, false, false);
    }
  } else {
    w->ServiceClick(n);
  }
}

void FabaoMenu::OnSkill(ComponentEvent* e, void* user) {
  if (!e || e->type != COMPONENT_EVENT_TYPE_CLICK || !e->component || !e->component->name) return;
  // Skips the five letters of "skill" and turns the number into an index from 0: "skill3" gives 2.
  // DrawSkill and SkillTip do the same.
  static_cast<FabaoMenu*>(user)->SkillClick(std::atoi(e->component->name + 5) - 1);
}

void FabaoMenu::DrawSkill(Component* c, int formX, int formY, int, void* user) {
  auto* w = static_cast<FabaoMenu*>(user);
  const int i = std::atoi(c->name + 5) - 1;
  const int x = formX + c->x, y = formY + c->y;
  Item* item = w->currentTreasure;
  if (!item || !item->m_trump || i < 0 || i > 4) return;
  if (const SkillRecord* s = FindSkill(g_skillTable, item->m_trump->skills[i]))
    DrawSkillIcon(s, x, y, 255, 0, 0, 0, nullptr, 0);
  // The order matters: the frame goes over the icon, and the lock picture over both.
  if (i == w->selectedSkill) DrawSelectFrame(x, y, 3, 255);
  // Without a template the quality counts as 0, which draws slots 3 and 4 as locked.
  const int quality = item->m_trump->templ ? item->m_trump->templ->quality : 0;
  if (treasure::SkillSlotLocked(quality, i)) {
    // Static, so the picture is loaded when a locked slot is first drawn and then shared by all
    // slots.
    static SpriteHandle lockPicture;
    if (!lockPicture.Get()) lockPicture.Load("BOX_AUTO_SKILL.spr", false);
    if (SpriteResource* s = lockPicture.Get()) s->DrawFrame(0, x, y, 256, 0);
  }
}

bool FabaoMenu::SkillTip(Component* c, int rightX, int topY, int, void* user) {
  auto* w = static_cast<FabaoMenu*>(user);
  const int i = std::atoi(c->name + 5) - 1;
  Item* item = w->currentTreasure;
  if (!item || !item->m_trump || i < 0 || i > 4) return false;
  const SkillRecord* s = FindSkill(g_skillTable, item->m_trump->skills[i]);
  if (!s) return false;
  BuildSkillTooltip(s, rightX, topY, 0, 0, 0, 1, 0);
  return true;
}

void FabaoMenu::DrawIcon(Component* c, int formX, int formY, int, void* user) {
  auto* w = static_cast<FabaoMenu*>(user);
  if (w->currentTreasure) w->currentTreasure->DrawIcon(formX + c->x + 30, formY + c->y + 30, 256, 32, 32, false);
}

bool FabaoMenu::IconTip(Component*, int rightX, int topY, int, void* user) {
  auto* w = static_cast<FabaoMenu*>(user);
  if (!w->currentTreasure) return false;
  w->currentTreasure->DrawTip(rightX, topY, 0);
  return true;
}

void FabaoMenu::DrawDescription(Component* c, int formX, int formY, int, void* user) {
  auto* w = static_cast<FabaoMenu*>(user);
  const ItemTemplate* t = FabaoTemplateOf(w->currentTreasure);
  // The text starts 4 pixels in and is 10 narrower than the component, which leaves 6 pixels free
  // on the right.
  if (t && t->Desc && g_smallFont) DrawText(g_smallFont, formX + c->x + 4, formY + c->y + 5, c->width - 10, "%s", t->Desc);
}

// ---- the special-item page

void FabaoMenu::UpdateSpecialPage(int mouseX, int mouseY) {
  if (!specialForm) return;
  // Rebuilt on each call. It holds indices into config->entries, not item ids, so a row is
  // resolved in two steps: row to specialItems, then to the entry.
  specialItems.clear();
  const SpItemConfig* config = SpItemConfig::Instance();
  for (size_t i = 0; i < config->entries.size(); ++i)
    if (FabaoFirstOf(static_cast<uint32_t>(config->entries[i].itemId))) specialItems.push_back(static_cast<int>(i));
  if (specialScroll) {
    // With five rows, 7 items have 7 - 4 = 3 top positions, 0 to 2, that keep the rows filled.
    specialScroll->SetMax(static_cast<int>(specialItems.size()) - 4);
    specialScroll->Update(mouseX, mouseY);
  }
  const int top = specialScroll ? specialScroll->position : 0;
  for (int row = 1; row <= 5; ++row) {
    Component* c = hud::FindComponentF(specialForm, "txt%d", row);
    if (!c) continue;
    // Rows count from 1: with top = 2, row 5 shows index 6, the last of 7 items. Rows past the end
    // get a null entry and are blanked.
    const int at = top + row - 1;
    const SpItemConfig::Entry* e =
        at >= 0 && at < static_cast<int>(specialItems.size()) ? config->GetAt(specialItems[static_cast<size_t>(at)]) : nullptr;
    // Text that fits becomes the caption; longer text is drawn by DrawLongText and the caption
    // left empty, so it isn't drawn twice. The callback is set again on each call, as scrolling
    // can put another entry in the row.
    const bool fits = e && g_smallFont && MeasureTextWidth(g_smallFont, "%s", e->desc) <= c->width;
    c->SetCaption(e && fits ? e->desc : "", -1);
    c->SetDrawCallback(e && !fits ? DrawLongText : nullptr, this);
  }
  const bool ring = FabaoFirstOf(55217) != nullptr;
  hud::SetVisible(specialForm, "shengji", ring);
  Caption(specialForm, "show", ring ? "可点击“升级”按钮来为戒指升级" : "可收集戒指原胚来为戒指升级");
}

namespace {
// Finds the entry behind a row from the number after the prefix: "itm3" at scroll position 2 gives
// index 4. It must use the same sum as UpdateSpecialPage, or clicks and tips would meet a
// different item than the text shows.
const SpItemConfig::Entry* RowEntry(const FabaoMenu* w, const Component* c, const char* prefix) {
  const int row = std::atoi(c->name + std::strlen(prefix));
  const int at = (w->specialScroll ? w->specialScroll->position : 0) + row - 1;
  if (at < 0 || at >= static_cast<int>(w->specialItems.size())) return nullptr;
  return SpItemConfig::Instance()->GetAt(w->specialItems[static_cast<size_t>(at)]);
}
// Gives the place in the whole list, not on the screen, so a selection moves with its row when the
// list is scrolled. The 3 is the length of the "itm" prefix.
int RowIndex(const FabaoMenu* w, const Component* c) {
  return (w->specialScroll ? w->specialScroll->position : 0) + std::atoi(c->name + 3) - 1;
}
}  // namespace

void FabaoMenu::DrawLongText(Component* c, int formX, int formY, int, void* user) {
  const SpItemConfig::Entry* e = RowEntry(static_cast<FabaoMenu*>(user), c, "txt");
  if (e && g_smallFont) DrawText(g_smallFont, formX + c->x, formY + c->y, c->width, "%s", e->desc);
}

void FabaoMenu::OnSpecialRow(ComponentEvent* e, void* user) {
  if (!e || e->type != COMPONENT_EVENT_TYPE_CLICK || !e->component) return;
  auto* w = static_cast<FabaoMenu*>(user);
  const SpItemConfig::Entry* entry = RowEntry(w, e->component, "itm");
  // Ownership is tested again at the click, because the item may have left the bag since
  // specialItems was built.
  if (entry && FabaoFirstOf(static_cast<uint32_t>(entry->itemId))) w->selectedSpecial = RowIndex(w, e->component);
}

void FabaoMenu::DrawSpecialRow(Component* c, int formX, int formY, int, void* user) {
  auto* w = static_cast<FabaoMenu*>(user);
  const SpItemConfig::Entry* e = RowEntry(w, c, "itm");
  if (!e || !g_itemTemplates) return;
  // Drawn from the template id alone, as the row holds no Item; the tip below works the same way.
  g_itemTemplates->DrawIcon(static_cast<uint16_t>(e->itemId), formX + c->x, formY + c->y, 256, c->width, c->height, false,
                            false, false);
  if (RowIndex(w, c) == w->selectedSpecial) {
    static SpriteHandle frame;
    if (!frame.Get()) frame.Load("XZSTATIC.spr", false);
    if (SpriteResource* s = frame.Get()) s->DrawFrame(3, formX + c->x, formY + c->y, 256, 0);
  }
}

bool FabaoMenu::SpecialRowTip(Component* c, int rightX, int topY, int, void* user) {
  const SpItemConfig::Entry* e = RowEntry(static_cast<FabaoMenu*>(user), c, "itm");
  if (!e || !g_itemTemplates) return false;
  g_itemTemplates->DrawTip(static_cast<uint16_t>(e->itemId), rightX, topY, 0, 0, 0, nullptr);
  return true;
}
