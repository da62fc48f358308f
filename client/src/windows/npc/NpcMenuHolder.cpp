#include "client/src/windows/npc/NpcMenuHolder.h"

#include "client/src/core/ServiceCalls.h"
#include "client/src/windows/forge/ForgeWindows.h"

bool NpcMenuHolder::OnPacket(void**, const uint8_t*, size_t) { return false; }
void NpcMenuHolder::CloseAll(void** slots) {
  FreeForgeWindows(slots);
  for (int i = 0; i < 41; ++i) slots[i] = nullptr;
  RecordServiceCall("NpcMenuHolder::CloseAll");
}
void NpcMenuHolder::Update(void**) {}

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
