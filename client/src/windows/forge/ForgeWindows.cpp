/*
 * Creates, finds, feeds and frees the forging windows, each of which lives in a slot of the
 * character's npcMenus array. One table ties a tab number to its form, its slot and its request,
 * and the rest of the code looks windows up through it. Windows come from CreateForgeWindow, often
 * because a server message asks for one, and go through Free, which empties the slot first.
 * Closing a window only marks it; deletion is a separate step once its Update returns false. Items
 * dragged out of a window's slot come back to the bag through ReturnDraggedForgeItem.
 */
#include "client/src/windows/forge/ForgeWindows.h"

#include <functional>

#include "client/src/net/protocol.h"
#include "client/src/windows/forge/BindWindows.h"
#include "client/src/windows/forge/CharmWindows.h"
#include "client/src/windows/forge/DemonPowMenu.h"
#include "client/src/windows/forge/ExchangeWindows.h"
#include "client/src/windows/forge/GemWindows.h"
#include "client/src/windows/forge/ItemSmeltMenu.h"
#include "client/src/windows/forge/PullulateMenu.h"
#include "client/src/windows/forge/RecastWindows.h"
#include "client/src/windows/forge/UpgradeWindows.h"

#include "client/src/player/Character.h"
#include "client/src/player/ForgeTabs.h"
#include "client/src/player/ItemList.h"
#include "client/src/windows/forge/ForgeShape.h"
#include "client/src/player/bagMenu.h"
#include "client/src/ui/interface.h"

namespace {

// Index of the smelting window in both kTabs and NewWindow.
constexpr int kSmeltTab = 2;

// Form, holder slot, name and open request of each tab.
const ForgeTabInfo kTabs[15] = {
    {"itemup", 7, "UpgradeMenu", 107, 0},
    {"mohua", 10, "DemonPowMenu", 127, 0},
    {"itemstrength2", 11, "ItemSmeltMenu", 128, 0},
    {"freebind", 24, "FreeBindMenu", 116, 0},
    {"bind", 25, "BindMenu", 117, 0},
    {"cancelFB", 26, "CancelFBMenu", 118, 0},
    {"judge", 27, "JudgeMenu", 138, 0},
    {"zhuangbeidakong", 33, "EquitBurrow", 141, 83},
    {"baoshixiangqian", 34, "EquitEnchase", 142, 83},
    {"baoshizhaichu", 35, "EquitExtirpate", 143, 83},
    {"moveAttribute", 23, "MoveAttributeMenu", 115, 0},
    {"itemup2", 8, "ItemLevelUp2Menu", 151, 0},
    {"baoshitihuan", 9, "EquitChange", 154, 106},
    {"zbqianchuibailian", 15, "PullulateMenu", 155, 2},
    {"zbtilian", 16, "ZbtilianMenu", 155, 6},
};

// The case numbers have to follow the order of kTabs: tab 7 is the row with form "zhuangbeidakong"
// and slot 33, and here it makes EquitBurrow. Moving a row without its case would put a window on
// another one's form and slot.
ForgeWindow* NewWindow(int tab) {
  switch (tab) {
    case 0: return new UpgradeMenu();
    case 1: return new DemonPowMenu();
    case 2: return new ItemSmeltMenu();
    case 3: return new FreeBindMenu();
    case 4: return new BindMenu();
    case 5: return new CancelFBMenu();
    case 6: return new JudgeMenu();
    case 7: return new EquitBurrow();
    case 8: return new EquitEnchase();
    case 9: return new EquitExtirpate();
    case 10: return new MoveAttributeMenu();
    case 11: return new ItemLevelUp2Menu();
    case 12: return new EquitChange();
    case 13: return new PullulateMenu();
    case 14: return new ZbtilianMenu();
    default: return nullptr;
  }
}

}  // namespace

const ForgeTabInfo* ForgeTabOf(int tab) { return tab >= 0 && tab < 15 ? &kTabs[tab] : nullptr; }

ForgeWindow* ForgeWindowAt(int tab) {
  const ForgeTabInfo* info = ForgeTabOf(tab);
  if (!info || !g_character) return nullptr;
  // The slots are untyped, so this cast is right only because CreateForgeWindow stores a
  // ForgeWindow pointer, not one to a derived class.
  return static_cast<ForgeWindow*>(g_character->npcMenus[info->slot]);
}

namespace {
// The bag panel's "Close".
void ClosePanel(uintptr_t owner) {
  // The number must come from a ForgeWindow pointer, as CreateForgeWindow sets it.
  if (owner) reinterpret_cast<ForgeWindow*>(owner)->Close();
}
}  // namespace

ForgeWindow* CreateForgeWindow(int tab) {
  const ForgeTabInfo* info = ForgeTabOf(tab);
  if (!info || !g_character) return nullptr;
  // The old window goes first because the new one uses the same form and slot.
  if (ForgeWindow* old = ForgeWindowAt(tab)) FreeForgeWindow(old);
  ForgeWindow* w = NewWindow(tab);
  InterfaceManager* ui = InterfaceManager::Instance();
  w->form = ui ? ui->GetForm(info->form) : nullptr;
  w->bag = BagMenu::Create(info->form, ClosePanel);
  w->bag->owner = reinterpret_cast<uintptr_t>(w);
  w->bag->picksForOwner = true;
  // Build runs with form and bag already set, but before the window is in its slot, so
  // ForgeWindowAt does not find it yet.
  w->Build();
  BagMenu::SetOperationMode(tab, w->form);
  g_character->npcMenus[info->slot] = w;
  if (w->form) w->form->Open(true);
  // A window that locks the interface takes its input.
  if (ui && ui->locked && w->form) {
    // A locked manager keeps its active form, so the lock has to be lifted before the switch and
    // set again after it.
    ui->Unlock();
    ui->SetActiveForm(w->form);
    ui->Lock();
  }
  return w;
}

namespace {
void Free(ForgeWindow* w, void** slots) {
  const ForgeTabInfo* info = ForgeTabOf(w->tab);
  // The slot is emptied before Dismiss, so a lookup made during the teardown finds no half-freed
  // window. It is left alone if it already holds another one.
  if (slots && slots[info->slot] == w) slots[info->slot] = nullptr;
  w->Dismiss();
  // The bag panel keeps the window's address as its owner, so it is destroyed before the window is
  // deleted.
  BagMenu::Destroy(w->bag);  // closes the form too
  if (w->form) w->form->Close(true);
  delete w;
}
}  // namespace

void FreeForgeWindow(ForgeWindow* w) {
  // Without a character the window is still freed, just with no slot to clear.
  if (w) Free(w, g_character ? g_character->npcMenus : nullptr);
}

void FreeForgeWindows(void** slots) {
  if (!slots) return;
  // The flag is up for the whole loop, so a window being dismissed can tell a full teardown from a
  // single close.
  ForgeWindow::freeingAll = true;
  for (const ForgeTabInfo& info : kTabs)
    if (slots[info.slot]) Free(static_cast<ForgeWindow*>(slots[info.slot]), slots);
  ForgeWindow::freeingAll = false;
}

bool FreeClosedForgeWindow(void** slots, int slot) {
  // Only indexes 0..40 are accepted.
  if (!slots || slot < 0 || slot >= 41 || !slots[slot]) return false;
  for (const ForgeTabInfo& info : kTabs) {
    if (info.slot != slot) continue;
    auto* w = static_cast<ForgeWindow*>(slots[slot]);
    // This call is also the window's update step. True from Update means the window stays, and
    // nothing is freed.
    if (w->Update()) return false;
    Free(w, slots);
    return true;
  }
  // The slot holds something that is not in kTabs; it is left to its own code, as it may not be a
  // ForgeWindow.
  return false;
}

bool ForgeWindowsOnPacket(const uint8_t* frame, size_t size, bool* consumed) {
  // The return value says whether the message belongs here; consumed says whether it was used up,
  // and is left unset when the result is false. A message for a window that does not exist is
  // still claimed, with consumed false.
  if (size < kFrameHeaderSize) return false;
  const int main = frame[6], sub = frame[7];
  // The binding windows take every other sub of their main command.
  for (int tab : {3, 4, 5}) {
    // Tabs 3, 4 and 5 have the main commands 116, 117 and 118, so 117/5 goes to tab 4. Sub 0 opens
    // the window and falls through to the table below.
    if (ForgeTabOf(tab)->requestMain != main || sub == 0) continue;
    ForgeWindow* w = ForgeWindowAt(tab);
    *consumed = w && w->OnPacket(frame, size);
    return true;
  }
  // The growth window takes the other subs of 155 (only while it exists).
  if (main == 155 && sub != 2 && sub != 6) {
    // 155/3 comes here, while 155/2 and 155/6 go on to open tabs 13 and 14.
    ForgeWindow* w = ForgeWindowAt(13);
    *consumed = w && w->OnPacket(frame, size);
    return true;
  }
  // The attribute transfer window takes the other subs of 115.
  if (main == 115 && sub != 0) {
    ForgeWindow* w = ForgeWindowAt(10);
    *consumed = w && w->OnPacket(frame, size);
    return true;
  }
  if (main == 127 && sub == 3) {
    ForgeWindow* w = ForgeWindowAt(1);
    *consumed = w && w->OnPacket(frame, size);
    return true;
  }
  if ((main == 128 || main == 107 || main == 151) && sub == 3) {
    // 128 goes to tab 2, 107 to tab 0 and 151 to tab 11.
    ForgeWindow* w = ForgeWindowAt(main == 128 ? kSmeltTab : main == 107 ? 0 : 11);
    *consumed = w && w->OnPacket(frame, size);
    return true;
  }
  // The server's opening messages: a window made in its slot when empty.
  static const struct {
    uint8_t main, sub;
    int tab;
  } kOpens[] = {{107, 0, 0},  {127, 6, 1},  {128, 7, 2},   {116, 0, 3},   {117, 0, 4},  {118, 0, 5},
                {115, 0, 10}, {151, 0, 11}, {154, 106, 12}, {155, 2, 13}, {155, 6, 14}};
  for (const auto& open : kOpens) {
    if (open.main != main || open.sub != sub) continue;
    if (open.tab == 12) {
      CreateForgeWindow(open.tab);  // the gem change window is made anew every time
      *consumed = false;
    } else {
      // A window that is already there is kept, so a repeated opening message does not throw away
      // what it holds.
      if (!ForgeWindowAt(open.tab)) CreateForgeWindow(open.tab);
      // The attribute transfer window reads the message too; the record takes nothing.
      *consumed = open.tab != 10;
    }
    return true;
  }
  // The identification and socket windows go through their openers.
  if (main == 138 || main == 141 || main == 142 || main == 143) {
    // The server's 138/0 opens the identify window when it has none.
    if (main == 138 && sub == 0 && !ForgeWindowAt(kForgeJudge)) CreateForgeWindow(kForgeJudge);
    if (sub == 83) {
      if (main == 141) OpenBurrowMenu();
      if (main == 142) OpenEnchaseMenu();
      if (main == 143) OpenExtirpateMenu();
    }
    *consumed = true;
    // All other subs of these four commands are reported as consumed too, even when nothing was
    // opened.
    return true;
  }
  return false;
}

// The default for a window with nothing to give back, which counts as success.
bool ForgeWindow::ReturnItem() { return true; }

void UpdateGemWindows() {
  // The result of Update is ignored, so a window that has finished is not freed here.
  for (int tab : {kForgeBurrow, kForgeEnchase, kForgeExtirpate, kForgeEquitChange})
    if (ForgeWindow* w = ForgeWindowAt(tab)) w->Update();
}

void ForgeWindow::Close() {
  // The object and its slot stay, because the caller may be the window's own bag panel, which
  // still has its address.
  closed = true;
  if (form) form->Close(true);
}

// ---- slot items dragged back to the bag

bool IsForgeSlotDrag(int source) {
  // These sources have to match the cases in ReturnDraggedForgeItem, which refuses any other.
  return source == 9 || source == 10 || source == 14 || source == 15 || source == 20 || source == 22;
}

namespace {
template <typename W>
W* HolderAt(int slot) {
  // The slot must hold a HolderWindow: the first cast is unchecked, and only the second tests for
  // the wanted class. Slots listed in kTabs hold ForgeWindow pointers and must not be read this
  // way.
  return g_character ? dynamic_cast<W*>(static_cast<HolderWindow*>(g_character->npcMenus[slot])) : nullptr;
}
}  // namespace

bool ReturnDraggedForgeItem(int source, uint32_t serial, int slotNumber, int cell) {
  // The item held for this drag and how its window gives it back.
  Item* item = nullptr;
  std::function<bool()> giveBack;
  // A drag carries only the serial, so the held item is matched by it and remembered in item for
  // the steps below.
  auto holds = [&](Item* held) { return held && held->m_serial == serial ? (item = held) != nullptr : false; };
  switch (source) {
    case 20:
      if (JudgeMenu* w = JudgeMenu::Current(); w && holds(w->work.equipment)) giveBack = [w] { return w->work.ReturnItem(); };
      break;
    case 22:
      if (MingkeMenu* w = MingkeMenu::Current(); w && holds(w->work.equipment))
        giveBack = [w] { return w->work.ReturnItem(); };
      break;
    case 9:
      if (auto* w = HolderAt<RemakeMenu>(22); w && holds(w->equipment)) giveBack = [w] { return w->ReturnItem(); };
      break;
    case 10:
      if (auto* w = dynamic_cast<MoveAttributeMenu*>(ForgeWindowAt(kForgeMoveAttribute));
          w && slotNumber >= 0 && slotNumber <= 1 && holds(w->items[slotNumber]))
        giveBack = [w, slotNumber] { return w->ReturnSlot(slotNumber); };
      break;
    case 15:
      if (auto* w = HolderAt<PageTransform>(30)) {
        if (holds(w->moonBox)) giveBack = [w] { return w->ReturnSlot(w->moonBox); };
        // The pages are taken by reference, so the captured address is that of the window's own
        // field and outlives the loop. The giveBack test stops at the first match.
        for (Item*& page : w->pages)
          if (!giveBack && holds(page)) giveBack = [w, &page] { return w->ReturnSlot(page); };
      }
      break;
    case 14:
      if (auto* w = HolderAt<PanduolaMenu>(29); w && holds(w->equipment))
        giveBack = [w] { return w->ReturnSlot(w->equipment); };
      break;
    default:
      return false;
  }
  if (!item || !giveBack) return false;
  ItemList* bag = forge::PrimaryList();
  const uint16_t before = item->m_slot;
  // Giving back starts from the item's m_slot, so the wanted cell is written there first. From
  // cell 4 to a free cell 10, the item ends at 10 and the move is reported below; back to cell 4,
  // nothing is sent. A cell outside the bag keeps the old one.
  if (bag && bag->m_slots && cell >= 0 && cell < bag->m_slots->m_capacity) item->m_slot = static_cast<uint16_t>(cell);
  if (!giveBack()) {
    // The item stays in the window, so it gets its former cell back for the next try.
    item->m_slot = before;
    return false;
  }
  // The server keeps the cells: the cell asked for is reported as the bag
  // does (a taken cell sent it on to the next free one, reported there).
  if (item->m_slot != before && item->m_slot == cell && g_character)
    g_character->SendItemMove(item->m_serial, item->m_place, -1, static_cast<uint8_t>(item->m_slot));
  return true;
}
