#include "client/src/windows/autoplay/AutoFight.h"

#include "client/src/core/ServiceCalls.h"

#include <cstring>

namespace {
AutoFight* g_autoFight = nullptr;
}

AutoFight* AutoFight::Instance() {
  if (!g_autoFight) g_autoFight = new AutoFight();
  return g_autoFight;
}

void AutoFight::Free() {
  delete g_autoFight;
  g_autoFight = nullptr;
}

void AutoFight::Start(int flag) { RecordServiceCall("AutoFight::Start %d", flag); }
void AutoFight::Stop() {
  RecordServiceCall("AutoFight::Stop");
  Instance()->running = false;
}
void ActionMode::TogglePage() { RecordServiceCall("ActionMode::TogglePage"); }
void ActionMode::ShowPage(int page) { RecordServiceCall("ActionMode::ShowPage %d", page); }
void AutoFight::SetServerLevel(int32_t value) { RecordServiceCall("AutoFight::SetServerLevel %d", value); }
void AutoFight::SetServerAllowed(int32_t value) { RecordServiceCall("AutoFight::SetServerAllowed %d", value); }
void AutoFight::SetServerFlag(int32_t value) { RecordServiceCall("AutoFight::SetServerFlag %d", value); }
void ActionMode::SetRemainingTime(int32_t a, int32_t b) { RecordServiceCall("ActionMode::SetRemainingTime %d,%d", a, b); }

void AutoFight::SetAutoReply(const char* text) {
  size_t n = 0;
  // Whole characters only: a GBK lead byte takes its trail byte with it.
  while (text && text[n]) {
    size_t step = static_cast<unsigned char>(text[n]) >= 0x81 && text[n + 1] ? 2 : 1;
    if (n + step > kAutoReplyMax) break;
    n += step;
  }
  if (n) std::memcpy(autoReply_, text, n);
  autoReply_[n] = 0;
}

void AutoFight::ResetSettings() {
  std::memset(autoSwitch, 0, sizeof autoSwitch);
  std::memset(skillDelay, 0, sizeof skillDelay);
  itemFixIndex = 0;
  scope = 3;
  autoTiaoXiDan = renew = doubleExp = petAutoEvo = petAutoRelive = petCure = 0;
  std::memset(petPickUp, 1, sizeof petPickUp);
  petAttack = 0;
  autoReply_[0] = 0;
}

void AutoFight::RebuildSkills() { RecordServiceCall("AutoFight::RebuildSkills"); }
void AutoFight::ReplaceSkill(int oldId, int newId) { RecordServiceCall("AutoFight::ReplaceSkill %d,%d", oldId, newId); }
void AutoFight::MarkSkillUsed(int skillId) { RecordServiceCall("AutoFight::MarkSkillUsed %d", skillId); }
