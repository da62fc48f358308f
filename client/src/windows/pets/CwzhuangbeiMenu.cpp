/*
 * Runs the pet equipment window from per-frame Update calls. A drop on a slot goes through
 * TryEquip, which only opens a confirmation box; Update later reads the answer and sends request
 * 73. Star raising works on a timer: Start sets start_, Update sends request 74 once the second is
 * over and stops, and ContinueStarUp decides whether another round begins. The window holds only
 * petId_ and looks the pet and the bag up at each use, so either may disappear in between.
 */
#include "client/src/windows/pets/CwzhuangbeiMenu.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "client/src/data/ItemConfig.h"
#include "client/src/map/DragItem.h"
#include "client/src/net/protocol.h"
#include "client/src/player/Character.h"
#include "client/src/player/ClientItemBase.h"
#include "client/src/player/ItemList.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/player/ItemTip.h"
#include "client/src/render/Font.h"
#include "client/src/render/PixelOps.h"
#include "client/src/ui/ScrollBar.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/hud/MainMenu.h"
#include "client/src/windows/hud/MsgBox.h"
#include "client/src/windows/pets/SlaveCommon.h"
#include "client/src/windows/pets/SlaveRecord.h"
#include "platform/sys/clock.h"

namespace {
// Filled only when no table exists at first use. A table created elsewhere is used through
// Instance() and not owned here.
std::unique_ptr<SlaveEquipConfig> g_ownedConfig;

SlaveEquipConfig* Config() {
  if (!SlaveEquipConfig::Instance()) g_ownedConfig = std::make_unique<SlaveEquipConfig>();
  return SlaveEquipConfig::Instance();
}

// The primary bag: the items put on the pet and the star stones come from it.
ItemList* Bag() { return g_character ? g_character->bag : nullptr; }

// "ico1".."ico6" become 0..5, anything else -1. The check on n[4] rejects longer names such as
// "ico10"; a shorter name already fails at n[3], so nothing past its end is read.
int SlotOf(const Component* c) {
  const char* n = c && c->name ? c->name : "";
  if (std::strncmp(n, "ico", 3) != 0 || n[3] < '1' || n[3] > '6' || n[4]) return -1;
  return n[3] - '1';
}
}  // namespace

CwzhuangbeiMenu* CwzhuangbeiMenu::Create() {
  auto* w = new CwzhuangbeiMenu();
  w->form_ = FindSlaveForm("cwzhuangbei");
  if (Form* f = w->form_) {
    for (int i = 1; i <= 6; ++i) {
      char n[8];
      std::snprintf(n, sizeof n, "ico%d", i);
      if (Component* c = f->GetComponent(n)) {
        // The first four icons are the equipment slots and take clicks and drops. The fifth
        // repeats the selected slot and has a tip but no events; the sixth shows the star stone
        // and is only drawn.
        if (i <= 4) c->SetEventCallback(OnSlot, w);
        c->SetDrawCallback(DrawSlot, w);
        if (i <= 5) c->SetTipCallback(SlotTipHook, w);
      }
    }
    for (const char* n : {"stop", "shengxing"})
      if (Component* c = f->GetComponent(n)) c->SetEventCallback(OnButton, w);
    if ((w->bar_ = CreateProgressBar(f, "bar", MakeColor(255, 255, 0), false))) {
      w->bar_->text = 0;
      // The bar is bound to the addresses of full_ and elapsed_, so it must be freed before this
      // object, as Destroy does.
      w->bar_->Bind(&w->full_, &w->elapsed_);
      w->bar_->SetVisible(false);
    }
    ShowSlaveComponent(f, "timebar", false);
  }
  if (SlaveEquipConfig* c = Config(); c && c->entries.empty()) c->Load("SlaveEquipCfg.txt");
  return w;
}

void CwzhuangbeiMenu::Destroy(CwzhuangbeiMenu* w) {
  if (!w) return;
  MsgBox::Destroy(w->box_);
  if (w->bar_) w->bar_->Free();
  if (Form* f = w->form_) {
    // Goes by the user pointer instead of by name, so only hooks that lead to this window are
    // removed and those of other owners on the same form stay.
    for (int i = 0; i < f->ComponentCount(); ++i) {
      Component* c = f->ComponentAt(i);
      if (c->eventUser == w) c->SetEventCallback(nullptr, nullptr);
      if (c->drawUser == w) c->SetDrawCallback(nullptr, nullptr);
      if (c->tipUser == w) c->SetTipCallback(nullptr, nullptr);
    }
    f->Close(true);
  }
  delete w;
}

bool CwzhuangbeiMenu::IsOpen() const { return form_ && form_->open; }
void CwzhuangbeiMenu::OpenForm() {
  if (form_) form_->Open(false);
}
void CwzhuangbeiMenu::CloseForm() {
  if (form_) form_->Close(false);
}

void CwzhuangbeiMenu::Start() {
  start_ = plat::TimeGetTime();
  // 0 in start_ means "idle", so a clock reading of exactly 0 is stored as 1, at the cost of one
  // millisecond.
  if (!start_) start_ = 1;
  elapsed_ = 0;
  ShowSlaveComponent(form_, "timebar", true);
  if (bar_) bar_->SetVisible(true);
}

void CwzhuangbeiMenu::Stop() {
  start_ = 0;
  ShowSlaveComponent(form_, "timebar", false);
  if (bar_) bar_->SetVisible(false);
}

void CwzhuangbeiMenu::ToggleStarUp() {
  if (start_)
    Stop();
  else
    Start();
}

// Checks a dropped item and asks for confirmation; nothing is sent yet. A missing item or pet, or
// an item for another slot, ends it silently, while a low level or an occupied slot shows a
// message.
void CwzhuangbeiMenu::TryEquip(uint32_t serial, int slot) {
  ItemList* bag = Bag();
  Item* item = bag ? bag->FindBySerial(serial) : nullptr;
  const SlaveRecord* pet = FindSlave(petId_);
  if (!item || !pet) return;
  if (pet->Level() <= 84) {
    MainMenu::ShowSystemTip("宠物等级需要85级!");
    return;
  }
  SlaveEquipConfig* config = Config();
  // The row for star level 0 tells which slot the item belongs to: its addType must equal the slot
  // it was dropped on.
  const SlaveEquipConfig::Entry* row = config ? config->Find(static_cast<int>(item->m_templateId), 0) : nullptr;
  if (!row || row->addType != slot) return;
  if (pet->EquipTemplate(slot) != 0) {
    MainMenu::ShowSystemTip("已装备道具!");
    return;
  }
  MsgBox::Destroy(box_);
  box_ = MsgBox::Create("操作提示", "装备后道具将不能取下,确定?", 2, 0);
  // The box carries the item's serial until it is answered, so Update needs no further state to
  // build the request.
  if (box_) box_->userValue = serial;
}

void CwzhuangbeiMenu::Update(int x, int y) {
  // Closing the window cancels a running timer. This comes before the timer is read below, so no
  // stone is spent while the window is closed.
  if (form_ && !form_->open) start_ = 0;
  ShowSlaveComponent(form_, "stop", start_ != 0);
  ShowSlaveComponent(form_, "shengxing", start_ == 0);
  if (start_) elapsed_ = plat::TimeGetTime() - start_;
  if (form_) form_->SetPosition(x, y);
  // Without a stone in the bag or without the pet the timer keeps running, and the request goes
  // out on the first frame both are there. Stop after sending limits each start to one request.
  if (start_ && elapsed_ > 1000) {
    ItemList* bag = Bag();
    Item* stone = bag ? bag->FindByTemplate(kStarStone) : nullptr;
    if (stone && FindSlave(petId_)) {
      uint8_t p[9];
      PutU32(p, petId_);
      // 255 stands for "no slot selected"; valid slots are 0..3.
      p[4] = selected_ >= 0 && selected_ <= 3 ? static_cast<uint8_t>(selected_) : 255;
      PutU32(p + 5, stone->m_serial);
      SendSlaveRequest(74, p, sizeof p);
      Stop();
    }
  }
  // -1 means the box is still unanswered. Result 0 is the confirmation; other answers just close
  // the box.
  if (box_ && box_->GetResult() != -1) {
    if (box_->GetResult() == 0) {
      uint8_t p[8];
      PutU32(p, petId_);
      PutU32(p + 4, box_->userValue);
      SendSlaveRequest(73, p, sizeof p);
    }
    MsgBox::Destroy(box_);
    box_ = nullptr;
  }
}

// Starts another round while the selected slot is below the typed level: with 5 in "num", 4 stars
// start the timer and 5 don't. A missing field or text that isn't a number counts as 0, so nothing
// starts.
void CwzhuangbeiMenu::ContinueStarUp() {
  const SlaveRecord* pet = FindSlave(petId_);
  ItemList* bag = Bag();
  if (!pet || selected_ < 0 || selected_ > 3 || !bag || !bag->FindByTemplate(kStarStone)) return;
  Component* num = FindSlaveComponent(form_, "num");
  const int target = num ? std::atoi(num->editBuffer ? num->editBuffer : num->Caption()) : 0;
  if (pet->EquipStars(selected_) < target) Start();
}

std::string CwzhuangbeiMenu::SlotTip(int s) const {
  const SlaveRecord* pet = FindSlave(petId_);
  if (s < 0 || s > 3 || !pet) return "";
  const uint32_t id = pet->EquipTemplate(s);
  const int level = pet->EquipStars(s);
  SlaveEquipConfig* config = Config();
  const SlaveEquipConfig::Entry* row = config ? config->Find(static_cast<int>(id), level) : nullptr;
  // Template ids are 16 bits wide; a larger id is turned away before the cast could cut it down to
  // a different item.
  const ItemTemplate* t = id <= 0xFFFF ? FindItemTemplate(static_cast<uint16_t>(id)) : nullptr;
  if (!row || !t) return "";
  // The template's own tooltip object gives the name's colour, the expiry,
  // the type label and the level requirement.
  std::unique_ptr<ItemTip> tip(CreateItemTip(t, ItemTipData()));
  if (!tip) return "";
  return EquipTipText(*tip, level, row->addType, row->addEffect);
}

// Builds the tip piece by piece, each run opened by \x01(r,g,b) for its colour. Empty label or
// requirement texts drop their whole line, and no more than ten stars are written.
std::string CwzhuangbeiMenu::EquipTipText(const ItemTip& tip, int level, int addType, int addEffect) {
  char text[512];
  int r = 255, g = 255, b = 255;
  tip.NameColour(&r, &g, &b);
  std::snprintf(text, sizeof text, "\x01(%d,%d,%d)%s", r, g, b, tip.m_name.c_str());
  std::string out = text;
  if (tip.m_expired) out += "(已过期)";
  out += "  ";
  const std::string label = tip.TypeLabel();
  if (!label.empty()) {
    std::snprintf(text, sizeof text, "\x01(%d,%d,%d)%s\n", 255, 255, 255, label.c_str());
    out += text;
  }
  std::string stars;
  for (int i = 0; i < level && i < 10; ++i) stars += "\x04!";
  std::snprintf(text, sizeof text, "\x01(%d,%d,%d)%s\n", 255, 204, 0, stars.c_str());
  out += text;
  // r, g and b are reused for the requirement's colour, so the name has to be written before this
  // call.
  const std::string need = tip.LevelRequirement(&r, &g, &b);
  if (!need.empty()) {
    std::snprintf(text, sizeof text, "\x01(%d,%d,%d)%s   \n", r, g, b, need.c_str());
    out += text;
  }
  out += "\x01(255,255,153)属性效果————————\n";
  static const char* const kEffects[4] = {"\x01(0,255,0)攻击能力    +%d%%\n", "\x01(0,255,0)生命上限    +%d%%\n",
                                          "\x01(0,255,0)物理防御    +%d%%\n", "\x01(0,255,0)法术防御    +%d%%\n"};
  // addType picks the effect line, and values outside 0..3 leave it out. An addEffect of 15 ends
  // the line in "+15%".
  if (addType >= 0 && addType < 4) {
    std::snprintf(text, sizeof text, kEffects[addType], addEffect);
    out += text;
  }
  return out;
}

void CwzhuangbeiMenu::OnSlot(ComponentEvent* e, void* user) {
  auto* w = static_cast<CwzhuangbeiMenu*>(user);
  const int s = SlotOf(e->component);
  if (s < 0 || s > 3) return;
  if (e->type == COMPONENT_EVENT_TYPE_CLICK) w->selected_ = s;
  if (e->type == COMPONENT_EVENT_TYPE_LEFT_UP) {
    if (g_dragItem.dragging && (g_dragItem.kind == 1 || g_dragItem.kind == 3))
      w->TryEquip(static_cast<uint32_t>(g_dragItem.sourceId), s);
    // The drag ends on every release over a slot, also when the item was refused or another kind
    // of thing was dragged.
    DragItem::Clear();
    DragItem::ClearTarget();
  }
}

void CwzhuangbeiMenu::OnButton(ComponentEvent* e, void* user) {
  if (e->type == COMPONENT_EVENT_TYPE_CLICK) static_cast<CwzhuangbeiMenu*>(user)->ToggleStarUp();
}

void CwzhuangbeiMenu::DrawSlot(Component* c, int formX, int formY, int, void* user) {
  auto* w = static_cast<CwzhuangbeiMenu*>(user);
  const int s = SlotOf(c);
  const SlaveRecord* pet = FindSlave(w->petId_);
  const int x = formX + c->x, y = formY + c->y;
  uint32_t id = 0;
  if (s >= 0 && s <= 3 && pet) id = pet->EquipTemplate(s);
  if (s == 4 && pet && w->selected_ >= 0) id = pet->EquipTemplate(w->selected_);
  if (s == 5) id = kStarStone;
  // 0 is an empty slot and draws no icon.
  if (id && id <= 0xFFFF && g_itemTemplates)
    g_itemTemplates->DrawIcon(static_cast<uint16_t>(id), x, y, 256, c->width, c->height, false, false, false);
  if (s == 5 && g_middleFont) {
    ItemList* bag = Bag();
    DrawText(g_middleFont, x + 2, y + 20, 40, "%d", bag ? bag->CountByTemplate(kStarStone, true) : 0);
  }
}

bool CwzhuangbeiMenu::SlotTipHook(Component* c, int rightX, int topY, int, void* user) {
  auto* w = static_cast<CwzhuangbeiMenu*>(user);
  int s = SlotOf(c);
  // The fifth icon borrows the tip of the selected slot. With nothing selected this is -1, for
  // which SlotTip returns "" and no tip appears.
  if (s == 4) s = w->selected_;
  const std::string tip = w->SlotTip(s);
  if (tip.empty()) return false;
  ShowItemTip(rightX, topY, tip.c_str(), 0, true);
  return true;
}
