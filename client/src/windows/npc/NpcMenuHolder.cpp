#include "client/src/windows/npc/NpcMenuHolder.h"

#include "client/src/core/ServiceCalls.h"
#include "client/src/map/mapPlayer.h"
#include "client/src/net/protocol.h"
#include "client/src/player/Character.h"
#include "client/src/player/CharacterPayload.h"
#include "client/src/player/ChunkStorageMenu.h"
#include "client/src/player/ClientItemBase.h"
#include "client/src/player/ItemList.h"
#include "client/src/player/bankMenu.h"
#include "client/src/windows/activities/JoinWarMenu.h"
#include "client/src/windows/chat/wantedMenu.h"
#include "client/src/windows/forge/ForgeWindows.h"

namespace {
BankMenu*& Bank(void** slots) { return reinterpret_cast<BankMenu*&>(slots[NpcMenuHolder::kBankSlot]); }
ChunkStorageMenu*& Plot(void** slots) { return reinterpret_cast<ChunkStorageMenu*&>(slots[NpcMenuHolder::kPlotSlot]); }
JoinWarMenu*& JoinWar(void** slots) { return reinterpret_cast<JoinWarMenu*&>(slots[NpcMenuHolder::kJoinWarSlot]); }
WantedMenu*& Wanted(void** slots) { return reinterpret_cast<WantedMenu*&>(slots[NpcMenuHolder::kWantedSlot]); }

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
// The forging windows the holder watches, before and after the warehouse.
constexpr int kForgeSlotsFirst[] = {7, 8, 10, 15, 16, 11};
constexpr int kForgeSlotsLater[] = {23, 24, 25, 26};
}  // namespace

bool NpcMenuHolder::OnPacket(void** slots, const uint8_t* frame, size_t size) {
  if (!slots || !frame || size < kFrameHeaderSize) return false;
  int main = FrameMain(frame), sub = FrameSub(frame);
  CharacterPayload p = CharacterPayload::Of(frame, size);
  if (main == 76) {
    if (sub == 0) {
      if (!Bank(slots)) Bank(slots) = BankMenu::Create();
      return true;
    }
    if (sub == 8) {
      uint8_t body[1] = {0};
      SendCharacterRequest(74, 1, body, sizeof body);
      return true;
    }
    if (sub == 11) {
      // {u32 serial, u32 count}: a shorter message changes nothing.
      if (p.size < 8) return true;
      ItemList* store = g_character ? g_character->warehouse : nullptr;
      if (Item* item = store ? store->FindBySerial(p.U32(0)) : nullptr) item->m_count = static_cast<int32_t>(p.U32(4));
      return true;
    }
    return false;
  }
  if (main == 84 && sub != 7) {
    if (!Wanted(slots)) Wanted(slots) = WantedMenu::Create();
    return WantedMenu::OnPacket(Wanted(slots), frame, size);
  }
  if (main == 108) {
    if (sub == 7 && !JoinWar(slots)) JoinWar(slots) = JoinWarMenu::Create();
    return JoinWarMenu::OnPacket(JoinWar(slots), frame, size);
  }
  if (main == 91) {
    if (sub == 4) {
      ChunkStorageMenu::Destroy(Plot(slots));
      Plot(slots) = ChunkStorageMenu::Create();
      return true;
    }
    return Plot(slots) && ChunkStorageMenu::OnPacket(Plot(slots), frame, size);
  }
  bool consumed = false;
  if (ForgeWindowsOnPacket(main, sub, &consumed)) return consumed;
  return false;
}

void NpcMenuHolder::CloseAll(void** slots) {
  if (!slots) return;
  BankMenu::Destroy(Bank(slots));
  Bank(slots) = nullptr;
  WantedMenu::Destroy(Wanted(slots));
  Wanted(slots) = nullptr;
  JoinWarMenu::Destroy(JoinWar(slots));
  JoinWar(slots) = nullptr;
  FreeForgeWindows(slots);
  RecordServiceCall("NpcMenuHolder::CloseAll");
}

void NpcMenuHolder::FreeAll(void** slots) {
  if (!slots) return;
  CloseAll(slots);
  ChunkStorageMenu::Destroy(Plot(slots));
  Plot(slots) = nullptr;
}

void NpcMenuHolder::Update(void** slots) {
  if (!slots) return;
  for (int slot : kForgeSlotsFirst)
    if (FreeClosedForgeWindow(slots, slot)) SendWorkClosed();
  if (Bank(slots) && !BankMenu::Update(Bank(slots))) {
    SendClosed();
    BankMenu::Destroy(Bank(slots));
    Bank(slots) = nullptr;
  }
  if (Wanted(slots) && !WantedMenu::Update(Wanted(slots))) {
    SendClosed();
    WantedMenu::Destroy(Wanted(slots));
    Wanted(slots) = nullptr;
  }
  if (Plot(slots) && !ChunkStorageMenu::Update(Plot(slots))) {
    SendClosed();
    ChunkStorageMenu::Destroy(Plot(slots));
    Plot(slots) = nullptr;
  }
  for (int slot : kForgeSlotsLater)
    if (FreeClosedForgeWindow(slots, slot)) SendWorkClosed();
}

void QuestFeeds::Track(int sub, const uint8_t*, size_t size) { RecordServiceCall("QuestTrackPanel::Take %d,%zu", sub, size); }
void QuestFeeds::AcceptedQuests(const uint16_t*, uint32_t count) {
  RecordServiceCall("NewQuestListMenu::AcceptedQuests %u", count);
}
void QuestFeeds::RefreshQuestList() { RecordServiceCall("NewQuestListMenu::Refresh"); }
void QuestFeeds::ShowRewardChoice(uint16_t questId, int32_t value, int mode) {
  RecordServiceCall("TaskChoseMenu::ShowQuest %u,%d,%d", questId, value, mode);
}
void QuestFeeds::OpenQuestDialog(const char* npcName, const char* text) {
  RecordServiceCall("QuestDialog::Create %s,%s", npcName, text);
}
void ShouChongJiangLiMenu::Refresh() { RecordServiceCall("ShouChongJiangLiMenu::Refresh"); }
void YinluMenu::Clear() { RecordServiceCall("YinluMenu::Clear"); }
void YinluMenu::AddRecord(const uint8_t*) { RecordServiceCall("YinluMenu::AddRecord"); }
void YinluMenu::TakeValue(int32_t value, const uint8_t*, size_t size) {
  RecordServiceCall("YinluMenu::TakeValue %d,%zu", value, size);
}
