/*
 * Lists the bag's items that use durability, quotes repair prices and sends the confirmed repairs
 * to the server. The window holds serials and looks the items up in the bag when it needs them. A
 * cell click sets selected; a repair button opens the confirmation box and notes in repairAll
 * which kind it is; Update reads the answer and sends main-79 requests; Take shows the server's
 * result and rebuilds the list after a success. Drawing has an effect too: it drops entries that
 * no longer need repair.
 */
#include "client/src/windows/npc/repairMenu.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "client/src/net/protocol.h"
#include "client/src/player/Character.h"
#include "client/src/player/CharacterPayload.h"
#include "client/src/player/ClientItemBase.h"
#include "client/src/player/ItemList.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/player/bagMenu.h"
#include "client/src/ui/Widgets.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/hud/MsgBox.h"

namespace {
constexpr uint8_t kEquipPlaces = 245;

void Unlock() {
  if (InterfaceManager* ui = InterfaceManager::Instance()) ui->Unlock();
}
ItemList* Bag() { return g_character ? g_character->bag : nullptr; }
// A percentage: 100, also used without a character, leaves the price as it is.
int32_t RepairRate() { return g_character ? g_character->serverFactors[1] : 100; }
int Price(const Item* item) { return item && item->m_template ? item->m_template->Price : 0; }
}  // namespace

// Leaves out the level factors, the minimum and the surcharge of RepairCost: 500 of 1000
// durability lost at price 2000 and rate 100 gives 1000. The price enters as a double, so the
// product does not overflow an int.
int RepairMenu::Estimate(const Item* item) {
  if (!item || item->m_maxDura <= 0) return 0;
  return static_cast<int>((item->m_maxDura - item->m_dura) * static_cast<double>(Price(item)) * RepairRate() * 0.01 /
                          item->m_maxDura);
}

// Example: 500 of 1000 durability lost, price 2000, level 10, b33 0, rate 100: the factor is 1.5,
// the cost 1500, and 3750 when dear. An item without a maximum durability costs 0, which also
// keeps zero out of the division.
int RepairMenu::RepairCost(const Item* item, bool dear, bool wholeHundreds) {
  if (!item || item->m_maxDura <= 0) return 0;
  int level = item->m_attrKind == 2 && item->m_attributes ? item->m_attributes[0] : 0;
  int b33 = static_cast<uint8_t>(item->m_demonLevel);
  // With wholeHundreds only full hundreds of lost durability count: 250 lost is charged as 200,
  // and less than 100 leaves just the minimum.
  double damage = wholeHundreds ? static_cast<double>((item->m_maxDura - item->m_dura) / 100) * Price(item) * 100
                                : static_cast<double>(item->m_maxDura - item->m_dura) * Price(item);
  double cost = std::fabs(std::trunc((b33 * 0.04 + level * 0.05 + 1.0) * damage / item->m_maxDura));
  int money = static_cast<int>(cost * RepairRate() * 0.01);
  // The minimum comes before the surcharge, so the lowest dear price is 2 (1 * 2.5, cut to a whole
  // number).
  if (money < 1) money = 1;
  if (dear) money = static_cast<int>(money * 2.5);
  return money;
}

RepairMenu* RepairMenu::Create(int mode) {
  auto* m = new RepairMenu();
  m->mode = static_cast<uint8_t>(mode);
  InterfaceManager* ui = InterfaceManager::Instance();
  Form* f = m->form = ui ? ui->GetForm("repair") : nullptr;
  if (f) {
    char name[16];
    for (int n = 1; n <= kCells; ++n) {
      std::snprintf(name, sizeof name, "%d", n);
      if (Component* c = m->cells[n - 1] = f->GetComponent(name)) {
        c->SetEventCallback(OnCellClick, m);
        c->SetDrawCallback(DrawCell, m);
        c->SetTipCallback(CellTip, m);
      }
    }
    Component* normal[4] = {};
    Component* chosen[4] = {};
    for (int p = 0; p < 4; ++p) {
      std::snprintf(name, sizeof name, "bpage%da", p + 1);
      normal[p] = f->GetComponent(name);
      std::snprintf(name, sizeof name, "bpage%db", p + 1);
      chosen[p] = f->GetComponent(name);
    }
    m->pages = new PageGroup(4, normal, chosen);
    m->pages->Select(0, false);
    m->pages->SetCallback(PageChanged, m);
    for (const char* b : {"money", "DianQuan", "DianQuan2"})
      if (Component* c = f->GetComponent(b)) c->SetDrawCallback(DrawBalance, m);
    for (const char* b : {"Tmend", "pmend", "Apmend", "ATmend"})
      if (Component* c = f->GetComponent(b)) c->SetEventCallback(OnButton, m), c->SetVisible(false);
    static const char* const kShown[2][2] = {{"pmend", "Apmend"}, {"tmend", "ATmend"}};
    for (const char* b : kShown[mode == 0 ? 0 : 1])
      if (Component* c = f->GetComponent(b)) c->SetVisible(true);
    if (Component* c = f->GetComponent("close")) c->SetEventCallback(OnButton, m);
    m->lockIcon.Init(0, f->GetComponent("dasuo"));
    if (Component* c = f->GetComponent("gold")) c->SetCaption("0", c->alignment);
  }
  m->RefreshList();
  if (f) f->Open(false);
  return m;
}

RepairMenu::~RepairMenu() {
  MsgBox::Destroy(infoBox);
  MsgBox::Destroy(confirmBox);
  // The form outlives this window, so callbacks holding this object or pages must be released
  // before either is freed.
  ReleaseFormHooks(form, this);
  ReleaseFormHooks(form, pages);
  delete pages;
  if (form) form->Close(true);
}

// Takes in undamaged items too; PruneRepaired drops those when the open window is next drawn.
void RepairMenu::RefreshList() {
  list.clear();
  ItemList* bag = Bag();
  if (!bag || !bag->m_all) return;
  for (Item* item = bag->First(); item; item = bag->Next())
    if (Item::UsesDurability(item)) list.push_back(item->m_serial);
}

void RepairMenu::PruneRepaired() {
  ItemList* bag = Bag();
  std::vector<uint32_t> kept;
  // Keeps the order. An entry goes when its item has left the bag or is back at full durability;
  // without a bag the list empties.
  for (uint32_t serial : list) {
    Item* item = bag ? bag->FindBySerial(serial) : nullptr;
    if (item && item->m_dura != item->m_maxDura) kept.push_back(serial);
  }
  list.swap(kept);
}

int RepairMenu::CellOf(const Component* c) const {
  for (int i = 0; i < kCells; ++i)
    if (cells[i] == c) return i + 1;
  return 0;
}

Item* RepairMenu::EntryOfCell(int cell) const {
  // Cell 3 on page 1 gives 3 + 42 - 1 = 44. Cell 0, CellOf's answer for an unknown component,
  // needs its own check, because on page 1 it would land on index 41.
  int i = cell + kCells * page - 1;
  ItemList* bag = Bag();
  if (cell < 1 || i < 0 || i >= static_cast<int>(list.size()) || !bag) return nullptr;
  return bag->FindBySerial(list[i]);
}

void RepairMenu::PageChanged(int p, void* user) {
  if (p >= 0 && p < 4) static_cast<RepairMenu*>(user)->page = p;
}

void RepairMenu::OnCellClick(ComponentEvent* e, void* user) {
  auto* m = static_cast<RepairMenu*>(user);
  if (e->type != COMPONENT_EVENT_TYPE_CLICK) return;
  Item* item = m->EntryOfCell(m->CellOf(e->component));
  if (!item) return;
  m->selected = item->m_serial;
  if (Component* c = m->form ? m->form->GetComponent("gold") : nullptr) c->SetCaptionF(c->alignment, "%d", Estimate(item));
}

void RepairMenu::DrawCell(Component* c, int formX, int formY, int, void* user) {
  auto* m = static_cast<RepairMenu*>(user);
  int x = formX + c->x, y = formY + c->y;
  DrawSelectFrame(x, y, 6, 255);
  // Pruned before the lookup, so the cell is drawn from the current list; later entries move up,
  // and an item may change cells between frames.
  if (m->form && m->form->open) m->PruneRepaired();
  Item* item = m->EntryOfCell(m->CellOf(c));
  if (!item) return;
  item->DrawIcon(x, y, 256, 32, 32, false);
  // A worn piece shows its icon again, darkened.
  if (item->m_dura != item->m_maxDura && g_itemTemplates)
    g_itemTemplates->DrawIconTinted(static_cast<uint16_t>(item->m_templateId), x, y, 100, 100, 100);
  if (item->m_place < kEquipPlaces) DrawSelectFrame(x, y, 1, 255);
  if (item->m_serial == m->selected) DrawSelectFrame(x, y, 3, 255);
}

bool RepairMenu::CellTip(Component* c, int rightX, int topY, int, void* user) {
  auto* m = static_cast<RepairMenu*>(user);
  if (!m->form || !m->form->open) return false;
  Item* item = m->EntryOfCell(m->CellOf(c));
  if (!item) return false;
  item->DrawTip(rightX, topY, 0);
  return true;
}

void RepairMenu::DrawBalance(Component* c, int, int, int, void*) {
  int32_t value = 0;
  if (g_character) {
    if (!std::strcmp(c->name, "money"))
      value = Bag() ? Bag()->m_money : 0;
    else if (!std::strcmp(c->name, "DianQuan"))
      value = g_character->goldIngots;
    else
      value = g_character->silverIngots;
  }
  c->SetCaptionF(1, "%d", value);
}

void RepairMenu::AskRepairOne(bool dear) {
  if (selected == kNone) return;
  Unlock();
  ItemList* bag = Bag();
  // The choice is kept as a serial, so it survives changes of the list; if the item has left the
  // bag, no box is opened.
  Item* item = bag ? bag->FindBySerial(selected) : nullptr;
  if (!item) return;
  char text[128];
  std::snprintf(text, sizeof text, "修理物品需要花费%d金钱", RepairCost(item, dear, false));
  MsgBox::Destroy(confirmBox);
  confirmBox = MsgBox::Create("确定修理", text, 2, 0);
  repairAll = false;
}

void RepairMenu::AskRepairAll(bool dear) {
  ItemList* bag = Bag();
  long long total = 0;
  // The total covers the whole list, not just the visible page. It counts damage in full hundreds,
  // so it can be lower than the single quotes added up.
  for (uint32_t serial : list)
    if (Item* item = bag ? bag->FindBySerial(serial) : nullptr) total += RepairCost(item, dear, true);
  char text[128];
  std::snprintf(text, sizeof text, "物品全部修理需要花费%lld金钱", total);
  Unlock();
  MsgBox::Destroy(confirmBox);
  confirmBox = MsgBox::Create("确定修理", text, 2, 0);
  repairAll = true;
}

void RepairMenu::OnButton(ComponentEvent* e, void* user) {
  auto* m = static_cast<RepairMenu*>(user);
  if (e->type != COMPONENT_EVENT_TYPE_CLICK || !e->component) return;
  const char* n = e->component->name;
  if (!strcasecmp(n, "Tmend") || !strcasecmp(n, "pmend")) {
    m->AskRepairOne(std::strcmp(n, "pmend") != 0);
  } else if (!strcasecmp(n, "Apmend") || !strcasecmp(n, "ATmend")) {
    m->AskRepairAll(std::strcmp(n, "Apmend") != 0);
  } else if (!std::strcmp(n, "close")) {
    SendCharacterRequest(79, 4, nullptr, 0);
    if (m->form) m->form->Close(false);
  }
}

bool RepairMenu::Take(const uint8_t* frame, size_t size) {
  if (FrameMain(frame) != 79 || FrameSub(frame) != 3) return false;
  CharacterPayload p = CharacterPayload::Of(frame, size);
  static const char* const kTexts[] = {"修理完毕", "找不到要修理的物品", "金钱不足"};
  uint8_t code = p.size >= 1 ? p.U8(0) : 0xFF;
  // An empty payload or unknown code shows nothing, yet the frame still counts as taken. The check
  // also bounds the index into kTexts.
  if (code > 2) return true;
  Unlock();
  MsgBox::Destroy(infoBox);
  infoBox = MsgBox::Create("修理", kTexts[code], 1, 0);
  if (code == 0) RefreshList();
  return true;
}

bool RepairMenu::Update() {
  if (lockIcon.Refresh()) RefreshList();
  if (confirmBox && confirmBox->GetResult() != -1) {
    if (confirmBox->GetResult() == 0) {
      uint8_t body[4];
      if (repairAll) {
        // Repair all is one request per serial, and the quoted price is not sent. The list stays
        // untouched here; a success reply rebuilds it in Take.
        for (uint32_t serial : list) {
          PutU32(body, serial);
          SendCharacterRequest(79, 1, body, sizeof body);
        }
      } else if (selected != kNone) {
        PutU32(body, selected);
        SendCharacterRequest(79, 1, body, sizeof body);
      }
    }
    repairAll = false;
    MsgBox::Destroy(confirmBox);
    confirmBox = nullptr;
    if (form) form->Open(false);
  }
  if (infoBox && infoBox->GetResult() != -1) {
    MsgBox::Destroy(infoBox);
    infoBox = nullptr;
    if (form) form->Open(false);
  }
  // Tells the caller whether the window is still open; the close button makes this false by
  // closing the form.
  return form && form->open;
}
