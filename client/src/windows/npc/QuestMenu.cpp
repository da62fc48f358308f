#include "client/src/windows/npc/QuestMenu.h"

#include <cstring>

#include "client/src/core/ServiceCalls.h"
#include "client/src/data/QuestList.h"
#include "client/src/windows/npc/QuestIndex.h"

int QuestTrackPanel::page = 0;
int QuestTrackPanel::pageCount = 2;
int ShangchengMenu::selection1 = 0;
int ShangchengMenu::selection2 = 0;

void QuestMenu::Open() { RecordServiceCall("QuestMenu::Open"); }
void NewQuestListMenu::Toggle() { RecordServiceCall("NewQuestListMenu::Toggle"); }
int NewQuestListMenu::UpdateNpcMarks(void*, const char* name) {
  RecordServiceCall("NewQuestListMenu::UpdateNpcMarks %s", name ? name : "");
  if (!name) return 0;
  for (int i = 0; i < QuestIndex::Count(); ++i) {
    const QuestRecord* q = QuestIndex::At(i);
    if (q && q->giverNpc && std::strcmp(q->giverNpc, name) == 0) return 4;
  }
  return 0;
}
void QuestTrackPanel::SetPage(int p) {
  RecordServiceCall("QuestTrackPanel::SetPage %d", p);
  if (p >= 0 && p < pageCount) page = p;
}
void ShangchengMenu::Toggle() { RecordServiceCall("ShangchengMenu::Toggle"); }
void QuestTrackPanel::Refresh(int p) { RecordServiceCall("QuestTrackPanel::Refresh %d", p); }
