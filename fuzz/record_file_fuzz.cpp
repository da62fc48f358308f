// The versioned record files from outside bytes: the quest list and the
// skill file (every tag and the headless form), and each skill's tooltip.
// fuzz-links: client_data
#include <cstddef>
#include <cstdint>

#include "client/src/data/QuestList.h"
#include "client/src/data/skillList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QuestRecord** quests = nullptr;
  int n = ParseQuestFile(data, size, &quests);
  for (int i = 0; i < n; ++i) quests[i]->GetRewardMoney(30);
  FreeQuestRecords(quests, n);
  SkillRecord** skills = nullptr;
  n = ParseSkillFile(data, size, &skills);
  for (int i = 0; i < n && i < 16; ++i) SkillTooltipText(skills[i], i % 2 ? -1 : 3, 5, 0, i % 3, i);
  for (int i = 0; i < n; ++i) delete skills[i];
  delete[] skills;
  return 0;
}
