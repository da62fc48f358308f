#include "client/src/windows/npc/QuestMenu.h"

#include "client/src/core/ServiceCalls.h"

int QuestTrackPanel::page = 0;
int QuestTrackPanel::pageCount = 2;
int ShangchengMenu::selection1 = 0;
int ShangchengMenu::selection2 = 0;

void QuestMenu::Open() { RecordServiceCall("QuestMenu::Open"); }
void NewQuestListMenu::Toggle() { RecordServiceCall("NewQuestListMenu::Toggle"); }
void QuestTrackPanel::SetPage(int p) {
  RecordServiceCall("QuestTrackPanel::SetPage %d", p);
  if (p >= 0 && p < pageCount) page = p;
}
void ShangchengMenu::Toggle() { RecordServiceCall("ShangchengMenu::Toggle"); }
void QuestTrackPanel::Refresh(int p) { RecordServiceCall("QuestTrackPanel::Refresh %d", p); }
