#include "client/src/windows/hud/MainMenu.h"

#include <cstdint>

#include "client/src/core/ServiceCalls.h"
#include "client/src/net/INetClientMgr.h"
#include "client/src/net/ITCPClient.h"
#include "client/src/net/protocol.h"

int MainMenu::autoSkill1 = 0;
int MainMenu::autoSkill2 = 0;

void ShortCutMenu::UseSlot(int slot, int cast, int upperRow) {
  RecordServiceCall("ShortCutMenu::UseSlot %d,%d,%d", slot, cast, upperRow);
}
void ShortCutMenu::UseShortcut(int slot, int id, int kind) {
  RecordServiceCall("ShortCutMenu::UseShortcut %d,%d,%d", slot, id, kind);
}
void MainMenu::SetCurrentSkill(int slot, int slot2) { RecordServiceCall("MainMenu::SetCurrentSkill %d,%d", slot, slot2); }
void MainMenu::ShowRelationPage(int page) { RecordServiceCall("PageSwitcher::Show %d", page); }
void MainMenu::RequestMakeWindow(int category) {
  uint8_t frame[kSendBufferSize] = {};
  FrameBody(frame)[0] = static_cast<uint8_t>(category);
  WriteFrameHeader(frame, 1, 65, 77);
  if (g_tcpClient) g_tcpClient->sendPacket(frame, true, true);
}
void InformationMenu::Toggle() { RecordServiceCall("InformationMenu::Toggle"); }
void InformationMenu::Show(int flag) { RecordServiceCall("InformationMenu::Show %d", flag); }
void ReadmeMenu::Toggle() { RecordServiceCall("ReadmeMenu::Toggle"); }
void SkillsMenu::Toggle() { RecordServiceCall("SkillsMenu::Toggle"); }
void SkillsMenu::ShowPage(int page, int flag) { RecordServiceCall("SkillsMenu::ShowPage %d,%d", page, flag); }
void ObjInfoMenu::SetTarget(void* object) { RecordServiceCall("ObjInfoMenu::SetTarget %s", object ? "object" : "none"); }
int TipMenuList::Add(const char*, int, int, const char*, int, int) {
  RecordServiceCall("TipMenuList::Add");
  return -1;
}
int TipMenuList::AddAnimated(const char*, int, int, const char*, const char*, int) {
  RecordServiceCall("TipMenuList::AddAnimated");
  return -1;
}
void TipMenuList::Remove(int number) { RecordServiceCall("TipMenuList::Remove %d", number); }
void NpcFigure::Show(const char* form, int x, int y, const char* sprite) {
  RecordServiceCall("NpcFigure::Show %s,%d,%d,%s", form, x, y, sprite);
}
void NpcFigure::Hide() { RecordServiceCall("NpcFigure::Hide"); }
