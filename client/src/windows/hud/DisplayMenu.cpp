/*
 * Watches the wear of the worn items and shows it as one picture per slot. CheckDurability reads
 * the equipment of the active item list, sets which slots are visible and passes one warning flag
 * to Show. Between checks DrawSlot reads the item afresh on each draw, so the frame follows its
 * current durability.
 */
#include "client/src/windows/hud/DisplayMenu.h"

#include "client/src/core/AppState.h"
#include "client/src/media/SoundManager.h"
#include "client/src/player/Character.h"
#include "client/src/player/ClientItemBase.h"
#include "client/src/player/ItemList.h"
#include "client/src/render/Sprite.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/hud/MainMenu.h"

namespace {

constexpr int kWarningSound = 50;
// Only the first 11 slots get a draw callback; the rest are just shown or hidden, yet still count
// for the warning.
constexpr int kHookedSlots = 11;
const char* const kSlotNames[DisplayMenu::kSlots] = {"toukui", "kuijia", "hushou",    "xiezi",  "wuqi",
                                                      "fushou", "xianglian", "jiezhi", "peishi", "pifeng",
                                                      "zuoqi",  "shizhuang", "fabao1", "fabao2", "fly"};

// The item worn in slot i (the equipment places count from 1; slot 10 is
// place 11, the mount's).
const Item* SlotItem(int i) {
  const ItemList* list = g_character ? g_character->activeList : nullptr;
  return list && i + 1 < 16 ? list->m_equip[i + 1] : nullptr;
}

int Percent(const Item* item) {
  // Widening before the multiplication avoids overflow. The result truncates, so 31 of 200 is 15
  // and still warns, while 32 of 200 is 16 and does not.
  return item->m_maxDura == 0 ? 0 : static_cast<int>(static_cast<int64_t>(item->m_dura) * 100 / item->m_maxDura);
}

}  // namespace

DisplayMenu* DisplayMenu::Create() {
  auto* panel = new DisplayMenu();
  InterfaceManager* ui = InterfaceManager::Instance();
  panel->form = ui ? ui->GetForm("display") : nullptr;
  for (int i = 0; i < kSlots && panel->form; ++i) {
    panel->slots[i] = panel->form->GetComponent(kSlotNames[i]);
    if (panel->slots[i] && i < kHookedSlots) panel->slots[i]->SetDrawCallback(DrawSlot, panel);
  }
  return panel;
}

void DisplayMenu::Destroy(DisplayMenu* panel) {
  if (!panel) return;
  for (Component* c : panel->slots)
    if (c && c->drawUser == panel) c->SetDrawCallback(nullptr, nullptr);
  delete panel;
}

int DisplayMenu::SlotFrame(int dura, int maxDura) {
  int percent = maxDura == 0 ? 0 : static_cast<int>(static_cast<int64_t>(dura) * 100 / maxDura);
  // Truncation makes 1 of 200 count as 0 and take frame 1. 19 takes frame 2, 20 and 50 take 3, 51
  // and 100 take 4.
  if (percent <= 0) return 1;
  if (percent < 20) return 2;
  if (percent <= 50) return 3;
  if (percent <= 100) return 4;
  return percent;
}

void DisplayMenu::CheckDurability() {
  if (!form) return;
  bool warning = false;
  for (int i = 0; i < kSlots; ++i) {
    const Item* item = SlotItem(i);
    if (slots[i]) slots[i]->SetVisible(item != nullptr);
    if (item && (item->m_maxDura == 0 || Percent(item) <= 15)) warning = true;
  }
  Show(warning);
}

void DisplayMenu::CheckWornEquipment() {
  if (g_mainMenu && g_mainMenu->displayMenu) g_mainMenu->displayMenu->CheckDurability();
}

void DisplayMenu::Show(bool open) {
  if (!form) return;
  // The sound belongs to the change from closed to open, so repeated checks of a worn item stay
  // silent.
  if (open && !form->open) {
    form->Open(false);
    if (g_soundList[kWarningSound]) SoundManager::GetInstance()->PlaySound(g_soundList[kWarningSound], 255, 0, 0, 0);
  } else if (!open && form->open) {
    form->Close(true);
  }
}

void DisplayMenu::DrawSlot(Component* c, int formX, int formY, int alpha, void* user) {
  auto* panel = static_cast<DisplayMenu*>(user);
  int i = 0;
  while (i < kSlots && panel->slots[i] != c) ++i;
  const Item* item = i < kSlots ? SlotItem(i) : nullptr;
  if (!item) {
    // The item may have gone since the last check; CheckDurability shows the slot again once it is
    // filled.
    c->SetVisible(false);
    return;
  }
  (void)alpha;
  if (c->sprite) DrawSpriteFrame(c->sprite, SlotFrame(item->m_dura, item->m_maxDura), formX + c->x, formY + c->y, 256, 0);
}
