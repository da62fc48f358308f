/*
 * Keeps the NPC service windows in an array of untyped slots and carries server messages to them.
 * OnPacket offers a message first to the windows already open, then a table by main number
 * creates, replaces, feeds or frees the window concerned. Update polls the windows, frees the
 * closed ones and, where the slot calls for it, tells the server. Since a slot records no type,
 * the accessors, the pre-chain and the cases in CloseAll must agree on what each one holds. The
 * QuestFeeds functions at the end hand quest data to the quest windows.
 */
#include "client/src/windows/npc/NpcMenuHolder.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "client/src/map/GuideMap.h"
#include "client/src/map/MapList.h"
#include "client/src/map/map.h"
#include "client/src/map/mapNpc.h"
#include "client/src/map/mapPlayer.h"
#include "client/src/net/login/AccountWindows.h"
#include "client/src/net/protocol.h"
#include "client/src/player/Character.h"
#include "client/src/player/CharacterPayload.h"
#include "client/src/player/ChunkStorageMenu.h"
#include "client/src/player/ClientItemBase.h"
#include "client/src/player/ItemList.h"
#include "client/src/player/bankMenu.h"
#include "client/src/ui/CScript.h"
#include "client/src/windows/activities/ActivityMenus.h"
#include "client/src/windows/activities/ActivityWindows.h"
#include "client/src/windows/activities/HolderActivityWindows.h"
#include "client/src/windows/activities/JoinWarMenu.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/chat/wantedMenu.h"
#include "client/src/windows/forge/ForgeWindows.h"
#include "client/src/windows/hud/MainMenu.h"
#include "client/src/windows/hud/MsgBox.h"
#include "client/src/windows/hud/systemMenu.h"
#include "client/src/windows/npc/NpcServiceWindows.h"
#include "client/src/windows/npc/QuestDialog.h"
#include "client/src/windows/npc/QuestMenu.h"
#include "client/src/windows/pets/slaveReviveMenu.h"

namespace {
// Views a slot as a pointer to T and returns a reference, so that assigning through the result
// writes the array itself. Nothing checks the type: a slot read with the wrong T gives a pointer
// to the wrong class.
template <typename T>
T*& At(void** slots, int slot) {
  return reinterpret_cast<T*&>(slots[slot]);
}
BankMenu*& Bank(void** slots) { return At<BankMenu>(slots, NpcMenuHolder::kBankSlot); }
ChunkStorageMenu*& Plot(void** slots) { return At<ChunkStorageMenu>(slots, NpcMenuHolder::kPlotSlot); }
JoinWarMenu*& JoinWar(void** slots) { return At<JoinWarMenu>(slots, NpcMenuHolder::kJoinWarSlot); }
WantedMenu*& Wanted(void** slots) { return At<WantedMenu>(slots, NpcMenuHolder::kWantedSlot); }
QuestDialog*& Dialog(void** slots) { return At<QuestDialog>(slots, NpcMenuHolder::kDialogSlot); }
// The view for windows derived from HolderWindow, which can be updated, fed and destroyed without
// knowing the concrete class. Bank, plot, revive and the other slots with an accessor of their own
// must not go through it.
HolderWindow*& Least(void** slots, int slot) { return At<HolderWindow>(slots, slot); }
SlaveReviveMenu*& Revive(void** slots) { return At<SlaveReviveMenu>(slots, NpcMenuHolder::kReviveSlot); }
void FreeRevive(void** slots) {
  SlaveReviveMenu::Destroy(Revive(slots));
  Revive(slots) = nullptr;
}

// Dialogs taken out of their slot by RetireDialog but not yet destroyed. Pointers to them stay
// valid until FreeRetired runs at the start of the next OnPacket, CloseAll or Update.
std::vector<QuestDialog*> g_retired;

// The message that tells the server a service window was closed.
void SendClosed() {
  uint8_t body[1] = {0};
  SendCharacterRequest(74, 1, body, sizeof body);
}
// The same for a window of the work stance: there the hero ends its work.
void SendWorkClosed() {
  if (g_character && g_character->hero && g_character->hero->m_state == 11)
    g_character->SendHeroAction(0, g_character->hero->m_dir, 0);
  else
    SendClosed();
}
// Unlike SendWorkClosed this does not look at the hero's state and has no fallback: without a hero
// nothing is sent.
void EndWork() {
  if (g_character && g_character->hero) g_character->SendHeroAction(0, g_character->hero->m_dir, 0);
}

// Clears the slot after destroying, since every other function here takes a non-null slot for a
// live window. Callers use it on empty slots too, so null reaches Destroy.
void FreeLeast(void** slots, int slot) {
  HolderWindow::Destroy(Least(slots, slot));
  Least(slots, slot) = nullptr;
}
// The old window is destroyed before the new one is made, so the two never exist side by side and
// whatever the old one held is lost. Use CreateIfEmpty where an open window has to survive a
// repeated opening message.
template <typename T>
void Replace(void** slots, int slot) {
  FreeLeast(slots, slot);
  Least(slots, slot) = T::Create();
}
template <typename T>
void CreateIfEmpty(void** slots, int slot) {
  if (!Least(slots, slot)) Least(slots, slot) = T::Create();
}
// An empty slot is not filtered out here: its null goes on to HolderWindow::OnPacket. The result
// tells whether the window consumed the message.
bool Feed(void** slots, int slot, const uint8_t* frame, size_t size) {
  return HolderWindow::OnPacket(Least(slots, slot), frame, size);
}

// Polls a least-form window: closed windows send what their row says and go.
enum class Closing { kNotice, kWork, kSilent, kEndWork };
// Update returning false means the window has closed. The slot is emptied before the message goes
// out, so the closing is reported once and the next poll finds nothing.
void Poll(void** slots, int slot, Closing how) {
  HolderWindow* w = Least(slots, slot);
  if (!w || w->Update()) return;
  FreeLeast(slots, slot);
  switch (how) {
    case Closing::kNotice: SendClosed(); break;
    case Closing::kWork: SendWorkClosed(); break;
    case Closing::kSilent: break;
    case Closing::kEndWork: EndWork(); break;
  }
}

void FreeDialog(void** slots) {
  QuestDialog::Destroy(Dialog(slots));
  Dialog(slots) = nullptr;
}
void FreeBox(void** slots) {
  MsgBox::Destroy(At<MsgBox>(slots, NpcMenuHolder::kBoxSlot));
  slots[NpcMenuHolder::kBoxSlot] = nullptr;
}
void FreeInput(void** slots) {
  InputDialog::Destroy(At<InputDialog>(slots, NpcMenuHolder::kInputSlot));
  slots[NpcMenuHolder::kInputSlot] = nullptr;
}

// A name field of a message: at most width bytes, ended by the first NUL.
std::string Field(const CharacterPayload& p, size_t at, size_t width) {
  // Stops at the width, at the end of the payload or at a NUL, whichever comes first, so a name
  // filling its whole field needs no terminator and a short payload gives a shorter name.
  std::string out;
  for (size_t i = 0; i < width && at + i < p.size && p.bytes[at + i]; ++i) out.push_back(static_cast<char>(p.bytes[at + i]));
  return out;
}

// The payload is key (1 byte), kind (1), NPC name (32) and text length (4), which puts the text at
// offset 38. Anything shorter is dropped whole.
void OpenDialog(void** slots, const CharacterPayload& p) {
  if (p.size < 38) return;
  uint8_t key = p.U8(0), kind = p.U8(1);
  std::string npc = Field(p, 2, 32);
  // The length the message names, cut to the text it carries.
  size_t length = p.U32(34);
  // The subtraction cannot wrap because sizes under 38 have already returned. With a payload of 50
  // bytes and a stated length of 500, the length becomes 12.
  if (length > p.size - 38) length = p.size - 38;
  std::vector<uint8_t> text(p.bytes + 38, p.bytes + 38 + length);
  // The added NUL ends the text for readers that expect a C string; length does not count it.
  text.push_back(0);
  // A dialog already open is refreshed in place, so its object and its slot stay the same from one
  // page of talk to the next.
  if (!Dialog(slots))
    Dialog(slots) = QuestDialog::Create(text.data(), length, key, kind);
  else
    Dialog(slots)->Refresh(text.data(), length, key, kind);
  Map* map = g_character ? g_character->map : nullptr;
  if (map)
    if (CScript* s = CScript::Instance()) {
      MapObj_NPC* n = map->GetNpcByName(npc.c_str());
      // An NPC that is not on the current map gives -1, and the script is still called with it.
      s->OnShowNpcFigure(n ? n->m_typeIndex : -1, 1);
    }
}

// Reads a NUL-terminated title, a signed count byte and then that many NUL-terminated captions.
// The cursor has to step over each NUL, or the next string would come out empty.
void AskWithOptions(void** slots, const CharacterPayload& p) {
  size_t at = 0;
  std::string title;
  while (at < p.size && p.bytes[at]) title.push_back(static_cast<char>(p.bytes[at++]));
  ++at;
  // The cast makes the count signed: a byte of 255 becomes -1 and the loop below does not run,
  // leaving the box with its own captions.
  int n = static_cast<int8_t>(p.U8(at++));
  FreeInput(slots);
  auto* box = InputDialog::Create(title.c_str(), "", 0);
  slots[NpcMenuHolder::kInputSlot] = box;
  // The box has two buttons: a negative count names none, more than two name two.
  for (int i = 0; i < n && i < 2 && box; ++i) {
    std::string option;
    while (at < p.size && p.bytes[at]) option.push_back(static_cast<char>(p.bytes[at++]));
    ++at;
    box->SetButtonCaption(i, option.c_str());
  }
}

// The payload holds four 32-bit values: map id, region id and the two coordinates shown in the
// notice.
void HuntedNotice(const CharacterPayload& p) {
  int32_t mapId = p.I32(0), region = p.I32(4);
  std::string place;
  // On the hero's own map the place is the region's name, on another map the map's name. A region
  // that is unknown or unnamed leaves the place empty; it does not fall back to the map name.
  if (g_character && g_character->map && mapId == g_character->mapIndex) {
    if (RegionEntry* r = RegionList::Find(&g_character->map->m_regions, region))
      if (r->name) place = r->name;
  } else if (const char* n = GuideMap::MapName(mapId)) {
    place = n;
  }
  ChatSystem::ShowSystemMessage("你追杀的目标在%s,坐标为(%d,%d)", 4, 0, place.c_str(), p.I32(8), p.I32(12));
}

// The price stands at offset 0 and the name in the 32 bytes from offset 4. A box still open is
// freed first, because its slot is about to be overwritten.
void BailBox(void** slots, const CharacterPayload& p) {
  FreeBox(slots);
  std::string name = Field(p, 4, 32);
  char text[160];
  std::snprintf(text, sizeof text, "你保释%s需要花费%d金钱，是否要保释？", name.c_str(), p.I32(0));
  MsgBox* box = MsgBox::Create("确认保释", text, 2, 0);
  if (box) box->SetButtonCaption(0, "保释"), box->SetButtonCaption(1, "取消");
  slots[NpcMenuHolder::kBoxSlot] = box;
}

// The colour chooser: an answer colours the item in equipment position 2.
void PollColour() {
  ColorMenu* menu = g_colorMenu;
  // A result of -1 means the player has not answered yet, so the menu is left alone until a later
  // poll.
  if (!menu || !menu->IsOpen() || menu->result == -1) return;
  int colour = menu->chosen;
  // Choices run from 2 to 28 and are stored and sent one lower, as 1 to 27: choice 5 becomes 4. A
  // choice outside the range, or another result, colours nothing but still closes the menu below.
  if (menu->result == 1 && colour >= 2 && colour <= 28) {
    ItemList* list = g_character ? g_character->activeList : nullptr;
    // The slot entry only supplies the serial. The item that gets changed is the one the list
    // finds under that serial.
    Item* worn = list && list->m_slots ? list->m_slots->GetAtSlot(2) : nullptr;
    // Nothing worn there: no item to colour and nothing to store.
    if (Item* item = worn ? list->FindBySerial(worn->m_serial) : nullptr) {
      item->m_count = colour - 1;
      uint8_t body[2];
      PutU16(body, static_cast<uint16_t>(colour - 1));
      SendCharacterRequest(90, 1, body, sizeof body);
    }
  }
  // Reached after every answer, whether or not an item was coloured, so the server hears of the
  // closing in each case. Hiding the menu keeps the next poll from handling the same answer again.
  SendClosed();
  ColorMenu::Show(menu, false);
}

// The windows that see every message before the table, in their order.
constexpr int kPreChainFirst[] = {NpcMenuHolder::kShopSlot, 7, 8, NpcMenuHolder::kStallSlot, 22, 23, 24, 25,
                                  NpcMenuHolder::kXingyunSlot, NpcMenuHolder::kJiangliSlot, 26, 31};
// Says which pre-chain slots hold a ForgeWindow. Slots 22 and 31 sit among them by number but hold
// HolderWindows, so a slot added to the pre-chain must be sorted correctly here or it will be cast
// to the wrong class.
bool IsForgeSlot(int slot) { return slot == 7 || slot == 8 || (slot >= 23 && slot <= 26); }
// A window of the pre-chain takes the message: the forging windows of 7, 8
// and 23 to 26 through their own handler, the others as holder windows.
bool PreChainTakes(void** slots, int slot, const uint8_t* frame, size_t size) {
  if (!IsForgeSlot(slot)) return Feed(slots, slot, frame, size);
  auto* w = static_cast<ForgeWindow*>(slots[slot]);
  return w && w->OnPacket(frame, size);
}
}  // namespace

// Takes a dialog out of use without destroying it, so code still holding the pointer can finish.
// Call it once per dialog: a second call would queue the same pointer again and have it destroyed
// twice.
void NpcMenuHolder::RetireDialog(QuestDialog* d) {
  if (!d) return;
  d->Update();
  // The slot is cleared only if it still holds this dialog, since a newer one may have taken its
  // place.
  if (g_character && g_character->npcMenus[kDialogSlot] == d) g_character->npcMenus[kDialogSlot] = nullptr;
  if (d->form) d->form->Close(true);
  g_retired.push_back(d);
}

void NpcMenuHolder::FreeRetired() {
  std::vector<QuestDialog*> retired;
  // Swapping the list out first means a dialog retired while these are being destroyed lands in
  // the emptied global list and waits for the next call, instead of changing the vector under the
  // loop.
  retired.swap(g_retired);
  for (QuestDialog* d : retired) QuestDialog::Destroy(d);
}

// Returns true when the message is used up. Several cases act on a message and still return false,
// which leaves it to the caller to pass on.
bool NpcMenuHolder::OnPacket(void** slots, const uint8_t* frame, size_t size) {
  if (!slots || !frame || size < kFrameHeaderSize) return false;
  FreeRetired();
  int main = FrameMain(frame), sub = FrameSub(frame);
  CharacterPayload p = CharacterPayload::Of(frame, size);

  // The order of the list matters: the first window to accept a message ends the handling, and
  // neither the later windows nor the table below see it.
  for (int slot : kPreChainFirst)
    if (PreChainTakes(slots, slot, frame, size)) return true;
  if (g_mainMenu && g_mainMenu->paimaiMenu && g_mainMenu->paimaiMenu->OnPacket(frame, size)) return true;
  if (Feed(slots, kCropSlot, frame, size) || Feed(slots, kCountrySlot, frame, size)) return true;

  switch (main) {
    case 69:
      if (sub == 7) return Replace<TradeMenu>(slots, kTradeSlot), true;
      if (sub == 8) {
        // Freeing the window here also keeps Update from finding it closed and ending the work a
        // second time.
        FreeLeast(slots, kTradeSlot);
        EndWork();
        return true;
      }
      return Feed(slots, kTradeSlot, frame, size);
    case 74:
      if (sub == 0) OpenDialog(slots, p);
      if (sub == 2 && g_character && g_character->hero) CloseAll(slots);
      if (sub == 3) AskWithOptions(slots, p);
      return false;
    case 75:
      // A shop that is already open saw this message at the head of the pre-chain, so only a newly
      // created one is fed here.
      if (!Least(slots, kShopSlot)) {
        Least(slots, kShopSlot) = SellBuyMenu::Create();
        Feed(slots, kShopSlot, frame, size);
      }
      return true;
    case 76:
      if (sub == 0) {
        if (!Bank(slots)) Bank(slots) = BankMenu::Create();
      } else if (sub == 8) {
        // Only the closing message is sent; the bank window itself stays in its slot.
        SendClosed();
      } else if (sub == 11 && p.size >= 8) {
        // {u32 serial, u32 count}: a shorter message changes nothing.
        ItemList* store = g_character ? g_character->warehouse : nullptr;
        if (Item* item = store ? store->FindBySerial(p.U32(0)) : nullptr) item->m_count = static_cast<int32_t>(p.U32(4));
      }
      return true;
    case 79:
      if (sub == 0) {
        // A new repair or revive window takes the place of one still open.
        FreeLeast(slots, kRepairSlot);
        FreeRevive(slots);
        // The first byte picks the window: 2 opens the revive window, any other value goes to the
        // repair window as its argument. Both slots were emptied above, so at most one of the two
        // is open.
        if (p.U8(0) == 2)
          Revive(slots) = SlaveReviveMenu::Create(2);
        else
          Least(slots, kRepairSlot) = RepairMenu::Create(p.U8(0));
        return true;
      }
      if (sub == 4) {
        FreeLeast(slots, kRepairSlot);
        FreeRevive(slots);
        return true;
      }
      // The revive window has its own handler and, when open, gets the message instead of the
      // repair slot.
      if (Revive(slots)) return Revive(slots)->OnPacket(frame, size);
      return Feed(slots, kRepairSlot, frame, size);
    case 80:
      if (sub == 0) {
        // A new crafting window replaces the open one; an unknown group makes none.
        FreeLeast(slots, kMakeSlot);
        Least(slots, kMakeSlot) = MakeMenu::Create(p.U16(0), p.U16(2));
        return true;
      }
      return Feed(slots, kMakeSlot, frame, size);
    case 81:
      // The first message builds the window, with the frame passed to its Create; later ones are
      // fed to the window that exists.
      if (Least(slots, kGambleSlot))
        Feed(slots, kGambleSlot, frame, size);
      else
        Least(slots, kGambleSlot) = Gamblememu::Create(frame, size);
      return true;
    case 82:
      return g_mainMenu && g_mainMenu->rankMenu ? RankMenu::OnPacket(frame, size) : true;
    case 84:
      if (sub == 7) {
        HuntedNotice(p);
        return true;
      }
      if (!Wanted(slots)) Wanted(slots) = WantedMenu::Create();
      return WantedMenu::OnPacket(Wanted(slots), frame, size);
    case 85:
      return true;
    case 86:
      if (sub == 1) {
        Replace<ArenaMenu>(slots, kArenaSlot);
        // Reads the slot back under the concrete class to reach SetCount, which HolderWindow does
        // not offer through the generic view.
        At<ArenaMenu>(slots, kArenaSlot)->SetCount(p.U8(0));
        return true;
      }
      return Feed(slots, kArenaSlot, frame, size);
    case 90:
      if (g_colorMenu && !g_colorMenu->IsOpen()) ColorMenu::Show(g_colorMenu, true);
      return true;
    case 91:
      if (sub == 4) {
        ChunkStorageMenu::Destroy(Plot(slots));
        Plot(slots) = ChunkStorageMenu::Create();
        return true;
      }
      return Plot(slots) && ChunkStorageMenu::OnPacket(Plot(slots), frame, size);
    case 92:
      if (sub == 0 || sub == 1) {
        // This prompt shares its slot with the one from 74/3, so opening either removes the other.
        // Sub 0 asks for an amount of money, sub 1 for a name.
        FreeInput(slots);
        slots[kInputSlot] = InputDialog::Create(sub == 0 ? "输入金钱数目" : "输入要保释人名字", "", sub == 0 ? 2 : 0);
      } else if (sub == 6) {
        BailBox(slots, p);
      }
      return true;
    case 99:
      CreateIfEmpty<StallageSellBuyMenu>(slots, kStallSlot);
      Feed(slots, kStallSlot, frame, size);
      return true;
    case 108:
      // Only sub 7 creates the window. Other messages are passed on with whatever the slot holds,
      // which may be null.
      if (sub == 7 && !JoinWar(slots)) JoinWar(slots) = JoinWarMenu::Create();
      return JoinWarMenu::OnPacket(JoinWar(slots), frame, size);
    case 114:
      if (sub == 0) return CreateIfEmpty<RemakeMenu>(slots, 22), true;
      return Feed(slots, 22, frame, size);
    case 121:
      if (sub == 0) return CreateIfEmpty<PanduolaMenu>(slots, 29), true;
      return Feed(slots, 29, frame, size);
    case 122:
      if (sub == 0) return CreateIfEmpty<PageTransform>(slots, 30), true;
      return Feed(slots, 30, frame, size);
    case 124:
      if (sub == 0) return Replace<StoneMenu>(slots, 31), true;
      return Feed(slots, 31, frame, size);
    case 125:
      if (sub == 23) {
        Replace<CountryDecreeMenu>(slots, kCountrySlot);
        // Creating the decree window is not enough here: it is opened by this separate call.
        At<CountryDecreeMenu>(slots, kCountrySlot)->Open();
        return true;
      }
      return false;
    case 126:
      // An opening replaces the window of its kind, built from the message.
      if (sub == 0) {
        FreeLeast(slots, kXingyunSlot);
        Least(slots, kXingyunSlot) = XingyunMenu::Create(p.bytes, p.size);
        return false;
      }
      if (sub == 4) {
        FreeLeast(slots, kJiangliSlot);
        Least(slots, kJiangliSlot) = JiangliMenu::Create(p.bytes, p.size);
        return false;
      }
      return Feed(slots, kJiangliSlot, frame, size);
    case 147:
      CreateIfEmpty<CropMenu>(slots, kCropSlot);
      Feed(slots, kCropSlot, frame, size);
      return true;
    case 152:
      if (sub == 0) Replace<MingkeMenu>(slots, 28);
      return false;
    default:
      break;
  }
  // Only main numbers without a case above get here. The return value says whether the forging
  // code dealt with the message, and consumed then carries the answer for the caller.
  bool consumed = false;
  if (ForgeWindowsOnPacket(frame, size, &consumed)) return consumed;
  return false;
}

// Empties the slots without sending any closing message from here. A new slot must be added to the
// order list, or its window is left open, and needs its own case unless it holds a HolderWindow,
// because the default treats it as one.
void NpcMenuHolder::CloseAll(void** slots) {
  if (!slots) return;
  FreeRetired();
  // Slot by slot in a fixed order; the plot storage (20) stays open.
  static const int kOrder[] = {0,  1,  2,  3,  4,  5,  7,  8,  10, 15, 16, 11, 6,  12, 13, 14, 17, 18, 40, 19,
                               21, 33, 34, 9,  35, 36, 22, 23, 24, 25, 26, 27, 28, 30, 29, 31, 32, 37, 38, 39};
  for (int slot : kOrder) {
    if (!slots[slot]) continue;
    switch (slot) {
      case kDialogSlot: FreeDialog(slots); break;
      case kBankSlot:
        BankMenu::Destroy(Bank(slots));
        Bank(slots) = nullptr;
        break;
      case kWantedSlot:
        WantedMenu::Destroy(Wanted(slots));
        Wanted(slots) = nullptr;
        break;
      case kJoinWarSlot:
        JoinWarMenu::Destroy(JoinWar(slots));
        JoinWar(slots) = nullptr;
        break;
      case kInputSlot: FreeInput(slots); break;
      case kReviveSlot: FreeRevive(slots); break;
      case kBoxSlot: FreeBox(slots); break;
      case kCountrySelectSlot:
        // This menu is destroyed through its own static function, which takes no pointer, so the
        // slot is only cleared and its value is not used for the destruction.
        if (CountrySelectMenu::Existing()) CountrySelectMenu::Destroy();
        slots[slot] = nullptr;
        break;
      case 7: case 8: case 9: case 10: case 11: case 15: case 16: case 23: case 24: case 25: case 26: case 27:
      case 33: case 34: case 35:
        // Windows that tell the server of their end do so here too.
        ForgeWindow::freeingAll = true;
        FreeForgeWindow(static_cast<ForgeWindow*>(slots[slot]));
        ForgeWindow::freeingAll = false;
        slots[slot] = nullptr;
        break;
      default: FreeLeast(slots, slot); break;
    }
  }
}

void NpcMenuHolder::CloseAllThunk() {
  if (g_character) CloseAll(g_character->npcMenus);
}

// Adds the plot storage that CloseAll leaves open, so that no slot keeps a window.
void NpcMenuHolder::FreeAll(void** slots) {
  if (!slots) return;
  CloseAll(slots);
  ChunkStorageMenu::Destroy(Plot(slots));
  Plot(slots) = nullptr;
}

// Goes through the slots once, removing windows that report themselves closed. How the server is
// told differs by slot: a plain notice, the end of work when the hero is in the work stance, or
// nothing.
void NpcMenuHolder::Update(void** slots) {
  if (!slots) return;
  FreeRetired();
  if (Dialog(slots)) Dialog(slots)->Update();
  Poll(slots, kShopSlot, Closing::kNotice);
  for (int slot : {7, 8, 10, 15, 16, 11})
    if (FreeClosedForgeWindow(slots, slot)) SendWorkClosed();
  Poll(slots, kStallSlot, Closing::kSilent);
  // The bank is not a HolderWindow, so Poll cannot serve it and the same steps are written out, as
  // for the wanted and plot windows below.
  if (Bank(slots) && !BankMenu::Update(Bank(slots))) {
    SendClosed();
    BankMenu::Destroy(Bank(slots));
    Bank(slots) = nullptr;
  }
  if (Least(slots, kTradeSlot) && !Least(slots, kTradeSlot)->Update()) {
    FreeLeast(slots, kTradeSlot);
    // The trade's end is the end of work, whatever the hero's stance.
    if (g_character && g_character->hero) g_character->SendHeroAction(0, g_character->hero->m_dir, 0);
  }
  Poll(slots, kCropSlot, Closing::kNotice);
  // The lucky wheel and the dice stay until replaced.
  if (Least(slots, kXingyunSlot)) Least(slots, kXingyunSlot)->Update();
  // The result of Update is ignored on purpose of the rule above: a finished wheel keeps its slot
  // until another 126/4 or CloseAll frees it.
  if (Least(slots, kJiangliSlot)) Least(slots, kJiangliSlot)->Update();
  Poll(slots, kRepairSlot, Closing::kWork);
  if (Revive(slots) && !Revive(slots)->Update()) {
    FreeRevive(slots);
    SendWorkClosed();
  }
  Poll(slots, kMakeSlot, Closing::kWork);
  Poll(slots, kArenaSlot, Closing::kWork);
  Poll(slots, kGambleSlot, Closing::kNotice);
  if (Wanted(slots) && !WantedMenu::Update(Wanted(slots))) {
    SendClosed();
    WantedMenu::Destroy(Wanted(slots));
    Wanted(slots) = nullptr;
  }
  Poll(slots, kConfStorageSlot, Closing::kNotice);
  if (Plot(slots) && !ChunkStorageMenu::Update(Plot(slots))) {
    SendClosed();
    ChunkStorageMenu::Destroy(Plot(slots));
    Plot(slots) = nullptr;
  }
  Poll(slots, 22, Closing::kWork);
  for (int slot : {23, 24, 25, 26})
    if (FreeClosedForgeWindow(slots, slot)) SendWorkClosed();
  Poll(slots, 29, Closing::kWork);
  Poll(slots, 30, Closing::kWork);
  Poll(slots, 31, Closing::kWork);
  PollColour();
  Poll(slots, kCountrySlot, Closing::kSilent);
}

// ---- the character's quest messages ----

void QuestFeeds::Track(int sub, const uint8_t* payload, size_t size) {
  if (NewQuestListMenu* w = NewQuestListMenu::Instance()) w->OnQuestMessage(sub, payload, size);
}
void QuestFeeds::AcceptedQuests(const uint16_t* ids, uint32_t count) {
  if (NewQuestListMenu* w = NewQuestListMenu::Instance()) w->SetDoneList(ids, count);
}
// Without the quest list window nothing is refreshed, the tracking panel included. The level
// objectives of accepted quests, main and other, are updated before the available list is rebuilt
// and the panel redrawn.
void QuestFeeds::RefreshQuestList() {
  NewQuestListMenu* w = NewQuestListMenu::Instance();
  if (!w) return;
  for (auto* list : {&w->acceptedMain, &w->acceptedOther})
    for (Quest* q : *list) q->UpdateLevelObjective();
  w->RebuildAvailable();
  QuestTrackPanel::Refresh255();
}
// Clears by handing the list window message 81 with no payload, so its handler for 81 must not
// read one.
void QuestFeeds::ClearQuests() {
  if (NewQuestListMenu* w = NewQuestListMenu::Instance()) w->OnQuestMessage(81, nullptr, 0);
}
void QuestFeeds::ShowRewardChoice(uint16_t questId, int32_t value, int mode) {
  TaskChoseMenu* t = TaskChoseMenu::Create();
  // Shown only once the quest was found: otherwise the dialog is gone.
  if (t->ShowQuest(questId, mode, value) == 1) t->Show(mode);
}
// An open dialog wins: the new text is dropped, whereas a dialog message from the server refreshes
// the open one. The text must not be null, since its length is measured.
void QuestFeeds::OpenQuestDialog(const char* npcName, const char* text) {
  (void)npcName;
  if (!g_character || g_character->npcMenus[NpcMenuHolder::kDialogSlot]) return;
  // The copy includes the NUL but the length passed on leaves it out, as in OpenDialog: "abc"
  // makes a buffer of 4 bytes and a length of 3.
  std::vector<uint8_t> copy(text, text + std::strlen(text) + 1);
  g_character->npcMenus[NpcMenuHolder::kDialogSlot] = QuestDialog::Create(copy.data(), copy.size() - 1, 0, 0);
}
